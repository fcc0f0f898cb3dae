#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

namespace korvid
{

/** What an import says of a folder it could not list, or listed only in part, with the
    system's reason; the folder is named as `shownFolder`. Empty when the whole folder was
    listed. */
juce::String sentenceForIncompleteListing (const juce::String& shownFolder, const FolderListing& listing);

} // namespace korvid
