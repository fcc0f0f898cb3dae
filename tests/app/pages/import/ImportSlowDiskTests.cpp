#include "app/ProjectSaving.h"
#include "app/pages/import/ImportPageTestSupport.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/WorkerPool.h"
#include "support/SlowDisk.h"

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
    // plays at once, the end comes at once, and the reads end later on their own.
    TEST_F (ImportPageTest, ATakeOnASlowDiskHoldsUpNeitherAnotherTakeNorTheEnd)
    {
        const auto slowFolder = folder ("Slow");
        const auto fastFolder = folder ("Fast");
        const auto slowTake = writeTake (slowFolder.getChildFile ("slow.wav"), 2.0);
        const auto fastTake = writeTake (fastFolder.getChildFile ("fast.wav"), 2.0);
        importPaths ({ slowFolder, fastFolder });
        ASSERT_TRUE (waitForOverview (slowTake));
        ASSERT_TRUE (waitForOverview (fastTake));

        // Shown, the take's spectrogram is read; played, its audition. Both wait.
        test::SlowDisk disk (slowFolder);
        page->showTrack (slowTake.getFullPathName(), idOf (slowTake));
        page->togglePlay();
        ASSERT_TRUE (disk.waitForWaitingReads (2, patienceMs));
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
        EXPECT_TRUE (state->preview.isLoaderRunning()) << "the slow load is abandoned, not ended by force";

        page.reset();
        state.reset();
        EXPECT_EQ (disk.readsServed(), 0) << "the end waited for the slow disk";

        disk.release();
        EXPECT_TRUE (waitForDetachedThreads (patienceMs));
        EXPECT_GT (disk.readsServed(), 0);
    }

    // Twenty takes on a disk that does not answer, each shown and played in turn, as a
    // composer clicks through them. Each leaves its audition and its spectrogram waiting on
    // the disk, but only so many wait: then the take says why it does not play, beside its
    // name, and its spectrogram why there is none, and no thread is started for either.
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

        for (int i = 0; i < takeCount; ++i)
        {
            page->showTrack (takes[i].getFullPathName(), idOf (takes[i]));
            page->togglePlay();

            // Its spectrogram and its audition each wait on the disk, until as many wait as may.
            if (i < WorkerPool::mostStuckThreads)
            {
                ASSERT_TRUE (disk.waitForWaitingReads (2 * (i + 1), patienceMs)) << takes[i].getFileName();
            }
        }

        EXPECT_LE (runningDetachedThreads() - threadsBefore, 10);
        EXPECT_EQ (disk.readsServed(), 0);

        const juce::String sentence = "The disk holding 'Horn 1.wav' does not answer; try again once it does.";
        EXPECT_TRUE (pumpUntil ([this, &sentence] { return page->getFileNameLabel().getText() == "Horn 20.wav: " + sentence; }))
            << page->getFileNameLabel().getText();
        EXPECT_FALSE (page->getSpectrogramView().isAnalysing());
        EXPECT_EQ (page->getSpectrogramView().getUnavailableText(),
                   "Earlier work still waits for a disk that does not answer; try again once it does.");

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
