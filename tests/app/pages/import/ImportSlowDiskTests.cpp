#include "app/pages/import/ImportPageTestSupport.h"
#include "core/platform/DetachedThreads.h"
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
}
