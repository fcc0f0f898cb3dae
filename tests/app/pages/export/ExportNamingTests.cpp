/*
 * Tests that the export page's naming preview lists the very file names a render writes. The first
 * three tests call namingPreviewText directly on presets built by namingPreset and oneCue,
 * checking which rows are shown, how indices are numbered and how unknown tokens are reported. The
 * fixture tests let the page's planning worker fill the preview, then run a real export and
 * compare the preview with the file names in the batch report. Further tests cover names cut to a
 * byte limit, paths too long to run, and the page's own word list, its limits and how it is kept
 * in settings.
 */
#include "app/pages/export/ExportPageTestSupport.h"
#include "app/pages/export/NamingPreview.h"
#include "core/platform/DiskNames.h"

#include <cstdio>

namespace korvid::ui::exporttest
{
namespace
{
    // Builds a preset with project code PRJ, stems Stem1 to StemN with codes S1 to SN, and
    // alternative mixes Mix1 to MixM, leaving every naming setting at its default.
    Preset namingPreset (int stems, int mixes)
    {
        Preset preset;
        preset.id = "naming";
        preset.name = "Naming";
        preset.metadata.project = "PRJ";

        for (int i = 0; i < stems; ++i)
            preset.schema.addStem (Stem ("Stem" + juce::String (i + 1), "S" + juce::String (i + 1), 0xff336699, false, 0, {}));

        for (int i = 0; i < mixes; ++i)
            preset.schema.addSubmix ("Mix" + juce::String (i + 1));

        return preset;
    }

    // A single cue with a fixed id; one cue is enough to fill the cue token.
    std::vector<Cue> oneCue (const juce::String& name)
    {
        Cue cue;
        cue.id = "c";
        cue.name = name;
        return { cue };
    }

    //==============================================================================
    TEST (ExportNamingPreview, ShowsTheFirstStemsAndMixesAsTheRenderNamesThem)
    {
        // With five stems and four mixes the preview shows three stems, the full mix and two
        // alternative mixes, then one line counting the 4 - 2 = 2 mixes it left out; the remaining
        // stems get no line of their own.
        auto preset = namingPreset (5, 4);
        const auto lines = juce::StringArray::fromLines (namingPreviewText (preset, oneCue ("1M01")));

        EXPECT_EQ (lines, juce::StringArray ({ "PRJ_1M01_01_Stem1.wav", "PRJ_1M01_02_Stem2.wav", "PRJ_1M01_03_Stem3.wav",
                                               "PRJ_1M01_Full Mix.wav", "PRJ_1M01_Mix1.wav", "PRJ_1M01_Mix2.wav",
                                               "... and 2 more alternative mix(es)" }));

        // The folder name goes where the preset says, or nowhere.
        preset.exportSettings.batch.folderNameTarget = FolderNameTarget::project;
        // With the folder name as the project, the cue name fills the project slot; a doubled or a
        // single underscore where the cue slot stood are both accepted, so only the start of the
        // name is fixed here.
        EXPECT_TRUE (namingPreviewText (preset, oneCue ("1M01")).startsWith ("1M01__01_Stem1.wav")
                     || namingPreviewText (preset, oneCue ("1M01")).startsWith ("1M01_01_Stem1.wav"));
        preset.exportSettings.batch.folderNameTarget = FolderNameTarget::none;
        // With no target the cue name appears nowhere and the project code leads.
        EXPECT_TRUE (namingPreviewText (preset, oneCue ("1M01")).startsWith ("PRJ_01_Stem1.wav"));
    }

    TEST (ExportNamingPreview, NumbersFollowTheNumberingRules)
    {
        auto preset = namingPreset (3, 2);
        // Indices come out with two digits, so 4 becomes 04; stem 2's own template takes the place
        // of the preset's and is trimmed of its spaces.
        preset.exportSettings.naming.stemTemplate = "{stemIndex}";
        preset.schema.stems[1].namingTemplate = "  own_{stemIndex}  ";

        preset.exportSettings.naming.numbering = Numbering::schemaIndex;
        // Under schema numbering a stem keeps its own index even when it is out of order with the
        // others.
        preset.schema.stems[0].index = 4;
        auto lines = juce::StringArray::fromLines (namingPreviewText (preset, {}));
        EXPECT_EQ (lines[0], "04.wav");
        EXPECT_EQ (lines[1], "own_02.wav");

        // Consecutive numbering with mixes first counts the full mix as 1 and the two alternative
        // mixes as 2 and 3, so the three stems get 4, 5 and 6 whatever their schema index.
        preset.exportSettings.naming.numbering = Numbering::consecutiveExported;
        preset.exportSettings.naming.numberMixesFirst = true;
        lines = juce::StringArray::fromLines (namingPreviewText (preset, {}));
        EXPECT_EQ (lines[0], "04.wav");   // after the full mix (1) and two alternative mixes
        EXPECT_EQ (lines[2], "06.wav");

        // Without alternative mixes only the full mix comes before the stems, so the first stem
        // drops to 2.
        preset.exportSettings.exportSubmixes = false;
        EXPECT_EQ (juce::StringArray::fromLines (namingPreviewText (preset, {}))[0], "02.wav");
    }

    TEST (ExportNamingPreview, UsesTheFirstEnabledFormatAndNamesUnknownTokensOnce)
    {
        auto preset = namingPreset (2, 0);
        preset.exportSettings.naming.stemTemplate = "{stemName}_{sampleRate}_{mood}";
        preset.exportSettings.naming.mixTemplate = "{stemName}_{mood}";
        // A disabled format comes first, so the preview must skip it and take the FLAC row's
        // extension and its 96 kHz rate.
        OutputFormat off;
        off.enabled = false;
        OutputFormat flac;
        flac.codec = Codec::flac;
        flac.sampleRate = 96000.0;
        preset.exportSettings.formats = { off, flac };

        const auto lines = juce::StringArray::fromLines (namingPreviewText (preset, {}));
        EXPECT_TRUE (lines[0].endsWith (".flac")) << lines[0];
        EXPECT_TRUE (lines[0].contains ("96")) << lines[0];
        // {mood} sits in both templates, yet the last line names it only once.
        EXPECT_EQ (lines[lines.size() - 1], "unknown token(s): {mood}");
    }

    //==============================================================================
    using ExportNamingPreviewTest = ExportPageTest;

    // Brass has no take, so it writes no file and the stems after it move up under
    // consecutive numbering; the alternative mix of Brass alone is not written either.
    TEST_F (ExportNamingPreviewTest, NamesAndNumbersAreThoseOfTheFilesARenderWrites)
    {
        // Four stems, but the cue below has takes for only three; Brass Only holds nothing but
        // Brass, and Lift holds Strings and Choir under the code LFT.
        auto preset = presetWithStems ({ "Strings", "Brass", "Choir", "Piano" });
        const auto& stems = preset.schema.stems;
        preset.schema.addSubmix ("Brass Only");
        preset.schema.submixes[0].stems = { stems[1].id };
        preset.schema.addSubmix ("Lift");
        preset.schema.submixes[1].stems = { stems[0].id, stems[2].id };
        preset.schema.submixes[1].shortCode = "LFT";
        // The mix template puts index and code where the stem names put index and name, so the
        // full mix reads 01_MIX and Lift, the second mix written, reads 02_LFT.
        preset.exportSettings.naming.mixTemplate = "{cue}_{stemIndex}_{stemCode}";
        state->session.setPreset (preset);
        importCue ("1M01", { "Strings.wav", "Choir.wav", "Piano.wav" });
        useOutputFolder();

        ASSERT_TRUE (waitForPlan());
        const auto preview = juce::StringArray::fromLines (body().previewText.text);
        EXPECT_EQ (preview, juce::StringArray ({ "1M01_01_Strings.wav", "1M01_02_Choir.wav", "1M01_03_Piano.wav",
                                                 "1M01_01_MIX.wav", "1M01_02_LFT.wav" }));

        page->startExport();
        // The run may finish before the test sees it running, so an existing report counts as a
        // start too.
        ASSERT_TRUE (pumpUntil ([this] { return page->isExporting() || state->hasReport; }));
        ASSERT_TRUE (waitForRunEnd());
        ASSERT_TRUE (state->hasReport);
        ASSERT_EQ (state->lastReport.cues.size(), 1u);

        juce::StringArray written;

        // The report's files must match the preview row for row, so a stem or mix skipped in one
        // but not the other shows as a mismatch.
        for (const auto& file : state->lastReport.cues[0].files)
            written.add (file.file.getFileName());

        EXPECT_EQ (written, preview);
    }

    // A name holds 255 bytes here, a katakana 3 of them: a cue of 60 and a stem of 30 make a
    // stem file of 282 bytes. The preview, the check before the run and the render all cut it
    // to one name the disk holds, so the cue is delivered with its stem.
    TEST_F (ExportNamingPreviewTest, ANameOfManyBytesIsCutAlikeInThePreviewThePlanAndTheRender)
    {
        // Repeats one three-byte character, so the count of characters and the count of UTF-8
        // bytes differ, which is what the cut has to account for.
        const auto katakana = [] (int count)
        {
            return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), count);
        };

        auto preset = presetWithStems ({});
        preset.metadata.project = "PRJ";
        preset.schema.addStem (Stem (katakana (30), {}, 0xff336699, false, 0, { KeywordRule ("strings") }));
        state->session.setPreset (preset);
        importCue (katakana (60), { "Strings.wav" });
        useOutputFolder();

        // PRJ_, _01_ and .wav take 4 bytes each and 60 katakana take 180, leaving 255 - 192 = 63
        // bytes, so the stem is cut from 30 katakana (90 bytes) to 21 (63 bytes) and the name is
        // exactly 255 bytes.
        const auto stemFile = "PRJ_" + katakana (60) + "_01_" + katakana (21) + ".wav";
        ASSERT_TRUE (waitForPlan());
        const auto preview = juce::StringArray::fromLines (body().previewText.text);
        ASSERT_FALSE (preview.isEmpty());
        EXPECT_EQ (preview[0], stemFile);
        // A cut name is not a fault: the check before the run must raise no error for it.
        EXPECT_FALSE (body().issueList.getText().contains ("ERROR")) << body().issueList.getText();

        page->startExport();
        ASSERT_TRUE (pumpUntil ([this] { return page->isExporting() || state->hasReport; }));
        ASSERT_TRUE (waitForRunEnd());
        // No question may be asked during the run; if one was, its message is printed.
        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        ASSERT_TRUE (state->hasReport);
        ASSERT_EQ (state->lastReport.cues.size(), 1u);
        const auto& cue = state->lastReport.cues[0];
        EXPECT_TRUE (cue.errors.isEmpty()) << cue.errors.joinIntoString ("\n");

        juce::StringArray written;

        for (const auto& file : cue.files)
        {
            written.add (file.file.getFileName());
            EXPECT_TRUE (file.file.existsAsFile()) << file.file.getFullPathName();
            // Each written name, read back from disk, stays within the 255-byte limit.
            EXPECT_LE ((int) file.file.getFileName().getNumBytesAsUTF8(), 255);
        }

        EXPECT_EQ (written, preview);
    }

    // An export folder of some 215 characters: the names fit, the paths they make do not.
    // The preview ends with the longest path and its length, the list of issues names the
    // cue, and the run is refused before it starts, with nothing made in the folder.
    TEST_F (ExportNamingPreviewTest, APathTooLongShowsInThePreviewAndStopsTheRunBeforeAnythingIsMade)
    {
        // Two cues, so the issue list holds two findings and must grow to fit both.
        useStems ({ "Strings" });
        importCue ("1M01", { "Strings.wav" });
        importCue ("1M02", { "Strings.wav" });
        // Root, a separator and the name make 215 characters: the phrase is 29 characters and
        // eight of them give 232, enough for any root of up to 214 characters.
        auto name = juce::String::repeatedString ("Deliveries for the publisher/", 8)
                        .substring (0, 215 - root.getFullPathName().length() - 1);

        // A cut ending on a separator would leave a trailing slash that does not count in the
        // folder's path; a letter in its place keeps the length at 215.
        if (name.endsWithChar ('/'))
            name = name.dropLastCharacters (1) + "s";

        const auto out = useOutputFolder (name);
        ASSERT_EQ (out.getFullPathName().length(), 215);

        ASSERT_TRUE (waitForPlan());
        const auto preview = juce::StringArray::fromLines (body().previewText.text);
        ASSERT_GE (preview.size(), 3);
        // The last two preview lines are the count and the longest path itself, whose length must
        // equal the count.
        const auto countLine = preview[preview.size() - 2];
        const auto pathLine = preview[preview.size() - 1];
        EXPECT_TRUE (countLine.startsWith ("path too long: ") && countLine.endsWith (" characters, at most 240:")) << countLine;
        const auto length = countLine.fromFirstOccurrenceOf ("path too long: ", false, false).getIntValue();
        EXPECT_GT (length, 240);
        EXPECT_TRUE (pathLine.startsWith (out.getFullPathName() + "/1M01/")) << pathLine;
        EXPECT_TRUE (pathLine.endsWith ("_Strings.wav")) << pathLine;
        EXPECT_EQ (pathLine.length(), length);

        // Drawn cut in the middle, the path keeps the file's name in sight.
        EXPECT_TRUE (body().previewText.shownLine (preview.size() - 1).endsWith ("_Strings.wav"))
            << body().previewText.shownLine (preview.size() - 1);

        // Each cue's finding names a path of some 250 characters, more than a row of the list
        // holds: both are listed, and the list is as tall as their wrapped rows.
        const auto sentenceStart = "1M01: The longest path of cue '1M01' would have " + juce::String (length) + " characters";
        const auto& issues = body().issueList;
        EXPECT_TRUE (issues.getText().contains ("warning  " + sentenceStart)) << issues.getText();
        EXPECT_TRUE (issues.getText().contains ("warning  1M02: The longest path of cue '1M02'")) << issues.getText();
        // A row of the list is the font height rounded up plus 3 pixels; each finding is wider
        // than the list and wraps to two rows or more, so two findings need at least four rows.
        const int row = (int) std::ceil (issues.getFont().getHeight()) + 3;
        const auto oneRow = issues.getFont().getStringWidthFloat (juce::StringArray::fromLines (issues.getText())[0]);
        ASSERT_GT (oneRow, (float) issues.getWidth());
        EXPECT_GE (issues.getHeight(), 4 * row);

        page->startExport();
        // The run is refused before it starts: a question is asked, nothing is exporting and no
        // report exists.
        ASSERT_TRUE (waitForRunStart());
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "The export cannot start");
        EXPECT_TRUE (lastQuestion()->message.startsWith (sentenceStart)) << lastQuestion()->message;
        EXPECT_FALSE (page->isExporting());
        EXPECT_FALSE (state->hasReport);

        // Not even the cue folders may exist in the output folder after the refusal.
        const auto listing = listFolder (out);
        EXPECT_TRUE (listing.files.empty() && listing.folders.empty() && listing.namesThatAreNotText.isEmpty());
    }

    //==============================================================================
    using ExportVocabularyTest = ExportPageTest;

    TEST_F (ExportVocabularyTest, OwnWordsAreKeptWithinTheirLimits)
    {
        // 61 words into a list capped at 60: the oldest, Word0, is dropped, so the list starts at
        // Word1.
        for (int i = 0; i < 61; ++i)
            page->addVocabularyWord ("Word" + juce::String (i));

        const auto& words = page->getNameVocabulary();
        EXPECT_EQ (words.size(), 60);
        EXPECT_EQ (words[0], "Word1");
        EXPECT_EQ (body().stemTemplateEditor.getVocabulary(), words);
        EXPECT_EQ (body().mixTemplateEditor.getVocabulary(), words);
        // The list is kept in settings as one word per line.
        EXPECT_EQ (state->settings->getValue ("nameVocabulary"), words.joinIntoString ("\n"));

        // A word differing only in case is not added again, so the count stays 60.
        page->addVocabularyWord ("WORD5");
        EXPECT_EQ (page->getNameVocabulary().size(), 60);

        // Longer than a start would read back: not remembered.
        page->addVocabularyWord (juce::String::repeatedString ("x", 65));
        EXPECT_FALSE (page->getNameVocabulary().contains (juce::String::repeatedString ("x", 65)));

        // Forgetting ignores case as well.
        page->forgetVocabularyWord ("word7");
        EXPECT_FALSE (page->getNameVocabulary().contains ("Word7"));
        EXPECT_EQ (page->getNameVocabulary().size(), 59);

        // A stored list is read within the same limits.
        juce::StringArray stored;

        // Seventy padded names plus, at positions 3 to 5, a word too long, a case duplicate of
        // Stored0 and an empty one; reading trims each name, drops those three and keeps the first
        // 60, so position 3 holds Stored3 again.
        for (int i = 0; i < 70; ++i)
            stored.add ("  Stored" + juce::String (i) + " ");

        stored.insert (3, juce::String::repeatedString ("y", 65));
        stored.insert (4, "stored0");
        stored.insert (5, "");
        state->settings->setValue ("nameVocabulary", stored.joinIntoString ("\n"));
        // A new page reads the vocabulary from settings.
        makePage();
        EXPECT_EQ (page->getNameVocabulary().size(), 60);
        EXPECT_EQ (page->getNameVocabulary()[0], "Stored0");
        EXPECT_EQ (page->getNameVocabulary()[3], "Stored3");
    }

    TEST_F (ExportVocabularyTest, AWordTypedIntoAnEditorBecomesAnOwnWordAndShowsInThePreview)
    {
        useStems ({ "Strings" });
        auto& editor = body().stemTemplateEditor;
        // -1 appends a new word at the end of the stem template and opens it for editing.
        editor.insertWordAndEdit (-1);
        editor.getWordEditor().setText ("-Remix-", false);
        // The dashes are stripped from the word, which joins the template after an underscore and
        // is remembered as an own word.
        editor.finishWordEdit (true);

        EXPECT_TRUE (page->getNameVocabulary().contains ("Remix"));
        EXPECT_EQ (state->session.getPreset().exportSettings.naming.stemTemplate, "{project}_{cue}_{stemIndex}_{stemName}_Remix");

        // The preview follows on the next tick, once the worker has planned.
        EXPECT_TRUE (pumpUntil ([this] { return body().previewText.text.contains ("Strings_Remix.wav"); }))
            << body().previewText.text;

        // Timed: a commit and a preview at full size.
        const auto take = root.getChildFile ("take.wav");
        writeTake (take, 0.05);

        // 16 cues of 128 takes each make the 2048 tracks named in the printed figure.
        for (int cue = 0; cue < 16; ++cue)
            for (int i = 0; i < 128; ++i)
                take.copyFileTo (folder ("Cue" + juce::String (cue)).getChildFile ("Strings " + juce::String (i) + ".wav"));

        state->session.importFiles ({ root.getChildFile ("audio").getFullPathName() }, true);
        // Only the commit and the preview refresh are timed; the figure is printed and recorded,
        // not checked against a limit.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        page->commitSettings();
        page->refreshNamingPreview();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
        std::printf ("[ figures  ] a commit and the naming preview at 2048 tracks: %.2f ms\n", elapsed);
        RecordProperty ("commitAndPreviewMs", juce::String (elapsed, 2).toStdString());
    }
}
}
