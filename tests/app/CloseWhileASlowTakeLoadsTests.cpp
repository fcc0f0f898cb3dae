#include "app/MainTestSupport.h"
#include "app/VelvaneApplication.h"
#include "app/pages/import/ImportPage.h"
#include "core/audio/AudioFormats.h"
#include "support/MessageLoop.h"
#include "support/SlowDisk.h"

#include <cstdlib>

namespace korvid::ui
{
namespace
{
    bool writeTake (const juce::File& file, double seconds)
    {
        juce::AudioBuffer<float> samples (1, (int) (seconds * 48000.0));

        for (int i = 0; i < samples.getNumSamples(); ++i)
            samples.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    /** Run in a process of its own, as the program runs: the application built, a take listed
        and played from a disk whose every read then takes 9 s, while its waveform is read
        anew, the window closed with its close button, the message loop run until it ends,
        the application shut down, and the process ended as a program ends, through its
        statics. Exits with 0 when the close came before any of those reads was served. */
    [[noreturn]] void closeWhileATakeLoads (const juce::File& take)
    {
        auto application = maintest::startProgramHere (90);
        maintest::pump (200);

        auto* window = application->getMainWindow();
        auto* main = window != nullptr ? window->getMainComponent() : nullptr;

        if (main == nullptr)
            std::_Exit (4);

        auto& state = main->getAppState();
        auto* importPage = main->getImportPage();
        importPage->importPaths ({ take.getParentDirectory() });

        if (! test::pumpMessagesUntil ([&] { return ! importPage->isImporting() && state.session.getTracks().size() == 1; },
                                       30000 * test::sanitizerSlowdown))
            std::_Exit (5);

        // Never destroyed: the reads still wait for it when the process ends.
        auto* disk = new test::SlowDisk (take.getParentDirectory(), 9000);
        state.waveforms.forget (take.getFullPathName());
        importPage->showTrack (take.getFullPathName(), state.session.getTracks().front().id);
        importPage->togglePlay();

        if (! state.preview.deviceOpen)
            std::_Exit (6);

        // The waveform, the spectrogram and the audition read the take: one waits for the
        // disk, the others behind it.
        if (! disk->waitForAWaitingRead (30000 * test::sanitizerSlowdown) || ! state.preview.loading.load())
            std::_Exit (8);

        window->getPeer()->handleUserClosingWindow();
        juce::MessageManager::getInstance()->runDispatchLoop();
        application->shutdown();
        application.reset();
        juce::DeletedAtShutdown::deleteAll();

        if (disk->readsServed() > 0)
            std::_Exit (9);

        std::exit (0);
    }

    // The composer closes Velvane while a take on a slow disk loads: the program ends at once
    // with status 0; the read is neither waited for nor ended by force.
    TEST (CloseWhileASlowTakeLoads, TheProgramEndsAtOnceWithStatusZero)
    {
        maintest::ScopedHome home;

        // A sound device that plays nothing, so that the audition loads where there is no sound card.
        ASSERT_TRUE (home.folder.getChildFile (".asoundrc").replaceWithText ("pcm.!default {\n    type null\n}\n"));

        const auto take = home.folder.getChildFile ("Music").getChildFile ("1M01").getChildFile ("Strings.wav");
        ASSERT_TRUE (writeTake (take, 3.0));

        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (closeWhileATakeLoads (take), ::testing::ExitedWithCode (0), "");
    }
}
}
