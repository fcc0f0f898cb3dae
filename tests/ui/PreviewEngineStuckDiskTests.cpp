#include "ui/PreviewEngine.h"

#include "PreviewTestAudio.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"
#include "core/platform/WorkerPool.h"
#include "support/MessageLoop.h"
#include "support/SlowDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

// Auditions of a take on a share that stops answering part way through a file, pressed again
// and again as a composer does when nothing plays: what the abandoned loads hold and how many
// threads they keep.
namespace korvid::ui
{
namespace
{
constexpr double takeRate = 48000.0;
constexpr double takeSeconds = 300.0;
constexpr juce::int64 answeredBytes = 1 << 20;   // the share answers the first megabyte of a file
constexpr int patienceMs = 60000 * test::sanitizerSlowdown;   // only a failure waits this long

/** A stereo 16-bit take of `seconds` at the take rate, written a block at a time. */
bool writeLongTake (const juce::File& file, double seconds)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), takeRate, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    const auto block = test::makeSignal (2, 48000, [] (int c, int i) { return (c == 0 ? 0.25f : -0.25f) * (float) (i % 100) / 100.0f; });

    for (juce::int64 done = 0, frames = (juce::int64) (seconds * takeRate); done < frames; done += block.getNumSamples())
        if (! writer->writeFromAudioSampleBuffer (block, 0, (int) juce::jmin ((juce::int64) block.getNumSamples(), frames - done)))
            return false;

    return true;
}

/** Threads of this process, as the system lists them. */
int threadsOfThisProcess()
{
    int count = 0;

    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;

    return count;
}

/** Resident memory of this process in megabytes; -1 when it cannot be read. */
double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (juce::String (line).startsWith ("VmRSS:"))
            return juce::String (line).fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;

    return -1.0;
}

/** Two 300 s stereo takes, one on a local disk and one on the share, written once. */
struct LongTakes
{
    LongTakes()
    {
        share = temp.folder.getChildFile ("Share");
        share.createDirectory();
        local = temp.file ("Horn local.wav");
        remote = share.getChildFile ("Horn share.wav");

        if (! writeLongTake (local, takeSeconds) || ! writeLongTake (remote, takeSeconds))
            ADD_FAILURE() << "could not write the long takes";
    }

    test::TempAudioFolder temp;
    juce::File share, local, remote;
};

class PreviewEngineOnAStuckShare : public testing::Test
{
protected:
    static void SetUpTestSuite() { takes = new LongTakes(); }
    static void TearDownTestSuite()
    {
        delete takes;
        takes = nullptr;
    }

    static LongTakes* takes;
};

LongTakes* PreviewEngineOnAStuckShare::takes = nullptr;
} // namespace

// A take of two 300 s stereo files whose second stops answering after its first megabyte, and
// a take of that file alone: each press of play abandons the load before it. One load waits
// on the share, giving its window back once abandoned; the presses after it wait their turn
// without a thread, and once its read has gone unanswered too long, the take says that the
// disk holding its file does not answer, and a press then is refused at once. Once the share
// answers again, the take plays.
TEST_F (PreviewEngineOnAStuckShare, PressesAgainAndAgainHoldLittleKeepFewThreadsAndSayTheDiskDoesNotAnswer)
{
    struct Case
    {
        const char* name;
        bool withLocalFile;
        int presses;
    };

    const Case cases[] = {
        { "a take of a local file and one on the share, five presses", true, 5 },
        { "a take of the file on the share alone, twenty presses", false, 20 },
    };

    const juce::String expectedSentence = "The disk holding 'Horn share.wav' does not answer; try again once it does.";
    constexpr juce::int64 megabyte = 1 << 20;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (waitForDetachedThreads (patienceMs)) << "an earlier test left threads running";

        const juce::Array<juce::File> take = c.withLocalFile ? juce::Array<juce::File> { takes->local, takes->remote }
                                                             : juce::Array<juce::File> { takes->remote };
        const int threadsBefore = runningDetachedThreads();
        const int tasksBefore = threadsOfThisProcess();
        const double residentBefore = residentMegabytes();

        PreviewEngine engine (PreviewEngine::OutputMode::drivenByCaller);
        engine.prepareToPlay (512, takeRate);

        test::SlowDisk disk (takes->share);
        disk.answerFirstBytes (answeredBytes);

        // The first load reads the share's first megabyte and then waits there.
        engine.play (take, takeRate, "Horn", "mix:horn", 0.0, -1.0);
        ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));

        for (int press = 2; press <= c.presses; ++press)
            engine.play (take, takeRate, "Horn", "mix:horn", 0.0, -1.0);

        // The last press says why it does not play, naming the file on the share.
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.loading.load(); }, patienceMs));
        EXPECT_FALSE (engine.playing);
        EXPECT_EQ (engine.getStatus(), expectedSentence);
        EXPECT_EQ (engine.getFailure ("mix:horn"), expectedSentence);
        EXPECT_EQ (engine.getFailure ("mix:other"), "");
        EXPECT_EQ (disk.readsStarted(), 1) << "another load waited on the share as well";

        // Pressed again while the share does not answer, the take is refused at once.
        engine.play (take, takeRate, "Horn", "mix:horn", 0.0, -1.0);
        EXPECT_FALSE (engine.loading);
        EXPECT_EQ (engine.getFailure ("mix:horn"), expectedSentence);
        EXPECT_EQ (disk.readsServed(), 0);

        // None of the abandoned loads keeps its window: only the block each waits for.
        EXPECT_EQ (engine.getBytesHeldByLoads(), 0);

        const int threadsLeft = runningDetachedThreads() - threadsBefore;
        const int tasksLeft = threadsOfThisProcess() - tasksBefore;
        EXPECT_LE (threadsLeft, 10);
        EXPECT_LE (tasksLeft, 10);
        EXPECT_GE (threadsLeft, 1) << "the load is abandoned, not ended by force";

        // Resident memory moves with the allocator, so only where it is the system's own, and
        // with a wide margin: each abandoned load held a whole window before (224 MB).
        if (test::sanitizerSlowdown == 1 && residentBefore > 0.0)
        {
            EXPECT_LT (residentMegabytes() - residentBefore, 600.0);
        }

        // The share answers again: the abandoned loads end on their own, publishing nothing,
        // and the take plays.
        disk.release();
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.isLoaderRunning(); }, patienceMs));
        EXPECT_EQ (engine.getWindow().lengthSeconds, 0.0);
        EXPECT_EQ (engine.getBytesHeldByLoads(), 0);

        engine.play (take, takeRate, "Horn", "mix:horn", 0.0, -1.0);
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.loading.load() && ! engine.isLoaderRunning(); },
                                              patienceMs));
        EXPECT_EQ (engine.getStatus(), "Playing");
        EXPECT_EQ (engine.getFailure ("mix:horn"), "");
        EXPECT_NEAR (engine.getWindow().lengthSeconds, takeSeconds, 1.0e-6);
        EXPECT_EQ (engine.getBytesHeldByLoads(), 0) << "a published window is no longer the load's";

        // While a load reads, what it holds is its window, no more.
        engine.play (take, takeRate, "Horn", "mix:horn", 0.0, -1.0);
        EXPECT_LE (engine.getBytesHeldByLoads(), (juce::int64) (takeSeconds * takeRate) * 2 * (juce::int64) sizeof (float));
        EXPECT_LT (engine.getBytesHeldByLoads(), 600 * megabyte);
        engine.stop();
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.isLoaderRunning(); }, patienceMs));
        EXPECT_EQ (engine.getBytesHeldByLoads(), 0);
    }
}

// Two cues: a take on a share that stopped answering after its first megabyte, whose Track and
// Mix are pressed twenty times, and a take on a disk that answers. The other take plays within
// seconds, whether pressed at once or once the first has said why it does not play; the take
// on the share is refused naming its own file, and never holds back the other.
TEST_F (PreviewEngineOnAStuckShare, TwentyPressesOnATakeOnADeadShareHoldBackNoTakeElsewhere)
{
    struct Case
    {
        const char* name;
        bool waitForTheRefusal;
    };

    const juce::String deadSentence = "The disk holding 'Horn share.wav' does not answer; try again once it does.";
    const juce::Array<juce::File> deadTake { takes->remote }, otherTake { takes->local };
    constexpr int otherTakeWithinMs = 10000 * test::sanitizerSlowdown;

    for (const auto& c : { Case { "the other take pressed at once", false },
                           Case { "the other take pressed once the first said why", true } })
    {
        SCOPED_TRACE (c.name);
        PreviewEngine engine (PreviewEngine::OutputMode::drivenByCaller);
        engine.prepareToPlay (512, takeRate);

        test::SlowDisk disk (takes->share);
        disk.answerFirstBytes (answeredBytes);
        juce::String lastKey;

        // Pressed as a composer presses when nothing plays, a few times a second: long enough
        // for a load to reach the part of the file that does not answer.
        for (int press = 1; press <= 20; ++press)
        {
            lastKey = press % 2 == 1 ? "track:horn" : "mix:cue1";
            engine.play (deadTake, takeRate, "Horn", lastKey, 0.0, -1.0);
            test::pumpMessages (100);
        }

        ASSERT_TRUE (disk.waitForAWaitingRead (patienceMs));

        if (c.waitForTheRefusal)
        {
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return engine.getFailure (lastKey).isNotEmpty(); }, patienceMs));
            EXPECT_EQ (engine.getFailure (lastKey), deadSentence);
        }

        const auto pressed = std::chrono::steady_clock::now();
        engine.play (otherTake, takeRate, "Horn", "mix:cue2", 0.0, -1.0);
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.loading.load(); }, patienceMs));
        EXPECT_LT (std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds (otherTakeWithinMs));
        EXPECT_EQ (engine.getStatus(), "Playing");
        EXPECT_TRUE (engine.isCurrent ("mix:cue2"));
        EXPECT_EQ (engine.getFailure ("mix:cue2"), "");
        EXPECT_EQ (disk.readsServed(), 0) << "the other take waited for the share";

        // The take on the share, pressed again once its read counts as unanswered, is refused
        // at once, naming its own file; the other plays again whatever waits on the share.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return isReadUnanswered (takes->remote); }, patienceMs));
        engine.play (deadTake, takeRate, "Horn", "track:horn", 0.0, -1.0);
        EXPECT_FALSE (engine.loading);
        EXPECT_EQ (engine.getFailure ("track:horn"), deadSentence);

        engine.play (otherTake, takeRate, "Horn", "mix:cue2", 0.0, -1.0);
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.loading.load(); }, otherTakeWithinMs));
        EXPECT_EQ (engine.getStatus(), "Playing");
        EXPECT_EQ (disk.readsStarted(), 1) << "more than one read waited on the share";

        engine.stop();
        disk.release();
        ASSERT_TRUE (test::pumpMessagesUntil ([&engine] { return ! engine.isLoaderRunning(); }, patienceMs));
    }
}
} // namespace korvid::ui
