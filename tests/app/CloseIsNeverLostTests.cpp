#include "app/MainComponent.h"
#include "app/MainTestSupport.h"
#include "ui/ScreenOfItsOwn.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace korvid::ui
{
namespace
{
    using testsupport::ScreenOfItsOwn;

    /** A press on a step of the step bar, at an interface size of 100 %: five columns of the
        window's width below the header. */
    void clickStep (ScreenOfItsOwn& screen, const ScreenOfItsOwn::Window& window, Page page)
    {
        const int column = window.width / pageCount;
        screen.click (window.x + column * static_cast<int> (page) + column / 2,
                      window.y + MainComponent::headerHeight + MainComponent::stepBarHeight / 2);
    }

    /** A press on the close button of the title bar, which the window manager's default theme
        draws at the right end of it, 5 to 17 pixels in from the frame's edge. */
    void clickCloseButton (ScreenOfItsOwn& screen, const ScreenOfItsOwn::Window& window)
    {
        screen.click (window.outerRight() - 11, window.outerTop() + window.frameTop / 2);
    }

    // The composer starts Velvane in a plain session and closes it again through its title
    // bar, or the window manager passes the close on itself, right after the window showed or
    // just after two page tabs were clicked, many times over: each close ends the program,
    // with status 0, without waiting for another event to arrive.
    TEST (CloseIsNeverLost, EveryCloseEndsTheProgramWithStatusZero)
    {
        ScreenOfItsOwn screen (1280, 800, true);

        if (! screen.isRunning() || ! screen.hasWindowManager())
            GTEST_SKIP() << "no Xvfb or no window manager to make a screen of its own";

        // The program takes HOME and XDG_CONFIG_HOME from the runner.
        const maintest::ScopedHome home;
        const std::vector<std::string> environment { "XDG_RUNTIME_DIR=" };

        constexpr int rounds = 20;

        for (int round = 0; round < rounds; ++round)
        {
            const bool throughTitleBar = round % 2 == 0;
            const bool afterTwoTabs = round % 3 == 2;

            // The close comes at another moment of the start (or of the page change) each round.
            const auto pause = std::chrono::milliseconds ((round * 137) % 600);

            SCOPED_TRACE ("round " + std::to_string (round) + ", closed " + (throughTitleBar ? "through the title bar" : "by the window manager")
                          + (afterTwoTabs ? " after two page tabs" : " after the start") + ", "
                          + std::to_string (pause.count()) + " ms later");

            ASSERT_TRUE (screen.start (VELVANE_PROGRAM_PATH, environment));

            // A click needs the window where the window manager will keep it; a close sent
            // to the window needs only the window.
            const bool clicked = throughTitleBar || afterTwoTabs;
            const auto window = screen.waitForWindow ("Velvane", 30000 * test::sanitizerSlowdown, {}, clicked ? 300 : 0);
            ASSERT_TRUE (window.has_value()) << "no window on " << screen.getName();

            if (afterTwoTabs)
            {
                clickStep (screen, *window, Page::presetPage);
                clickStep (screen, *window, Page::importPage);
            }

            std::this_thread::sleep_for (pause);

            if (throughTitleBar)
                clickCloseButton (screen, *window);
            else
                screen.askToClose (*window);

            const auto status = screen.waitForLastProgramToEnd (20000 * test::sanitizerSlowdown);
            ASSERT_TRUE (status.has_value()) << "the program still ran 20 s after its close";
            EXPECT_EQ (*status, 0);
        }
    }

    // A session that starts the program and the window manager at once: the program on a new
    // screen, the window manager a second later, once the window showed. Six seconds after the
    // start the composer closes the window by its title bar, or the window manager passes a
    // close on itself: each time the program ends, with status 0, within ten seconds.
    TEST (CloseIsNeverLost, ACloseEndsTheProgramThatStartedBeforeItsWindowManager)
    {
        using namespace std::chrono_literals;

        const maintest::ScopedHome home;
        const std::vector<std::string> environment { "XDG_RUNTIME_DIR=" };

        // Three through the title bar, then one sent straight to the window.
        constexpr int rounds = 4;

        for (int round = 0; round < rounds; ++round)
        {
            const bool throughTitleBar = round < 3;
            SCOPED_TRACE ("round " + std::to_string (round) + ", closed "
                          + (throughTitleBar ? "through the title bar" : "by the window manager"));

            ScreenOfItsOwn screen (1280, 800, false);

            if (! screen.isRunning())
                GTEST_SKIP() << "no Xvfb to make a screen of its own";

            const auto started = std::chrono::steady_clock::now();
            ASSERT_TRUE (screen.start (VELVANE_PROGRAM_PATH, environment));

            // The window is on the screen before the window manager is, however fast the start.
            ASSERT_TRUE (screen.waitForWindow ("Velvane", 30000 * test::sanitizerSlowdown, {}, 0).has_value())
                << "no window on " << screen.getName();
            std::this_thread::sleep_until (started + 1s);

            if (! screen.startWindowManager())
                GTEST_SKIP() << "no window manager to start on the screen";

            const auto window = screen.waitForWindow ("Velvane", 30000 * test::sanitizerSlowdown, {}, 300);
            ASSERT_TRUE (window.has_value()) << "the window manager never framed the window: " << screen.lastSeen();

            std::this_thread::sleep_until (started + 6s);

            if (throughTitleBar)
                clickCloseButton (screen, *window);
            else
                screen.askToClose (*window);

            const auto status = screen.waitForLastProgramToEnd (10000 * test::sanitizerSlowdown);
            ASSERT_TRUE (status.has_value()) << "the program still ran 10 s after its close";
            EXPECT_EQ (*status, 0);
        }
    }
}
}
