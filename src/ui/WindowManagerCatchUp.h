#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** What the framework leaves the window manager and itself to learn late on X11.

        Each time it moves or sizes a window, JUCE 7 replaces the size hints the window manager
        holds it to with the window's place and size, and tells the limits again only once it
        has read the display's notice of the new geometry. It reads the display's events only
        when new ones arrive on its connection: a round trip of its own (a repaint waits for
        its completion so) takes in whatever the display has sent by then and leaves it unread
        until the next event. So the limits, and the frame the window manager draws, can stay
        untold for as long as nothing else happens. Message thread; nothing is done elsewhere
        than on X11, or for a window not on the desktop. */

    /** Tells the window manager a shown window's size limits again at once, where JUCE itself
        would (a window with a native title bar, resizable, with a constrainer). */
    void retellSizeLimits (juce::Component& window);

    /** Sends the window an event of no meaning, so the framework reads the events the display
        has already sent it. */
    void wakeEventReading (juce::Component& window);
}
