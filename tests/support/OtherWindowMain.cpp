// Another window of the program, in a process of its own, for the tests that run two real
// processes on one shared folder:
//
//   velvane_other_window hold <folder>
//       takes the folder's lock, writes "held" and a line end, and holds it until ended;
//   velvane_other_window settings <settings file> <prefix> <count>
//       sets "<prefix><i>" to i and saves, count times, as a window does; exits with 0 once
//       every value is in the file.

#include "app/AppState.h"
#include "app/SettingsFile.h"
#include "core/platform/FolderLock.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/TextLocale.h"

#include <cstdio>

namespace
{
    using korvid::ui::SettingsFile;

    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    int holdLock (const juce::File& folder)
    {
        const korvid::FolderLock lock (folder, 30000);

        if (lock.getState() != korvid::FolderLock::State::held)
            return 1;

        std::fputs ("held\n", stdout);
        std::fflush (stdout);

        // Ended by the test; a test that never ends it lets go in the end.
        juce::Thread::sleep (120000);
        return 0;
    }

    int saveSettings (const juce::File& file, const juce::String& prefix, int count)
    {
        SettingsFile window (file, korvid::ui::AppState::settingsOptionsFor ("Velvane"));

        for (int i = 0; i < count; ++i)
        {
            window.setValue (prefix + juce::String (i), i);
            window.save();
            pump (1);
        }

        // A save the other process kept waiting too long is made again, as the next save would.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            while (window.isWaitingForLock())
                pump (2);

            if (! window.needsToBeSaved())
                return 0;

            window.save();
        }

        return 1;
    }
}

int main (int argc, char** argv)
{
    korvid::setTextLocale();
    juce::MessageManager::getInstance();

    const juce::StringArray arguments (argv + 1, argc - 1);
    int result = 2;

    if (arguments[0] == "hold" && arguments.size() == 2)
        result = holdLock (juce::File (arguments[1]));
    else if (arguments[0] == "settings" && arguments.size() == 4)
        result = saveSettings (juce::File (arguments[1]), arguments[2], arguments[3].getIntValue());

    korvid::closeMessageThreadPosting();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
