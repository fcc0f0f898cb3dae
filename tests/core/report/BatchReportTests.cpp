/*
 * Checks how a batch report turns its cues, kept-aside items and run errors into text and into a
 * delivery list of written files. It also checks the report's counts of files and of cues needing
 * attention, and renaming a written file both on disk and in every entry that lists it. Expected
 * text is built from the shared report fixtures and compared after linesWithoutDates masks each
 * date line as "<date>". Each rename test builds its own fixture, so every one starts with the
 * same two files on disk and the same two cues.
 */
#include "core/report/BatchReport.h"

#include "ReportFixtures.h"
#include "core/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // Compares up to the longer of the two arrays; juce::StringArray gives an empty string past
    // its end, so a missing or extra line fails under its own line number instead of one failure
    // for the whole array.
    void expectLines (const juce::StringArray& lines, const juce::StringArray& expected)
    {
        for (int i = 0; i < std::max (lines.size(), expected.size()); ++i)
            EXPECT_EQ (lines[i], expected[i]) << "line " << (i + 1);
    }

    // Joins the blocks in the order given, so a batch's expected text can wrap the fixture's
    // single-cue lines in the batch's own summary, rules and run errors.
    juce::StringArray concatenated (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;

        for (const auto& part : parts)
            all.addArray (part);

        return all;
    }
}

TEST (BatchReportText, PrintsSummaryThenEveryCueThenRunErrors)
{
    const auto text = twoCueBatch().toText();
    // Once every CR LF pair is removed, no lone CR or LF may remain, so every line break in the
    // text is CR LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));

    // The separator printed after the summary and again between the two cues, 63 equals signs
    // wide.
    const juce::String rule = juce::String::repeatedString ("=", 63);

    const auto expected = concatenated ({
        { "Velvane 0.95.0 batch report",
          "<date>",
          "Output root: /deliveries",
          "",
          "Summary",
          "  cues rendered   1 of 2",
          "  files written   4",
          "  shared gain     -1.50 dB applied to every cue in this run",
          "  NEEDS ATTENTION Delivery",
          "  elapsed         20.1 s",
          "",
          rule },
        mainTitleReportLines(),
        { "", rule },
        cancelledReportLines(),
        { "",
          "Run errors",
          "  The output folder filled up." },
    });

    expectLines (linesWithoutDates (text, "\r\n"), expected);
}

TEST (BatchReportText, OneCueGivesExactlyThatCuesReport)
{
    // A fixed local time given to both calls, so the two texts carry the same stamp however long
    // the calls take.
    const juce::Time when (2026, 11, 8, 17, 15, 41, 0, true);

    BatchReport batch;
    batch.cues.push_back (mainTitleCue());
    batch.outputRoot = juce::File ("/deliveries");
    batch.sharedGainApplied = true;
    // With a single cue this run error, along with the output root and the shared gain, must not
    // appear: the batch text has to equal the cue's own text.
    batch.runErrors.add ("Not printed for a single cue.");

    EXPECT_EQ (batch.toText (when), batch.cues.front().toText (when));
}

// A run that left out what the project keeps aside never reads as the whole delivery: the
// summary counts it and the end names each item, after a single cue's report too.
TEST (BatchReportText, WhatTheProjectKeptAsideIsNamedAsNotRendered)
{
    const juce::Time when (2026, 11, 8, 17, 15, 41, 0, true);
    // A name of the disk may hold line breaks; each item still takes one line of its own.
    const std::vector<KeptAsideItem> kept {
        { "1M02", "/film/1M02", "", 2, "permission denied", {} },
        { "Main Title", "/film/Main\nTitle", "horn\r\n.wav", 0, "permission denied", {} },
    };
    // The expected tail of the report: a blank line, the heading, then one line per item built by
    // keptAsideSentence. This test therefore follows that sentence's wording instead of fixing it
    // here.
    const juce::StringArray keptLines {
        "",
        "Not rendered: kept aside by the project",
        "  " + keptAsideSentence (kept[0]),
        "  " + keptAsideSentence (kept[1]),
    };

    auto batch = twoCueBatch();
    batch.keptAside = kept;
    const auto lines = linesWithoutDates (batch.toText(), "\r\n");
    // The summary counts the kept items by kind, one cue and one take in this list, and points to
    // the named section further down.
    EXPECT_TRUE (lines.contains ("  NOT RENDERED    1 cue and 1 take kept aside by the project (named below)"));
    const auto at = lines.indexOf ("Not rendered: kept aside by the project");
    ASSERT_GT (at, 0);
    juce::StringArray section;

    // The section is read from the blank line before the heading, so indices at - 1 to at + 2,
    // four lines in all.
    for (int i = at - 1; i < at + 3; ++i)
        section.add (lines[i]);

    expectLines (section, keptLines);
    // The kept-aside section sits after the cues and before the run errors, with one blank line
    // between them.
    EXPECT_EQ (lines[at + 3], "");
    EXPECT_EQ (lines[at + 4], "Run errors");

    BatchReport one;
    one.cues.push_back (mainTitleCue());
    one.keptAside = kept;
    // A single cue's text is its own report followed by the section, and keptLines starts with an
    // empty line, so the join puts a blank line between them. Kept-aside items are not dropped
    // along with the batch framing.
    const auto oneCue = one.cues.front().toText (when) + "\r\n" + keptLines.joinIntoString ("\r\n");
    EXPECT_EQ (one.toText (when), oneCue);
}

TEST (BatchReportText, EmptyRunPrintsZeroCountsAndItsRunErrors)
{
    // An empty run has no output root and no shared gain set. The expected text prints neither
    // line and no rule, yet the zero counts and the run error still appear.
    BatchReport batch;
    batch.runErrors.add ("There is nothing to render.");

    expectLines (linesWithoutDates (batch.toText(), "\r\n"), {
        "Velvane 0.95.0 batch report",
        "<date>",
        "",
        "Summary",
        "  cues rendered   0 of 0",
        "  files written   0",
        "  elapsed         0.0 s",
        "",
        "Run errors",
        "  There is nothing to render.",
    });
}

TEST (BatchReportDeliveryList, ListsFilesPerCueWithColumnsOfTheirOwn)
{
    const auto text = twoCueBatch().deliveryListText();
    // The delivery list uses plain LF breaks and has no break after its last line, unlike the CR
    // LF report text.
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_FALSE (text.endsWithChar ('\n'));

    // Each cue pads its name column to its own longest file name plus three spaces. In the first
    // cue the longest name has 27 characters, so names are padded to 30, while the second cue's
    // "x.aif" gets only 8. The kind column is 18 wide in both cues.
    expectLines (linesWithoutDates (text, "\n"), {
        "4 files in 2 cues",
        "",
        "Main Title",
        "  Main Title_01_Strings.wav     stem              WAV 24bit 48kHz 2ch",
        "  Main Title_Full Mix.wav       full mix          WAV 24bit 48kHz 2ch",
        "  Main Title_Alt No Brass.wav   alternative mix   WAV 24bit 48kHz 2ch",
        "",
        "Delivery",
        "  x.aif   stem              AIFF 16bit 44.1kHz 2ch",
    });
}

TEST (BatchReportDeliveryList, SkipsCuesWithoutFilesAndIsEmptyWhenNothingWasWritten)
{
    BatchReport batch;
    batch.cues.push_back (CueReport());
    // A report whose only cue has no files gives an empty string, not a "0 files" heading.
    EXPECT_EQ (batch.deliveryListText(), "");

    auto single = cancelledCue();
    single.cueName = "1M01";
    single.files.front().file = juce::File ("/deliveries/a-very-long-file-name.flac");
    single.files.front().formatDescription = "FLAC 24bit 96kHz 2ch";
    batch.cues.push_back (single);
    batch.cues.push_back (CueReport());

    // The cues without files before and after are skipped and not counted, and the heading uses
    // the singular words for one file and one cue.
    EXPECT_EQ (batch.deliveryListText(), "1 file in 1 cue\n"
                                         "\n"
                                         "1M01\n"
                                         "  a-very-long-file-name.flac   stem              FLAC 24bit 96kHz 2ch");
}

TEST (BatchReportCounts, CountsFilesAndCuesNeedingAttention)
{
    using State = ReconstructionResult::State;

    // In these cases a cue needs attention when it did not complete, was cancelled, has an error
    // or failed its check. A skipped or not-run check on a completed cue does not count.
    struct Case { const char* what; bool completed; bool cancelled; bool error; State check; bool needsAttention; };
    const Case cases[] {
        { "delivered",             true,  false, false, State::passed,  false },
        { "check skipped",         true,  false, false, State::skipped, false },
        { "check not run",         true,  false, false, State::notRun,  false },
        { "has an error",          true,  false, true,  State::passed,  true },
        { "cancelled",             true,  true,  false, State::passed,  true },
        { "not completed",         false, false, false, State::notRun,  true },
        { "check failed",          true,  false, false, State::failed,  true },
    };

    BatchReport batch;
    int expectedAttention = 0;

    for (const auto& c : cases)
    {
        CueReport cue;
        cue.cueName = c.what;
        cue.completed = c.completed;
        cue.cancelled = c.cancelled;
        cue.reconstruction.state = c.check;

        if (c.error)
            cue.errors.add ("Something went wrong.");

        // One file per cue, so the whole batch must count exactly as many files as there are
        // cases, seven.
        cue.files.push_back (writtenFile ("/d/" + juce::String (c.what) + ".wav", FileKind::stem, "WAV"));

        // Each case is first checked in a report of its own, so a wrong rule is reported under
        // that case's name, and then added to the combined batch.
        BatchReport one;
        one.cues.push_back (cue);
        EXPECT_EQ (one.countNeedingAttention(), c.needsAttention ? 1 : 0) << c.what;

        batch.cues.push_back (cue);
        expectedAttention += c.needsAttention ? 1 : 0;
    }

    EXPECT_EQ (batch.countNeedingAttention(), expectedAttention);
    EXPECT_EQ (batch.filesWrittenCount(), (int) std::size (cases));
    // Matches the "files written 4" line that the batch text test expects from the same fixture.
    EXPECT_EQ (twoCueBatch().filesWrittenCount(), 4);
    EXPECT_EQ (BatchReport().filesWrittenCount(), 0);
    EXPECT_EQ (BatchReport().countNeedingAttention(), 0);
}

TEST (BatchReportCounts, FirstCueFallsBackToOneSharedDefaultReport)
{
    const auto batch = twoCueBatch();
    EXPECT_EQ (&batch.firstCue(), &batch.cues.front());

    const BatchReport empty;
    const auto& fallback = empty.firstCue();
    // Two different empty reports return the same address, so the fallback is one shared object
    // and not a member of each report.
    EXPECT_EQ (&fallback, &BatchReport().firstCue());
    EXPECT_FALSE (fallback.completed);
    EXPECT_TRUE (fallback.cueName.isEmpty());
    EXPECT_EQ (fallback.peakMode, PeakMode::truePeak);
    EXPECT_EQ (fallback.gain.targetDb, -3.0);
    EXPECT_EQ (fallback.gain.measuredDb, -400.0);
    EXPECT_EQ (fallback.reconstruction.state, ReconstructionResult::State::notRun);
    EXPECT_TRUE (fallback.stems.empty() && fallback.files.empty());
}

//==============================================================================
namespace
{
    // Gives each rename test its own temporary folder holding two small files whose text tells
    // them apart after a rename.
    struct RenameFixture
    {
        TempFolder temp;
        // Declared after temp, so it is initialised from the folder that temp has already made.
        juce::File folder { temp.folder };
        juce::File stem;
        juce::File neighbour;
        BatchReport batch;

        RenameFixture()
        {
            stem = folder.getChildFile ("Cue_01_Strings.wav");
            neighbour = folder.getChildFile ("Cue_02_Brass.wav");
            stem.replaceWithText ("strings");
            neighbour.replaceWithText ("brass");

            // The same file listed twice, in two cues, and another file beside it.
            CueReport first;
            first.files.push_back (writtenFile (stem.getFullPathName(), FileKind::stem, "WAV"));
            first.files.push_back (writtenFile (neighbour.getFullPathName(), FileKind::stem, "WAV"));
            CueReport second;
            second.files.push_back (writtenFile (stem.getFullPathName(), FileKind::stem, "WAV"));
            batch.cues = { first, second };
        }
    };
}

TEST (BatchReportRename, RenamesOnDiskAndEveryEntryNamingTheFile)
{
    RenameFixture fixture;
    juce::String error ("untouched");

    // The name is trimmed, ':' and '?' each become '-', and the ".wav" extension is kept, so this
    // name gives "Cue 01- Violins-.wav".
    ASSERT_TRUE (fixture.batch.renameWrittenFile (fixture.stem, "  Cue 01: Violins?  ", error));

    const auto renamed = fixture.folder.getChildFile ("Cue 01- Violins-.wav");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (fixture.stem.exists());
    EXPECT_EQ (renamed.loadFileAsString(), "strings");
    // Both entries that named the stem, one in each cue, now point at the new file, while the
    // neighbour's entry is left as it was.
    EXPECT_EQ (fixture.batch.cues[0].files[0].file, renamed);
    EXPECT_EQ (fixture.batch.cues[1].files[0].file, renamed);
    EXPECT_EQ (fixture.batch.cues[0].files[1].file, fixture.neighbour);
}

TEST (BatchReportRename, OwnNameSucceedsWithoutTouchingTheDisk)
{
    RenameFixture fixture;
    const auto modified = juce::Time (2001, 0, 1, 0, 0);
    // An old modification time that only a write or a move would change, so keeping it shows the
    // file was not touched.
    fixture.stem.setLastModificationTime (modified);
    juce::String error;

    // After trimming, the name equals the current base name, and the call still reports success.
    EXPECT_TRUE (fixture.batch.renameWrittenFile (fixture.stem, " Cue_01_Strings ", error));
    EXPECT_TRUE (fixture.stem.existsAsFile());
    EXPECT_EQ (fixture.stem.getLastModificationTime(), modified);
    EXPECT_EQ (fixture.batch.cues[0].files[0].file, fixture.stem);
}

TEST (BatchReportRename, LetterCaseAloneRenamesTheFileItself)
{
    RenameFixture fixture;
    juce::String error;

    ASSERT_TRUE (fixture.batch.renameWrittenFile (fixture.stem, "CUE_01_STRINGS", error)) << error;

    const auto renamed = fixture.folder.getChildFile ("CUE_01_STRINGS.wav");
    EXPECT_EQ (renamed.loadFileAsString(), "strings");
    EXPECT_EQ (fixture.batch.cues[0].files[0].file.getFileName(), "CUE_01_STRINGS.wav");
    // Only two files remain in the folder, so the case-only rename moved the file and left no copy
    // under the old name.
    EXPECT_EQ (fixture.folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (BatchReportRename, RefusalsLeaveDiskAndReportUnchanged)
{
    RenameFixture fixture;
    // A 150-character folder plus a 120-character name make the path too long to be created on a
    // common file system.
    const auto tooLong = juce::String::repeatedString ("n", 120);
    const auto deepFolder = fixture.folder.getChildFile (juce::String::repeatedString ("d", 150));
    deepFolder.createDirectory();
    const auto deepFile = deepFolder.getChildFile ("take.wav");
    deepFile.replaceWithText ("take");
    // The deep file is added to the second cue so that it counts as a listed file and reaches the
    // length check.
    fixture.batch.cues[1].files.push_back (writtenFile (deepFile.getFullPathName(), FileKind::stem, "WAV"));

    struct Case { juce::File file; juce::String name; const char* error; };
    // A missing path and a folder both give the "not where the report says" error. Names made only
    // of forbidden characters, or only of dots and spaces, are empty after cleaning. An existing
    // name is refused even when only its letter case differs, and the error quotes the name as
    // typed.
    const Case cases[] {
        { fixture.folder.getChildFile ("gone.wav"), "new",
          "That file is not where the report says it is. It may have been moved or renamed since it was written." },
        { fixture.folder, "new",
          "That file is not where the report says it is. It may have been moved or renamed since it was written." },
        { fixture.stem, "<>:\"|?*", "That name has nothing in it that can be used for a file name." },
        { fixture.stem, "  ...  ", "That name has nothing in it that can be used for a file name." },
        { deepFile, tooLong, "That name makes the path too long for this system." },
        { fixture.stem, "Cue_02_Brass", "There is already a file called 'Cue_02_Brass.wav' in that folder." },
        // One file on a volume that ignores letter case, where deliveries end up.
        { fixture.stem, "cue_02_BRASS", "There is already a file called 'cue_02_BRASS.wav' in that folder." },
    };

    for (const auto& c : cases)
    {
        // A copy taken before each attempt, so every refusal can be checked to leave every listed
        // path exactly as it was.
        const auto before = fixture.batch;
        juce::String error;

        EXPECT_FALSE (fixture.batch.renameWrittenFile (c.file, c.name, error)) << c.name;
        EXPECT_EQ (error, c.error);

        for (size_t i = 0; i < before.cues.size(); ++i)
            for (size_t j = 0; j < before.cues[i].files.size(); ++j)
                EXPECT_EQ (fixture.batch.cues[i].files[j].file, before.cues[i].files[j].file);
    }

    // The contents and the file count show that no refusal moved, wrote or removed anything on
    // disk.
    EXPECT_EQ (fixture.stem.loadFileAsString(), "strings");
    EXPECT_EQ (fixture.neighbour.loadFileAsString(), "brass");
    EXPECT_EQ (deepFile.loadFileAsString(), "take");
    EXPECT_EQ (fixture.folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}
