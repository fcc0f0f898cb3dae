#include "app/MainTestSupport.h"
#include "ui/ScreenOfItsOwn.h"
#include "app/VelvaneApplication.h"
#include "support/MessageLoop.h"
#include "support/ScopedEnvironmentVariable.h"
#include "ui/CancelOpenDialogs.h"
#include "ui/StandInChooser.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace korvid::ui
{
namespace
{
    /** What the window manager says of the windows on its screen, read through a connection
        of the test's own. */
    class WindowManagerView
    {
    public:
        WindowManagerView() : display (XOpenDisplay (nullptr)) {}
        ~WindowManagerView()   { if (display != nullptr) XCloseDisplay (display); }

        bool isOpen() const   { return display != nullptr; }

        std::vector<Window> windowList (const char* property) const
        {
            std::vector<Window> windows;
            const auto values = read (DefaultRootWindow (display), property, XA_WINDOW);

            for (const auto value : values)
                windows.push_back ((Window) value);

            return windows;
        }

        /** The shown top-level window of the process, or 0. */
        Window windowOfProcess (pid_t pid) const
        {
            for (const auto window : windowList ("_NET_CLIENT_LIST"))
                if (const auto values = read (window, "_NET_WM_PID", XA_CARDINAL); values.size() == 1 && (pid_t) values[0] == pid)
                    return window;

            return 0;
        }

        Window ownerOf (Window window) const
        {
            const auto values = read (window, "WM_TRANSIENT_FOR", XA_WINDOW);
            return values.size() == 1 ? (Window) values[0] : 0;
        }

        Window activeWindow() const
        {
            const auto values = windowList ("_NET_ACTIVE_WINDOW");
            return values.size() == 1 ? values[0] : 0;
        }

        /** Whether `upper` is stacked above `lower`, as the window manager lists them. */
        bool isAbove (Window upper, Window lower) const
        {
            const auto stacking = windowList ("_NET_CLIENT_LIST_STACKING");
            const auto at = [&] (Window w) { return std::find (stacking.begin(), stacking.end(), w) - stacking.begin(); };
            return at (upper) < (std::ptrdiff_t) stacking.size() && at (lower) < at (upper);
        }

        /** The window's area on the screen, its frame left out. */
        juce::Rectangle<int> areaOf (Window window) const
        {
            XWindowAttributes attributes {};
            Window child = 0;
            int x = 0, y = 0;

            if (XGetWindowAttributes (display, window, &attributes) == 0
                || ! XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child))
                return {};

            return { x, y, attributes.width, attributes.height };
        }

        /** Who holds the keys and what the window manager says of the chooser, for a failure's
            message: a lost hand-over is otherwise hard to tell from a late one. */
        std::string describeFocus (Window window, Window chooser) const
        {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus (display, &focused, &revert);

            std::string states;

            for (const auto state : read (chooser, "_NET_WM_STATE", XA_ATOM))
                if (char* name = XGetAtomName (display, (Atom) state))
                {
                    states += std::string (states.empty() ? "" : " ") + name;
                    XFree (name);
                }

            char text[512];
            std::snprintf (text, sizeof (text), "window 0x%lx, chooser 0x%lx, active 0x%lx, input focus 0x%lx, chooser %s the window, chooser state [%s]",
                           (unsigned long) window, (unsigned long) chooser, (unsigned long) activeWindow(), (unsigned long) focused,
                           isAbove (chooser, window) ? "above" : "not above", states.c_str());
            return text;
        }

        /** A press and release of the first button at that point of the screen, as a user's. */
        void clickAt (juce::Point<int> point) const
        {
            XTestFakeMotionEvent (display, -1, point.x, point.y, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
        }

        /** An event of no meaning to the window, which wakes the program: events that came
            while it waited for an answer of the display are left in its connection's queue,
            and it reads them only when the next one arrives. */
        void nudge (Window window) const
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom (display, "VELVANE_TEST_NUDGE", False);
            event.xclient.format = 32;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
        }

    private:
        std::vector<unsigned long> read (Window window, const char* name, Atom type) const
        {
            std::vector<unsigned long> values;
            Atom actualType = 0;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 4096, False, type,
                                    &actualType, &format, &count, &left, &data) == Success && data != nullptr)
            {
                if (format == 32)
                    values.assign (reinterpret_cast<unsigned long*> (data), reinterpret_cast<unsigned long*> (data) + count);

                XFree (data);
            }

            return values;
        }

        Display* display;
    };

    /** Counts the mouse buttons released anywhere in the program while it lives. */
    struct ButtonReleases : juce::MouseListener
    {
        ButtonReleases()             { juce::Desktop::getInstance().addGlobalMouseListener (this); }
        ~ButtonReleases() override   { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

        void mouseUp (const juce::MouseEvent&) override   { ++count; }

        int count = 0;
    };

    [[noreturn]] void fail (const char* why, const std::string& state = {})
    {
        std::fprintf (stderr, "%s%s%s\n", why, state.empty() ? "" : " ", state.c_str());
        cancelOpenDialogs();
        std::_Exit (1);
    }

    /** Run in a process of its own on a screen with a window manager: the program's window,
        its "Add files" pressed, a click on the window beside the chooser, the button pressed
        again. Ends the process with 0 when the chooser stayed in front each time. */
    [[noreturn]] void pressAddFilesAndClickBeside()
    {
        auto application = maintest::startProgramHere (90);
        maintest::pump (300);

        auto* mainWindow = application->getMainWindow();
        auto* main = mainWindow != nullptr ? mainWindow->getMainComponent() : nullptr;
        const WindowManagerView view;

        if (main == nullptr || ! view.isOpen())
            fail ("The program's window did not open.");

        const auto window = (Window) (juce::pointer_sized_uint) mainWindow->getWindowHandle();
        auto& addFiles = main->getImportPage()->getAddFilesButton();
        addFiles.triggerClick();

        // The chooser shows, and is given a moment to be placed.
        Window chooser = 0;
        test::pumpMessagesUntil ([&]
        {
            const auto programs = testsupport::childProcessesNamed ("zenity");
            chooser = programs.size() == 1 ? view.windowOfProcess (programs.front()) : 0;
            return chooser != 0;
        }, 20000 * test::sanitizerSlowdown);

        if (chooser == 0)
            fail ("The chooser's window never showed.");

        test::pumpMessagesUntil ([&] { return view.ownerOf (chooser) == window; }, 2000 * test::sanitizerSlowdown);

        // A click on the window where the chooser does not cover it: the window takes it, and
        // the chooser stays in front.
        const auto windowArea = view.areaOf (window);
        const auto chooserArea = view.areaOf (chooser).expanded (12);
        const auto beside = windowArea.getRight() - 8 > chooserArea.getRight()
                                ? juce::Point<int> (windowArea.getRight() - 8, windowArea.getCentreY())
                                : juce::Point<int> (windowArea.getX() + 8, windowArea.getBottom() - 8);

        if (chooserArea.contains (beside) || ! windowArea.contains (beside))
            fail ("The chooser covers the whole window: there is nowhere beside it to click.");

        // The window manager hands the keys over and the chooser takes them itself, which a
        // chooser busy on a loaded machine does late: each change is given as long as it needs.
        // The program is given the click too: a window clicked asks to come to the front, and
        // were that asked after the second press below, it would take the keys back from the
        // chooser. A user's press comes after their click; the test's press is made in the
        // program and waits for it. The window manager has passed the click on by the time it
        // makes the window active; the program may still hold it unread, so it is woken until
        // it has read it.
        ButtonReleases releases;
        view.clickAt (beside);
        test::pumpMessagesUntil ([&] { return view.activeWindow() == window; }, 15000 * test::sanitizerSlowdown);

        if (view.activeWindow() != window)
            fail ("The click beside the chooser did not reach the window.", view.describeFocus (window, chooser));

        test::pumpMessagesUntil ([&] { view.nudge (window); return releases.count > 0; }, 15000 * test::sanitizerSlowdown);

        if (releases.count == 0)
            fail ("The click beside the chooser never reached the program.", view.describeFocus (window, chooser));

        maintest::pump (300);

        if (! view.isAbove (chooser, window))
            fail ("A click on the window put the chooser behind it.");

        // As a dialog of the window's own: the window manager keeps it with the window.
        if (view.ownerOf (chooser) != window)
            fail ("The chooser does not belong to the window that asked for it.");

        // The same button again: no second chooser, and the open one comes forward with the keys.
        addFiles.triggerClick();
        test::pumpMessagesUntil ([&] { return view.activeWindow() == chooser; }, 15000 * test::sanitizerSlowdown);
        maintest::pump (300);

        if (testsupport::childProcessesNamed ("zenity").size() != 1)
            fail ("A second press of \"Add files\" started a second chooser.");

        if (view.activeWindow() != chooser)
            fail ("A second press of \"Add files\" did not give its chooser the keys.",
                  view.describeFocus (window, chooser) + ", clicks the program had " + std::to_string (releases.count));

        if (! view.isAbove (chooser, window))
            fail ("A second press of \"Add files\" did not bring its chooser to the front.");

        cancelOpenDialogs();
        std::_Exit (0);
    }

    bool zenityIsInstalled()
    {
        return juce::File ("/usr/bin/zenity").existsAsFile() || juce::File ("/bin/zenity").existsAsFile();
    }

    // The real chooser under a real window manager: it belongs to the window that asked for it,
    // so a click on the window leaves it in front, where it stays in sight; a second press of
    // its button brings it forward instead of starting another beside a hidden one.
    TEST (ChooserInFront, TheRealChooserStaysInFrontOfTheWindowAndOnePerButton)
    {
        if (! zenityIsInstalled())
            GTEST_SKIP() << "zenity is not installed";

        testsupport::ScreenOfItsOwn screen (1280, 800, true);

        if (! screen.isRunning() || ! screen.hasWindowManager())
            GTEST_SKIP() << "no Xvfb or no window manager to make a screen of its own";

        maintest::ScopedHome home;
        home.folder.getChildFile ("Music").createDirectory();
        const test::ScopedEnvironmentVariable display ("DISPLAY", screen.getName());

        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (pressAddFilesAndClickBeside(), ::testing::ExitedWithCode (0), "");
    }
}
}
