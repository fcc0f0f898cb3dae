#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"
#include "core/platform/WorkerPool.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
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

bool waitFor (const std::function<bool()>& condition)   { return test::waitUntil (condition, patienceMs); }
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

// A job cancelled while it is merely finishing keeps its place, and the next job runs once it
// has ended. One cancelled in a call to the disk that stalls is left its thread once the call
// has gone on for the limit a cancelled job has, and the next runs on another; one that was
// not cancelled only once its read counts as unanswered. One cancelled while its read queues
// behind another thread's call for the same file gives that read up and ends. None is refused.
TEST (WorkerPool, ACancelledJobKeepsItsPlaceUntilItEndsUnlessItWaitsOnTheDisk)
{
    enum class Waits : int { merelyFinishing, inItsRead, behindAnotherRead };

    struct Case
    {
        const char* name;
        Waits waits;
        bool cancelled;
        int nextRunsAfterMs;   // at the soonest; -1: only once the job has ended
    };

    const Case cases[] = {
        { "cancelled, merely finishing", Waits::merelyFinishing, true, -1 },
        { "cancelled in a read that stalls", Waits::inItsRead, true, WorkerPool::cancelledCallLimitMs },
        { "not cancelled, in a read that stalls", Waits::inItsRead, false, unansweredReadMs },
        { "cancelled behind another thread's read", Waits::behindAnotherRead, true, 0 },
    };

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velvane-pool-take.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WorkerPool pool ("Velvane test worker");
        auto stuck = std::make_shared<Hold>();
        auto gaveUp = std::make_shared<std::atomic<int>> (-1);   // whether its read went on: -1 none made
        auto otherRead = std::make_shared<Hold>();

        // Another thread's call for the file, unanswered for as long as the test wants.
        if (c.waits == Waits::behindAnotherRead)
        {
            ASSERT_TRUE (startDetachedThread ("Velvane test reader", [otherRead, file]
            {
                const ReadOfFile read (file);
                otherRead->entered.signal();
                otherRead->release.wait (-1);
            }));
            ASSERT_TRUE (otherRead->entered.wait (patienceMs));
        }

        ASSERT_TRUE (pool.add ([stuck, gaveUp, file, waits = c.waits] (const WorkerPool::StopTest&)
        {
            if (waits == Waits::behindAnotherRead)
            {
                stuck->entered.signal();
                const ReadOfFile read (file);
                *gaveUp = read.mayGoOn() ? 0 : 1;
                return;
            }

            std::optional<ReadOfFile> read;

            if (waits == Waits::inItsRead)
                read.emplace (file);

            stuck->entered.signal();
            stuck->release.wait (-1);
        }));

        ASSERT_TRUE (stuck->entered.wait (patienceMs));

        if (c.cancelled)
            pool.cancelAll();

        const auto added = std::chrono::steady_clock::now();
        juce::WaitableEvent nextRan (true);
        ASSERT_TRUE (pool.add ([&] (const WorkerPool::StopTest&) { nextRan.signal(); }));

        if (c.nextRunsAfterMs < 0)
        {
            EXPECT_FALSE (nextRan.wait (unansweredReadMs + 1000)) << "the next job took the place of one still running";
            stuck->release.signal();
            EXPECT_TRUE (nextRan.wait (patienceMs));
        }
        else
        {
            EXPECT_TRUE (nextRan.wait (patienceMs));
            EXPECT_GE (std::chrono::steady_clock::now() - added, std::chrono::milliseconds (c.nextRunsAfterMs))
                << "a call that was only slow would have been taken for one that stalls";
        }

        if (c.waits == Waits::behindAnotherRead)
        {
            // It gave its read up while the one ahead was still only slow.
            ASSERT_TRUE (waitFor ([&] { return gaveUp->load() >= 0; }));
            EXPECT_EQ (gaveUp->load(), 1) << "the cancelled job's read went on";
            EXPECT_FALSE (isReadUnanswered (file)) << "it waited until the read ahead went unanswered";
            otherRead->release.signal();
        }
        else if (c.waits == Waits::inItsRead)
        {
            EXPECT_TRUE (waitFor ([&] { return pool.getNumJobs() == 1; })) << "the stuck job still runs, the next one ends";
            EXPECT_FALSE (pool.isFullOfStuckJobs());
            stuck->release.signal();
        }

        ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    }

    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
}

// A page cancels its job each time the user moves on. Jobs cancelled while they finish, on a
// disk that answers, however many and however fast, are never refused and never take more
// than the pool's threads and one that waits for a place; the last one runs.
TEST (WorkerPool, JobsCancelledWhileTheyFinishAreNeverRefusedAndTakeNoMoreThreads)
{
    ASSERT_TRUE (waitForDetachedThreads (patienceMs));
    const int threadsBefore = runningDetachedThreads();
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velvane-pool-take.wav");

    WorkerPool pool ("Velvane test worker");
    std::atomic<int> mostThreads { 0 }, lastRan { -1 };
    int refused = 0;

    for (int i = 0; i < 300; ++i)
    {
        const bool added = pool.add ([&, i] (const WorkerPool::StopTest& shouldStop)
        {
            // Reads that answer, a block at a time, until it is told to stop.
            for (int block = 0; block < 20 && ! shouldStop(); ++block)
            {
                const ReadOfFile read (file);
                juce::Thread::sleep (1);
            }

            if (! shouldStop())
                lastRan = i;
        });

        refused += added ? 0 : 1;

        // The pool's own count: a thread that has found nothing left to do still runs a moment
        // on its way out while the next may start.
        mostThreads = juce::jmax (mostThreads.load(), pool.getNumThreads());

        if (i < 299)
            pool.cancelAll();
    }

    ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    EXPECT_EQ (refused, 0);
    EXPECT_FALSE (pool.isFullOfStuckJobs());
    EXPECT_EQ (lastRan.load(), 299);
    EXPECT_LE (mostThreads.load(), 2);

    // Threads that end are not held back: only the one that takes jobs is left once idle.
    EXPECT_TRUE (waitFor ([&] { return pool.getNumThreads() <= 1 && runningDetachedThreads() - threadsBefore <= 1; }));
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

// Jobs each waiting on a read of its own file that does not answer: once a read has gone
// unanswered past the limit, its job is left its thread and a new thread takes its place. A
// pool leaves only so many threads to such jobs; once they and every place are held by jobs
// that wait, a new job is refused, and the pool says why. Once the disk answers, jobs run
// again. A pool made to leave a thread to each such job never refuses one.
TEST (WorkerPool, JobsWhoseReadsGoUnansweredAreLeftOnlySoManyThreadsAndThenJobsAreRefused)
{
    constexpr int places = 4;

    struct Case
    {
        const char* name;
        int stuckLimit;
        int jobs;
        int mostThreads;   // the places, the threads left to jobs that wait, one looking for a place
    };

    const Case cases[] = {
        { "the usual limit", WorkerPool::mostStuckThreads, places + WorkerPool::mostStuckThreads,
          places + WorkerPool::mostStuckThreads + 1 },
        { "a thread per file", WorkerPool::oneThreadPerUnansweredFile, places + WorkerPool::mostStuckThreads + 2,
          places + WorkerPool::mostStuckThreads + 2 + 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (waitForDetachedThreads (patienceMs));
        const int threadsBefore = runningDetachedThreads();

        WorkerPool pool ("Velvane test worker", places, juce::Thread::Priority::normal, c.stuckLimit);
        auto disk = std::make_shared<Hold>();
        auto entered = std::make_shared<std::atomic<int>> (0);
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velvane-pool-share");
        const auto added = std::chrono::steady_clock::now();

        // Each job reads a file of its own, and the disk does not answer any of them.
        for (int i = 0; i < c.jobs; ++i)
            ASSERT_TRUE (pool.add ([disk, entered, file = folder.getChildFile ("take" + juce::String (i) + ".wav")] (const WorkerPool::StopTest&)
            {
                const ReadOfFile read (file);
                ++*entered;
                disk->release.wait (-1);
            }));

        // As many run as there are places, until their reads have gone unanswered too long.
        ASSERT_TRUE (waitFor ([&] { return entered->load() > places; }));
        EXPECT_GE (std::chrono::steady_clock::now() - added, std::chrono::milliseconds (unansweredReadMs))
            << "a job was left its thread before its read counted as unanswered";
        ASSERT_TRUE (waitFor ([&] { return entered->load() == c.jobs; }));

        if (c.stuckLimit >= 0)
        {
            ASSERT_TRUE (waitFor ([&] { return pool.isFullOfStuckJobs(); }));
            EXPECT_FALSE (pool.add ([] (const WorkerPool::StopTest&) {}));
            EXPECT_EQ (pool.whyRefused(), "Earlier work still waits for a disk that does not answer; try again once it does.");
        }
        else
        {
            juce::WaitableEvent ran (true);
            ASSERT_TRUE (pool.add ([&ran] (const WorkerPool::StopTest&) { ran.signal(); }));
            EXPECT_TRUE (ran.wait (patienceMs)) << "a job that reads nothing that waits runs beside them";
            EXPECT_FALSE (pool.isFullOfStuckJobs());
        }

        EXPECT_LE (runningDetachedThreads() - threadsBefore, c.mostThreads);
        EXPECT_GE (runningDetachedThreads() - threadsBefore, c.jobs) << "the jobs are abandoned, not ended by force";

        // The disk answers: the jobs end, the threads left to them too, and the pool takes
        // jobs again.
        disk->release.signal();
        ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
        ASSERT_TRUE (waitFor ([&] { return ! pool.isFullOfStuckJobs() && runningDetachedThreads() - threadsBefore <= places + 1; }));

        juce::WaitableEvent ran (true);
        ASSERT_TRUE (pool.add ([&] (const WorkerPool::StopTest&) { ran.signal(); }));
        EXPECT_TRUE (ran.wait (patienceMs));
        ASSERT_TRUE (pool.waitUntilIdle (patienceMs));
    }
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
