#include "core/platform/WorkerPool.h"

#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace korvid
{

namespace
{
// How often a thread with no place to run a job in looks again whether one holding a place
// waits on a read that does not answer.
constexpr auto lookAgain = std::chrono::milliseconds (100);
} // namespace

struct WorkerPool::Queue
{
    Queue (const juce::String& threadName, int threadCount, juce::Thread::Priority threadPriority, int limit)
        : name (threadName), maxThreads (juce::jmax (1, threadCount)), priority (threadPriority), stuckLimit (limit)
    {
    }

    const juce::String name;
    const int maxThreads;
    const juce::Thread::Priority priority;
    const int stuckLimit;   // negative: no limit

    struct Running
    {
        juce::Thread::ThreadID thread = nullptr;
        juce::uint64 round = 0;
        bool handedOver = false;   // its thread was left to it: it waits on a read that does not answer
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Job> waiting;
    std::vector<Running> running;   // every job running, cancelled ones included
    int threads = 0;      // that take jobs: started, and neither ended nor left to a job
    int handedOver = 0;   // threads left to jobs whose reads went unanswered, not ended yet

    // A job stops once the round it started in is over: cancelAll begins a new one.
    std::atomic<juce::uint64> round { 0 };
    std::atomic<bool> closed { false };

    // The rest is called under the lock.
    int holdingPlaces() const   { return (int) running.size() - handedOver; }

    bool waitsUnanswered (const Running& job) const   { return unansweredFileOfThread (job.thread) != juce::File(); }

    bool isCancelledAtADiskThatStalls (const Running& job) const
    {
        return job.round != round.load() && fileOfASlowCallOfThread (job.thread, cancelledCallLimitMs) != juce::File();
    }

    /** Whether to start a thread now; counted as one if so. Up to the pool's number take the
        jobs waiting, and one more looks for a place while every thread holds one. */
    bool claimThread()
    {
        const int free = threads - holdingPlaces();

        if (waiting.empty() || free >= (int) waiting.size())
            return false;

        if (threads < maxThreads || (threads == maxThreads && free == 0))
        {
            ++threads;
            return true;
        }

        return false;
    }

    /** Leaves its thread to a job holding a place whose read has gone unanswered, or to a
        cancelled one whose call to the disk has stalled, so that a new thread can take the
        place; false when there is none, or no more may be left. */
    bool handOverAStuckJob()
    {
        if (stuckLimit >= 0 && handedOver >= stuckLimit)
            return false;

        for (auto& job : running)
        {
            if (! job.handedOver && (waitsUnanswered (job) || isCancelledAtADiskThatStalls (job)))
            {
                job.handedOver = true;
                ++handedOver;
                --threads;
                return true;
            }
        }

        return false;
    }

    bool isFull() const
    {
        if (stuckLimit < 0 || handedOver < stuckLimit || holdingPlaces() < maxThreads)
            return false;

        // A job that is merely slow gives its place or its thread back soon.
        return std::all_of (running.begin(), running.end(), [this] (const Running& job) { return waitsUnanswered (job); });
    }

    /** Starts a thread claimed before; false when none started and no thread is left to
        take the jobs that wait, which are then dropped. */
    static bool startThread (const std::shared_ptr<Queue>& self)
    {
        if (startDetachedThread (self->name, [self] { self->serve (self); }, self->priority))
            return true;

        std::deque<Job> lost;

        {
            const std::lock_guard<std::mutex> lock (self->mutex);
            --self->threads;
            self->changed.notify_all();

            // Another thread takes the jobs in turn; with none, nothing that waits would ever run.
            if (self->threads > 0)
                return true;

            lost = std::move (self->waiting);
            self->waiting.clear();
        }

        return false;
    }

    void serve (const std::shared_ptr<Queue>& self)
    {
        const auto me = juce::Thread::getCurrentThreadId();
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            if (waiting.empty())
            {
                // Closed, or one more than the pool's number, there to look for a place.
                if (closed.load() || threads > maxThreads)
                {
                    --threads;
                    changed.notify_all();
                    return;
                }

                changed.wait (lock);
                continue;
            }

            if (holdingPlaces() >= maxThreads && ! handOverAStuckJob())
            {
                changed.wait_for (lock, lookAgain);
                continue;
            }

            Job job = std::move (waiting.front());
            waiting.pop_front();
            const juce::uint64 startedIn = round.load();
            running.push_back ({ me, startedIn, false });
            const bool another = claimThread();
            lock.unlock();

            if (another)
                startThread (self);

            {
                const StopTest shouldStop = [self, startedIn] { return self->closed.load() || self->round.load() != startedIn; };

                // Once stale, a read queued behind another thread's gives up instead of waiting.
                const QuickReadsGiveUpWhen giveUp (shouldStop);
                job (shouldStop);

                // What the job holds goes before it counts as done.
                job = nullptr;
            }

            lock.lock();
            const auto own = std::find_if (running.begin(), running.end(), [me] (const Running& r) { return r.thread == me; });
            const bool wasHandedOver = own != running.end() && own->handedOver;

            if (own != running.end())
                running.erase (own);

            changed.notify_all();

            // Its thread was left to it: the pool has another in its place.
            if (wasHandedOver)
            {
                --handedOver;
                return;
            }
        }
    }

    std::deque<Job> takeWaiting()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++round;
        auto dropped = std::move (waiting);
        waiting.clear();
        changed.notify_all();
        return dropped;
    }
};

WorkerPool::WorkerPool (const juce::String& threadName, int threadCount, juce::Thread::Priority priority, int stuckThreadLimit)
    : queue (std::make_shared<Queue> (threadName, threadCount, priority, stuckThreadLimit))
{
}

WorkerPool::~WorkerPool()
{
    queue->closed = true;

    // Released here, outside the lock; the threads wake, find nothing and end.
    auto dropped = queue->takeWaiting();
}

bool WorkerPool::add (Job job)
{
    if (job == nullptr)
        return false;

    bool startThread = false;

    {
        const std::lock_guard<std::mutex> lock (queue->mutex);

        // Nothing would run it until a read that does not answer does.
        if (queue->isFull())
            return false;

        queue->waiting.push_back (std::move (job));
        startThread = queue->claimThread();
        queue->changed.notify_all();
    }

    return ! startThread || Queue::startThread (queue);
}

void WorkerPool::cancelAll()
{
    auto dropped = queue->takeWaiting();
}

bool WorkerPool::isFullOfStuckJobs() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    return queue->isFull();
}

juce::String WorkerPool::whyRefused() const
{
    return isFullOfStuckJobs() ? "Earlier work still waits for a disk that does not answer; try again once it does."
                               : "No thread could be started for the work.";
}

juce::File WorkerPool::getUnansweredFile() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    const auto current = queue->round.load();

    for (const auto& job : queue->running)
        if (job.round == current)
            if (const auto file = unansweredFileOfThread (job.thread); file != juce::File())
                return file;

    return {};
}

int WorkerPool::getNumThreads() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    return queue->threads + queue->handedOver;
}

int WorkerPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    return (int) (queue->waiting.size() + queue->running.size());
}

bool WorkerPool::waitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (queue->mutex);
    const auto idle = [this] { return queue->waiting.empty() && queue->running.empty(); };

    if (timeoutMs < 0)
    {
        queue->changed.wait (lock, idle);
        return true;
    }

    return queue->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), idle);
}

} // namespace korvid
