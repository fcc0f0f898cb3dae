#include "core/platform/MessagePosting.h"
#include "support/MessageLoop.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace korvid;

namespace
{
    // Generous: only a failure ever waits this long.
    constexpr int patienceMs = 60000 * test::sanitizerSlowdown;
    constexpr int askPatienceMs = 20000 * test::sanitizerSlowdown;

    /** One post, as its thread and the message thread saw it. */
    struct Record
    {
        std::atomic<int> arrived { 0 };
        std::atomic<int> arrivedOffTheMessageThread { 0 };
        std::atomic<bool> released { false };
        std::atomic<bool> releasedOnTheMessageThread { false };
        bool afterClose = false;   // begun once the close had returned
        bool posted = false;
        bool releasedWhenDropped = false;
    };

    /** Threads that asked the gate whether it is open while a capture was released. */
    struct Askers
    {
        std::mutex mutex;
        std::vector<std::thread> threads;
        std::atomic<int> keptWaiting { 0 };

        void joinAll()
        {
            const std::lock_guard<std::mutex> lock (mutex);

            for (auto& thread : threads)
                thread.join();

            threads.clear();
        }
    };

    /** What an answer holds. Its release may ask the gate from another thread, which must
        get its answer at once: a capture released under the gate's lock would keep it waiting
        (and one that posted again from its destructor would deadlock). */
    struct Capture
    {
        std::shared_ptr<Record> record;
        MessagePostGate* gate = nullptr;
        Askers* askers = nullptr;

        ~Capture()
        {
            record->releasedOnTheMessageThread = juce::MessageManager::existsAndIsCurrentThread();

            if (askers != nullptr)
            {
                auto answered = std::make_shared<std::promise<void>>();
                auto asked = answered->get_future();
                const std::lock_guard<std::mutex> lock (askers->mutex);
                askers->threads.emplace_back ([g = gate, answered]
                {
                    (void) g->isOpen();
                    answered->set_value();
                });

                if (asked.wait_for (std::chrono::milliseconds (askPatienceMs)) != std::future_status::ready)
                    ++askers->keptWaiting;
            }

            record->released = true;
        }
    };
}

// Threads post while the message thread closes the gate: what was taken before the close
// arrives once, on the message thread, even when the close came before it was dispatched;
// everything begun after the close is dropped, its captures released on the posting thread
// before the post returns and outside the gate's lock.
TEST (MessagePostGate, PostsRacingACloseArriveOnceOrAreDroppedAndReleased)
{
    MessagePostGate gate;
    Askers askers;
    constexpr int threadCount = 4;
    constexpr int postsAfterClose = 25;
    // The message loop hands on queued messages until none is left: a poster waits while this
    // many of its own are queued, so that the loop comes back to the test.
    constexpr int mostQueuedEach = 1000;

    std::atomic<bool> closed { false };
    std::atomic<int> taken { 0 };
    std::atomic<int> takenBy[threadCount] {}, arrivedFor[threadCount] {};
    std::vector<std::vector<std::shared_ptr<Record>>> sent (threadCount);
    std::vector<std::thread> posters;

    for (int t = 0; t < threadCount; ++t)
    {
        posters.emplace_back ([&, t]
        {
            int leftAfterClose = postsAfterClose;

            while (leftAfterClose > 0)
            {
                if (! closed.load() && takenBy[t].load() - arrivedFor[t].load() >= mostQueuedEach)
                {
                    std::this_thread::yield();
                    continue;
                }

                auto record = std::make_shared<Record>();
                record->afterClose = closed.load();

                auto capture = std::make_shared<Capture>();
                capture->record = record;
                capture->gate = &gate;

                // The first one after the close asks the gate as it is released.
                if (record->afterClose && leftAfterClose-- == postsAfterClose)
                    capture->askers = &askers;

                record->posted = gate.post ([capture = std::move (capture), arrived = &arrivedFor[t]]
                {
                    ++capture->record->arrived;
                    ++*arrived;

                    if (! juce::MessageManager::existsAndIsCurrentThread())
                        ++capture->record->arrivedOffTheMessageThread;
                });

                if (record->posted)
                {
                    ++taken;
                    ++takenBy[t];
                }
                else
                {
                    record->releasedWhenDropped = record->released.load();
                }

                sent[(size_t) t].push_back (std::move (record));
            }
        });
    }

    // Some arrive while posting is open; more are left queued when it closes, which comes
    // while the threads are still posting.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return taken.load() >= 200; }, patienceMs));
    const int queuedFrom = taken.load();
    const auto queuedBy = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);

    while (taken.load() < queuedFrom + 400 && std::chrono::steady_clock::now() < queuedBy)
        std::this_thread::yield();

    gate.close();
    closed = true;
    EXPECT_FALSE (gate.isOpen());

    for (auto& poster : posters)
        poster.join();

    askers.joinAll();
    const int takenInAll = taken.load();

    ASSERT_TRUE (test::pumpMessagesUntil ([&]
    {
        int arrived = 0;

        for (const auto& count : arrivedFor)
            arrived += count.load();

        return arrived >= takenInAll;
    }, patienceMs));

    // Anything that would arrive late, twice or unasked gets its chance.
    test::pumpMessages (100);

    // Counted, so that a fault shows once with its size rather than once a post.
    int dropped = 0, takenAfterClose = 0, notOnce = 0, droppedButArrived = 0, heldOnAfterDrop = 0;
    int releasedOffTheMessageThread = 0, droppedReleasedThere = 0, ranOffTheMessageThread = 0, neverReleased = 0;

    for (const auto& records : sent)
    {
        for (const auto& record : records)
        {
            takenAfterClose += record->afterClose && record->posted ? 1 : 0;

            if (record->posted)
            {
                notOnce += record->arrived.load() != 1 ? 1 : 0;
                releasedOffTheMessageThread += record->releasedOnTheMessageThread.load() ? 0 : 1;
            }
            else
            {
                ++dropped;
                droppedButArrived += record->arrived.load() != 0 ? 1 : 0;
                heldOnAfterDrop += record->releasedWhenDropped ? 0 : 1;
                droppedReleasedThere += record->releasedOnTheMessageThread.load() ? 1 : 0;
            }

            ranOffTheMessageThread += record->arrivedOffTheMessageThread.load();
            neverReleased += record->released.load() ? 0 : 1;
        }
    }

    EXPECT_EQ (takenAfterClose, 0);
    EXPECT_EQ (notOnce, 0);
    EXPECT_EQ (releasedOffTheMessageThread, 0);
    EXPECT_EQ (droppedButArrived, 0);
    EXPECT_EQ (heldOnAfterDrop, 0);
    EXPECT_EQ (droppedReleasedThere, 0);
    EXPECT_EQ (ranOffTheMessageThread, 0);
    EXPECT_EQ (neverReleased, 0);
    EXPECT_GE (takenInAll, 600);
    EXPECT_GE (dropped, threadCount * postsAfterClose);
    EXPECT_EQ (askers.keptWaiting.load(), 0);
}

namespace
{
    bool waitFor (const std::function<bool()>& condition)   { return test::waitUntil (condition, patienceMs); }

    /** As the program ends: threads keep posting through the program's gate while it is
        closed, and on after the message manager has been deleted. Exits with 0 when every
        post begun after the close was dropped. */
    [[noreturn]] void postWhileTheMessageManagerGoes()
    {
        constexpr int threadCount = 4, postsEachStretch = 100;
        enum Stretch { open, closed, deleted };
        std::atomic<int> stretch { open };
        std::atomic<bool> stop { false };
        std::atomic<int> takenAfterClose { 0 };
        std::atomic<int> posts[3] {};
        std::vector<std::thread> posters;

        for (int t = 0; t < threadCount; ++t)
        {
            posters.emplace_back ([&]
            {
                while (! stop.load())
                {
                    const int now = stretch.load();
                    auto held = std::make_shared<int> (now);

                    if (postToMessageThread ([held] {}) && now != open)
                        ++takenAfterClose;

                    ++posts[now];
                }
            });
        }

        const auto postedSince = [&posts] (int since)
        {
            return [&posts, since] { return posts[since].load() >= threadCount * postsEachStretch; };
        };

        // Not handed on meanwhile: the loop would hand on messages for as long as they come.
        waitFor (postedSince (open));
        closeMessageThreadPosting();
        stretch = closed;
        waitFor (postedSince (closed));

        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
        stretch = deleted;
        waitFor (postedSince (deleted));

        stop = true;

        for (auto& poster : posters)
            poster.join();

        std::exit (takenAfterClose.load() == 0 ? 0 : 1);
    }
}

// In a process of its own, which it ends: the program's message manager goes.
TEST (MessagePostGate, ThePostsOfWorkThatOutlivesTheMessageManagerDoNoHarm)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (postWhileTheMessageManagerGoes(), ::testing::ExitedWithCode (0), "");
}
