/*
 * Tests for the report page and for the helpers that write its texts. The first two tests call
 * reportHeadline, cueSummaryLines, cueProblemLines and cueRowDetailText directly on hand-built
 * BatchReport and CueReport values. The other tests hand a report to the page through deliver and
 * read back the headline, summary, problems, cue list, delivery table and buttons.
 * renameDeliveredFile gives its refusals as questions in dialogs->asked. When the file is also a
 * listed take, the session's track-rename rules and sentences apply. Later tests cover renaming
 * from the keyboard, the player's height grip stored in settings, and the clock that follows the
 * page's visibility.
 */
#include "app/pages/report/ReportPageTestSupport.h"
#include "app/pages/report/ReportTexts.h"
#include "ui/LabelTones.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"
#include "core/platform/FileIdentity.h"
#include "support/UnsearchableFolder.h"

namespace korvid::ui::reporttest
{
    namespace
    {
        using Tone = ReportHeadline::Tone;
        using State = ReconstructionResult::State;

        // Adds one error to the copy it is given, so the cue counts as needing attention.
        CueReport failing (CueReport cue)
        {
            cue.errors.add ("A track could not be read.");
            return cue;
        }

        // Builds a mouse event for a drag in the component's coordinates, at x 10. The press was
        // at y startY, the pointer is now at y nowY, and the event has one click with
        // mouseWasDragged set, so grip handlers can work out the distance moved.
        juce::MouseEvent dragEvent (juce::Component& component, int startY, int nowY)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, (float) nowY }, juce::ModifierKeys(),
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &component, &component, now, { 10.0f, (float) startY }, now,
                     1, true };
        }
    }

    TEST (ReportTexts, HeadlinesSayWhatTheRunCameTo)
    {
        // One completed cue with nine written files. Several cases below start from it.
        auto nineFiles = completedCue ("Opening");

        for (int i = 0; i < 9; ++i)
            nineFiles.files.push_back (writtenFile (juce::File ("/d/" + juce::String (i) + ".wav"), "x"));

        auto warned = nineFiles;
        warned.warnings.add ("A stem is empty.");
        // A warning plus a skipped reconstruction check removes the "stems reconstruct the mix"
        // tail and turns the headline to a warning.
        warned.reconstruction.state = State::skipped;

        auto cancelled = BatchReport();
        cancelled.cues = { completedCue ("A"), completedCue ("B") };
        cancelled.cancelled = true;

        auto notCompleted = BatchReport();
        notCompleted.cues = { completedCue ("A") };
        notCompleted.cues[0].completed = false;

        // A single cue reads "Rendered n file(s)", while two or more read as cues delivered.
        // thirdFails is marked allCompleted, yet its one cue with an error makes the headline bad.
        BatchReport oneCue, twoFine, thirdFails, noCues;
        oneCue.cues = { nineFiles };
        oneCue.allCompleted = true;
        BatchReport oneWarned = oneCue;
        oneWarned.cues = { warned };
        twoFine.cues = { nineFiles, completedCue ("Finale") };
        twoFine.allCompleted = true;
        thirdFails.cues = { completedCue ("A"), completedCue ("B"), failing (completedCue ("C")) };
        thirdFails.allCompleted = true;

        // What the project kept aside was not rendered: the verdict never reads as the whole delivery.
        const KeptAsideItem keptCue { "1M02", "/film/1M02", "", 2, "permission denied", {} };
        const KeptAsideItem keptTake { "Finale", "/film/Finale", "horn.wav", 0, "permission denied", {} };
        auto oneKeptCue = oneCue;
        oneKeptCue.keptAside = { keptCue };
        auto twoKeptTake = twoFine;
        twoKeptTake.keptAside = { keptTake };
        auto failsKeptBoth = thirdFails;
        failsKeptBoth.keptAside = { keptCue, keptTake };
        auto cancelledKept = cancelled;
        cancelledKept.keptAside = { keptCue };
        auto failedKept = notCompleted;
        failedKept.keptAside = { keptCue };
        auto oneFileKeptTake = oneCue;
        oneFileKeptTake.cues = { completedCue ("Sting") };
        oneFileKeptTake.cues[0].files.push_back (writtenFile (juce::File ("/d/Sting.wav"), "x"));
        oneFileKeptTake.keptAside = { keptTake };
        auto twoKeptBoth = twoFine;
        // Two delivered cues plus one kept cue give "2 of 3". The two keptTake copies are counted
        // as "2 takes".
        twoKeptBoth.keptAside = { keptCue, keptTake, keptTake };

        // When hasReport is false, the report is ignored and the page has not rendered yet.
        struct Case { const char* name; BatchReport report; bool hasReport; const char* text; Tone tone; };
        const Case cases[] = {
            { "none",          {},           false, "No render yet",                                      Tone::secondary },
            { "cancelled",     cancelled,    true,  "Run cancelled",                                      Tone::warning },
            { "one cue",       oneCue,       true,  "Rendered 9 file(s)  -  stems reconstruct the mix",  Tone::good },
            { "one warned",    oneWarned,    true,  "Rendered 9 file(s)",                                 Tone::warning },
            { "two fine",      twoFine,      true,  "2 cues delivered, 9 files",                          Tone::good },
            { "third fails",   thirdFails,   true,  "1 of 3 cue(s) need attention",                       Tone::bad },
            { "not completed", notCompleted, true,  "Run failed",                                         Tone::bad },
            { "no cues",       noCues,       true,  "Run failed",                                         Tone::bad },
            { "a cue kept",    oneKeptCue,   true,  "1 of 2 cues delivered, 9 files",                     Tone::warning },
            { "a take kept",   twoKeptTake,  true,  "2 cues delivered, 9 files, 1 take kept aside",       Tone::warning },
            { "fails, kept",   failsKeptBoth, true, "1 of 3 cue(s) need attention, 2 kept aside",        Tone::bad },
            { "cancelled, kept", cancelledKept, true, "Run cancelled",                                    Tone::warning },
            { "failed, kept",  failedKept,   true,  "Run failed",                                         Tone::bad },
            { "one file, kept", oneFileKeptTake, true, "1 cue delivered, 1 file, 1 take kept aside",      Tone::warning },
            { "a cue and takes kept", twoKeptBoth, true, "2 of 3 cues delivered, 9 files, 2 takes kept aside", Tone::warning },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto headline = reportHeadline (c.report, c.hasReport);
            EXPECT_EQ (headline.text, c.text);
            EXPECT_EQ (headline.tone, c.tone);
        }
    }

    TEST (ReportTexts, CueDetailsAndRowTexts)
    {
        // 75.25 seconds is shown as "1:15.3".
        auto cue = completedCue ("Opening", 75.25);
        // Of three stems, the one built with 0 counts as empty, which gives "2 stems assigned - 1
        // empty stem".
        cue.stems = { stemResult ("Drums", 2), stemResult ("Bass", 1), stemResult ("Choir", 0) };
        cue.peakMode = PeakMode::truePeak;
        // In true-peak mode, a true peak of 1.0 reads 0.0 dB. An after-gain peak of 0.0 reads
        // "-inf", and 1.234 s of silence reads "1.23 s". The empty strings are blank lines that
        // split the groups.
        cue.mixTruePeak = 1.0;
        cue.mixSamplePeak = 0.25;
        cue.gain.gainDb = 0.0;
        cue.gain.heldByAttenuateOnly = true;
        cue.afterGainTruePeak = 0.0;
        cue.leadingSilenceSeconds = 1.234;
        cue.reconstruction.state = State::skipped;

        EXPECT_EQ (cueSummaryLines (cue), juce::StringArray ({ "Length 1:15.3", "48 kHz stereo",
                                                                "2 stems assigned - 1 empty stem", "",
                                                                "True peak 0.0 dB", "Global gain 0.0 dB  (attenuate only)",
                                                                "After gain -inf", "Leading silence 1.23 s", "",
                                                                "Reconstruction check skipped" }));

        // In sample-peak mode, the sample peak 0.25 reads -12.0 dB. A gain of 6.02 reads 6.0 dB,
        // an after-gain peak of 0.5 reads -6.0 dB, and zero leading silence drops its line.
        cue.peakMode = PeakMode::samplePeak;
        cue.gain = {};
        cue.gain.gainDb = 6.02;
        cue.afterGainTruePeak = 0.5;
        cue.leadingSilenceSeconds = 0.0;
        cue.reconstruction.state = State::notRun;
        // With a sample rate of 0, the length reads 0:00.0 and the rate part of the format line is
        // a dash. One channel reads "mono".
        cue.sampleRate = 0.0;
        cue.channels = 1;

        EXPECT_EQ (cueSummaryLines (cue), juce::StringArray ({ "Length 0:00.0", "- mono",
                                                                "2 stems assigned - 1 empty stem", "",
                                                                "Mix peak -12.0 dB", "Global gain 6.0 dB",
                                                                "After gain -6.0 dB", "", "Reconstruction not run" }));

        // Cancelled before its mix was measured: dashes, not the figures it started with.
        auto stopped = cue;
        stopped.cancelled = true;
        stopped.levelsMeasured = false;
        stopped.afterGainKnown = false;
        EXPECT_EQ (cueSummaryLines (stopped), juce::StringArray ({ "Length 0:00.0", "- mono",
                                                                    "2 stems assigned - 1 empty stem", "",
                                                                    "Mix peak -", "Global gain -", "After gain -", "",
                                                                    "Reconstruction not run" }));

        cue.errors.add ("First error.");
        cue.warnings.addArray ({ "One warning.", "Another warning." });
        // Errors are listed before warnings, and each line is prefixed with its kind.
        EXPECT_EQ (cueProblemLines (cue), juce::StringArray ({ "Error: First error.", "Warning: One warning.",
                                                                "Warning: Another warning." }));

        // The row shows at most one note after the file count. A failed null test comes first,
        // then errors, then warnings. For example, 2 errors with a passed check shows only "2
        // error(s)".
        struct Case { int files; State state; int errors; int warnings; const char* text; };
        const Case cases[] = {
            { 9, State::passed, 0, 0, "9 file(s)" },
            { 1, State::failed, 2, 1, "1 file(s)   null test failed" },
            { 0, State::passed, 2, 1, "0 file(s)   2 error(s)" },
            { 3, State::skipped, 0, 2, "3 file(s)   2 warning(s)" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            auto row = completedCue ("Row");
            row.reconstruction.state = c.state;

            for (int i = 0; i < c.files; ++i)
                row.files.push_back (writtenFile (juce::File ("/d/f" + juce::String (i) + ".wav"), "x"));
            for (int i = 0; i < c.errors; ++i)
                row.errors.add ("e");
            for (int i = 0; i < c.warnings; ++i)
                row.warnings.add ("w");

            EXPECT_EQ (cueRowDetailText (row), c.text);
        }
    }

    //==============================================================================
    TEST_F (ReportPageTest, WithoutAReportThePageSaysWhereOneComesFrom)
    {
        EXPECT_EQ (page->getHeadline().getText(), "No render yet");
        EXPECT_EQ (page->getHeadline().findColour (juce::Label::textColourId), colours::textSecondary);
        // Line breaks are turned into spaces before the start is compared, because the hint is
        // wrapped.
        EXPECT_TRUE (page->getSummaryText().text.replaceCharacter ('\n', ' ').startsWith ("Run an export on the previous page"));
        EXPECT_FALSE (page->getProblemsText().isVisible());
        EXPECT_FALSE (page->getCueList().isVisible());
        EXPECT_EQ (page->getDeliveryTable().getNumRowsShown(), 0);
        EXPECT_FALSE (page->getPlayButton().isVisible());

        // The buttons are disabled but still laid out inside the page.
        for (auto* button : { &page->getOpenInBrowserButton(), &page->getSaveHtmlButton(), &page->getSaveTextButton(),
                              &page->getCopyListButton(), &page->getOpenFolderButton() })
        {
            SCOPED_TRACE (button->getButtonText());
            EXPECT_FALSE (button->isEnabled());
            EXPECT_TRUE (page->getLocalBounds().contains (button->getBounds()));
        }

        // The hint is wrapped into its column: no line is wider than the text block.
        for (const auto& line : juce::StringArray::fromLines (page->getSummaryText().text))
            EXPECT_LE (page->getSummaryText().font.getStringWidthFloat (line), (float) page->getSummaryText().getWidth());
    }

    TEST_F (ReportPageTest, AOneCueRunShowsItsDetailsWithoutACueList)
    {
        auto cue = cueWithFiles ("Opening", { "Drums.wav", "Bass.wav", "Mix.wav" });
        cue.warnings.add ("The Choir stem is empty.");
        deliver (reportOf ({ cue }));

        // The warning sets the tone, but the headline keeps its "stems reconstruct the mix" tail.
        EXPECT_EQ (page->getHeadline().getText(), "Rendered 3 file(s)  -  stems reconstruct the mix");
        EXPECT_EQ (page->getHeadline().findColour (juce::Label::textColourId), colours::warning);
        EXPECT_FALSE (page->getCueList().isVisible());
        EXPECT_TRUE (page->getSummaryText().text.startsWith ("Length 0:01.0\n48 kHz stereo\n"));
        EXPECT_TRUE (page->getProblemsText().isVisible());
        EXPECT_EQ (page->getProblemsText().text, "Warning: The Choir stem is empty.");
        EXPECT_EQ (tableNames(), juce::StringArray ({ "Drums.wav", "Bass.wav", "Mix.wav" }));
        EXPECT_TRUE (page->getPlayButton().isVisible());
        EXPECT_TRUE (page->getOpenInBrowserButton().isEnabled());
        EXPECT_FALSE (page->getOpenFolderButton().isEnabled()) << "no output folder chosen";

        // The problems sit above the table, the table above the grip and the player.
        const auto problems = page->getProblemsText().getBounds();
        const auto table = page->getDeliveryTable().getBounds();
        // Each gap between the problems, the table, the grip and the play button is 6 pixels.
        EXPECT_EQ (problems.getBottom() + 6, table.getY());
        EXPECT_EQ (table.getBottom() + 6, page->getTransportGrip().getY());
        EXPECT_EQ (page->getTransportGrip().getBottom(), page->getPlayButton().getY() - 6);
    }

    TEST_F (ReportPageTest, LongLinesWrapIntoTheirColumns)
    {
        auto cue = cueWithFiles ("Opening", { "Mix.wav" });
        // -12.25 dB is shown to one decimal place as -12.3.
        cue.gain.gainDb = -12.25;
        cue.gain.heldByAttenuateOnly = true;
        cue.errors.add ("The track " + juce::String::repeatedString ("Very Long Take Name ", 12)
                        + "could not be read, so its stem was left out of the delivery.");
        deliver (reportOf ({ cue }));

        for (const auto* block : { &page->getSummaryText(), &page->getProblemsText() })
        {
            const auto lines = juce::StringArray::fromLines (block->text);
            EXPECT_GT (lines.size(), 1);

            for (const auto& line : lines)
                EXPECT_LE (block->font.getStringWidthFloat (line), (float) block->getWidth()) << line;
        }

        EXPECT_TRUE (page->getSummaryText().text.contains ("Global gain -12.3 dB  (attenuate only)"))
            << page->getSummaryText().text;
        // Turning each line break back into a space gives the original error, so wrapping only
        // replaced spaces with breaks.
        EXPECT_EQ (page->getProblemsText().text.replaceCharacter ('\n', ' '), "Error: " + cue.errors[0]);
    }

    TEST_F (ReportPageTest, AMultiCueRunOpensOnTheFirstCueThatNeedsAttention)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a1.wav", "a.wav" }), cueWithFiles ("B", { "b.wav" }),
                             failing (cueWithFiles ("C", { "c1.wav", "c2.wav", "c.wav" })) }));

        EXPECT_EQ (page->getHeadline().getText(), "1 of 3 cue(s) need attention");
        EXPECT_EQ (page->getHeadline().findColour (juce::Label::textColourId), colours::bad);
        EXPECT_TRUE (page->getCueList().isVisible());
        // Cue C, the only one with an error, is row 2 and opens selected.
        EXPECT_EQ (page->getCueList().getSelectedRow(), 2);
        EXPECT_EQ (page->selectedCue()->cueName, "C");
        EXPECT_EQ (tableNames(), juce::StringArray ({ "c1.wav", "c2.wav", "c.wav" }));
        EXPECT_EQ (page->getProblemsText().text, "Error: A track could not be read.");

        // Choosing another cue shows its files.
        page->getCueList().selectRow (1);
        EXPECT_EQ (tableNames(), juce::StringArray ({ "b.wav" }));
        EXPECT_FALSE (page->getProblemsText().isVisible());

        // A report without cues after one with cues keeps nothing of the old one.
        deliver (reportOf ({}));
        EXPECT_EQ (page->getHeadline().getText(), "Run failed");
        EXPECT_FALSE (page->getCueList().isVisible());
        EXPECT_EQ (page->getDeliveryTable().getNumRowsShown(), 0);
        EXPECT_TRUE (page->getSummaryText().text.replaceCharacter ('\n', ' ').startsWith ("Run an export"));
        EXPECT_FALSE (page->getProblemsText().isVisible());
        EXPECT_TRUE (page->getShownPath().isEmpty());
        EXPECT_TRUE (page->getFileCaption().getText().isEmpty());
        EXPECT_FALSE (page->getPlayButton().isVisible());
    }

    TEST_F (ReportPageTest, APaletteSwitchRecoloursTheVerdictAndTheProblems)
    {
        deliver (reportOf ({ failing (cueWithFiles ("A", { "a.wav" })), cueWithFiles ("B", { "b.wav" }) }));

        auto palette = testsupport::distinctPalette();
        palette.bad = juce::Colour (0xff00ffff);
        // The palette stays in place while scoped is alive. sendLookAndFeelChange makes the page
        // read its colours again.
        const testsupport::ScopedPalette scoped (palette);
        page->sendLookAndFeelChange();

        EXPECT_EQ (page->getHeadline().findColour (juce::Label::textColourId), juce::Colour (0xff00ffff));
        EXPECT_EQ (page->getProblemsText().colour, juce::Colour (0xff00ffff));
    }

    TEST_F (ReportPageTest, ACancelledRunIsAWarningEvenWithCompletedCues)
    {
        auto report = reportOf ({ cueWithFiles ("A", { "a.wav" }), cueWithFiles ("B", { "b.wav" }) });
        report.cancelled = true;
        report.allCompleted = false;
        // Cue B is marked cancelled, so it is the cue the page opens on.
        report.cues[1].cancelled = true;
        deliver (std::move (report));

        EXPECT_EQ (page->getHeadline().getText(), "Run cancelled");
        EXPECT_EQ (page->getHeadline().findColour (juce::Label::textColourId), colours::warning);
        EXPECT_EQ (page->getCueList().getSelectedRow(), 1);
    }

    // The verdict fits its column whatever it counts: squeezed on one line while it can be read
    // so, on two lines past that, never cut short.
    TEST_F (ReportPageTest, TheVerdictIsNeverCutShort)
    {
        // Counts how many lines of the label's font fit in the height inside its border, rounded
        // down.
        const auto headlineLines = [this]
        {
            const auto& label = page->getHeadline();
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            return (int) ((float) area.getHeight() / label.getFont().getHeight());
        };

        // The width available for text inside the label's border.
        const auto room = [this]
        {
            const auto& label = page->getHeadline();
            return (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
        };

        KeptAsideItem keptCue { "1M02", "/film/1M02", "", 2, "permission denied", {} };
        KeptAsideItem keptTake { "A", "/film/A", "horn.wav", 0, "permission denied", {} };

        const struct
        {
            const char* label;
            int keptCues, keptTakes;
            int lines;
        } cases[] = {
            { "nothing kept", 0, 0, 1 },
            { "a cue and a take kept", 1, 1, 1 },
            { "hundreds kept", 120, 345, 2 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            auto report = reportOf ({ cueWithFiles ("A", { "a.wav" }), cueWithFiles ("B", { "b.wav" }) });
            // Appends c.keptCues copies of keptCue, then c.keptTakes copies of keptTake.
            report.keptAside.insert (report.keptAside.end(), (size_t) c.keptCues, keptCue);
            report.keptAside.insert (report.keptAside.end(), (size_t) c.keptTakes, keptTake);
            deliver (std::move (report));

            const auto& label = page->getHeadline();
            const auto width = label.getFont().getStringWidthFloat (label.getText());
            EXPECT_EQ (headlineLines(), c.lines) << label.getText();

            // On one line the text may be squeezed, but its natural width may be at most 1/0.7,
            // about 1.43 times the room. Beyond that it must fit across the given number of lines.
            if (c.lines == 1)
            {
                EXPECT_LE (width * 0.7f, room()) << label.getText();
            }
            else
            {
                EXPECT_LE (width, room() * (float) c.lines) << label.getText();
            }
        }
    }

    TEST_F (ReportPageTest, ARealRenderOfTwoCuesIsListedWithItsFiles)
    {
        renderTwoCues();

        // Two rendered cues with three files each give 6 files in the headline.
        EXPECT_EQ (page->getHeadline().getText(), "2 cues delivered, 6 files");
        EXPECT_EQ (page->getCueList().getSelectedRow(), 0);
        EXPECT_EQ (page->selectedCue()->cueName, "Finale");
        EXPECT_EQ (page->getDeliveryTable().getNumRowsShown(), 3);
        EXPECT_TRUE (page->getOpenFolderButton().isEnabled());

        for (const auto& row : page->getDeliveryTable().getRows())
        {
            SCOPED_TRACE (row.fileName);
            // Each row points at a real file on disk, with a waveform overview, a peak and a size
            // above zero.
            EXPECT_TRUE (juce::File (row.path).existsAsFile());
            EXPECT_FALSE (row.overview.minima.empty());
            EXPECT_TRUE (row.hasPeak);
            EXPECT_GT (row.sizeBytes, 0);
        }

        // The output folder goes away: the button says so once the page is shown again.
        ASSERT_TRUE (output().deleteRecursively());
        // Hiding and showing the page again checks whether the output folder still exists.
        page->setVisible (false);
        page->setVisible (true);
        EXPECT_FALSE (page->getOpenFolderButton().isEnabled());
    }

    //==============================================================================
    TEST_F (ReportPageTest, RenamingKeepsTheCueAndTheSort)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav" }),
                             cueWithFiles ("B", { "Take 10.wav", "take 2.wav", "Take 1.wav", "Mix.wav" }),
                             failing (cueWithFiles ("C", { "c.wav" })) }));
        page->getCueList().selectRow (1);
        auto& table = page->getDeliveryTable();
        // Sorting by file name compares numbers by value and ignores letter case: Take 1, take 2,
        // Take 10.
        table.getTable().getHeader().setSortColumnId (ReportPage::DeliveryTable::fileColumn, true);
        pump();
        ASSERT_EQ (tableNames(), juce::StringArray ({ "Mix.wav", "Take 1.wav", "take 2.wav", "Take 10.wav" }));

        // Row 2 in sorted order is "take 2.wav". The ".wav" extension is added to the new name. In
        // the report's own order that file is files[1], which is why the check below looks there.
        EXPECT_TRUE (page->renameDeliveredFile (2, "Take 20"));
        pump();   // the application state's broadcast as well

        const auto dir = output().getChildFile ("B");
        EXPECT_FALSE (dir.getChildFile ("take 2.wav").exists());
        EXPECT_TRUE (dir.getChildFile ("Take 20.wav").existsAsFile());
        EXPECT_EQ (state->lastReport.cues[1].files[1].file, dir.getChildFile ("Take 20.wav"));
        EXPECT_EQ (page->selectedCue()->cueName, "B");
        EXPECT_EQ (table.getTable().getHeader().getSortColumnId(), ReportPage::DeliveryTable::fileColumn);
        EXPECT_EQ (tableNames(), juce::StringArray ({ "Mix.wav", "Take 1.wav", "Take 10.wav", "Take 20.wav" }));
        EXPECT_TRUE (dialogs->asked.empty());

        // A neighbour's name is refused with the core's sentence; both files stay.
        EXPECT_FALSE (page->renameDeliveredFile (1, "Take 10"));
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (lastQuestion()->message, "There is already a file called 'Take 10.wav' in that folder.");
        EXPECT_TRUE (dir.getChildFile ("Take 1.wav").existsAsFile());
        EXPECT_TRUE (dir.getChildFile ("Take 10.wav").existsAsFile());

        // So is the neighbour's name in other letter case, as the track rename refuses it.
        EXPECT_FALSE (page->renameDeliveredFile (1, "TAKE 10"));
        EXPECT_EQ (lastQuestion()->message, "There is already a file called 'TAKE 10.wav' in that folder.");
        EXPECT_TRUE (dir.getChildFile ("Take 1.wav").existsAsFile());
        EXPECT_FALSE (dir.getChildFile ("TAKE 10.wav").exists());

        // A file moved away behind the report's back.
        ASSERT_TRUE (dir.getChildFile ("Mix.wav").moveFileTo (dir.getChildFile ("elsewhere.wav")));
        // Row 0 is "Mix.wav", which no longer exists where the report says, so the rename is
        // refused.
        EXPECT_FALSE (page->renameDeliveredFile (0, "Full mix"));
        EXPECT_TRUE (lastQuestion()->message.startsWith ("That file is not where the report says it is."));

        // Only forbidden characters.
        EXPECT_FALSE (page->renameDeliveredFile (1, "///"));
        EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
        EXPECT_TRUE (dir.getChildFile ("Take 1.wav").existsAsFile());
    }

    // The delivery went into the take folder, so its files sit beside the takes and are listed
    // with them. A take gone from the disk still names its track: a delivered file renamed onto
    // that name would be read as the take, so the rename is refused as a take's rename is.
    TEST_F (ReportPageTest, ADeliveredFileCannotTakeTheNameOfAListedTake)
    {
        deliver (reportOf ({ cueWithFiles ("B", { "Take 1.wav", "Mix.wav" }) }));
        const auto dir = output().getChildFile ("B");
        // Brass.wav is written so it can be imported as a take, then deleted from the disk. The
        // track still lists its name.
        const auto gone = writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        const auto imported = state->session.importFiles ({ output().getFullPathName() }, true);
        // The three takes are Take 1, Mix and Brass.
        ASSERT_EQ (imported.imported, 3) << imported.problems.joinIntoString ("\n");
        ASSERT_TRUE (gone.deleteFile());
        const auto mix = dir.getChildFile ("Mix.wav");
        juce::MemoryBlock mixBytes;
        ASSERT_TRUE (mix.loadFileAsData (mixBytes));

        // The name is refused in both letter cases. Each time the Mix bytes stay the same and no
        // Brass file appears.
        for (const auto* name : { "Brass", "bRASS" })
        {
            SCOPED_TRACE (name);
            dialogs->asked.clear();
            EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), name));
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
            EXPECT_EQ (lastQuestion()->message,
                       "Another track in the list already uses the name '" + juce::String (name) + ".wav'.");
            juce::MemoryBlock nowBytes;
            ASSERT_TRUE (mix.loadFileAsData (nowBytes));
            EXPECT_TRUE (nowBytes == mixBytes);
            EXPECT_FALSE (dir.getChildFile (juce::String (name) + ".wav").exists());
            EXPECT_EQ (state->lastReport.cues[0].files[1].file, mix);
        }

        // A delivered file that is itself listed may still change its own letter case, and
        // its take goes with it.
        const auto mixTrack = state->session.tracksReadingFile (mix);
        ASSERT_EQ (mixTrack.size(), 1);
        dialogs->asked.clear();
        // Mix.wav is itself the listed take, so changing only its letter case is allowed. The
        // track follows it to "MIX.wav".
        EXPECT_TRUE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), "MIX"));
        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        EXPECT_EQ (state->lastReport.cues[0].files[1].file, dir.getChildFile ("MIX.wav"));
        EXPECT_EQ (state->session.findTrack (mixTrack[0])->file, dir.getChildFile ("MIX.wav"));
    }

    // The delivery is listed as takes through a linked folder: the delivered file and the
    // take are one file, so the file may change its own letter case, and the take reads it
    // under its new name. A name a take reaches through the link is still refused.
    TEST_F (ReportPageTest, ADeliveredFileListedThroughALinkedFolderIsItsOwnTake)
    {
        deliver (reportOf ({ cueWithFiles ("B", { "Take 1.wav", "Mix.wav" }) }));
        const auto dir = output().getChildFile ("B");
        const auto linked = root.getChildFile ("Linked");
        // Linked is a symbolic link to the cue folder B. The takes are imported through it, so the
        // track's path runs through Linked.
        ASSERT_TRUE (dir.createSymbolicLink (linked, true));
        const auto gone = writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        const auto imported = state->session.importFiles ({ linked.getFullPathName() }, false);
        ASSERT_EQ (imported.imported, 3) << imported.problems.joinIntoString ("\n");
        ASSERT_TRUE (gone.deleteFile());
        const auto mixTrack = state->session.tracksReadingFile (dir.getChildFile ("Mix.wav"));
        ASSERT_EQ (mixTrack.size(), 1);
        ASSERT_EQ (state->session.findTrack (mixTrack[0])->file, linked.getChildFile ("Mix.wav"));

        dialogs->asked.clear();
        // Brass was imported through the link and then deleted, but its name still counts as
        // taken.
        EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), "brass"));
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (lastQuestion()->message, "Another track in the list already uses the name 'brass.wav'.");
        EXPECT_TRUE (dir.getChildFile ("Mix.wav").existsAsFile());

        for (const auto* name : { "MIX", "Full mix" })
        {
            SCOPED_TRACE (name);
            dialogs->asked.clear();
            // The row is looked up by the file's current name, because the first pass renames it
            // before the second.
            EXPECT_TRUE (page->renameDeliveredFile (tableNames().indexOf (state->lastReport.cues[0].files[1].file.getFileName()),
                                                   name));
            EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;

            const auto renamed = dir.getChildFile (juce::String (name) + ".wav");
            EXPECT_EQ (state->lastReport.cues[0].files[1].file, renamed);
            EXPECT_TRUE (renamed.existsAsFile());
            // The track keeps its path through the link, now under the new file name.
            EXPECT_EQ (state->session.findTrack (mixTrack[0])->file, linked.getChildFile (renamed.getFileName()));
        }

        EXPECT_EQ (state->session.getTracks().size(), 3u);
    }

    // A delivered file that is also a listed take renames that take: the track rename's rules
    // hold, with its sentences. One that is not listed keeps the Report page's own rules.
    TEST_F (ReportPageTest, ADeliveredFileThatIsAListedTakeKeepsTheTrackRenamesRules)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "Stem.wav", "Loose.wav" }),
                             cueWithFiles ("B", { "Take 1.wav", "Mix.wav" }) }));
        const auto dir = output().getChildFile ("B");
        const auto imported = state->session.importFiles ({ dir.getFullPathName() }, false);
        ASSERT_EQ (imported.imported, 2) << imported.problems.joinIntoString ("\n");
        page->getCueList().selectRow (1);
        const auto mix = dir.getChildFile ("Mix.wav");
        const auto mixTrack = state->session.tracksReadingFile (mix)[0];
        // 84 copies make 252 bytes. Adding ".wav" gives the 256 bytes the message names, one more
        // than 255.
        const auto tooLong = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), 84);

        const struct
        {
            const char* label;
            juce::String name;
            // Each case sets up its condition before the rename is tried and clears it after, so
            // the cases do not affect one another.
            std::function<void (bool)> during;   // true to set it up, false to take it back
            juce::String message;
        } cases[] = {
            { "a name imports skip", "Film_Cue_Mix_splitted", [] (bool) {},
              "Names ending in _splitted mark files that were split before. Choose another name." },
            { "while a run reads the takes", "Other", [this] (bool on) { state->runReadingTracks = on; },
              "A render or an analysis is reading the tracks. Rename the file once it has finished." },
            { "while its split runs", "Other", [&] (bool on) { state->trackBeingSplit = on ? mixTrack : juce::String(); },
              "That file is being split. Rename it once the split has finished." },
            { "longer than the disk holds", tooLong, [] (bool) {},
              "That name is too long for this system: with its extension it takes 256 bytes, 1 more than the 255 a "
              "file name can hold." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            // While the condition holds, the rename is refused with one question. The file, the
            // report entry and the track all stay on Mix.wav.
            c.during (true);
            dialogs->asked.clear();
            EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), c.name));
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
            EXPECT_EQ (lastQuestion()->message, c.message);
            EXPECT_TRUE (mix.existsAsFile());
            EXPECT_EQ (state->lastReport.cues[1].files[1].file, mix);
            EXPECT_EQ (state->session.findTrack (mixTrack)->file, mix);
            c.during (false);
        }

        // The track rename says the same of the same name.
        juce::String error;
        // The session's own track rename gives the same sentence for the same name.
        EXPECT_FALSE (state->session.renameTrackFile (mixTrack, "Film_Cue_Mix_splitted", error));
        EXPECT_EQ (error, cases[0].message);

        // A delivered file no take reads may take such a name; it is no take to leave out.
        page->getCueList().selectRow (0);
        dialogs->asked.clear();
        // Loose.wav in cue A is not read by any track, so the take rules do not apply to it.
        EXPECT_TRUE (page->renameDeliveredFile (tableNames().indexOf ("Loose.wav"), "Loose_splitted"));
        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        EXPECT_TRUE (output().getChildFile ("A").getChildFile ("Loose_splitted.wav").existsAsFile());
    }

    // A listed take is a link whose folder cannot be searched now: where it leads cannot be
    // told, so a delivered file does not take a name that link may lead to.
    TEST_F (ReportPageTest, ANameIsNotGivenWhileAFolderOnTheWayToATakeCannotBeRead)
    {
        deliver (reportOf ({ cueWithFiles ("B", { "Take 1.wav", "Mix.wav" }) }));
        const auto takes = root.getChildFile ("D");
        ASSERT_TRUE (takes.createDirectory());
        // Current.wav is a relative link to a "Take 3.wav" that does not exist. The list still
        // shows it as one track.
        ASSERT_TRUE (juce::File::createSymbolicLink (takes.getChildFile ("Current.wav"), "../Delivery/B/Take 3.wav", false));
        state->session.importFiles ({ takes.getFullPathName() }, false);
        ASSERT_EQ (state->session.getTracks().size(), 1u);
        const auto mix = output().getChildFile ("B").getChildFile ("Mix.wav");

        {
            // While noSearch is alive, the folder D cannot be searched, so it cannot be told where
            // the link leads.
            test::UnsearchableFolder noSearch (takes);
            ASSERT_TRUE (noSearch.isInForce());
            dialogs->asked.clear();
            EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), "Take 3"));
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (lastQuestion()->message,
                       "The folder '" + fileWithLinksResolved (takes).getFullPathName() + "' on the way to a listed take "
                       "cannot be read, so whether that take already uses the name 'Take 3.wav' cannot be told. "
                       "Try again once the folder can be read.");
            EXPECT_TRUE (mix.existsAsFile());
        }

        dialogs->asked.clear();
        // Once the folder can be searched again, the same name is refused as an ordinary clash
        // with a listed take.
        EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), "Take 3"));
        EXPECT_EQ (lastQuestion()->message, "Another track in the list already uses the name 'Take 3.wav'.");
        EXPECT_TRUE (mix.existsAsFile());
        EXPECT_FALSE (mix.getSiblingFile ("Take 3.wav").exists());
    }

    TEST_F (ReportPageTest, TabAfterARenameOpensTheFileThatWasNext)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav" }), cueWithFiles ("B", { "b.wav", "c.wav", "d.wav", "Mix.wav" }),
                             failing (cueWithFiles ("C", { "c.wav" })) }));
        page->getCueList().selectRow (1);
        auto& table = page->getDeliveryTable();
        table.getTable().getHeader().setSortColumnId (ReportPage::DeliveryTable::fileColumn, true);
        pump();
        ASSERT_EQ (tableNames(), juce::StringArray ({ "b.wav", "c.wav", "d.wav", "Mix.wav" }));

        // "b" becomes "x": it moves to the end, and Tab goes on to c.wav where it is now.
        table.beginRename (0);
        auto& editor = table.getRenameEditor();
        editor.setText ("x", false);
        EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &editor));
        pump();

        EXPECT_EQ (tableNames(), juce::StringArray ({ "c.wav", "d.wav", "Mix.wav", "x.wav" }));
        ASSERT_TRUE (editor.isVisible());
        EXPECT_EQ (table.getEditingRow(), 0);
        EXPECT_EQ (editor.getText(), "c");
        EXPECT_EQ (page->selectedCue()->cueName, "B");

        // Tab on the last file leaves the key alone and the editor open.
        table.beginRename (3);
        // Row 3 is the last file, so Tab has no next file to open. The key is reported as unused
        // and the editor stays open.
        EXPECT_FALSE (table.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &editor));
        EXPECT_TRUE (editor.isVisible());
    }

    TEST_F (ReportPageTest, ALateFocusLossDoesNotCloseTheNextRename)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav", "b.wav", "Mix.wav" }) }));
        // A real window is needed for keyboard focus. The test is skipped when the display gives
        // none.
        testsupport::prepareDisplayForWindows();
        page->addToDesktop (0);
        page->setVisible (true);
        pump (100);

        auto& table = page->getDeliveryTable();
        auto& editor = table.getRenameEditor();
        table.beginRename (0);
        pump (50);

        if (! editor.hasKeyboardFocus (true))
        {
            page->removeFromDesktop();
            GTEST_SKIP() << "no keyboard focus on this display";
        }

        // A double click on another name: the first editor's focus loss is still in the
        // queue when the second rename opens.
        table.beginRename (1);
        pump (100);
        EXPECT_TRUE (editor.isVisible());
        EXPECT_EQ (table.getEditingRow(), 1);

        // Losing the focus for real commits.
        editor.setText ("renamed", false);
        // Moving the focus to the page is a real focus loss, so the typed name is committed to the
        // disk.
        page->grabKeyboardFocus();
        editor.giveAwayKeyboardFocus();
        pump (100);
        EXPECT_FALSE (editor.isVisible());
        EXPECT_TRUE (output().getChildFile ("A").getChildFile ("renamed.wav").existsAsFile());
        page->removeFromDesktop();
    }

    TEST_F (ReportPageTest, ABroadcastForSomethingElseKeepsTheCueTheUserChose)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav" }), cueWithFiles ("B", { "b2.wav", "b1.wav" }),
                             failing (cueWithFiles ("C", { "c.wav" })) }));
        page->getCueList().selectRow (1);
        page->getDeliveryTable().getTable().getHeader().setSortColumnId (ReportPage::DeliveryTable::fileColumn, true);
        pump();

        // Changing the output folder sends a broadcast that does not carry a new report. The
        // chosen cue B and the name sort survive it.
        state->setOutputFolder (output());
        pump();
        EXPECT_EQ (page->selectedCue()->cueName, "B");
        EXPECT_EQ (tableNames(), juce::StringArray ({ "b1.wav", "b2.wav" }));
        EXPECT_TRUE (page->getOpenFolderButton().isEnabled());

        // A new report starts over on the cue that needs attention.
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav" }), cueWithFiles ("B", { "b2.wav", "b1.wav" }),
                             failing (cueWithFiles ("C", { "c.wav" })) }));
        EXPECT_EQ (page->selectedCue()->cueName, "C");
        // A new report clears the sort, shown by column id 0, and opens on the failing cue C.
        EXPECT_EQ (page->getDeliveryTable().getTable().getHeader().getSortColumnId(), 0);
    }

    //==============================================================================
    TEST_F (ReportPageTest, ThePlayerHeightFollowsTheSettingWithinItsLimits)
    {
        const auto cue = cueWithFiles ("A", { "a.wav" });

        struct Case { int stored; int expected; };
        // In a page 624 pixels high, stored heights of 1000 and 99999 come out at 400, 100 comes
        // out at 140, and 164 is kept.
        const Case cases[] = { { 1000, 400 }, { 100, 140 }, { 164, 164 }, { 99999, 400 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.stored);
            state->settings->setValue (ReportPage::transportHeightKey, c.stored);
            // A new page is made so the stored setting is read when the page is built.
            makePage();
            page->setSize (pageWidth, 600 + 24);
            deliver (reportOf ({ cue }));

            EXPECT_LE (page->getTransportHeight(), ReportPage::maximumTransportHeight);
            // The player fills the space between the grip and the page's bottom, less a 12-pixel
            // margin.
            const int player = page->getHeight() - 12 - page->getTransportGrip().getBottom();
            EXPECT_EQ (player, c.expected);
        }
    }

    TEST_F (ReportPageTest, DraggingTheGripUpMakesThePlayerTallerAndIsStored)
    {
        deliver (reportOf ({ cueWithFiles ("A", { "a.wav" }) }));
        auto& grip = page->getTransportGrip();
        ASSERT_EQ (page->getTransportHeight(), 164);
        const int gripTop = grip.getY();

        grip.mouseDown (dragEvent (grip, 5, 5));
        // The pointer moves from y 5 to -45, which is 50 pixels up. The height grows from 164 to
        // 214, is stored in the settings, and the grip moves up by the same 50.
        grip.mouseDrag (dragEvent (grip, 5, -45));
        EXPECT_EQ (page->getTransportHeight(), 214);
        EXPECT_EQ (state->settings->getIntValue (ReportPage::transportHeightKey), 214);
        EXPECT_EQ (grip.getY(), gripTop - 50);

        // Far beyond either end stops at the limits.
        grip.mouseDrag (dragEvent (grip, 5, -5000));
        EXPECT_EQ (page->getTransportHeight(), ReportPage::maximumTransportHeight);
        // A new press starts the downward drag from the new height, and 5000 pulls it to the
        // minimum.
        grip.mouseDown (dragEvent (grip, 5, 5));
        grip.mouseDrag (dragEvent (grip, 5, 5000));
        EXPECT_EQ (page->getTransportHeight(), ReportPage::minimumTransportHeight);
    }

    TEST_F (ReportPageTest, TheClockRunsOnlyWhileThePageIsShown)
    {
        testsupport::prepareDisplayForWindows();
        page->addToDesktop (0);
        page->setVisible (true);
        // Putting the page on the desktop and showing it starts the clock. Hiding it stops the
        // clock, and showing it again restarts it.
        EXPECT_TRUE (page->isClockRunning());

        page->setVisible (false);
        EXPECT_FALSE (page->isClockRunning());

        page->setVisible (true);
        EXPECT_TRUE (page->isClockRunning());
        page->removeFromDesktop();
    }
}
