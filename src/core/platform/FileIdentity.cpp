#include "core/platform/FileIdentity.h"

#include "core/platform/DiskNames.h"

#include <system_error>

namespace korvid
{

namespace
{
    namespace fs = std::filesystem;

    // As many links as the system follows in one path before it calls it a loop.
    constexpr int maxLinksInOnePath = 40;

    // UTF-8 both ways, so no path depends on the process's code page.
    fs::path toPath (const juce::String& path)
    {
        return fs::path (std::u8string (reinterpret_cast<const char8_t*> (path.toRawUTF8())));
    }

    // One resolve's way through the disk: the links it may still follow, and the first folder
    // it could not look into.
    struct Walk
    {
        int linksLeft = maxLinksInOnePath;
        fs::path unreadable;
    };

    // A name that is not there (nor anything below it) is an answer; any other failure to
    // look (no permission to search the folder, a read error) leaves it unknown.
    bool isMissing (const std::error_code& error)
    {
        return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
            || error == std::errc::filename_too_long;
    }

    void noteUnreadable (Walk& walk, const fs::path& folder, const std::error_code& error)
    {
        if (error && ! isMissing (error) && walk.unreadable.empty())
            walk.unreadable = folder;
    }

    bool follow (fs::path& resolved, const fs::path& rest, Walk& walk);

    // One more name below the resolved folder; a link there is read, whether or not what it
    // names exists. False when the links loop.
    bool step (fs::path& resolved, const fs::path& name, Walk& walk)
    {
        auto next = resolved / name;
        std::error_code error;
        const auto status = fs::symlink_status (next, error);
        noteUnreadable (walk, resolved, error);

        if (error || ! fs::is_symlink (status))
        {
            resolved = std::move (next);
            return true;
        }

        const auto target = fs::read_symlink (next, error);

        if (error)
        {
            noteUnreadable (walk, resolved, error);
            resolved = std::move (next);
            return true;
        }

        if (--walk.linksLeft < 0)
            return false;

        // A relative target starts from the folder holding the link.
        if (target.is_absolute())
            resolved = target.root_path();

        return follow (resolved, target.relative_path(), walk);
    }

    // The names of `rest`, one by one, below the resolved folder. ".." goes up from where
    // the links led, not from the path as written.
    bool follow (fs::path& resolved, const fs::path& rest, Walk& walk)
    {
        for (const auto& name : rest)
        {
            if (name.empty() || name == ".")
                continue;

            if (name == "..")
                resolved = resolved.parent_path();
            else if (! step (resolved, name, walk))
                return false;
        }

        return true;
    }
} // namespace

juce::File LinkResolver::resolve (const juce::File& file)
{
    const auto& path = file.getFullPathName();
    unreadable = juce::File();

    if (! juce::File::isAbsolutePath (path))
        return file;

    fs::path resolved, unreadableFolder;
    const bool resolvable = resolvePath (path, resolved, unreadableFolder);

    // A link may lead through names that are not text. Such a folder is named by the nearest
    // folder above it that is text, and such a path is not taken: the file stays as it was
    // given, as in a loop.
    for (auto folder = unreadableFolder; ! folder.empty() && ! fileFromDiskPath (folder, unreadable);)
        folder = folder.has_relative_path() ? folder.parent_path() : fs::path();

    juce::File result (file);

    // The result is absolute and has no "." or ".." left, so it needs no more cleaning.
    if (resolvable)
        fileFromDiskPath (resolved, result);

    return result;
}

bool LinkResolver::resolvePath (const juce::String& path, fs::path& resolved, fs::path& unreadableFolder)
{
    const int separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const auto name = path.substring (separator + 1);

    if (separator < 0 || name.isEmpty())
    {
        resolved = toPath (path);
        return true;
    }

    // A volume root keeps its separator ("/", "C:\").
    auto folder = path.substring (0, separator);

    if (! folder.containsChar (juce::File::getSeparatorChar()))
        folder = path.substring (0, separator + 1);

    if (! resolveFolder (folder, resolved, unreadableFolder))
        return false;

    Walk walk;
    walk.unreadable = unreadableFolder;
    const bool resolvable = follow (resolved, toPath (name), walk);
    unreadableFolder = walk.unreadable;
    return resolvable;
}

bool LinkResolver::resolveFolder (const juce::String& folder, fs::path& resolved, fs::path& unreadableFolder)
{
    auto known = folders.find (folder);

    if (known == folders.end())
    {
        Folder found;
        fs::path path;

        if (resolvePath (folder, path, found.unreadable))
            found.resolved = std::move (path);

        known = folders.emplace (folder, std::move (found)).first;
    }

    if (unreadableFolder.empty())
        unreadableFolder = known->second.unreadable;

    if (! known->second.resolved.has_value())
        return false;

    resolved = *known->second.resolved;
    return true;
}

const juce::File& LinkResolver::unreadableFolder() const noexcept
{
    return unreadable;
}

juce::File fileWithLinksResolved (const juce::File& file)
{
    return LinkResolver().resolve (file);
}

} // namespace korvid
