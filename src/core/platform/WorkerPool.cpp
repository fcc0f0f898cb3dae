#include "core/platform/WorkerPool.h"

#include "core/platform/DetachedThreads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace korvid
{

struct WorkerPool::Queue
{
    Queue (const juce::String& threadName, int threadCount, juce::Thread::Priority threadPriority)
        : name (threadName), maxThreads (juce::jmax (1, threadCount)), priority (threadPriority)
    {
    }

    const juce::String name;
    const int maxThreads;
    const juce::Thread::Priority priority;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Job> waiting;
    int threads = 0;   // that take jobs: started, and neither ended nor left to a cancelled job
    int idle = 0;      // of those, waiting for a job
    int busy = 0;      // of those, running one
    int stuck = 0;     // threads left to cancelled jobs that have not ended yet
    int running = 0;   // jobs running, cancelled ones included

    // A job stops once the round it started in is over: cancelAll begins a new one.
    std::atomic<juce::uint64> round { 0 };
    std::atomic<bool> closed { false };

    void serve (const std::shared_ptr<Queue>& self)
    {
        for (;;)
        {
            Job job;
            juce::uint64 startedIn = 0;

            {
                std::unique_lock<std::mutex> lock (mutex);
                ++idle;
                changed.wait (lock, [this] { return closed.load() || ! waiting.empty(); });
                --idle;

                if (waiting.empty())
                {
                    --threads;
                    return;
                }

                job = std::move (waiting.front());
                waiting.pop_front();
                startedIn = round.load();
                ++running;
                ++busy;
            }

            const StopTest shouldStop = [self, startedIn] { return self->closed.load() || self->round.load() != startedIn; };
            job (shouldStop);

            // What the job holds goes before it counts as done.
            job = nullptr;

            const std::lock_guard<std::mutex> lock (mutex);
            --running;
            changed.notify_all();

            // Cancelled while it ran: the thread was handed to the job and counts no more.
            if (round.load() != startedIn)
            {
                --stuck;
                return;
            }

            --busy;
        }
    }

    std::deque<Job> takeWaiting()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        ++round;

        // A cancelled job keeps its thread until it ends, and that thread then ends too; new
        // jobs get threads of their own instead of waiting behind one stuck on the disk.
        threads -= busy;
        stuck += busy;
        busy = 0;

        auto dropped = std::move (waiting);
        waiting.clear();
        changed.notify_all();
        return dropped;
    }
};

WorkerPool::WorkerPool (const juce::String& threadName, int threadCount, juce::Thread::Priority priority)
    : queue (std::make_shared<Queue> (threadName, threadCount, priority))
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

        // A thread is started only when none is free to take the job.
        const bool wantsThread = queue->idle <= (int) queue->waiting.size() && queue->threads < queue->maxThreads;
        const bool full = queue->stuck >= mostStuckThreads;

        // With every thread left to a stuck job, nothing would ever run this one.
        if (wantsThread && full && queue->threads == 0)
            return false;

        queue->waiting.push_back (std::move (job));

        // Threads of the pool that are busy take it in turn.
        if (wantsThread && ! full)
        {
            ++queue->threads;
            startThread = true;
        }

        queue->changed.notify_one();
    }

    if (! startThread)
        return true;

    if (startDetachedThread (queue->name, [self = queue] { self->serve (self); }, queue->priority))
        return true;

    std::deque<Job> lost;

    {
        const std::lock_guard<std::mutex> lock (queue->mutex);
        --queue->threads;

        // Another thread takes it in turn; with none, nothing that waits would ever run.
        if (queue->threads > 0)
            return true;

        lost = std::move (queue->waiting);
        queue->waiting.clear();
    }

    return false;
}

void WorkerPool::cancelAll()
{
    auto dropped = queue->takeWaiting();
}

bool WorkerPool::isFullOfStuckJobs() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    return queue->stuck >= mostStuckThreads;
}

juce::String WorkerPool::whyRefused() const
{
    return isFullOfStuckJobs() ? "Earlier work still waits for a disk that does not answer; try again once it does."
                               : "No thread could be started for the work.";
}

int WorkerPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> lock (queue->mutex);
    return (int) queue->waiting.size() + queue->running;
}

bool WorkerPool::waitUntilIdle (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (queue->mutex);
    const auto idle = [this] { return queue->waiting.empty() && queue->running == 0; };

    if (timeoutMs < 0)
    {
        queue->changed.wait (lock, idle);
        return true;
    }

    return queue->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), idle);
}

} // namespace korvid
