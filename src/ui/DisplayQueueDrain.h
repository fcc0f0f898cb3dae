#pragma once

#include <juce_events/juce_events.h>

namespace korvid::ui
{
    /** Hands the windows every event already read off the display connection that the
        framework has not taken yet, a moment after it was read.

        On X11 the message loop sleeps until the connection's socket has something to read. A
        call that waits for the display's answer (a window's frame or state, read as it is
        shown, placed or repainted; where the pointer is), made on the message thread outside
        the framework's own event reading, reads every event that came before its answer into
        the connection's queue; the socket is then empty and the loop sleeps, so such an event
        (a close) would wait for the next one to arrive, a mouse move or another close. This
        looks at the queue every few milliseconds and, when it holds events, has the framework
        read them as it reads events from the socket. Elsewhere it does nothing.

        Message thread. The application owns one from its start to its shutdown; without a
        display it only looks and finds none. */
    class DisplayQueueDrain final : private juce::Timer
    {
    public:
        DisplayQueueDrain();
        ~DisplayQueueDrain() override;

        /** How often the queue is looked at: short enough that no one sees the wait. */
        static constexpr int intervalMilliseconds = 20;

    private:
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (DisplayQueueDrain)
    };
}
