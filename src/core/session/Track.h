#pragma once

#include "core/audio/AudioFileInfo.h"
#include "core/model/TakeIdentity.h"
#include "core/model/Types.h"
#include "core/session/KeywordMatcher.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace korvid
{

/** One imported audio file and its assignment to a stem. */
struct Track
{
    juce::String id;                          // a UUID given at import
    juce::File file;
    AudioFileInfo info;                       // zeros when the file could not be read
    juce::String cueId;                       // the cue of the file's folder
    juce::String error;                       // the probe's sentence; empty when the file was read
    juce::StringArray notes;                  // warnings: rate conversion, channel width
    juce::String stemId;                      // empty when unassigned
    AssignmentSource source = AssignmentSource::none;
    Confidence confidence = Confidence::unassigned;
    juce::String reason;                      // why the track has its assignment
    bool unassignedByUser = false;            // the user took its stem away: imports leave it so
    juce::StringArray matchedKeywords;        // the rule patterns that chose the stem
    std::vector<MatchCandidate> candidates;   // ranked stems of the last automatic match

    /** Read without error and at least one sample long. */
    bool isUsable() const noexcept { return error.isEmpty() && info.lengthInSamples >= 1; }
};

/** What the track's probe found that tells its recording from another of its name; incomplete
    for a track that could not be read. */
TakeIdentity identityOf (const Track& track);

/** The track placed by the user's hand: on the stem, locked or not, or with an empty stem id
    on none, as the user's own unassignment. */
void setUserAssignment (Track& track, const juce::String& stemId, bool lock);

/** The track without a stem because its stem is no longer in the schema. */
void setStemGone (Track& track);

} // namespace korvid
