/*
 * Runs a private X server (Xvfb) for UI tests, optionally with openbox as its window manager,
 * starts programs on it and finds their top-level windows by title. The constructor starts the
 * server, reads back the display number it picked, opens an Xlib connection and, when asked,
 * starts openbox and waits until it owns the screen. `start` launches programs aimed at that
 * display and records their pids. `findWindow` and `waitForWindow` search the window tree and
 * report position, size and frame extents. The destructor stops programs, then the window manager,
 * closes the connection and stops the server last.
 */
#include "app/ScreenOfItsOwn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves declaring `environ` to the program; `spawn` copies the runner's environment from
// it.
extern char** environ;

namespace korvid::ui::testsupport
{
    namespace
    {
        // The `display` member goes through this cast before every Xlib call.
        Display* xDisplay (void* display)   { return static_cast<Display*> (display); }

        void sleepFor (int milliseconds)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        }

        bool isInstalled (const std::string& program)
        {
            // `command -v` exits with 0 only when the shell can find the program; its output is
            // discarded.
            return std::system (("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
        }

        /** Starts `arguments` with the runner's environment and `extra` on top, its output
            thrown away and, of the runner's descriptors, only `keepOpen` open; -1 on failure. */
        pid_t spawn (const std::vector<std::string>& arguments, const std::vector<std::string>& extra, int keepOpen = -1)
        {
            // Each runner entry whose "NAME=" prefix matches an entry in `extra` is dropped, then
            // `extra` is appended, so `extra` wins: runner `DISPLAY=:0` with extra `DISPLAY=:5`
            // leaves only `DISPLAY=:5`.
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

            // An entry such as "WAYLAND_DISPLAY=" both removes the runner's value and sets it
            // empty.
            environment.insert (environment.end(), extra.begin(), extra.end());

            // These point into `arguments` and `environment`, which outlive the spawn call below.
            std::vector<char*> argv, envp;

            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));

            for (const auto& entry : environment)
                envp.push_back (const_cast<char*> (entry.c_str()));

            // `posix_spawnp` needs both arrays null-terminated.
            argv.push_back (nullptr);
            envp.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // Only stdout and stderr are redirected; stdin is inherited.
            posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

            // The runner's own descriptors (its X connection among them) stay its own.
            for (int fd = 3; fd < 256; ++fd)
                if (fd != keepOpen && ::fcntl (fd, F_GETFD) != -1)
                    posix_spawn_file_actions_addclose (&actions, fd);

            pid_t pid = -1;
            // `posix_spawnp` looks `argv[0]` up on PATH; any failure to start yields -1.
            const bool started = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
            posix_spawn_file_actions_destroy (&actions);
            return started ? pid : -1;
        }

        void stop (pid_t pid)
        {
            // A pid of zero or less means the process never started, so there is nothing to stop.
            if (pid <= 0)
                return;

            ::kill (pid, SIGTERM);

            // The process gets up to 50 × 20 ms, about one second, to exit on SIGTERM; after that
            // SIGKILL and a blocking wait reap it.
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

            // XGetWindowProperty counts length in 32-bit units, so 1024 allows up to 4096 bytes.
            // Only 8-bit data is taken, copied by `count` because the data carries no terminator.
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
            const auto title = textProperty (display, window, "_NET_WM_NAME");
            // The window-manager-spec UTF-8 title comes first; the older WM_NAME is used when that
            // is empty or absent.
            return title.empty() ? textProperty (display, window, "WM_NAME") : title;
        }

        ::Window findByTitle (Display* display, ::Window parent, const std::string& title, int depth)
        {
            ::Window root = 0, parentOfParent = 0, *children = nullptr;
            unsigned int count = 0;

            // Depth-first search below `parent`. A viewable child with the title is returned
            // without looking inside it. Any other child is searched while `depth` allows, which
            // reaches client windows that a window manager has put inside frames.
            if (! XQueryTree (display, parent, &root, &parentOfParent, &children, &count))
                return 0;

            ::Window found = 0;

            // The loop stops at the first match, so among equal titles the earliest in stacking
            // order wins.
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                XWindowAttributes attributes;

                if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
                    && titleOf (display, children[i]) == title)
                    found = children[i];
                else if (depth > 0)
                    found = findByTitle (display, children[i], title, depth - 1);
            }

            if (children != nullptr)
                XFree (children);

            return found;
        }
    }

    ScreenOfItsOwn::ScreenOfItsOwn (int width, int height, bool withWindowManager)
    {
        if (! isInstalled ("Xvfb"))
            return;

        // The server picks a free display number itself and writes it down once it listens.
        int pipeEnds[2];

        // Without the pipe there is no way to learn the display number, so no server is started.
        if (::pipe (pipeEnds) != 0)
            return;

        // `-displayfd` names the pipe's write end, and `keepOpen` keeps it open in the child while
        // the runner's other descriptors are closed.
        server = spawn ({ "Xvfb", "-displayfd", std::to_string (pipeEnds[1]), "-screen", "0",
                          std::to_string (width) + "x" + std::to_string (height) + "x24", "-nolisten", "tcp" },
                        {}, pipeEnds[1]);
        ::close (pipeEnds[1]);

        std::string number;
        pollfd ready { pipeEnds[0], POLLIN, 0 };

        // Each byte may take up to 10 s to arrive. Xvfb writes the number and a newline, e.g.
        // "5\n", which gives the name ":5".
        while (server > 0 && ::poll (&ready, 1, 10000) > 0)
        {
            char c = 0;

            if (::read (pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;

            number += c;
        }

        ::close (pipeEnds[0]);

        // With no number there is no display, but `server` is still kept so the destructor stops
        // it.
        if (number.empty())
            return;

        name = ":" + number;
        display = XOpenDisplay (name.c_str());

        // Without a connection, without a window manager request, or without openbox installed,
        // the screen runs bare.
        if (display == nullptr || ! withWindowManager || ! isInstalled ("openbox"))
            return;

        // openbox gets no `keepOpen`, so the runner's X connection and other descriptors above 2
        // are closed in it.
        windowManager = spawn ({ "openbox" }, { "DISPLAY=" + name });

        // Running once it has taken the screen's window-manager selection.
        const Atom selection = XInternAtom (xDisplay (display), "WM_S0", False);

        // The WM_S0 manager selection is owned once openbox manages screen 0. The loop polls up to
        // 100 × 50 ms, about 5 s, and carries on after that either way.
        for (int i = 0; i < 100 && XGetSelectionOwner (xDisplay (display), selection) == 0; ++i)
            sleepFor (50);
    }

    ScreenOfItsOwn::~ScreenOfItsOwn()
    {
        // Clients end while their server still runs, and the server stops only after the runner's
        // connection is closed.
        for (auto pid : programs)
            stop (pid);

        stop (windowManager);

        if (display != nullptr)
            XCloseDisplay (xDisplay (display));

        stop (server);
    }

    bool ScreenOfItsOwn::start (const std::string& program, const std::vector<std::string>& environment)
    {
        if (display == nullptr)
            return false;

        auto extra = environment;
        extra.push_back ("DISPLAY=" + name);
        // An empty WAYLAND_DISPLAY keeps a compositor named in the runner's environment from
        // drawing the program, which is left to the DISPLAY set above.
        extra.push_back ("WAYLAND_DISPLAY=");
        const auto pid = spawn ({ program }, extra);

        if (pid > 0)
            programs.push_back (pid);

        return pid > 0;
    }

    std::optional<ScreenOfItsOwn::Window> ScreenOfItsOwn::findWindow (const std::string& title)
    {
        auto* x = xDisplay (display);
        // A depth of 3 reaches clients nested inside window-manager frames below the root.
        const auto window = findByTitle (x, DefaultRootWindow (x), title, 3);

        if (window == 0)
            return std::nullopt;

        Window found;
        XWindowAttributes attributes;
        ::Window child = 0;

        // The translated origin is the client area's corner in root coordinates, inside any frame.
        if (! XGetWindowAttributes (x, window, &attributes)
            || ! XTranslateCoordinates (x, window, DefaultRootWindow (x), 0, 0, &found.x, &found.y, &child))
            return std::nullopt;

        // The program puts its window on the desktop before sizing and showing it; a slow
        // start (a sanitizer, a loaded machine) can leave it unmapped at its first size a while.
        if (attributes.map_state != IsViewable)
            return std::nullopt;

        found.width = attributes.width;
        found.height = attributes.height;

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;

        // The extents are left, right, top and bottom. Xlib hands 32-bit property data to the
        // client as longs, hence the `long` cast, and all four values are required.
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

        return found;
    }

    void ScreenOfItsOwn::askToResize (const std::string& title, int width, int height)
    {
        if (display == nullptr)
            return;

        auto* x = xDisplay (display);

        if (const auto window = findByTitle (x, DefaultRootWindow (x), title, 3); window != 0)
        {
            // This is only a request; a window manager may adjust or refuse it.
            XResizeWindow (x, window, (unsigned int) width, (unsigned int) height);
            // XSync sends the request and waits until the server has handled it.
            XSync (x, False);
        }
    }

    std::optional<ScreenOfItsOwn::Window> ScreenOfItsOwn::waitForWindow (const std::string& title, int timeoutMilliseconds)
    {
        if (display == nullptr)
            return std::nullopt;

        // Readings are taken every 100 ms; a window counts as settled once 800 ms of readings
        // agree, that is nine equal readings in a row.
        constexpr int step = 100, steadyFor = 800;
        std::optional<Window> last;
        int steady = 0;

        for (int waited = 0; waited < timeoutMilliseconds; waited += step)
        {
            // Flushes pending requests, such as a resize, before reading.
            XSync (xDisplay (display), False);
            const auto now = findWindow (title);
            const bool same = now && last && now->x == last->x && now->y == last->y && now->width == last->width
                              && now->height == last->height && now->framed == last->framed;
            // A missing window or any change in position, size or framing resets the count to
            // zero.
            steady = same ? steady + step : 0;
            last = now;

            // With a window manager, the result also waits for the frame extents, which are set
            // after the window is mapped.
            if (now && (now->framed || ! hasWindowManager()) && steady >= steadyFor)
                return now;

            sleepFor (step);
        }

        // `waited` counts only the sleeps, so real time spent can exceed `timeoutMilliseconds`.
        return std::nullopt;
    }
}
