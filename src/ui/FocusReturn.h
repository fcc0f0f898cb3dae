#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** Whether a box or window other than `content`'s own takes the keys now or is about to:
        a modal component (a message box, a prompt, a chooser, a menu) or another window that
        takes key presses. Such a window may have asked for the display's focus a moment ago
        without having it yet. */
    bool anotherWindowTakesTheKeys (const juce::Component& content);

    /** Whether the keyboard focus has gone from every component of `content` that handles
        keys while `content`'s window keeps the display's focus: nothing has it (the control
        that had it was disabled, hidden or let go of it), the window itself or a component
        above `content` has it, or the framework handed it back to a control that can no
        longer take it (disabled or hidden while another window had the focus). JUCE 7 then
        sends keys to none of the components that handle them. A focus lost to another window,
        or a box that opened meanwhile, does not count. */
    bool focusDroppedInside (const juce::Component& content);

    /** Gives `page` the keyboard focus, so that keys reach it and every component above it.
        The page does not want the focus otherwise: a click or Tab still reaches its
        controls, and the display's focus coming back never hands the focus to the page
        over a field that has just taken it. */
    void giveFocusToPage (juce::Component& page);

    /** Hides a field shown for a while (a word, a name typed in place). When it holds the
        keyboard focus, the focus goes to `keeper` (its owner, or the list it edits), never on
        to the next control that takes keys: the framework would hand it to the first one it
        finds, often another text field, which would then take the user's next key. The field
        hears of its focus loss only once it is hidden, as with a plain hide. */
    void hideFieldKeepingKeys (juce::Component& field, juce::Component& keeper);
}
