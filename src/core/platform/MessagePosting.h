#pragma once

#include <functional>
#include <mutex>

namespace korvid
{
    /** The way to the message thread for work that may outlive the program: a read waiting on
        a disk that does not answer, a save the composer quit without, end on their own, maybe
        while the framework deletes its message manager, which a post reads unguarded.

        An answer is posted while the gate is open. Once it is closed, or when the framework
        takes no more messages (a quit was asked for), the answer is dropped and what it holds
        is released on the posting thread, outside the lock, before `post` returns. The lock is
        held only while the message is queued, never while work runs, so a close waits at most
        for a queue push. Any thread. */
    class MessagePostGate
    {
    public:
        /** Queues `answer` for the message thread; false when it was dropped. */
        bool post (std::function<void()> answer);

        /** For good: every later post is dropped, and none is under way when this returns.
            Answers already queued are still delivered by the message loop, if it runs. */
        void close();

        bool isOpen() const;

    private:
        mutable std::mutex mutex;
        bool open = true;
    };

    /** Posts through the program's gate. Every post from a worker thread goes through here. */
    bool postToMessageThread (std::function<void()> answer);

    /** Closes the program's gate. Each main calls it once the application has shut down (the
        message loop will run no more) and before the framework deletes its message manager. */
    void closeMessageThreadPosting();
}
