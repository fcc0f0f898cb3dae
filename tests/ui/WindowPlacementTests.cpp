#include "ui/UiScale.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowSizeLimits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvid::ui
{
namespace
{
    using R = juce::Rectangle<int>;

    // A window is shrunk to the user area of its screen but never below its minimum, and
    // moved inside the area; one larger than the area even so keeps its top-left corner (and
    // its title bar) inside it. Screens of several sizes, a panel, a second display.
    TEST (WindowPlacement, AWindowFitsTheUserAreaAtLeastAtItsMinimumWithItsTopLeftInside)
    {
        const juce::Point<int> minimum (1100, 720);

        struct Case
        {
            const char* label;
            R outer, area;
            bool centre;
            R expected;
        };

        const Case cases[] = {
            { "the first size on a 1280 x 720 screen", { 0, 0, 1360, 860 }, { 0, 0, 1280, 720 }, true, { 0, 0, 1280, 720 } },
            { "the first size on a 1920 x 1080 screen", { 0, 0, 1360, 860 }, { 0, 0, 1920, 1080 }, true, { 280, 110, 1360, 860 } },
            { "under a panel at the top", { 0, 0, 1360, 860 }, { 0, 32, 1280, 768 }, true, { 0, 32, 1280, 768 } },
            { "on a second display", { 1920, 0, 1360, 860 }, { 1920, 0, 1600, 900 }, true, { 2040, 20, 1360, 860 } },
            { "a screen shorter than the minimum", { 0, 0, 1360, 860 }, { 0, 27, 1280, 693 }, true, { 0, 27, 1280, 720 } },
            { "at 120 % on a 1280 x 720 screen", { 0, 0, 1360, 860 }, { 0, 0, 1066, 600 }, true, { 0, 0, 1100, 720 } },
            { "a window that fits stays where it is", { 100, 50, 1200, 800 }, { 0, 0, 1920, 1080 }, false, { 100, 50, 1200, 800 } },
            { "one hanging off the right and bottom comes back", { 900, 500, 1200, 800 }, { 0, 0, 1920, 1080 }, false,
              { 720, 280, 1200, 800 } },
            { "one above the screen comes down to it", { 40, -70, 1200, 800 }, { 0, 0, 1920, 1080 }, false, { 40, 0, 1200, 800 } },
            { "one smaller than the minimum grows to it", { 300, 200, 800, 500 }, { 0, 0, 1920, 1080 }, false,
              { 300, 200, 1100, 720 } },
            { "one too large for the screen is placed at its top-left", { 500, 300, 1500, 900 }, { 0, 0, 1024, 600 }, false,
              { 0, 0, 1100, 720 } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (placedInside (c.outer, minimum, c.area, c.centre), c.expected) << c.label;
    }

    // At every interface size, the limits JUCE hands the window manager are the window's own
    // multiplied by the size, so the window grows on the screen with the interface; JUCE's own
    // check, in the interface's pixels, holds it to the limits as given.
    TEST (WindowSizeLimits, WhatTheWindowManagerIsToldGrowsWithTheInterfaceWhileTheWindowKeepsItsOwnLimits)
    {
        WindowSizeLimits limits ({ 1100, 720 }, { 8000, 6000 });

        for (const int percent : { 80, 90, 100, 110, 120 })
        {
            SCOPED_TRACE (percent);
            applyUiScale (percent);
            limits.followInterfaceScale();
            const double scale = percent / 100.0;

            EXPECT_EQ (limits.getMinimumWidth(), (int) std::ceil (1100 * scale - 0.001));
            EXPECT_EQ (limits.getMinimumHeight(), (int) std::ceil (720 * scale - 0.001));
            EXPECT_EQ (limits.getMaximumWidth(), (int) std::ceil (8000 * scale - 0.001));
            EXPECT_EQ (limits.getMinimum(), juce::Point<int> (1100, 720));

            R bounds (10, 10, 600, 400);
            limits.checkBounds (bounds, bounds, { 0, 0, 4000, 4000 }, false, false, false, false);
            EXPECT_EQ (bounds.getWidth(), 1100);
            EXPECT_EQ (bounds.getHeight(), 720);
        }

        applyUiScale (100);
    }

    // A window on the desktop: moved and shrunk to its display's user area, grown to its
    // minimum, at 100 % and at 120 % (where the area, in the interface's pixels, is smaller).
    TEST (WindowPlacement, AWindowOnTheDesktopIsFittedToItsDisplayAndItsMinimum)
    {
        for (const int percent : { 100, 120 })
        {
            SCOPED_TRACE (percent);
            applyUiScale (percent);
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            ASSERT_NE (display, nullptr);
            const auto area = display->userArea;

            juce::ResizableWindow window ("fit", true);
            WindowSizeLimits limits ({ 400, 300 }, { 8000, 6000 });
            window.setConstrainer (&limits);
            window.setBounds (area.getX() - 50, area.getY() - 60, area.getWidth() + 500, 200);

            fitOnScreen (window, false);
            EXPECT_TRUE (area.contains (window.getBounds())) << window.getBounds().toString() << " in " << area.toString();
            EXPECT_EQ (window.getWidth(), area.getWidth());
            EXPECT_EQ (window.getHeight(), 300) << "grown to its minimum";

            window.setBounds (area.getRight() - 100, area.getBottom() - 100, 500, 400);
            fitOnScreen (window, false);
            EXPECT_EQ (window.getBounds(), R (area.getRight() - 500, area.getBottom() - 400, 500, 400));

            fitOnScreen (window, true);
            EXPECT_EQ (window.getBounds().getCentre(), area.getCentre());
            window.setConstrainer (nullptr);
        }

        applyUiScale (100);
    }
}
}
