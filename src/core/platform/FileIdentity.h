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

    /** The first folder the last resolve could not look into for a reason other than that a
        name in it does not exist (no permission to search it, a read error): whether a link
        lies on the way there cannot be told, and the path goes on as written from there.
        The empty file when every folder on the way was read. */
    const juce::File& unreadableFolder() const noexcept;

private:
    bool resolvePath (const juce::String& path, std::filesystem::path& resolved, std::filesystem::path& unreadableFolder);
    bool resolveFolder (const juce::String& folder, std::filesystem::path& resolved,
                        std::filesystem::path& unreadableFolder);

    struct PathHash
    {
        size_t operator() (const juce::String& path) const noexcept { return (size_t) path.hashCode64(); }
    };

    struct Folder
    {
        std::optional<std::filesystem::path> resolved;   // empty when caught in a loop
        std::filesystem::path unreadable;                // as unreadableFolder(), for this folder's way
    };

    // Folders by their path as given.
    std::unordered_map<juce::String, Folder, PathHash> folders;
    juce::File unreadable;
};

/** One path resolved as LinkResolver does, at this moment. */
juce::File fileWithLinksResolved (const juce::File& file);

} // namespace korvid
