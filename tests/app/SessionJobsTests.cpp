#include "app/SessionJobs.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace korvid::ui
{
namespace
{
    /** Work held on its thread until let go, whatever stop is asked: a read or a move that
        waits for a disk that does not answer. */
    struct HeldWork
    {
        std::atomic<bool> started { false };
        std::atomic<bool> released { false };
        std::atomic<bool> ended { false };

        SessionJobs::Work work()
        {
            return [this] (const CancelTest&) -> SessionJobs::Answer
            {
                started = true;

                while (! released.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));

                ended = true;
                return {};
            };
        }

        bool waitUntilStarted() const
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30 * test::sanitizerSlowdown);

            while (! started.load())
            {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return true;
        }

        /** Lets the work go, from a thread of its own, a moment from now. */
        void releaseSoon()
        {
            std::thread ([this]
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                released = true;
            }).detach();
        }

        /** Lets it go and waits until it has ended, so that it outlives nothing it uses. */
        void finish()
        {
            released = true;

            while (! ended.load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    };
}

// The end of the jobs (the program closing) leaves work that only reads behind at once, on the
// worker and beside it; work that changes files is waited for, unless the composer chose to quit
// without it. Work that changes files and had not begun is dropped without holding anything up.
TEST (SessionJobs, TheEndWaitsOnlyForWorkThatChangesFiles)
{
    enum class Kind { reads, readsBeside, changesFiles, changesFilesLetGo, changesFilesQueued };

    struct Case
    {
        const char* name;
        Kind kind;
        bool waited;
    };

    const Case cases[] = {
        { "an import or a project being read", Kind::reads, false },
        { "the judgement of a project's document", Kind::readsBeside, false },
        { "a split", Kind::changesFiles, true },
        { "a split, quit anyway", Kind::changesFilesLetGo, false },
        { "a split not yet begun", Kind::changesFilesQueued, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto held = std::make_unique<HeldWork>();
        auto queued = std::make_unique<HeldWork>();
        auto jobs = std::make_unique<SessionJobs>();

        switch (c.kind)
        {
            case Kind::reads:
                jobs->start ("Waiting for the import to finish.", held->work());
                break;
            case Kind::readsBeside:
                jobs->startBeside ("Waiting for the project 'A' to open.", held->work());
                break;
            case Kind::changesFiles:
            case Kind::changesFilesLetGo:
                jobs->start ("Waiting for the split of 'A.wav' to finish.", held->work(), false,
                             SessionJobs::Disk::changesFiles);
                break;
            case Kind::changesFilesQueued:
                jobs->start ("Waiting for the import to finish.", held->work());
                jobs->start ("Waiting for the split of 'A.wav' to finish.", queued->work(), false,
                             SessionJobs::Disk::changesFiles);
                break;
        }

        ASSERT_TRUE (held->waitUntilStarted());

        if (c.kind == Kind::changesFilesLetGo)
            jobs->quitWithoutFileWork();

        // Were the end to wait for work it should leave, it would wait here until the release.
        if (c.waited)
            held->releaseSoon();

        jobs.reset();

        EXPECT_EQ (held->ended.load(), c.waited);
        EXPECT_FALSE (queued->started.load());
        held->finish();
    }
}

// Whoever waits for the files to settle hears of it as soon as the work is through, even while
// its answer still waits behind the judgement of a project's document.
TEST (SessionJobs, TheEndOfWorkThatChangesFilesIsToldBeforeItsAnswerRuns)
{
    struct Counter : SessionJobs::Listener
    {
        void sessionJobsChanged() override   { ++calls; }
        int calls = 0;
    };

    SessionJobs jobs;
    Counter counter;
    jobs.listeners.add (&counter);

    HeldWork judgement, import, split;
    jobs.startBeside ("Waiting for the project 'A' to open.", judgement.work());
    jobs.start ("Waiting for the import to finish.", import.work());
    const auto splitJob = jobs.start ("Waiting for the split of 'A.wav' to finish.", split.work(), false,
                                      SessionJobs::Disk::changesFiles);
    const auto reading = jobs.start ("Waiting for the import to finish.", [] (const CancelTest&) -> SessionJobs::Answer { return {}; });

    // Queued behind an import, the split has changed nothing yet: nothing waits for it.
    ASSERT_TRUE (import.waitUntilStarted());
    EXPECT_FALSE (jobs.isChangingFiles());
    import.released = true;

    ASSERT_TRUE (judgement.waitUntilStarted());
    ASSERT_TRUE (split.waitUntilStarted());
    EXPECT_TRUE (jobs.isChangingFiles());
    EXPECT_EQ (jobs.changingFilesWaitText(), "Waiting for the split of 'A.wav' to finish.");
    EXPECT_EQ (jobs.waitText(), "Waiting for the project 'A' to open.");

    const auto callsBefore = counter.calls;
    split.released = true;
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! jobs.isChangingFiles(); }, 30000 * test::sanitizerSlowdown));

    EXPECT_GT (counter.calls, callsBefore);
    EXPECT_EQ (jobs.changingFilesWaitText(), juce::String());
    EXPECT_TRUE (jobs.isRunning (splitJob)) << "its answer waits for the judgement";
    EXPECT_TRUE (jobs.isRunning (reading));

    judgement.released = true;
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! jobs.isBusy(); }, 30000 * test::sanitizerSlowdown));
    jobs.listeners.remove (&counter);
}
}
