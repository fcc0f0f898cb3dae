#include "core/platform/ProgramSpawn.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <spawn.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <algorithm>
 #include <cstdlib>

 // glibc 2.34 and later close every inherited descriptor as one spawn action; elsewhere the
 // child is forked and closes them itself before the exec.
 #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  #define VELVANE_SPAWN_CLOSES_FROM 1
 #else
  #define VELVANE_SPAWN_CLOSES_FROM 0
  #include <sys/resource.h>
  #if JUCE_LINUX
   #include <sys/syscall.h>
  #endif
 #endif

namespace korvid
{
    // PATH is bytes like any name on the disk: it is searched without making text of it.
    std::string findProgramOnPath (const std::string& program)
    {
        if (program.find ('/') != std::string::npos)
            return program;

        const char* path = std::getenv ("PATH");

        if (path == nullptr)
            return {};

        const std::string folders (path);

        for (size_t start = 0; start <= folders.size();)
        {
            const auto end = std::min (folders.find (':', start), folders.size());
            const auto folder = end > start ? folders.substr (start, end - start) : std::string (".");
            const auto candidate = folder + "/" + program;
            struct stat status {};

            if (::stat (candidate.c_str(), &status) == 0 && S_ISREG (status.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;

            start = end + 1;
        }

        return {};
    }

   #if VELVANE_SPAWN_CLOSES_FROM
    bool spawnProgram (const std::string& program, char* const argv[], char* const envp[], int outputFd, pid_t& pid)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2 (&actions, outputFd, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        // Without this action the program would inherit every open file: no start then.
        const bool closes = posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0;
        const auto result = closes ? posix_spawnp (&pid, program.c_str(), &actions, nullptr, argv, envp) : -1;
        posix_spawn_file_actions_destroy (&actions);

        return result == 0;
    }
   #else
    namespace
    {
        // Runs in the forked child, so it makes only system calls.
        void closeAllFromThree (int highest)
        {
           #if JUCE_BSD
            juce::ignoreUnused (highest);
            ::closefrom (STDERR_FILENO + 1);
           #else
            #if defined (SYS_close_range)
             if (::syscall (SYS_close_range, (unsigned) STDERR_FILENO + 1, ~0u, 0u) == 0)
                 return;
            #endif

            for (int fd = STDERR_FILENO + 1; fd <= highest; ++fd)
                ::close (fd);
           #endif
        }
    }

    // Everything the child needs is made before the fork, so it calls only what is safe
    // between fork and exec.
    bool spawnProgram (const std::string& program, char* const argv[], char* const envp[], int outputFd, pid_t& pid)
    {
        const auto executable = findProgramOnPath (program);

        if (executable.empty())
            return false;

        // Where descriptors cannot be closed as a range, every possible one is closed.
        constexpr rlim_t mostDescriptors = 1 << 20;
        rlimit limit {};
        const int highest = (int) (getrlimit (RLIMIT_NOFILE, &limit) == 0
                                       ? std::min (limit.rlim_cur, mostDescriptors) : mostDescriptors) - 1;
        const int devNull = ::open ("/dev/null", O_RDWR | O_CLOEXEC);

        if (devNull < 0)
            return false;

        const auto child = ::fork();

        if (child == 0)
        {
            ::dup2 (devNull, STDIN_FILENO);
            ::dup2 (outputFd >= 0 ? outputFd : devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
            closeAllFromThree (highest);
            ::execve (executable.c_str(), argv, envp);
            ::_exit (127);
        }

        ::close (devNull);

        if (child < 0)
            return false;

        pid = child;
        return true;
    }
   #endif
}
#endif
