#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

#include <system_error>

namespace korvid
{

/** What an import says of a folder it could not list, or listed only in part, with the
    system's reason; the folder is named as `shownFolder`. Empty when the whole folder was
    listed. */
juce::String sentenceForIncompleteListing (const juce::String& shownFolder, const FolderListing& listing);

/** What an import says of a path the disk would not look up, so that whether it is a file or
    a folder cannot be told (a folder on its way may not be searched), with the system's reason. */
juce::String sentenceForUnreachablePath (const juce::String& shownPath, const std::error_code& why);

} // namespace korvid
