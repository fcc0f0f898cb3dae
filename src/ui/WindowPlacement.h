#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** A window's outer bounds (its frame and title bar included) made to fit a screen's
        user area: shrunk to the area but never below `minimum`, and moved inside it. A
        window larger than the area even so starts at the area's top-left corner, where its
        title bar and menu can still be reached. With `centre` it is centred in the area
        rather than moved only as far as it must be. */
    juce::Rectangle<int> placedInside (juce::Rectangle<int> outer, juce::Point<int> minimum,
                                       juce::Rectangle<int> userArea, bool centre);

    /** Fits a window on the desktop to the user area of its display as placedInside does,
        counting the frame the window manager has drawn around it (when it has told it yet).
        Its minimum is that of its size limits when it is a ResizableWindow that has them.
        A shown window's limits are told to the window manager again (retellSizeLimits). */
    void fitOnScreen (juce::Component& window, bool centre);
}
