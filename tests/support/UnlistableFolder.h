#pragma once

#include "support/FolderPermissionsForRoot.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <string>
#include <dirent.h>
#include <sys/stat.h>

namespace korvid::test
{
    /** Takes the read or the search permission of a folder away for the life of the object,
        so that what is in it cannot be listed, as in a folder of another user, then gives it
        back. The mode says what is left: 0 nothing, 0311 entering it (a name known beforehand
        can still be reached), 0644 or 0444 reading its names but looking none of them up (what
        `chmod -R 644` leaves on every folder).

        The permission holds for the calling thread even when it runs as root (see
        FolderPermissionsForRoot); a listing on another thread needs a FolderPermissionsForRoot
        of its own. `isInForce` tells whether listing the folder now really fails for lack of
        permission on this thread. */
    class UnlistableFolder
    {
    public:
        UnlistableFolder (const juce::File& folderToLock, mode_t modeLeft)
            : folder (folderToLock.getFullPathName().toStdString()), mode (modeLeft)
        {
            ::chmod (folder.c_str(), mode);
        }

        ~UnlistableFolder()
        {
            ::chmod (folder.c_str(), 0755);
        }

        bool isInForce() const
        {
            if ((mode & 0100) == 0)
            {
                struct stat info;
                const auto probe = folder + "/probe";

                if (::lstat (probe.c_str(), &info) == 0 || errno != EACCES)
                    return false;

                if ((mode & 0400) != 0)
                    return true;
            }

            auto* listing = ::opendir (folder.c_str());

            if (listing == nullptr)
                return errno == EACCES;

            ::closedir (listing);
            return false;
        }

        UnlistableFolder (const UnlistableFolder&) = delete;
        UnlistableFolder& operator= (const UnlistableFolder&) = delete;

    private:
        // Declared first: permissions hold before the folder is locked and until it is open again.
        FolderPermissionsForRoot permissions;
        std::string folder;
        mode_t mode;
    };
}
