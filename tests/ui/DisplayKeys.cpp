#include "ui/DisplayKeys.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <dlfcn.h>
#endif

namespace korvid::ui::testsupport
{
   #if JUCE_LINUX
    namespace
    {
        // The X library is loaded as the framework loads it, so the test runner links nothing more.
        struct X11Calls
        {
            decltype (&XOpenDisplay) openDisplay = nullptr;
            decltype (&XStringToKeysym) stringToKeysym = nullptr;
            decltype (&XKeysymToKeycode) keysymToKeycode = nullptr;
            decltype (&XSendEvent) sendEvent = nullptr;
            decltype (&XSync) sync = nullptr;
            decltype (&XDefaultRootWindow) defaultRootWindow = nullptr;
            Display* display = nullptr;

            X11Calls()
            {
                auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

                if (library == nullptr)
                    return;

                openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
                stringToKeysym = reinterpret_cast<decltype (stringToKeysym)> (dlsym (library, "XStringToKeysym"));
                keysymToKeycode = reinterpret_cast<decltype (keysymToKeycode)> (dlsym (library, "XKeysymToKeycode"));
                sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (library, "XSendEvent"));
                sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
                defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));

                if (openDisplay != nullptr && stringToKeysym != nullptr && keysymToKeycode != nullptr
                    && sendEvent != nullptr && sync != nullptr && defaultRootWindow != nullptr)
                    display = openDisplay (nullptr);
            }
        };

        X11Calls& x11()
        {
            static X11Calls calls;   // its connection stays open for the whole run
            return calls;
        }

        bool send (X11Calls& x, ::Window window, int type, unsigned int keycode, unsigned int state)
        {
            XEvent event {};
            auto& key = event.xkey;
            key.type = type;
            key.display = x.display;
            key.window = window;
            key.root = x.defaultRootWindow (x.display);
            key.subwindow = 0;
            // Each event later than the last: a key going up with a press of the same key at
            // the same time after it is taken for the keyboard's repeat.
            static ::Time last = 0;
            key.time = ++last;
            key.x = key.y = key.x_root = key.y_root = 1;
            key.state = state;
            key.keycode = keycode;
            key.same_screen = True;

            const auto mask = type == KeyPress ? KeyPressMask : KeyReleaseMask;
            const bool sent = x.sendEvent (x.display, window, False, mask, &event) != 0;
            x.sync (x.display, False);
            return sent;
        }
    }

    bool pressKeyOnDisplay (juce::ComponentPeer& peer, const char* keyName, bool withControl)
    {
        auto& x = x11();

        if (x.display == nullptr)
            return false;

        const auto keysym = x.stringToKeysym (keyName);
        const auto keycode = keysym != NoSymbol ? x.keysymToKeycode (x.display, keysym) : 0;
        const auto controlKeycode = x.keysymToKeycode (x.display, x.stringToKeysym ("Control_L"));

        if (keycode == 0 || (withControl && controlKeycode == 0))
            return false;

        const auto window = (::Window) peer.getNativeHandle();
        bool sent = true;

        if (withControl)
            sent = send (x, window, KeyPress, controlKeycode, 0);

        const unsigned int state = withControl ? ControlMask : 0;
        sent = sent && send (x, window, KeyPress, keycode, state);
        sent = sent && send (x, window, KeyRelease, keycode, state);

        if (withControl)
            sent = sent && send (x, window, KeyRelease, controlKeycode, ControlMask);

        return sent;
    }
   #else
    bool pressKeyOnDisplay (juce::ComponentPeer&, const char*, bool)
    {
        return false;
    }
   #endif
}
