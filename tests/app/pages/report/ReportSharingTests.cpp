/*
 * Tests the report page's ways of sharing a rendered report: saving it as text or as a web page,
 * opening a private copy in the browser, and copying the delivery list to the clipboard. Each test
 * starts from a page holding a delivered two-cue report, with the output folder set, and answers
 * file choosers through the scripted dialogs' queue of files. Saves are checked by comparing the
 * written bytes with the core's text or HTML once dates are masked. Failures are checked for the
 * message shown, the old file kept and no hidden file left behind. The browser is replaced by a
 * shell script put first on PATH that records its arguments.
 */
#include "app/ChoosersOnTheDesktop.h"
#include "app/pages/report/ReportPageTestSupport.h"
#include "app/pages/report/ReportSharing.h"
#include "core/report/ReportText.h"
#include "support/FileSizeCap.h"
#include "support/FolderContents.h"
#include "ui/OnAScreenOfItsOwn.h"

#include <signal.h>

namespace korvid::ui::reporttest
{
    // Fixture shared by every test here; the chooser-on-the-desktop tests reuse it through
    // ChoosersOnTheDesktop.
    class ReportSharingTest : public ReportPageTest
    {
    protected:
        void SetUp() override
        {
            ReportPageTest::SetUp();
            // Both cues deliver a Mix.wav, so a report that merged or dropped a cue's files would
            // show in the comparisons below.
            deliver (reportOf ({ cueWithFiles ("Opening", { "Drums.wav", "Mix.wav" }),
                                 cueWithFiles ("Finale", { "Bass.wav", "Mix.wav" }) }));
            state->setOutputFolder (output());
            // Lets the page take in the delivered report and the new output folder before a test
            // presses anything.
            pump();
        }

        /** A path over the length every document write refuses, with a file already there. */
        juce::File tooLongTarget (const juce::String& extension)
        {
            auto folder = root.getChildFile ("long");

            // Appends "deeper-folder-name" (19 characters with its separator) until the folder
            // path reaches 250 characters. For example, a 60-character root gives 65 after "long"
            // and then 84, 103, … up to 255, before "report" and the extension are added.
            while (folder.getFullPathName().length() < 250)
                folder = folder.getChildFile ("deeper-folder-name");

            const auto target = folder.getChildFile ("report" + extension);
            EXPECT_TRUE (target.getParentDirectory().createDirectory().wasOk());
            // The "old" contents let the failure tests check that a refused write leaves the
            // existing file untouched.
            EXPECT_TRUE (target.replaceWithText ("old"));
            return target;
        }

        /** Puts a stand-in desktop opener first on PATH that writes its arguments, one per
            line, to `received`, and ends with the given exit status. */
        void useStandInOpener (int exitStatus = 0)
        {
            const auto bin = root.getChildFile ("bin");
            ASSERT_TRUE (bin.createDirectory());
            const auto opener = bin.getChildFile ("xdg-open");
            // The script writes to a ".part" file and then moves it into place. received()
            // therefore appears only once it is complete, and waitForOpenerArguments, which polls
            // for its existence, never reads half a line.
            ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + received().getFullPathName()
                                                     + ".part'\nmv '" + received().getFullPathName() + ".part' '"
                                                     + received().getFullPathName() + "'\nexit " + juce::String (exitStatus) + "\n",
                                                 false, false, "\n"));
            ASSERT_TRUE (opener.setExecutePermission (true));
            pathVariable.emplace ("PATH", bin.getFullPathName() + ":/usr/bin:/bin");
        }

        juce::File received() const   { return root.getChildFile ("received.txt"); }

        /** The text with every date the reports could have stamped since `since` replaced,
            so two reports made a second apart compare equal. */
        static juce::String withoutDates (juce::String text, juce::Time since)
        {
            // Masks every second from one before `since` to one after now. For example, with since
            // 12:00:00 and now 12:00:02, the stamps for 11:59:59 through 12:00:03 all become
            // "<date>", covering a report stamped just before the test read the clock.
            for (auto t = since - juce::RelativeTime::seconds (1); t <= juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1);
                 t += juce::RelativeTime::seconds (1))
                text = text.replace (reportDateTimeText (t), "<date>");

            return text;
        }

        juce::String waitForOpenerArguments()
        {
            // Waits at most 5000 ms. If the opener never ran, the missing file loads as an empty
            // string and the caller's comparison fails.
            pumpUntil ([this] { return received().existsAsFile(); }, 5000);
            return received().loadFileAsString();
        }

        void TearDown() override
        {
            // Ends the PATH override before the base fixture's own tear-down runs.
            pathVariable.reset();
            ReportPageTest::TearDown();
        }

        // Set only by tests that replace PATH; reset in TearDown.
        std::optional<test::ScopedEnvironmentVariable> pathVariable;
    };

    // Saves through the button click rather than saveText, so the button's wiring is covered too.
    TEST_F (ReportSharingTest, SaveTextWritesTheReportWithWindowsLineEndsAndNoByteOrderMark)
    {
        const auto target = root.getChildFile ("saved").getChildFile ("report.txt");
        dialogs->files.push_back (target);
        const auto started = juce::Time::getCurrentTime();
        page->getSaveTextButton().triggerClick();
        pump();
        // savesEnded has to hold before the file is read; otherwise the write may still be under
        // way.
        ASSERT_TRUE (savesEnded());

        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->kind, testing::ScriptedDialogs::Kind::file);
        EXPECT_EQ (lastQuestion()->title, "Save the render report");
        EXPECT_TRUE (lastQuestion()->fileRequest.saving);
        // With an output folder set, the text chooser starts at a fixed file name inside it.
        EXPECT_EQ (lastQuestion()->fileRequest.start, output().getChildFile ("Velvane report.txt"));
        EXPECT_EQ (lastQuestion()->fileRequest.pattern, "*.txt");

        juce::MemoryBlock bytes;
        ASSERT_TRUE (target.loadFileAsData (bytes));
        const juce::String written = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
        ASSERT_GT (bytes.getSize(), 3u);
        // The first two bytes must not begin the UTF-8 byte order mark.
        EXPECT_FALSE ((unsigned char) bytes[0] == 0xef && (unsigned char) bytes[1] == 0xbb);
        // A doubled carriage return would mean an existing "\r\n" was converted a second time.
        EXPECT_FALSE (written.contains ("\r\r"));
        // Every line end is "\r\n", and the lines are the core's, the dates aside.
        EXPECT_FALSE (written.replace ("\r\n", "").containsAnyOf ("\r\n"));
        // Both sides go through withoutDates because the core's text is built now, possibly a
        // second after the saved one.
        EXPECT_EQ (withoutDates (written, started), withoutDates (state->lastReport.toText(), started));
        // Guards the comparison above: with no date found, the masking would prove nothing.
        EXPECT_TRUE (withoutDates (written, started).contains ("<date>"));

        // The single entry is the file chooser itself; any error message would make it two.
        EXPECT_TRUE (dialogs->asked.size() == 1) << "no message after a good save";
    }

    TEST_F (ReportSharingTest, AFailedWriteKeepsTheOldFileAndSaysSo)
    {
        // The loop runs the text save and the HTML save against the same kind of over-long target,
        // since their messages differ.
        for (const bool html : { false, true })
        {
            SCOPED_TRACE (html ? "html" : "text");
            const auto target = tooLongTarget (html ? ".html" : ".txt");
            dialogs->files.push_back (target);

            if (html)
                page->saveHtml();
            else
                page->saveText();

            ASSERT_TRUE (savesEnded());
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->kind, testing::ScriptedDialogs::Kind::message);
            EXPECT_EQ (lastQuestion()->title, "The report was not saved");
            EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);

            if (html)
                EXPECT_EQ (lastQuestion()->message, "The destination path is too long.");
            else
                EXPECT_EQ (lastQuestion()->message, "Could not write to " + target.getFullPathName());

            // The old contents survive, so the save never truncated the target before failing.
            EXPECT_EQ (target.loadFileAsString(), "old");
            // No temporary sibling is left behind in the target's folder.
            EXPECT_TRUE (test::hiddenFilesIn (target.getParentDirectory()).isEmpty());
        }

        // A cancelled chooser: nothing at all.
        const auto asked = dialogs->asked.size();
        // The scripted file queue is now empty, so both choosers come back with nothing. Exactly
        // two file questions are added and no message follows.
        page->saveText();
        page->saveHtml();
        EXPECT_EQ (dialogs->asked.size(), asked + 2);
        EXPECT_EQ (lastQuestion()->kind, testing::ScriptedDialogs::Kind::file);
    }

#if ! JUCE_WINDOWS
    // A disk that fills during the last bytes of a report, the final flush included, keeps
    // the report that was there.
    TEST_F (ReportSharingTest, ASaveCutShortByAFullDiskKeepsTheOldReportAndSaysSo)
    {
        for (const bool html : { false, true })
        {
            SCOPED_TRACE (html ? "html" : "text");
            const auto target = root.getChildFile (html ? "cut.html" : "cut.txt");
            ASSERT_TRUE (target.replaceWithText ("old"));
            dialogs->files.push_back (target);

            // Rebuilds the exact bytes the save writes (HTML with bare "\n", text with "\r\n") so
            // that the cap can be set relative to their size.
            const auto document = html ? buildHtmlReport (state->lastReport, reportPageOptions()).removeCharacters ("\r")
                                       : state->lastReport.toText().removeCharacters ("\r").replace ("\n", "\r\n");

            {
                // The cap sits 40 bytes short of the document: for a 5000-byte report the limit is
                // 4960, so the write fails only in its final bytes or at the flush.
                const test::FileSizeCap cap ((juce::int64) document.getNumBytesAsUTF8() - 40);

                if (html)
                    page->saveHtml();
                else
                    page->saveText();

                // Checked inside the block so the cap is lifted before the test reads the file
                // back.
                ASSERT_TRUE (savesEnded());
            }

            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The report was not saved");
            EXPECT_EQ (lastQuestion()->message, html ? juce::String ("Writing failed, the disk may be full.")
                                                     : "Could not write to " + target.getFullPathName());
            EXPECT_EQ (target.loadFileAsString(), "old");
            // Checks the whole root, since the target lives directly in it.
            EXPECT_TRUE (test::hiddenFilesIn (root).isEmpty());
        }
    }
#endif

    TEST_F (ReportSharingTest, SaveHtmlProposesTheReportsNameAndWritesThePage)
    {
        const auto target = root.getChildFile ("page.html");
        dialogs->files.push_back (target);
        const auto started = juce::Time::getCurrentTime();
        page->saveHtml();
        ASSERT_TRUE (savesEnded());

        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "Save the report as a web page");
        // The web-page chooser proposes a name built from the report, unlike the fixed text name.
        EXPECT_EQ (lastQuestion()->fileRequest.start, output().getChildFile (reportFileName (state->lastReport)));
        EXPECT_EQ (lastQuestion()->fileRequest.pattern, "*.html");
        EXPECT_TRUE (lastQuestion()->fileRequest.saving);
        EXPECT_EQ (withoutDates (target.loadFileAsString(), started),
                   withoutDates (buildHtmlReport (state->lastReport, reportPageOptions()), started));

        // Without the output folder both choosers start in the documents folder.
        ASSERT_TRUE (output().deleteRecursively());
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        page->saveText();
        EXPECT_EQ (lastQuestion()->fileRequest.start, documents.getChildFile ("Velvane report.txt"));
        page->saveHtml();
        EXPECT_EQ (lastQuestion()->fileRequest.start, documents.getChildFile (reportFileName (state->lastReport)));
    }

    // The desktop's chooser leaves the window free: a save asked for after one render and
    // answered after the next writes the report that was on the page when it was asked, under
    // the name proposed for it. While that report is still the page's, a delivered file
    // renamed meanwhile is saved under its new name.
    TEST_F (ReportSharingTest, ASaveAnsweredAfterTheNextRenderWritesTheReportItWasAskedFor)
    {
        // Counts occurrences by restarting the search one character after each match, so
        // overlapping matches count too.
        const auto countOf = [] (const juce::String& text, const juce::String& word)
        {
            int count = 0;

            for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
                ++count;

            return count;
        };

        deliver (reportOf ({ cueWithFiles ("Cue A", { "Drums.wav", "Mix.wav" }) }));
        const auto pageTarget = root.getChildFile ("page.html");
        const auto textTarget = root.getChildFile ("report.txt");

        // Keeps both choosers pending, so their answers can be given after the next delivery.
        dialogs->answerAtOnce = false;
        dialogs->files.push_back (pageTarget);
        dialogs->files.push_back (textTarget);
        page->getSaveHtmlButton().triggerClick();
        page->getSaveTextButton().triggerClick();
        pump();
        ASSERT_EQ (dialogs->pendingCount(), 2);
        // The proposal is built from the report on the page when asked, here the one holding Cue
        // A.
        EXPECT_EQ (dialogs->asked[0].fileRequest.start.getFileName(), "Velvane report - Cue A.html");

        // Another render ends, into another folder, while both choosers are open.
        deliver (reportOf ({ cueWithFiles ("Cue B", { "Bass.wav", "Strings.wav", "Mix.wav" }) }));
        // Both answers arrive while Cue B's report is on the page; each save must still write Cue
        // A's report.
        dialogs->answerPending();
        ASSERT_TRUE (savesEnded());

        for (const auto& target : { pageTarget, textTarget })
        {
            SCOPED_TRACE (target.getFileName());
            const auto written = target.loadFileAsString();
            EXPECT_GT (countOf (written, "Cue A"), 0);
            EXPECT_EQ (countOf (written, "Cue B"), 0);
            EXPECT_TRUE (written.contains ("Drums.wav"));
            // Strings.wav belongs only to Cue B, so its absence shows the newer report was not
            // used.
            EXPECT_FALSE (written.contains ("Strings.wav"));
        }

        // The same report, a file renamed while the chooser was open: saved as it stands.
        dialogs->files.push_back (textTarget);
        page->getSaveTextButton().triggerClick();
        pump();
        juce::String error;
        const auto strings = output().getChildFile ("Cue B").getChildFile ("Strings.wav");
        // The rename happens while this chooser is pending; the report is still the page's, so the
        // save must show the new name.
        ASSERT_TRUE (state->renameWrittenFile (strings, "Strings Final", error)) << error;
        dialogs->answerPending();
        ASSERT_TRUE (savesEnded());

        const auto written = textTarget.loadFileAsString();
        EXPECT_TRUE (written.contains ("Strings Final.wav"));
        // The same target was overwritten, so nothing of the earlier Cue A save remains.
        EXPECT_FALSE (written.contains ("Cue A"));
        // Three file questions in all, and no message after any of them.
        EXPECT_EQ (dialogs->asked.size(), 3u) << "no message after good saves";
    }

    using ReportSaveOnTheDesktopTest = pagetest::ChoosersOnTheDesktop<ReportSharingTest>;

    // A save chooser leaves the window free. Pressed again while the report it was asked for is
    // on the page, the button brings that chooser forward; pressed with the next render's report
    // on the page, it ends that chooser as cancelled and asks about the report shown now, so the
    // file proposed in the new delivery's folder holds the new report.
    TEST_F (ReportSaveOnTheDesktopTest, ASecondPressAsksAboutTheReportOnThePageNow)
    {
        const struct
        {
            const char* label;
            juce::Button& button;
            // Computes the expected file in a given folder. The HTML case reads state->lastReport
            // when called, so after delivery B it yields B's name.
            std::function<juce::File (const juce::File& folder)> proposal;
        } cases[] = {
            { "Save text", page->getSaveTextButton(), [] (const juce::File& folder) { return folder.getChildFile ("Velvane report.txt"); } },
            { "Save HTML", page->getSaveHtmlButton(),
              [this] (const juce::File& folder) { return folder.getChildFile (reportFileName (state->lastReport)); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto deliveryA = root.getChildFile (c.label).getChildFile ("A");
            const auto deliveryB = root.getChildFile (c.label).getChildFile ("B");
            ASSERT_TRUE (deliveryA.createDirectory());
            ASSERT_TRUE (deliveryB.createDirectory());

            state->setOutputFolder (deliveryA);
            deliver (reportOf ({ cueWithFiles ("Cue A", { "Drums.wav", "Mix.wav" }) }));
            standIn.answerWith (testsupport::StandInChooser::Answer::wait);
            c.button.triggerClick();
            ASSERT_TRUE (chooserStarted());
            // Kept so the test can later check that this very process ended.
            const auto first = standIn.pid();

            // The same report: the open chooser answers, and no other starts.
            c.button.triggerClick();
            // Gives a second chooser 300 ms to appear; only the first process may exist.
            pump (300);
            EXPECT_EQ (testsupport::childProcessesNamed ("zenity"), std::vector<pid_t> { first });

            // Another render ends into another folder; the chooser answers the name it proposes.
            state->setOutputFolder (deliveryB);
            deliver (reportOf ({ cueWithFiles ("Cue B", { "Bass.wav", "Strings.wav", "Mix.wav" }) }));
            standIn.answerWith (testsupport::StandInChooser::Answer::openedFolder);
            c.button.triggerClick();

            const auto target = c.proposal (deliveryB);
            // The time limit is scaled for slower sanitizer builds.
            ASSERT_TRUE (pumpUntil ([&] { return target.existsAsFile(); }, 10000 * test::sanitizerSlowdown));
            const auto written = target.loadFileAsString();
            EXPECT_TRUE (written.contains ("Cue B"));
            EXPECT_TRUE (written.contains ("Strings.wav"));
            EXPECT_FALSE (written.contains ("Cue A"));

            // The first chooser went as a cancel: nothing written for it, nothing said.
            EXPECT_EQ (::kill (first, 0), -1);
            EXPECT_TRUE (pumpUntil ([] { return ! testsupport::hasChildProcessNamed ("zenity"); }));
            // Folder A stays empty because the cancelled chooser wrote nothing; folder B holds
            // only the new report.
            EXPECT_EQ (deliveryA.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            EXPECT_EQ (deliveryB.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
            // No modal component is left behind by the ended chooser.
            EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        }
    }

    TEST_F (ReportSharingTest, OpenInBrowserStartsTheOpenerWithoutAShellOnAPrivateCopy)
    {
        // The cue name carries shell command substitutions. A "pwned" file appearing would mean
        // the page's path had passed through a shell.
        auto cue = cueWithFiles ("Cue $(touch pwned) `touch pwned`", { "Mix.wav" });
        deliver (reportOf ({ cue }));
        const auto runtime = root.getChildFile ("runtime");
        ASSERT_TRUE (runtime.createDirectory());
        // A private runtime folder is given, so the copy must go under it.
        runtimeVariable.emplace ("XDG_RUNTIME_DIR", runtime.getFullPathName());
        useStandInOpener();

        page->getOpenInBrowserButton().triggerClick();
        pump();

        const auto browserPage = page->getBrowserPage();
        EXPECT_TRUE (browserPage.isAChildOf (runtime.getChildFile ("Velvane").getChildFile ("Velvane report")));
        EXPECT_TRUE (browserPage.getFileName().contains ("$(touch pwned)"));
        EXPECT_TRUE (browserPage.existsAsFile());
        // The opener received exactly one argument: the page's full path, unsplit.
        EXPECT_EQ (waitForOpenerArguments(), browserPage.getFullPathName() + "\n");
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
        EXPECT_FALSE (browserPage.getParentDirectory().getChildFile ("pwned").exists());
        EXPECT_TRUE (dialogs->asked.empty());

        // The same report again replaces the same page; the page goes with the Report page.
        received().deleteFile();
        page->openInBrowser();
        EXPECT_EQ (page->getBrowserPage(), browserPage);
        EXPECT_EQ (waitForOpenerArguments(), browserPage.getFullPathName() + "\n");
        // Reopening the same report replaces the page in place rather than adding another file.
        EXPECT_EQ (browserPage.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

        page.reset();
        // Destroying the page removes its browser copy.
        EXPECT_FALSE (browserPage.exists());
    }

    TEST_F (ReportSharingTest, WithoutARuntimeFolderTheCopyGoesIntoTheApplicationDataFolder)
    {
        useStandInOpener();
        page->openInBrowser();
        // With no runtime folder, the copy goes under the application's folder in the home's
        // .config.
        EXPECT_TRUE (page->getBrowserPage().isAChildOf (
            home.getChildFile (".config").getChildFile ("Velvane").getChildFile ("Velvane report")));
        EXPECT_NE (page->getBrowserPage().getParentDirectory(),
                   juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Velvane report"));
    }

    TEST_F (ReportSharingTest, WithoutAnOpenerTheBoxSaysWhereThePageIs)
    {
        const auto empty = root.getChildFile ("empty-bin");
        ASSERT_TRUE (empty.createDirectory());
        // PATH names only an empty folder, so no opener can be found.
        pathVariable.emplace ("PATH", empty.getFullPathName());

        page->openInBrowser();
        // Read without pumping: the message is raised within openInBrowser when the opener cannot
        // start.
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "The report could not be opened");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (lastQuestion()->message, "The page was written but the browser could not be launched.\n"
                                                + page->getBrowserPage().getFullPathName());
        EXPECT_TRUE (page->getBrowserPage().existsAsFile());
    }

    TEST_F (ReportSharingTest, AnOpenerThatStartsButFailsIsReportedWhenItEnds)
    {
        useStandInOpener (3);   // the opener's "no program for this kind of file"

        page->getOpenInBrowserButton().triggerClick();
        const auto arguments = waitForOpenerArguments();
        EXPECT_EQ (arguments, page->getBrowserPage().getFullPathName() + "\n");
        // The failure is only known once the opener exits, so the test waits for the message.
        ASSERT_TRUE (pumpUntil ([this] { return lastQuestion() != nullptr; }));

        EXPECT_EQ (lastQuestion()->kind, testing::ScriptedDialogs::Kind::message);
        EXPECT_EQ (lastQuestion()->title, "The report could not be opened");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (lastQuestion()->message, "The page was written but the browser could not be launched.\n"
                                                + page->getBrowserPage().getFullPathName());
        EXPECT_TRUE (page->getBrowserPage().existsAsFile());
        // Only the failure message was shown, with no earlier one.
        EXPECT_EQ (dialogs->asked.size(), 1u);
    }

    TEST_F (ReportSharingTest, TheDeliveryListGoesOnTheClipboardWithoutAWord)
    {
        // On a display of its own: another test's copy would take the clipboard over. The
        // process that checks ends there, so it clears its own folders up first.
        testsupport::onAScreenOfItsOwn ([this]
        {
            // Runs the fixture's tear-down when the lambda ends, before the separate process
            // exits.
            const juce::ScopeGuard clearUp { [this] { TearDown(); } };
            page->getCopyListButton().triggerClick();
            pump();
            // The clipboard holds exactly the core's delivery list for the current report.
            EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), state->lastReport.deliveryListText());
            EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("Drums.wav"));

            // A run that wrote nothing puts the core's empty text there, also silently.
            auto empty = completedCue ("Nothing");
            deliver (reportOf ({ empty }));
            page->getCopyListButton().triggerClick();
            pump();
            // Empty text is put on the clipboard, so the first list is no longer there.
            EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String());
            EXPECT_TRUE (dialogs->asked.empty());
        });
    }

    TEST_F (ReportSharingTest, AChooserAnswerAfterThePageWentDoesNothing)
    {
        dialogs->answerAtOnce = false;
        const auto target = root.getChildFile ("late.txt");
        dialogs->files.push_back (target);
        dialogs->files.push_back (root.getChildFile ("late.html"));
        page->saveText();
        page->saveHtml();
        // Both choosers are pending before the page is destroyed.
        ASSERT_EQ (dialogs->pendingCount(), 2);

        // The page goes first; the late answers must then write neither file.
        page.reset();
        dialogs->answerPending();
        EXPECT_FALSE (target.exists());
        EXPECT_FALSE (root.getChildFile ("late.html").exists());
    }
}
