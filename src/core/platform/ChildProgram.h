#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace korvid
{
    /** A program started as a child of this process, found on PATH and given an argument
        list (never a shell), whose standard output is kept as bytes: nothing it prints is
        made text here. Its standard input and error are /dev/null and it inherits no other
        descriptor. It runs in this process's working directory, which is left as it is.

        Nothing here waits for the program, so the message thread may poll it. One thread
        at a time; destroying it ends a program that still runs. */
    class ChildProgram
    {
    public:
        ChildProgram() = default;
        ~ChildProgram();

        /** Starts `arguments[0]` with the environment of this process, each "NAME=value" of
            `environmentChanges` set on top. False when it could not be started. */
        bool start (const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environmentChanges = {});

        /** Takes what the program printed since the last call, without waiting. True once it
            has ended and everything it printed has been taken. */
        bool poll();

        /** Everything taken so far. */
        const std::string& output() const noexcept   { return printed; }

        /** Its exit status once poll() said it ended; -1 when a signal ended it. */
        int exitStatus() const noexcept              { return status; }

        /** Ends a program that still runs (asked first, then forced) and closes its output.
            Waits a moment at most: one that does not go is left to the system. */
        void end();

        bool isStarted() const noexcept              { return pid > 0; }

        /** The program's process id; 0 or less before it was started. */
        int processId() const noexcept               { return pid; }

    private:
        bool reaped (int options);

        int pid = -1;
        int outputPipe = -1;
        bool ended = false;
        int status = -1;
        std::string printed;

        JUCE_DECLARE_NON_COPYABLE (ChildProgram)
    };
}
