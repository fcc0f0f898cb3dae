#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

/** Which of a split's two parts a file would be. */
enum class SplitPartSide : int { first, second };

/** Whether `part` holds only what a split of `source` (splitTrackFile) writes as that part:
    as long as the source, at its rate, with its channels and its kind of words, holding at
    some cut the source's own words before it and silence after it (the first part), or
    silence before it and the source's words after it (the second), but for a crossfade of at
    most longestSplitCrossfadeSeconds right after the cut in which every sample is a share of
    the source's (between zero and it). Such a file holds nothing the source does not, so it
    can go while the source stays. Reads both files whole, a block at a time; false when
    either cannot be read. Any thread. */
bool isSplitPartOf (const juce::File& part, const juce::File& source, SplitPartSide side);

/** The longest crossfade a part may be told by: far longer than a split's few milliseconds,
    far too short to hold anything of the composer's. */
inline constexpr double longestSplitCrossfadeSeconds = 0.05;

} // namespace korvid
