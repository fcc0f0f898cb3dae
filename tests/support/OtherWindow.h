#pragma once

#include <juce_core/juce_core.h>

namespace korvid::test
{
    /** Another window of the program in a process of its own (tests/support/OtherWindowMain.cpp),
        for the tests that run two real processes on one shared folder. Ended, and so lets go
        of any lock it holds, when this object goes. */
    class OtherWindow
    {
    public:
        OtherWindow() = default;
        ~OtherWindow() { end(); }

        /** Starts a process that takes the folder's lock; true once it holds it. */
        bool holdLockOf (const juce::File& folder)
        {
            if (! process.start (juce::StringArray { VELVANE_OTHER_WINDOW, "hold", folder.getFullPathName() },
                                 juce::ChildProcess::wantStdOut))
                return false;

            // The reader waits until it has as many bytes as it asks for: no more than are said.
            const juce::String expected ("held\n");
            char said[8] = {};
            int count = 0;

            while (count < expected.length())
            {
                const auto got = process.readProcessOutput (said + count, expected.length() - count);

                if (got <= 0)
                    return false;

                count += got;
            }

            return juce::String (said, (size_t) count) == expected;
        }

        /** Starts a process that saves the settings `count` times, one value each time. */
        bool startSavingSettings (const juce::File& settingsFile, const juce::String& prefix, int count)
        {
            return process.start (juce::StringArray { VELVANE_OTHER_WINDOW, "settings", settingsFile.getFullPathName(),
                                                      prefix, juce::String (count) }, 0);
        }

        /** Waits for the process to finish; true when it ended well. */
        bool finished (int timeoutMs)
        {
            return process.waitForProcessToFinish (timeoutMs) && process.getExitCode() == 0;
        }

        /** Ends the process at once: its lock goes with it. */
        void end()
        {
            if (process.isRunning())
                process.kill();

            process.waitForProcessToFinish (10000);
        }

    private:
        juce::ChildProcess process;
    };
}
