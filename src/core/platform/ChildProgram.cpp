/*
 * Starts a program through spawnProgram with a pipe on its standard output and an environment
 * built from this process's own. poll() drains that pipe without blocking and reaps the child, and
 * end() signals it to stop. start must come first. poll, end and the destructor share pid,
 * outputPipe, ended and status, and once ended is set neither touches the process again. On other
 * platforms start always fails and poll always reports an ended program.
 */
#include "core/platform/ChildProgram.h"

#include "core/platform/ProgramSpawn.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <signal.h>
 #include <sys/wait.h>
 #include <unistd.h>

 #include <cerrno>
 #include <chrono>
 #include <cstring>
 #include <thread>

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
            // An entry is dropped when its name, the text before its first '=', matches a change's
            // name; the changes then go at the end. With "HOME=/h" and "PATH=/bin" and the change
            // "PATH=/x", the result is "HOME=/h", "PATH=/x".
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

        // The pointers aim into the strings' own buffers, so `texts` must stay alive and unchanged
        // while they are used; the trailing nullptr ends the list.
        std::vector<char*> pointersTo (std::vector<std::string>& texts)
        {
            std::vector<char*> pointers;

            for (auto& text : texts)
                pointers.push_back (text.data());

            pointers.push_back (nullptr);
            return pointers;
        }

    }

    ChildProgram::~ChildProgram()
    {
        end();
    }

    bool ChildProgram::start (const std::vector<std::string>& arguments, const std::vector<std::string>& environmentChanges)
    {
        // pid stays set after end(), so an object starts a program at most once.
        if (pid > 0 || arguments.empty())
            return false;

        int fds[2] = { -1, -1 };

        // Both ends close on exec, so no other spawned program inherits them.
        if (::pipe2 (fds, O_CLOEXEC) != 0)
            return false;

        auto argumentTexts = arguments;
        auto environment = environmentWith (environmentChanges);
        const auto argv = pointersTo (argumentTexts);
        const auto envp = pointersTo (environment);

        pid_t child = -1;
        // The parent's copy of the write end is closed right after, so a read sees end of file
        // once no child side holds it.
        const bool started = spawnProgram (arguments.front(), argv.data(), envp.data(), fds[1], child);
        ::close (fds[1]);

        if (! started)
        {
            ::close (fds[0]);
            return false;
        }

        ::fcntl (fds[0], F_SETFL, ::fcntl (fds[0], F_GETFL) | O_NONBLOCK);
        // The read end was just made non-blocking, so poll never waits on it.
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
            // A signal-ended child has no exit code and gets -1.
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
        // Before a start or after the end, there is nothing to wait for.
        if (pid <= 0 || ended)
            return true;

        // Checked before the output is drained: all it printed before it ended is then in the
        // pipe, even when something it started still holds the pipe open.
        const bool gone = reaped (WNOHANG);

        while (outputPipe >= 0)
        {
            char buffer[4096];
            // Reads until the pipe is empty (EAGAIN breaks the loop), closed (0 closes it here) or
            // interrupted (retried).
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

        // When the child is gone but a program it started still holds the pipe, output printed
        // later is not kept.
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
                // Forty tries 5 ms apart: about 200 ms per signal, so end() waits about 400 ms at
                // most.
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
            // -1 even if reaping found an exit code, since this side ended it.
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
