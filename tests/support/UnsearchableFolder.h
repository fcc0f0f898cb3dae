#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <string>
#include <utility>
#include <sys/stat.h>

#if JUCE_LINUX
 #include <linux/capability.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace korvid::test
{
    /** Takes the search permission of a folder away for the life of the object, so that a
        look-up of a name in it fails as in a folder of another user, then gives it back.

        Tests run as root here, and root passes over folder permissions: the calling thread
        (only it, other threads keep theirs) also lays down the two capabilities that let it,
        and takes them up again at the end. `isInForce` tells whether a look-up in the folder
        now really fails for lack of permission. */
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
           #if JUCE_LINUX
            if (::syscall (SYS_capget, &header, saved) == 0)
            {
                __user_cap_data_struct lowered[2] { saved[0], saved[1] };
                lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
                capabilitiesLowered = ::syscall (SYS_capset, &header, lowered) == 0;
            }
           #endif

            ::chmod (folder.c_str(), 0);
        }

        ~UnsearchableFolder()
        {
            ::chmod (folder.c_str(), 0755);

           #if JUCE_LINUX
            if (capabilitiesLowered)
                ::syscall (SYS_capset, &header, saved);
           #endif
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
        std::string folder;

       #if JUCE_LINUX
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
        bool capabilitiesLowered = false;
       #endif
    };
}
