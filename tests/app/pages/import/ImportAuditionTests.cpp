#include "app/pages/import/ImportPageTestSupport.h"
#include "support/SlowDisk.h"

#include <atomic>
#include <thread>
#include <vector>

namespace korvid::ui::importtest
{
    namespace
    {
        constexpr double tolerance = 1.0e-9;

        /** Every processor kept busy while it lives, as on a machine that builds and tests
            beside the program. */
        class BusyMachine
        {
        public:
            BusyMachine()
            {
                for (int i = 0; i < juce::jmax (2, juce::SystemStats::getNumCpus()); ++i)
                    threads.emplace_back ([this]
                    {
                        auto x = 1.0;

                        while (! done.load (std::memory_order_relaxed))
                            x = x * 1.0000001 + 1.0e-9;

                        sink = x;
                    });
            }

            ~BusyMachine()
            {
                done = true;

                for (auto& thread : threads)
                    thread.join();
            }

        private:
            std::atomic<bool> done { false };
            std::atomic<double> sink { 0.0 };
            std::vector<std::thread> threads;
        };
    }

    TEST_F (ImportPageTest, PlayingUsesTheTrackKeyAndStartsAtTheFirstSound)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("late.wav"), 6.0, 3.0);
        importPaths ({ dir });
        const auto id = idOf (file);

        // Without an overview yet the start is the top of the file.
        page->showTrack (file.getFullPathName(), id);
        EXPECT_EQ (page->getTrackPreviewKey(), "track:" + id);
        EXPECT_DOUBLE_EQ (page->firstSoundFraction(), 0.0);

        ASSERT_TRUE (waitForOverview (file));
        page->refreshWaveform();
        page->togglePlay();
        ASSERT_TRUE (waitForEngine());

        EXPECT_TRUE (state->preview.isCurrent ("track:" + id));
        EXPECT_NEAR (state->preview.getPositionSeconds(), 2.95, 0.02);
        page->updateTransport();
        EXPECT_TRUE (page->getTransportButton().isPlaying());
        EXPECT_TRUE (page->getTimeLabel().getText().endsWith (" / 0:06.0")) << page->getTimeLabel().getText();

        // The same key again stops it.
        page->togglePlay();
        EXPECT_FALSE (state->preview.isCurrent ("track:" + id) && state->preview.playing.load());

        // Jump silence off: from the top.
        page->getJumpSilenceToggle().setToggleState (false, juce::dontSendNotification);
        page->togglePlay();
        ASSERT_TRUE (waitForEngine());
        EXPECT_NEAR (state->preview.getPositionSeconds(), 0.0, 0.001);
    }

    TEST_F (ImportPageTest, AClickSeeksWhilePlayingAndStartsWhileStopped)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("take.wav"), 10.0);
        importPaths ({ dir });
        page->showTrack (file.getFullPathName(), idOf (file));
        ASSERT_TRUE (waitForOverview (file));
        page->refreshWaveform();

        page->getWaveformView().onSeek (0.5);
        ASSERT_TRUE (waitForEngine());
        EXPECT_NEAR (state->preview.getPositionSeconds(), 5.0, 0.01);
        EXPECT_TRUE (state->preview.playing.load());

        page->getSpectrogramView().onSeek (0.25);
        ASSERT_TRUE (waitForEngine());
        renderBlock();
        EXPECT_NEAR (state->preview.getPlayFraction(), 0.25, 0.01);

        // Another page taking the engine: this one no longer shows its track playing.
        state->preview.play ({ file }, 48000.0, "other", "mix:elsewhere");
        ASSERT_TRUE (waitForEngine());
        page->updateTransport();
        EXPECT_FALSE (page->getTransportButton().isPlaying());
        EXPECT_LT (page->getWaveformView().getPlayheadFraction(), 0.0);
    }

    TEST_F (ImportPageTest, WithoutAnOutputDeviceAuditionSaysSoAndAutoplayStaysSilent)
    {
        build (PreviewEngine::OutputMode::none);
        const auto ids = importTakes ("Cue", { "a.wav" });

        page->togglePlay();
        EXPECT_TRUE (dialogs->asked.empty()) << "nothing shown, nothing to say";

        page->getAutoplayToggle().setToggleState (true, juce::dontSendNotification);
        page->selectTracks (ids);
        EXPECT_TRUE (dialogs->asked.empty());

        page->togglePlay();
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "No audio output");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (lastQuestion()->message.startsWith (
            "Velvane could not open an audio device, so auditioning is unavailable.\n\n"));
    }

    TEST_F (ImportPageTest, AutoplayPlaysTheSelectedTrackAtOnce)
    {
        const auto ids = importTakes ("Cue", { "a.wav", "b.wav" });
        page->getAutoplayToggle().triggerClick();
        pump();
        EXPECT_TRUE (state->settings->getBoolValue ("importAutoplay", false));

        page->selectTracks ({ ids[1] });
        EXPECT_EQ (state->preview.getCurrentKey(), "track:" + ids[1]);
        ASSERT_TRUE (waitForEngine());
    }

    // A take removed while shown stays shown; imported again it is another track at the same
    // path, and selecting it must show that track, or splitting, renaming and playing would
    // act on the one that is gone.
    TEST_F (ImportPageTest, ATakeImportedAgainAtTheShownPathIsShownAsTheNewTrack)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Brass.wav"), 4.0);
        importPaths ({ dir });
        const auto oldId = idOf (file);
        page->selectTracks ({ oldId });
        ASSERT_EQ (page->getCurrentTrackId(), oldId);

        page->removeSelectedTracks();
        ASSERT_EQ (track (oldId), nullptr);
        EXPECT_EQ (page->getCurrentTrackId(), oldId) << "a removed take stays shown";
        page->togglePlay();
        ASSERT_TRUE (waitForEngine());
        EXPECT_TRUE (state->preview.isCurrent ("track:" + oldId));
        EXPECT_GT (testing::loudestOfPreviewBlocks (state->preview), 0.1f) << "and playable";
        state->preview.stop();

        importPaths ({ dir });
        const auto newId = idOf (file);
        ASSERT_TRUE (newId.isNotEmpty());
        ASSERT_NE (newId, oldId);

        page->selectTracks ({ newId });
        EXPECT_EQ (page->getCurrentTrackId(), newId);
        EXPECT_EQ (page->getCurrentPath(), file.getFullPathName());
        EXPECT_EQ (page->getTrackPreviewKey(), "track:" + newId);
        EXPECT_NEAR (page->getWaveformView().getDurationSeconds(), 4.0, 0.001);

        // The S key offers the split of the new track.
        page->getWaveformView().setHoverFraction (0.5);
        EXPECT_TRUE (page->keyPressed (juce::KeyPress ('s')));
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "Split this stem");
        EXPECT_EQ (lastQuestion()->initialText, "Brass 2");
        page->getWaveformView().setHoverFraction (-1.0);

        // Renamed from the track menu: the panel follows the file to its new name.
        dialogs->texts.push_back (juce::String ("Trumpets"));
        page->assignMenuItemChosen (ImportPage::renameFileId, page->takeAssignMenuContext());
        const auto renamed = dir.getChildFile ("Trumpets.wav");
        ASSERT_TRUE (renamed.existsAsFile());
        EXPECT_FALSE (file.exists());
        EXPECT_EQ (page->getCurrentTrackId(), newId);
        EXPECT_EQ (page->getCurrentPath(), renamed.getFullPathName());
        EXPECT_EQ (page->getFileNameLabel().getText(), "Trumpets.wav");

        // Play sounds the renamed file.
        page->togglePlay();
        ASSERT_TRUE (waitForEngine());
        EXPECT_TRUE (state->preview.isCurrent ("track:" + newId));
        EXPECT_TRUE (state->preview.playing.load());
        EXPECT_GT (testing::loudestOfPreviewBlocks (state->preview), 0.1f);
        page->updateTransport();
        EXPECT_TRUE (page->getTransportButton().isPlaying());
    }

    TEST_F (ImportPageTest, ZoomKeepsTheAnchorAndStaysInsideTheFile)
    {
        const auto ids = importTakes ("Cue", { "a.wav" }, 4.0);
        page->selectTracks (ids);

        struct Step
        {
            double factor, anchor;
            double start, end;
        };

        const Step steps[] = {
            { 0.5, 0.5, 0.25, 0.75 },
            { 0.5, 0.5, 0.375, 0.625 },
            { 0.5, 0.5, 0.4375, 0.5625 },
            { 0.01, 0.5, 0.495, 0.505 },          // stops at a hundredth of the file
            { 1000.0, 0.5, 0.0, 1.0 },            // and at the whole file
        };

        for (const auto& step : steps)
        {
            page->zoomBy (step.factor, step.anchor);
            EXPECT_NEAR (page->getVisibleRange().x, step.start, tolerance);
            EXPECT_NEAR (page->getVisibleRange().y, step.end, tolerance);
        }

        EXPECT_FALSE (page->getWholeFileButton().isEnabled());

        // The wheel keeps the point under the mouse where it is.
        page->getWaveformView().onWheel (1.0f, 0.25);
        const auto range = page->getVisibleRange();
        EXPECT_NEAR (range.y - range.x, 0.8, tolerance);
        EXPECT_NEAR (range.x + 0.25 * (range.y - range.x), 0.25, tolerance);
        EXPECT_TRUE (page->getWholeFileButton().isEnabled());

        // At the end of the file the range is pushed back inside.
        page->setVisibleRange (0.9, 1.2);
        EXPECT_NEAR (page->getVisibleRange().x, 0.7, tolerance);
        EXPECT_NEAR (page->getVisibleRange().y, 1.0, tolerance);

        page->getWaveformView().onWheel (0.0f, 0.5);
        EXPECT_NEAR (page->getVisibleRange().x, 0.7, tolerance);

        page->getWholeFileButton().triggerClick();
        pump();
        EXPECT_NEAR (page->getVisibleRange().x, 0.0, tolerance);
        EXPECT_NEAR (page->getVisibleRange().y, 1.0, tolerance);
    }

    TEST_F (ImportPageTest, TwoZoomStepsInQuickSuccessionStartOneAnalysisAfterTheyRest)
    {
        const auto ids = importTakes ("Cue", { "a.wav" }, 4.0);
        page->selectTracks (ids);
        ASSERT_TRUE (waitForSpectrogram());
        ASSERT_FALSE (page->getWholeFileSpectrogram().magnitudes.empty());

        // The second step must come while the first still settles. On a loaded machine the
        // moment between them can outlast the settling time (the framework's timers may also
        // come early): that pair is not quick, so its analysis is let finish and the pair is
        // tried again from the whole file.
        int before = 0;
        bool secondCameWhileSettling = false;

        for (int attempt = 0; attempt < 20 && ! secondCameWhileSettling; ++attempt)
        {
            page->setVisibleRange (0.0, 1.0);
            before = page->getGeneration();
            page->zoomBy (0.5, 0.5);
            ASSERT_TRUE (page->isZoomSettling());
            pump (50);

            if (page->getGeneration() == before && page->isZoomSettling())
            {
                page->zoomBy (0.5, 0.5);
                secondCameWhileSettling = true;
            }
            else
            {
                ASSERT_TRUE (waitForSpectrogram());
            }
        }

        ASSERT_TRUE (secondCameWhileSettling) << "no second step came while the first settled";
        EXPECT_EQ (page->getGeneration(), before);
        EXPECT_TRUE (page->isZoomSettling());

        ASSERT_TRUE (pumpUntil ([&] { return page->getGeneration() != before; }));
        EXPECT_EQ (page->getGeneration(), before + 1);
        EXPECT_NEAR (page->getAnalysedRange().x, 0.375, tolerance);
        ASSERT_TRUE (waitForSpectrogram());
        EXPECT_EQ (page->getGeneration(), before + 1) << "one analysis for both steps";
        EXPECT_FALSE (page->isZoomSettling());
        EXPECT_NEAR (page->getSpectrogramView().getDataStart(), 0.375, tolerance);
        EXPECT_NEAR (page->getWaveformView().getDataStart(), 0.375, tolerance);

        // Back to the whole file: the kept picture at once, no job.
        page->setVisibleRange (0.0, 1.0);
        EXPECT_FALSE (page->isZoomSettling());
        EXPECT_EQ (page->getSpectrogramJobCount(), 0);
        EXPECT_FALSE (page->getSpectrogramView().isAnalysing());
        EXPECT_EQ (page->getSpectrogramView().getSpectrogram().numFrames, page->getWholeFileSpectrogram().numFrames);
        EXPECT_DOUBLE_EQ (page->getWaveformView().getDataStart(), 0.0);
        EXPECT_DOUBLE_EQ (page->getWaveformView().getDataEnd(), 1.0);
    }

    // A cue of 24 takes of 60 s on a local drive that answers every read, but only after a
    // while, as one busy with other work does, Autoplay on: the composer holds the down arrow
    // through them, a selection every 20, 40 or 80 ms, on a busy machine. Each selection
    // starts an audition and a spectrogram that the next one abandons while they still read,
    // and that take several selections to end: none is refused, nothing says that a disk does
    // not answer, and the last take selected plays, with its spectrogram.
    TEST_F (ImportPageTest, HoldingTheDownArrowWithAutoplayOnADiskThatAnswersRefusesNothing)
    {
        constexpr int takeCount = 24, selections = 144;
        const auto dir = folder ("Cue");
        juce::Array<juce::File> takes;

        for (int i = 1; i <= takeCount; ++i)
            takes.add (writeTake (dir.getChildFile (juce::String::formatted ("take%02d.wav", i)), 60.0));

        importPaths ({ dir });

        for (const auto& take : takes)
            ASSERT_TRUE (waitForOverview (take));

        page->getAutoplayToggle().triggerClick();
        pump();

        auto& table = page->getTrackTable();
        const BusyMachine busy;
        juce::StringArray said;

        const auto lookForRefusals = [&]
        {
            const auto name = page->getFileNameLabel().getText();
            const auto failure = state->preview.getFailure (state->preview.getCurrentKey());
            const auto unavailable = page->getSpectrogramView().getUnavailableText();

            if (name.contains (": ") || failure.isNotEmpty() || unavailable.isNotEmpty())
                said.addIfNotAlreadyThere (name + " | " + failure + " | " + unavailable);
        };

        struct Case
        {
            int paceMs;   // between two selections
            int readMs;   // the drive takes to answer a read
        };

        for (const auto& c : { Case { 20, 100 }, Case { 40, 200 }, Case { 80, 400 } })
        {
            const int paceMs = c.paceMs;
            SCOPED_TRACE ("a selection every " + juce::String (paceMs) + " ms, a read answered after "
                          + juce::String (c.readMs) + " ms");
            const test::SlowDisk busyDrive (dir, c.readMs);
            table.selectRow (0);

            for (int i = 1; i < selections; ++i)
            {
                const bool atTheEnd = table.getLastRowSelected() == takeCount - 1;
                table.keyPressed (juce::KeyPress (atTheEnd ? juce::KeyPress::homeKey : juce::KeyPress::downKey));
                const auto next = juce::Time::getMillisecondCounterHiRes() + paceMs;

                while (juce::Time::getMillisecondCounterHiRes() < next)
                {
                    pump (5);
                    lookForRefusals();
                }
            }

            const auto lastKey = "track:" + page->getRows()[(size_t) table.getLastRowSelected()];
            EXPECT_EQ (state->preview.getCurrentKey(), lastKey);

            ASSERT_TRUE (pumpUntil ([&]
            {
                lookForRefusals();
                return ! state->preview.loading.load() && ! page->getSpectrogramView().isAnalysing();
            }, 60000 * test::sanitizerSlowdown));

            EXPECT_TRUE (state->preview.isCurrent (lastKey));
            EXPECT_TRUE (state->preview.playing.load());
            EXPECT_EQ (state->preview.getStatus(), "Playing");
            EXPECT_FALSE (page->getSpectrogramView().getSpectrogram().magnitudes.empty());
            EXPECT_TRUE (said.isEmpty()) << said.joinIntoString ("\n");
            said.clear();
            state->preview.stop();
        }
    }
}
