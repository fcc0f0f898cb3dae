#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvid::ui::testsupport
{
    /** A screen of its own for a test: an X server (Xvfb) of the size asked for, on a display
        number it chose itself, with a window manager on it when one is installed (openbox,
        which draws a frame and a title bar), and the programs the test starts there. Every
        process it started is stopped when it goes, and ends with the runner however that ends,
        so make and keep it on the test's own thread. In a death test's child, which runs the
        test again, it is the runner's screen, borrowed: the child starts none of its own and
        goes when the runner goes. Nothing here uses JUCE, whose own connection belongs to the
        display the runner was started on. */
    class ScreenOfItsOwn
    {
    public:
        ScreenOfItsOwn (int width, int height, bool withWindowManager);
        ~ScreenOfItsOwn();

        /** False when no server could be started (no Xvfb installed). */
        bool isRunning() const noexcept            { return display != nullptr; }
        bool hasWindowManager() const noexcept     { return windowManaged; }

        /** Starts the window manager on a screen made without one, as a session that starts
            it beside its programs does; false when none could be started. */
        bool startWindowManager();

        /** Starts a program on this screen; `environment` entries ("NAME=value") are added to
            (or replace those of) the runner's own. */
        bool start (const std::string& program, const std::vector<std::string>& environment);

        /** Waits for the program started last to end: its exit status (128 + the signal's
            number when a signal ended it), or nothing when it still ran when the time was up,
            and is then stopped with the screen. */
        std::optional<int> waitForLastProgramToEnd (int timeoutMilliseconds);

        /** A top-level window as the screen shows it. */
        struct Window
        {
            int x = 0, y = 0, width = 0, height = 0;              // the window's own area, on the screen
            int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
            bool framed = false;                                  // the window manager said what frame it drew
            unsigned long id = 0;                                 // the program's own window
            int minimumWidth = 0, minimumHeight = 0;              // the smallest own area the window asks of the window manager
            bool limited = false;                                 // it asks for one at all

            int outerLeft() const noexcept     { return x - frameLeft; }
            int outerTop() const noexcept      { return y - frameTop; }
            int outerRight() const noexcept    { return x + width + frameRight; }
            int outerBottom() const noexcept   { return y + height + frameBottom; }
        };

        /** Waits until a window of that title is shown (framed, where a window manager runs),
            `settled` holds for it (when given) and it has kept its place, size and limits for
            `steadyMilliseconds`; nothing when none did in time (lastSeen then says how it was). */
        std::optional<Window> waitForWindow (const std::string& title, int timeoutMilliseconds,
                                             const std::function<bool (const Window&)>& settled = {},
                                             int steadyMilliseconds = 800);

        /** The window as the last wait saw it, for a failure's message. */
        std::string lastSeen() const;

        /** Asks for the window of that title to take this size, as a user dragging its edge
            would: a window manager running holds it to the limits the window gave it. */
        void askToResize (const std::string& title, int width, int height);

        /** A press and release of the first button at that point of the screen, as a user's
            (the XTest extension). */
        void click (int x, int y);

        /** What a window manager sends a window whose close button was clicked
            (WM_DELETE_WINDOW). */
        void askToClose (const Window& window);

        const std::string& getName() const noexcept   { return name; }

    private:
        void startScreen (int width, int height, bool withWindowManager);
        void borrowRunnersScreen();
        std::optional<Window> findWindow (const std::string& title);

        std::string name;
        void* display = nullptr;
        pid_t server = -1, windowManager = -1;
        bool windowManaged = false;
        std::vector<pid_t> programs;
        bool published = false;
        std::optional<std::string> previousVariable;
        std::optional<Window> seen;
    };
}
