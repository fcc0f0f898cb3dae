#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace korvid
{

/** Worker threads for jobs that may wait on the disk, in place of a thread pool that stops
    its threads with a time limit (and so may kill one in the middle of a slow read).

    Jobs start in the order they were added, on up to `threadCount` threads started when
    first needed. Nothing here waits for a job or stops a thread: `cancelAll` and the
    destructor drop the jobs that have not started, ask the running ones to stop, and return
    at once. A running job then ends on its own, so it must own everything it touches; its
    threads hold the pool's queue, not the pool, and end once it is closed and they are idle.
    Any thread may add jobs; the pool is made and destroyed by its owner.

    A cancelled job that is stuck (a read from a disk that does not answer) keeps its thread,
    and a new job gets another one; but a pool leaves at most `mostStuckThreads` threads to
    cancelled jobs. Beyond that a job that finds no thread of the pool to take it is refused,
    and its owner says so instead of waiting for it. */
class WorkerPool
{
public:
    /** True once the job should stop: it was cancelled, or the pool has gone. */
    using StopTest = std::function<bool()>;
    using Job = std::function<void (const StopTest& shouldStop)>;

    explicit WorkerPool (const juce::String& threadName, int threadCount = 1,
                         juce::Thread::Priority priority = juce::Thread::Priority::normal);
    ~WorkerPool();

    /** Threads a pool leaves to cancelled jobs that have not ended yet, at most. */
    static constexpr int mostStuckThreads = 4;

    /** Queues the job. False, dropping it, when no thread could be started to run it, or
        when none is left to start because cancelled jobs still hold as many as they may. */
    bool add (Job job);

    /** Drops what has not started and asks the running jobs to stop; returns at once. Jobs
        added afterwards run as usual, on threads of their own if need be: a cancelled job
        keeps its thread until it ends, which may be long on a slow disk (see above for how
        many such threads there may be). */
    void cancelAll();

    /** Jobs waiting or running. */
    int getNumJobs() const;

    /** True while cancelled jobs hold all the threads they may: a job added now that finds no
        thread of the pool free is refused. The work they wait on does not answer. */
    bool isFullOfStuckJobs() const;

    /** One sentence for the user saying why a job was refused just now. */
    juce::String whyRefused() const;

    /** Waits up to `timeoutMs` until no job waits or runs; true when so. For an owner that
        may give its jobs a bounded moment (the end of the program) and for tests. */
    bool waitUntilIdle (int timeoutMs) const;

private:
    struct Queue;
    std::shared_ptr<Queue> queue;

    JUCE_DECLARE_NON_COPYABLE (WorkerPool)
};

} // namespace korvid
