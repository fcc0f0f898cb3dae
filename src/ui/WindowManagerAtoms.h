#pragma once

#include <string>

namespace korvid::ui
{
    /** Makes the names of the window-manager protocols and states on the display before the
        framework looks them up, so every window carries its protocols however the session
        started.

        On X11, JUCE 7 looks those names (WM_PROTOCOLS, WM_DELETE_WINDOW, _NET_WM_PING,
        _NET_WM_STATE...) up once, when it opens its display, and only where they exist
        already; a window then leaves out what was not found. A window manager makes them
        when it starts, so a program started before it (a session that starts both at once)
        got a window without WM_PROTOCOLS: a close from the title bar or sent to it never
        reached the program as a close (the window manager ignored it, or cut the program's
        connection). The names are made on a connection of this object's own, kept open while
        it lives: a server whose last client goes resets and forgets every name made (and
        refuses connections meanwhile), so it must not go before the framework's own
        connection is open. Make one in main, before the framework starts, and keep it until
        main returns. Nothing is done without a display, or elsewhere than on X11.

        Its connection is also the program's first sight of the display: the framework finds
        none it could open and runs on without a window, saying nothing, so main asks here
        first (displayProblem) and ends with the sentence instead. */
    class WindowManagerAtoms final
    {
    public:
        WindowManagerAtoms();
        ~WindowManagerAtoms();

        /** The names made: every name of a window's protocols and states that the framework
            looks up only where it exists and that any window manager makes (the desktop's
            own names, which tell the framework which desktop it runs in, are left alone). */
        static constexpr const char* names[] = {
            // Looked up when the display is opened: what a window tells the window manager
            // it understands, how it is minimised and how its state is read.
            "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
            "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
            // Looked up as each window is made: its buttons, kind and states.
            "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
            "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"
        };

        /** One sentence for the user when the display could not be opened, naming it; empty
            when it was (and always elsewhere than on X11). */
        const std::string& displayProblem() const noexcept   { return problem; }

    private:
        void* display = nullptr;
        std::string problem;

        WindowManagerAtoms (const WindowManagerAtoms&) = delete;
        WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;
    };
}
