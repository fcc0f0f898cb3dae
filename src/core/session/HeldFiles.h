#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

namespace korvid
{

/** Files by their path with links resolved, each with the path it is listed under. Looked
    up by a hash of the lower-cased path: files the framework calls equal always share it, so
    only those are compared, whatever the platform's rule, and two spellings of one file meet
    here as one. */
class HeldFiles
{
public:
    void add (const juce::File& resolved, const juce::File& listedAs)
    {
        byPath.emplace (keyOf (resolved), Entry { resolved, listedAs });
    }

    /** The path the file is held under, or null when it is not held. */
    const juce::File* find (const juce::File& resolved) const
    {
        const auto range = byPath.equal_range (keyOf (resolved));

        for (auto it = range.first; it != range.second; ++it)
            if (it->second.resolved == resolved)
                return &it->second.listedAs;

        return nullptr;
    }

private:
    struct Entry
    {
        juce::File resolved, listedAs;
    };

    static juce::int64 keyOf (const juce::File& file)
    {
        return file.getFullPathName().toLowerCase().hashCode64();
    }

    std::unordered_multimap<juce::int64, Entry> byPath;
};

} // namespace korvid
