/*
 * Runs a whole delivery the way the application does. The fixture writes seven WAV exports into
 * two cue folders and imports them into a Session whose preset has four stems and an Underscore
 * submix. Each test then plans render requests from that session and runs them through RenderJob
 * or RenderJob::runQueue. Results are checked against the files on disk, the per-cue and batch
 * text reports, the HTML page and the delivery list. The tests cover a second run into the same
 * folder under each collision policy, worker count, cancelling, a gain shared across the batch,
 * and the path-length rule at planning and at render time.
 */
#include "DeliveryCases.h"
#include "RenderTestSupport.h"

#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioTestFiles.h"
#include "core/audio/ExpectedResidual.h"
#include "core/audio/PeakLevels.h"
#include "core/model/PathGuards.h"
#include "core/render/DeliveredPaths.h"
#include "core/render/RenderJob.h"
#include "core/render/RenderPlanning.h"
#include "core/render/RenderWorkers.h"
#include "core/report/HtmlReport.h"
#include "core/report/ReportText.h"
#include "core/session/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace korvid
{
namespace
{

using namespace rendertest;
using State = ReconstructionResult::State;

// Frames in one second at the 48 kHz rate every export is written at; lengths below are fractions
// of it, so 3 * second / 4 is 36000 frames.
constexpr int second = 48000;

// A small delivery from a folder of generated exports, through the same objects the
// application uses: import, automatic assignment, planning and the render job.
struct EndToEnd : ::testing::Test
{
    // Scratch folder that holds both the exports and every delivery, so the source and output
    // folders are siblings inside it.
    test::TempFolder temp;
    // The session imports the exports in SetUp and then supplies the preset, tracks and cues that
    // every plan is built from.
    Session session;

    // Each cue's exports go in a subfolder named after the cue; the tests expect the imported cues
    // to be named "Opening" and "Finale" after these subfolders.
    juce::File source() const { return temp.folder.getChildFile ("Exports"); }

    // Keyed by file name alone, which works because every export name here is different; tests
    // read it to compare a delivered stem with its exact source samples.
    std::map<juce::String, juce::AudioBuffer<float>> written;   // file name -> what was written

    void writeSource (const juce::String& cue, const juce::String& name, juce::AudioBuffer<float> audio)
    {
        // Written as 32-bit WAV at 48 kHz, and the buffer is kept so a test can compare a
        // delivered stem against these samples.
        writeWav (source().getChildFile (cue).getChildFile (name), audio, 48000.0, 32);
        written[name] = std::move (audio);
    }

    void SetUp() override
    {
        // Five exports for Opening and two shorter ones for Finale. The preset's Choir stem gets
        // no export in either cue, so it stays empty.
        writeSource ("Opening", "Opening Drums.wav", makeNoise (2, second, 0.30f, 1));
        writeSource ("Opening", "Opening Bass.wav", makeLowSine (2, second, 0.25f));
        writeSource ("Opening", "Opening Strings High.wav", makeNoise (2, second, 0.10f, 2));
        // Mono and half a second long, yet Opening still renders as one second of stereo, as its
        // cue length and the "2ch" format text show.
        writeSource ("Opening", "Opening Strings Low.wav", makeNoise (1, second / 2, 0.10f, 3));   // mono, shorter
        // Click matches no preset stem, so it becomes Opening's one unassigned track, which the
        // cue report lists.
        writeSource ("Opening", "Opening Click.wav", makeNoise (2, second, 0.05f, 4));           // no stem
        writeSource ("Finale", "Finale Drums.wav", makeNoise (2, 3 * second / 4, 0.05f, 5));
        writeSource ("Finale", "Finale Bass.wav", makeLowSine (2, 3 * second / 4, 0.06f));

        // Choir has no export anywhere, so the report counts it as the one empty stem.
        auto preset = makeRenderPreset ({ "Drums", "Bass", "Strings", "Choir" });
        // Puts each cue's files under "<cue>/WAV/", with stems one level deeper in STEMS, as
        // firstDelivery lists.
        preset.exportSettings.formats[0].subFolder = "WAV";
        // Lets planning accept the unassigned click instead of requiring a decision on it.
        preset.exportSettings.requireDecisionOnUnassigned = false;

        Submix underscore;
        underscore.id = "mix-underscore";
        underscore.name = "Underscore";
        underscore.shortCode = "UND";
        // Underscore sums Bass and Strings. Finale has only Bass, yet its Underscore file is still
        // written, as firstDelivery shows.
        underscore.stems = { "stem-Bass", "stem-Strings" };
        preset.schema.submixes.push_back (underscore);

        session.setPreset (preset);
        const auto imported = session.importFiles ({ source().getFullPathName() }, true);
        // All seven exports must import, or every test would plan from a partial session; the
        // assert stops here and prints the import problems.
        ASSERT_EQ (imported.imported, 7) << imported.problems.joinIntoString ("\n");
    }

    // Each named output folder sits beside "Exports", so a delivery never lands among the sources.
    juce::File out (const juce::String& name = "Delivery") const { return temp.folder.getChildFile (name); }

    std::vector<RenderRequest> plan (const juce::File& exportFolder, const Preset& preset)
    {
        // The last argument false asks for a real render rather than an analysis. A plan with
        // issues is a non-fatal failure here, and its requests are still returned.
        const auto planned = buildRenderRequests (preset, session.getTracks(), session.cuesWithTracks(), exportFolder, false);
        EXPECT_TRUE (planned.ok) << planned.issues.toText();

        std::vector<RenderRequest> requests;

        // Keeps only the request of each planned entry and drops the planning issues, so the job
        // renders every planned cue.
        for (const auto& request : planned.requests)
            requests.push_back (request.request);

        return requests;
    }

    // Uses the session's own preset; tests that change a preset without storing it in the session
    // call the other overload.
    std::vector<RenderRequest> plan (const juce::File& exportFolder) { return plan (exportFolder, session.getPreset()); }

    // Runs the job to its end and gives the report its callback received.
    static BatchReport runJob (std::vector<RenderRequest> requests)
    {
        RenderJob job;
        BatchReport received;
        // Counts callback calls; a finished job must report exactly once.
        std::atomic<int> calls { 0 };

        EXPECT_TRUE (job.start (std::move (requests), [&] (const BatchReport& report)
                                {
                                    received = report;
                                    ++calls;
                                }));
        // If the job is not done within 60000 ms the test fails, and the report returned may still
        // be the default one because the callback never ran.
        EXPECT_TRUE (job.waitUntilFinished (60000));
        EXPECT_EQ (calls, 1);
        return received;
    }

    // Finds a cue by name. On a miss it records a failure and falls back to the first cue, so the
    // caller still gets a reference and the test goes on.
    static const CueReport& cueNamed (const BatchReport& report, const juce::String& name)
    {
        for (const auto& cue : report.cues)
            if (cue.cueName == name)
                return cue;

        ADD_FAILURE() << "no cue " << name;
        return report.firstCue();
    }

    static juce::StringArray linesOf (const juce::String& text)
    {
        // Splits at both CR and LF, so lines of a "\r\n" report compare without their line
        // endings.
        return juce::StringArray::fromTokens (text, "\r\n", {});
    }

    // The written stems of one cue, read back and summed, against its written full mix.
    static double stemsAgainstMixDb (const CueReport& cue)
    {
        // The mix comes from the cue's full-mix file. The sum takes its channel count and length,
        // so every stem must match that length, which the loop checks.
        juce::AudioBuffer<double> mix, sum;

        for (const auto& file : cue.files)
            if (file.kind == FileKind::fullMix)
                mix = readBack (file.file);

        sum.setSize (mix.getNumChannels(), mix.getNumSamples());
        sum.clear();

        for (const auto& file : cue.files)
        {
            if (file.kind != FileKind::stem)
                continue;

            // Each stem is added channel by channel over its own length; the length check above
            // catches a stem that would leave part of the sum short.
            const auto stem = readBack (file.file);
            EXPECT_EQ (stem.getNumSamples(), mix.getNumSamples()) << file.file.getFileName();

            for (int ch = 0; ch < sum.getNumChannels(); ++ch)
                sum.addFrom (ch, 0, stem, ch, 0, stem.getNumSamples());
        }

        // Adding the mix with gain -1.0 leaves stems minus mix, the reconstruction residual;
        // perfectly matching files give zero apart from word-length rounding.
        for (int ch = 0; ch < sum.getNumChannels(); ++ch)
            sum.addFrom (ch, 0, mix, ch, 0, mix.getNumSamples(), -1.0);

        // Peak of the residual in dB; tests compare it with the tolerance expectedResidualDb gives
        // for the delivery's format.
        return linearPeakToDb (samplePeak (sum));
    }
};

// The nine files one run writes, in the order listFiles gives. Each cue gets a full mix and
// Underscore in WAV, plus numbered stems in WAV/STEMS: Drums and Bass for Finale, and also Strings
// for Opening. Choir writes nothing.
const juce::StringArray firstDelivery {
    "Finale/WAV/PRJ_Finale_Full Mix.wav",
    "Finale/WAV/PRJ_Finale_Underscore.wav",
    "Finale/WAV/STEMS/PRJ_Finale_01_Drums.wav",
    "Finale/WAV/STEMS/PRJ_Finale_02_Bass.wav",
    "Opening/WAV/PRJ_Opening_Full Mix.wav",
    "Opening/WAV/PRJ_Opening_Underscore.wav",
    "Opening/WAV/STEMS/PRJ_Opening_01_Drums.wav",
    "Opening/WAV/STEMS/PRJ_Opening_02_Bass.wav",
    "Opening/WAV/STEMS/PRJ_Opening_03_Strings.wav",
};

//==============================================================================
TEST_F (EndToEnd, ADeliveryIsWrittenReportedAndReRunUnderEachCollisionPolicy)
{
    // First run into an empty folder, with the session's preset and its default collision policy.
    const auto report = runJob (plan (out()));

    ASSERT_TRUE (report.allCompleted) << report.toText();
    ASSERT_EQ (report.cues.size(), 2u);
    EXPECT_EQ (report.outputRoot, out());
    EXPECT_EQ (listFiles (out()), firstDelivery);
    // Nine files: five for Opening (three stems, full mix, Underscore) and four for Finale.
    EXPECT_EQ (report.filesWrittenCount(), 9);

    const auto& opening = cueNamed (report, "Opening");
    const auto& finale = cueNamed (report, "Finale");

    // What went where: the Drums stem is the drums export with the cue's gain, no more.
    {
        // The worst absolute difference, over both channels and the whole second, between the
        // delivered Drums and the export scaled by the cue's linear gain.
        const auto drums = readBack (out().getChildFile ("Opening/WAV/STEMS/PRJ_Opening_01_Drums.wav"));
        const auto& exported = written["Opening Drums.wav"];
        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < second; ++i)
                worst = juce::jmax (worst, std::abs (drums.getSample (ch, i)
                                                     - opening.gain.linearGain * exported.getSample (ch, i)));

        // Must stay below -110 dB, so the stem carries no other track and no processing beyond the
        // gain.
        EXPECT_LT (linearPeakToDb (worst), -110.0);
    }

    // The written stems add up to the written full mix, as the check found.
    for (const auto* cue : { &opening, &finale })
    {
        EXPECT_EQ (cue->reconstruction.state, State::passed) << cue->reconstruction.detail;
        // Both the check inside the render and this independent re-read must agree that the stems
        // rebuild the mix within the residual tolerance for this format.
        EXPECT_LE (stemsAgainstMixDb (*cue), expectedResidualDb (24, 3, Dither::tpdfShaped)) << cue->cueName;
    }

    // Drums, Bass and Strings; Choir has no file, so only three stem files are compared.
    EXPECT_EQ (opening.reconstruction.stemFilesCompared, 3);
    // Opening lasts as long as its longest export, one second, though Strings Low is half that.
    EXPECT_EQ (opening.lengthFrames, second);
    EXPECT_EQ (finale.lengthFrames, 3 * second / 4);
    // The gain brings Opening's true peak exactly to the -3 dB target the report prints.
    EXPECT_NEAR (linearPeakToDb (opening.afterGainTruePeak), -3.0, 1e-6);

    // The render report of a cue.
    const auto lines = linesOf (opening.toText());
    // Each expected line must appear verbatim somewhere in the text; their order is not checked.
    // "Files written (5)" counts three stems, the full mix and Underscore.
    for (const auto& expected : { juce::String ("Cue: Opening   (Opening)"),
                                  "Output: " + out().getChildFile ("Opening").getFullPathName(),
                                  juce::String ("  length        0:01 (48000 frames)"),
                                  juce::String ("  sample rate   48.0 kHz"),
                                  juce::String ("  channels      2"),
                                  juce::String ("  target        -3.00 dB"),
                                  juce::String ("3 stems assigned, 1 empty stem"),
                                  juce::String ("Please note - these stems were in the preset and had nothing assigned:"),
                                  juce::String ("  Choir"),
                                  juce::String ("Files written (5)"),
                                  juce::String ("  PRJ_Opening_01_Drums.wav   [WAV 24bit 48kHz 2ch]"),
                                  juce::String ("Unassigned tracks (1)"),
                                  juce::String ("  Opening Click.wav"),
                                  juce::String ("Reconstruction check"),
                                  juce::String ("Render completed.") })
        EXPECT_TRUE (lines.contains (expected)) << expected << "\n" << opening.toText();

    // The PASSED line repeats the check's own detail, indented two spaces and followed by two.
    EXPECT_TRUE (lines.contains ("  PASSED  " + opening.reconstruction.detail));

    const auto batchLines = linesOf (report.toText());
    EXPECT_TRUE (batchLines.contains ("  cues rendered   2 of 2"));
    EXPECT_TRUE (batchLines.contains ("  files written   9"));

    // The delivery list, cue by cue in render order.
    juce::StringArray expectedList { "9 files in 2 cues", "" };

    // Rebuilds the list from the report itself: a count line and a blank, then each cue's name
    // after a blank separator, then one line per file. A file line has the name padded to the
    // longest name plus three, the kind padded to 18, then the format. In Opening the longest
    // names have 26 characters, so each is padded to 29, as the Underscore line checked below
    // shows.
    for (const auto& cue : report.cues)
    {
        // Adds a blank before every cue except the first; comparing names works because the two
        // cue names differ.
        if (cue.cueName != report.cues.front().cueName)
            expectedList.add ("");

        expectedList.add (cue.cueName);
        int width = 0;

        for (const auto& file : cue.files)
            width = juce::jmax (width, file.file.getFileName().length());

        for (const auto& file : cue.files)
            expectedList.add ("  " + file.file.getFileName().paddedRight (' ', width + 3)
                              + fileKindText (file.kind).paddedRight (' ', 18) + "WAV 24bit 48kHz 2ch");
    }

    EXPECT_EQ (report.deliveryListText(), expectedList.joinIntoString ("\n"));
    // "alternative mix" has 15 characters, so padding it to 18 leaves the three spaces before the
    // format.
    EXPECT_TRUE (report.deliveryListText().contains ("  PRJ_Opening_Underscore.wav   alternative mix   WAV 24bit 48kHz 2ch"));

    // Second runs into the same folder.
    auto presetWith = [&] (CollisionPolicy policy)
    {
        // Changes only the collision policy on a copy; the session's preset keeps its default for
        // later plans.
        auto preset = session.getPreset();
        preset.exportSettings.naming.collisionPolicy = policy;
        return preset;
    };

    {
        // Overwrite writes the same nine names again and leaves nothing extra.
        const auto again = runJob (plan (out(), presetWith (CollisionPolicy::overwrite)));
        EXPECT_TRUE (again.allCompleted) << again.toText();
        EXPECT_EQ (listFiles (out()), firstDelivery);
    }
    {
        // Abort refuses each cue at its first file that already exists, the Drums stem, before
        // writing anything, so the folder is unchanged.
        const auto refused = runJob (plan (out(), presetWith (CollisionPolicy::abort)));
        EXPECT_FALSE (refused.allCompleted);
        ASSERT_EQ (refused.cues.size(), 2u);

        for (const auto& cue : refused.cues)
        {
            EXPECT_TRUE (cue.files.empty());
            // Exactly one error per cue, naming the file that collided.
            EXPECT_EQ (cue.errors, juce::StringArray ("'PRJ_" + cue.cueName + "_01_Drums.wav' already exists."));
        }

        EXPECT_EQ (listFiles (out()), firstDelivery);
    }
    {
        // IncrementVersion writes new files beside the old ones, with "-2" before ".wav", so the
        // folder holds eighteen files.
        const auto versioned = runJob (plan (out(), presetWith (CollisionPolicy::incrementVersion)));
        EXPECT_TRUE (versioned.allCompleted) << versioned.toText();

        auto expected = firstDelivery;

        for (const auto& path : firstDelivery)
            expected.add (path.upToLastOccurrenceOf (".wav", false, false) + "-2.wav");

        // Sorted the same way listFiles sorts, so the two lists compare item by item.
        expected.sort (false);
        EXPECT_EQ (listFiles (out()), expected);

        // The check must pass on the numbered files just written, not on the first run's files of
        // the same stems.
        for (const auto& cue : versioned.cues)
            EXPECT_EQ (cue.reconstruction.state, State::passed) << cue.reconstruction.detail;
    }
}

TEST_F (EndToEnd, ReportsNameTheRunsFolderAndNumberEachStemAsItsFiles)
{
    // Choir comes first and has no track anywhere, so the files are numbered from Drums on.
    auto preset = makeRenderPreset ({ "Choir", "Drums", "Bass", "Strings" });
    // Same sub-folder and unassigned setting as the fixture's preset, so only the stem order
    // differs.
    preset.exportSettings.formats[0].subFolder = "WAV";
    preset.exportSettings.requireDecisionOnUnassigned = false;
    session.setPreset (preset);

    const auto report = runJob (plan (out()));
    ASSERT_TRUE (report.allCompleted) << report.toText();
    ASSERT_EQ (report.cues.size(), 2u);
    // Drums is numbered 01 although Choir comes before it in the schema.
    EXPECT_TRUE (listFiles (out()).contains ("Opening/WAV/STEMS/PRJ_Opening_01_Drums.wav"));

    // Both reports speak of the folder the run went into, not of the first cue's.
    EXPECT_EQ (report.outputRoot, out());
    // The report file is named after the run's folder, "Delivery", not after a cue.
    EXPECT_EQ (reportFileName (report), "Velvane report - Delivery.html");
    const auto page = buildHtmlReport (report);
    // The page header shows the root path inside a bdi element after a middle dot.
    EXPECT_TRUE (page.contains (" &middot; <bdi>" + out().getFullPathName() + "</bdi></div>\n"));
    EXPECT_TRUE (linesOf (report.toText()).contains ("Output root: " + out().getFullPathName()));

    // Every stem's number in both reports is the one in its file's name.
    int stemFiles = 0;

    // Each cue's HTML section runs from its data-panel="cueN" marker, where N is its index in
    // report.cues, to the section's closing tag, so a number found there belongs to that cue.
    for (size_t c = 0; c < report.cues.size(); ++c)
    {
        const auto& cue = report.cues[c];
        const auto section = page.fromFirstOccurrenceOf ("data-panel=\"cue" + juce::String ((int) c) + "\"", false, false)
                                 .upToFirstOccurrenceOf ("</section>", false, false);
        const auto lines = linesOf (cue.toText());

        for (const auto& written : cue.files)
        {
            if (written.kind != FileKind::stem)
                continue;

            // "PRJ_Opening_01_Drums" splits at the underscores into PRJ, Opening, 01 and Drums;
            // the token just before the label is the number, here "01".
            const auto parts = juce::StringArray::fromTokens (written.file.getFileNameWithoutExtension(), "_", {});
            const auto number = parts[parts.indexOf (written.label) - 1];
            SCOPED_TRACE (written.file.getFileName());

            // In the page, the number cell is followed directly by the label's cell.
            EXPECT_TRUE (section.contains ("<td>" + number + "</td><td><bdi>" + written.label + "</bdi></td>"));
            // In the text, the line is two spaces, the number, two spaces, then the label padded
            // to 18, for example "  01  Drums" followed by 13 spaces.
            const auto stemLine = "  " + number + "  " + written.label.paddedRight (' ', 18);
            EXPECT_TRUE (std::any_of (lines.begin(), lines.end(),
                                      [&] (const juce::String& line) { return line.startsWith (stemLine); }));
            ++stemFiles;
        }
    }

    // Five stem files in all: Drums, Bass and Strings in Opening, Drums and Bass in Finale.
    EXPECT_EQ (stemFiles, 5);
}

TEST_F (EndToEnd, TheDeliveryIsTheSameWithOneWorkerAndWithSeveral)
{
    // Renders into the given folder through runQueue with no cancel test and no progress callback.
    // It returns the report lines without times and with the folder path replaced by ROOT, so two
    // runs in different folders compare equal.
    const auto render = [this] (const juce::File& folder, int workerCount)
    {
        RenderWorkers workers ({ workerCount, audioMemoryBudgetBytes() });
        const auto report = RenderJob::runQueue (plan (folder), {}, {}, workers);
        EXPECT_TRUE (report.allCompleted) << report.toText();

        juce::StringArray lines;

        for (const auto& line : reportLinesWithoutTimes (report))
            lines.add (line.replace (folder.getFullPathName(), "ROOT"));

        return lines;
    };

    const auto oneWorker = render (out ("One"), 1);
    const auto fourWorkers = render (out ("Four"), 4);

    // The report must not depend on how many workers ran or which finished first.
    EXPECT_EQ (fourWorkers, oneWorker);
    EXPECT_EQ (listFiles (out ("One")), firstDelivery);
    EXPECT_EQ (listFiles (out ("Four")), firstDelivery);

    // Every file must be byte-identical between the two runs, so nothing written depends on
    // scheduling.
    for (const auto& path : firstDelivery)
        EXPECT_TRUE (out ("One").getChildFile (path).hasIdenticalContentTo (out ("Four").getChildFile (path))) << path;
}

TEST_F (EndToEnd, ACancelledRunKeepsCompleteFilesAndSaysSo)
{
    auto requests = plan (out());
    // One request per cue, in render order, so the second cue is the last one run.
    ASSERT_EQ (requests.size(), 2u);
    const auto secondCue = requests[1].cueName;

    // One worker, so the stop comes exactly between two stems.
    RenderWorkers oneWorker ({ 1, audioMemoryBudgetBytes() });
    std::atomic<bool> stop { false };
    // The cancel test reads the flag. The progress callback raises it when the second cue
    // announces writing Bass, so that cue's Drums is on disk and its Bass never is. The "[2/2] "
    // prefix is how runQueue labels a cue's messages by its position.
    const auto report = RenderJob::runQueue (std::move (requests), [&] { return stop.load(); },
                                             [&] (double, const juce::String& text, RenderJob::Phase)
                                             {
                                                 if (text == "[2/2] " + secondCue + ": Writing Bass...")
                                                     stop = true;
                                             },
                                             oneWorker);

    EXPECT_TRUE (report.cancelled);
    EXPECT_FALSE (report.allCompleted);
    ASSERT_EQ (report.cues.size(), 2u);
    EXPECT_TRUE (report.cues[0].completed);
    EXPECT_TRUE (report.cues[1].cancelled);
    // Of the second cue, only its Drums stem file is listed.
    ASSERT_EQ (report.cues[1].files.size(), 1u);

    juce::StringArray expected;

    // Every listed file must be complete, as long as its cue. The list built from the report must
    // equal the folder, so no temporary or partial file is left behind.
    for (const auto& cue : report.cues)
        for (const auto& file : cue.files)
        {
            expected.add (file.file.getRelativePathFrom (out()));
            EXPECT_EQ (readBack (file.file).getNumSamples(), cue.lengthFrames) << file.file.getFileName();
        }

    expected.sort (false);
    EXPECT_EQ (listFiles (out()), expected) << "no temporary or half-written file";

    const auto lines = linesOf (report.cues[1].toText());
    EXPECT_TRUE (lines.contains ("Render cancelled by the user."));
    // The batch summary marks the cancelled cue as needing attention.
    EXPECT_TRUE (linesOf (report.toText()).contains ("  NEEDS ATTENTION " + secondCue));
}

TEST_F (EndToEnd, ASharedGainLevelsTheWholeBatchByItsLoudestCue)
{
    auto preset = session.getPreset();
    // One gain for the whole batch, measured on the loudest cue and applied to every cue.
    preset.exportSettings.batch.gainMode = GainScope::sharedAcrossBatch;

    const auto report = runJob (plan (out(), preset));
    ASSERT_TRUE (report.allCompleted) << report.toText();
    ASSERT_TRUE (report.sharedGainApplied);

    const auto& opening = cueNamed (report, "Opening");
    const auto& finale = cueNamed (report, "Finale");

    EXPECT_EQ (opening.gain.gainDb, report.sharedGain.gainDb);
    EXPECT_EQ (finale.gain.gainDb, report.sharedGain.gainDb);
    // The shared measurement is Opening's mix true peak; its drums export at 0.30 is far louder
    // than Finale's at 0.05.
    EXPECT_NEAR (report.sharedGain.measuredDb, linearPeakToDb (opening.mixTruePeak), 1e-9) << "Opening is louder";
    EXPECT_NEAR (linearPeakToDb (opening.afterGainTruePeak), -3.0, 1e-6);
    // With the gain set for Opening, Opening reaches -3 dB and the quieter Finale stays below -9
    // dB.
    EXPECT_LT (linearPeakToDb (finale.afterGainTruePeak), -9.0);

    for (const auto* cue : { &opening, &finale })
        EXPECT_EQ (cue->reconstruction.state, State::passed) << cue->reconstruction.detail;

    // The batch text states the shared gain with two decimals.
    EXPECT_TRUE (linesOf (report.toText()).contains ("  shared gain     " + formatFixed (report.sharedGain.gainDb, 2)
                                                     + " dB applied to every cue in this run"));
}

// The export folder is long enough that the paths of one cue break the rule and those of the
// other keep it: the plan refuses that cue before the run, naming it, its longest path and its
// length, and makes nothing of it; given to the render all the same, it is refused again with
// nothing made, and the other cue is delivered.
TEST_F (EndToEnd, ACueWhosePathsAreTooLongIsRefusedBeforeTheRunAndNothingOfItIsMade)
{
    // Every plan in this test uses this unchanged preset; only the export folder differs.
    const auto preset = session.getPreset();
    const auto cues = session.cuesWithTracks();

    // How far each cue's longest path reaches past the export folder.
    std::map<juce::String, int> beyondFolder;
    // Measured in a throwaway folder with an analysis plan (true), which writes nothing. The
    // longest path minus the folder's length is what the cue adds past its folder, and that does
    // not depend on which folder it is.
    const auto measuringFolder = out ("Measuring");

    for (const auto& planned : buildRenderRequests (preset, session.getTracks(), cues, measuringFolder, true).requests)
        beyondFolder[planned.request.cueName] = pathLength (longestDeliveredPath (planned.request)) - pathLength (measuringFolder);

    // Opening must reach further than Finale, so some folder length can break the rule for Opening
    // alone.
    ASSERT_GT (beyondFolder["Opening"], beyondFolder["Finale"]);

    // Chosen on the page, which makes the folder; the cues' folders are the run's to make.
    const auto exportFolder = folderWithPathLength (out ("Long"), maxPathLength + 1 - beyondFolder["Opening"]);
    ASSERT_TRUE (exportFolder.createDirectory());

    // A real plan (false): the rule refuses Opening here instead of only warning.
    const auto plan = buildRenderRequests (preset, session.getTracks(), cues, exportFolder, false);
    ASSERT_EQ (plan.requests.size(), 2u);
    // The order of the planned requests is not assumed; each cue is picked by name.
    const auto& opening = plan.requests[0].request.cueName == "Opening" ? plan.requests[0] : plan.requests[1];
    const auto& finale = plan.requests[0].request.cueName == "Finale" ? plan.requests[0] : plan.requests[1];

    const auto longest = longestDeliveredPath (opening.request);
    EXPECT_EQ (longest.getRelativePathFrom (exportFolder), "Opening/WAV/STEMS/PRJ_Opening_03_Strings.wav");
    EXPECT_EQ (pathLength (longest), 241);
    const auto sentence = "The longest path of cue 'Opening' would have 241 characters, more than the 240 a path may "
                          "have: '" + longest.getFullPathName() + "'. Choose a shorter export folder or shorter names.";

    EXPECT_FALSE (plan.ok);
    // Planning prefixes the sentence with the cue's name; the render below reports the same
    // sentence without it.
    EXPECT_EQ (plan.issues.errors.joinIntoString ("\n"), "Opening: " + sentence);
    EXPECT_FALSE (opening.usable);
    EXPECT_TRUE (finale.usable) << finale.issues.toText();

    // Only the accepted cue's folder was made while planning.
    EXPECT_EQ (listEntries (exportFolder).joinIntoString ("\n"), "Finale/");

    // An analysis writes nothing, so the rule only warns it.
    const auto analysis = buildRenderRequests (preset, session.getTracks(), cues, exportFolder, true);
    // The same length breach only warns in an analysis, so the plan is still ok.
    EXPECT_TRUE (analysis.ok) << analysis.issues.toText();
    EXPECT_TRUE (analysis.issues.warnings.contains ("Opening: " + sentence)) << analysis.issues.toText();

    // Passes the refused Opening request to the render as well, to show that the render refuses it
    // again on its own.
    std::vector<RenderRequest> requests;

    for (const auto& planned : plan.requests)
        requests.push_back (planned.request);

    const auto report = runJob (std::move (requests));
    const auto& refused = cueNamed (report, "Opening");
    EXPECT_FALSE (refused.completed);
    EXPECT_TRUE (refused.files.empty());
    EXPECT_EQ (refused.errors.joinIntoString ("\n"), sentence);

    const auto& delivered = cueNamed (report, "Finale");
    EXPECT_TRUE (delivered.completed) << delivered.errors.joinIntoString ("\n");
    // After the render, only Finale's folders and four files exist under the export folder.
    EXPECT_EQ (listEntries (exportFolder).joinIntoString ("\n"),
               juce::StringArray ({ "Finale/", "Finale/WAV/", "Finale/WAV/PRJ_Finale_Full Mix.wav",
                                    "Finale/WAV/PRJ_Finale_Underscore.wav", "Finale/WAV/STEMS/",
                                    "Finale/WAV/STEMS/PRJ_Finale_01_Drums.wav", "Finale/WAV/STEMS/PRJ_Finale_02_Bass.wav" })
                   .joinIntoString ("\n"));
}

// A second delivery into the same folder numbers its names; a number that takes a path past
// the rule is found before any file of the cue is written, not after its first stems.
TEST_F (EndToEnd, ANumberedNameTooLongRefusesItsCueBeforeAnyFileOfItIsWritten)
{
    auto preset = session.getPreset();
    // Stored in the session too, so the plan built here and the session agree on the policy.
    preset.exportSettings.naming.collisionPolicy = CollisionPolicy::incrementVersion;
    session.setPreset (preset);

    const auto measuringFolder = out ("Measuring");
    // Measured with an analysis into an empty folder, where no name needs a number, so this is the
    // plain path length beyond the folder.
    const auto measured = buildRenderRequests (preset, session.getTracks(), session.cuesWithTracks(), measuringFolder, true);
    int beyondFolder = 0;

    for (const auto& planned : measured.requests)
        if (planned.request.cueName == "Opening")
            beyondFolder = pathLength (longestDeliveredPath (planned.request)) - pathLength (measuringFolder);

    ASSERT_GT (beyondFolder, 0);

    // How many characters a second delivery's number adds to a name.
    auto numbered = out ("Numbering").getChildFile ("PRJ_Opening_03_Strings.wav");
    // A real file with the longest stem's name makes findFreeFileName number it. The growth in
    // path length is what a version adds, for example two characters for the "-2" the first test
    // shows.
    ASSERT_TRUE (numbered.create());
    const auto plainLength = pathLength (numbered);
    juce::String error;
    ASSERT_TRUE (findFreeFileName (numbered, CollisionPolicy::incrementVersion, {}, error)) << error;
    const int added = pathLength (numbered) - plainLength;
    ASSERT_GT (added, 0);

    // The longest path, "03_Strings", goes one past the rule once numbered; "01_Drums" and
    // "02_Bass", written before it, stay within it.
    const auto exportFolder = folderWithPathLength (out ("Long"), maxPathLength + 1 - added - beyondFolder);
    ASSERT_TRUE (exportFolder.createDirectory());

    // First run into the long folder: plain names, within the limit, so Opening completes.
    const auto first = runJob (plan (exportFolder, preset));
    ASSERT_TRUE (cueNamed (first, "Opening").completed) << cueNamed (first, "Opening").errors.joinIntoString ("\n");
    // Opening's entries after the first run, to show that the second run adds nothing to them.
    const auto afterFirst = listEntries (exportFolder.getChildFile ("Opening")).joinIntoString ("\n");

    // Every name is numbered now. Strings would go one past the limit, so Opening is refused
    // before its Drums and Bass, which would still fit, are written.
    const auto second = runJob (plan (exportFolder, preset));
    const auto& refused = cueNamed (second, "Opening");
    EXPECT_FALSE (refused.completed);
    EXPECT_TRUE (refused.files.empty());
    ASSERT_EQ (refused.errors.size(), 1);
    EXPECT_TRUE (refused.errors[0].startsWith ("The longest path of cue 'Opening' would have " + juce::String (maxPathLength + 1)
                                               + " characters")) << refused.errors[0];
    EXPECT_EQ (listEntries (exportFolder.getChildFile ("Opening")).joinIntoString ("\n"), afterFirst);
    // Finale's shorter paths still fit after numbering, so it is delivered.
    EXPECT_TRUE (cueNamed (second, "Finale").completed);
}

} // namespace
} // namespace korvid
