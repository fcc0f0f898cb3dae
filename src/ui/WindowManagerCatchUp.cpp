// The framework's own connection to the display and its table of X calls, so no second
// connection or library is opened.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/WindowManagerCatchUp.h"

namespace korvid::ui
{
   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        ::Window handleOf (juce::Component& window)
        {
            return (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
        }
    }

    void retellSizeLimits (juce::Component& window)
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* peer = window.getPeer();

        // Before the window is shown the window manager reads its place and size from the
        // same hints: they stay as JUCE set them until then.
        if (system == nullptr || peer == nullptr || ! window.isVisible() || peer->getConstrainer() == nullptr
            || juce::Desktop::getInstance().getKioskModeComponent() == &window)
            return;

        constexpr int nativeResizable = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable;

        if ((peer->getStyleFlags() & nativeResizable) != nativeResizable)
            return;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        system->updateConstraints (handleOf (window));
        juce::X11Symbols::getInstance()->xFlush (system->getDisplay());
    }

    void wakeEventReading (juce::Component& window)
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

        if (system == nullptr || ! window.isOnDesktop())
            return;

        auto* display = system->getDisplay();
        auto* x = juce::X11Symbols::getInstance();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        static const auto wake = x->xInternAtom (display, "_VELVANE_READ_EVENTS", False);

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = handleOf (window);
        event.xclient.message_type = wake;
        event.xclient.format = 32;
        x->xSendEvent (display, handleOf (window), False, NoEventMask, &event);
        x->xFlush (display);
    }
   #else
    void retellSizeLimits (juce::Component&)    {}
    void wakeEventReading (juce::Component&)    {}
   #endif
}
