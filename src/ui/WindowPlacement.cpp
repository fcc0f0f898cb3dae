#include "ui/WindowPlacement.h"

#include "ui/WindowManagerCatchUp.h"
#include "ui/WindowSizeLimits.h"

#include <cmath>

namespace korvid::ui
{
    juce::Rectangle<int> placedInside (juce::Rectangle<int> outer, juce::Point<int> minimum,
                                       juce::Rectangle<int> userArea, bool centre)
    {
        const int width = juce::jmax (minimum.x, juce::jmin (outer.getWidth(), userArea.getWidth()));
        const int height = juce::jmax (minimum.y, juce::jmin (outer.getHeight(), userArea.getHeight()));
        auto placed = centre ? userArea.withSizeKeepingCentre (width, height) : outer.withSize (width, height);

        // Too large for the area even so: its top-left corner stays inside.
        const int x = juce::jlimit (userArea.getX(), juce::jmax (userArea.getX(), userArea.getRight() - width), placed.getX());
        const int y = juce::jlimit (userArea.getY(), juce::jmax (userArea.getY(), userArea.getBottom() - height), placed.getY());
        return placed.withPosition (x, y);
    }

    void fitOnScreen (juce::Component& window, bool centre)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = displays.getDisplayForRect (window.getScreenBounds());

        if (display == nullptr)
            display = displays.getPrimaryDisplay();

        if (display == nullptr)
            return;

        // The frame as the window system gives it, in the interface's pixels: rounded up where
        // the window must fit the area, down where it must reach its minimum, so a fraction of
        // a pixel takes it neither off the area nor below its minimum.
        juce::BorderSize<int> frameUp, frameDown;

        if (auto* peer = window.getPeer())
        {
            if (const auto frameSize = peer->getFrameSizeIfPresent())
            {
                const auto scale = (double) juce::Desktop::getInstance().getGlobalScaleFactor();
                const auto inInterface = [&] (auto round)
                {
                    const auto convert = [&] (int size) { return (int) round ((double) size / scale); };
                    return juce::BorderSize<int> (convert (frameSize->getTop()), convert (frameSize->getLeft()),
                                                  convert (frameSize->getBottom()), convert (frameSize->getRight()));
                };

                frameUp = inInterface ([] (double size) { return std::ceil (size - 0.001); });
                frameDown = inInterface ([] (double size) { return std::floor (size + 0.001); });
            }
        }

        juce::Point<int> minimum;

        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (&window))
        {
            if (auto* limits = dynamic_cast<WindowSizeLimits*> (resizable->getConstrainer()))
                minimum = limits->getMinimum();
            else if (auto* constrainer = resizable->getConstrainer())
                minimum = { constrainer->getMinimumWidth(), constrainer->getMinimumHeight() };
        }

        // Placed with the frame rounded up, the window reaches its minimum with it rounded down.
        minimum += { frameUp.getLeftAndRight() - frameDown.getLeftAndRight(),
                     frameUp.getTopAndBottom() - frameDown.getTopAndBottom() };
        const auto outer = frameUp.addedTo (window.getBounds());
        const auto placed = frameUp.subtractedFrom (placedInside (outer, minimum, display->userArea, centre));

        if (placed != window.getBounds())
            window.setBounds (placed);

        // Placed or not, the window manager holds the window to its limits as they are now.
        retellSizeLimits (window);
    }
}
