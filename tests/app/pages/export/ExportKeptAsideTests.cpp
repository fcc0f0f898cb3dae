#include "app/ProjectOpening.h"
#include "app/ProjectSaving.h"
#include "app/SessionWorkerPermissions.h"
#include "app/pages/export/ExportPageTestSupport.h"
#include "app/pages/report/ReportPage.h"
#include "app/pages/report/ReportTexts.h"
#include "core/report/HtmlReport.h"
#include "support/UnlistableFolder.h"

namespace korvid::ui::exporttest
{
    namespace
    {
        /** Saves the session as Film.vlpr, then opens it as the window does while these folders
            cannot be read at all, on the session's worker too. */
        void saveAndOpenWhileUnreadable (AppState& state, const juce::File& root, std::initializer_list<juce::File> folders)
        {
            const auto project = root.getChildFile ("Film.vlpr");
            juce::String error;
            ASSERT_TRUE (test::saveProjectAndWait (state, project, error)) << error;

            const test::SessionWorkerPermissions onWorker (state.sessionJobs);
            std::vector<std::unique_ptr<test::UnlistableFolder>> locked;

            for (const auto& folder : folders)
            {
                locked.push_back (std::make_unique<test::UnlistableFolder> (folder, 0));
                ASSERT_TRUE (locked.back()->isInForce());
            }

            ProjectOpenNotes notes;
            ASSERT_TRUE (test::openProjectAndWait (state, project, error, notes)) << error;
        }
    }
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

        ASSERT_NO_FATAL_FAILURE (saveAndOpenWhileUnreadable (*state, root, { kept }));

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

    // Two cues kept aside at the open, then one take of one of them listed again: the run
    // delivers that cue without its other take, and the verdict, the Report page and the HTML
    // report count and name the kept take beside the kept cue, not as a whole delivery.
    TEST_F (ExportPageTest, ARenderCountsATakeKeptAsideBesideAKeptCue)
    {
        useStems ({ "Strings", "Brass" });
        importCue ("1M01", { "Strings.wav" });
        const auto keptCue = importCue ("1M02", { "Strings.wav", "Brass.wav" });
        const auto partly = importCue ("1M03", { "Strings.wav", "Brass.wav" });
        useOutputFolder();

        ASSERT_NO_FATAL_FAILURE (saveAndOpenWhileUnreadable (*state, root, { keptCue, partly }));

        ASSERT_EQ (state->session.getTracks().size(), 1u);
        ASSERT_EQ (state->session.getKeptProjectPart().cues.size(), 2u);

        state->session.importFiles ({ partly.getChildFile ("Strings.wav").getFullPathName() }, false);
        ASSERT_EQ (state->session.getTracks().size(), 2u);
        ASSERT_TRUE (waitForPlan());

        dialogs->confirmations.push_back (true);
        page->startExport();
        ASSERT_TRUE (pumpUntil ([this] { return state->hasReport; }));
        ASSERT_TRUE (waitForRunEnd());

        const auto& report = state->lastReport;
        ASSERT_EQ (report.cues.size(), 2u);
        EXPECT_EQ (report.countNeedingAttention(), 0);
        ASSERT_EQ (report.keptAside.size(), 2u);

        const auto& notRenderedCue = report.keptAside[0];
        EXPECT_EQ (notRenderedCue.cueName, "1M02");
        EXPECT_EQ (notRenderedCue.folder, keptCue.getFullPathName());
        EXPECT_EQ (notRenderedCue.take, "");
        EXPECT_EQ (notRenderedCue.takeCount, 2);

        const auto& notRenderedTake = report.keptAside[1];
        EXPECT_EQ (notRenderedTake.cueName, "1M03");
        EXPECT_EQ (notRenderedTake.folder, partly.getFullPathName());
        EXPECT_EQ (notRenderedTake.take, "Brass.wav");
        EXPECT_EQ (notRenderedTake.cueId, cueIdForFolder (partly));

        const auto files = report.filesWrittenCount();
        EXPECT_GT (files, 0);
        const auto headline = reportHeadline (report, true);
        EXPECT_EQ (headline.text, "2 of 3 cues delivered, " + juce::String (files) + " files, 1 take kept aside");
        EXPECT_EQ (headline.tone, ReportHeadline::Tone::warning);

        // The Report page shows the same verdict; hovering it names both.
        const auto cueSentence = keptAsideSentence (notRenderedCue);
        const auto takeSentence = keptAsideSentence (notRenderedTake);
        EXPECT_TRUE (cueSentence.startsWith ("1M02: The cue and its 2 takes are not rendered")) << cueSentence;
        EXPECT_TRUE (takeSentence.startsWith ("1M03: 'Brass.wav' is not rendered")) << takeSentence;
        {
            ReportPage reportPage (*state);
            pump();
            auto& shown = const_cast<juce::Label&> (reportPage.getHeadline());   // getTooltip is not const
            EXPECT_EQ (shown.getText(), headline.text);
            EXPECT_EQ (shown.getTooltip(), cueSentence + "\n" + takeSentence);
        }

        // The HTML report heads 1M03's section as delivered without its take, and names it
        // there; 1M01's section says nothing of it.
        const auto html = buildHtmlReport (report);
        const auto section = [&html] (int index)
        {
            return html.fromFirstOccurrenceOf ("data-panel=\"cue" + juce::String (index) + "\"", false, false)
                       .upToFirstOccurrenceOf ("</section>", false, false);
        };

        ASSERT_EQ (report.cues[0].cueId, cueIdForFolder (root.getChildFile ("audio/1M01")));
        ASSERT_EQ (report.cues[1].cueId, cueIdForFolder (partly));
        const auto first = section (0), third = section (1);
        EXPECT_TRUE (third.contains ("&mdash; delivered, but 1 take of it was not rendered</div>")) << third;
        EXPECT_TRUE (third.contains ("<li><bdi>" + htmlEscape (takeSentence) + "</bdi></li>")) << third;
        EXPECT_FALSE (third.contains (htmlEscape (cueSentence)));
        EXPECT_TRUE (first.contains ("&mdash; delivered</div>")) << first;
        EXPECT_FALSE (first.contains ("not rendered")) << first;
    }

    // A cue kept aside at the open and taken back through a link to its album, one take of it
    // alone: the take still kept belongs to that cue, whose folder it is on the disk, however the
    // list spells it. The run names it under the cue's saved name, the HTML report's section of
    // the cue says it was not delivered whole, and with the cue switched off nothing of it counts
    // as left out.
    TEST_F (ExportPageTest, ATakeKeptAsideBelongsToItsCueTakenBackThroughALink)
    {
        useStems ({ "Piano", "Brass" });
        importCue ("1M01", { "Piano.wav" });
        const auto cueC = importCue ("Cue C", { "Piano.wav", "Brass.wav" });
        ASSERT_TRUE (state->session.renameCue (cueIdForFolder (cueC), "Cue C Final"));
        useOutputFolder();

        ASSERT_NO_FATAL_FAILURE (saveAndOpenWhileUnreadable (*state, root, { cueC }));

        ASSERT_EQ (state->session.getKeptProjectPart().cues.size(), 1u);

        const auto linkToAlbum = root.getChildFile ("Album link");
        ASSERT_TRUE (cueC.getParentDirectory().createSymbolicLink (linkToAlbum, true));
        const auto linkedCue = linkToAlbum.getChildFile ("Cue C");
        state->session.importFiles ({ linkedCue.getChildFile ("Piano.wav").getFullPathName() }, false);
        const auto* listed = state->session.findCue (cueIdForFolder (linkedCue));
        ASSERT_NE (listed, nullptr);
        EXPECT_EQ (listed->name, "Cue C Final");
        ASSERT_EQ (state->session.getKeptProjectPart().tracks.size(), 1u);
        ASSERT_TRUE (waitForPlan());

        const KeptAsideItem brass { "Cue C Final", cueC.getFullPathName(), "Brass.wav", 0, "permission denied", listed->id };
        const auto brassSentence = keptAsideSentence (brass);
        EXPECT_TRUE (body().issueList.getText().contains ("warning  " + brassSentence)) << body().issueList.getText();

        dialogs->confirmations.push_back (true);
        page->startExport();
        ASSERT_TRUE (pumpUntil ([this] { return state->hasReport; }));
        ASSERT_TRUE (waitForRunEnd());

        const auto& report = state->lastReport;
        ASSERT_EQ (report.cues.size(), 2u);
        ASSERT_EQ (report.keptAside.size(), 1u);
        EXPECT_TRUE (report.keptAside[0] == brass) << keptAsideSentence (report.keptAside[0]);
        EXPECT_EQ (report.cues[1].cueId, listed->id);

        const auto html = buildHtmlReport (report);
        const auto sectionOfCueC = html.fromFirstOccurrenceOf ("data-panel=\"cue1\"", false, false)
                                       .upToFirstOccurrenceOf ("</section>", false, false);
        EXPECT_TRUE (sectionOfCueC.contains ("&mdash; delivered, but 1 take of it was not rendered</div>")) << sectionOfCueC;
        EXPECT_TRUE (sectionOfCueC.contains ("<li><bdi>" + htmlEscape (brassSentence) + "</bdi></li>")) << sectionOfCueC;

        // Switched off, the cue is not delivered at all: its kept take is not left out of anything.
        state->session.setCueIncluded (listed->id, false);
        ASSERT_TRUE (waitForPlan());
        EXPECT_FALSE (body().issueList.getText().contains ("Brass.wav")) << body().issueList.getText();
        EXPECT_TRUE (keptAsideItems (state->session.getKeptProjectPart(), state->session.getCues()).empty());
    }
}
