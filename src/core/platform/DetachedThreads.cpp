#include "core/platform/DetachedThreads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace korvid
{

namespace
{
/** A named thread that runs its work once. Nobody stops it: it is deleted by a later start
    once the framework has let go of it. */
class DetachedThread final : public juce::Thread
{
public:
    DetachedThread (const juce::String& name, std::function<void()> workToRun, std::function<void()> whenEnded)
        : juce::Thread (name), work (std::move (workToRun)), ended (std::move (whenEnded))
    {
    }

    void run() override
    {
        {
            // Moved out so that what it captured goes before the thread counts as ended.
            auto toRun = std::move (work);
            work = nullptr;
            toRun();
        }

        ended();
    }

private:
    std::function<void()> work;
    const std::function<void()> ended;
};

struct Census
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    std::vector<std::unique_ptr<DetachedThread>> threads;   // running, or ended and not yet deleted

    void countOut()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        --running;
        ended.notify_all();
    }

    // Under the lock. A thread whose handle the framework has cleared no longer touches its
    // object; nothing here waits for one that has not.
    void deleteEndedThreads()
    {
        std::erase_if (threads, [] (const std::unique_ptr<DetachedThread>& thread) { return ! thread->isThreadRunning(); });
    }
};

// Never destroyed: a thread abandoned at the end of the program may still count itself out
// while the statics are being torn down.
Census& census()
{
    static auto* const theCensus = new Census();
    return *theCensus;
}
} // namespace

bool startDetachedThread (const juce::String& name, std::function<void()> work, juce::Thread::Priority priority)
{
    if (work == nullptr)
        return false;

    auto& c = census();
    const std::lock_guard<std::mutex> lock (c.mutex);
    c.deleteEndedThreads();

    auto thread = std::make_unique<DetachedThread> (name, std::move (work), [&c] { c.countOut(); });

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
        c.ended.wait (lock, noneLeft);
        return true;
    }

    return c.ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), noneLeft);
}

} // namespace korvid
