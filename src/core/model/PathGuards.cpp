/*
 * Guards the paths a delivery writes to and picks free names inside a folder. isWithinFolder
 * compares two full paths as text and refuses any path holding a ".." part. fileInFolder joins a
 * folder and a name by plain text, and nonexistentFileInFolder builds every numbered candidate
 * through it. checkOutputFolder runs its tests in a fixed order and ends by writing and removing a
 * probe file, so success also leaves the folder existing.
 */
#include "core/model/PathGuards.h"

#include "core/platform/FolderCreation.h"
#include "core/platform/TemporaryFiles.h"

namespace korvid
{

namespace
{
    // juce::File keeps ".." in a path as written, so a text test must not let one through.
    bool holdsParentReference (const juce::String& fullPath)
    {
        juce::StringArray parts;
        // The platform separator is the only break character, so "a/../b" yields a ".." part while
        // a name such as "a..b" stays one part.
        parts.addTokens (fullPath, juce::File::getSeparatorString(), {});
        return parts.contains ("..");
    }
}

const juce::String& illegalFileNameCharacters()
{
    static const juce::String characters ("<>:\"/\\|?*");
    return characters;
}

bool isWithinFolder (const juce::File& folder, const juce::File& path)
{
    // A default File has an empty path, and a text prefix test on an empty path would match too
    // much.
    if (folder == juce::File() || path == juce::File())
        return false;

    const auto separator = juce::File::getSeparatorString();
    auto folderPath = folder.getFullPathName();
    const auto fullPath = path.getFullPathName();

    if (holdsParentReference (folderPath) || holdsParentReference (fullPath))
        return false;

    // Trailing separators are stripped so "/a/b/" and "/a/b" compare alike; the length guard keeps
    // a lone "/" as it is.
    while (folderPath.endsWith (separator) && folderPath.length() > 1)
        folderPath = folderPath.dropLastCharacters (1);

    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();

    const auto same = [ignoreCase] (const juce::String& a, const juce::String& b)
    {
        return ignoreCase ? a.equalsIgnoreCase (b) : a == b;
    };

    // Equal paths count as within before the prefix test, which needs the path to be longer.
    if (same (fullPath, folderPath))
        return true;

    // A root such as "/" already ends with the separator.
    const auto prefix = folderPath.endsWith (separator) ? folderPath : folderPath + separator;

    if (fullPath.length() <= prefix.length())
        return false;

    // The separator in the prefix keeps siblings out: with folder "/a/b" the prefix is "/a/b/",
    // and "/a/bc" fails because its first five characters are "/a/bc".
    return same (fullPath.substring (0, prefix.length()), prefix);
}

int pathLength (const juce::File& file)
{
    // juce::String::length counts characters, not bytes, so the 240 limit holds whatever the
    // encoding.
    return file.getFullPathName().length();
}

bool isPathLengthAllowed (const juce::File& file)
{
    return pathLength (file) <= maxPathLength;
}

juce::File fileInFolder (const juce::File& folder, const juce::String& name)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

juce::File nonexistentFileInFolder (const juce::File& folder, const juce::String& prefix, const juce::String& suffix)
{
    auto file = fileInFolder (folder, prefix + suffix);

    if (! file.exists())
        return file;

    // With "Take 1" already taken, the result is "Take 1_2". With "Take (2)" taken, the base
    // becomes "Take " and the result is "Take (3)".
    auto base = prefix;
    int number = 1;
    bool inBrackets = false;

    // A name that ends in a number in brackets goes on counting from it.
    if (base.trim().endsWithChar (')'))
    {
        // This is set for any name ending in ")". When the brackets hold something other than
        // digits, as in "Mix (a)", the base stays whole and the count starts at 1, giving "Mix
        // (a)(2)".
        inBrackets = true;
        const auto open = base.lastIndexOfChar ('(');
        const auto close = base.lastIndexOfChar (')');

        // open > 0 leaves a bracket at the very start uncounted, so a name such as "(3)" is
        // treated as having no base.
        if (open > 0 && close > open && base.substring (open + 1, close).containsOnly ("0123456789"))
        {
            number = base.substring (open + 1, close).getIntValue();
            base = base.substring (0, open);
        }
    }

    do
    {
        auto name = base;

        if (inBrackets)
            name << '(' << ++number << ')';
        else
            name << (juce::CharacterFunctions::isDigit (base.getLastCharacter()) ? "_" : "") << ++number;

        file = fileInFolder (folder, name + suffix);
    }
    while (file.exists());

    return file;
}

bool checkOutputFolder (const juce::File& folder, juce::String& error)
{
    if (folder == juce::File())
    {
        error = "No output folder has been chosen.";
        return false;
    }

    if (! juce::File::isAbsolutePath (folder.getFullPathName()))
    {
        error = "The output folder must be an absolute path.";
        return false;
    }

    // Only a root is its own parent, which is how a volume root is recognised.
    if (folder.getParentDirectory() == folder)
    {
        error = "Writing a delivery to the root of a volume is not allowed.";
        return false;
    }

    if (folder.existsAsFile())
    {
        error = "The output folder is an existing file.";
        return false;
    }

    if (! folder.isDirectory())
    {
        const auto created = createFolderWithParents (folder);

        if (created.failed())
        {
            error = "The output folder could not be created: " + created.getErrorMessage();
            return false;
        }
    }

    // Only a file actually made there shows that the folder takes files: the access
    // check answers yes for paths that refuse every write, such as a read-only mount.
    const auto probe = writeCheckFileIn (folder);
    const bool created = probe.create().wasOk() && probe.existsAsFile();
    // The delete runs whatever the create reported, so a probe made despite a reported failure is
    // not left behind. A probe that cannot be removed also makes the folder count as not writable.
    const bool removed = probe.deleteFile();

    if (created && removed)
    {
        // On success the error is emptied, so the caller never sees text from an earlier call.
        error.clear();
        return true;
    }

    error = "The output folder is not writable.";
    return false;
}

} // namespace korvid
