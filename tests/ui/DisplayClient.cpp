/*
 * Plays the part of other display clients on Linux, through a second X connection of the test's
 * own. It fakes a pointer click with the XTest extension, and sends a window a synthetic
 * ConfigureNotify or a WM_DELETE_WINDOW client message, as a window manager would. Each call ends
 * with XSync, so the server has handled the requests by the time the test goes on. On other
 * platforms each call returns false.
 */
#include "ui/DisplayClient.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/extensions/XTest.h>
#endif

namespace korvid::ui::testsupport
{
   #if JUCE_LINUX
    namespace
    {
        /** The test's own connection, open for the whole run. */
        Display* otherClient()
        {
            // Opened on the first call and never closed. It is nullptr when no display can be
            // reached, and every caller checks for that.
            static Display* const display = XOpenDisplay (nullptr);
            return display;
        }

        ::Window handleOf (juce::Component& window)
        {
            // The framework's window handle of a top-level component is taken as its X window id.
            return (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
        }

        bool hasXTest (Display* display)
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            // Only whether the server has the extension counts; the version and base numbers are
            // not used.
            return XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
        }

        unsigned int keycodeOf (Display* display, const char* name)
        {
            const auto keysym = XStringToKeysym (name);
            // Gives 0 for a name with no keysym, or for a keysym that no key on this keyboard
            // produces; the caller treats 0 as failure.
            return keysym != NoSymbol ? (unsigned int) XKeysymToKeycode (display, keysym) : 0u;
        }
    }

    bool clickOnDisplay (juce::Component& target, juce::Point<int> local, juce::ModifierKeys held)
    {
        auto* display = otherClient();

        if (display == nullptr || ! hasXTest (display) || ! target.isShowing())
            return false;

        // XTest places the pointer in physical pixels, while component points are logical. On a
        // display at the origin scaled by 2, the logical point (100, 50) becomes (200, 100).
        const auto onScreen = juce::Desktop::getInstance().getDisplays()
                                  .logicalToPhysical (target.localPointToGlobal (local));
        juce::Array<unsigned int> keys;

        if (held.isShiftDown())
            keys.add (keycodeOf (display, "Shift_L"));

        if (held.isCtrlDown())
            keys.add (keycodeOf (display, "Control_L"));

        // A modifier with no key on this keyboard fails the click before any key goes down, so no
        // key is left held.
        if (keys.contains (0u))
            return false;

        // The modifiers go down before the pointer moves and the button is pressed, so the press
        // carries them.
        for (const auto key : keys)
            XTestFakeKeyEvent (display, key, True, CurrentTime);

        // Screen -1 stands for the screen the pointer is on.
        XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);

        // The modifiers are released in the reverse order they were pressed.
        for (int i = keys.size(); --i >= 0;)
            XTestFakeKeyEvent (display, keys[i], False, CurrentTime);

        // XSync waits until the server has processed every request, so the click has reached the
        // display when this returns.
        XSync (display, False);
        return true;
    }

    bool sendGeometryNotice (juce::Component& window)
    {
        auto* display = otherClient();
        const auto handle = handleOf (window);

        if (display == nullptr || handle == 0)
            return false;

        XWindowAttributes attributes {};

        // Fails when the window is gone or is not known on this connection.
        if (XGetWindowAttributes (display, handle, &attributes) == 0)
            return false;

        // A window manager gives the place on the screen, whatever window it framed it in.
        int x = 0, y = 0;
        ::Window child = 0;
        // Translates the window's origin into root-window coordinates, which gives its place on
        // the screen; the child window found is not used.
        XTranslateCoordinates (display, handle, attributes.root, 0, 0, &x, &y, &child);

        XEvent event {};
        auto& notice = event.xconfigure;
        // Carries the window's current place and size, with no border and no sibling above, as a
        // notice from a window manager has them.
        notice.type = ConfigureNotify;
        notice.event = handle;
        notice.window = handle;
        notice.x = x;
        notice.y = y;
        notice.width = attributes.width;
        notice.height = attributes.height;
        notice.border_width = 0;
        notice.above = 0;
        notice.override_redirect = False;

        // StructureNotifyMask delivers the event to the clients that listen for structure changes
        // on the window.
        const bool sent = XSendEvent (display, handle, False, StructureNotifyMask, &event) != 0;
        XSync (display, False);
        return sent;
    }

    bool askToClose (juce::Component& window)
    {
        auto* display = otherClient();
        const auto handle = handleOf (window);

        if (display == nullptr || handle == 0)
            return false;

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = handle;
        // Interning with only_if_exists False creates the atoms if the server does not know them
        // yet.
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
        event.xclient.data.l[1] = CurrentTime;

        // With an empty mask, XSendEvent sends a client message to the client that created the
        // window.
        const bool sent = XSendEvent (display, handle, False, NoEventMask, &event) != 0;
        XSync (display, False);
        return sent;
    }
   #else
    // Without X there is no display to act through, so each call reports failure.
    bool clickOnDisplay (juce::Component&, juce::Point<int>, juce::ModifierKeys)   { return false; }
    bool sendGeometryNotice (juce::Component&)                                    { return false; }
    bool askToClose (juce::Component&)                                            { return false; }
   #endif
}
