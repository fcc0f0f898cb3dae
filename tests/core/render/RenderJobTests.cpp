/*
 * Tests RenderJob end to end, both its asynchronous interface (start, cancel, waitUntilFinished,
 * getStatus) and the static runQueue, which renders a list of RenderRequests with an optional
 * cancel predicate and progress callback and returns a BatchReport. The fixture writes source WAVs
 * into a temporary folder and plans requests from them. Tests then check the report, the progress
 * texts and phases, and the files left on disk. Further cases cover batch-shared gain, cancelling
 * during the pre-pass and during rendering, destroying a running job, buffer reuse through
 * RenderBufferPool, and two concurrent runs into one folder held in lockstep through their
 * progress callbacks.
 */
#include "RenderTestSupport.h"

#include "core/audio/AudioTestFiles.h"
#include "core/render/RenderBufferPool.h"
#include "core/render/RenderJob.h"
#include "core/render/RenderWorkers.h"
#include "core/platform/DetachedThreads.h"
#include "support/SlowDisk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace korvid
{
namespace
{

using namespace rendertest;
using Phase = RenderJob::Phase;

// One second's worth of frames at 48000 per second; the helpers take frame counts, so second / 2
// is 24000 frames, half a second.
constexpr int second = 48000;

// gtest builds a fresh fixture, and so a fresh TempFolder, for each test; the Source and Out paths
// below are relative to it.
struct RenderJobTest : ::testing::Test
{
    test::TempFolder temp;

    // One cue named `name` with one stem, Strings, holding one track.
    RenderRequest cueRequest (const juce::String& name, const juce::AudioBuffer<float>& audio,
                              GainScope scope = GainScope::perTrack, bool analysisOnly = false)
    {
        auto preset = makeRenderPreset ({ "Strings" });
        // The gain scope is set on the preset, so each cue of a batch carries its own copy of the
        // choice.
        preset.exportSettings.batch.gainMode = scope;

        // A per-cue subfolder under Source keeps the same-named Strings.wav of different cues
        // apart.
        const auto file = temp.folder.getChildFile ("Source").getChildFile (name).getChildFile ("Strings.wav");
        writeWav (file, audio);

        // Output goes to Out/<name>, so a test can list one cue's files on their own.
        return planRequest (preset, { makeTrack (file, "stem-Strings") },
                            temp.folder.getChildFile ("Out").getChildFile (name), name, analysisOnly);
    }

    RenderRequest sineCue (const juce::String& name, double peakDb, GainScope scope = GainScope::perTrack,
                           bool analysisOnly = false)
    {
        // Converts the peak from dB to linear gain: -6 dB gives 10^(-0.3), about 0.501, and -2 dB
        // gives about 0.794; the sine is two channels, half a second long.
        return cueRequest (name, makeLowSine (2, second / 2, (float) std::pow (10.0, peakDb / 20.0)), scope, analysisOnly);
    }

    RenderRequest noiseCue (const juce::String& name, int seconds)
    {
        // The length is seconds * second frames, so 30 seconds is 1,440,000 frames per channel;
        // the name's hash goes in as the last argument, so it varies with the cue name.
        return cueRequest (name, makeNoise (2, seconds * second, 0.25f, name.hashCode()));
    }

    // Polls the job until its text passes the test (true) or the job ends (false).
    static bool waitForText (const RenderJob& job, const std::function<bool (const juce::String&)>& test)
    {
        // The text is tested before running is checked, so a text set as the job ends still
        // matches; there is no timeout, so a job that never ends hangs here.
        for (;;)
        {
            const auto status = job.getStatus();

            if (test (status.text))
                return true;

            if (! status.running)
                return false;

            juce::Thread::sleep (1);
        }
    }
};

// The phase each kind of progress text belongs to.
Phase phaseOfText (juce::String text)
{
    // Strips the "[i/n] cue: " prefix, so "[2/3] Cue B: Writing Strings..." becomes "Writing
    // Strings..."; pre-pass texts such as "Measuring Cue A: ..." have no bracket and are matched
    // whole below.
    if (text.startsWith ("["))
        text = text.fromFirstOccurrenceOf ("] ", false, false).fromFirstOccurrenceOf (": ", false, false);

    if (text == "Starting...")
        return Phase::starting;
    if (text.startsWith ("Summing"))
        return Phase::summing;
    if (text.startsWith ("Measuring"))
        return Phase::measuring;
    if (text.startsWith ("Writing"))
        return Phase::writing;
    if (text.startsWith ("Verif"))
        return Phase::verifying;

    // "Finished." and any text not recognised map to finished, so an unknown text paired with
    // another phase fails the pairing test.
    return Phase::finished;
}

//==============================================================================
TEST_F (RenderJobTest, StartRefusesNothingToRenderAndASecondRunWhileRunning)
{
    RenderJob job;

    // A job that has never started reports zero progress, the starting phase and not running.
    const auto idle = job.getStatus();
    EXPECT_EQ (idle.progress, 0.0);
    EXPECT_EQ (idle.phase, Phase::starting);
    EXPECT_FALSE (idle.running);

    int calls = 0;
    // An empty request list is refused, and its callback is never called; calls is checked to be
    // zero at the end.
    EXPECT_FALSE (job.start ({}, [&] (const BatchReport&) { ++calls; }));

    juce::WaitableEvent release;
    std::atomic<int> finished { 0 };
    // The callback blocks on release for up to ten seconds, holding the render thread so the job
    // still counts as running when the second start is tried.
    ASSERT_TRUE (job.start ({ sineCue ("Opening", -6.0) },
                            [&] (const BatchReport&)
                            {
                                ++finished;
                                release.wait (10000);   // keeps the thread running
                            }));

    // A start while running is refused; that its cue never rendered is checked through the empty
    // Out/Finale folder.
    EXPECT_FALSE (job.start ({ sineCue ("Finale", -6.0) }, [&] (const BatchReport&) { ++calls; }));

    // Waits until the callback has been entered, so the running check below happens while the
    // callback is blocked.
    while (finished == 0)
        juce::Thread::sleep (1);

    // The report has already been delivered, yet the job still reports running: running stays true
    // until the callback returns.
    EXPECT_TRUE (job.getStatus().running);
    release.signal();
    ASSERT_TRUE (job.waitUntilFinished (10000));

    const auto done = job.getStatus();
    EXPECT_EQ (done.progress, 1.0);
    EXPECT_EQ (done.text, "Finished.");
    EXPECT_EQ (done.phase, Phase::finished);
    EXPECT_FALSE (done.running);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (listFiles (temp.folder.getChildFile ("Out/Finale")).isEmpty());
}

TEST_F (RenderJobTest, TheCallbackRunsOnceOnTheRenderThreadWithTheReport)
{
    RenderJob job;
    std::atomic<int> calls { 0 };
    juce::String threadName;
    BatchReport received;

    ASSERT_TRUE (job.start ({ sineCue ("Opening", -6.0) },
                            [&] (const BatchReport& report)
                            {
                                ++calls;
                                // getCurrentThread is null when the caller is not a juce::Thread,
                                // which gives an empty name and fails the name check.
                                threadName = juce::Thread::getCurrentThread() != nullptr
                                                 ? juce::Thread::getCurrentThread()->getThreadName()
                                                 : juce::String();
                                received = report;
                            }));
    ASSERT_TRUE (job.waitUntilFinished (10000));

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (threadName, "Velvane render");
    EXPECT_TRUE (received.allCompleted);
    ASSERT_EQ (received.cues.size(), 1u);
    // With one request, the report's output root is that request's output folder.
    EXPECT_EQ (received.outputRoot, temp.folder.getChildFile ("Out/Opening"));
    EXPECT_GT (received.elapsedSeconds, 0.0);
}

TEST_F (RenderJobTest, NothingToRenderIsTheOnlyRunError)
{
    // The arguments are the requests, the cancel predicate and the progress callback, all empty
    // here.
    const auto report = RenderJob::runQueue ({}, {}, {});

    EXPECT_EQ (report.runErrors, juce::StringArray ("There is nothing to render."));
    EXPECT_TRUE (report.cues.empty());
    EXPECT_FALSE (report.allCompleted);
    // Elapsed time stays at zero because nothing was rendered.
    EXPECT_EQ (report.elapsedSeconds, 0.0);
}

//==============================================================================
TEST_F (RenderJobTest, ProgressTextsNameTheCueOnlyWhenThereAreSeveral)
{
    ProgressLog single;
    // With a single cue, texts carry no "[i/n] name: " prefix.
    RenderJob::runQueue ({ sineCue ("Cue A", -6.0) }, {}, single.callback());
    EXPECT_EQ (single.texts()[0], "Summing Strings...");

    ProgressLog several;
    const auto report = RenderJob::runQueue ({ sineCue ("Cue A", -6.0), sineCue ("Cue B", -6.0), sineCue ("Cue C", -6.0) },
                                             {}, several.callback());
    ASSERT_TRUE (report.allCompleted);

    const auto texts = several.texts();
    EXPECT_TRUE (texts.contains ("[1/3] Cue A: Summing Strings..."));
    EXPECT_TRUE (texts.contains ("[2/3] Cue B: Summing Strings..."));
    EXPECT_TRUE (texts.contains ("[3/3] Cue C: Finished."));

    // Each cue fills its own third of the bar, in order.
    double last = 0.0;

    for (const auto& entry : several.entries())
    {
        // Reads the digit after the bracket: "[2/3] ..." gives cue 1, whose fractions must lie in
        // [1/3, 2/3]; this parse holds only while the count stays below ten.
        const int cue = entry.text.substring (1, 2).getIntValue() - 1;
        EXPECT_GE (entry.fraction, cue / 3.0 - 1e-9) << entry.text;
        EXPECT_LE (entry.fraction, (cue + 1) / 3.0 + 1e-9) << entry.text;
        EXPECT_GE (entry.fraction, last) << entry.text;
        last = entry.fraction;
    }

    // The last report fills the whole bar.
    EXPECT_NEAR (last, 1.0, 1e-9);
}

TEST_F (RenderJobTest, ASharedGainComesFromTheLoudestCue)
{
    ProgressLog log;
    // The cues peak at -6 dB and -2 dB.
    const auto report = RenderJob::runQueue ({ sineCue ("Cue A", -6.0, GainScope::sharedAcrossBatch),
                                               sineCue ("Cue B", -2.0, GainScope::sharedAcrossBatch) },
                                             {}, log.callback());
    ASSERT_TRUE (report.allCompleted);

    EXPECT_TRUE (report.sharedGainApplied);
    // The shared gain comes from the loudest cue: -1 dB brings the -2 dB cue to -3 dB, and the
    // same gain takes the -6 dB cue to -7 dB.
    EXPECT_NEAR (report.sharedGain.gainDb, -1.0, 0.01);
    ASSERT_EQ (report.cues.size(), 2u);

    for (const auto& cue : report.cues)
        EXPECT_EQ (cue.gain.gainDb, report.sharedGain.gainDb) << cue.cueName;

    EXPECT_NEAR (report.cues[0].gain.predictedDb, -7.0, 0.02);
    EXPECT_NEAR (report.cues[1].gain.predictedDb, -3.0, 0.02);

    // The pre-pass fills the first 35 % and says so.
    const auto entries = log.entries();
    ASSERT_FALSE (entries.empty());
    // The first text is the pre-pass measuring Cue A, with its summing step nested inside the
    // text.
    EXPECT_EQ (entries.front().text, "Measuring Cue A: Summing Strings...");

    for (const auto& entry : entries)
    {
        // Pre-pass texts stay at or below 35 %, and every later text is at or above it.
        if (entry.text.startsWith ("Measuring "))
        {
            EXPECT_EQ (entry.phase, Phase::measuring) << entry.text;
            EXPECT_LE (entry.fraction, 0.35 + 1e-9) << entry.text;
        }
        else
        {
            EXPECT_GE (entry.fraction, 0.35 - 1e-9) << entry.text;
        }
    }
}

TEST_F (RenderJobTest, ACueWritesTheSameBytesAfterALongerCueAsAlone)
{
    // Cues of one run hand their buffers on; nothing of the first may reach the second.
    // The first is longer, louder and has three stems, one of them kept for a mix.
    auto makeCue = [this] (const juce::String& name, int frames, float amplitude, const juce::String& outName)
    {
        auto preset = makeRenderPreset ({ "Drums", "Bass", "Keys" });
        // The Low submix sums Drums and Bass and leaves out Keys.
        preset.schema.submixes.push_back ({ "mix-low", "Low", "LOW", { "stem-Drums", "stem-Bass" } });
        std::vector<Track> tracks;

        for (const auto& stem : { "Drums", "Bass", "Keys" })
        {
            const auto file = temp.folder.getChildFile ("Source").getChildFile (name).getChildFile (juce::String (stem) + ".wav");
            // Each stem of each cue gets noise built from its own cue-and-stem hash.
            writeWav (file, makeNoise (2, frames, amplitude, (name + stem).hashCode()));
            tracks.push_back (makeTrack (file, "stem-" + juce::String (stem)));
        }

        return planRequest (preset, tracks, temp.folder.getChildFile (outName).getChildFile (name), name);
    };

    // Long renders first and Short second in one run; Short then renders alone into another root.
    // Both carry the cue name Short, so their file names match.
    const auto together = RenderJob::runQueue ({ makeCue ("Long", 3 * second, 0.3f, "Together"),
                                                 makeCue ("Short", second, 0.05f, "Together") }, {}, {});
    const auto alone = RenderJob::runQueue ({ makeCue ("Short", second, 0.05f, "Alone") }, {}, {});
    ASSERT_TRUE (together.allCompleted);
    ASSERT_TRUE (alone.allCompleted);

    const auto togetherFolder = temp.folder.getChildFile ("Together").getChildFile ("Short");
    const auto aloneFolder = temp.folder.getChildFile ("Alone").getChildFile ("Short");
    const auto names = listFiles (aloneFolder);
    // Five files: three stems, the full mix and the Low mix.
    ASSERT_EQ (names.size(), 5);   // three stems, the full mix and the alternative mix
    EXPECT_EQ (listFiles (togetherFolder), names);

    for (const auto& name : names)
    {
        juce::MemoryBlock first, second;
        ASSERT_TRUE (togetherFolder.getChildFile (name).loadFileAsData (first));
        ASSERT_TRUE (aloneFolder.getChildFile (name).loadFileAsData (second));
        // Any trace of Long left in a handed-on buffer would change these bytes.
        EXPECT_TRUE (first == second) << name;
    }

    // Equal gains show that measuring Short was not affected by Long either.
    EXPECT_EQ (together.cues[1].gain.gainDb, alone.firstCue().gain.gainDb);
}

TEST (RenderBufferPool, KeepsMemoryOfGivenBuffersOnly)
{
    RenderBufferPool pool;
    // An empty pool hands out a buffer with no channels.
    EXPECT_EQ (pool.take().getNumChannels(), 0);

    juce::AudioBuffer<double> empty;
    // A buffer with no channels has no memory to reuse, so it is not kept.
    pool.give (std::move (empty));
    EXPECT_EQ (pool.spareCount(), 0);

    juce::AudioBuffer<double> used (2, 1000);
    const auto* memory = used.getReadPointer (0);
    // Giving moves the buffer in: the source is left with no channels and its memory becomes a
    // spare.
    pool.give (std::move (used));
    EXPECT_EQ (used.getNumChannels(), 0);
    EXPECT_EQ (pool.spareCount(), 1);

    const auto taken = pool.take();
    // Taking hands back the same allocation, shown by pointer equality.
    EXPECT_EQ (taken.getReadPointer (0), memory);
    EXPECT_EQ (pool.spareCount(), 0);
}

TEST_F (RenderJobTest, ASharedGainIsSkippedForOneCueAndForAnalysis)
{
    // With a single cue, no shared gain is applied; the cue gets its own +3 dB, taking -6 dB to -3
    // dB.
    const auto one = RenderJob::runQueue ({ sineCue ("Cue A", -6.0, GainScope::sharedAcrossBatch) }, {}, {});
    EXPECT_FALSE (one.sharedGainApplied);
    EXPECT_NEAR (one.firstCue().gain.gainDb, 3.0, 0.01);

    // When the run is analysis only, each cue keeps the gain it would get alone: +3 dB for -6 dB
    // and -1 dB for -2 dB.
    const auto analysis = RenderJob::runQueue ({ sineCue ("Cue A", -6.0, GainScope::sharedAcrossBatch, true),
                                                 sineCue ("Cue B", -2.0, GainScope::sharedAcrossBatch, true) },
                                               {}, {});
    EXPECT_FALSE (analysis.sharedGainApplied);
    ASSERT_EQ (analysis.cues.size(), 2u);
    EXPECT_NEAR (analysis.cues[0].gain.gainDb, 3.0, 0.01);
    EXPECT_NEAR (analysis.cues[1].gain.gainDb, -1.0, 0.01);
}

//==============================================================================
TEST_F (RenderJobTest, ACancelInTheSecondOfThreeCuesKeepsWhatWasDone)
{
    std::atomic<bool> stop { false };
    // The progress callback sets stop when Cue B starts writing, and the cancel predicate reads
    // it.
    const auto report = RenderJob::runQueue ({ sineCue ("Cue A", -6.0), sineCue ("Cue B", -6.0), sineCue ("Cue C", -6.0) },
                                             [&] { return stop.load(); },
                                             [&] (double, const juce::String& text, Phase)
                                             {
                                                 if (text == "[2/3] Cue B: Writing Strings...")
                                                     stop = true;
                                             });

    EXPECT_TRUE (report.cancelled);
    EXPECT_FALSE (report.allCompleted);
    // Cue A is reported complete and Cue B cancelled. Cue C never started, so it has no entry and
    // no files.
    ASSERT_EQ (report.cues.size(), 2u);
    EXPECT_TRUE (report.cues[0].completed);
    EXPECT_FALSE (report.cues[0].cancelled);
    EXPECT_TRUE (report.cues[1].cancelled);
    EXPECT_FALSE (report.cues[1].completed);
    EXPECT_TRUE (listFiles (temp.folder.getChildFile ("Out/Cue C")).isEmpty());
}

TEST_F (RenderJobTest, ACancelDuringThePrePassIsQuickAndStillCallsBack)
{
    std::vector<RenderRequest> requests;

    for (auto name : { "Cue A", "Cue B", "Cue C" })
    {
        // Thirty seconds of noise per cue makes measuring take long enough for the poll to catch
        // Cue B's pre-pass.
        requests.push_back (noiseCue (name, 30));
        // Sharing the gain across the batch is what makes the run measure every cue first.
        requests.back().preset.exportSettings.batch.gainMode = GainScope::sharedAcrossBatch;
    }

    RenderJob job;
    std::atomic<int> calls { 0 };
    BatchReport received;

    ASSERT_TRUE (job.start (std::move (requests),
                            [&] (const BatchReport& report)
                            {
                                ++calls;
                                received = report;
                            }));
    ASSERT_TRUE (waitForText (job, [] (const juce::String& text) { return text.startsWith ("Measuring Cue B"); }));

    job.cancel();
    // Allows up to 60 s for the cancel to take effect and the thread to end.
    ASSERT_TRUE (job.waitUntilFinished (60000));

    // It stopped inside Cue B's measuring (its last text says so), and still called back.
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (received.cancelled);
    // A cancel during the pre-pass leaves no per-cue results and no elapsed render time.
    EXPECT_TRUE (received.cues.empty());
    EXPECT_EQ (received.elapsedSeconds, 0.0);
    EXPECT_FALSE (received.sharedGainApplied);
    // The last published text still names Cue B's measuring step.
    EXPECT_EQ (job.getStatus().text.upToFirstOccurrenceOf (":", false, false), "Measuring Cue B");
}

// A job that goes while its run waits on a slow disk neither waits for the disk nor stops the
// thread by force: the run is cancelled, calls nobody, and ends on its own once the disk
// answers, leaving nothing half-written.
TEST_F (RenderJobTest, DestroyingARunningJobCancelsItWithoutWaitingForTheDisk)
{
    auto request = noiseCue ("Long", 20);
    // SlowDisk holds reads under Source until release, so the job blocks on its first source read.
    test::SlowDisk disk (temp.folder.getChildFile ("Source"));

    auto job = std::make_unique<RenderJob>();
    // The counter is held by shared_ptr, so the callback's copy keeps it alive however long the
    // detached thread keeps the callback.
    auto calls = std::make_shared<std::atomic<int>> (0);
    ASSERT_TRUE (job->start ({ std::move (request) }, [calls] (const BatchReport&) { ++*calls; }));
    // Go on only once the job is blocked inside a read.
    ASSERT_TRUE (disk.waitForAWaitingRead (60000));

    // Destroying the job must return while that read is still pending; readsServed below proves it
    // did not wait.
    job.reset();
    EXPECT_EQ (disk.readsServed(), 0) << "the job's end waited for the disk";

    disk.release();
    // After the disk answers, the detached render thread must end by itself.
    ASSERT_TRUE (waitForDetachedThreads (60000));
    EXPECT_EQ (*calls, 0);

    // Any file left under Out fails the test.
    for (const auto& path : listFiles (temp.folder.getChildFile ("Out")))
        ADD_FAILURE() << "left behind: " << path;
}

TEST_F (RenderJobTest, EveryPolledStatusPairsItsTextWithItsPhase)
{
    // Twelve stems give each cue many steps, and so many status changes to sample.
    const juce::StringArray names { "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12" };
    auto preset = makeRenderPreset (names);
    std::vector<Track> tracks;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto file = temp.folder.getChildFile ("Source/" + names[i] + ".wav");
        // Each source is only 2000 frames, so the three cues finish quickly.
        writeWav (file, makeNoise (2, 2000, 0.2f, i));
        tracks.push_back (makeTrack (file, "stem-" + names[i]));
    }

    std::vector<RenderRequest> requests;

    for (auto name : { "Cue A", "Cue B", "Cue C" })
        requests.push_back (planRequest (preset, tracks, temp.folder.getChildFile ("Out").getChildFile (name), name));

    RenderJob job;
    ASSERT_TRUE (job.start (std::move (requests), {}));

    int snapshots = 0;

    // Polls with no sleep, to catch statuses between updates; each non-empty text must map to the
    // reported phase, so text and phase must always be published together.
    for (;;)
    {
        const auto status = job.getStatus();
        ++snapshots;

        if (status.text.isNotEmpty())
        {
            ASSERT_EQ (status.phase, phaseOfText (status.text)) << status.text;
        }

        if (! status.running)
            break;
    }

    ASSERT_TRUE (job.waitUntilFinished (10000));
    // More than ten snapshots shows the pairing check ran repeatedly during the job.
    EXPECT_GT (snapshots, 10);
    EXPECT_EQ (job.getStatus().text, "[3/3] Cue C: Finished.");
}

} // namespace
} // namespace korvid

namespace korvid
{
namespace
{

// Two cues whose names would meet in one folder: the overwrite policy still never lets
// the second replace a file the first wrote in the same run.
TEST_F (RenderJobTest, NoCueReplacesAFileAnEarlierCueOfTheRunWrote)
{
    // Both cues write straight into Out, with templates that reduce to the stem name and an
    // overwrite policy, so both plan Strings files at the same paths.
    const auto request = [this] (const juce::String& name, float level)
    {
        auto preset = makeRenderPreset ({ "Strings" });
        preset.exportSettings.naming.stemTemplate = "{stemName}";
        preset.exportSettings.naming.mixTemplate = "{stemName}";
        preset.exportSettings.naming.collisionPolicy = CollisionPolicy::overwrite;

        const auto file = temp.folder.getChildFile ("Source").getChildFile (name).getChildFile ("Strings.wav");
        writeWav (file, makeLowSine (2, second / 2, level));
        return planRequest (preset, { makeTrack (file, "stem-Strings") }, temp.folder.getChildFile ("Out"), name);
    };

    // Cue A's sine is twice Cue B's level.
    const auto report = RenderJob::runQueue ({ request ("Cue A", 0.5f), request ("Cue B", 0.25f) }, {}, {});
    ASSERT_EQ (report.cues.size(), 2u);
    EXPECT_TRUE (report.cues[0].errors.isEmpty()) << report.cues[0].errors.joinIntoString (" ");
    // The second cue reports errors instead of replacing Cue A's file.
    EXPECT_FALSE (report.cues[1].errors.isEmpty());

    juce::StringArray listed;

    // No path may be listed by both cues.
    for (const auto& cue : report.cues)
    {
        for (const auto& written : cue.files)
        {
            EXPECT_FALSE (listed.contains (written.file.getFullPathName())) << written.file.getFullPathName();
            listed.add (written.file.getFullPathName());
        }
    }

    // Cue A still lists the files it wrote.
    EXPECT_FALSE (report.cues[0].files.empty());
}

// Two runs (two windows, or two machines on a shared folder) render one cue into one
// folder at the same moment, each planning its names before the other has written them.
// Each keeps its own files, and each report lists exactly the files it left on disk.
TEST_F (RenderJobTest, TwoRunsIntoOneFolderAtOnceNeverReplaceEachOthersFiles)
{
    // Every "Writing ..." step is reached by both runs before either goes on, so both plan
    // each file (and make each new folder) before the other has written it.
    struct Lockstep
    {
        std::mutex lock;
        std::condition_variable changed;
        // Counts arrivals per step text; a step is passed once two runs have reached it.
        std::map<juce::String, int> arrivals;
        bool oneRunEnded = false;   // the other then no longer waits

        // Counts this arrival, wakes the other run, then waits until both have arrived or one run
        // has ended; the 60 s bound stops a stalled partner from hanging the test.
        void meet (const juce::String& step)
        {
            std::unique_lock<std::mutex> held (lock);
            // Both runs render cue "Cue" with the same stems, so their Writing texts are identical
            // and meet under one key.
            ++arrivals[step];
            changed.notify_all();
            changed.wait_for (held, std::chrono::seconds (60), [&] { return arrivals[step] >= 2 || oneRunEnded; });
        }

        // Called after a run returns, so the other run stops waiting at steps this one will never
        // reach.
        void end()
        {
            const std::lock_guard<std::mutex> held (lock);
            oneRunEnded = true;
            changed.notify_all();
        }
    } lockstep;

    const juce::StringArray stems { "Drums", "Bass", "Choir" };
    const auto output = temp.folder.getChildFile ("Out").getChildFile ("Cue");

    // Run A's tracks sit above zero and run B's below, so every file shows whose it is.
    const auto plan = [&] (const juce::String& run, float sign)
    {
        std::vector<Track> tracks;

        for (int i = 0; i < stems.size(); ++i)
        {
            const auto file = temp.folder.getChildFile ("Source " + run).getChildFile (stems[i] + ".wav");
            auto audio = makeNoise (2, 2 * second, 0.05f, i);
            // The noise is halved before the offset is added.
            audio.applyGain (0.5f);

            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::add (audio.getWritePointer (ch), sign * (0.1f + 0.05f * (float) i), 2 * second);

            writeWav (file, audio);
            tracks.push_back (makeTrack (file, "stem-" + stems[i]));
        }

        auto preset = makeRenderPreset (stems);
        // Files go to a new Out/Cue/WAV folder, which both runs must create.
        preset.exportSettings.formats.front().subFolder = "WAV";
        return planRequest (preset, tracks, output, "Cue");
    };

    const std::vector<RenderRequest> runA { plan ("A", 1.0f) };
    const std::vector<RenderRequest> runB { plan ("B", -1.0f) };
    BatchReport reportA, reportB;

    // Each run gets its own RenderWorkers and calls end once runQueue returns.
    const auto render = [&lockstep] (const std::vector<RenderRequest>& requests, BatchReport& report)
    {
        RenderWorkers oneWorker ({ 1, 1LL << 31 });
        report = RenderJob::runQueue (requests, {},
                                      [&lockstep] (double, const juce::String& text, Phase)
                                      {
                                          // Only Writing steps meet, so both runs plan each file
                                          // before either writes it.
                                          if (text.startsWith ("Writing"))
                                              lockstep.meet (text);
                                      },
                                      oneWorker);
        lockstep.end();
    };

    // The two runs start at once on separate threads.
    std::thread first ([&] { render (runA, reportA); });
    std::thread second ([&] { render (runB, reportB); });
    first.join();
    second.join();

    juce::StringArray listed;

    for (const auto* report : { &reportA, &reportB })
    {
        ASSERT_EQ (report->cues.size(), 1u);
        const auto& cue = report->cues.front();
        EXPECT_TRUE (cue.completed) << cue.errors.joinIntoString ("\n");
        EXPECT_EQ (cue.reconstruction.state, ReconstructionResult::State::passed) << cue.reconstruction.detail;
        // Four files per run: three stems and the full mix, with no alternative mix configured.
        EXPECT_EQ (cue.files.size(), 4u) << "three stems and the full mix";

        const bool isA = report == &reportA;

        for (const auto& written : cue.files)
        {
            // Separators are normalised so paths compare the same on every platform.
            const auto path = written.file.getRelativePathFrom (output).replaceCharacter ('\\', '/');
            EXPECT_FALSE (listed.contains (path)) << path << " is listed by both runs";
            listed.add (path);

            // The file on disk is the one this run wrote.
            const auto audio = readBack (written.file);
            ASSERT_GT (audio.getNumSamples(), 0) << path;
            // A positive first sample marks run A's file, a negative one run B's.
            EXPECT_EQ (audio.getSample (0, 0) > 0.0, isA) << path;
            // The size in the report must match the file on disk.
            EXPECT_EQ (written.sizeBytes, written.file.getSize()) << path;
        }
    }

    // Sorted case-sensitively before comparing with the listing of the output folder.
    listed.sort (false);
    EXPECT_EQ (listFiles (output), listed) << "on disk: " << listFiles (output).joinIntoString (", ");
}

} // namespace
} // namespace korvid
