/*
 * Formats report values and headlines for the Report page: levels in dB with one decimal, sizes in
 * KB or MB, and a natural ordering of file names in which digit runs compare as numbers and other
 * characters compare case-insensitively. headlineOfTheCues picks a verdict and a tone from the
 * rendered cues. reportHeadline then rewrites or extends that verdict when the report holds
 * kept-aside items, and turns any tone that is not bad into a warning. The cue functions turn one
 * CueReport into summary lines, problem lines and the one-line detail of its row.
 */
#include "app/pages/report/ReportTexts.h"

#include "core/model/Types.h"
#include "core/report/ReportText.h"

#include <algorithm>
#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // One decimal, with a value that rounds to zero written without a minus sign.
        juce::String oneDecimal (double value)
        {
            // Rounds to tenths before formatting. Adding 0.0 turns a negative zero into positive
            // zero: -0.04 rounds to -0.0, and -0.0 + 0.0 is 0.0, so it prints "0.0" rather than
            // "-0.0".
            return juce::String (std::round (value * 10.0) / 10.0 + 0.0, 1);
        }

        bool isDecimalDigit (juce::juce_wchar c)
        {
            return c >= '0' && c <= '9';
        }

        int sign (int value)
        {
            return value < 0 ? -1 : (value > 0 ? 1 : 0);
        }

        // Compares the digit runs that start at a and b and moves both past them. Runs are
        // compared as numbers without ever reading them into one: leading zeros go, then the
        // longer run is the larger, then the first differing digit decides.
        int compareDigitRuns (juce::String::CharPointerType& a, juce::String::CharPointerType& b)
        {
            // Each loop drops zeros only while a digit follows, so the last digit of a run is
            // kept: "007" compares as "7" and "000" as "0".
            while (*a == '0' && isDecimalDigit (a[1]))
                ++a;

            while (*b == '0' && isDecimalDigit (b[1]))
                ++b;

            auto endA = a, endB = b;
            int lengthA = 0, lengthB = 0;

            // The runs are measured only after the zeros are gone, so their lengths rank them by
            // size.
            while (isDecimalDigit (*endA)) { ++endA; ++lengthA; }
            while (isDecimalDigit (*endB)) { ++endB; ++lengthB; }

            // A longer run is the larger number: "12" against "9" has lengths 2 and 1, which gives
            // 1.
            int result = sign (lengthA - lengthB);

            // This loop runs only when the lengths are equal. It compares digits left to right and
            // stops at the first difference: "123" against "129" gives -1 at the last digit.
            for (; result == 0 && a != endA; ++a, ++b)
                result = sign ((int) *a - (int) *b);

            // Both pointers jump to the ends of their runs wherever the loop stopped, so the
            // caller resumes after the numbers. Equal values such as "07" and "7" return 0 and the
            // scan goes on.
            a = endA;
            b = endB;
            return result;
        }
    }

    juce::String reportLevelText (double db)
    {
        // Levels at or below -399 dB print as "-inf" instead of a number.
        if (db <= -399.0)
            return "-inf";

        return oneDecimal (db) + " dB";
    }

    juce::String deliverySizeText (juce::int64 bytes)
    {
        // Zero or negative sizes show a dash.
        if (bytes <= 0)
            return "-";

        // 1048576 is 1024 × 1024. For example, 1572864 bytes gives 1.5 and prints "1.5 MB".
        if (bytes >= 1048576)
            return oneDecimal ((double) bytes / 1048576.0) + " MB";

        // Below a megabyte, whole kilobytes are used with truncation: 1500 bytes gives "1 KB", and
        // 500 bytes gives "0 KB".
        return juce::String (bytes / 1024) + " KB";
    }

    int compareFileNamesNaturally (const juce::String& first, const juce::String& second)
    {
        auto a = first.getCharPointer();
        auto b = second.getCharPointer();

        for (;;)
        {
            // The name that ends first sorts first, so "take" comes before "take2". Names that end
            // together are equal, which includes names that differ only in case or leading zeros,
            // such as "A01" and "a1".
            if (a.isEmpty())
                return b.isEmpty() ? 0 : -1;

            if (b.isEmpty())
                return 1;

            // Only when both sides are at a digit are the runs compared as numbers, so "cue 9"
            // comes before "cue 10". A digit facing a non-digit falls through to the character
            // comparison below.
            if (isDecimalDigit (*a) && isDecimalDigit (*b))
            {
                if (const int runs = compareDigitRuns (a, b); runs != 0)
                    return runs;

                continue;
            }

            // Characters that are not digits compare by their lowercased values.
            const auto ca = juce::CharacterFunctions::toLowerCase (*a);
            const auto cb = juce::CharacterFunctions::toLowerCase (*b);

            if (ca != cb)
                return ca < cb ? -1 : 1;

            ++a;
            ++b;
        }
    }

    //==============================================================================
    namespace
    {
        // The verdict on the cues that were rendered.
        ReportHeadline headlineOfTheCues (const BatchReport& report, bool hasReport)
        {
            using Tone = ReportHeadline::Tone;

            // Without a report there is no verdict to give, only a secondary note.
            if (! hasReport)
                return { "No render yet", Tone::secondary };

            const int attention = report.countNeedingAttention();
            const int cues = (int) report.cues.size();
            const int files = report.filesWrittenCount();

            // Cancellation outranks every count below.
            if (report.cancelled)
                return { "Run cancelled", Tone::warning };

            // With fewer than two cues, all completed and none needing attention, the verdict
            // counts the files written. It still turns to warning when the first cue carries
            // warnings.
            if (report.allCompleted && attention == 0 && cues < 2)
            {
                const auto& first = report.firstCue();
                auto text = "Rendered " + juce::String (files) + " file(s)";

                if (first.reconstruction.state == ReconstructionResult::State::passed)
                    text << "  -  stems reconstruct the mix";

                return { text, first.warnings.isEmpty() ? Tone::good : Tone::warning };
            }

            if (report.allCompleted && attention == 0)
                return { juce::String (cues) + " cues delivered, " + juce::String (files) + " files", Tone::good };

            // A completed run with some cues needing attention reads, for example, "2 of 5 cue(s)
            // need attention".
            if (report.allCompleted)
                return { juce::String (attention) + " of " + juce::String (cues) + " cue(s) need attention", Tone::bad };

            // Any run that did not complete and was not cancelled ends up here.
            return { "Run failed", Tone::bad };
        }
    }

    ReportHeadline reportHeadline (const BatchReport& report, bool hasReport)
    {
        using Tone = ReportHeadline::Tone;
        auto headline = headlineOfTheCues (report, hasReport);

        // The verdict from the cues stands unchanged when there is no report, the run was
        // cancelled, or nothing was kept aside.
        if (! hasReport || report.cancelled || report.keptAside.empty())
            return headline;

        // What the project kept aside was never rendered: the run is not the whole delivery, and
        // its verdict says so in the few words the column holds.
        const int cues = (int) report.cues.size();
        const int files = report.filesWrittenCount();
        // An item with an empty take counts as a whole kept cue. Every other item is a kept take.
        const int keptCues = (int) std::count_if (report.keptAside.begin(), report.keptAside.end(),
                                                  [] (const KeptAsideItem& item) { return item.take.isEmpty(); });
        const int keptTakes = (int) report.keptAside.size() - keptCues;

        const auto counted = [] (int count, const char* one, const char* several)
        {
            return juce::String (count) + " " + (count == 1 ? one : several);
        };

        // Worked example: 3 cues delivered, 2 kept cues, 7 files and 1 kept take read "3 of 5 cues
        // delivered, 7 files, 1 take kept aside".
        if (report.allCompleted && report.countNeedingAttention() == 0)
        {
            // One cue of one stem may leave a single file. A kept take of a delivered cue is
            // counted beside the kept cues: that cue is not whole either.
            headline.text = (keptCues > 0 ? juce::String (cues) + " of " + juce::String (cues + keptCues) + " cues"
                                          : counted (cues, "cue", "cues"))
                          + " delivered, " + counted (files, "file", "files");

            if (keptTakes > 0)
                headline.text << ", " << counted (keptTakes, "take", "takes") << " kept aside";
        }
        else if (report.allCompleted)
        {
            // A completed run with attention needed keeps its "N of M" text and appends the total
            // number of kept items. A failed run's text is left as it was.
            headline.text << ", " << (int) report.keptAside.size() << " kept aside";
        }

        // Anything kept aside downgrades a good verdict to warning, while a bad verdict stays bad.
        if (headline.tone != Tone::bad)
            headline.tone = Tone::warning;

        return headline;
    }

    juce::StringArray cueSummaryLines (const CueReport& cue)
    {
        using State = ReconstructionResult::State;

        juce::StringArray lines;
        // A sample rate of zero or below gives a length of zero instead of dividing by it.
        const double seconds = cue.sampleRate > 0.0 ? (double) cue.lengthFrames / cue.sampleRate : 0.0;

        lines.add ("Length " + formatDuration (seconds));
        lines.add (formatSampleRate (cue.sampleRate) + " " + formatChannelCount (cue.channels));
        lines.add (cue.assignedStemsText() + " - " + cue.emptyStemsText());
        // An empty entry leaves a blank line between groups of lines.
        lines.add ({});

        // A cue that stopped before measuring shows dashes, not the zeros it started with.
        const auto level = [] (bool shown, double db) { return shown ? reportLevelText (db) : juce::String ("-"); };
        const bool levels = cue.showsLevels();

        // The peak line follows the cue's peak mode: true peak or sample peak of the mix.
        if (cue.peakMode == PeakMode::truePeak)
            lines.add ("True peak " + level (levels, linearPeakToDb (cue.mixTruePeak)));
        else
            lines.add ("Mix peak " + level (levels, linearPeakToDb (cue.mixSamplePeak)));

        // The attenuate-only note appears only when levels are shown at all.
        lines.add ("Global gain " + level (levels, cue.gain.gainDb)
                   + (levels && cue.gain.heldByAttenuateOnly ? "  (attenuate only)" : ""));
        // This line has its own showsAfterGain flag, separate from the other levels, and always
        // reads the true peak after gain.
        lines.add ("After gain " + level (cue.showsAfterGain(), linearPeakToDb (cue.afterGainTruePeak)));

        if (cue.leadingSilenceSeconds > 0.0)
            lines.add ("Leading silence " + juce::String (cue.leadingSilenceSeconds, 2) + " s");

        // Only these two states add lines here. A failed check appears in the row detail instead.
        if (cue.reconstruction.state == State::notRun || cue.reconstruction.state == State::skipped)
        {
            lines.add ({});
            lines.add (cue.reconstruction.state == State::notRun ? "Reconstruction not run"
                                                                  : "Reconstruction check skipped");
        }

        return lines;
    }

    juce::StringArray cueProblemLines (const CueReport& cue)
    {
        juce::StringArray lines;

        // Errors are listed before warnings, each with its own prefix.
        for (const auto& error : cue.errors)
            lines.add ("Error: " + error);

        for (const auto& warning : cue.warnings)
            lines.add ("Warning: " + warning);

        return lines;
    }

    juce::String cueRowDetailText (const CueReport& cue)
    {
        auto text = juce::String ((int) cue.files.size()) + " file(s)";

        // Only one note is added, in this priority: a failed null test, then the error count, then
        // the warning count. For example: "4 file(s)   2 error(s)".
        if (cue.reconstruction.state == ReconstructionResult::State::failed)
            text << "   null test failed";
        else if (! cue.errors.isEmpty())
            text << "   " << cue.errors.size() << " error(s)";
        else if (! cue.warnings.isEmpty())
            text << "   " << cue.warnings.size() << " warning(s)";

        return text;
    }
}
