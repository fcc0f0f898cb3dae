#include "core/platform/ChildProgram.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <signal.h>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

 #include <cerrno>
 #include <chrono>
 #include <cstring>
 #include <thread>

 // glibc 2.34 and later close every inherited descriptor as one spawn action; elsewhere the
 // child is forked and closes them itself before the exec.
 #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  #define VELVANE_CHILD_SPAWN_CLOSES_FROM 1
 #else
  #define VELVANE_CHILD_SPAWN_CLOSES_FROM 0
  #include <sys/resource.h>
  #include <algorithm>
  #include <cstdlib>
 #endif

extern char** environ;
#endif

namespace korvid
{
#if JUCE_LINUX || JUCE_BSD
    namespace
    {
        /** This process's environment with each "NAME=value" of `changes` put in place of
            what the name had. */
        std::vector<std::string> environmentWith (const std::vector<std::string>& changes)
        {
            std::vector<std::string> entries;

            auto nameOf = [] (const std::string& entry) { return entry.substr (0, entry.find ('=')); };

            for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            {
                const std::string text (*entry);
                bool replaced = false;

                for (const auto& change : changes)
                    replaced = replaced || nameOf (change) == nameOf (text);

                if (! replaced)
                    entries.push_back (text);
            }

            entries.insert (entries.end(), changes.begin(), changes.end());
            return entries;
        }

        std::vector<char*> pointersTo (std::vector<std::string>& texts)
        {
            std::vector<char*> pointers;

            for (auto& text : texts)
                pointers.push_back (text.data());

            pointers.push_back (nullptr);
            return pointers;
        }

       #if VELVANE_CHILD_SPAWN_CLOSES_FROM
        bool spawn (const std::string& program, char* const argv[], char* const envp[], int outputFd, int& pid)
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_adddup2 (&actions, outputFd, STDOUT_FILENO);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

            // Without this action the program would inherit every open file: no start then.
            const bool closes = posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0;
            pid_t child = -1;
            const auto result = closes ? posix_spawnp (&child, program.c_str(), &actions, nullptr, argv, envp) : -1;
            posix_spawn_file_actions_destroy (&actions);

            pid = (int) child;
            return result == 0;
        }
       #else
        std::string findOnPath (const std::string& program)
        {
            if (program.find ('/') != std::string::npos)
                return program;

            const char* path = std::getenv ("PATH");
            juce::StringArray folders;
            folders.addTokens (path != nullptr ? path : "/usr/bin:/bin", ":", {});

            for (const auto& folder : folders)
            {
                const auto candidate = ((folder.isEmpty() ? juce::String (".") : folder) + "/" + juce::String (program)).toStdString();

                if (::access (candidate.c_str(), X_OK) == 0)
                    return candidate;
            }

            return {};
        }

        /** The same as the spawn action elsewhere; everything the child needs is made before
            the fork, so it calls only what is safe between fork and exec. */
        bool spawn (const std::string& program, char* const argv[], char* const envp[], int outputFd, int& pid)
        {
            const auto executable = findOnPath (program);

            if (executable.empty())
                return false;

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
                ::dup2 (outputFd, STDOUT_FILENO);
                ::dup2 (devNull, STDERR_FILENO);

                for (int fd = STDERR_FILENO + 1; fd <= highest; ++fd)
                    ::close (fd);

                ::execve (executable.c_str(), argv, envp);
                ::_exit (127);
            }

            ::close (devNull);
            pid = (int) child;
            return child > 0;
        }
       #endif
    }

    ChildProgram::~ChildProgram()
    {
        end();
    }

    bool ChildProgram::start (const std::vector<std::string>& arguments, const std::vector<std::string>& environmentChanges)
    {
        if (pid > 0 || arguments.empty())
            return false;

        int fds[2] = { -1, -1 };

        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return false;

        auto argumentTexts = arguments;
        auto environment = environmentWith (environmentChanges);
        const auto argv = pointersTo (argumentTexts);
        const auto envp = pointersTo (environment);

        int child = -1;
        const bool started = spawn (arguments.front(), argv.data(), envp.data(), fds[1], child);
        ::close (fds[1]);

        if (! started)
        {
            ::close (fds[0]);
            return false;
        }

        ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);
        pid = child;
        outputPipe = fds[0];
        return true;
    }

    bool ChildProgram::reaped (int options)
    {
        int waitStatus = 0;
        const auto waited = ::waitpid ((pid_t) pid, &waitStatus, options);

        if (waited == (pid_t) pid)
        {
            status = WIFEXITED (waitStatus) ? WEXITSTATUS (waitStatus) : -1;
            return true;
        }

        // Reaped elsewhere: it has gone, how is not known.
        if (waited < 0 && errno == ECHILD)
        {
            status = -1;
            return true;
        }

        return false;
    }

    bool ChildProgram::poll()
    {
        if (pid <= 0 || ended)
            return true;

        // Checked before the output is drained: all it printed before it ended is then in the
        // pipe, even when something it started still holds the pipe open.
        const bool gone = reaped (WNOHANG);

        while (outputPipe >= 0)
        {
            char buffer[4096];
            const auto got = ::read (outputPipe, buffer, sizeof (buffer));

            if (got > 0)
            {
                printed.append (buffer, (size_t) got);
                continue;
            }

            if (got == 0)
            {
                ::close (outputPipe);
                outputPipe = -1;
            }
            else if (errno == EINTR)
            {
                continue;
            }

            break;
        }

        if (! gone)
            return false;

        if (outputPipe >= 0)
        {
            ::close (outputPipe);
            outputPipe = -1;
        }

        ended = true;
        return true;
    }

    void ChildProgram::end()
    {
        if (pid > 0 && ! ended)
        {
            using namespace std::chrono_literals;

            auto waitBriefly = [this]
            {
                for (int i = 0; i < 40; ++i)
                {
                    if (reaped (WNOHANG))
                        return true;

                    std::this_thread::sleep_for (5ms);
                }

                return false;
            };

            ::kill ((pid_t) pid, SIGTERM);

            if (! waitBriefly())
            {
                ::kill ((pid_t) pid, SIGKILL);
                waitBriefly();
            }

            ended = true;
            status = -1;
        }

        if (outputPipe >= 0)
        {
            ::close (outputPipe);
            outputPipe = -1;
        }
    }
#else
    ChildProgram::~ChildProgram() = default;
    bool ChildProgram::start (const std::vector<std::string>&, const std::vector<std::string>&) { return false; }
    bool ChildProgram::reaped (int) { return true; }
    bool ChildProgram::poll() { return true; }
    void ChildProgram::end() {}
#endif
}
