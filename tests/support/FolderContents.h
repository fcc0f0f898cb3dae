#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

namespace korvid::test
{
    /** The file's bytes, to show that a take came back exactly as it was. */
    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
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
