// The framework's own connection to the display and its table of X calls, so no second
// connection or library is opened.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/DisplayQueueDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 // The run loop's way to call the reader it keeps for a descriptor, as the framework's own
 // plug-in wrappers do when a host tells them the descriptor is ready.
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace korvid::ui
{
    DisplayQueueDrain::DisplayQueueDrain()
    {
       #if JUCE_LINUX || JUCE_BSD
        startTimer (intervalMilliseconds);
       #endif
    }

    DisplayQueueDrain::~DisplayQueueDrain()
    {
        stopTimer();
    }

    void DisplayQueueDrain::timerCallback()
    {
       #if JUCE_LINUX || JUCE_BSD
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = system != nullptr ? system->getDisplay() : nullptr;

        if (display == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        int connection = -1;

        {
            // Counts what the connection's own queue and its library's hold, and reads what
            // the socket has, never waiting for more: a wait for an answer can leave events
            // in either queue.
            const juce::XWindowSystemUtilities::ScopedXLock lock;

            if (x->xEventsQueued (display, QueuedAfterReading) <= 0)
                return;

            connection = x->xConnectionNumber (display);
        }

        // The framework's reader for the connection, which reads until the queue is empty;
        // never the message queue's, which would run messages inside a message.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
       #endif
    }
}
