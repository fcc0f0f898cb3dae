/*
 * Exercises PreviewEngine through its public calls in caller-driven mode, where the test pulls
 * every audio block itself through getNextAudioBlock. Each test asks for play, seek or stop, waits
 * for the background loader to publish or fail, then checks samples, window, position, status and
 * keys. Takes long enough to need a window are written once per suite in SharedTakes, and short
 * files go into a per-test temporary folder. Before each test a LogCapture is installed as JUCE's
 * logger. After each test the engine is stopped and the log is checked for a forced thread kill.
 * SlowDisk cases hold reads open to show that stopping, replacing or destroying the engine never
 * waits on a hanging read.
 */
#include "ui/PreviewEngine.h"

#include "PreviewTestAudio.h"
#include "core/audio/AudioReading.h"
#include "core/platform/DetachedThreads.h"
#include "support/SlowDisk.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace korvid::ui
{
namespace
{
using Clock = std::chrono::steady_clock;

// At 8 kHz a 600 s take is 600 x 8000 = 4,800,000 frames per channel, which keeps the shared files
// small.
constexpr double takeRate = 8000.0;
constexpr int patienceMs = 60000;  // only a failure ever waits this long
// The last frame, 4,799,999, holds about 0.48, so the ramp stays below full scale, and float
// precision still separates neighbouring frames at that level.
constexpr float indexStep = 1.0e-7f;   // the take's channel 0 holds frame index x this step
// Dividing channel 0 by channel 1 and multiplying by this level cancels any gain that was applied
// to both channels alike.
constexpr float referenceLevel = 0.5f; // and its channel 1 this level, so fades cancel out

// Rounds value / indexStep to the nearest integer, so 0.0001f gives frame 1000. This only holds on
// samples that no fade or mix scaling has touched.
juce::int64 indexOf (float value)
{
    return (juce::int64) std::llround ((double) value / (double) indexStep);
}

/** Collects what JUCE logs, to see whether a thread had to be killed. */
struct LogCapture : juce::Logger
{
    // JUCE may log from whichever thread stops another thread, so appends go under the lock.
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.add (message);
    }

    // Searches all messages joined into one string. TearDown asks for "killing thread", which is
    // the text JUCE logs when it has to stop a thread by force.
    bool mentions (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        return messages.joinIntoString ("\n").contains (text);
    }

    juce::CriticalSection lock;
    juce::StringArray messages;
};

/** Long takes written once for the whole suite: a 600 s stereo take whose channel 0 is
    the frame index x `indexStep` and channel 1 `referenceLevel`, and a mono 600 s take. */
struct SharedTakes
{
    // frames = 600 x 8000 = 4,800,000. The constructor runs once per suite, from SetUpTestSuite.
    SharedTakes()
    {
        const int frames = (int) (600.0 * takeRate);
        take600 = folder.file ("take600.wav");
        // Channel 0 at frame i holds i x 1e-7, so frame 2,400,000 (300 s) holds 0.24. Channel 1 is
        // a constant 0.5 throughout.
        writeWavOrFail (take600, test::makeSignal (2, frames, [] (int c, int i)
                                                    { return c == 0 ? (float) ((double) i * (double) indexStep)
                                                                    : referenceLevel; }));
        mono600 = folder.file ("mono600.wav");
        writeWavOrFail (mono600, test::makeConstant (1, frames, 0.25f));
        take120 = folder.file ("take120.wav");
        // 120 s at 8 kHz gives 960,000 frames of 0.5.
        writeWavOrFail (take120, test::makeConstant (1, (int) (120.0 * takeRate), 0.5f));
    }

    // Records a nonfatal failure and carries on. A test that later uses the unwritten file fails
    // on its own checks.
    static void writeWavOrFail (const juce::File& file, const juce::AudioBuffer<float>& samples)
    {
        if (! test::writeWav (file, samples, takeRate))
            ADD_FAILURE() << "could not write " << file.getFullPathName();
    }

    test::TempAudioFolder folder;
    juce::File take600, mono600, take120;
};

class PreviewEngineTest : public testing::Test
{
protected:
    // Runs once before the suite's first test. Every test reads the same takes through this
    // pointer until TearDownTestSuite deletes it.
    static void SetUpTestSuite() { takes = new SharedTakes(); }
    static void TearDownTestSuite()
    {
        delete takes;
        takes = nullptr;
    }

    // The logger goes in first so that nothing logged by the engine is missed. The default 48 kHz,
    // 512-frame preparation is overridden by tests that work at takeRate.
    void SetUp() override
    {
        juce::Logger::setCurrentLogger (&log);
        engine.prepareToPlay (512, 48000.0);
    }

    // stop runs before the log check, so a thread killed while stopping is still caught. The
    // logger is cleared before the fixture's log member is destroyed, so JUCE never keeps a
    // pointer to it.
    void TearDown() override
    {
        engine.stop();
        EXPECT_FALSE (log.mentions ("killing thread")) << "a loader thread had to be killed";
        juce::Logger::setCurrentLogger (nullptr);
    }

    juce::File writeFile (const juce::String& name, const juce::AudioBuffer<float>& samples, double rate)
    {
        auto file = temp.file (name);
        // EXPECT rather than ASSERT: the path is returned either way, and the test's own checks
        // then fail on a missing file.
        EXPECT_TRUE (test::writeWav (file, samples, rate)) << name;
        return file;
    }

    /** Waits until the loader has published or failed and its thread has ended. */
    static bool waitForLoad (PreviewEngine& target, int timeoutMs = 30000)
    {
        // Polls every 2 ms until both loading is false and the loader thread has ended. A load
        // that has published but whose thread still runs keeps the wait going. Returns false on
        // timeout so callers can ASSERT on it.
        const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

        while (target.loading || target.isLoaderRunning())
        {
            if (Clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return true;
    }

    bool waitForLoad() { return waitForLoad (engine); }

    /** Plays `frames` frames through the audio callback in blocks of `blockSize`. Every block
        starts filled with garbage, so a block that is not cleared shows. */
    juce::AudioBuffer<float> render (int frames, int blockSize = 512, int channels = 2)
    {
        // The device block is 3 frames longer than any request so that every call can start at
        // sample 3.
        juce::AudioBuffer<float> out (channels, frames);
        juce::AudioBuffer<float> block (channels, blockSize + 3);

        for (int done = 0; done < frames;)
        {
            const int count = juce::jmin (blockSize, frames - done);

            // 9.0 lies far outside the levels any test file holds, so any frame the engine leaves
            // unwritten stands out in the output.
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 9.0f, block.getNumSamples());

            // Offset by 3 into the device buffer: the engine must honour the start sample.
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 3, count));

            // Only the count frames written from offset 3 are copied, so the garbage before the
            // offset never reaches the result.
            for (int c = 0; c < channels; ++c)
                out.copyFrom (c, done, block, c, 3, count);

            done += count;
        }

        return out;
    }

    // A cursor of -1, which every caller here uses when no cursor is wanted, leaves the position
    // at the window start. The ASSERT inside this helper only leaves the helper, so the calling
    // test goes on after a timeout.
    void playAndWait (const juce::Array<juce::File>& files, const juce::String& key, double start = 0.0,
                      double cursor = -1.0, double rate = 48000.0)
    {
        engine.play (files, rate, "label", key, start, cursor);
        ASSERT_TRUE (waitForLoad());
    }

    // Runs the message loop so the engine's timer callbacks can fire. The tests pump for 1200 ms
    // to give the timer room to run.
    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    static SharedTakes* takes;

    test::TempAudioFolder temp;
    LogCapture log;
    // With drivenByCaller no device is opened and no audio runs unless a test calls
    // getNextAudioBlock.
    PreviewEngine engine { PreviewEngine::OutputMode::drivenByCaller };
};

SharedTakes* PreviewEngineTest::takes = nullptr;

//==============================================================================
TEST_F (PreviewEngineTest, WindowStartLengthAndCursorFollowTheRequest)
{
    // With device and file at 8 kHz, window seconds map to frames with no rate conversion.
    engine.prepareToPlay (512, takeRate);
    const auto take10 = writeFile ("take10.wav", test::makeConstant (1, (int) (10 * takeRate), 0.5f), takeRate);

    struct Case
    {
        const char* name;
        juce::File file;
        double start, cursor;
        double windowStart, windowLength, total, position;
    };

    // Worked cases: the 600 s take from 0 gets a 300 s window. Starting at 400 s gets 200 s,
    // running to the end. A start of 500 s on the 120 s take clamps to a 0.05 s (400-frame) window
    // with the position on the last frame, 120 - 1/8000 = 119.999875 s.
    const Case cases[] = {
        { "start past the end of a 120 s take: the last frame", takes->take120, 500.0, -1.0, 119.95, 0.05, 120.0,
          120.0 - 1.0 / takeRate },
        { "600 s take from 0 gets the first 300 s", takes->take600, 0.0, -1.0, 0.0, 300.0, 600.0, 0.0 },
        { "window to the end of the take, cursor inside", takes->take600, 400.0, 450.0, 400.0, 200.0, 600.0, 450.0 },
        { "a cursor before the start counts as the start", takes->take600, 100.0, 50.0, 100.0, 300.0, 600.0, 100.0 },
        { "a negative start counts as 0", takes->take120, -5.0, -1.0, 0.0, 120.0, 120.0, 0.0 },
        { "short take, start and cursor inside", take10, 2.0, 5.0, 2.0, 8.0, 10.0, 5.0 },
    };

    // One frame at 8 kHz is 125 µs. The extra nanosecond absorbs rounding in the seconds-to-frames
    // conversion.
    const double oneFrame = 1.0 / takeRate + 1.0e-9;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playAndWait ({ c.file }, "track:window", c.start, c.cursor);

        const auto window = engine.getWindow();
        EXPECT_NEAR (window.startSeconds, c.windowStart, oneFrame);
        EXPECT_NEAR (window.lengthSeconds, c.windowLength, 2 * oneFrame);
        EXPECT_DOUBLE_EQ (window.totalSeconds, c.total);
        EXPECT_DOUBLE_EQ (engine.getTotalSeconds(), c.total);
        EXPECT_NEAR (engine.getPositionSeconds(), c.position, 2 * oneFrame);
        // The play fraction is position over the take's total, for example 450 / 600 = 0.75 in the
        // third case.
        EXPECT_NEAR (engine.getPlayFraction(), c.position / c.total, 2 * oneFrame / c.total);
        EXPECT_TRUE (engine.playing);
        EXPECT_EQ (engine.getStatus(), "Playing");
        EXPECT_EQ (engine.getOverviewKey(), "track:window");
        // The overview always has overviewBuckets minima, whatever the length of the take.
        EXPECT_EQ (engine.getOverview().minima.size(), (size_t) PreviewEngine::overviewBuckets);
        EXPECT_FLOAT_EQ (engine.progress, 1.0f);
    }
}

TEST_F (PreviewEngineTest, PlaysTheWindowSampleExactlyAndEndsAtItsEnd)
{
    engine.prepareToPlay (512, takeRate);
    playAndWait ({ takes->take600 }, "track:long");

    // 300 s x 8000 gives 2,400,000 window frames. The 8192 extra frames show what comes after the
    // end.
    const int windowFrames = (int) (300.0 * takeRate);
    const auto out = render (windowFrames + 8192, 4096);

    EXPECT_FALSE (engine.playing) << "playback stops by itself at the end of the window";
    EXPECT_TRUE (engine.isCurrent ("track:long")) << "an ended item stays current";
    EXPECT_DOUBLE_EQ (engine.getBufferFraction(), 1.0);
    // The play fraction ends at 300 / 600 = 0.5 because the window covers only the first half of
    // the take.
    EXPECT_DOUBLE_EQ (engine.getPlayFraction(), 0.5);

    const int fade = 16; // 2 ms at 8 kHz
    int mismatches = 0;

    // Starting at the fade length skips the fade-in frames, where channel 0 is scaled and indexOf
    // would not give the frame index.
    for (int i = fade; i < windowFrames; ++i)
        if (indexOf (out.getSample (0, i)) != i || out.getSample (1, i) != referenceLevel)
            ++mismatches;

    EXPECT_EQ (mismatches, 0);

    // ASSERT stops at the first nonzero frame instead of reporting thousands of them.
    for (int i = windowFrames; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), 0.0f) << "nothing plays past the window, frame " << i;
}

TEST_F (PreviewEngineTest, SeekOutsideTheWindowLoadsAroundTheTargetAndKeepsThePlayState)
{
    engine.prepareToPlay (512, takeRate);
    playAndWait ({ takes->take600 }, "track:long");
    // Plays about 0.5 s so that the seek below happens while playback is under way.
    render (4096);

    // 0.9 x 600 = 540 s, outside the 0–300 s window. The asserts below expect a new window from
    // 465 s to the take's end at 600 s, with the cursor 75 s into it.
    engine.seekTo (0.9);
    EXPECT_TRUE (engine.playing) << "the old window plays on while the new one loads";
    ASSERT_TRUE (waitForLoad());

    auto window = engine.getWindow();
    EXPECT_NEAR (window.startSeconds, 465.0, 1.0e-9);
    EXPECT_NEAR (window.lengthSeconds, 135.0, 1.0e-9);
    EXPECT_NEAR (engine.getPositionSeconds(), 540.0, 1.0e-9);
    EXPECT_TRUE (engine.playing);

    auto out = render (1024);
    const auto cursorFrame = (juce::int64) (540.0 * takeRate);
    // Frame 0 of a fade-in has gain 0, so the first sample is exactly zero.
    EXPECT_EQ (out.getSample (0, 0), 0.0f) << "the new window starts with a fade-in";

    // After the 16-frame fade, output frame i is take frame 4,320,000 + i, for example 4,320,016
    // at i = 16.
    for (int i = 16; i < 1024; ++i)
        ASSERT_EQ (indexOf (out.getSample (0, i)), cursorFrame + i) << i;

    // Paused (the window ran out): a seek outside the window loads without playing.
    render ((int) (61.0 * takeRate), 8192);
    ASSERT_FALSE (engine.playing);
    // 0.1 x 600 = 60 s, outside the 465–600 s window, so a window starting at 0 is loaded.
    engine.seekTo (0.1);
    ASSERT_TRUE (waitForLoad());

    window = engine.getWindow();
    EXPECT_NEAR (window.startSeconds, 0.0, 1.0e-9);
    EXPECT_NEAR (engine.getPositionSeconds(), 60.0, 1.0e-9);
    EXPECT_FALSE (engine.playing);
    // A window loaded without playing reports "Ready" rather than "Playing".
    EXPECT_EQ (engine.getStatus(), "Ready");

    out = render (512);
    // While paused, every rendered frame is silence, not the garbage fill.
    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);
}

TEST_F (PreviewEngineTest, FadesAndCrossfadesFollowTheDeviceRateAcrossShortBlocks)
{
    struct Case
    {
        double deviceRate;  // 0: no rate from the device yet
        double fileRate;    // also the request's rate
        int fade, crossfade;
    };

    // Fades last 2 ms and crossfades 6 ms at the device rate: at 48 kHz that is 96 and 288 frames,
    // and at 8 kHz 16 and 48. With no device rate (0), the 48 kHz figures apply even to a 44.1 kHz
    // file.
    const Case cases[] = {
        { 48000.0, 48000.0, 96, 288 },
        { 8000.0, 8000.0, 16, 48 },
        { 96000.0, 96000.0, 192, 576 },
        { 0.0, 44100.0, 96, 288 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("device rate " + juce::String (c.deviceRate));
        engine.prepareToPlay (512, c.deviceRate);

        // 0.25 for the first half second, 0.75 after it.
        const int frames = (int) c.fileRate;
        const auto file = writeFile ("levels" + juce::String ((int) c.deviceRate) + ".wav",
                                     test::makeSignal (1, frames, [frames] (int, int i)
                                                       { return i < frames / 2 ? 0.25f : 0.75f; }),
                                     c.fileRate);
        playAndWait ({ file }, "track:fades", 0.0, -1.0, c.fileRate);

        // Blocks of 5 frames: every fade spans many blocks.
        const int block = 5;
        auto out = render (c.fade + 20, block);

        for (int j = 0; j < c.fade + 20; ++j)
        {
            // A linear ramp over fade - 1 steps: frame 0 has gain 0 and frame fade - 1 has full
            // gain. At 48 kHz, frame 48 expects 0.25 x 48 / 95 ≈ 0.126.
            const float expected = 0.25f * (float) juce::jmin (j, c.fade - 1) / (float) (c.fade - 1);
            ASSERT_NEAR (out.getSample (0, j), expected, 1.0e-6f) << "fade-in, frame " << j;
            ASSERT_EQ (out.getSample (1, j), out.getSample (0, j)) << "a mono file sounds on both outputs";
        }

        // The window is the whole 1 s file, so 0.75 jumps to 0.75 s, into the 0.75 half. Playback
        // is still in the 0.25 half, so the crossfade rises from 0.25 to 0.75.
        engine.seekInWindow (0.75);
        out = render (c.crossfade + 20, block);

        for (int j = 0; j < c.crossfade + 20; ++j)
        {
            const float r = (float) juce::jmin (j, c.crossfade - 1) / (float) (c.crossfade - 1);
            ASSERT_NEAR (out.getSample (0, j), 0.25f + 0.5f * r, 1.0e-6f) << "crossfade, frame " << j;
        }

        // A stop while playing fades out from 0.75 over the fade length. playing stays true until
        // a callback finishes that fade.
        engine.stop();
        EXPECT_TRUE (engine.playing) << "still fading out";
        out = render (c.fade + 20, block);

        for (int j = 0; j < c.fade + 20; ++j)
        {
            // Frame 0 keeps 0.75 and frame fade - 1 reaches 0. Every frame after the fade must be
            // exactly silent.
            const float expected = j < c.fade ? 0.75f * (1.0f - (float) j / (float) (c.fade - 1)) : 0.0f;
            ASSERT_NEAR (out.getSample (0, j), expected, 1.0e-6f) << "fade-out, frame " << j;
        }

        EXPECT_FALSE (engine.playing);
    }
}

TEST_F (PreviewEngineTest, SeeksInsideTheWindowCrossfadeWhilePlayingAndJumpWhilePaused)
{
    // 480,000 frames is 10 s, short enough that the whole take fits in one window.
    const int frames = 480000; // 10 s at 48 kHz; frame index x step on both channels
    const auto file = writeFile ("ramp.wav", test::makeSignal (2, frames, [] (int, int i)
                                                               { return (float) ((double) i * (double) indexStep); }),
                                 48000.0);
    playAndWait ({ file }, "track:ramp");
    // 48,000 frames in 64-frame blocks leaves the position at 1 s, which is take frame 48,000.
    render (48000, 64);

    // seekTo inside the window: fraction of the take; 288-frame crossfade over 64-frame blocks.
    engine.seekTo (0.5);
    auto out = render (1024, 64);

    for (int j = 0; j < 1024; ++j)
    {
        // 0.5 x 10 s = 5 s, which is frame 240,000 inside the window. The old stream goes on from
        // frame 48,000 while the new one starts at frame 240,000, mixed linearly over 288 frames
        // (r = j / 287). The 2e-7 tolerance is two index steps.
        const double r = juce::jmin (j, 287) / 287.0;
        const double old = (48000 + j) * (double) indexStep;
        const double now = (240000 + j) * (double) indexStep;
        ASSERT_NEAR (out.getSample (0, j), (1.0 - r) * old + r * now, 2.0e-7) << j;
    }

    EXPECT_NEAR (engine.getPositionSeconds(), 5.0 + 1024 / 48000.0, 1.0e-9);

    // Run to the end, then seek while paused: the position moves, nothing plays.
    render (frames, 8192);
    ASSERT_FALSE (engine.playing);
    EXPECT_TRUE (engine.isCurrent ("track:ramp"));

    // A seek while paused only moves the buffer fraction: nothing sounds and playing stays false.
    engine.seekInWindow (0.25);
    EXPECT_DOUBLE_EQ (engine.getBufferFraction(), 0.25);
    EXPECT_FALSE (engine.playing);
    out = render (256);
    EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);

    // stop while paused rewinds to the window start.
    engine.stop();
    EXPECT_DOUBLE_EQ (engine.getBufferFraction(), 0.0);
    EXPECT_DOUBLE_EQ (engine.getPositionSeconds(), 0.0);
}

TEST_F (PreviewEngineTest, MixesFilesOntoTheOutputsAndKeepsTheSumWithinFullScale)
{
    const double rate = 48000.0;
    // At 1 s: output 0 = 0.25 + 0.5 = 0.75, and output 1 = 0.25 - 0.25 = 0, so the mono file feeds
    // both outputs. At 15 s the mono file has ended, leaving 0.5 and -0.25.
    const auto monaural10 = writeFile ("a.wav", test::makeConstant (1, 10 * 48000, 0.25f), rate);
    const auto stereo20 = writeFile ("b.wav", test::makeSignal (2, 20 * 48000, [] (int c, int)
                                                                { return c == 0 ? 0.5f : -0.25f; }),
                                     rate);
    // Both files together peak at 0.8 + 0.8 = 1.6 during the first second, so the expected frames
    // there are 1.6 / 1.6 = 1.0. After 1 s only the mono file sounds, at 0.8 / 1.6 = 0.5, so one
    // gain applies to the whole mix.
    const auto loud2 = writeFile ("c.wav", test::makeConstant (1, 2 * 48000, 0.8f), rate);
    const auto loud1 = writeFile ("d.wav", test::makeConstant (2, 1 * 48000, 0.8f), rate);

    struct Probe
    {
        double seconds;
        int outputChannel;
        float expected;
    };

    struct Case
    {
        const char* name;
        juce::Array<juce::File> files;
        double total;
        std::vector<Probe> probes;
    };

    const std::vector<Case> cases = {
        { "10 s mono and 20 s stereo make one 20 s mix", { monaural10, stereo20 }, 20.0,
          { { 1.0, 0, 0.75f }, { 1.0, 1, 0.0f }, { 1.0, 2, 0.0f }, { 15.0, 0, 0.5f }, { 15.0, 1, -0.25f },
            { 15.0, 2, -0.25f } } },
        { "a sum peaking at 1.6 is scaled by 1 / 1.6", { loud2, loud1 }, 2.0,
          { { 0.5, 0, 1.0f }, { 0.5, 1, 1.0f }, { 1.5, 0, 0.5f }, { 1.5, 1, 0.5f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playAndWait (c.files, "presetstem:mix");
        EXPECT_DOUBLE_EQ (engine.getTotalSeconds(), c.total);
        EXPECT_NEAR (engine.getWindow().lengthSeconds, c.total, 1.0e-9);
        EXPECT_EQ (engine.getStatus(), "Playing");

        // Three device outputs: the third takes the mix's last channel.
        const auto out = render ((int) (c.total * rate), 4096, 3);

        for (const auto& probe : c.probes)
            EXPECT_NEAR (out.getSample (probe.outputChannel, (int) (probe.seconds * rate)), probe.expected, 1.0e-6f)
                << probe.seconds << " s, output " << probe.outputChannel;

        // No frame of the mix may pass full scale, beyond float rounding.
        EXPECT_LE (out.getMagnitude (0, out.getNumSamples()), 1.0f + 1.0e-6f);
    }
}

TEST_F (PreviewEngineTest, StartsAtTheFirstSoundWhenAskedTo)
{
    // 1.5 s of silence, then sound, 4 s in all.
    const int frames = 4 * 48000;
    // 72,000 frames at 48 kHz is 1.5 s of silence, followed by 0.5 until 4 s.
    const auto file = writeFile ("late.wav", test::makeSignal (1, frames, [] (int, int i)
                                                               { return i < 72000 ? 0.0f : 0.5f; }),
                                 48000.0);

    struct Case
    {
        double start, windowLength, soundInWindow;
    };

    for (const Case c : { Case { 0.0, 4.0, 1.5 }, Case { 1.0, 3.0, 0.5 } })
    {
        SCOPED_TRACE (c.start);
        playAndWait ({ file }, "track:late", c.start, PreviewEngine::firstSoundCursor);

        // The first of 700 buckets that holds sound, 50 ms earlier.
        const double bucketSeconds = c.windowLength / 700.0;
        // Start 0: a bucket is 4 / 700 s, floor(1.5 / 0.0057143) = 262, and 262 x 4 / 700 - 0.05 ≈
        // 1.4471 s. Start 1: a bucket is 3 / 700 s, floor(0.5 / 0.0042857) = 116, and 1 + 116 x 3
        // / 700 - 0.05 ≈ 1.4471 s as well.
        const double firstBucket = std::floor (c.soundInWindow / bucketSeconds);
        const double expected = c.start + firstBucket * bucketSeconds - 0.05;
        EXPECT_NEAR (engine.getPositionSeconds(), expected, 1.0 / 48000.0 + 1.0e-9);
    }
}

TEST_F (PreviewEngineTest, StatusNamesTheFilesThatCouldNotBeRead)
{
    const auto good20 = writeFile ("good20.wav", test::makeConstant (2, 20 * 48000, 0.25f), 48000.0);
    const auto short5 = writeFile ("short5.wav", test::makeConstant (2, 5 * 48000, 0.25f), 48000.0);
    const auto broken = writeFile ("broken.wav", test::makeConstant (2, 4 * 48000, 0.25f), 48000.0);
    // Cutting the file to half its size leaves a header that promises frames the file no longer
    // holds.
    test::truncateFile (broken, broken.getSize() / 2);
    const auto garbage = temp.file ("garbage.wav");
    garbage.replaceWithText ("this is not audio");
    const auto missing = temp.file ("missing.wav");

    // The readers' own sentences, as the engine passes them on.
    juce::AudioBuffer<double> ignored;
    juce::String brokenReason, missingReason;
    ASSERT_FALSE (readAudioRange (broken, 48000.0, 0.0, 20.0, ignored, brokenReason));
    ASSERT_FALSE (readAudioRange (missing, 48000.0, 0.0, 20.0, ignored, missingReason));

    struct Case
    {
        const char* name;
        juce::Array<juce::File> files;
        double start;
        juce::String status;
        bool playing;
    };

    // Readable files give "Playing", and unread ones are listed after the count of files that
    // played. With nothing readable the status is only the reasons, and playing is false. short5
    // ends at 5 s, before a window that starts at 10 s, and is skipped without a mention.
    const Case cases[] = {
        { "one readable, one truncated", { good20, broken }, 0.0,
          "Playing (1 file(s); broken.wav: " + brokenReason + ")", true },
        { "two unreadable next to a readable one", { missing, good20, broken }, 0.0,
          "Playing (1 file(s); missing.wav: " + missingReason + "; broken.wav: " + brokenReason + ")", true },
        { "a file that ends before the window is skipped silently", { good20, short5 }, 10.0, "Playing", true },
        { "only a truncated file", { broken }, 0.0, "broken.wav: " + brokenReason, false },
        { "nothing that probes", { garbage, missing }, 0.0, "Nothing to play.", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        playAndWait (c.files, "track:status", c.start);
        EXPECT_EQ (engine.getStatus(), c.status);
        EXPECT_EQ (engine.playing.load(), c.playing);
        EXPECT_FALSE (engine.loading);
    }
}

TEST_F (PreviewEngineTest, KeysDecideWhatIsCurrentAndWhatPlayOrStopDoes)
{
    const auto a = writeFile ("a.wav", test::makeConstant (1, 4800, 0.5f), 48000.0);
    const auto b = writeFile ("b.wav", test::makeConstant (1, 9600, 0.5f), 48000.0);

    playAndWait ({ a }, "track:a");
    EXPECT_TRUE (engine.isCurrent ("track:a"));
    EXPECT_FALSE (engine.isCurrent ("track:b"));
    // An empty key never counts as current.
    EXPECT_FALSE (engine.isCurrent ({}));
    EXPECT_EQ (engine.getCurrentKey(), "track:a");

    // Another key starts the other item.
    engine.playOrStop ({ b }, 48000.0, "b", "track:b", 0.0, -1.0);
    ASSERT_TRUE (waitForLoad());
    EXPECT_EQ (engine.getCurrentKey(), "track:b");
    EXPECT_EQ (engine.getOverviewKey(), "track:b");
    // 9600 frames / 48,000 = 0.2 s, which shows that b's file was loaded.
    EXPECT_NEAR (engine.getTotalSeconds(), 0.2, 1.0e-9);
    EXPECT_FALSE (engine.isCurrent ("track:a"));

    // The same key stops it.
    engine.playOrStop ({ b }, 48000.0, "b", "track:b", 0.0, -1.0);
    EXPECT_FALSE (engine.isCurrent ("track:b"));
    EXPECT_EQ (engine.getCurrentKey(), "");
    EXPECT_EQ (engine.getOverviewKey(), "");
    EXPECT_EQ (engine.getStatus(), "");
    EXPECT_FALSE (engine.loading);

    // Ended: still current, so the same button stops instead of restarting.
    playAndWait ({ a }, "track:a");
    // 9600 frames is twice a's 4800, so the item runs out and ends.
    render (9600);
    ASSERT_FALSE (engine.playing);
    EXPECT_TRUE (engine.isCurrent ("track:a"));
    engine.playOrStop ({ a }, 48000.0, "a", "track:a", 0.0, -1.0);
    EXPECT_FALSE (engine.isCurrent ("track:a"));
    EXPECT_FALSE (engine.loading);

    // An empty list stops what plays and leaves the engine idle.
    playAndWait ({ a }, "track:a");
    // An empty file list stops what plays and starts no loader: nothing is loading and no key is
    // held.
    engine.play ({}, 48000.0, "none", "track:none", 0.0, -1.0);
    EXPECT_FALSE (engine.loading);
    EXPECT_EQ (engine.getCurrentKey(), "");
    EXPECT_FALSE (engine.isCurrent ("track:none"));
}

TEST_F (PreviewEngineTest, TheTimerReleasesTheWindowOnlyAfterAStopHasFadedOut)
{
    const auto file = writeFile ("a.wav", test::makeConstant (2, 48000, 0.5f), 48000.0);
    playAndWait ({ file }, "track:a");
    render (1024);

    engine.stop();
    // No callback runs during this wait, so the fade-out cannot finish, and the timer must leave
    // the window in place.
    pumpMessages (1200);
    EXPECT_GT (engine.getWindow().lengthSeconds, 0.0) << "no callback ran: the fade-out is not over";

    // 512 frames covers the 96-frame fade at 48 kHz, so playback ends. The next pump lets the
    // timer release the window.
    render (512);
    ASSERT_FALSE (engine.playing);
    pumpMessages (1200);

    const auto window = engine.getWindow();
    EXPECT_EQ (window.startSeconds, 0.0);
    EXPECT_EQ (window.lengthSeconds, 0.0);
    EXPECT_EQ (window.totalSeconds, 0.0);
    // A released window reports -1 for both fractions and 0 for every length and position.
    EXPECT_EQ (engine.getPlayFraction(), -1.0);
    EXPECT_EQ (engine.getBufferFraction(), -1.0);
    EXPECT_EQ (engine.getPositionSeconds(), 0.0);

    // A held key keeps the window: an ended item is not released.
    playAndWait ({ file }, "track:a");
    // An item that ends by itself keeps its key, so the timer keeps its window as well.
    render (48000 + 8192, 4096);
    ASSERT_FALSE (engine.playing);
    pumpMessages (1200);
    EXPECT_TRUE (engine.isCurrent ("track:a"));
    EXPECT_GT (engine.getWindow().lengthSeconds, 0.0);
}

// A stop abandons the load under way, whether its read is answered at once or waits on a
// slow disk: the load ends on its own and publishes nothing.
TEST_F (PreviewEngineTest, AStopAbandonsTheLoadUnderWayWhichEndsOnItsOwnAndPublishesNothing)
{
    for (const bool slowDisk : { false, true })
    {
        SCOPED_TRACE (slowDisk ? "on a slow disk" : "on a disk that answers");
        std::optional<test::SlowDisk> disk;

        if (slowDisk)
            disk.emplace (takes->folder.folder);

        // Read at 8 kHz and converted to 48 kHz: a load long enough to be caught in the middle.
        engine.play ({ takes->mono600, takes->mono600 }, 48000.0, "long", "mix:long", 0.0, -1.0);

        if (slowDisk)
        {
            ASSERT_TRUE (disk->waitForAWaitingRead (patienceMs));
        }
        else
        {
            const auto started = Clock::now();
            // Waits until the load reaches 15 % progress, or ends, or patience runs out.
            while (engine.progress < 0.15f && engine.loading && Clock::now() - started < std::chrono::milliseconds (patienceMs))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // If loading is already false here, the load finished before the stop and the case tests
        // nothing, so the test stops.
        ASSERT_TRUE (engine.loading) << "the load finished before it could be stopped";
        engine.stop();
        // loading drops as soon as stop returns, even though the loader may still be blocked in a
        // read.
        EXPECT_FALSE (engine.loading);

        // Releasing the held read lets the abandoned loader end, and waitForLoad then waits for
        // its thread.
        if (slowDisk)
            disk->release();

        ASSERT_TRUE (waitForLoad());
        EXPECT_FALSE (engine.playing);
        EXPECT_FALSE (engine.loading);
        EXPECT_EQ (engine.getWindow().lengthSeconds, 0.0);
        EXPECT_EQ (engine.getStatus(), "");
        EXPECT_EQ (engine.getOverviewKey(), "");
    }
}

// The composer plays a take whose disk is slow to answer, then another take: the other one
// plays at once, without waiting for the first load, which is left to end on its own. When it
// does, it publishes nothing over the take that plays.
TEST_F (PreviewEngineTest, ANewAuditionPlaysWhileTheOldLoadWaitsForASlowDisk)
{
    const auto small = writeFile ("small.wav", test::makeConstant (1, 4800, 0.5f), 48000.0);
    test::SlowDisk disk (takes->folder.folder);

    engine.play ({ takes->take120 }, 48000.0, "slow", "track:slow", 0.0, -1.0);
    // Waiting for a held read guarantees that the old loader is blocked before the new play.
    ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));

    engine.play ({ small }, 48000.0, "small", "track:small", 0.0, -1.0);

    const auto started = Clock::now();
    // Waits only for the new load. The old one is still blocked on the disk.
    while (engine.loading && Clock::now() - started < std::chrono::milliseconds (patienceMs))
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // No read served means the old loader was still blocked while the new take loaded and played.
    EXPECT_EQ (disk.readsServed(), 0) << "the new audition waited for the old load";
    EXPECT_TRUE (engine.isLoaderRunning());

    const auto expectSmallPlays = [this]
    {
        EXPECT_EQ (engine.getCurrentKey(), "track:small");
        EXPECT_EQ (engine.getOverviewKey(), "track:small");
        EXPECT_NEAR (engine.getTotalSeconds(), 0.1, 1.0e-9);
        EXPECT_EQ (engine.getStatus(), "Playing");
        EXPECT_TRUE (engine.playing);
        EXPECT_FALSE (engine.loading);
    };

    expectSmallPlays();

    // After the release the old load ends. The checks that follow show that it did not replace the
    // small take.
    disk.release();
    ASSERT_TRUE (waitForLoad());
    expectSmallPlays();
}

// An engine that goes while a read hangs on a slow disk returns at once; the load ends later
// on its own, holding what it shares with the engine, never the engine.
TEST_F (PreviewEngineTest, AnEngineThatGoesWhileAReadHangsNeitherWaitsForItNorStopsItByForce)
{
    test::SlowDisk disk (takes->folder.folder);
    auto going = std::make_unique<PreviewEngine> (PreviewEngine::OutputMode::drivenByCaller);
    going->prepareToPlay (512, 48000.0);
    going->play ({ takes->take120 }, 48000.0, "slow", "track:slow", 0.0, -1.0);
    ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));

    // Destroying the engine must return while its loader is still blocked in a read.
    going.reset();
    EXPECT_EQ (disk.readsServed(), 0) << "the engine's end waited for the read";

    disk.release();
    // The loader outlives the engine, so the test waits for detached threads to end after the
    // release.
    EXPECT_TRUE (waitForDetachedThreads (patienceMs));
}

TEST_F (PreviewEngineTest, AStoppedDeviceLeavesNothingClaimingToPlay)
{
    const auto file = writeFile ("a.wav", test::makeConstant (1, 48000, 0.5f), 48000.0);
    playAndWait ({ file }, "track:a");
    ASSERT_TRUE (engine.playing);

    // With the device released, nothing can claim to be playing.
    engine.releaseResources();
    EXPECT_FALSE (engine.playing);

    engine.stop();
    pumpMessages (1200);
    // The window is freed by the timer even though no callback ever finished a fade.
    EXPECT_EQ (engine.getWindow().lengthSeconds, 0.0) << "a stop without a running device still frees the window";
}

TEST_F (PreviewEngineTest, APublishedWindowNeverPlaysAtTheOldPosition)
{
    // The audio callback runs on its own thread, paced a little faster than real time,
    // while windows at both ends of the take are published again and again. Channel 0 / 1
    // gives the take's frame index whatever fade is applied; every block must continue the
    // previous one or start at the cursor of a newly published window.
    engine.prepareToPlay (256, takeRate);
    // The first window's cursor is 60 s, so the first audible block starts at frame 480,000.
    playAndWait ({ takes->take600 }, "track:long", 0.0, 60.0);

    // 60 s and 540 s at 8 kHz are frames 480,000 and 4,320,000, the cursors of the two windows
    // seekTo publishes.
    const juce::int64 cursors[] = { (juce::int64) (60 * takeRate), (juce::int64) (540 * takeRate) };
    std::atomic<bool> running { true };
    std::atomic<int> violations { 0 }, jumps { 0 };
    juce::String firstViolation;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::int64 expected = -1;

        while (running)
        {
            engine.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 256));
            bool firstInBlock = true;

            for (int j = 0; j < 256; ++j)
            {
                const float reference = block.getSample (1, j);

                // Below 0.05 the gain is under 0.1, and dividing by such a small reference loses
                // too much precision, so those frames are skipped.
                if (reference < 0.05f)
                    continue;

                // Channel 0 is g x i x 1e-7 and channel 1 is g x 0.5, so channel 0 / channel 1 x
                // 0.5 / 1e-7 gives i for any gain g. For example, g = 0.4 gives 0.4 x i x 1e-7 /
                // 0.2 x 0.5 / 1e-7 = i.
                const auto index = (juce::int64) std::llround ((double) block.getSample (0, j) / (double) reference
                                                               * (double) referenceLevel / (double) indexStep);
                // Three frames of slack absorb rounding when the gain is small.
                const bool continues = expected >= 0 && std::abs (index - expected) <= 3;
                // A new window may only appear at the first audible frame of a block, at its
                // cursor plus that frame's offset j in the block.
                const bool startsWindow = firstInBlock && (std::abs (index - j - cursors[0]) <= 3
                                                           || std::abs (index - j - cursors[1]) <= 3);

                // A break that starts a new window counts as a jump. Any other break counts as a
                // violation, and only the first one is described.
                if (startsWindow && ! continues)
                    ++jumps;
                else if (! continues && ++violations == 1)
                    firstViolation = "frame " + juce::String (index) + " where " + juce::String (expected)
                                   + " was expected";

                expected = index + 1;
                firstInBlock = false;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (800));
        }
    });

    for (int i = 0; i < 12; ++i)
    {
        // 0.9 gives 540 s and 0.1 gives 60 s. Each target lies outside the window the other one
        // loads, so every seek publishes a new window.
        engine.seekTo (i % 2 == 0 ? 0.9 : 0.1);
        EXPECT_TRUE (waitForLoad());
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
    }

    running = false;
    audio.join();

    EXPECT_EQ (violations.load(), 0) << firstViolation;
    // At least 10 of the 12 published windows must be seen starting at their cursor.
    EXPECT_GE (jumps.load(), 10);
}

//==============================================================================
TEST (PreviewEngineWithoutOutput, DoesNothingAndSaysWhy)
{
    test::TempAudioFolder temp;
    const auto file = temp.file ("a.wav");
    ASSERT_TRUE (test::writeWav (file, test::makeConstant (1, 4800, 0.5f), 48000.0));

    PreviewEngine engine (PreviewEngine::OutputMode::none);
    EXPECT_FALSE (engine.deviceOpen);
    // The reason for having no device is a full sentence ending in a period.
    EXPECT_TRUE (engine.deviceError.endsWithChar ('.')) << engine.deviceError;

    engine.play ({ file }, 48000.0, "a", "track:a", 0.0, -1.0);
    engine.playOrStop ({ file }, 48000.0, "a", "track:a", 0.0, -1.0);
    // Gives any loader 50 ms to start if either call had launched one.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));

    EXPECT_FALSE (engine.isLoaderRunning());
    EXPECT_FALSE (engine.loading);
    EXPECT_FALSE (engine.playing);
    EXPECT_FALSE (engine.isCurrent ("track:a"));
    EXPECT_EQ (engine.getCurrentKey(), "");
    EXPECT_EQ (engine.getStatus(), "");
    EXPECT_EQ (engine.getPlayFraction(), -1.0);
    EXPECT_EQ (engine.getTotalSeconds(), 0.0);
}

TEST (PreviewEngineWithoutOutput, TheDefaultDeviceIsOpenOnlyWhenOneCallsBack)
{
    test::TempAudioFolder temp;
    const auto silence = temp.file ("silence.wav");
    ASSERT_TRUE (test::writeWav (silence, test::makeConstant (1, 48000, 0.0f), 48000.0));

    // The default constructor opens the system's default output device.
    PreviewEngine engine;
    engine.play ({ silence }, 48000.0, "silence", "track:silence", 0.0, -1.0);

    // Machines with no usable output take this branch: there must be an error message, and nothing
    // loads or plays.
    if (! engine.deviceOpen)
    {
        // Whatever the device manager reported, there is a sentence, and nothing starts.
        EXPECT_TRUE (engine.deviceError.isNotEmpty());
        EXPECT_FALSE (engine.loading);
        EXPECT_FALSE (engine.playing);
        EXPECT_FALSE (engine.isCurrent ("track:silence"));
        return;
    }

    // An open engine has a device that really plays: the position moves.
    EXPECT_TRUE (engine.deviceError.isEmpty());
    const auto deadline = Clock::now() + std::chrono::seconds (5);

    // Only a device that really calls back advances the position. The wait gives it up to 5 s.
    while (engine.getPositionSeconds() <= 0.0 && Clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_GT (engine.getPositionSeconds(), 0.0) << "the engine claims a device that never calls back";
    engine.stop();
}

} // namespace
} // namespace korvid::ui
