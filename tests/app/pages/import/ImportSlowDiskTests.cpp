#include "app/ProjectSaving.h"
#include "app/pages/import/ImportPageTestSupport.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"
#include "support/ReadOnAThreadOfItsOwn.h"
#include "support/SlowDisk.h"

#include <optional>

namespace korvid::ui::importtest
{
    namespace
    {
        // Only a failure ever waits this long.
        constexpr int patienceMs = 60000 * test::sanitizerSlowdown;
    }

    // A take on a disk that does not answer (a drive spinning up): the composer plays it, then
    // another take meanwhile, then closes the page and the application state while its reads
    // still wait. Nothing waits for the disk and nothing is stopped by force: the other take
    // plays as soon as the slow read counts as unanswered, the end comes at once, and the
    // reads end later on their own.
    TEST_F (ImportPageTest, ATakeOnASlowDiskHoldsUpNeitherAnotherTakeNorTheEnd)
    {
        const auto slowFolder = folder ("Slow");
        const auto fastFolder = folder ("Fast");
        const auto slowTake = writeTake (slowFolder.getChildFile ("slow.wav"), 2.0);
        const auto fastTake = writeTake (fastFolder.getChildFile ("fast.wav"), 2.0);
        importPaths ({ slowFolder, fastFolder });
        ASSERT_TRUE (waitForOverview (slowTake));
        ASSERT_TRUE (waitForOverview (fastTake));

        // Shown, the take's spectrogram is read; played, its audition. One waits on the disk,
        // the other behind it.
        test::SlowDisk disk (slowFolder);
        page->showTrack (slowTake.getFullPathName(), idOf (slowTake));
        page->togglePlay();
        ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));
        EXPECT_TRUE (state->preview.loading.load());

        page->showTrack (fastTake.getFullPathName(), idOf (fastTake));
        page->togglePlay();
        ASSERT_TRUE (pumpUntil ([this] { return ! state->preview.loading.load(); }, patienceMs));

        EXPECT_TRUE (state->preview.isCurrent ("track:" + idOf (fastTake)));
        EXPECT_TRUE (state->preview.playing.load());
        EXPECT_EQ (state->preview.getStatus(), "Playing");

        // The other take's spectrogram does not wait behind the slow one either.
        ASSERT_TRUE (waitForSpectrogram());
        EXPECT_FALSE (page->getSpectrogramView().getSpectrogram().magnitudes.empty());
        EXPECT_EQ (disk.readsServed(), 0) << "the other take waited for the slow disk";
        EXPECT_TRUE (disk.waitForAWaitingRead (0)) << "the slow read is abandoned, not ended by force";

        page.reset();
        state.reset();
        EXPECT_EQ (disk.readsServed(), 0) << "the end waited for the slow disk";

        disk.release();
        EXPECT_TRUE (waitForDetachedThreads (patienceMs));
        EXPECT_GT (disk.readsServed(), 0);
    }

    // Twenty takes on a disk that does not answer, each shown and played in turn, as a
    // composer clicks through them. The first take's reads wait on the disk; the takes after
    // it wait their turn without a thread, and only once those reads have gone unanswered too
    // long does the take shown then start: its reads wait too. The last take says why it does
    // not play, beside its name, naming its own file, and its spectrogram why there is none.
    TEST_F (ImportPageTest, TakesClickedThroughOnADiskThatDoesNotAnswerLeaveFewThreadsAndSaySo)
    {
        constexpr int takeCount = 20;
        const auto slowFolder = folder ("Share");
        juce::Array<juce::File> takes;

        for (int i = 1; i <= takeCount; ++i)
            takes.add (writeTake (slowFolder.getChildFile ("Horn " + juce::String (i) + ".wav"), 2.0));

        importPaths ({ slowFolder });

        for (const auto& take : takes)
            ASSERT_TRUE (waitForOverview (take));

        const int threadsBefore = runningDetachedThreads();
        test::SlowDisk disk (slowFolder);
        const auto clicksBegan = juce::Time::getMillisecondCounter();

        for (int i = 0; i < takeCount; ++i)
        {
            page->showTrack (takes[i].getFullPathName(), idOf (takes[i]));
            page->togglePlay();

            if (i == 0)
            {
                ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));
            }
        }

        // The audition and the spectrogram each start one read on the disk at first, and one
        // more in each stretch of the limit the clicks take (on a slow build they may take
        // several), and the last take's.
        const auto clickingMs = (int) (juce::Time::getMillisecondCounter() - clicksBegan);
        const int mostReads = 2 * (2 + clickingMs / unansweredReadMs);

        const juce::String sentence = "The disk holding 'Horn 20.wav' does not answer; try again once it does.";
        EXPECT_TRUE (pumpUntil ([this, &sentence] { return page->getFileNameLabel().getText() == "Horn 20.wav: " + sentence; },
                                patienceMs))
            << page->getFileNameLabel().getText();
        EXPECT_TRUE (pumpUntil ([this] { return ! page->getSpectrogramView().isAnalysing(); }, patienceMs));
        EXPECT_EQ (page->getSpectrogramView().getUnavailableText(), sentence);

        EXPECT_LE (disk.readsStarted(), mostReads);
        EXPECT_LE (runningDetachedThreads() - threadsBefore, 10);
        EXPECT_EQ (disk.readsServed(), 0);

        // The disk answers: what waited ends on its own, and the take plays.
        disk.release();
        ASSERT_TRUE (pumpUntil ([this] { return ! state->preview.isLoaderRunning(); }, patienceMs));
        page->togglePlay();
        ASSERT_TRUE (waitForEngine());
        EXPECT_EQ (state->preview.getStatus(), "Playing");
        EXPECT_TRUE (pumpUntil ([this] { return page->getFileNameLabel().getText() == "Horn 20.wav"; }));

        page.reset();
        state.reset();
        EXPECT_TRUE (waitForDetachedThreads (patienceMs));
    }

    // Add folder lists a take on a share that stalls (a hiccup, a drive spinning up), with
    // nobody else reading it, and with another reader (what the composer clicked) left waiting
    // on it past the limit: the import is never refused for it. It waits as long as the disk
    // takes, says which disk it waits on, and lists the take as readable once it answers.
    TEST_F (ImportPageTest, AddFolderWaitsOutAStallOfItsDiskWhoeverElseWaitsOnIt)
    {
        for (const bool anotherReader : { false, true })
        {
            SCOPED_TRACE (anotherReader ? "another reader waits on the take" : "nobody else reads it");
            const auto share = folder (anotherReader ? "Share B" : "Share A");
            const auto take = writeTake (share.getChildFile ("Strings.wav"), 1.0);
            // Declared first, so that a failure lets the disk go before the reader is joined.
            std::optional<test::ReadOnAThreadOfItsOwn> other;
            auto disk = std::make_unique<test::SlowDisk> (share);

            if (anotherReader)
            {
                other.emplace (take);
                ASSERT_TRUE (pumpUntil ([&] { return isReadUnanswered (take); }, patienceMs));
            }

            page->importPaths ({ share });
            ASSERT_TRUE (pumpUntil ([&] { return state->sessionJobs.diskWaitText() == waitingForDiskSentence (take); },
                                    patienceMs))
                << state->sessionJobs.diskWaitText();
            EXPECT_TRUE (page->isImporting());

            disk->release();
            waitForImports();
            other.reset();

            disk.reset();
            const auto* track = state->session.findTrack (idOf (take));
            ASSERT_NE (track, nullptr);
            EXPECT_TRUE (track->isUsable()) << track->error;
            EXPECT_EQ (state->sessionJobs.diskWaitText(), juce::String());
        }
    }

    // A project opened from a share that stops answering while its takes are read: the page
    // says, where the list is, that the project is being opened, in place of the empty list's
    // hint or before the counts of the list it is about to replace, and no longer once it has
    // opened.
    TEST_F (ImportPageTest, AProjectOnItsWayIsSaidWhereTheListIs)
    {
        const auto share = folder ("Share");
        writeTake (share.getChildFile ("Horn 1.wav"), 1.0);
        writeTake (share.getChildFile ("Horn 2.wav"), 1.0);
        importPaths ({ share });
        const auto project = root.getChildFile ("Film Score.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;

        const auto local = folder ("Local");
        writeTake (local.getChildFile ("Strings.wav"), 1.0);
        const juce::String saying = "Opening the project 'Film Score'...";

        for (const bool listHoldsTracks : { false, true })
        {
            SCOPED_TRACE (listHoldsTracks ? "over the list of another project" : "over an empty list");
            state->session.clear();

            if (listHoldsTracks)
                importPaths ({ local });

            pump();
            EXPECT_EQ (page->getDropHintLabel().getText(), ImportPage::dropHint);
            const auto countsBefore = page->getStatusLabel().getText();

            test::SlowDisk disk (share);
            bool opened = false;
            state->openProject (project, [&] (bool ok, const juce::String&, const ProjectOpenNotes&) { opened = ok; });
            ASSERT_TRUE (pumpUntil ([&] { return disk.readsStarted() > 0; }, patienceMs)) << "the open reads the takes on the share";
            EXPECT_TRUE (pumpUntil ([&] { return page->getDropHintLabel().getText() == saying
                                                 || page->getStatusLabel().getText().startsWith (saying); }));

            if (listHoldsTracks)
            {
                EXPECT_EQ (page->getStatusLabel().getText(), saying + "   " + countsBefore);
                EXPECT_FALSE (page->getDropHintLabel().isVisible());
            }
            else
            {
                EXPECT_EQ (page->getDropHintLabel().getText(), saying);
                EXPECT_TRUE (page->getDropHintLabel().isVisible());
                EXPECT_EQ (page->getStatusLabel().getText(), countsBefore);
            }

            // The share answers: the project's takes are listed, and nothing says it opens.
            disk.release();
            ASSERT_TRUE (pumpUntil ([&] { return opened; }, patienceMs));
            pump();
            EXPECT_TRUE (page->getStatusLabel().getText().startsWith ("2 track(s)")) << page->getStatusLabel().getText();
            EXPECT_EQ (page->getDropHintLabel().getText(), ImportPage::dropHint);
            EXPECT_FALSE (page->getDropHintLabel().isVisible());
        }
    }
}
