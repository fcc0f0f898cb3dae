#include "app/pages/review/ReviewPageTestSupport.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"
#include "support/SlowDisk.h"
#include "ui/TextFitChecks.h"
#include "ui/UiTestSupport.h"

namespace korvid::ui::reviewtest
{
    namespace
    {
        // Only a failure ever waits this long.
        constexpr int patienceMs = 60000 * test::sanitizerSlowdown;
    }

    class ReviewSlowDiskTest : public ReviewPageTest
    {
    protected:
        /** The player shows the state of a load: its words or its percentage. */
        bool playerSpeaksForALoad()
        {
            auto& player = page->getPlayer();
            return player.isVisible() && player.isLoading()
                   && (player.getLoadingText() != WaveformView::readingText || player.getProgressPercent() >= 0.0);
        }

        testsupport::ScopedAppLookAndFeel look;
    };

    // The mix of a cue on a share that stops answering once the files' headers are read,
    // pressed again and again as a composer does while nothing plays, with a track selected
    // whose waveform waits on the share too. A stopped load leaves the player; once Mix is
    // refused, the sentence saying why reads whole, in the smallest window too, and the player
    // says nothing of the loads that were dropped. Once the share answers, the mix plays and
    // the player has its room back.
    TEST_F (ReviewSlowDiskTest, AStoppedOrRefusedMixLeavesThePlayerAndItsSentenceReadsWhole)
    {
        useSchema();
        const auto share = folder ("1M01 Main Titles");
        const auto ids = importTakes (share, { "1M01 Main Titles horn section.wav", "1M01 Main Titles horn solo.wav" }, 120.0);
        tick();

        // Two minutes of each take: the share answers their first megabyte of four.
        test::SlowDisk disk (share);
        disk.answerFirstBytes (1 << 20);
        page->selectTracks ({ ids[0] });
        tick();
        ASSERT_TRUE (pumpUntil ([&] { return disk.readsStarted() > 0; }, patienceMs)) << "the waveform is read from the share";

        // The mix waits behind the waveform's read of the same take: the player says so.
        page->auditionMix();
        tick();
        ASSERT_TRUE (state->preview.loading.load());
        ASSERT_TRUE (page->getPlayer().isLoading());
        EXPECT_EQ (page->getPlayer().getLoadingText(), "Preparing the mix");

        // Stopped while it waits: the player reads the selected track again, and says only that.
        page->auditionMix();
        tick();
        EXPECT_FALSE (state->preview.isCurrent (page->mixKey()));
        EXPECT_FALSE (playerSpeaksForALoad()) << page->getPlayer().getLoadingText();

        // Pressed again: once the share has left a read of the take unanswered for seconds,
        // the mix is refused, naming a file of the take.
        page->auditionMix();
        ASSERT_TRUE (pumpUntil ([&] { return state->preview.getFailure (page->mixKey()).isNotEmpty(); }, patienceMs));

        const auto sentence = state->preview.getFailure (page->mixKey());
        ASSERT_TRUE (sentence.startsWith ("The disk holding '1M01 Main Titles horn s")) << sentence;
        tick();
        EXPECT_EQ (page->getAuditionLabel().getText(), sentence);
        EXPECT_EQ (page->getAuditionLabel().getTooltip(), sentence);

        // The usual page, the smallest window's, and that less the frame of a window manager.
        for (const int width : { pageWidth, 1100, 1090 })
        {
            SCOPED_TRACE (width);
            page->setSize (width, pageHeight);
            tick();

            auto& label = page->getAuditionLabel();
            EXPECT_TRUE (testsupport::labelShowsWhole (label)) << label.getBounds().toString();
            EXPECT_LE (label.getRight(), page->getExpandButton().getX());
            EXPECT_GE (label.getX(), page->getMixBox().getRight());
            EXPECT_FALSE (playerSpeaksForALoad()) << page->getPlayer().getLoadingText();

            if (page->getPlayer().isVisible())
            {
                EXPECT_LE (page->getPlayer().getRight(), label.getX());
            }
        }

        // The share answers: the abandoned loads end on their own, and the mix plays beside
        // the player at its usual size.
        disk.release();
        ASSERT_TRUE (pumpUntil ([&]
        {
            return ! state->preview.isLoaderRunning()
                && firstUnansweredFile ({ share.getChildFile ("1M01 Main Titles horn section.wav"),
                                          share.getChildFile ("1M01 Main Titles horn solo.wav") }) == juce::File();
        }, patienceMs));
        page->auditionMix();
        ASSERT_TRUE (waitForEngine());
        tick();
        EXPECT_TRUE (state->preview.playing.load()) << state->preview.getStatus() << " / " << state->preview.getCurrentKey();
        EXPECT_TRUE (page->getAuditionLabel().getTooltip().isEmpty()) << page->getAuditionLabel().getTooltip();
        EXPECT_TRUE (page->getPlayer().isVisible());
        EXPECT_LE (page->getAuditionLabel().getWidth(), 240);

        page.reset();
        state.reset();
        EXPECT_TRUE (waitForDetachedThreads (patienceMs));
    }
}
