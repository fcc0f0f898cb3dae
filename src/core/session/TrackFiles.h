#pragma once

#include "core/platform/FileMoves.h"

#include <juce_core/juce_core.h>

namespace korvid
{

/** True for a file the track split moved aside: its name without extension, and without
    the digits that number a taken name, ends in "_splitted" (any letter case). Imports
    skip such files. */
bool isSplitSource (const juce::File& file);

/** For a file the track split moved aside (isSplitSource): the name of the take it was, its
    name without extension, numbering digits and "_splitted"; false for any other file. */
bool takeNameOfSplitSource (const juce::File& file, juce::String& takeName);

/** The sentence that refuses a listed take the name of `target` because imports would skip
    it as a split source (the next open would leave the take out); nothing otherwise. */
juce::String whyTakeCannotTakeName (const juce::File& target);

} // namespace korvid
