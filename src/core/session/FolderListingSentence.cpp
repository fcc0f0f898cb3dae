/*
 * Turns a folder listing that failed or stopped partway into the sentence an import reports. The
 * folder is shown on one line, with the system's reason.
 */
#include "core/session/FolderListingSentence.h"

#include "core/model/OneLineText.h"
#include "core/platform/SystemErrorText.h"

namespace korvid
{

juce::String sentenceForIncompleteListing (const juce::String& shownFolder, const FolderListing& listing)
{
    // A listing that never started means none of the folder's takes came in. One that started but
    // ended with an error means only some may be missing.
    if (! listing.listed)
        return "'" + shownOnOneLine (shownFolder) + "' could not be listed: " + systemErrorText (listing.error)
             + "; the takes in it were not imported.";

    // Which entries the listing never reached cannot be told.
    if (listing.error)
        return "'" + shownOnOneLine (shownFolder) + "' could be listed only in part: " + systemErrorText (listing.error)
             + "; some of the takes in it may not have been imported.";

    return {};
}

// Used when not even the kind of path could be told, so the sentence says nothing there was
// imported.
juce::String sentenceForUnreachablePath (const juce::String& shownPath, const std::error_code& why)
{
    return "'" + shownOnOneLine (shownPath) + "' could not be reached: " + systemErrorText (why) + "; nothing there was imported.";
}

} // namespace korvid
