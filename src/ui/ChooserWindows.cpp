// The framework's own connection to the display and its table of X calls, so no second
// connection or library is opened.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/ChooserWindows.h"

#include <vector>

namespace korvid::ui
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        using juce::X11Symbols;
        using juce::XWindowSystemUtilities::Atoms;
        using juce::XWindowSystemUtilities::GetXProperty;

        ::Display* display()
        {
            // Null when the framework has no X window system; each caller then does nothing and
            // reports false.
            auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
            return system != nullptr ? system->getDisplay() : nullptr;
        }

        /** The top-level windows the window manager shows, of that process. */
        std::vector<::Window> windowsOf (::Display* d, int processId)
        {
            std::vector<::Window> found;
            auto* x = X11Symbols::getInstance();
            const auto root = x->xDefaultRootWindow (d);
            // `getIfExists` gives None for an atom that the server does not know, that is, a
            // window manager that does not use these hints.
            const auto clientList = Atoms::getIfExists (d, "_NET_CLIENT_LIST");
            const auto pidAtom = Atoms::getIfExists (d, "_NET_WM_PID");

            if (clientList == None || pidAtom == None || processId <= 0)
                return found;

            // The length is counted in 32-bit units, so at most 4096 listed windows are looked at.
            const GetXProperty clients (d, root, clientList, 0, 4096, false, XA_WINDOW);

            if (! clients.success || clients.actualFormat != 32)
                return found;

            // Xlib hands back format-32 data as an array of longs, whatever the size of a long.
            const auto* windows = reinterpret_cast<const unsigned long*> (clients.data);

            for (unsigned long i = 0; i < clients.numItems; ++i)
            {
                const auto window = (::Window) windows[i];
                // Windows without one CARDINAL _NET_WM_PID are skipped.
                const GetXProperty pid (d, window, pidAtom, 0, 1, false, XA_CARDINAL);

                if (pid.success && pid.actualFormat == 32 && pid.numItems == 1
                    && *reinterpret_cast<const unsigned long*> (pid.data) == (unsigned long) processId)
                    found.push_back (window);
            }

            return found;
        }

        bool belongsToAnother (::Display* d, ::Window window)
        {
            const GetXProperty owner (d, window, XA_WM_TRANSIENT_FOR, 0, 1, false, XA_WINDOW);
            // A nonzero WM_TRANSIENT_FOR means the window already belongs to another.
            return owner.success && owner.numItems == 1 && *reinterpret_cast<const unsigned long*> (owner.data) != 0;
        }
    }

    bool holdProgramWindowsInFront (int processId, juce::Component& window)
    {
        auto* top = window.getTopLevelComponent();
        auto* d = display();

        if (top == nullptr || ! top->isOnDesktop() || d == nullptr)
            return false;

        // The top-level component's native handle is its X window id.
        const auto parent = (::Window) (juce::pointer_sized_uint) top->getWindowHandle();
        // The lock is held across every property read and change, so they do not interleave with
        // the framework's own X calls.
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto windows = windowsOf (d, processId);

        // A window of the chooser that already belongs to another of its own (a question it
        // asks) stays with it.
        for (const auto chooserWindow : windows)
        {
            if (belongsToAnother (d, chooserWindow))
                continue;

            // Widened to a long because Xlib takes format-32 data as longs.
            const unsigned long value = parent;
            X11Symbols::getInstance()->xChangeProperty (d, chooserWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32,
                                                        PropModeReplace, reinterpret_cast<const unsigned char*> (&value), 1);
        }

        // Sends the changes to the server now rather than with some later request.
        X11Symbols::getInstance()->xFlush (d);
        // The chooser's timer keeps calling this until it returns true, since the chooser's window
        // may not be listed yet.
        return ! windows.empty();
    }

    bool bringProgramWindowsToFront (int processId)
    {
        auto* d = display();

        if (d == nullptr)
            return false;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = X11Symbols::getInstance();
        const auto activate = Atoms::getIfExists (d, "_NET_ACTIVE_WINDOW");
        const auto windows = windowsOf (d, processId);

        // Without _NET_ACTIVE_WINDOW support no request is sent.
        if (activate == None)
            return false;

        for (const auto window : windows)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = activate;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;   // asked by the user's own press of a button
            // No timestamp of a user event is at hand, so the current server time is given.
            event.xclient.data.l[1] = CurrentTime;

            // The window manager receives the request because it is sent to the root window with
            // the substructure masks, as the standard window-manager hints require.
            x->xSendEvent (d, x->xDefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        }

        x->xFlush (d);
        return ! windows.empty();
    }
   #else
    // Without X11 no window is found, so both calls report false.
    bool holdProgramWindowsInFront (int, juce::Component&)   { return false; }
    bool bringProgramWindowsToFront (int)                    { return false; }
   #endif
}
