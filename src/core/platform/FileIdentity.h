#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <optional>
#include <unordered_map>

namespace korvid
{

/** Resolves paths as the disk stands at one moment: every symbolic link along a path is
    followed, one whose target does not exist yet included (it reaches where it points), and
    "." and ".." are taken out where the links leave them, so two spellings of one file (a
    linked folder, a link to the file) give the same path. The part of a path that does not
    exist is kept as written; a path caught in a loop of links comes back as it was given.

    Each folder is resolved once and remembered, so the files of one folder cost one look at
    the disk each: make one for a check and drop it after, as it does not see later changes.
    Reads the disk; any thread, one at a time. */
class LinkResolver
{
public:
    juce::File resolve (const juce::File& file);

private:
    bool resolvePath (const juce::String& path, std::filesystem::path& resolved);
    bool resolveFolder (const juce::String& folder, std::filesystem::path& resolved);

    struct PathHash
    {
        size_t operator() (const juce::String& path) const noexcept { return (size_t) path.hashCode64(); }
    };

    // Folders by their path as given; empty when caught in a loop.
    std::unordered_map<juce::String, std::optional<std::filesystem::path>, PathHash> folders;
};

/** One path resolved as LinkResolver does, at this moment. */
juce::File fileWithLinksResolved (const juce::File& file);

} // namespace korvid
