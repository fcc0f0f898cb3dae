#include "core/platform/DetachedThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace korvid
{

namespace
{
class DetachedThread;

/** Every detached thread, counted from its start until its work has ended. The process's end
    waits, briefly, for threads that are starting or ending inside the framework, whose
    registry of threads is torn down with the statics; a thread still at its work then is left
    to it, and one whose work ends after that never goes back into the framework. */
struct Census
{
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool processEnding = false;
    std::vector<std::unique_ptr<DetachedThread>> threads;   // running, or ended and not yet deleted

    void deleteEndedThreads();   // under the lock
    bool onlyWorkLeft() const;   // under the lock
};

Census& census();

/** A named thread that runs its work once. Nobody stops it: a later start deletes it once the
    framework has let go of it. */
class DetachedThread final : public juce::Thread
{
public:
    enum class Phase : int { starting, working, done, parked };

    DetachedThread (const juce::String& name, std::function<void()> workToRun)
        : juce::Thread (name), work (std::move (workToRun))
    {
    }

    std::atomic<Phase> phase { Phase::starting };

    void run() override
    {
        phase = Phase::working;

        {
            // Moved out so that what it captured goes before the thread counts as ended.
            auto toRun = std::move (work);
            work = nullptr;
            toRun();
        }

        auto& c = census();
        std::unique_lock<std::mutex> lock (c.mutex);
        --c.running;

        if (! c.processEnding)
        {
            phase = Phase::done;
            c.changed.notify_all();
            return;
        }

        // The statics are going: back in the framework this thread would meet them half torn
        // down. It waits here for the process to end instead.
        phase = Phase::parked;
        c.changed.notify_all();
        c.changed.wait (lock, [] { return false; });
    }

private:
    std::function<void()> work;
};

void Census::deleteEndedThreads()
{
    // A thread whose handle the framework has cleared no longer touches its object.
    std::erase_if (threads, [] (const std::unique_ptr<DetachedThread>& thread) { return ! thread->isThreadRunning(); });
}

bool Census::onlyWorkLeft() const
{
    return std::all_of (threads.begin(), threads.end(), [] (const std::unique_ptr<DetachedThread>& thread)
    {
        const auto phase = thread->phase.load();
        return ! thread->isThreadRunning() || phase == DetachedThread::Phase::working || phase == DetachedThread::Phase::parked;
    });
}

constexpr int endOfProcessWaitMs = 2000;

void waitForThreadsAtTheEnd()
{
    auto& c = census();
    std::unique_lock<std::mutex> lock (c.mutex);
    c.processEnding = true;

    // Starting and ending take moments; only a thread the system does not schedule holds this up.
    for (int i = 0; i < endOfProcessWaitMs / 5 && ! c.onlyWorkLeft(); ++i)
        c.changed.wait_for (lock, std::chrono::milliseconds (5));
}

// Never destroyed: a thread abandoned at the end of the program may still count itself out
// while the statics are being torn down.
Census& census()
{
    static auto* const theCensus = []
    {
        // The framework's registry of threads is made first, so that it is torn down after
        // the wait at the end.
        juce::Thread::getCurrentThread();
        std::atexit (waitForThreadsAtTheEnd);
        return new Census();
    }();

    return *theCensus;
}
} // namespace

bool startDetachedThread (const juce::String& name, std::function<void()> work, juce::Thread::Priority priority)
{
    if (work == nullptr)
        return false;

    auto& c = census();
    const std::lock_guard<std::mutex> lock (c.mutex);

    if (c.processEnding)
        return false;

    c.deleteEndedThreads();
    auto thread = std::make_unique<DetachedThread> (name, std::move (work));

    // Counted before it starts: it counts itself out on its own thread, under the same lock.
    ++c.running;

    if (! thread->startThread (priority))
    {
        --c.running;
        return false;
    }

    c.threads.push_back (std::move (thread));
    return true;
}

int runningDetachedThreads()
{
    auto& c = census();
    const std::lock_guard<std::mutex> lock (c.mutex);
    return c.running;
}

bool waitForDetachedThreads (int timeoutMs)
{
    auto& c = census();
    std::unique_lock<std::mutex> lock (c.mutex);
    const auto noneLeft = [&c] { return c.running == 0; };

    if (timeoutMs < 0)
    {
        c.changed.wait (lock, noneLeft);
        return true;
    }

    return c.changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), noneLeft);
}

} // namespace korvid
