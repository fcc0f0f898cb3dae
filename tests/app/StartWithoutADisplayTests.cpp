#include "app/MainTestSupport.h"
#include "core/platform/ChildProgram.h"
#include "support/MessageLoop.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace korvid::ui
{
namespace
{
    // Only a failure's guard: the program ends at once, and load stretches that to seconds.
    constexpr int endGuardMs = 60000 * test::sanitizerSlowdown;

    /** A display number that no server has taken: neither its socket nor its lock is there.
        High above those the tests' own servers take, counted up from 0 and from 99. */
    std::string displayWithNoServer()
    {
        for (int number = 4242;; ++number)
        {
            const auto n = std::to_string (number);

            if (! std::filesystem::exists ("/tmp/.X11-unix/X" + n) && ! std::filesystem::exists ("/tmp/.X" + n + "-lock"))
                return ":" + n;
        }
    }

    /** The command that starts the program as on a machine with no display at all: in mount
        and network namespaces of its own with an empty /tmp, so that no server's socket is
        there, not even one of a screen another test starts meanwhile on the first display.
        The program is opened before /tmp is covered, which may hold it. `setDisplay` leaves
        DISPLAY as the program finds it. Empty when such namespaces cannot be made here. */
    std::vector<std::string> startWithoutAnyDisplay (const std::string& setDisplay)
    {
        const std::vector<std::string> isolated { "unshare", "--map-root-user", "--mount", "--net", "/bin/sh", "-c" };

        ChildProgram probe;
        auto probing = isolated;
        probing.push_back ("mount -t tmpfs tmpfs /tmp");

        if (! probe.start (probing) || ! test::waitUntil ([&] { return probe.poll(); }, endGuardMs) || probe.exitStatus() != 0)
            return {};

        auto starting = isolated;
        starting.insert (starting.end(), { "exec 3< \"$0\" && mount -t tmpfs tmpfs /tmp && " + setDisplay
                                               + " && exec /proc/self/fd/3 2>&1",
                                           VELVANE_PROGRAM_PATH });
        return starting;
    }

    // Started from a terminal outside any graphical desktop, with no DISPLAY at all (or an
    // empty one) or with one naming a display where no server runs, the program tells on its error output, in one
    // sentence, which display it could not open and that it needs a graphical desktop, and
    // ends with a status that says it failed, instead of running on for good with no window.
    TEST (StartWithoutADisplay, SaysWhichDisplayItCouldNotOpenAndEnds)
    {
        // The program would otherwise take the runner's settings, were it to start.
        const maintest::ScopedHome home;

        const auto noServer = displayWithNoServer();

        const struct
        {
            const char* label;
            std::vector<std::string> command;
            std::vector<std::string> environment;
            std::string displayNamed;
        } cases[] = {
            { "DISPLAY unset, on a machine without any display", startWithoutAnyDisplay ("unset DISPLAY"), {}, ":0.0" },
            { "DISPLAY empty, on a machine without any display", startWithoutAnyDisplay ("export DISPLAY="), {}, ":0.0" },
            // Its error output is read where its output is.
            { "DISPLAY naming a display with no server", { "/bin/sh", "-c", "exec \"$0\" 2>&1", VELVANE_PROGRAM_PATH },
              { "DISPLAY=" + noServer }, noServer },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);

            if (c.command.empty())
            {
                std::cout << "[   NOTE   ] " << c.label << ": no namespaces can be made here, so this start is not tried\n";
                continue;
            }

            ChildProgram started;
            ASSERT_TRUE (started.start (c.command, c.environment));
            ASSERT_TRUE (test::waitUntil ([&] { return started.poll(); }, endGuardMs))
                << "the program still ran " << endGuardMs / 1000 << " s after its start; it said: " << started.output();

            // A status above 0: it ended by itself, not by a signal.
            EXPECT_GT (started.exitStatus(), 0);

            const auto& said = started.output();
            EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE (said.find ("display \"" + c.displayNamed + "\""), std::string::npos) << said;
            EXPECT_NE (said.find ("needs a graphical desktop"), std::string::npos) << said;
        }
    }
}
}
