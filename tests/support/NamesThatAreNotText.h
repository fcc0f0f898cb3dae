#pragma once

#include "core/platform/DiskNames.h"

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvid::test
{
    /** Bytes a name may hold on a disk that keeps names as bytes, none of them UTF-8 text, and
        how a sentence shows them. */
    struct BytesThatAreNotText
    {
        const char* label;
        std::string bytes;
        const char* shown;
    };

    inline const std::vector<BytesThatAreNotText>& bytesThatAreNotText()
    {
        static const std::vector<BytesThatAreNotText> table {
            { "latin-1", "\xE9", "\\xE9" },
            { "never occurs", "\xFF", "\\xFF" },
            { "cut sequence", "\xE3\x81", "\\xE3\\x81" },
            { "overlong nul and a long tail", "\xC0\x80 01 with some more words after it",
              "\\xC0\\x80 01 with some more words after it" },
            { "overlong slash", "\xC0\xAF", "\\xC0\\xAF" },
            { "surrogate half", "\xED\xA0\xBC", "\\xED\\xA0\\xBC" },
        };
        return table;
    }

    /** The disk's path of a name below a folder, made of the bytes as they are. */
    inline std::filesystem::path diskPathBelow (const juce::File& folder, const std::string& name)
    {
        return diskPathOf (folder) / std::filesystem::path (name);
    }

    /** Copies a file to a path made of bytes, with the system's own calls; makes the folders
        on the way. */
    inline bool copyToDiskPath (const juce::File& source, const std::filesystem::path& target)
    {
        std::error_code error;
        std::filesystem::create_directories (target.parent_path(), error);
        return std::filesystem::copy_file (diskPathOf (source), target, error) && ! error;
    }

    inline bool copyToDiskName (const juce::File& source, const juce::File& folder, const std::string& name)
    {
        return copyToDiskPath (source, diskPathBelow (folder, name));
    }

    /** Writes a short text to a name made of bytes. */
    inline bool writeToDiskName (const juce::File& folder, const std::string& name, const std::string& text)
    {
        std::ofstream out (diskPathBelow (folder, name), std::ios::binary);
        out << text;
        return out.good();
    }

    /** Whether the name is still in the folder, and what it holds. */
    inline std::string contentOfDiskName (const juce::File& folder, const std::string& name)
    {
        std::ifstream in (diskPathBelow (folder, name), std::ios::binary);
        return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    }

    inline bool diskNameExists (const juce::File& folder, const std::string& name)
    {
        std::error_code error;
        return std::filesystem::exists (std::filesystem::symlink_status (diskPathBelow (folder, name), error));
    }

    /** Removes a folder and everything below it with the system's own calls, which never make
        text of a name. */
    inline void removeFolderTree (const juce::File& folder)
    {
        std::error_code ignored;
        std::filesystem::remove_all (diskPathOf (folder), ignored);
    }
}
