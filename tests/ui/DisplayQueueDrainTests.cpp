// The framework's own connection to the display, to wait for an answer on it as its own
// calls do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "ui/DisplayClient.h"
#include "ui/DisplayQueueDrain.h"

// After the test framework: the X headers' macros (None) would clash with its names.
#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
namespace
{
   #if JUCE_LINUX || JUCE_BSD
    /** A window that counts the requests to close it. */
    struct ClosableWindow final : juce::DocumentWindow
    {
        ClosableWindow() : juce::DocumentWindow ("Queued close", juce::Colours::darkgrey, juce::DocumentWindow::allButtons, true)
        {
            setBounds (60, 60, 320, 200);
            setVisible (true);
        }

        void closeButtonPressed() override   { ++closeRequests; }

        int closeRequests = 0;
    };

    /** A connection of the test's own, as another program (a window manager) has. */
    struct OtherConnection
    {
        OtherConnection() : display (XOpenDisplay (nullptr)) {}
        ~OtherConnection()   { if (display != nullptr) XCloseDisplay (display); }

        bool isShown (::Window window) const
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        }

        ::Display* display;
    };

    /** A call on the program's own connection that waits for the display's answer, as the
        framework's pointer and focus checks do on the message thread: it reads every event
        that came before the answer into the connection's queue, and leaves the socket empty.
        Returns how many events the queue then holds. */
    int waitForAnAnswer()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        XSync (display, False);
        return XEventsQueued (display, QueuedAlready);
    }

    // A close the window manager passes on while the program waits for an answer of the
    // display ends up read but not handled, in the connection's queue; with nothing more
    // arriving the message loop would sleep on an empty socket and the close would wait for
    // the next event. It is handled at once, each time.
    TEST (DisplayQueueDrain, ACloseReadOffTheDisplayByAnotherCallIsHandledWithoutAnotherEvent)
    {
        const OtherConnection other;

        if (other.display == nullptr)
            GTEST_SKIP() << "no display";

        const DisplayQueueDrain drain;
        ClosableWindow window;
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();

        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return other.isShown (handle); }, 20000 * test::sanitizerSlowdown));

        for (int round = 1; round <= 3; ++round)
        {
            SCOPED_TRACE (round);

            // Whatever the showing of the window brought is read first, so that nothing else
            // arrives to wake the loop.
            test::pumpMessages (300);
            ASSERT_EQ (window.closeRequests, round - 1);

            ASSERT_TRUE (testsupport::askToClose (window));
            ASSERT_GT (waitForAnAnswer(), 0) << "the close did not wait in the connection's queue";

            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return window.closeRequests == round; }, 5000 * test::sanitizerSlowdown))
                << "the close is still waiting";
        }
    }
   #endif
}
}
