#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

/** What a project saves of a take to know the same recording again under another path (its
    folder moved or renamed) while the file it saved is out of reach: its size, length, rate
    and width as probed, and its modification time, which a move or rename keeps and another
    export does not. */
struct TakeIdentity
{
    juce::int64 fileBytes = 0;
    juce::int64 lengthInFrames = 0;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 modifiedUtcMs = 0;     // milliseconds since 1970-01-01 UTC

    /** Every field says something: a take that could not be read, or whose modification
        time the disk would not give, has no identity. */
    bool isComplete() const noexcept;
};

/** How far apart two modification times of one file may be: some disks store them in steps of
    two seconds, so a take moved onto one keeps its time only to that step. */
constexpr juce::int64 sameModificationTimeMs = 2000;

/** Whether two identities are of one recording: size, length, rate and width equal, and the
    modification times within sameModificationTimeMs. An incomplete one is of no recording. */
bool isSameRecording (const TakeIdentity& a, const TakeIdentity& b) noexcept;

} // namespace korvid
