#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui::testsupport
{
    /** What other clients of the display do to the program's windows, from a connection of
        the test's own: a user's pointer (the XTest extension), and a window manager's
        notices. Each call returns once the display has passed on what it sent, or false
        when there is no display connection (or no XTest, for a click).

        A click goes through the display like a real one, so the framework keeps the button's
        state as it does for a mouse, which a popup menu relies on to take a click on an item.
        The display's pointer is shared by every window on it: click on a screen of the test's
        own (see OnAScreenOfItsOwn.h). */

    /** A press and release of the first button at a point of `target`, which must show on the
        display; Shift and Control among `held` are held down around it. */
    bool clickOnDisplay (juce::Component& target, juce::Point<int> local, juce::ModifierKeys held = {});

    /** What a window manager sends a top-level window after it placed it or took in the size
        hints it set: the window's place and size (a synthetic ConfigureNotify). */
    bool sendGeometryNotice (juce::Component& window);

    /** What a window manager sends when the close button of the window's title bar is clicked
        (WM_DELETE_WINDOW). Sent after a notice, it reaches the window after it: once the window
        has heard the close, it has handled the notice. */
    bool askToClose (juce::Component& window);
}
