#include "app/ProjectOpening.h"
#include "app/SessionWorkerPermissions.h"
#include "app/pages/export/ExportPageTestSupport.h"
#include "app/pages/report/ReportTexts.h"
#include "core/report/HtmlReport.h"
#include "support/UnlistableFolder.h"

namespace korvid::ui::exporttest
{
    // A project opened while a cue folder could not be read (folder permissions holding as for
    // any user but root) keeps that cue aside. A render delivers the other cues and is not
    // refused, but nothing reads as the whole delivery: the page's warnings and the question
    // before the render name the cue, with its folder and the reason, and so do both reports of
    // the run and the Report page's headline. With one take of the cue listed again, the take
    // still kept is named instead.
    TEST_F (ExportPageTest, ARenderNamesWhatTheProjectKeepsAside)
    {
        useStems ({ "Strings", "Brass" });
        importCue ("1M01", { "Strings.wav" });
        const auto kept = importCue ("1M02", { "Strings.wav", "Brass.wav" });
        importCue ("1M03", { "Strings.wav" });
        useOutputFolder();

        const auto project = root.getChildFile ("Film.vlpr");
        juce::String error;
        ASSERT_TRUE (state->saveProject (project, error)) << error;

        {
            const test::SessionWorkerPermissions onWorker (state->sessionJobs);
            const test::UnlistableFolder locked (kept, 0);
            ASSERT_TRUE (locked.isInForce());
            ProjectOpenNotes notes;
            ASSERT_TRUE (test::openProjectAndWait (*state, project, error, notes)) << error;
        }

        ASSERT_EQ (state->session.getTracks().size(), 2u);
        ASSERT_TRUE (waitForPlan());

        const auto cueSentence = keptAsideSentence ({ "1M02", kept.getFullPathName(), "", 2, "permission denied", {} });
        EXPECT_TRUE (body().issueList.getText().contains ("warning  " + cueSentence)) << body().issueList.getText();

        dialogs->asked.clear();
        dialogs->confirmations.push_back (true);
        page->startExport();
        ASSERT_TRUE (pumpUntil ([this] { return state->hasReport; }));
        ASSERT_TRUE (waitForRunEnd());

        ASSERT_FALSE (dialogs->asked.empty());
        EXPECT_EQ (dialogs->asked.front().title, "Continue with these warnings?");
        EXPECT_TRUE (dialogs->asked.front().message.contains (cueSentence)) << dialogs->asked.front().message;

        const auto& report = state->lastReport;
        ASSERT_EQ (report.cues.size(), 2u);
        EXPECT_EQ (report.countNeedingAttention(), 0);
        ASSERT_EQ (report.keptAside.size(), 1u);

        const auto text = report.toText();
        EXPECT_TRUE (text.contains ("  NOT RENDERED    1 cue kept aside by the project (named below)"));
        EXPECT_TRUE (text.contains ("Not rendered: kept aside by the project\r\n  " + cueSentence));
        EXPECT_TRUE (buildHtmlReport (report).contains (cueSentence));

        const auto headline = reportHeadline (report, true);
        EXPECT_EQ (headline.text, "2 of 3 cues delivered, " + juce::String (report.filesWrittenCount()) + " files");
        EXPECT_EQ (headline.tone, ReportHeadline::Tone::warning);

        // One take of the cue added on its own: the cue is listed again, its other take is not.
        state->session.importFiles ({ kept.getChildFile ("Strings.wav").getFullPathName() }, false);
        ASSERT_TRUE (waitForPlan());

        const auto issues = body().issueList.getText();
        EXPECT_FALSE (issues.contains (cueSentence));
        EXPECT_TRUE (issues.contains ("warning  "
                                      + keptAsideSentence ({ "1M02", kept.getFullPathName(), "Brass.wav", 0, "permission denied", {} })))
            << issues;
    }
}
