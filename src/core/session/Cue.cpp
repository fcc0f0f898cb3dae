/*
 * Implements a cue's own stem lists for alternative mixes, the checks on cue names and trims, the
 * path hash that gives a cue its id, and where a cue's delivery goes below the export folder.
 * whyCueNameIsRefused holds every name rule, and usableCueName takes a name only when it gives no
 * refusal, so the two always agree. Both mirrored and per-cue output folders clean each part
 * through safeFolderName and fall back to the export folder when a part cleans to nothing.
 */
#include "core/session/Cue.h"

#include "core/model/OneLineText.h"
#include "core/model/OutputNaming.h"
#include "core/model/PathGuards.h"

#include <cmath>
#include <cstdint>

namespace korvid
{

namespace
{
    juce::String safeFolderName (const juce::String& text)
    {
        // Mirrored parts and per-cue folders both go through this one call, so they are cleaned
        // the same way.
        return sanitiseFileNameToFit (text, "-", "untitled", 120);
    }
} // namespace

juce::StringArray Cue::stemsForSubmix (const Submix& submix) const
{
    // A mix the cue has never changed has no override, so the cue follows later edits to the mix's
    // own list.
    const auto found = submixOverrides.find (submix.id);
    return found != submixOverrides.end() ? found->second : submix.stems;
}

bool Cue::setSubmixMember (const Submix& submix, const juce::String& stemId, bool member)
{
    // try_emplace copies the mix's members only when the cue has no override yet. The override is
    // made even when the call then returns false, so after any call the cue keeps its own list and
    // stops following the mix.
    auto& members = submixOverrides.try_emplace (submix.id, submix.stems).first->second;

    // Adding a stem that is already a member, or removing one that is not, changes nothing and
    // returns false.
    if (members.contains (stemId) == member)
        return false;

    if (member)
        members.add (stemId);
    else
        members.removeString (stemId);

    return true;
}

double usableTrimSeconds (double seconds)
{
    return std::isfinite (seconds) && seconds > 0.0 ? seconds : 0.0;
}

juce::String whyCueNameIsRefused (const juce::String& name, int maxLength)
{
    const auto trimmed = name.trim();
    const juce::String refused ("That name cannot be used: a cue name ");

    // The rules are tried in this order, so a name that is both too long and holds a slash is
    // refused for the slash.
    if (trimmed.isEmpty() || trimmed.containsAnyOf ("\\/"))
        return refused + "becomes part of a file name, so it cannot be empty or contain / or \\.";

    if (trimmed.contains (".."))
        return refused + "becomes part of a file name, so it cannot contain \"..\".";

    // getAndAdvance yields whole code points, so each character is tested once, however it is
    // encoded.
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
        if (breaksOrControlsText (p.getAndAdvance()))
            return refused + "stays on one line, so it cannot contain a line break, a tab or another control character.";

    // Length is counted after trimming, so blanks around the name do not count toward maxLength.
    if (trimmed.length() > maxLength)
        return refused + "can be at most " + juce::String (maxLength) + " characters long.";

    return {};
}

juce::String usableCueName (const juce::String& name, int maxLength)
{
    return whyCueNameIsRefused (name, maxLength).isEmpty() ? name.trim() : juce::String();
}

juce::String cueIdForFolder (const juce::File& folder)
{
    // Lower-casing before hashing gives "/A/1M02" and "/a/1m02" one id. The hash is a base-101
    // polynomial over the characters that wraps modulo 2^64.
    const auto path = folder.getFullPathName().toLowerCase();
    std::uint64_t hash = 0;

    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + (std::uint64_t) (juce::uint32) p.getAndAdvance();

    // A zero hash, as from an empty path, would leave the digit loop below with nothing to write.
    if (hash == 0)
        return "0";

    static const char digits[] = "0123456789abcdef";
    char text[17] {};
    int start = 16;

    // Digits are written from the end backwards, lowest first, and 16 hex digits cover 64 bits, so
    // text[16] stays the terminator; for example, hash 0x1f puts 'f' at 15 and '1' at 14 and
    // returns "1f".
    while (hash != 0)
    {
        text[--start] = digits[hash & 15u];
        hash >>= 4;
    }

    return juce::String (text + start);
}

juce::File cueOutputFolder (const Cue& cue, const juce::File& exportFolder,
                            bool mirrorFolderStructure, bool folderPerCue)
{
    const auto cueName = cue.name.trim();

    if (mirrorFolderStructure && cue.relativeFolder.trim().isNotEmpty())
    {
        juce::StringArray parts;
        parts.addTokens (cue.relativeFolder, "/", {});
        parts.removeEmptyStrings (false);

        if (parts.isEmpty())
            return exportFolder;

        // The last part is the cue's own folder, so the cue's name replaces it: relativeFolder
        // "album/1M02" with name "Opening" gives export/album/Opening.
        if (cueName.isNotEmpty())
            parts.set (parts.size() - 1, cueName);

        auto folder = exportFolder;

        for (const auto& part : parts)
        {
            const auto clean = safeFolderName (part);

            // A part that cleans to nothing sends the whole cue to the export folder rather than
            // dropping one level.
            if (clean.isEmpty())
                return exportFolder;

            folder = fileInFolder (folder, clean);
        }

        return folder;
    }

    // Also reached when mirroring is on but the cue has no relative folder, so such a cue still
    // gets its own folder here.
    if (folderPerCue)
    {
        const auto clean = safeFolderName (cueName);

        if (clean.isNotEmpty())
            return fileInFolder (exportFolder, clean);
    }

    return exportFolder;
}

} // namespace korvid
