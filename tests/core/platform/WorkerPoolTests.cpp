#include "core/platform/DetachedThreads.h"
#include "core/platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using namespace korvid;

namespace
{
// Generous: only a failure ever waits this long.
constexpr int patienceMs = 60000;

/** A job that holds its thread until the test lets it go, as a read from a disk that does not
    answer does: it does not look at its stop test while it waits. */
struct Hold
{
    juce::WaitableEvent entered { true }, release { true };
};

bool waitFor (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) patienceMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

TEST (WorkerPool, RunsJobsInOrderOnThreadsOfItsNameAndSaysWhenIdle)
{
    WorkerPool pool ("Velvane test worker");
    std::mutex mutex;
    std::vector<int> order;
    juce::StringArray names;

    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (pool.add ([&, i] (const WorkerPool::StopTest& shouldStop)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            order.push_back (shouldStop() ? -1 : i);
            names.addIfNotAlreadyThere (juce::Thread::getCurrentThread()->getThreadName());
        }));

    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_EQ (pool.getNumJobs(), 0);

    std::vector<int> expected;

    for (int i = 0; i < 20; ++i)
        expected.push_back (i);

    EXPECT_EQ (order, expected);
    EXPECT_EQ (names, juce::StringArray ("Velvane test worker"));
}

TEST (WorkerPool, ACancelDropsWhatWaitsAndStopsWhatRunsWithoutWaitingForIt)
{
    WorkerPool pool ("Velvane test worker");
    Hold hold;
    std::atomic<bool> stopSeen { false };
    std::atomic<int> waitingRan { 0 };

    pool.add ([&] (const WorkerPool::StopTest& shouldStop)
    {
        hold.entered.signal();
        hold.release.wait (-1);
        stopSeen = shouldStop();
    });

    for (int i = 0; i < 3; ++i)
        pool.add ([&] (const WorkerPool::StopTest&) { ++waitingRan; });

    ASSERT_TRUE (hold.entered.wait (patienceMs));
    EXPECT_EQ (pool.getNumJobs(), 4);

    // Returns while the job still holds its thread.
    pool.cancelAll();
    EXPECT_EQ (pool.getNumJobs(), 1);

    hold.release.signal();
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_TRUE (stopSeen);
    EXPECT_EQ (waitingRan, 0);

    // A job added after the cancel runs as usual, and is not told to stop.
    std::atomic<bool> laterStopped { true };
    pool.add ([&] (const WorkerPool::StopTest& shouldStop) { laterStopped = shouldStop(); });
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_FALSE (laterStopped);
}

// A one-thread pool whose job is stuck on the disk when it is cancelled runs the next job on
// another thread rather than behind it; the stuck one ends on its own later.
TEST (WorkerPool, ANewJobDoesNotWaitBehindACancelledOneThatIsStuck)
{
    WorkerPool pool ("Velvane test worker");
    Hold stuck;

    pool.add ([&] (const WorkerPool::StopTest&)
    {
        stuck.entered.signal();
        stuck.release.wait (-1);
    });

    ASSERT_TRUE (stuck.entered.wait (patienceMs));
    pool.cancelAll();

    juce::WaitableEvent nextRan (true);
    pool.add ([&] (const WorkerPool::StopTest&) { nextRan.signal(); });
    EXPECT_TRUE (nextRan.wait (patienceMs));
    EXPECT_TRUE (waitFor ([&] { return pool.getNumJobs() == 1; })) << "the stuck job still runs, the next one ends";

    stuck.release.signal();
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
}

// A pool that goes while a job waits on the disk neither waits for it nor stops its thread by
// force: the job ends later on its own, told to stop, with what it holds still valid, and the
// thread then ends too.
TEST (WorkerPool, APoolThatGoesLeavesItsRunningJobToEndOnItsOwn)
{
    auto hold = std::make_shared<Hold>();
    auto held = std::make_shared<std::vector<int>> (1000, 7);
    auto stopSeen = std::make_shared<std::atomic<bool>> (false);
    auto ended = std::make_shared<juce::WaitableEvent> (true);
    std::weak_ptr<std::vector<int>> watch = held;

    {
        WorkerPool pool ("Velvane test worker", 2);

        pool.add ([hold, held, stopSeen, ended] (const WorkerPool::StopTest& shouldStop)
        {
            hold->entered.signal();
            hold->release.wait (-1);
            *stopSeen = shouldStop();

            // Still the job's own after its pool has gone.
            int sum = 0;

            for (auto value : *held)
                sum += value;

            if (sum == 7000)
                ended->signal();
        });

        held.reset();
        ASSERT_TRUE (hold->entered.wait (patienceMs));
    }

    // The pool has gone; the job still runs, holding its thread and what it captured.
    EXPECT_FALSE (ended->wait (0));
    EXPECT_FALSE (watch.expired());

    hold->release.signal();
    ASSERT_TRUE (ended->wait (patienceMs));
    EXPECT_TRUE (*stopSeen);
    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    EXPECT_TRUE (watch.expired()) << "what the job captured is released before its thread counts as ended";
}

// A job cancelled while it waits on a disk that does not answer keeps its thread; cancelled
// again and again, as a page does each time the user moves on, such jobs would leave a thread
// each. The pool leaves only so many: after that a job with no thread of the pool to take it
// is refused, and the pool says why; once the disk answers, jobs run again.
TEST (WorkerPool, CancelsOfJobsStuckOnTheDiskLeaveOnlySoManyThreadsAndThenRefuseJobs)
{
    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    const int threadsBefore = runningDetachedThreads();

    WorkerPool pool ("Velvane test worker");
    auto disk = std::make_shared<Hold>();
    std::atomic<int> entered { 0 }, stoppedOnTheirOwn { 0 };
    int accepted = 0, refused = 0;
    juce::String refusal;

    for (int cancel = 0; cancel < 300; ++cancel)
    {
        const bool added = pool.add ([disk, &entered, &stoppedOnTheirOwn] (const WorkerPool::StopTest& shouldStop)
        {
            ++entered;
            disk->release.wait (-1);

            if (shouldStop())
                ++stoppedOnTheirOwn;
        });

        if (! added)
        {
            ++refused;
            refusal = pool.whyRefused();
            continue;
        }

        // Cancelled only once it waits on the disk, so that it keeps its thread.
        ++accepted;
        ASSERT_TRUE (waitFor ([&] { return entered.load() == accepted; })) << "cancel " << cancel;
        pool.cancelAll();
    }

    EXPECT_EQ (accepted, WorkerPool::mostStuckThreads);
    EXPECT_EQ (refused, 300 - WorkerPool::mostStuckThreads);
    EXPECT_TRUE (pool.isFullOfStuckJobs());
    EXPECT_EQ (refusal, "Earlier work still waits for a disk that does not answer; try again once it does.");
    EXPECT_EQ (runningDetachedThreads() - threadsBefore, WorkerPool::mostStuckThreads);

    // The disk answers: the stuck jobs end, told they were cancelled, their threads with them,
    // and the pool takes jobs again.
    disk->release.signal();
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_EQ (stoppedOnTheirOwn.load(), WorkerPool::mostStuckThreads);
    ASSERT_TRUE (waitFor ([&] { return ! pool.isFullOfStuckJobs() && runningDetachedThreads() == threadsBefore; }));

    juce::WaitableEvent ran (true);
    ASSERT_TRUE (pool.add ([&] (const WorkerPool::StopTest&) { ran.signal(); }));
    EXPECT_TRUE (ran.wait (patienceMs));
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
}

TEST (WorkerPool, SeveralThreadsTakeJobsSideBySideUpToTheirNumber)
{
    constexpr int threads = 3;
    WorkerPool pool ("Velvane test worker", threads);
    std::atomic<int> atOnce { 0 }, most { 0 }, done { 0 };
    juce::WaitableEvent release (true);

    for (int i = 0; i < 9; ++i)
        pool.add ([&] (const WorkerPool::StopTest&)
        {
            const int now = ++atOnce;
            int seen = most.load();

            while (now > seen && ! most.compare_exchange_weak (seen, now)) {}

            release.wait (-1);
            --atOnce;
            ++done;
        });

    ASSERT_TRUE (waitFor ([&] { return atOnce.load() == threads; }));
    release.signal();
    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_EQ (done, 9);
    EXPECT_EQ (most, threads);
}

TEST (DetachedThreads, RunUnderTheirNameAndAreCountedUntilTheirWorkHasEnded)
{
    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    juce::WaitableEvent release (true);
    juce::String name;

    ASSERT_TRUE (startDetachedThread ("Velvane test thread", [&]
    {
        name = juce::Thread::getCurrentThread()->getThreadName();
        release.wait (-1);
    }));

    EXPECT_EQ (runningDetachedThreads(), 1);
    EXPECT_FALSE (waitForDetachedThreads (0));
    release.signal();
    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    EXPECT_EQ (name, "Velvane test thread");

    // Many short ones, each deleted by a later start once it has ended.
    std::atomic<int> ran { 0 };

    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (startDetachedThread ("Velvane test thread", [&ran] { ++ran; }));

    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    EXPECT_EQ (ran, 200);
}

// A process that ends while pool threads are still starting or ending ends cleanly: the
// framework's registry of threads is torn down with the statics, and a thread must not meet
// it half gone.
TEST (DetachedThreads, AProcessEndingWhileThreadsStartAndEndExitsCleanly)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    for (int round = 0; round < 40; ++round)
    {
        EXPECT_EXIT ({
            for (int i = 0; i < 64; ++i)
                startDetachedThread ("Velvane test thread", [] {});

            {
                WorkerPool pool ("Velvane test worker", 4);

                for (int i = 0; i < 16; ++i)
                    pool.add ([] (const WorkerPool::StopTest&) {});
            }

            std::exit (0);
        }, ::testing::ExitedWithCode (0), "");
    }
}
