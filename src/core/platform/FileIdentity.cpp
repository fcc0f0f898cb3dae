#include "core/platform/FileIdentity.h"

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

    bool follow (fs::path& resolved, const fs::path& rest, int& linksLeft);

    // One more name below the resolved folder; a link there is read, whether or not what it
    // names exists. False when the links loop.
    bool step (fs::path& resolved, const fs::path& name, int& linksLeft)
    {
        auto next = resolved / name;
        std::error_code error;

        if (! fs::is_symlink (fs::symlink_status (next, error)) || error)
        {
            resolved = std::move (next);
            return true;
        }

        const auto target = fs::read_symlink (next, error);

        if (error)
        {
            resolved = std::move (next);
            return true;
        }

        if (--linksLeft < 0)
            return false;

        // A relative target starts from the folder holding the link.
        if (target.is_absolute())
            resolved = target.root_path();

        return follow (resolved, target.relative_path(), linksLeft);
    }

    // The names of `rest`, one by one, below the resolved folder. ".." goes up from where
    // the links led, not from the path as written.
    bool follow (fs::path& resolved, const fs::path& rest, int& linksLeft)
    {
        for (const auto& name : rest)
        {
            if (name.empty() || name == ".")
                continue;

            if (name == "..")
                resolved = resolved.parent_path();
            else if (! step (resolved, name, linksLeft))
                return false;
        }

        return true;
    }
} // namespace

juce::File LinkResolver::resolve (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    if (! juce::File::isAbsolutePath (path))
        return file;

    fs::path resolved;

    if (! resolvePath (path, resolved))
        return file;

    // The result is absolute and has no "." or ".." left, so it needs no more cleaning.
    const auto text = resolved.u8string();
    return juce::File::createFileWithoutCheckingPath (
        juce::String::fromUTF8 (reinterpret_cast<const char*> (text.c_str()), (int) text.size()));
}

bool LinkResolver::resolvePath (const juce::String& path, fs::path& resolved)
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

    if (! resolveFolder (folder, resolved))
        return false;

    int linksLeft = maxLinksInOnePath;
    return follow (resolved, toPath (name), linksLeft);
}

bool LinkResolver::resolveFolder (const juce::String& folder, fs::path& resolved)
{
    if (const auto known = folders.find (folder); known != folders.end())
    {
        if (! known->second.has_value())
            return false;

        resolved = *known->second;
        return true;
    }

    const bool resolvable = resolvePath (folder, resolved);
    folders.emplace (folder, resolvable ? std::optional<fs::path> (resolved) : std::nullopt);
    return resolvable;
}

juce::File fileWithLinksResolved (const juce::File& file)
{
    return LinkResolver().resolve (file);
}

} // namespace korvid
