/*
 * Checks the HTML render report builder by handing it batch and cue reports built by hand and
 * comparing the page, or slices of it, with exact markup. The local helpers do three things: build
 * options with waveforms and the plain text log turned off, build waveform overviews with a fixed
 * rate and channel count, and build one cue that carries every kind of stem row, file and message.
 * Other tests cover escaping, stopped and cancelled cues, bidi isolation of user text, size units,
 * headline states, the page frame, kept-aside takes, waveform SVG geometry and colours, file
 * naming and writing to disk. Shared fixtures such as stemResult, writtenFile, mainTitleCue,
 * twoCueBatch and TempFolder come from the included test headers.
 */
#include "core/report/HtmlReport.h"

#include "ReportFixtures.h"
#include "core/audio/AudioTestFiles.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // The text from the first occurrence of `from` up to and including `to`.
    juce::String between (const juce::String& text, const juce::String& from, const juce::String& to)
    {
        // indexOf gives -1 when the marker is absent. The search for `to` begins at `start`, so
        // the end found is the first one at or after `from`. For example, "x<s>b</s>y" with "<s"
        // and "</s>" gives "<s>b</s>".
        const auto start = text.indexOf (from);

        // Returning an empty string, not throwing, lets an EXPECT_EQ against the expected section
        // fail with a readable diff.
        if (start < 0)
            return {};

        const auto end = text.indexOf (start, to);
        // Adding to.length() keeps the closing marker. In the cue section test that marker is
        // "</section>\n", so the trailing newline is part of the compared text.
        return end < 0 ? juce::String() : text.substring (start, end + to.length());
    }

    // Dropping the SVG and the log keeps a section small enough to compare whole.
    // PageFrameCardsAndOptions checks that these two flags remove the svg or wave-empty blocks and
    // the details block.
    HtmlReportOptions withoutExtras()
    {
        HtmlReportOptions options;
        options.includeWaveforms = false;
        options.includePlainTextLog = false;
        return options;
    }

    // Only the bucket lists and the peak vary between waveform tests; rate and channels stay
    // fixed.
    WaveformOverview overviewOf (std::vector<float> minima, std::vector<float> maxima, float peak)
    {
        WaveformOverview overview;
        overview.minima = std::move (minima);
        overview.maxima = std::move (maxima);
        overview.peak = peak;
        overview.sampleRate = 48000.0;
        overview.numChannels = 2;
        return overview;
    }

    // A completed cue whose reconstruction check failed, with every kind of stem row and file.
    CueReport chaseCue()
    {
        // Although completed is set, the failed check and the errors below make the headline read
        // "completed with problems".
        CueReport cue;
        cue.completed = true;
        cue.cueName = "1M02 Chase";
        cue.sourceFolder = "Reel 1";
        cue.outputFolder = juce::File ("/out/1M02");
        // 96000 frames at 48000 Hz is two seconds, shown as "0:02  (96000 frames)".
        cue.lengthFrames = 96000;
        cue.sampleRate = 48000.0;
        cue.channels = 2;
        // A sample peak of 0 prints as "-inf dB". A true peak of 0.5 prints as "-6.02 dB", since
        // 20·log10(0.5) ≈ -6.02.
        cue.mixSamplePeak = 0.0;
        cue.mixTruePeak = 0.5;
        cue.gain.targetDb = -1.0;
        cue.gain.gainDb = 0.0;
        // This flag appends "(held at 0 dB: attenuate only)" to the 0.00 dB gain row.
        cue.gain.heldByAttenuateOnly = true;
        cue.clippedSamples = 12;

        // As the expected row shows, the arguments become the number, stem name, track count and
        // peak after (Strings: 01, 2 tracks, -6.00 dB). The peak before is then set on its own.
        auto strings = stemResult (1, "Strings", 2, -6.0);
        strings.peakBeforeDb = -8.0;
        auto percussion = stemResult (2, "Perc & Drums", 2, -1.0);
        percussion.peakBeforeDb = -3.0;
        // The two errors are joined with "; " in the State cell, and the row takes class "bad".
        percussion.errors.add ("'a.wav' is damaged.");
        percussion.errors.add ("'b.wav' is missing.");
        // -400 dB prints as "-inf dB". Digital silence gives the row class "warn" and the state
        // "digital silence".
        auto room = stemResult (3, "Room", 1, -400.0);
        room.digitalSilence = true;
        // Harp has no tracks, so it is left out of the table. It is counted in the heading as "1
        // empty stem" beside "3 stems assigned" and is named under the Please note paragraph.
        cue.stems = { strings, percussion, room, stemResult (4, "Harp", 0, -400.0) };

        // The sizes 1023, 1024 and 1572864 sit on unit boundaries and print as 1023 B, 1.0 kB and
        // 1.5 MB. The 345 clipped samples add a Clipping span to this file only.
        cue.files.push_back (writtenFile ("/out/1M02/1M02_01_Strings.wav", FileKind::stem, "WAV 24bit 48kHz 2ch", 1023));
        cue.files.back().clippedSamples = 345;
        // fullMix gives class "file mix" and a "full mix" suffix. alternativeMix gives "file
        // submix" and "alternative mix"; a stem file gets neither.
        cue.files.push_back (writtenFile ("/out/1M02/1M02_Mix.wav", FileKind::fullMix, "WAV 24bit 48kHz 2ch", 1024));
        cue.files.push_back (writtenFile ("/out/1M02/1M02_Alt.wav", FileKind::alternativeMix, "WAV 24bit 48kHz 2ch", 1572864));

        // The ampersand here and the angle brackets in the warning check escaping inside the
        // lists.
        cue.unassignedTracks.add ("click & count.wav");
        cue.warnings.add ("A <loud> warning.");
        cue.errors.add ("An error.");
        // A failed check prints "FAILED - " followed by the isolated detail, in class "bad".
        cue.reconstruction.state = ReconstructionResult::State::failed;
        cue.reconstruction.detail = "off by 1 dB";
        return cue;
    }
}

TEST (HtmlEscape, EscapesMarkupAndDropsControlCharacters)
{
    // Each case states its exact output: markup characters become entities, and an existing entity
    // is escaped again. CR is dropped while LF and tab stay, and the other control characters are
    // removed. Non-ASCII text and the empty string pass through unchanged.
    struct Case { juce::String in; juce::String out; };
    // The literals are split ("\x01" "d", "\xc3\x9f" "e") because a hex escape would otherwise
    // swallow the following hex digit into one character.
    const Case cases[] {
        { "<b>Cue</b>",           "&lt;b&gt;Cue&lt;/b&gt;" },
        { "Salt & \"Pepper\"",    "Salt &amp; &quot;Pepper&quot;" },
        { "Composer's cut",       "Composer&#39;s cut" },
        { "&amp;",                "&amp;amp;" },
        { "a\r\nb\tc\x01" "d\x1f", "a\nb\tcd" },
        { juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xaa"), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xaa") },
        { "",                     "" },
    };

    // The input streamed after the assertion names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ (htmlEscape (c.in), c.out) << c.in;
}

TEST (HtmlReport, CueSectionHoldsLevelsCheckStemsNoteAndFiles)
{
    BatchReport batch;
    // The panel's data-panel value "cue0" is the cue's index in batch.cues.
    batch.cues.push_back (chaseCue());

    // "<section" without ">" matches the opening tag even though it carries attributes.
    const auto section = between (buildHtmlReport (batch, withoutExtras()), "<section", "</section>\n");

    EXPECT_EQ (section,
        "<section class=\"panel\" data-panel=\"cue0\">\n"
        "<div class=\"headline bad\"><bdi>1M02 Chase</bdi> &mdash; completed with problems</div>\n"
        "<p class=\"muted\">Source folder: <bdi>Reel 1</bdi></p>\n"
        "<p class=\"muted path\"><bdi>/out/1M02</bdi></p>\n"
        "<h3>Levels</h3>\n"
        "<div class=\"table-box\"><table class=\"data\">\n"
        "<tr><th>Length</th><td>0:02  (96000 frames)</td></tr>\n"
        "<tr><th>Sample rate</th><td>48.0 kHz</td></tr>\n"
        "<tr><th>Channels</th><td>2</td></tr>\n"
        "<tr><th>Mix peak</th><td>-inf dB</td></tr>\n"
        "<tr><th>Mix true peak</th><td>-6.02 dB</td></tr>\n"
        "<tr><th>Target</th><td>-1.00 dB</td></tr>\n"
        "<tr><th>Global gain</th><td>0.00 dB   (held at 0 dB: attenuate only)</td></tr>\n"
        "<tr><th>Predicted peak</th><td>-inf dB</td></tr>\n"
        "<tr><th>After gain</th><td>-inf dB true peak</td></tr>\n"
        "<tr><th>Clipping</th><td class=\"bad\">12 sample(s) at or above full scale</td></tr>\n"
        "</table></div>\n"
        "<h3>Reconstruction check</h3>\n"
        "<p class=\"bad\">FAILED - <bdi>off by 1 dB</bdi></p>\n"
        "<h3>3 stems assigned &mdash; 1 empty stem</h3>\n"
        "<div class=\"table-box\"><table class=\"grid\">\n"
        "<thead><tr><th>#</th><th>Stem</th><th>Tracks</th><th>Peak before</th><th>Peak after</th><th>State</th></tr></thead>\n"
        "<tbody>\n"
        "<tr><td>01</td><td><bdi>Strings</bdi></td><td>2</td><td>-8.00 dB</td><td>-6.00 dB</td><td>written</td></tr>\n"
        "<tr class=\"bad\"><td>02</td><td><bdi>Perc &amp; Drums</bdi></td><td>2</td><td>-3.00 dB</td><td>-1.00 dB</td>"
            "<td><bdi>&#39;a.wav&#39; is damaged.; &#39;b.wav&#39; is missing.</bdi></td></tr>\n"
        "<tr class=\"warn\"><td>03</td><td><bdi>Room</bdi></td><td>1</td><td>-inf dB</td><td>-inf dB</td><td>digital silence</td></tr>\n"
        "</tbody></table></div>\n"
        "<p class=\"note\"><b>Please note</b> - this stem was in the preset and had nothing assigned, "
            "so no file was produced for it:</p>\n"
        "<p class=\"muted\"><bdi>Harp</bdi></p>\n"
        "<h3>Files written (3)</h3>\n"
        "<div class=\"file\">\n"
        "  <div class=\"file-head\">\n"
        "    <span class=\"file-name\"><bdi>1M02_01_Strings.wav</bdi></span>\n"
        "    <span class=\"file-meta\">WAV 24bit 48kHz 2ch &middot; 1023 B</span>\n"
        "    <span class=\"bad\">Clipping: 345 sample(s) at or above full scale</span>\n"
        "  </div>\n"
        "</div>\n"
        "<div class=\"file mix\">\n"
        "  <div class=\"file-head\">\n"
        "    <span class=\"file-name\"><bdi>1M02_Mix.wav</bdi></span>\n"
        "    <span class=\"file-meta\">WAV 24bit 48kHz 2ch &middot; 1.0 kB &middot; full mix</span>\n"
        "  </div>\n"
        "</div>\n"
        "<div class=\"file submix\">\n"
        "  <div class=\"file-head\">\n"
        "    <span class=\"file-name\"><bdi>1M02_Alt.wav</bdi></span>\n"
        "    <span class=\"file-meta\">WAV 24bit 48kHz 2ch &middot; 1.5 MB &middot; alternative mix</span>\n"
        "  </div>\n"
        "</div>\n"
        "<h3 class=\"bad\">Unassigned tracks (1)</h3>\n"
        "<ul class=\"bad\">\n"
        "<li><bdi>click &amp; count.wav</bdi></li>\n"
        "</ul>\n"
        "<h3>Warnings</h3>\n"
        "<ul class=\"warn\">\n"
        "<li><bdi>A &lt;loud&gt; warning.</bdi></li>\n"
        "</ul>\n"
        "<h3 class=\"bad\">Errors</h3>\n"
        "<ul class=\"bad\">\n"
        "<li><bdi>An error.</bdi></li>\n"
        "</ul>\n"
        "</section>\n");
}

TEST (HtmlReport, ACueThatStoppedEarlyClaimsNoFileItDidNotWriteAndLeavesUnmeasuredFiguresBlank)
{
    // Stems as a stop leaves them: written; measured but not written; failed while
    // reading; never reached; empty.
    auto written = stemResult (1, "Strings", 2, -6.0);
    // Measured and holding one file, this stem keeps its number 01 and shows "written".
    written.measured = true;
    written.filesWritten = 1;
    // Measured with no file, this stem is a muted row with no number and "not written". Its before
    // peak still shows.
    auto measured = stemResult (2, "Brass", 1, -9.0);
    measured.measured = true;
    measured.filesWritten = 0;
    // Failed while reading: before and after cells stay blank rather than "-inf dB", and the error
    // follows "not written: ".
    auto failed = stemResult (3, "Choir", 1, -400.0);
    failed.errors.add ("'choir.wav' is missing.");
    failed.filesWritten = 0;
    // Never reached: a muted, unnumbered "not written" row with blank figures.
    auto unreached = stemResult (4, "Harp", 1, -400.0);
    unreached.filesWritten = 0;

    struct Case
    {
        const char* what;
        // For a cue that did not complete, levelsMeasured decides whether the mix peak and global
        // gain are filled in, and afterGainKnown decides whether the after gain is.
        bool completed, cancelled, levelsMeasured, afterGainKnown;
        juce::StringArray rows;
        const char* mixPeak;
        const char* afterGain;
    };

    const Case cases[] {
        // A stem without a file of this run has no number: the one it was planned to
        // carry may be on a file of an earlier delivery.
        { "failed before the mix was measured", false, false, false, false, {
            "<tr><td>01</td><td><bdi>Strings</bdi></td><td>2</td><td>-8.50 dB</td><td></td><td>written</td></tr>",
            "<tr class=\"muted\"><td></td><td><bdi>Brass</bdi></td><td>1</td><td>-11.50 dB</td><td></td><td>not written</td></tr>",
            "<tr class=\"bad\"><td></td><td><bdi>Choir</bdi></td><td>1</td><td></td><td></td><td>not written: <bdi>&#39;choir.wav&#39; is missing.</bdi></td></tr>",
            "<tr class=\"muted\"><td></td><td><bdi>Harp</bdi></td><td>1</td><td></td><td></td><td>not written</td></tr>" },
          "<tr><th>Mix peak</th><td></td></tr>", "<tr><th>After gain</th><td></td></tr>" },
        { "cancelled while writing", false, true, true, true, {
            "<tr><td>01</td><td><bdi>Strings</bdi></td><td>2</td><td>-8.50 dB</td><td>-6.00 dB</td><td>written</td></tr>",
            "<tr class=\"muted\"><td></td><td><bdi>Brass</bdi></td><td>1</td><td>-11.50 dB</td><td>-9.00 dB</td><td>not written</td></tr>",
            "<tr class=\"bad\"><td></td><td><bdi>Choir</bdi></td><td>1</td><td></td><td></td><td>not written: <bdi>&#39;choir.wav&#39; is missing.</bdi></td></tr>",
            "<tr class=\"muted\"><td></td><td><bdi>Harp</bdi></td><td>1</td><td></td><td></td><td>not written</td></tr>" },
          "<tr><th>Mix peak</th><td>-6.02 dB</td></tr>", "<tr><th>After gain</th><td>-inf dB true peak</td></tr>" },
        // A finished cue, which wrote all its stems, shows every figure and every stem as
        // written, whatever the flags.
        { "completed", true, false, false, false, {
            "<tr><td>01</td><td><bdi>Strings</bdi></td><td>2</td><td>-8.50 dB</td><td>-6.00 dB</td><td>written</td></tr>",
            "<tr><td>02</td><td><bdi>Brass</bdi></td><td>1</td><td>-11.50 dB</td><td>-9.00 dB</td><td>written</td></tr>",
            "<tr class=\"bad\"><td>03</td><td><bdi>Choir</bdi></td><td>1</td><td>-inf dB</td><td>-inf dB</td><td><bdi>&#39;choir.wav&#39; is missing.</bdi></td></tr>",
            "<tr><td>04</td><td><bdi>Harp</bdi></td><td>1</td><td>-inf dB</td><td>-inf dB</td><td>written</td></tr>" },
          "<tr><th>Mix peak</th><td>-6.02 dB</td></tr>", "<tr><th>After gain</th><td>-inf dB true peak</td></tr>" },
    };

    for (const auto& c : cases)
    {
        BatchReport batch;
        auto& cue = batch.cues.emplace_back();
        cue.completed = c.completed;
        cue.cancelled = c.cancelled;
        cue.levelsMeasured = c.levelsMeasured;
        cue.afterGainKnown = c.afterGainKnown;
        // Once levels count as measured, 0.5 prints as "-6.02 dB".
        cue.mixSamplePeak = 0.5;
        // Organ has no tracks and is the empty stem. The heading therefore reads "4 stems
        // assigned" in every case, however many were written.
        cue.stems = { written, measured, failed, unreached, stemResult (5, "Organ", 0, -400.0) };

        // In the completed case every non-empty stem gets one file, so all four are numbered.
        // Choir keeps its error without the "not written: " prefix, and its -400 dB shows as "-inf
        // dB".
        if (c.completed)
            for (auto& stem : cue.stems)
                stem.filesWritten = stem.empty ? 0 : 1;

        const auto page = buildHtmlReport (batch, withoutExtras());

        // The counts describe the stems as planned.
        EXPECT_TRUE (page.contains ("<h3>4 stems assigned &mdash; 1 empty stem</h3>")) << c.what;

        for (const auto& row : c.rows)
            EXPECT_TRUE (page.contains (row + "\n")) << c.what << "\n" << row;

        EXPECT_TRUE (page.contains (c.mixPeak)) << c.what;
        EXPECT_TRUE (page.contains (c.afterGain)) << c.what;
        // Only the first case has neither completed nor levelsMeasured, so only it shows a blank
        // global gain.
        EXPECT_EQ (page.contains ("<tr><th>Global gain</th><td></td></tr>"), ! c.completed && ! c.levelsMeasured) << c.what;
    }
}

TEST (HtmlReport, EveryUserTextIsIsolatedAndSentencesLoseDirectionControls)
{
    // "x" + right-to-left override + "vaw.exe", which reads as "xexe.wav".
    const auto disguised = juce::String::fromUTF8 ("x\xe2\x80\xaevaw.exe");

    // chaseCue fills every slot that holds user text; each slot then gets the disguised string.
    auto cue = chaseCue();
    cue.cueName = disguised;
    cue.sourceFolder = disguised;
    cue.outputFolder = juce::File ("/out/" + disguised);
    // stems[0] is a table row, while stems[3] is the empty stem, named under the note.
    cue.stems[0].displayName = disguised;
    // Errors, warnings, details and run errors are sentences. The expected strings at the end show
    // the control stripped from them rather than isolated.
    cue.stems[1].errors = { "'" + disguised + "' is damaged." };
    cue.stems[3].displayName = disguised;
    cue.files[0].file = juce::File ("/out/" + disguised + ".wav");
    cue.unassignedTracks = { disguised };
    cue.warnings = { "Stem '" + disguised + "' is silent." };
    cue.errors = { "'" + disguised + "' could not be read." };
    cue.reconstruction.detail = "'" + disguised + "' is off.";

    BatchReport batch;
    batch.cues.push_back (cue);
    batch.outputRoot = juce::File ("/out/" + disguised);
    batch.runErrors = { "'" + disguised + "' filled up." };

    HtmlReportOptions options;
    options.title = disguised;
    auto page = buildHtmlReport (batch, options);

    // The document title is plain text with nowhere to isolate it; the rest must be.
    page = page.replace ("<title>" + disguised + "</title>", "<title></title>");

    const auto override = (juce::juce_wchar) 0x202e;
    // Counts each occurrence of the override left in the page.
    int names = 0;

    // lastIndexOf gives -1 when there is no match, so an occurrence with no "<bdi>" before it
    // fails (-1 > -1 is false). One that sits after a closed isolate fails as well.
    for (int at = page.indexOfChar (override); at >= 0; at = page.indexOfChar (at + 1, override), ++names)
    {
        const auto before = page.substring (0, at);
        // The streamed context, 80 characters before and 20 after, shows where the unisolated copy
        // sits.
        EXPECT_GT (before.lastIndexOf ("<bdi>"), before.lastIndexOf ("</bdi>")) << "not isolated: "
            << page.substring (juce::jmax (0, at - 80), at + 20);
    }

    // Title, output root, tab, headline, source and output folder, two stem names, one
    // file name and the unassigned track; no sentence keeps the control.
    EXPECT_EQ (names, 10);

    // The last string comes from the plain text log, which also loses the control. The log
    // therefore adds nothing to the ten counted names.
    for (const auto* sentence : { "<bdi>&#39;xvaw.exe&#39; is damaged.</bdi>", "<li><bdi>Stem &#39;xvaw.exe&#39; is silent.</bdi></li>",
                                  "<li><bdi>&#39;xvaw.exe&#39; could not be read.</bdi></li>", "FAILED - <bdi>&#39;xvaw.exe&#39; is off.</bdi>",
                                  "<li><bdi>&#39;xvaw.exe&#39; filled up.</bdi></li>", "\nCue: xvaw.exe   (xvaw.exe)\n" })
        EXPECT_TRUE (page.contains (sentence)) << sentence;
}

TEST (HtmlReport, FileSizesUseBytesKilobytesAndMegabytes)
{
    struct Case { juce::int64 bytes; const char* text; };
    // Below 1024 whole bytes print; from 1024 it is kB with one decimal, and from 1048576 it is
    // MB. 1048575/1024 ≈ 1023.999 rounds to "1024.0 kB" without switching unit. There is no unit
    // above MB, so 5368709120 bytes print as "5120.0 MB".
    const Case cases[] {
        { 0, "0 B" }, { 1023, "1023 B" }, { 1024, "1.0 kB" }, { 1536, "1.5 kB" },
        { 1048575, "1024.0 kB" }, { 1048576, "1.0 MB" }, { 1572864, "1.5 MB" },
        { 5368709120LL, "5120.0 MB" },
    };

    for (const auto& c : cases)
    {
        BatchReport batch;
        batch.cues.emplace_back();
        // A bare "WAV" format and the stem kind keep the meta span to format and size, with no
        // kind suffix.
        batch.cues[0].files.push_back (writtenFile ("/out/a.wav", FileKind::stem, "WAV", c.bytes));

        const auto page = buildHtmlReport (batch, withoutExtras());
        EXPECT_TRUE (page.contains ("<span class=\"file-meta\">WAV &middot; " + juce::String (c.text) + "</span>"))
            << c.bytes;
    }
}

TEST (HtmlReport, CueNamesWithMarkupAreEscapedInTabHeadlineAndLog)
{
    const juce::String name ("<Cue> & \"Co\" 's");
    const juce::String escaped ("&lt;Cue&gt; &amp; &quot;Co&quot; &#39;s");

    BatchReport batch;
    // mainTitleCue renders as delivered, giving a "headline good".
    batch.cues.push_back (mainTitleCue());
    batch.cues[0].cueName = name;
    // The output root is printed in the header after a middot, so it is escaped there too.
    batch.outputRoot = juce::File ("/deliveries/<odd> & 'folder'");

    // Default options include the plain text log, whose pre block must also carry the escaped
    // name.
    const auto page = buildHtmlReport (batch);

    EXPECT_TRUE (page.contains ("<button role=\"tab\" data-target=\"cue0\" aria-selected=\"false\"><bdi>" + escaped + "</bdi></button>\n"));
    EXPECT_TRUE (page.contains ("<div class=\"headline good\"><bdi>" + escaped + "</bdi> &mdash; delivered</div>\n"));
    EXPECT_TRUE (page.contains ("<pre><bdi>Velvane 0.95.0 render report\n"));
    EXPECT_TRUE (page.contains ("\nCue: " + escaped + "   (Act 1/Main Title)\n"));
    EXPECT_TRUE (page.contains (" &middot; <bdi>/deliveries/&lt;odd&gt; &amp; &#39;folder&#39;</bdi></div>\n"));
    // No raw markup survives anywhere on the page, log included.
    EXPECT_FALSE (page.contains ("<Cue>"));
    EXPECT_FALSE (page.contains ("<odd>"));
    EXPECT_FALSE (page.containsChar ('\r'));
}

TEST (HtmlReport, HeadlineStatusAndTabFollowTheCuesOutcome)
{
    using State = ReconstructionResult::State;

    // The cases fix the precedence. Cancelled wins even over completed, and incomplete but not
    // cancelled is "failed". Completed with an error or a failed check is "completed with
    // problems", while a skipped check still counts as delivered.
    struct Case { bool completed; bool cancelled; bool error; State check; const char* headline; bool problem; };
    const Case cases[] {
        { true,  false, false, State::passed,  "<div class=\"headline good\"><bdi>Delivery</bdi> &mdash; delivered</div>", false },
        { true,  false, false, State::skipped, "<div class=\"headline good\"><bdi>Delivery</bdi> &mdash; delivered</div>", false },
        { true,  false, true,  State::passed,  "<div class=\"headline bad\"><bdi>Delivery</bdi> &mdash; completed with problems</div>", true },
        { true,  false, false, State::failed,  "<div class=\"headline bad\"><bdi>Delivery</bdi> &mdash; completed with problems</div>", true },
        { false, true,  false, State::notRun,  "<div class=\"headline bad\"><bdi>Delivery</bdi> &mdash; cancelled</div>", true },
        { true,  true,  false, State::passed,  "<div class=\"headline bad\"><bdi>Delivery</bdi> &mdash; cancelled</div>", true },
        { false, false, false, State::notRun,  "<div class=\"headline bad\"><bdi>Delivery</bdi> &mdash; failed</div>", true },
    };

    for (const auto& c : cases)
    {
        BatchReport batch;
        batch.cues.emplace_back();
        auto& cue = batch.cues[0];
        cue.completed = c.completed;
        cue.cancelled = c.cancelled;
        cue.reconstruction.state = c.check;

        if (c.error)
            cue.errors.add ("Broken.");

        const auto page = buildHtmlReport (batch, withoutExtras());
        EXPECT_TRUE (page.contains (c.headline)) << c.headline;
        // A problem cue marks its tab with class has-problem and is counted on the "need
        // attention" card. With one cue the count is 1 or 0.
        EXPECT_EQ (page.contains ("data-target=\"cue0\" class=\"has-problem\" aria-selected"), c.problem) << c.headline;
        EXPECT_TRUE (page.contains (juce::String ("<div class=\"card") + (c.problem ? " bad" : "")
                                    + "\"><div class=\"n\">" + (c.problem ? "1" : "0") + "</div><div class=\"l\">need attention"));
    }
}

TEST (HtmlReport, PageFrameCardsAndOptions)
{
    // The cards expected below (2 cues, 4 files, 1 needing attention, 20.1 s, -1.50 dB), the
    // cancel notice and the run error all follow from this fixture's content.
    auto batch = twoCueBatch();
    const auto page = buildHtmlReport (batch);

    EXPECT_TRUE (page.startsWith ("<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_TRUE (page.endsWith ("</script>\n</body>\n</html>\n"));
    EXPECT_TRUE (page.contains ("<title>Velvane render report</title>\n"));
    EXPECT_TRUE (page.contains ("<header>\n<h1><bdi>Velvane render report</bdi></h1>\n"));
    EXPECT_TRUE (page.contains ("<div class=\"card\"><div class=\"n\">2</div><div class=\"l\">cues</div></div>\n"
                                "<div class=\"card\"><div class=\"n\">4</div><div class=\"l\">files written</div></div>\n"
                                "<div class=\"card bad\"><div class=\"n\">1</div><div class=\"l\">need attention</div></div>\n"
                                "<div class=\"card\"><div class=\"n\">20.1 s</div><div class=\"l\">elapsed</div></div>\n"
                                "<div class=\"card\"><div class=\"n\">-1.50 dB</div><div class=\"l\">shared gain</div></div>\n"
                                "</div>\n"
                                "<p class=\"bad\">The run was cancelled. Files already written are complete; nothing was left half-written.</p>\n"
                                "</header>\n<main>\n"));
    EXPECT_TRUE (page.contains ("<h3 class=\"bad\">Run errors</h3>\n<ul class=\"bad\">\n<li><bdi>The output folder filled up.</bdi></li>\n</ul>\n"
                                "</main>\n<footer>Velvane 0.95.0</footer>\n<script>"));
    // The first section on the page is cue0, so panels follow the order of batch.cues.
    EXPECT_EQ (page.indexOf ("<section"), page.indexOf ("<section class=\"panel\" data-panel=\"cue0\">"));
    EXPECT_TRUE (page.contains ("<section class=\"panel\" data-panel=\"cue1\">"));
    // With waveforms on, a file that has no overview data gets the wave-empty placeholder inside
    // its file block.
    EXPECT_TRUE (page.contains ("  <div class=\"wave-empty\">no waveform</div>\n</div>\n"));
    EXPECT_TRUE (page.contains ("<details><summary>Plain text log</summary><pre>"));

    // Nothing moves the page while it opens: no panel has an id that the address's
    // fragment could make the browser scroll to (the browser test reads the address).
    EXPECT_FALSE (page.contains ("id=\"cue"));

    const auto bare = buildHtmlReport (batch, withoutExtras());
    EXPECT_FALSE (bare.contains ("<svg") || bare.contains ("wave-empty"));
    EXPECT_FALSE (bare.contains ("<details>"));

    HtmlReportOptions titled;
    titled.title = "Score & Stems";
    // A given title replaces the default and is escaped like any other text.
    EXPECT_TRUE (buildHtmlReport (batch, titled).contains ("<title>Score &amp; Stems</title>"));

    // An empty batch still renders the whole frame: a zero cues card, a tab list closing straight
    // into </main>, and no sections.
    const auto empty = buildHtmlReport (BatchReport());
    EXPECT_TRUE (empty.contains ("<div class=\"card\"><div class=\"n\">0</div><div class=\"l\">cues</div></div>\n"));
    EXPECT_TRUE (empty.contains ("<div class=\"tabs\" role=\"tablist\">\n</div>\n</main>\n"));
    EXPECT_FALSE (empty.contains ("<section"));
}

// What the project kept aside is named in the header, whichever cue is open: a card counts it
// and a list gives each sentence, its user text escaped.
TEST (HtmlReport, WhatTheProjectKeptAsideIsNamedInTheHeader)
{
    auto batch = twoCueBatch();
    EXPECT_FALSE (buildHtmlReport (batch).contains ("not rendered"));

    // The expected sentences show that an empty file name speaks of the whole cue and its take
    // count ("The cue and its 2 takes"), while a named file is spoken of alone.
    batch.keptAside = { { "1M02 <Chase>", "/film/1M02", "", 2, "permission denied", "e5f6" },
                        { "Main Title", "/film/Main Title", "horn.wav", 0, "permission denied", "a1b2c3" } };
    const auto page = buildHtmlReport (batch);
    // Both markers are excluded from the slice, so only the header's contents are searched.
    const auto header = page.fromFirstOccurrenceOf ("<header>", false, false).upToFirstOccurrenceOf ("</header>", false, false);

    EXPECT_TRUE (header.contains ("<div class=\"card bad\"><div class=\"n\">2</div><div class=\"l\">not rendered</div></div>\n"));
    EXPECT_TRUE (header.contains ("<h3 class=\"bad\">Not rendered: kept aside by the project</h3>\n<ul class=\"bad\">\n<li>"));
    EXPECT_TRUE (header.contains ("1M02 &lt;Chase&gt;: The cue and its 2 takes are not rendered"));
    EXPECT_FALSE (header.contains ("<Chase>"));
    // Either the escaped or the raw apostrophe passes here.
    EXPECT_TRUE (header.contains ("Main Title: &#39;horn.wav&#39; is not rendered") || header.contains ("Main Title: 'horn.wav' is not rendered"))
        << header;

    // The cue delivered without a take it holds says so under its own heading, which no longer
    // reads as whole; the other cue's section says nothing of it.
    const auto section = [&page] (int index)
    {
        // Slices one panel from its opening tag up to the first </section> after it.
        return page.fromFirstOccurrenceOf ("data-panel=\"cue" + juce::String (index) + "\">", false, false)
                   .upToFirstOccurrenceOf ("</section>", false, false);
    };

    // cue0 is the cue named in the second entry. Its headline turns warn and counts the single
    // take.
    const auto mainTitle = section (0);
    EXPECT_TRUE (mainTitle.contains ("<div class=\"headline warn\"><bdi>Main Title</bdi> &mdash; delivered, but 1 take "
                                     "of it was not rendered</div>\n")) << mainTitle;
    EXPECT_TRUE (mainTitle.contains ("<h3 class=\"bad\">Not rendered: kept aside by the project</h3>\n<ul class=\"bad\">\n"
                                     "<li><bdi>Main Title: ")) << mainTitle;
    EXPECT_FALSE (section (1).contains ("not rendered"));

    // Copying the last entry gives Main Title two takes, which switches the wording to the plural
    // "2 takes ... were".
    batch.keptAside.push_back (batch.keptAside.back());
    EXPECT_TRUE (buildHtmlReport (batch).contains ("delivered, but 2 takes of it were not rendered</div>"));
}

TEST (HtmlReport, WaveformOfOneBucketIsOneFlatStepEachWay)
{
    // The viewBox is as wide as the bucket count (1) and 90 high, with the axis at 45.0. A bucket
    // at the peak reaches 45 - 41.4 = 3.6 and 45 + 41.4 = 86.4, and the same 41.4 scale gives 24.3
    // for 0.25 of a 0.5 peak in the next test. The id suffix "0_3" becomes gradient id grad0_3.
    const auto svg = waveformSvg (overviewOf ({ -0.5f }, { 0.5f }, 0.5f), "0_3", FileKind::fullMix);

    // The filled path runs along the maxima as flat steps from x to x+1, returns along the minima
    // and closes with Z. The outline path repeats only the top edge, unclosed.
    EXPECT_EQ (svg,
        "<svg class=\"wave\" viewBox=\"0 0 1 90\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"waveform\">\n"
        "  <defs><linearGradient id=\"grad0_3\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0%\" stop-color=\"#7fb2d9\"/><stop offset=\"100%\" stop-color=\"#3f6d92\"/></linearGradient></defs>\n"
        "  <line x1=\"0\" y1=\"45.0\" x2=\"1\" y2=\"45.0\" class=\"wave-axis\"/>\n"
        "  <path d=\"M0 3.6 L0 3.6 L1 3.6 L1 86.4 L0 86.4 Z\" fill=\"url(#grad0_3)\" opacity=\"0.85\"/>\n"
        "  <path d=\"M0 3.6 L0 3.6 L1 3.6 \" fill=\"none\" stroke=\"#cfe4f5\" stroke-width=\"1\"/>\n"
        "</svg>\n");
}

TEST (HtmlReport, WaveformScalesClampsAndHandlesSilenceAndEmptiness)
{
    struct Case { WaveformOverview overview; const char* outline; };
    const Case cases[] {
        // A bucket louder than the stated peak is held at the edge.
        { overviewOf ({ -0.25f, -1.0f }, { 0.25f, 1.0f }, 0.5f),
          "<path d=\"M0 24.3 L0 24.3 L1 24.3 L1 0.0 L2 0.0 \" fill=\"none\"" },
        // A peak of 0 draws the axis.
        { overviewOf ({ -0.3f, -0.1f }, { 0.3f, 0.1f }, 0.0f),
          "<path d=\"M0 45.0 L0 45.0 L1 45.0 L1 45.0 L2 45.0 L2 45.0 L1 45.0 L1 45.0 L0 45.0 Z\"" },
        // Lists of different lengths draw what both hold.
        { overviewOf ({ -0.5f }, { 0.5f, 0.5f }, 0.5f), "viewBox=\"0 0 1 90\"" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (waveformSvg (c.overview, "1_0", FileKind::stem).contains (c.outline)) << c.outline;

    // An overview with no buckets yields a placeholder div instead of an svg.
    EXPECT_EQ (waveformSvg (WaveformOverview(), "1_0", FileKind::stem), "<div class=\"wave-empty\">no waveform</div>");
}

TEST (HtmlReport, WaveformColoursComeFromTheKindTable)
{
    // The colour table is shared state. It is restored right after the one call that needs the
    // test colours, so later tests see the saved values.
    const auto saved = fileKindColours (FileKind::alternativeMix);
    // The three colours feed the gradient top, the gradient bottom and the outline stroke. Each is
    // written as #rrggbb from its low 24 bits, with the top byte ignored: 0x80012345 becomes
    // #012345 and 0x00fedcba becomes #fedcba.
    setFileKindColours (FileKind::alternativeMix, { 0x80012345, 0xff0000ab, 0x00fedcba });

    const auto svg = waveformSvg (overviewOf ({ -0.5f }, { 0.5f }, 0.5f), "2_1", FileKind::alternativeMix);
    setFileKindColours (FileKind::alternativeMix, saved);

    EXPECT_TRUE (svg.contains ("stop-color=\"#012345\"/><stop offset=\"100%\" stop-color=\"#0000ab\"/>"));
    EXPECT_TRUE (svg.contains ("stroke=\"#fedcba\""));
    EXPECT_TRUE (svg.contains ("id=\"grad2_1\"") && svg.contains ("url(#grad2_1)"));
}

TEST (HtmlReport, FileNameComesFromTheCueOrTheOutputFolder)
{
    CueReport named;
    named.cueName = "Cue 1";
    CueReport awkward;
    awkward.cueName = "1M01: \"Opening\"?";

    struct Case { std::vector<CueReport> cues; juce::File root; const char* name; };
    // A single named cue gives its own name. Several cues, or a cue with no name, give the output
    // folder's name instead. Colon, quote and question mark become '-', so "1M01: \"Opening\"?"
    // becomes "1M01- -Opening--". No cue and an empty or root folder give the bare name.
    const Case cases[] {
        { { named }, juce::File ("/x/Film Score"), "Velvane report - Cue 1.html" },
        { { named, named, named }, juce::File ("/x/Film Score"), "Velvane report - Film Score.html" },
        { { CueReport() }, juce::File ("/x/Film Score"), "Velvane report - Film Score.html" },
        { { awkward }, juce::File(), "Velvane report - 1M01- -Opening--.html" },
        { {}, juce::File(), "Velvane report.html" },
        { {}, juce::File ("/"), "Velvane report.html" },
    };

    for (const auto& c : cases)
    {
        BatchReport batch;
        batch.cues = c.cues;
        batch.outputRoot = c.root;
        EXPECT_EQ (reportFileName (batch), c.name);
    }

    BatchReport longName;
    longName.cues.push_back (named);
    longName.cues[0].cueName = juce::String::repeatedString ("x", 200);
    // A 200-character cue name is cut to 73 characters.
    EXPECT_EQ (reportFileName (longName), "Velvane report - " + juce::String::repeatedString ("x", 73) + ".html");
}

TEST (HtmlReport, WritesThroughTheSafeWriter)
{
    TempFolder temp;
    auto batch = twoCueBatch();
    batch.cues[0].cueName = juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e");

    // The target sits in folders the test never creates, and the write must still succeed there.
    const auto target = temp.file ("reports/new/" + reportFileName (batch));
    // The error starts non-empty, so the check below shows that a successful write clears it.
    juce::String error ("left over");

    ASSERT_TRUE (writeHtmlReport (batch, target, error));
    EXPECT_TRUE (error.isEmpty());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // Reading the bytes back as UTF-8 checks that the non-ASCII cue name was stored as UTF-8.
    const juce::String text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
    EXPECT_TRUE (text.startsWith ("<!doctype html>\n"));
    EXPECT_TRUE (text.endsWith ("</html>\n"));
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 (">Gr\xc3\xbc\xc3\x9f" "e</bdi></button>")));
    // Exactly one entry means the report sits there alone, with no temporary file beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A target that cannot be replaced keeps what it holds and leaves no temporary file.
    const auto blocked = temp.file ("blocked.html");
    // A folder with a file inside stands where the report should go, so it cannot be replaced.
    blocked.getChildFile ("inside.txt").create();
    EXPECT_FALSE (writeHtmlReport (batch, blocked, error));
    EXPECT_EQ (error, "Could not replace '" + blocked.getFullPathName() + "'.");
    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    // temp.folder holds only "reports" and "blocked", so a count of two means the failed write
    // created nothing else.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);

    // A 250-character file name gives the path-too-long error, and no file is left at that path.
    const auto tooLong = temp.file (juce::String::repeatedString ("r", 250) + ".html");
    EXPECT_FALSE (writeHtmlReport (batch, tooLong, error));
    EXPECT_EQ (error, "The destination path is too long.");
    EXPECT_FALSE (tooLong.exists());
}
