#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace korvid
{

/** Threads that nobody stops and nobody has to wait for. A thread that is stopped by force
    on Linux unwinds through the framework's catch-all and ends the whole process, and a
    read from a slow disk can take longer than any limit a stop could give; so work that may
    wait for the disk runs here, and an owner that goes away abandons it instead.

    The work must own everything it touches (copies, shared pointers): its owner may be gone
    long before it returns. It runs once, under `name`, and what it captured is released on
    its own thread before the thread counts as ended. At the end of the process, threads that
    are starting or ending are waited for a moment; one still at its work is left to it. No
    thread starts once the process is ending. */
bool startDetachedThread (const juce::String& name, std::function<void()> work,
                          juce::Thread::Priority priority = juce::Thread::Priority::normal);

/** How many detached threads have not ended yet. */
int runningDetachedThreads();

/** Waits until the work of every detached thread has ended, for at most `timeoutMs` (a
    negative limit waits as long as it takes); true when none is left. For tests: never on the
    message thread while the window answers the user. */
bool waitForDetachedThreads (int timeoutMs);

} // namespace korvid
