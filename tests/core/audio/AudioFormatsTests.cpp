#include "core/audio/AudioFormats.h"

#include "AudioTestFiles.h"
#include "core/audio/AudioFileInfo.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReading.h"
#include "core/audio/Spectrogram.h"
#include "core/audio/WaveformOverview.h"
#include "core/platform/ReadsInFlight.h"
#include "support/SlowDisk.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Reads of a take on a share that stops answering: one read waits on the disk; the others of
// the same take wait behind it, not on the disk, and once it has gone unanswered too long
// they, and every later read of the take, are refused at once with one sentence naming it.
namespace korvid
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr int patienceMs = 60000;   // only a failure ever waits this long
constexpr double rate = 48000.0;

const juce::String sentence = "The disk holding 'Horn share.wav' does not answer; try again once it does.";

bool waitFor (const std::function<bool()>& condition)   { return test::waitUntil (condition, patienceMs); }

/** A take on the share and one beside it, both 10 s of 24-bit stereo (2.9 MB). */
struct TwoTakes
{
    TwoTakes()
    {
        share = temp.file ("Share");
        share.createDirectory();
        onTheShare = share.getChildFile ("Horn share.wav");
        elsewhere = temp.file ("Horn local.wav");

        const auto samples = test::makeSine (2, (int) (10 * rate), 440.0, rate);
        EXPECT_TRUE (test::writeAudioFile (onTheShare, samples, rate, 24));
        EXPECT_TRUE (test::writeAudioFile (elsewhere, samples, rate, 24));
    }

    test::TempFolder temp;
    juce::File share, onTheShare, elsewhere;
};
} // namespace

// Once a read of the take has gone unanswered past the limit, every way the program reads a
// take refuses it at once, naming it, without a read of its own on the disk; the take
// beside it reads as usual, and once the disk answers so does this one.
TEST (AudioFormats, EveryReadOfATakeWhoseDiskDoesNotAnswerIsRefusedAtOnceNamingIt)
{
    TwoTakes takes;

    struct Read
    {
        const char* name;
        std::function<juce::String (const juce::File&)> errorOf;
    };

    const Read reads[] = {
        { "probe", [] (const juce::File& f) { AudioFileInfo info; juce::String e; probeAudioFile (f, info, e); return e; } },
        { "range", [] (const juce::File& f) { juce::AudioBuffer<double> b; juce::String e; readAudioRange (f, rate, 0.0, 1.0, b, e); return e; } },
        { "blocks", [] (const juce::File& f) { juce::String e; readAudioRangeInBlocks (f, 0.0, 1.0, e, {}, {}); return e; } },
        { "overview", [] (const juce::File& f) { juce::String e; readWaveformOverview (f, 100, e); return e; } },
        { "overview window", [] (const juce::File& f) { juce::String e; readWaveformWindow (f, 0.0, 0.5, 100, e); return e; } },
        { "spectrogram", [] (const juce::File& f) { juce::String e; readSpectrogram (f, e, 10, 100); return e; } },
    };

    test::SlowDisk disk (takes.share);
    std::atomic<bool> firstProbed { false };

    std::thread first ([&]
    {
        AudioFileInfo info;
        juce::String error;
        firstProbed = probeAudioFile (takes.onTheShare, info, error);
    });

    ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));
    ASSERT_TRUE (waitFor ([&] { return isReadUnanswered (takes.onTheShare); }));

    for (const auto& read : reads)
    {
        SCOPED_TRACE (read.name);
        const auto asked = Clock::now();
        EXPECT_EQ (read.errorOf (takes.onTheShare), sentence);
        EXPECT_LT (Clock::now() - asked, std::chrono::milliseconds (unansweredReadMs)) << "refused at once";
        EXPECT_EQ (read.errorOf (takes.elsewhere), "");
    }

    EXPECT_EQ (disk.readsStarted(), 1) << "a refused read waited on the disk as well";

    disk.release();
    first.join();
    EXPECT_TRUE (firstProbed);

    for (const auto& read : reads)
    {
        SCOPED_TRACE (read.name);
        EXPECT_EQ (read.errorOf (takes.onTheShare), "");
    }
}

// Two reads of a take already open, as an audition and a spectrogram are, when the share
// stops answering after the first megabyte: one waits on the disk and the other waits behind
// it; once the first has gone unanswered too long, the other ends, saying why, and the first
// ends whenever the disk answers.
TEST (AudioFormats, TwoOpenReadsOfATakeWaitOnItsDiskOnceAndTheOtherEndsSayingWhy)
{
    TwoTakes takes;
    test::SlowDisk disk (takes.share);
    disk.answerFirstBytes (1 << 20);

    std::atomic<int> opened { 0 }, ended { 0 };
    juce::String errors[2];
    bool read[2] = { false, false };
    std::thread threads[2];

    for (int i = 0; i < 2; ++i)
        threads[i] = std::thread ([&, i]
        {
            // Both readers are open before either reads past the first megabyte.
            const auto bothOpen = [&] (const AudioRange&)
            {
                ++opened;
                return waitFor ([&] { return opened.load() == 2; });
            };

            read[i] = readAudioRangeInBlocks (takes.onTheShare, 0.0, 0.0, errors[i], bothOpen, {});
            ++ended;
        });

    ASSERT_TRUE (waitFor ([&] { return ended.load() == 1; }));
    EXPECT_EQ (disk.readsStarted(), 1) << "both reads waited on the disk";
    EXPECT_TRUE (isReadUnanswered (takes.onTheShare));

    disk.release();

    for (auto& thread : threads)
        thread.join();

    EXPECT_NE (read[0], read[1]) << "exactly one of them was refused";
    EXPECT_EQ (errors[read[0] ? 1 : 0], sentence);
    EXPECT_EQ (errors[read[0] ? 0 : 1], "");
}

} // namespace korvid
