#pragma once

#include "support/FolderPermissionsForRoot.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace korvid::test
{
    /** Takes the search permission of a folder away for the life of the object, so that a
        look-up of a name in it fails as in a folder of another user, then gives it back.

        The permission holds for the calling thread even when it runs as root (see
        FolderPermissionsForRoot). `isInForce` tells whether a look-up in the folder now
        really fails for lack of permission. */
    class UnsearchableFolder
    {
    public:
        explicit UnsearchableFolder (const juce::File& folderToLock)
            : UnsearchableFolder (folderToLock.getFullPathName().toStdString())
        {
        }

        /** The folder by the disk's bytes of its path, which need not be text. */
        explicit UnsearchableFolder (std::string folderPath)
            : folder (std::move (folderPath))
        {
            ::chmod (folder.c_str(), 0);
        }

        ~UnsearchableFolder()
        {
            ::chmod (folder.c_str(), 0755);
        }

        bool isInForce() const
        {
            struct stat info;
            const auto probe = folder + "/probe";
            return ::lstat (probe.c_str(), &info) != 0 && errno == EACCES;
        }

        UnsearchableFolder (const UnsearchableFolder&) = delete;
        UnsearchableFolder& operator= (const UnsearchableFolder&) = delete;

    private:
        // Declared first: permissions hold before the folder is locked and until it is open again.
        FolderPermissionsForRoot permissions;
        std::string folder;
    };
}
