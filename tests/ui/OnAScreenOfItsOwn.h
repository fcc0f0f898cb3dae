#pragma once

#include "support/ScopedEnvironmentVariable.h"
#include "ui/ScreenOfItsOwn.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace korvid::ui::testsupport
{
    /** Runs checks in a death test's child and ends it, with 0 when none failed. The child
        reports nothing of its own, so each failure is said on its error output, which the
        runner shows when the child ends otherwise. */
    [[noreturn]] inline void runAndExit (const std::function<void()>& checks)
    {
        ::testing::TestPartResultArray failures;

        {
            const ::testing::ScopedFakeTestPartResultReporter catcher (
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            checks();
        }

        for (int i = 0; i < failures.size(); ++i)
        {
            const auto& failure = failures.GetTestPartResult (i);
            std::fprintf (stderr, "%s:%d: %s\n", failure.file_name() != nullptr ? failure.file_name() : "?",
                          failure.line_number(), failure.message());
        }

        std::fflush (stderr);
        std::_Exit (failures.size() == 0 ? 0 : 1);
    }

    /** Runs checks that need the display's pointer, clipboard or keyboard focus where no
        other test can change them: in a process of its own (a death test's child, which runs
        the test again from its start) whose display is a screen of its own. On the runner's
        display every test shares the one pointer, which another test's window or warp takes
        away at any moment, the one clipboard, which another test's copy takes over, and the
        one keyboard focus, which another test's window takes. The screen is 640 by 480 unless
        asked otherwise. */
    inline void onAScreenOfItsOwn (const std::function<void()>& checks, int width = 640, int height = 480)
    {
        ScreenOfItsOwn screen (width, height, false);

        if (! screen.isRunning())
            GTEST_SKIP() << "no Xvfb to make a screen of its own";

        const test::ScopedEnvironmentVariable display ("DISPLAY", screen.getName());
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (runAndExit (checks), ::testing::ExitedWithCode (0), "");
    }
}
