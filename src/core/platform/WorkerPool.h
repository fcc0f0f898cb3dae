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

    A job keeps its place among the `threadCount` while it runs, cancelled or not: one that is
    merely finishing ends within a block, and the jobs after it wait that long. Only a job
    whose read has gone unanswered for `unansweredReadMs` (ReadsInFlight.h), or a cancelled
    one whose call to the disk has gone on for `cancelledCallLimitMs`, is left its thread, and a new
    one takes its place; a cancelled job whose read queues behind another thread's gives that
    read up at once. A pool leaves at most `stuckThreadLimit` threads to such jobs. When those
    and every place are held by jobs whose reads go unanswered, a new job is refused, and its
    owner says so instead of waiting for it. */
class WorkerPool
{
public:
    /** True once the job should stop: it was cancelled, or the pool has gone. */
    using StopTest = std::function<bool()>;
    using Job = std::function<void (const StopTest& shouldStop)>;

    /** Threads a pool leaves to jobs whose reads go unanswered, at most, unless made with
        another limit. */
    static constexpr int mostStuckThreads = 4;

    /** A limit for a pool whose jobs each wait on a file no other of its waiting jobs waits
        on (a second read of a file that does not answer is refused at once): as many threads
        as there are such files. */
    static constexpr int oneThreadPerUnansweredFile = -1;

    /** How long a cancelled job's call to the disk may take before its job is left its thread:
        a job merely finishing a block is done long before, and one waiting on a disk that
        stalls would otherwise hold the jobs after it until its read counted as unanswered. */
    static constexpr int cancelledCallLimitMs = 500;

    explicit WorkerPool (const juce::String& threadName, int threadCount = 1,
                         juce::Thread::Priority priority = juce::Thread::Priority::normal,
                         int stuckThreadLimit = mostStuckThreads);
    ~WorkerPool();

    /** Queues the job. False, dropping it, when no thread could be started to run it, or
        when jobs whose reads go unanswered hold every thread the pool may use. */
    bool add (Job job);

    /** Drops what has not started and asks the running jobs to stop; returns at once. Jobs
        added afterwards run as usual: after the cancelled ones have ended, which is soon
        unless a read of theirs goes unanswered, and then on threads of their own. */
    void cancelAll();

    /** Threads the pool holds: those that take jobs, one more looking for a place while every
        place is held, and those left to jobs that wait on the disk. A thread counts until it
        has found nothing left to do; it then ends within moments, on its own. */
    int getNumThreads() const;

    /** Jobs waiting or running. */
    int getNumJobs() const;

    /** True while jobs whose reads go unanswered hold every thread the pool may use: a job
        added now is refused. */
    bool isFullOfStuckJobs() const;

    /** One sentence for the user saying why a job was refused just now. */
    juce::String whyRefused() const;

    /** A file that a job not cancelled has waited for longer than the limit; none when no
        such job waits. Touches no disk: the message thread may ask. */
    juce::File getUnansweredFile() const;

    /** Waits up to `timeoutMs` until no job waits or runs; true when so. For an owner that
        may give its jobs a bounded moment (the end of the program) and for tests. */
    bool waitUntilIdle (int timeoutMs) const;

private:
    struct Queue;
    std::shared_ptr<Queue> queue;

    JUCE_DECLARE_NON_COPYABLE (WorkerPool)
};

} // namespace korvid
