#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <linux/capability.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace korvid::test
{
    /** Makes folder permissions hold for the calling thread, as for any user but root, for the
        life of the object.

        Tests run as root here, and root passes over folder permissions: the thread (only it,
        other threads keep theirs) lays down the two capabilities that let it, and takes them
        up again at the end. Made and destroyed on the same thread. */
    class FolderPermissionsForRoot
    {
    public:
        FolderPermissionsForRoot()
        {
           #if JUCE_LINUX
            if (::syscall (SYS_capget, &header, saved) == 0)
            {
                __user_cap_data_struct lowered[2] { saved[0], saved[1] };
                lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
                capabilitiesLowered = ::syscall (SYS_capset, &header, lowered) == 0;
            }
           #endif
        }

        ~FolderPermissionsForRoot()
        {
           #if JUCE_LINUX
            if (capabilitiesLowered)
                ::syscall (SYS_capset, &header, saved);
           #endif
        }

        FolderPermissionsForRoot (const FolderPermissionsForRoot&) = delete;
        FolderPermissionsForRoot& operator= (const FolderPermissionsForRoot&) = delete;

    private:
       #if JUCE_LINUX
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
        bool capabilitiesLowered = false;
       #endif
    };
}
