#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** Gives an alert window its message so that every character of it can be read.

        The window's own text keeps only its first 2048 characters, and a box taller than its
        screen (or parent) is cut off at the bottom. While the text fits both, with the line
        breaks the box needs (to the width beside the icon, or inside words wider than a box
        without one), it becomes the window's message as before. Otherwise the window's own
        message stays empty and the text, unchanged, goes into a read-only scrolling area under
        the title, beside the icon (a WholeTextView, which opens at once however long the
        text), and the box is as wide as the text needs within its screen, as tall as the
        text or the screen, with its fields and buttons inside it.

        Call it once the window has its fields and buttons: they count in its size. */
    void setWholeMessage (juce::AlertWindow& window, const juce::String& message);
}
