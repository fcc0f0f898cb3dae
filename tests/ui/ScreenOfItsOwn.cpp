/*
 * Gives a test an X screen of its own. startScreen runs Xvfb through spawn, reads the display
 * number the server writes into a pipe and opens a connection to it; it may then start openbox and
 * wait until openbox owns the WM_S0 selection. The constructor publishes "<display> <pid>" in an
 * environment variable, so a death test's child, which runs the test again, borrows that screen in
 * borrowRunnersScreen rather than start its own. Programs started on the screen are listed for
 * waitForLastProgramToEnd and the destructor, and waitForWindow polls findWindow, which walks the
 * window tree by title. The destructor restores the variable, then stops the programs, the window
 * manager, the connection and the server, in that order.
 */
#include "ui/ScreenOfItsOwn.h"
#include "core/platform/ProgramSpawn.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// spawn copies every entry of this array into the environment it hands to execve.
extern char** environ;

namespace korvid::ui::testsupport
{
    namespace
    {
        // The header keeps the connection as void* and names no Xlib type, so every Xlib call
        // casts it back here.
        Display* xDisplay (void* display)   { return static_cast<Display*> (display); }

        void sleepFor (int milliseconds)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        }

        // How long a screen's server or window manager may take to start before the screen is
        // given up on (and the test that wanted it skipped).
        constexpr int startGuardMs = 120000;

        bool isInstalled (const std::string& program)
        {
            return ! findProgramOnPath (program).empty();
        }

        // Where a runner's screen is named while it lives, as "<display> <runner's pid>", for
        // its death tests' children.
        constexpr const char* screenVariable = "VELVANE_TEST_SCREEN";

        // A "threadsafe" death test runs its test again from the start in a child process,
        // which ends with _Exit and so runs none of its destructors.
        bool isDeathTestChild()
        {
            // Google Test sets this flag only in the process it starts to run a death test's
            // statement.
            return ! GTEST_FLAG_GET (internal_run_death_test).empty();
        }

        /** Starts `arguments` with the runner's environment and `extra` on top, its output
            thrown away and, of the runner's descriptors, only `keepOpen` open; -1 on failure.
            The program is sent SIGTERM when the runner ends, however it ends (an exit that
            runs no destructor, a crash, a kill on a timeout): a screen left behind would stay
            for good, owned by no one. */
        pid_t spawn (const std::vector<std::string>& arguments, const std::vector<std::string>& extra, int keepOpen = -1)
        {
            // The runner's entries are copied except those whose name matches an entry of `extra`,
            // and then `extra` is appended, so `extra` wins: a runner's "DISPLAY=:0" with extra
            // "DISPLAY=:5" leaves only ":5".
            std::vector<std::string> environment;

            for (char** entry = environ; *entry != nullptr; ++entry)
            {
                const std::string text (*entry);
                const auto nameEnd = text.find ('=');
                bool replaced = false;

                for (const auto& added : extra)
                    replaced = replaced || added.compare (0, nameEnd + 1, text, 0, nameEnd + 1) == 0;

                if (! replaced)
                    environment.push_back (text);
            }

            environment.insert (environment.end(), extra.begin(), extra.end());

            // An empty result is taken as a program that is not installed, and nothing is forked
            // for it.
            const auto executable = findProgramOnPath (arguments.front());

            if (executable.empty())
                return -1;

            // These pointers point into `arguments` and `environment`, which stay alive in the
            // child until execve copies them; each array ends in the null that execve needs.
            std::vector<char*> argv, envp;

            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));

            for (const auto& entry : environment)
                envp.push_back (const_cast<char*> (entry.c_str()));

            argv.push_back (nullptr);
            envp.push_back (nullptr);

            // Everything is made before the fork: the child makes only system calls.
            const int devNull = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

            // On failure nothing has been forked yet. O_CLOEXEC keeps this descriptor out of any
            // exec; dup2 clears the flag on its copies.
            if (devNull < 0)
                return -1;

            // Taken before the fork so the child can compare its parent with it. If the runner
            // died between the fork and prctl, the child's parent is already another process, and
            // the child exits with 127 rather than outlive it.
            const auto runner = ::getpid();
            const auto pid = ::fork();

            if (pid == 0)
            {
                // The signal follows the thread that forked: screens live on the test's thread.
                // A runner gone before the request took hold is caught by the parent check.
                if (::prctl (PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != runner)
                    ::_exit (127);

                // The child inherits the blocked signals of the forking thread, and execve keeps
                // them; a blocked SIGTERM would make stop's first signal do nothing until its
                // SIGKILL.
                sigset_t none;
                ::sigemptyset (&none);
                ::sigprocmask (SIG_SETMASK, &none, nullptr);

                ::dup2 (devNull, STDOUT_FILENO);
                ::dup2 (devNull, STDERR_FILENO);

                // The runner's own descriptors (its X connection among them) stay its own.
                for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
                    if (fd != keepOpen)
                        ::close (fd);

                ::execve (executable.c_str(), argv.data(), envp.data());
                ::_exit (127);
            }

            ::close (devNull);
            // A failed fork returns -1 here, and stop ignores any pid of 0 or less.
            return pid;
        }

        void stop (pid_t pid)
        {
            if (pid <= 0)
                return;

            ::kill (pid, SIGTERM);

            // SIGTERM, then up to 50 checks 20 ms apart (about one second), then SIGKILL and a
            // blocking wait, so the child is always reaped before stop returns.
            for (int i = 0; i < 50; ++i)
            {
                if (::waitpid (pid, nullptr, WNOHANG) == pid)
                    return;

                sleepFor (20);
            }

            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        std::string textProperty (Display* display, ::Window window, const char* name)
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            std::string text;

            // The length counts 32-bit units, so up to 4096 bytes are read. Only 8-bit data
            // becomes text; a missing property or any other format gives an empty string.
            if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 1024, False, AnyPropertyType,
                                    &type, &format, &count, &after, &data) == Success
                && data != nullptr && format == 8)
                text.assign (reinterpret_cast<const char*> (data), count);

            if (data != nullptr)
                XFree (data);

            return text;
        }

        std::string titleOf (Display* display, ::Window window)
        {
            // The EWMH title is preferred, and WM_NAME is read only when that one is empty or
            // absent.
            const auto title = textProperty (display, window, "_NET_WM_NAME");
            return title.empty() ? textProperty (display, window, "WM_NAME") : title;
        }

        ::Window findByTitle (Display* display, ::Window parent, const std::string& title, int depth)
        {
            ::Window root = 0, parentOfParent = 0, *children = nullptr;
            unsigned int count = 0;

            // A depth-first search: a viewable child with the title is returned at once.
            // Otherwise, while depth remains, its own children are searched, so a depth of 3 from
            // the root looks up to four levels down. A non-viewable match is searched into, not
            // returned.
            if (! XQueryTree (display, parent, &root, &parentOfParent, &children, &count))
                return 0;

            ::Window found = 0;

            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes;

                if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
                    && titleOf (display, children[i]) == title)
                    found = children[i];
                else if (depth > 0)
                    found = findByTitle (display, children[i], title, depth - 1);
            }

            // XQueryTree's list is freed even when nothing matched.
            if (children != nullptr)
                XFree (children);

            return found;
        }
    }

    ScreenOfItsOwn::ScreenOfItsOwn (int width, int height, bool withWindowManager)
    {
        // A death test's child starts and publishes nothing, so its destructor stops only what the
        // child itself started and closes its own connection.
        if (isDeathTestChild())
        {
            borrowRunnersScreen();
            return;
        }

        startScreen (width, height, withWindowManager);

        if (display != nullptr)
        {
            // The earlier value is kept so that the destructor can put it back rather than unset a
            // variable it did not create.
            if (const char* old = std::getenv (screenVariable))
                previousVariable = std::string (old);

            ::setenv (screenVariable, (name + " " + std::to_string (::getpid())).c_str(), 1);
            // Set only when the server answered, so a screen that failed to start leaves the
            // variable as it was.
            published = true;
        }
    }

    ScreenOfItsOwn::~ScreenOfItsOwn()
    {
        // The connection is closed before Xvfb is stopped: Xlib's default I/O error handler ends
        // the process when a connection's server is gone.
        if (published)
        {
            if (previousVariable)
                ::setenv (screenVariable, previousVariable->c_str(), 1);
            else
                ::unsetenv (screenVariable);
        }

        for (auto pid : programs)
            stop (pid);

        stop (windowManager);

        if (display != nullptr)
            XCloseDisplay (xDisplay (display));

        stop (server);
    }

    void ScreenOfItsOwn::startScreen (int width, int height, bool withWindowManager)
    {
        // Without Xvfb nothing starts, display stays null and isRunning is false.
        if (! isInstalled ("Xvfb"))
            return;

        // The server picks a free display number itself and writes it down once it listens.
        int pipeEnds[2];

        // The write end goes to Xvfb as `-displayfd` and survives spawn's closing loop as
        // keepOpen. The parent closes its own copy at once, so a read sees end of file when the
        // server closes it or dies.
        if (::pipe (pipeEnds) != 0)
            return;

        server = spawn ({ "Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-screen", "0",
                          std::to_string (width) + "x" + std::to_string (height) + "x24", "-nolisten", "tcp" },
                        {}, pipeEnds[1]);
        ::close (pipeEnds[1]);

        // Bytes are read one at a time up to Xvfb's newline: "3\n" gives the name ":3". A poll
        // timeout, a read error or end of file ends the loop. With no digits the screen is given
        // up, but a started server is still stopped by the destructor.
        std::string number;
        pollfd ready { pipeEnds[0], POLLIN, 0 };

        // Only a server that never starts is given up on: a loaded machine takes seconds.
        while (server > 0 && ::poll (&ready, 1, startGuardMs) > 0)
        {
            char c = 0;

            if (::read (pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;

            number += c;
        }

        ::close (pipeEnds[0]);

        if (number.empty())
            return;

        name = ":" + number;
        // A null result leaves isRunning false and nothing published, and the server is still
        // stopped when the screen goes.
        display = XOpenDisplay (name.c_str());

        if (withWindowManager)
            startWindowManager();
    }

    bool ScreenOfItsOwn::startWindowManager()
    {
        // Refuses a second window manager, and refuses a screen without a connection.
        if (display == nullptr || windowManager > 0 || ! isInstalled ("openbox"))
            return false;

        windowManager = spawn ({ "openbox" }, { "DISPLAY=" + name });

        // Running once it has taken the screen's window-manager selection; waited for as long
        // as it runs, up to a guard that only a window manager that never starts reaches.
        const Atom selection = XInternAtom (xDisplay (display), "WM_S0", False);
        const auto givenUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (startGuardMs);
        bool owned = false;

        // Each pass asks for the selection's owner. A window manager that has exited is reaped and
        // set to -1, ending the loop with owned false; otherwise the loop sleeps 50 ms. One that
        // times out stays in windowManager, and the destructor stops it.
        while (windowManager > 0 && ! (owned = XGetSelectionOwner (xDisplay (display), selection) != 0)
               && std::chrono::steady_clock::now() < givenUp)
        {
            if (::waitpid (windowManager, nullptr, WNOHANG) == windowManager)
                windowManager = -1;
            else
                sleepFor (50);
        }

        windowManaged = owned;
        return windowManaged;
    }

    void ScreenOfItsOwn::borrowRunnersScreen()
    {
        const char* shared = std::getenv (screenVariable);

        if (shared == nullptr)
            return;

        // The text is "<display> <runner's pid>", such as ":3 4242". Without a space nothing is
        // borrowed and display stays null.
        const std::string text (shared);
        const auto space = text.find (' ');

        if (space == std::string::npos)
            return;

        // The runner's screen goes with the runner, so the child goes too rather than carry
        // on alone with nothing to show it.
        if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != (pid_t) std::atoi (text.c_str() + space + 1))
            std::_Exit (1);

        // Reached only when this process's parent is the runner that published the screen;
        // otherwise the child has already ended with status 1.
        name = text.substr (0, space);
        display = XOpenDisplay (name.c_str());

        if (display != nullptr)
            windowManaged = XGetSelectionOwner (xDisplay (display), XInternAtom (xDisplay (display), "WM_S0", False)) != 0;
    }

    bool ScreenOfItsOwn::start (const std::string& program, const std::vector<std::string>& environment)
    {
        if (display == nullptr)
            return false;

        // The caller's entries come first, then DISPLAY and an empty WAYLAND_DISPLAY. spawn drops
        // the runner's entries of those names, so these values replace the runner's.
        auto extra = environment;
        extra.push_back ("DISPLAY=" + name);
        extra.push_back ("WAYLAND_DISPLAY=");
        const auto pid = spawn ({ program }, extra);

        // Only a started program is listed; waitForLastProgramToEnd and the destructor work from
        // this list.
        if (pid > 0)
            programs.push_back (pid);

        return pid > 0;
    }

    std::optional<ScreenOfItsOwn::Window> ScreenOfItsOwn::findWindow (const std::string& title)
    {
        // Assumes a connection; waitForWindow, its caller here, returns early without one.
        auto* x = xDisplay (display);
        const auto window = findByTitle (x, DefaultRootWindow (x), title, 3);

        if (window == 0)
            return std::nullopt;

        Window found;
        XWindowAttributes attributes;
        ::Window child = 0;

        // XTranslateCoordinates gives the origin in root coordinates, whereas attributes.x and y
        // are relative to the parent, a frame for a reparented window.
        if (! XGetWindowAttributes (x, window, &attributes)
            || ! XTranslateCoordinates (x, window, DefaultRootWindow (x), 0, 0, &found.x, &found.y, &child))
            return std::nullopt;

        // The program puts its window on the desktop before sizing and showing it; a slow
        // start (a sanitizer, a loaded machine) can leave it unmapped at its first size a while.
        if (attributes.map_state != IsViewable)
            return std::nullopt;

        found.width = attributes.width;
        found.height = attributes.height;
        found.id = window;

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;

        // _NET_FRAME_EXTENTS holds left, right, top and bottom. Xlib hands back 32-bit property
        // data as an array of long, so the data is read as longs.
        if (XGetWindowProperty (x, window, XInternAtom (x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type,
                                &format, &count, &after, &data) == Success
            && data != nullptr && count == 4)
        {
            const auto* extents = reinterpret_cast<const long*> (data);
            found.frameLeft = (int) extents[0];
            found.frameRight = (int) extents[1];
            found.frameTop = (int) extents[2];
            found.frameBottom = (int) extents[3];
            found.framed = true;
        }

        if (data != nullptr)
            XFree (data);

        XSizeHints hints {};
        long supplied = 0;

        // Only a set minimum-size hint marks the window limited; otherwise both minimums stay 0.
        if (XGetWMNormalHints (x, window, &hints, &supplied) && (hints.flags & PMinSize) != 0)
        {
            found.minimumWidth = hints.min_width;
            found.minimumHeight = hints.min_height;
            found.limited = true;
        }

        return found;
    }

    void ScreenOfItsOwn::askToResize (const std::string& title, int width, int height)
    {
        if (display == nullptr)
            return;

        auto* x = xDisplay (display);

        if (const auto window = findByTitle (x, DefaultRootWindow (x), title, 3); window != 0)
        {
            XResizeWindow (x, window, (unsigned int) width, (unsigned int) height);
            // XSync sends the request at once and waits until the server has handled it.
            XSync (x, False);
        }
    }

    void ScreenOfItsOwn::click (int x, int y)
    {
        if (display == nullptr)
            return;

        auto* d = xDisplay (display);
        // Screen -1 means the current screen, and CurrentTime sends each event without delay: a
        // move, then a press and a release of button 1.
        XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XSync (d, False);
    }

    void ScreenOfItsOwn::askToClose (const Window& window)
    {
        if (display == nullptr)
            return;

        auto* d = xDisplay (display);
        // WM_PROTOCOLS with WM_DELETE_WINDOW in l[0] and a time in l[1]. With no event mask,
        // XSendEvent delivers it to the client that made the window.
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (::Window) window.id;
        event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (d, (::Window) window.id, False, NoEventMask, &event);
        XSync (d, False);
    }

    std::optional<int> ScreenOfItsOwn::waitForLastProgramToEnd (int timeoutMilliseconds)
    {
        // Nothing when no program is listed.
        if (programs.empty())
            return std::nullopt;

        const auto pid = programs.back();
        constexpr int step = 10;

        // Checks every 10 ms, timeout/10 + 1 times (101 for 1000 ms). A SIGTERM end gives 128 + 15
        // = 143, and exit(3) gives 3. A program still running stays listed, so the destructor
        // stops it.
        for (int waited = 0; waited <= timeoutMilliseconds; waited += step)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                programs.pop_back();
                return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : WEXITSTATUS (status);
            }

            sleepFor (step);
        }

        return std::nullopt;
    }

    std::optional<ScreenOfItsOwn::Window> ScreenOfItsOwn::waitForWindow (const std::string& title, int timeoutMilliseconds,
                                                                         const std::function<bool (const Window&)>& settled,
                                                                         int steadyMilliseconds)
    {
        // Cleared first so that lastSeen describes only this wait, including one that returns at
        // once without a connection.
        seen.reset();

        if (display == nullptr)
            return std::nullopt;

        constexpr int step = 100;
        int steady = 0;

        // Every 100 ms, after an XSync, the window is looked up again. steady grows while
        // consecutive looks agree on place, size, frame presence and limits (not on frame widths
        // or id), and drops to 0 on any change or absence. With 800 ms, the ninth look in a row
        // that agrees returns, 800 ms after the first. Under a window manager only a framed window
        // counts.
        for (int waited = 0; waited < timeoutMilliseconds; waited += step)
        {
            XSync (xDisplay (display), False);
            const auto now = findWindow (title);
            const bool same = now && seen && now->x == seen->x && now->y == seen->y && now->width == seen->width
                              && now->height == seen->height && now->framed == seen->framed
                              && now->limited == seen->limited && now->minimumWidth == seen->minimumWidth
                              && now->minimumHeight == seen->minimumHeight;
            steady = same ? steady + step : 0;
            seen = now;

            if (now && (now->framed || ! hasWindowManager()) && (! settled || settled (*now)) && steady >= steadyMilliseconds)
                return now;

            sleepFor (step);
        }

        return std::nullopt;
    }

    std::string ScreenOfItsOwn::lastSeen() const
    {
        // A failure message such as "own area 400 x 300 at 10, 20, no frame told, asks for no
        // minimum".
        if (! seen)
            return "no window shown";

        const auto& w = *seen;
        return "own area " + std::to_string (w.width) + " x " + std::to_string (w.height) + " at " + std::to_string (w.x)
               + ", " + std::to_string (w.y) + (w.framed ? ", frame " + std::to_string (w.frameLeft) + " " + std::to_string (w.frameRight)
                                                            + " " + std::to_string (w.frameTop) + " " + std::to_string (w.frameBottom)
                                                          : ", no frame told")
               + (w.limited ? ", asks for at least " + std::to_string (w.minimumWidth) + " x " + std::to_string (w.minimumHeight)
                            : ", asks for no minimum");
    }
}
