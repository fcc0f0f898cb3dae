/*
 * Builds one self-contained HTML page from a BatchReport and can write it to a file.
 * buildHtmlReport writes the head with the style sheet, a header of summary cards, one tab button
 * per cue, one panel per cue and a closing script, all into a single TextBuffer. appendCueSection
 * and its helpers fill each panel with a levels table, the reconstruction check, a stem table,
 * written files with inline SVG waveforms, and lists. User text reaches the page through
 * htmlEscape, and through isolated or isolatedSentence where shown as page text. A tab's
 * data-target and its panel's data-panel are both "cue" plus the same index, and the script pairs
 * them by that value.
 */
#include "core/report/HtmlReport.h"

#include "core/model/DirectionControls.h"
#include "core/model/OutputNaming.h"
#include "core/report/HtmlReportAssets.h"
#include "core/report/ReportText.h"
#include "core/platform/SafeFileWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace korvid
{

namespace
{
    // Appending to a juce::String reallocates to the exact size every time, which
    // turns a page of thousands of waveform points quadratic; std::string grows
    // geometrically.
    class TextBuffer
    {
    public:
        // The reservation is only a starting capacity; appends past it still grow the string as
        // usual.
        explicit TextBuffer (size_t reservedBytes)   { bytes.reserve (reservedBytes); }

        TextBuffer& operator<< (const char* text)    { bytes += text; return *this; }
        TextBuffer& operator<< (char c)              { bytes += c; return *this; }
        TextBuffer& operator<< (int value)           { bytes += std::to_string (value); return *this; }
        TextBuffer& operator<< (juce::int64 value)   { bytes += std::to_string (value); return *this; }

        TextBuffer& operator<< (const juce::String& text)
        {
            // Copies the UTF-8 bytes with their explicit count, so an embedded terminator does not
            // cut the text short.
            bytes.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            return *this;
        }

        // A number in fixed notation with one decimal, independent of any locale.
        TextBuffer& appendOneDecimal (double value)
        {
            // Sixty-four characters hold any value this page draws, since waveform y values stay
            // within 0 to 90; a value such as 1e100 needs over a hundred digits in fixed notation,
            // so to_chars fails and "0.0" is written instead.
            char digits[64];
            const auto result = std::to_chars (digits, digits + sizeof (digits), value, std::chars_format::fixed, 1);

            // A default-constructed std::errc means success; any failure falls back to "0.0" so
            // the output stays a valid number.
            if (result.ec == std::errc())
                bytes.append (digits, result.ptr);
            else
                bytes += "0.0";

            return *this;
        }

        // The only conversion back to juce::String, done once after all appends.
        juce::String toString() const   { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); }

    private:
        std::string bytes;
    };

    // User text as the page shows it: escaped, and isolated so that its direction
    // cannot run on into the words around it.
    juce::String isolated (const juce::String& text)
    {
        // Escaping comes first, so the only tags in the result are the two bdi tags added here.
        return "<bdi>" + htmlEscape (text) + "</bdi>";
    }

    // A sentence of ours that quotes names, such as a warning or the plain-text log: a
    // direction control inside a quoted name would turn the rest of the sentence
    // around, so they are dropped before the sentence is isolated as a whole.
    juce::String isolatedSentence (const juce::String& text)
    {
        return isolated (withoutDirectionControls (text));
    }

    // "#rrggbb" of an ARGB colour, alpha dropped.
    juce::String cssColour (std::uint32_t argb)
    {
        // The mask keeps the low 24 bits, so the int cast cannot go negative; 0xff336699 gives
        // "#336699", and 0xff0000ff gives "ff" padded to "#0000ff".
        return "#" + juce::String::toHexString ((int) (argb & 0xffffffu)).paddedLeft ('0', 6);
    }

    juce::String formatDbValue (double db, int decimals)
    {
        // Any value at or below -399 prints as "-inf" rather than as a number.
        if (db <= -399.0)
            return "-inf";

        return formatFixed (db, decimals);
    }

    juce::String linearDbText (double linear)
    {
        return formatDbValue (linearPeakToDb (linear), 2) + " dB";
    }

    // Units are powers of 1024: 1023 gives "1023 B", 1536 gives "1.5 kB", 2621440 gives "2.5 MB".
    juce::String sizeText (juce::int64 bytes)
    {
        if (bytes < 1024)
            return juce::String (bytes) + " B";

        if (bytes < 1048576)
            return formatFixed ((double) bytes / 1024.0, 1) + " kB";

        return formatFixed ((double) bytes / 1048576.0, 1) + " MB";
    }

    // Label and value are escaped, so callers pass plain text; the class name is inserted as given
    // and is omitted when empty.
    juce::String htmlTableRow (const juce::String& label, const juce::String& value, const juce::String& cssClass)
    {
        return "<tr><th>" + htmlEscape (label) + "</th><td"
             + (cssClass.isNotEmpty() ? " class=\"" + cssClass + "\"" : juce::String())
             + ">" + htmlEscape (value) + "</td></tr>\n";
    }

    // Cancellation is checked before completion, so a cancelled cue reads "cancelled" whatever its
    // completed flag says.
    juce::String cueStatusText (const CueReport& cue)
    {
        if (cue.cancelled)
            return "cancelled";

        if (cue.completed)
            return cue.needsAttention() ? "completed with problems" : "delivered";

        return "failed";
    }

    juce::String levelsTableHtml (const CueReport& cue)
    {
        // A cue that stopped before measuring leaves those figures blank instead of
        // showing the defaults as if they had been measured.
        const bool levels = cue.showsLevels();
        // Returns an empty cell when the figure is not shown, keeping the row and its label in
        // place.
        const auto known = [] (bool shown, const juce::String& text) { return shown ? text : juce::String(); };

        juce::String rows;
        // The sample rate is shown in kHz with one decimal, so 48000 reads "48.0 kHz".
        rows << htmlTableRow ("Length", formatReportLength (cue.lengthFrames, cue.sampleRate)
                                          + "  (" + juce::String (cue.lengthFrames) + " frames)", {})
             << htmlTableRow ("Sample rate", formatFixed (cue.sampleRate / 1000.0, 1) + " kHz", {})
             << htmlTableRow ("Channels", juce::String (cue.channels), {})
             << htmlTableRow ("Mix peak", known (levels, linearDbText (cue.mixSamplePeak)), {})
             << htmlTableRow ("Mix true peak", known (levels, linearDbText (cue.mixTruePeak)), {})
             << htmlTableRow ("Target", known (levels, formatDbValue (cue.gain.targetDb, 2) + " dB"), {})
             << htmlTableRow ("Global gain", known (levels, formatDbValue (cue.gain.gainDb, 2) + " dB"
                                                + (cue.gain.heldByAttenuateOnly ? "   (held at 0 dB: attenuate only)" : "")), {})
             << htmlTableRow ("Predicted peak", known (levels, formatDbValue (cue.gain.predictedDb, 2) + " dB"), {})
             << htmlTableRow (cue.levelRemeasured ? "Measured after gain" : "After gain",
                              known (cue.showsAfterGain(), linearDbText (cue.afterGainTruePeak) + " true peak"), {});

        // The clipping row appears only when at least one sample clipped, and carries the "bad"
        // class.
        if (cue.clippedSamples > 0)
            rows << htmlTableRow ("Clipping", juce::String (cue.clippedSamples) + " sample(s) at or above full scale", "bad");

        return "<h3>Levels</h3>\n<div class=\"table-box\"><table class=\"data\">\n" + rows + "</table></div>\n";
    }

    juce::String reconstructionHtml (const ReconstructionResult& check)
    {
        // These defaults cover notRun and any state not listed in the switch.
        juce::String cssClass = "muted";
        juce::String text = "not run";

        switch (check.state)
        {
            case ReconstructionResult::State::passed:  cssClass = "good";  text = "PASSED - " + isolatedSentence (check.detail);  break;
            case ReconstructionResult::State::failed:  cssClass = "bad";   text = "FAILED - " + isolatedSentence (check.detail);  break;
            case ReconstructionResult::State::skipped: cssClass = "muted"; text = "skipped - " + isolatedSentence (check.detail); break;
            case ReconstructionResult::State::notRun:
            default: break;
        }

        return "<h3>Reconstruction check</h3>\n<p class=\"" + cssClass + "\">" + text + "</p>\n";
    }

    // Pairs the markup of the State cell with the CSS class for its table row.
    struct StemState
    {
        // Already escaped or isolated, so it is inserted into the row as is.
        juce::String cell;        // markup
        // Empty when the row needs no class.
        juce::String rowClass;
    };

    // A cue that stopped early wrote only some of its stems: a stem without a file of
    // this run says so rather than claiming one.
    StemState stemState (const StemResult& stem)
    {
        // Joins all of the stem's errors with "; " into one isolated sentence.
        const auto errors = [&stem] { return isolatedSentence (stem.errors.joinIntoString ("; ")); };

        // Checks run in order: not written, then digital silence, then errors. A written silent
        // stem shows "warn" even when it also has errors.
        if (! stem.wasWritten())
        {
            if (stem.errors.isEmpty())
                return { "not written", "muted" };

            return { "not written: " + errors(), "bad" };
        }

        if (stem.digitalSilence)
            return { "digital silence", "warn" };

        if (! stem.errors.isEmpty())
            return { errors(), "bad" };

        return { "written", {} };
    }

    // Empty and skipped stems get no row here; emptyStemNoteHtml lists those that have no file.
    juce::String stemTableHtml (const CueReport& cue)
    {
        juce::String html = "<div class=\"table-box\"><table class=\"grid\">\n<thead><tr>"
                            "<th>#</th><th>Stem</th><th>Tracks</th><th>Peak before</th>"
                            "<th>Peak after</th><th>State</th></tr></thead>\n<tbody>\n";

        // A hidden peak still emits an empty cell so the columns stay aligned.
        const auto peakCell = [] (bool shown, double db)
        {
            return shown ? "<td>" + formatDbValue (db, 2) + " dB</td>" : juce::String ("<td></td>");
        };

        for (const auto& stem : cue.stems)
        {
            if (stem.empty || stem.skipped)
                continue;

            const auto state = stemState (stem);

            // The class attribute is emitted only when stemState gave a row class.
            html << "<tr" << (state.rowClass.isNotEmpty() ? " class=\"" + state.rowClass + "\"" : juce::String()) << ">"
                 << "<td>" << stem.shownNumberText() << "</td>"
                 << "<td>" << isolated (stem.displayName) << "</td>"
                 << "<td>" << juce::String (stem.trackCount) << "</td>"
                 << peakCell (cue.showsPeakBefore (stem), stem.peakBeforeDb)
                 << peakCell (cue.showsPeakAfter (stem), stem.peakAfterDb)
                 << "<td>" << state.cell << "</td></tr>\n";
        }

        return html + "</tbody></table></div>\n";
    }

    // Returns an empty string when no stem qualifies, so nothing is added to the panel.
    juce::String emptyStemNoteHtml (const CueReport& cue)
    {
        juce::StringArray items;

        // The note says no file was produced: a stem written as silence has one.
        for (const auto& stem : cue.stems)
        {
            if ((stem.empty || stem.skipped) && ! stem.wasWritten())
            {
                // The number may be empty, and then no leading space is added before the name.
                const auto number = stem.shownNumberText();
                items.add ((number.isNotEmpty() ? number + " " : juce::String()) + isolated (stem.displayName));
            }
        }

        if (items.isEmpty())
            return {};

        // Chooses singular or plural wording: three items read "these 3 stems were ... for them".
        const bool one = items.size() == 1;

        return juce::String ("<p class=\"note\"><b>Please note</b> - ")
             + (one ? juce::String ("this stem was") : "these " + juce::String (items.size()) + " stems were")
             + " in the preset and had nothing assigned, so no file was produced for "
             + (one ? "it" : "them")
             + ":</p>\n<p class=\"muted\">"
             + items.joinIntoString (" &nbsp;&middot;&nbsp; ")
             + "</p>\n";
    }

    // Each file becomes a div headed by its name, format, size and kind. The full mix gets class
    // "mix" and the alternative mix "submix", which the style sheet colours differently.
    void appendWrittenFiles (TextBuffer& html, const CueReport& cue, int cueIndex, bool drawWaveforms)
    {
        if (cue.files.empty())
        {
            html << "<p class=\"muted\">No files were written.</p>\n";
            return;
        }

        for (size_t j = 0; j < cue.files.size(); ++j)
        {
            const auto& written = cue.files[j];
            const bool fullMix = written.kind == FileKind::fullMix;
            const bool alternativeMix = written.kind == FileKind::alternativeMix;

            html << "<div class=\"file" << (fullMix ? " mix" : alternativeMix ? " submix" : "") << "\">\n"
                 << "  <div class=\"file-head\">\n"
                 << "    <span class=\"file-name\">" << isolated (written.file.getFileName()) << "</span>\n"
                 << "    <span class=\"file-meta\">" << htmlEscape (written.formatDescription)
                 << " &middot; " << sizeText (written.sizeBytes)
                 << (fullMix ? " &middot; full mix" : alternativeMix ? " &middot; alternative mix" : "")
                 << "</span>\n";

            // Clipping is reported per file here as well as in the cue's levels table.
            if (written.clippedSamples > 0)
                html << "    <span class=\"bad\">Clipping: " << juce::String (written.clippedSamples)
                     << " sample(s) at or above full scale</span>\n";

            html << "  </div>\n";

            // The suffix joins the cue index and file index, so cue 2's first file gets "grad2_0".
            // SVG gradient ids resolve across the whole page and must not repeat.
            if (drawWaveforms)
                html << "  " << waveformSvg (written.overview, juce::String (cueIndex) + "_" + juce::String ((int) j), written.kind)
                     << "\n";

            html << "</div>\n";
        }
    }

    // Names and sentences that quote names: every item is isolated, and a sentence also
    // loses its direction controls.
    void appendList (TextBuffer& html, const juce::StringArray& items, bool sentences)
    {
        for (const auto& item : items)
            html << "<li>" << (sentences ? isolatedSentence (item) : isolated (item)) << "</li>\n";

        html << "</ul>\n";
    }

    // Writes one cue panel. cueIndex must match the index buildHtmlReport gave the tab, and when
    // is the time shared by the whole page.
    void appendCueSection (TextBuffer& html, const CueReport& cue, int cueIndex, const BatchReport& report,
                           const HtmlReportOptions& options, const juce::Time& when)
    {
        const bool problem = cue.needsAttention();

        // Takes of this cue the project kept aside: the cue was delivered without them.
        juce::StringArray keptTakes;

        // Both ids must be non-empty, so an item without a cue id never matches a cue without one.
        for (const auto& item : report.keptAside)
            if (item.take.isNotEmpty() && item.cueId.isNotEmpty() && item.cueId == cue.cueId)
                keptTakes.add (keptAsideSentence (item));

        // With two matching takes this reads ", but 2 takes of it were not rendered"; with none it
        // is empty.
        const auto notRendered = keptTakes.isEmpty() ? juce::String()
                               : ", but " + (keptTakes.size() == 1 ? juce::String ("1 take of it was")
                                                                   : juce::String (keptTakes.size()) + " takes of it were")
                                     + " not rendered";

        // The headline is "bad" if the cue needs attention, otherwise "warn" if takes were kept
        // aside, otherwise "good".
        html << "<section class=\"panel\" data-panel=\"cue" << cueIndex << "\">\n"
             << "<div class=\"headline " << (problem ? "bad" : (keptTakes.isEmpty() ? "good" : "warn")) << "\">"
             << isolated (cue.labelText()) << " &mdash; " << cueStatusText (cue) << notRendered << "</div>\n";

        if (! keptTakes.isEmpty())
        {
            html << "<h3 class=\"bad\">Not rendered: kept aside by the project</h3>\n<ul class=\"bad\">\n";
            appendList (html, keptTakes, true);
        }

        if (cue.sourceFolder.isNotEmpty())
            html << "<p class=\"muted\">Source folder: " << isolated (cue.sourceFolder) << "</p>\n";

        if (cue.outputFolder.getFullPathName().isNotEmpty())
            html << "<p class=\"muted path\">" << isolated (cue.outputFolder.getFullPathName()) << "</p>\n";

        // Sections appear in this fixed order: levels, reconstruction, stem counts and table,
        // empty-stem note, files.
        html << levelsTableHtml (cue)
             << reconstructionHtml (cue.reconstruction)
             << "<h3>" << cue.assignedStemsText() << " &mdash; " << cue.emptyStemsText() << "</h3>\n"
             << stemTableHtml (cue)
             << emptyStemNoteHtml (cue)
             << "<h3>Files written (" << (int) cue.files.size() << ")</h3>\n";

        appendWrittenFiles (html, cue, cueIndex, options.includeWaveforms);

        // Track names are plain names, so they are isolated without dropping direction controls.
        if (! cue.unassignedTracks.isEmpty())
        {
            html << "<h3 class=\"bad\">Unassigned tracks (" << cue.unassignedTracks.size() << ")</h3>\n<ul class=\"bad\">\n";
            appendList (html, cue.unassignedTracks, false);
        }

        if (! cue.warnings.isEmpty())
        {
            html << "<h3>Warnings</h3>\n<ul class=\"warn\">\n";
            appendList (html, cue.warnings, true);
        }

        if (! cue.errors.isEmpty())
        {
            html << "<h3 class=\"bad\">Errors</h3>\n<ul class=\"bad\">\n";
            appendList (html, cue.errors, true);
        }

        // htmlEscape keeps newlines and tabs, so the log keeps its layout inside the pre element.
        if (options.includePlainTextLog)
            html << "<details><summary>Plain text log</summary><pre>" << isolatedSentence (cue.toText (when))
                 << "</pre></details>\n";

        html << "</section>\n";
    }
}

// Replaces the five HTML-special characters with entities and keeps tab and newline. Every other
// byte below 0x20 is dropped, so "a<b\r\n" becomes "a&lt;b\n".
juce::String htmlEscape (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto length = text.getNumBytesAsUTF8();

    std::string escaped;
    // Twice the length plus a margin is only a capacity hint; longer results still grow.
    escaped.reserve (length * 2 + 8);

    // Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so the text
    // can be walked byte by byte.
    for (size_t i = 0; i < length; ++i)
    {
        const auto c = (unsigned char) bytes[i];

        switch (c)
        {
            case '&':  escaped += "&amp;";  break;
            case '<':  escaped += "&lt;";   break;
            case '>':  escaped += "&gt;";   break;
            case '"':  escaped += "&quot;"; break;
            case '\'': escaped += "&#39;";  break;
            case '\t':
            case '\n': escaped += (char) c; break;
            default:
                // Bytes from 0x80 up pass through unchanged, so multi-byte characters survive
                // whole.
                if (c >= 0x20)
                    escaped += (char) c;
                break;
        }
    }

    return juce::String::fromUTF8 (escaped.data(), (int) escaped.size());
}

// Draws a stepped waveform in which each bucket is one unit wide. The viewBox is buckets wide and
// 90 high with the zero line at y 45, and is stretched to the page width.
juce::String waveformSvg (const WaveformOverview& overview, const juce::String& idSuffix, FileKind kind)
{
    // A malformed overview with lists of different lengths draws only what both hold.
    const auto buckets = std::min (overview.minima.size(), overview.maxima.size());

    // An overview with no buckets gets a text placeholder instead of an empty SVG.
    if (buckets == 0)
        return "<div class=\"wave-empty\">no waveform</div>";

    const int width = (int) std::max<size_t> (buckets, 1);
    // Scales the overview's peak to 0.92 of the half-height; with peak 0.5 the scale is 1.84. A
    // zero, negative or non-finite peak gives scale 0, which draws a flat line on the axis.
    const double scale = overview.peak > 0.0f && std::isfinite (overview.peak) ? 0.92 / (double) overview.peak : 0.0;

    auto yOf = [scale] (float value)
    {
        auto scaled = (double) value * scale;

        if (! std::isfinite (scaled))
            scaled = 0.0;

        // SVG y grows downward, so positive values rise; the clamp keeps y within 0 to 90. With
        // scale 1.84, a value of 0.5 gives 45 - 0.92 * 45 = 3.6.
        return 45.0 - std::clamp (scaled, -1.0, 1.0) * 45.0;
    };

    // About 24 characters are written per bucket, so the buffer is sized from the bucket count.
    TextBuffer topEdge (24 * buckets + 64);
    topEdge << "M0 ";
    // The outline starts on the left edge at the first bucket's maximum.
    topEdge.appendOneDecimal (yOf (overview.maxima[0])) << ' ';

    // Each bucket adds a flat segment from x i to i+1 at its maximum: bucket 0 at 3.6 gives "L0
    // 3.6 L1 3.6".
    for (size_t i = 0; i < buckets; ++i)
    {
        const auto y = yOf (overview.maxima[i]);
        topEdge << "L" << (int) i << ' ';
        topEdge.appendOneDecimal (y) << " L" << (int) (i + 1) << ' ';
        topEdge.appendOneDecimal (y) << ' ';
    }

    TextBuffer bottomEdge (24 * buckets + 64);

    // The minima are walked right to left, so the path continues from the right end of the top
    // edge back to x 0; the final Z closes it.
    for (size_t n = buckets; n > 0; --n)
    {
        const auto i = n - 1;
        const auto y = yOf (overview.minima[i]);
        bottomEdge << "L" << (int) (i + 1) << ' ';
        bottomEdge.appendOneDecimal (y) << " L" << (int) i << ' ';
        bottomEdge.appendOneDecimal (y) << ' ';
    }

    // The top edge is used twice: in the filled shape and as the separate stroked outline.
    const auto top = topEdge.toString();
    const auto colours = fileKindColours (kind);
    // The id ties the fill's url() reference to the gradient defined in this SVG.
    const auto id = "grad" + idSuffix;

    TextBuffer svg (2 * (24 * buckets + 64) + 768);
    // preserveAspectRatio none lets the bucket-wide viewBox stretch to the full width set by the
    // style sheet.
    svg << "<svg class=\"wave\" viewBox=\"0 0 " << width << " 90\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"waveform\">\n"
        << "  <defs><linearGradient id=\"" << id << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        << "<stop offset=\"0%\" stop-color=\"" << cssColour (colours.top) << "\"/>"
        << "<stop offset=\"100%\" stop-color=\"" << cssColour (colours.bottom) << "\"/></linearGradient></defs>\n"
        << "  <line x1=\"0\" y1=\"45.0\" x2=\"" << width << "\" y2=\"45.0\" class=\"wave-axis\"/>\n"
        << "  <path d=\"" << top << bottomEdge.toString() << "Z\" fill=\"url(#" << id << ")\" opacity=\"0.85\"/>\n"
        << "  <path d=\"" << top << "\" fill=\"none\" stroke=\"" << cssColour (colours.stroke) << "\" stroke-width=\"1\"/>\n"
        << "</svg>\n";

    return svg.toString();
}

// The page works without a server: style and script are inline, and each panel shows only when the
// script marks it active.
juce::String buildHtmlReport (const BatchReport& report, const HtmlReportOptions& options)
{
    // An empty title option falls back to the product name followed by " render report".
    const auto title = options.title.isNotEmpty() ? options.title : reportProductName() + " render report";
    // Read once, so the header and every cue's plain-text log show the same time.
    const auto now = juce::Time::getCurrentTime();
    const auto attention = report.countNeedingAttention();
    const auto cueCount = (int) report.cues.size();

    // Starts with 64 KiB reserved, enough for the fixed parts before waveform paths are added.
    TextBuffer html (65536);

    html << "<!doctype html>\n<html lang=\"en\">\n<head>\n"
         << "<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>" << htmlEscape (title) << "</title>\n"
         << "<style>" << htmlReportStyleSheet() << "</style>\n"
         << "</head>\n<body>\n"
         << "<header>\n<h1>" << isolated (title) << "</h1>\n"
         << "<div class=\"sub\">" << htmlEscape (reportDateTimeText (now));

    if (report.outputRoot.getFullPathName().isNotEmpty())
        html << " &middot; " << isolated (report.outputRoot.getFullPathName());

    html << "</div>\n"
         << "<div class=\"summary\">\n"
         << "<div class=\"card\"><div class=\"n\">" << cueCount << "</div><div class=\"l\">"
         << (cueCount == 1 ? "delivery" : "cues") << "</div></div>\n"
         << "<div class=\"card\"><div class=\"n\">" << report.filesWrittenCount()
         << "</div><div class=\"l\">files written</div></div>\n"
         << "<div class=\"card" << (attention > 0 ? " bad" : "") << "\"><div class=\"n\">" << attention
         << "</div><div class=\"l\">need attention</div></div>\n"
         << "<div class=\"card\"><div class=\"n\">" << formatFixed (report.elapsedSeconds, 1)
         << " s</div><div class=\"l\">elapsed</div></div>\n";

    if (report.sharedGainApplied)
        html << "<div class=\"card\"><div class=\"n\">" << formatDbValue (report.sharedGain.gainDb, 2)
             << " dB</div><div class=\"l\">shared gain</div></div>\n";

    // The kept-aside count appears as a card here and as the full list just below.
    if (! report.keptAside.empty())
        html << "<div class=\"card bad\"><div class=\"n\">" << (int) report.keptAside.size()
             << "</div><div class=\"l\">not rendered</div></div>\n";

    html << "</div>\n";

    // In the header, so that it shows whichever cue is open below.
    if (! report.keptAside.empty())
    {
        juce::StringArray sentences;

        for (const auto& item : report.keptAside)
            sentences.add (keptAsideSentence (item));

        html << "<h3 class=\"bad\">Not rendered: kept aside by the project</h3>\n<ul class=\"bad\">\n";
        appendList (html, sentences, true);
    }

    // Printed in the header, above every panel, so it stays visible whichever tab is open.
    if (report.cancelled)
        html << "<p class=\"bad\">The run was cancelled. Files already written are complete; nothing was left half-written.</p>\n";

    html << "</header>\n<main>\n"
         << "<div class=\"tabs\" role=\"tablist\">\n";

    // Every tab starts unselected; the script selects one from the address fragment, or the first.
    for (int i = 0; i < cueCount; ++i)
    {
        const auto& cue = report.cues[(size_t) i];
        html << "<button role=\"tab\" data-target=\"cue" << i << "\""
             << (cue.needsAttention() ? " class=\"has-problem\"" : "")
             << " aria-selected=\"false\">" << isolated (cue.labelText()) << "</button>\n";
    }

    html << "</div>\n";

    // The same index i names both the tab above and this panel.
    for (int i = 0; i < cueCount; ++i)
        appendCueSection (html, report.cues[(size_t) i], i, report, options, now);

    if (! report.runErrors.isEmpty())
    {
        html << "<h3 class=\"bad\">Run errors</h3>\n<ul class=\"bad\">\n";
        appendList (html, report.runErrors, true);
    }

    // The script comes after every tab and panel, so its queries find them all when it runs.
    html << "</main>\n<footer>" << htmlEscape (reportProductName() + " " + reportVersion()) << "</footer>\n"
         << "<script>" << htmlReportScript() << "</script>\n</body>\n</html>\n";

    return html.toString();
}

// Returns writeFileSafely's result for the built page; error is set by that call.
bool writeHtmlReport (const BatchReport& report, const juce::File& target, juce::String& error,
                      const HtmlReportOptions& options)
{
    return writeFileSafely (target, buildHtmlReport (report, options), error);
}

// Uses the single cue's name when there is exactly one named cue, otherwise the output folder's
// name, otherwise only the product name and " report".
juce::String reportFileName (const BatchReport& report)
{
    auto name = reportProductName() + " report";

    if (report.cues.size() == 1 && report.cues.front().cueName.isNotEmpty())
        name << " - " << report.cues.front().cueName;
    else if (report.outputRoot.getFileName().isNotEmpty())
        name << " - " << report.outputRoot.getFileName();

    // The adjusted name gets ".html" appended to it.
    return sanitiseFileNameToFit (name, "-", "report", 90, ".html") + ".html";
}

} // namespace korvid
