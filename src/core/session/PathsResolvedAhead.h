#pragma once

#include "core/model/IdHash.h"
#include "core/platform/FileIdentity.h"

#include <juce_core/juce_core.h>

#include <unordered_map>

namespace korvid
{

/** Absolute paths with their links resolved, found by a worker so that a later step only looks
    them up. Held as the framework spells a path, so that every spelling of one path ("//",
    "/./", a trailing "/") finds the same entry as the plain one. */
class PathsResolvedAhead
{
public:
    /** The path resolved, looked at on the disk only the first time a spelling of it comes;
        relative paths are left alone and give the empty file. Reads the disk; any thread. */
    juce::File resolve (const juce::String& path, LinkResolver& resolver)
    {
        if (! juce::File::isAbsolutePath (path))
            return {};

        const juce::File file (path);
        auto [entry, isNew] = byPath.try_emplace (file.getFullPathName());

        if (isNew)
            entry->second = resolver.resolve (file);

        return entry->second;
    }

    /** What the path was resolved to, or null when no spelling of it was. Asks the disk nothing. */
    const juce::File* find (const juce::String& path) const
    {
        if (! juce::File::isAbsolutePath (path))
            return nullptr;

        const auto found = byPath.find (juce::File (path).getFullPathName());
        return found != byPath.end() ? &found->second : nullptr;
    }

private:
    std::unordered_map<juce::String, juce::File, IdHash> byPath;
};

} // namespace korvid
