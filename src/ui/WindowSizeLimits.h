#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** A window's smallest and largest size, frame and title bar included, in the
        interface's own pixels, so the window grows on the screen with the interface size.

        JUCE 7 hands the window manager of X11 the limits it stores multiplied by the
        display's scale but not by the interface size: at 120 % a window could be made a
        sixth smaller than its minimum, cutting its pages. So the limits stored here (the
        ones getMinimumWidth and the like give) are multiplied by the interface size, while
        checkBounds, which JUCE itself applies in the interface's pixels, holds the window to
        the limits as given. Call followInterfaceScale after the interface size changed. */
    class WindowSizeLimits final : public juce::ComponentBoundsConstrainer
    {
    public:
        WindowSizeLimits (juce::Point<int> minimumSize, juce::Point<int> maximumSize);

        /** The limits as given, in the interface's pixels. */
        juce::Point<int> getMinimum() const noexcept   { return minimum; }
        juce::Point<int> getMaximum() const noexcept   { return maximum; }

        /** Stores the limits for the interface size set now. */
        void followInterfaceScale();

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        const juce::Point<int> minimum, maximum;
        juce::ComponentBoundsConstrainer unscaled;
    };
}
