/*
 * Tests the export page's frame: a render bar 96 pixels tall at the bottom, a scrolling body above
 * it that is never narrower than 880 pixels, and preset-line refreshes that wait for the page's
 * next tick. A timed test fills the delivery summary with 64 cues and checks where the page
 * scrolls afterwards.
 */
#include "app/pages/export/ExportPageTestSupport.h"

#include <cstdio>

namespace korvid::ui::exporttest
{
namespace
{
    using ExportPageFrameTest = ExportPageTest;

    TEST_F (ExportPageFrameTest, TheBodyScrollsAboveTheRenderBarAndNeverGetsNarrowerThan880)
    {
        // The bar keeps 96 pixels at the bottom and the viewport takes the rest; the body is as
        // wide as the viewport shows and as tall as it needs.
        EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, pageHeight - 96, pageWidth, 96));
        EXPECT_EQ (page->getViewport().getBounds(), juce::Rectangle<int> (0, 0, pageWidth, pageHeight - 96));
        EXPECT_EQ (body().getWidth(), page->getViewport().getMaximumVisibleWidth());
        EXPECT_EQ (body().getHeight(), body().getRequiredHeight());
        EXPECT_FALSE (page->getViewport().isHorizontalScrollBarShown());
        EXPECT_EQ (body().statusText.text, "Ready for analysis.\nAnalyse levels to see the gain, the peaks and the cue "
                                           "names before anything is written.");

        // At 700 pixels the body stays 880 wide, yet no horizontal scroll bar is shown.
        page->setSize (700, 500);
        EXPECT_EQ (body().getWidth(), 880);
        EXPECT_FALSE (page->getViewport().isHorizontalScrollBarShown());

        // When the page is shorter than the bar, the bar takes the whole height and the viewport
        // gets none.
        page->setSize (700, 60);
        EXPECT_EQ (bar().getHeight(), 60);
        EXPECT_EQ (page->getViewport().getHeight(), 0);
    }

    TEST_F (ExportPageFrameTest, AnEditOnThePageRefreshesTheLinesOnTheNextTickOnly)
    {
        // The built-in preset's line keeps its text; an edit turns it to the warning colour.
        const auto colourOfLine = [this] { return body().presetLine.findColour (juce::Label::textColourId); };
        EXPECT_EQ (colourOfLine(), colours::textSecondary);
        // Combo box ids start at 1, so a codec's id is its enum value plus 1.
        row (0).codecBox.setSelectedId ((int) Codec::flac + 1, juce::sendNotificationSync);

        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].codec, Codec::flac);
        EXPECT_EQ (colourOfLine(), colours::textSecondary);   // not refreshed through the page's own edit
        EXPECT_EQ (row (0).codecBox.getText(), "FLAC");

        // The next tick comes when the loaded machine gets to it: waited for, not timed.
        EXPECT_TRUE (pumpUntil ([&] { return colourOfLine() == colours::warning; }));
    }

    TEST_F (ExportPageFrameTest, TheSummaryOfManyCuesIsTimed)
    {
        useStems ({ "Strings" });
        const auto take = root.getChildFile ("take.wav");
        writeTake (take, 0.05);

        for (int i = 0; i < 64; ++i)
            take.copyFileTo (folder ("Cue" + juce::String (i)).getChildFile ("Strings.wav"));

        state->session.importFiles ({ root.getChildFile ("audio").getFullPathName() }, true);

        BatchReport report;

        // Each cue with tracks gets a completed report with a rate, one second of frames and a
        // true peak, enough for its table row to count as analysed.
        for (const auto& cue : state->session.cuesWithTracks())
        {
            CueReport cueReport;
            cueReport.completed = true;
            cueReport.cueId = cue.id;
            cueReport.cueName = cue.name;
            cueReport.sampleRate = 48000.0;
            cueReport.lengthFrames = 48000;
            cueReport.mixTruePeak = 0.5;
            report.cues.push_back (cueReport);
        }

        const auto started = juce::Time::getMillisecondCounterHiRes();
        page->showDeliverySummary (report);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
        RecordProperty ("summaryMs", juce::String (elapsed, 2).toStdString());
        std::printf ("[ figures  ] the summary of 64 cues: %.2f ms\n", elapsed);

        ASSERT_EQ (body().cueTable->getRows().size(), 64u);

        for (const auto& cueRow : body().cueTable->getRows())
            EXPECT_TRUE (cueRow.analysed);

        // The page scrolls to the report header, never past the end of the body.
        const int expected = juce::jmin (body().getHeight() - page->getViewport().getViewHeight(),
                                         juce::jmax (0, body().getReportTop() - 12));
        EXPECT_EQ (page->getViewport().getViewPositionY(), juce::jmax (0, expected));
    }
}
}
