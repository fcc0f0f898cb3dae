#include "app/MainWindow.h"
#include "ui/ScreenOfItsOwn.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvid::ui
{
namespace
{
    using testsupport::ScreenOfItsOwn;

    /** The program itself, started on a 1280 x 720 screen of its own (with a window manager
        drawing a title bar where one is installed), at an interface size of its settings. */
    struct ProgramOnASmallScreen
    {
        ProgramOnASmallScreen (int percent, bool withWindowManager)
            : screen (1280, 720, withWindowManager),
              home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("velvane-small-screen-" + juce::Uuid().toString()))
        {
            const auto settings = home.getChildFile (".config").getChildFile ("Velvane").getChildFile ("Velvane.settings");
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      "  <VALUE name=\"uiScalePercent\" val=\"" + juce::String (percent) + "\"/>\n"
                                      "</PROPERTIES>\n");

            if (screen.isRunning())
                screen.start (VELVANE_PROGRAM_PATH, { "HOME=" + home.getFullPathName().toStdString(),
                                                      "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString(),
                                                      "XDG_RUNTIME_DIR=" });
        }

        ~ProgramOnASmallScreen()   { home.deleteRecursively(); }

        ScreenOfItsOwn screen;
        juce::File home;
    };

    // On a 1280 x 720 screen the window opens inside it, title bar and frame included, no
    // smaller than its minimum. At a larger interface size the minimum grows on the screen with
    // it, and the window manager holds the window to it, so no page is squeezed below it; a
    // window that cannot fit even so keeps its top-left corner, with its title bar, on the
    // screen.
    TEST (MainWindowOnASmallScreen, TheWindowOpensInsideTheScreenAndItsMinimumGrowsWithTheInterfaceSize)
    {
        struct Case
        {
            int percent;
            bool withWindowManager;
        };

        for (const auto& c : { Case { 100, true }, Case { 100, false }, Case { 120, true } })
        {
            SCOPED_TRACE (juce::String (c.percent) + " %" + (c.withWindowManager ? " with a window manager" : " without one"));
            ProgramOnASmallScreen program (c.percent, c.withWindowManager);

            if (! program.screen.isRunning())
                GTEST_SKIP() << "no Xvfb to make a screen of its own";

            const double scale = c.percent / 100.0;
            const int minimumWidth = (int) std::ceil (MainWindow::minimumWidth * scale - 0.001);
            const int minimumHeight = (int) std::ceil (MainWindow::minimumHeight * scale - 0.001);
            const bool fits = minimumWidth <= 1280 && minimumHeight <= 720;
            const auto outerWidth = [] (const ScreenOfItsOwn::Window& w) { return w.outerRight() - w.outerLeft(); };
            const auto outerHeight = [] (const ScreenOfItsOwn::Window& w) { return w.outerBottom() - w.outerTop(); };

            // The window is first put on the screen before the window manager has said what
            // frame it draws, so it may show past the edges a moment. It has settled once the
            // limits it gives the window manager count that frame (it has learnt it), and it
            // stands where it was placed with it: wholly on the screen where it fits, at the
            // top-left corner where it does not.
            const auto limitsTold = [&] (const ScreenOfItsOwn::Window& w)
            {
                return ! program.screen.hasWindowManager()
                    || (w.limited && w.minimumWidth + w.frameLeft + w.frameRight == minimumWidth
                        && w.minimumHeight + w.frameTop + w.frameBottom == minimumHeight);
            };
            const auto placed = [&] (const ScreenOfItsOwn::Window& w)
            {
                return fits ? w.outerLeft() >= 0 && w.outerTop() >= 0 && w.outerRight() <= 1280 && w.outerBottom() <= 720
                            : w.outerLeft() == 0 && w.outerTop() == 0;
            };

            const auto window = program.screen.waitForWindow ("Velvane", 30000 * test::sanitizerSlowdown,
                                                              [&] (const auto& w) { return limitsTold (w) && placed (w); });
            ASSERT_TRUE (window.has_value()) << "the window never settled on " << program.screen.getName() << ": "
                                             << program.screen.lastSeen();

            EXPECT_GE (outerWidth (*window), minimumWidth);
            EXPECT_GE (outerHeight (*window), minimumHeight);

            // The title bar and the top-left corner are on the screen; all of it where it fits.
            EXPECT_GE (window->outerLeft(), 0);
            EXPECT_GE (window->outerTop(), 0);

            if (fits)
            {
                EXPECT_LE (window->outerRight(), 1280);
                EXPECT_LE (window->outerBottom(), 720);
            }
            else
            {
                EXPECT_EQ (window->outerLeft(), 0);
                EXPECT_EQ (window->outerTop(), 0);
            }

            // Dragged smaller, it stops at its minimum at this interface size: the window
            // manager was told it. The window's own size is whole interface pixels, so it may
            // settle up to one of them (two screen pixels at 120 %) above the screen's minimum,
            // depending on the sizes the window manager passed on the way.
            if (program.screen.hasWindowManager())
            {
                program.screen.askToResize ("Velvane", 600, 400);
                const auto dragged = program.screen.waitForWindow ("Velvane", 30000 * test::sanitizerSlowdown, limitsTold);
                ASSERT_TRUE (dragged.has_value()) << "the window never settled after the drag: " << program.screen.lastSeen();
                const int onePixel = (int) std::ceil (scale);
                EXPECT_GE (outerWidth (*dragged), minimumWidth);
                EXPECT_LE (outerWidth (*dragged), minimumWidth + onePixel);
                EXPECT_GE (outerHeight (*dragged), minimumHeight);
                EXPECT_LE (outerHeight (*dragged), minimumHeight + onePixel);
            }
        }
    }
}
}
