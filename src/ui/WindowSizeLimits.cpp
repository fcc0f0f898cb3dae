/*
 * Keeps a window's size limits in the interface's own pixels. The constructor fills a private
 * unscaled constrainer with the limits as given and this constrainer with them scaled by the
 * global scale factor. checkBounds defers to the unscaled copy, so a drag holds the window to the
 * given limits, while getMinimumWidth and the like give the scaled ones.
 */
#include "ui/WindowSizeLimits.h"

#include <cmath>

namespace korvid::ui
{
    namespace
    {
        void keepOnScreen (juce::ComponentBoundsConstrainer& constrainer)
        {
            // As a ResizableWindow's own limits: the title bar never leaves the top.
            constrainer.setMinimumOnscreenAmounts (0x10000, 16, 24, 16);
        }
    }

    WindowSizeLimits::WindowSizeLimits (juce::Point<int> minimumSize, juce::Point<int> maximumSize)
        : minimum (minimumSize), maximum (maximumSize)
    {
        unscaled.setSizeLimits (minimum.x, minimum.y, maximum.x, maximum.y);
        keepOnScreen (unscaled);
        keepOnScreen (*this);
        followInterfaceScale();
    }

    void WindowSizeLimits::followInterfaceScale()
    {
        const auto scale = (double) juce::Desktop::getInstance().getGlobalScaleFactor();
        // Rounded up so the stored limit never falls below the scaled one: a 500-pixel minimum at
        // 1.2 gives ceil (599.999) = 600. The 0.001 keeps a product a hair above a whole number
        // from rounding up a pixel more.
        const auto scaled = [scale] (int size) { return (int) std::ceil ((double) size * scale - 0.001); };
        setSizeLimits (scaled (minimum.x), scaled (minimum.y), scaled (maximum.x), scaled (maximum.y));
    }

    void WindowSizeLimits::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                        const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                        bool isStretchingBottom, bool isStretchingRight)
    {
        unscaled.checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                              isStretchingRight);
    }
}
