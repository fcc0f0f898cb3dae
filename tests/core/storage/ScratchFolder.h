#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

#include <filesystem>

namespace korvid::test
{

/** A fresh folder below the temporary folder, deleted with everything in it. Its name
    carries a random UUID, so test processes running side by side never share one. */
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("velvane-storage-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    // Removed by the system's own calls: a test may leave names in it that are not text.
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (diskPathOf (folder), ignored);
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every entry directly in the folder, hidden ones included, by name and sorted; a name
        that is not text is shown with its bytes escaped ("Horn \xE9.wav"). */
    juce::StringArray entryNames() const
    {
        const auto listing = listFolder (folder, LinksInListing::keepAsIs);
        juce::StringArray names (listing.namesThatAreNotText);

        for (const auto& child : listing.files)
            names.add (child.getFileName());

        for (const auto& child : listing.folders)
            names.add (child.getFileName());

        for (const auto& child : listing.specialFiles)
            names.add (child.getFileName());

        names.sort (false);
        return names;
    }

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};

} // namespace korvid::test
