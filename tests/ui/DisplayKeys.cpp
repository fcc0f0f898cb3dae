/*
 * Presses keys on a program window from outside it, on Linux. The X calls are looked up from
 * libX11 at run time, and one connection is opened for the whole run. Each press or release
 * reaches the window as a KeyPress or KeyRelease event sent with XSendEvent. pressKeyOnDisplay
 * holds Control and Shift around a key given by its keysym name, and typeOnDisplay types text one
 * character at a time through it. Both return false when the library, the connection, a keycode or
 * a send is missing, and always on other platforms.
 */
#include "ui/DisplayKeys.h"

#include <algorithm>
#include <vector>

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
                // The library handle is never closed, so the looked-up pointers stay valid for the
                // whole run; RTLD_LOCAL keeps its symbols out of the global namespace.
                auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

                if (library == nullptr)
                    return;

                openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
                stringToKeysym = reinterpret_cast<decltype (stringToKeysym)> (dlsym (library, "XStringToKeysym"));
                keysymToKeycode = reinterpret_cast<decltype (keysymToKeycode)> (dlsym (library, "XKeysymToKeycode"));
                sendEvent = reinterpret_cast<decltype (sendEvent)> (dlsym (library, "XSendEvent"));
                sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
                defaultRootWindow = reinterpret_cast<decltype (defaultRootWindow)> (dlsym (library, "XDefaultRootWindow"));

                // The connection is opened only when every call was found, so a non-null display
                // means every pointer can be used.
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
            // The root window of the connection's default screen.
            key.root = x.defaultRootWindow (x.display);
            key.subwindow = 0;
            // Each event later than the last: a key going up with a press of the same key at
            // the same time after it is taken for the keyboard's repeat.
            static ::Time last = 0;
            // A counter of its own rather than the server's clock: the first event sent gets time
            // 1, the next 2, and so on, shared by all calls.
            key.time = ++last;
            // Every event carries the same fixed point.
            key.x = key.y = key.x_root = key.y_root = 1;
            key.state = state;
            key.keycode = keycode;
            key.same_screen = True;

            // The mask matches the event type, so the event reaches the clients that listen for
            // that kind of key event on the window.
            const auto mask = type == KeyPress ? KeyPressMask : KeyReleaseMask;
            const bool sent = x.sendEvent (x.display, window, False, mask, &event) != 0;
            // Waits until the server has handled the send before the next event.
            x.sync (x.display, False);
            return sent;
        }
    }

    bool pressKeyOnDisplay (juce::ComponentPeer& peer, const char* keyName, juce::ModifierKeys modifiers)
    {
        auto& x = x11();

        if (x.display == nullptr)
            return false;

        // Gives 0 for a name with no keysym or for a keysym with no key on this keyboard.
        const auto keycodeOf = [&x] (const char* name)
        {
            const auto keysym = x.stringToKeysym (name);
            return keysym != NoSymbol ? (unsigned int) x.keysymToKeycode (x.display, keysym) : 0u;
        };

        // The modifiers held, each with its key and its bit in an event's state.
        struct Held { unsigned int keycode, mask; };
        std::vector<Held> held;

        // Control goes in first, so it is pressed before Shift and released after it.
        if (modifiers.isCtrlDown())
            held.push_back ({ keycodeOf ("Control_L"), ControlMask });

        if (modifiers.isShiftDown())
            held.push_back ({ keycodeOf ("Shift_L"), ShiftMask });

        const auto keycode = keycodeOf (keyName);

        // Fails before anything is sent when any needed key is missing, so no key is left held.
        if (keycode == 0 || std::any_of (held.begin(), held.end(), [] (const Held& h) { return h.keycode == 0; }))
            return false;

        // The peer's native handle is taken as its X window id.
        const auto window = (::Window) peer.getNativeHandle();
        // Once a send fails, the && skips every later send and the result is false.
        bool sent = true;
        unsigned int state = 0;

        // Each press carries only the modifiers already down, as a keyboard reports them: Control
        // goes with state 0, Shift with ControlMask, and the key with both.
        for (const auto& h : held)
        {
            sent = sent && send (x, window, KeyPress, h.keycode, state);
            state |= h.mask;
        }

        sent = sent && send (x, window, KeyPress, keycode, state);
        sent = sent && send (x, window, KeyRelease, keycode, state);

        // Released in reverse order: Shift goes up with Control and Shift in the state, then
        // Control with Control alone, leaving the state at 0.
        for (auto h = held.rbegin(); h != held.rend(); ++h)
        {
            sent = sent && send (x, window, KeyRelease, h->keycode, state);
            state &= ~h->mask;
        }

        return sent;
    }

    bool typeOnDisplay (juce::ComponentPeer& peer, const juce::String& text)
    {
        for (auto c = text.getCharPointer(); ! c.isEmpty();)
        {
            const auto character = c.getAndAdvance();
            // A space is sent by its keysym name "space"; any other character is sent as its own
            // lower-case character used as a keysym name.
            const auto keyName = character == ' ' ? juce::String ("space")
                                                  : juce::String::charToString (juce::CharacterFunctions::toLowerCase (character));
            // An upper-case letter is typed as its lower-case key with Shift held, so 'A' presses
            // the a key with Shift.
            const auto modifiers = juce::CharacterFunctions::isUpperCase (character) ? juce::ModifierKeys::shiftModifier
                                                                                     : juce::ModifierKeys::noModifiers;

            // Stops at the first character that cannot be sent; the characters before it stay
            // typed.
            if (! pressKeyOnDisplay (peer, keyName.toRawUTF8(), modifiers))
                return false;
        }

        return true;
    }
   #else
    // Without X there is no display to send keys through, so these calls report failure.
    bool pressKeyOnDisplay (juce::ComponentPeer&, const char*, juce::ModifierKeys)
    {
        return false;
    }

    bool typeOnDisplay (juce::ComponentPeer&, const juce::String&)
    {
        return false;
    }
   #endif
}
