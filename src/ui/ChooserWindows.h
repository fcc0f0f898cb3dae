#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** The windows of a chooser that runs as a program of its own, held in front of the window
        that asked for it. The chooser is another program: the window manager keeps it above
        the window only once it knows the chooser belongs to it, which the desktop's chooser
        does not say itself (zenity's file chooser takes no parent window). So its windows
        are found by the process that shows them and marked as belonging to the asking window,
        as a dialog of the program's own would be; the window stays free.

        Both need a window manager that lists its windows by the standard hints (openbox,
        GNOME, KDE, Xfce and the others do); without one nothing is done, and nothing needs
        to be: no window is raised over another by a click. Message thread. */

    /** Marks every shown window of the process (a chooser's) as belonging to the top-level
        window of `window`, so it stays in front of it. True once at least one was found. */
    bool holdProgramWindowsInFront (int processId, juce::Component& window);

    /** Asks the window manager to bring the process's windows to the front and give them
        the keys, restoring one that was minimised. True when one was found. */
    bool bringProgramWindowsToFront (int processId);
}
