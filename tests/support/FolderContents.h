#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

#include <string>

namespace korvid::test
{
    /** The file's bytes, to show that a take came back exactly as it was; empty when there
        is none. A string, since juce::MemoryBlock compares two empty blocks by handing their
        null pointers to memcmp. */
    inline std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** The hidden files of the folder (names starting with '.'), as temporary files are
        named; sorted. */
    inline juce::StringArray hiddenFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.getFileName().startsWithChar ('.'))
                names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    /** Every entry of the folder, hidden ones included, sorted. */
    inline juce::StringArray entriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : listFolder (folder).files)
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }
}
