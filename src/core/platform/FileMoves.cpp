#include "core/platform/FileMoves.h"

#include "core/platform/DiskNames.h"

#include <filesystem>
#include <system_error>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace korvid
{

namespace
{
    std::filesystem::path toPath (const juce::File& file)
    {
        return std::filesystem::path (file.getFullPathName().toStdString());
    }

    // A link counts as a name in its folder whether or not what it names exists.
    bool nameIsUsed (const juce::File& file)
    {
        std::error_code ec;
        return std::filesystem::exists (std::filesystem::symlink_status (toPath (file), ec));
    }
} // namespace

NewName moveToNewName (const juce::File& from, const juce::File& to)
{
   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* destination = to.getFullPathName().toRawUTF8();

   #if JUCE_LINUX
    if (::renameat2 (AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE) == 0)
        return NewName::claimed;

    if (errno == EEXIST)
        return NewName::taken;

    // Only a file system without the flag goes on to the hard link below.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return NewName::failed;
   #endif

    // A hard link fails when the name exists; the old name then goes.
    if (::link (source, destination) == 0)
    {
        ::unlink (source);
        return NewName::claimed;
    }

    if (errno == EEXIST)
        return NewName::taken;

    // Folders without hard links (some shared and removable volumes): an empty file made
    // exclusively takes the name, and the moved file then replaces that placeholder.
    const int placeholder = ::open (destination, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (placeholder < 0)
        return errno == EEXIST ? NewName::taken : NewName::failed;

    ::close (placeholder);

    if (::rename (source, destination) == 0)
        return NewName::claimed;

    ::unlink (destination);
    return NewName::failed;
   #else
    // No single call here refuses an existing name, so a name taken between the test and
    // the move may be lost; the test keeps that moment short.
    if (nameIsUsed (to))
        return NewName::taken;

    return from.moveFileTo (to) ? NewName::claimed : NewName::failed;
   #endif
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // The names themselves, not what they lead to: a link beside a file is a name of its own.
    struct stat first, second;

    return ::lstat (a.getFullPathName().toRawUTF8(), &first) == 0
        && ::lstat (b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
   #else
    std::error_code ec;

    if (std::filesystem::is_symlink (std::filesystem::symlink_status (toPath (a), ec))
        || std::filesystem::is_symlink (std::filesystem::symlink_status (toPath (b), ec)))
        return false;

    const bool same = std::filesystem::equivalent (toPath (a), toPath (b), ec);
    return same && ! ec;
   #endif
}

bool isFileNameTaken (const juce::File& target, const juce::File& current)
{
    if (nameIsUsed (target) && ! isSameFile (target, current))
        return true;

    const auto targetName = target.getFileName();
    const auto listing = listFolder (target.getParentDirectory(), LinksInListing::keepAsIs);

    // A name that is not text is never the target's in other letter case.
    for (const auto* entries : { &listing.files, &listing.folders, &listing.specialFiles })
        for (const auto& entry : *entries)
            if (entry.getFileName().equalsIgnoreCase (targetName) && ! isSameFile (entry, current))
                return true;

    return false;
}

bool moveFileWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto outcome = moveToNewName (from, to);

    if (outcome == NewName::claimed)
        return true;

    // Only a change of letter case on a volume that ignores case finds its own file there.
    if (outcome != NewName::taken || ! isSameFile (from, to))
        return false;

    // The aside name holds the user's own file, not a copy: it carries no writer's mark, so
    // the leftover cleaner never takes it, and every way out of here gives the file a name
    // it had or was meant to have.
    const auto aside = from.getParentDirectory().getNonexistentChildFile (".velvane-rename", ".tmp", false);

    if (moveToNewName (from, aside) != NewName::claimed)
        return false;

    if (moveToNewName (aside, to) == NewName::claimed)
        return true;

    moveToNewName (aside, from);
    return false;
}

} // namespace korvid
