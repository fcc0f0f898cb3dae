/*
 * Sums up and prints the results of one render run from its per-cue reports: the count of written
 * files, the cues needing attention, a per-cue list of delivered files for the clipboard, and the
 * plain-text batch report. The batch report holds each cue's own text and ends with what the
 * project kept aside and the run's errors.
 */
#include "core/report/BatchReport.h"

#include "core/report/ReportText.h"

#include <algorithm>

namespace korvid
{

int BatchReport::filesWrittenCount() const
{
    int count = 0;

    for (const auto& cue : cues)
        count += (int) cue.files.size();

    return count;
}

int BatchReport::countNeedingAttention() const
{
    int count = 0;

    for (const auto& cue : cues)
        if (cue.needsAttention())
            ++count;

    return count;
}

const CueReport& BatchReport::firstCue() const
{
    // A function-local static, so the returned reference stays valid even when there are no cues.
    static const CueReport emptyCue;
    return cues.empty() ? emptyCue : cues.front();
}

juce::String BatchReport::deliveryListText() const
{
    juce::StringArray lines;
    int fileCount = 0;
    int cueCount = 0;

    for (const auto& cue : cues)
    {
        // A cue without files adds no block and is not counted in the heading.
        if (cue.files.empty())
            continue;

        if (! lines.isEmpty())
            lines.add ({});

        lines.add (cue.labelText());

        // Each cue lines up its own columns.
        int nameWidth = 0;

        // The column width comes from the longest file name of this cue alone: with names of 10
        // and 14 characters, every name is padded to 17.
        for (const auto& written : cue.files)
            nameWidth = std::max (nameWidth, written.file.getFileName().length());

        for (const auto& written : cue.files)
            lines.add ("  " + written.file.getFileName().paddedRight (' ', nameWidth + 3)
                       + fileKindText (written.kind).paddedRight (' ', 18)
                       + written.formatDescription);

        fileCount += (int) cue.files.size();
        ++cueCount;
    }

    if (lines.isEmpty())
        return {};

    // The heading is put in front after the loop, once the counts are known: two cues with 3 and 1
    // files give "4 files in 2 cues".
    lines.insert (0, juce::String (fileCount) + (fileCount == 1 ? " file in " : " files in ")
                     + juce::String (cueCount) + (cueCount == 1 ? " cue" : " cues"));
    lines.insert (1, {});

    return lines.joinIntoString ("\n");
}

juce::String BatchReport::toText() const
{
    return toText (juce::Time::getCurrentTime());
}

namespace
{
    // What the project kept aside, named at the end of the report: a run that leaves a cue
    // out must never read as the whole delivery.
    void addKeptAside (juce::StringArray& lines, const std::vector<KeptAsideItem>& items)
    {
        if (items.empty())
            return;

        lines.add ({});
        lines.add ("Not rendered: kept aside by the project");

        for (const auto& item : items)
            lines.add ("  " + keptAsideSentence (item));
    }
} // namespace

juce::String BatchReport::toText (const juce::Time& when) const
{
    // A single cue gives its own render report with no batch summary; with no cues the batch form
    // is still written, showing "0 of 0".
    if (cues.size() == 1)
    {
        juce::StringArray lines (cues.front().toText (when));
        addKeptAside (lines, keptAside);
        return lines.joinIntoString ("\r\n");
    }

    juce::StringArray lines;

    lines.add (reportProductName() + " " + reportVersion() + " batch report");
    lines.add (reportDateTimeText (when));

    if (outputRoot.getFullPathName().isNotEmpty())
        lines.add ("Output root: " + outputRoot.getFullPathName());

    lines.add ({});
    lines.add ("Summary");

    juce::StringArray needingAttention;

    for (const auto& cue : cues)
        if (cue.needsAttention())
            needingAttention.add (cue.labelText());

    // Counted as the cues that need no attention: 5 cues, 2 of them needing attention, read "3 of
    // 5".
    const auto rendered = (int) cues.size() - needingAttention.size();
    lines.add ("  cues rendered   " + juce::String (rendered) + " of " + juce::String ((int) cues.size()));
    lines.add ("  files written   " + juce::String (filesWrittenCount()));

    if (sharedGainApplied)
        lines.add ("  shared gain     " + formatFixed (sharedGain.gainDb, 2) + " dB applied to every cue in this run");

    if (! needingAttention.isEmpty())
        lines.add ("  NEEDS ATTENTION " + needingAttention.joinIntoString (", "));

    if (! keptAside.empty())
        lines.add ("  NOT RENDERED    " + keptAsideCountText (keptAside) + " kept aside by the project (named below)");

    lines.add ("  elapsed         " + formatFixed (elapsedSeconds, 1) + " s");

    for (const auto& cue : cues)
    {
        lines.add ({});
        lines.add (juce::String::repeatedString ("=", 63));
        lines.add (cue.toText (when));
    }

    // Kept-aside items come after every cue and before the run errors.
    addKeptAside (lines, keptAside);

    if (! runErrors.isEmpty())
    {
        lines.add ({});
        lines.add ("Run errors");

        for (const auto& error : runErrors)
            lines.add ("  " + error);
    }

    return lines.joinIntoString ("\r\n");
}

} // namespace korvid
