#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui::testsupport
{
    /** Presses and releases a key on the display, into the window of `peer`, as a keyboard
        does: the framework hears the key go down, the key press and the key go up, and keeps
        the key's state as it does for a real key. Calling the peer's handleKeyPress alone
        skips the first and the last, where a box's button answers to its shortcut.
        `keyName` is the display's name of the key ("Return", "End", "Escape", "b"); Control
        and Shift among `modifiers` are held down around it.
        Returns false when no display connection or no such key is to be had. */
    bool pressKeyOnDisplay (juce::ComponentPeer& peer, const char* keyName, juce::ModifierKeys modifiers = {});

    /** Types the letters, digits and spaces of `text` on the display, each as its key (with
        Shift for a capital). Returns false when a key could not be pressed. */
    bool typeOnDisplay (juce::ComponentPeer& peer, const juce::String& text);
}
