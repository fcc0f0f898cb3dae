/*
 * Checks that the main window's pages show their text and controls whole, at several window sizes
 * and interface scales. The fixture builds the whole window in the application's look, writes
 * three short WAV takes into each of two cue folders under the test home, and imports them. Each
 * test starts from those two cues, often adds a report or renames a cue, then resizes the window
 * and pumps the message loop so layouts and queued refreshes settle. It then measures widths,
 * positions and tooltips through the testsupport helpers. TearDown destroys the window before the
 * look it was built under.
 */
#include "MainTestSupport.h"

#include "app/MainWindow.h"
#include "app/SettingsDialog.h"

#include "app/pages/export/CueResultList.h"
#include "app/pages/export/ExportContent.h"
#include "app/pages/export/ExportPage.h"
#include "app/pages/import/ImportPage.h"
#include "app/pages/preset/PresetPage.h"
#include "app/pages/report/ReportPage.h"
#include "app/pages/report/ReportTestSupport.h"
#include "app/pages/report/ReportTexts.h"
#include "app/pages/review/ReviewPage.h"
#include "core/model/BuiltInPresets.h"
#include "support/MessageLoop.h"
#include "ui/PointerGestures.h"
#include "ui/PreviewTestAudio.h"
#include "ui/TextFitChecks.h"
#include "ui/UiScale.h"

namespace korvid::ui::maintest
{
    /** The whole window in the application's look, with two cues of takes imported. */
    class WindowTextFitTest : public MainComponentTest
    {
    protected:
        // The look is put in place before build() is called, so whatever build makes is created
        // while that look is set; the takes are imported only once the window exists, so its pages
        // see the import.
        void SetUp() override
        {
            MainComponentTest::SetUp();
            look.emplace();
            build();

            // Every take gets the same short constant signal: these tests care only about the
            // files' names and folders, not their sound.
            const auto samples = test::makeSignal (1, 800, [] (int, int) { return 0.25f; });
            juce::StringArray folders;

            // The folder names become the cue names that later tests find, rename or wait for in
            // the choosers.
            for (const auto* cue : { "1M01 Opening Titles", "2M05 End Credits" })
            {
                const auto dir = home->folder.getChildFile ("takes").getChildFile (cue);
                // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
                // half-built session.
                ASSERT_TRUE (dir.createDirectory());

                for (const auto* take : { "01 Violins.wav", "Choir_Aah.wav", "Synth Pad pads.wav" })
                    ASSERT_TRUE (test::writeWav (dir.getChildFile (take), samples, 8000.0));

                folders.add (dir.getFullPathName());
            }

            // Folders, not single files, are handed to the import; pumping afterwards lets its
            // queued work reach the pages before any test measures them.
            main->getAppState().session.importFiles (folders, false);
            test::pumpMessages (50);
        }

        // The window goes first, while the look it was drawn with still exists; only then is the
        // look dropped and the base fixture torn down.
        void TearDown() override
        {
            main.reset();
            look.reset();
            MainComponentTest::TearDown();
        }

        // The five pages in the order the window offers them, each with the label used in failure
        // traces.
        std::vector<std::pair<const char*, juce::Component*>> pages() const
        {
            return { { "Import", main->getImportPage() }, { "Preset & stems", main->getPresetPage() },
                     { "Review", main->getReviewPage() }, { "Levels & export", main->getExportPage() },
                     { "Report", main->getReportPage() } };
        }

        // Maps a page component back to the Page value that showPage needs; a component that is
        // none of the five falls back to the import page.
        Page pageOf (juce::Component* page) const
        {
            const std::pair<juce::Component*, Page> all[] = {
                { main->getImportPage(), Page::importPage }, { main->getPresetPage(), Page::presetPage },
                { main->getReviewPage(), Page::reviewPage }, { main->getExportPage(), Page::exportPage },
                { main->getReportPage(), Page::reportPage } };

            for (const auto& [component, shown] : all)
                if (component == page)
                    return shown;

            return Page::importPage;
        }

        // Held in an optional so SetUp can create it after the base setup and TearDown can destroy
        // it at a chosen point, after the window.
        std::optional<testsupport::ScopedAppLookAndFeel> look;
    };

    // Each helper returns a list of offending controls; joining it into one string and comparing
    // with the empty string puts every offender into the failure message at once.
    TEST_F (WindowTextFitTest, EveryChoiceShowsWholeAndFieldsCentreTheirTextAtTheDefaultAndTheSmallestSize)
    {
        for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
        {
            main->setSize (size.x, size.y);

            for (const auto& [name, page] : pages())
            {
                SCOPED_TRACE (juce::String (name) + " at " + size.toString());
                ASSERT_NE (page, nullptr);
                EXPECT_EQ (testsupport::choicesCutBelow (*page).joinIntoString ("\n"), "");
                EXPECT_EQ (testsupport::fieldsOffCentreBelow (*page).joinIntoString ("\n"), "");
            }
        }
    }

    /** What the smallest window leaves its content, frame and title bar included in the
        window's minimum: all of it where no window manager draws a frame, and what a frame of
        up to 10 x 50 pixels (in the interface's pixels) leaves. */
    const juce::Point<int> smallestContents[] = { { MainWindow::minimumWidth, MainWindow::minimumHeight },
                                                  { MainWindow::minimumWidth - 10, MainWindow::minimumHeight - 50 } };

    // The framed case loses 10 x 50 pixels, yet each library button must stay 30 pixels high and
    // end at least 12 pixels above the page's bottom; only the list gives up height.
    TEST_F (WindowTextFitTest, TheLibraryButtonsKeepTheirRoomInTheSmallestWindow)
    {
        auto& preset = *main->getPresetPage();

        for (const auto& size : smallestContents)
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);

            for (auto* button : { &preset.getNewButton(), &preset.getImportButton(), &preset.getRestoreButton() })
            {
                EXPECT_EQ (button->getHeight(), 30) << button->getName();
                EXPECT_LE (button->getBottom(), preset.getHeight() - 12) << button->getName();
            }

            // Three rows where there is no frame; a frame takes rows, never the buttons.
            EXPECT_GE (preset.getLibraryList().getHeight(),
                       (size.y == MainWindow::minimumHeight ? 3 : 1) * PresetPage::listRowHeight);
        }
    }

    // At every interface size the settings offer, the smallest window shows every control of
    // every page whole: inside its parent, of some size, its text not cut. The pages hold
    // takes, the stems of a preset and a report, so their lists, players and editors show.
    TEST_F (WindowTextFitTest, EveryControlOfEveryPageIsWholeInTheSmallestWindowAtEveryInterfaceSize)
    {
        // A preset, plus a report of one cue with three written files, so the preset and report
        // pages show their stems, players and tables while being measured.
        auto& state = main->getAppState();
        state.session.setPreset (makeHybridOrchestraExamplePreset());
        auto cue = reporttest::completedCue ("1M01 Opening Titles", 6.0);
        const auto folder = home->folder.getChildFile ("out");

        // Only "Full Mix" is written as a full mix; the other two are stems.
        for (const auto* stem : { "01_Brass", "02_Strings", "Full Mix" })
            cue.files.push_back (reporttest::writtenFile (folder.getChildFile (juce::String ("1M01_") + stem + ".wav"), stem,
                                                          juce::String (stem) == "Full Mix" ? FileKind::fullMix : FileKind::stem,
                                                          1700000, -13.8, 6.0));

        BatchReport report;
        report.allCompleted = true;
        report.cues.push_back (cue);
        state.setLastReport (std::move (report));
        // Waits until the delivery table shows the three files; the wait's result is not asserted,
        // and the cut-control check below would catch an empty table only if it drew nothing.
        test::pumpMessagesUntil ([&] { return main->getReportPage()->getDeliveryTable().getNumRowsShown() == 3; }, 5000);

        // Every scale the settings dialog offers, times both smallest sizes, times all five pages.
        for (const int percent : SettingsDialog::offeredScales)
        {
            applyUiScale (percent);

            for (const auto& size : smallestContents)
            {
                main->setSize (size.x, size.y);

                for (const auto& [name, page] : pages())
                {
                    SCOPED_TRACE (juce::String (name) + " at " + size.toString() + ", " + juce::String (percent) + " %");
                    // Each page is shown and the loop pumped before it is checked, so parts laid
                    // out only while shown have their final bounds.
                    main->showPage (pageOf (page));
                    test::pumpMessages (20);
                    EXPECT_EQ (testsupport::controlsCutBelow (*page).joinIntoString ("\n"), "");
                }
            }
        }

        // applyUiScale is a free function whose effect outlives this test; going back to 100 keeps
        // the last offered scale from carrying into other tests.
        applyUiScale (100);
    }

    TEST_F (WindowTextFitTest, DeliveredFilesShowTheirFiguresAndFormatWholeAndNoColumnIsCutOff)
    {
        using Table = ReportPage::DeliveryTable;
        // 51,800,000 / 1,048,576 is about 49.4, which matches the comment's "49.4 MB".
        const juce::int64 fiveMinutesOfStereo = 51'800'000;   // "49.4 MB"
        auto cue = reporttest::completedCue ("1M01 Opening Titles", 312.4);
        const auto folder = home->folder.getChildFile ("out");

        // Three formats of different lengths; the longest, the 176.4 kHz float WAV, sets what the
        // format column must hold.
        for (const auto* format : { "FLAC 24bit 48kHz 2ch", "WAV 32bit float 176.4kHz 2ch", "AIFF 16bit 44.1kHz 2ch" })
        {
            auto written = reporttest::writtenFile (folder.getChildFile (juce::String (format) + ".wav"), "Strings",
                                                    FileKind::stem, fiveMinutesOfStereo, -12.3, 312.4);
            written.formatDescription = format;
            cue.files.push_back (written);
        }

        cue.stems.push_back (reporttest::stemResult ("Strings", 12));
        BatchReport report;
        report.allCompleted = true;
        report.cues.push_back (cue);
        main->getAppState().setLastReport (std::move (report));
        // Waits for all three rows, then asserts the count, so the column checks below never run
        // on an empty table.
        test::pumpMessagesUntil ([&] { return main->getReportPage()->getDeliveryTable().getRows().size() == 3; }, 5000);

        auto& table = main->getReportPage()->getDeliveryTable();
        ASSERT_EQ (table.getRows().size(), 3u);

        // Rebuilds each cell's text with the same formatting helpers the report uses. Kind 1 reads
        // "mix", 2 reads "alt", anything else "stem"; the default branch covers the size column.
        // For example, a row of kind 2 gives "alt".
        const auto shownText = [] (const ReportPage::DeliveryRow& row, int column) -> juce::String
        {
            switch (column)
            {
                case Table::kindColumn:     return row.kind == 1 ? "mix" : (row.kind == 2 ? "alt" : "stem");
                case Table::tracksColumn:   return juce::String (row.trackCount);
                case Table::peakColumn:     return reportLevelText (row.peakDb);
                case Table::formatColumn:   return row.format;
                case Table::lengthColumn:   return formatDuration (row.lengthSeconds);
                default:                    return deliverySizeText (row.sizeBytes);
            }
        };

        for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            test::pumpMessages (30);
            auto& header = table.getTable().getHeader();

            for (const int column : { Table::kindColumn, Table::tracksColumn, Table::peakColumn, Table::formatColumn,
                                      Table::lengthColumn, Table::sizeColumn })
                for (const auto& row : table.getRows())
                {
                    const auto text = shownText (row, column);
                    // Each text must fit its column less 12 pixels; at 1100 x 720 the narrowest
                    // columns are tested against the widest texts.
                    EXPECT_LE (bodyFont().getStringWidthFloat (text), (float) (header.getColumnWidth (column) - 12))
                        << "\"" << text << "\" in " << header.getColumnWidth (column);
                }

            // getNumColumns(true) counts only visible columns, so minus one is the last shown; its
            // right edge must lie within what the viewport shows without scrolling.
            EXPECT_LE (header.getColumnPosition (header.getNumColumns (true) - 1).getRight(),
                       table.getTable().getViewport()->getMaximumVisibleWidth())
                << "the last column ends where the table can show it";
        }
    }

    TEST_F (WindowTextFitTest, ALongCueNameIsReadWholeInTheReportsTooltipsWhileItsFiguresKeepTheirRoom)
    {
        using Table = ReportPage::DeliveryTable;
        const juce::String longCue ("1M01 The Long Goodbye Across The Northern Sea Opening Titles");
        // Guards the premise: the name must be this long for the cutting and tooltip checks below
        // to mean anything.
        ASSERT_EQ (longCue.length(), 60);
        const auto folder = home->folder.getChildFile ("out").getChildFile (longCue);

        auto cue = reporttest::completedCue (longCue, 6.0);

        // Five files of the long cue: four stems at -13.8 and the mix at -3.0.
        for (const auto* stem : { "01_Brass", "02_Strings", "03_Bass", "04_Choir", "Full Mix" })
        {
            const bool mix = juce::String (stem) == "Full Mix";
            cue.files.push_back (reporttest::writtenFile (folder.getChildFile (longCue + "_" + stem + ".wav"), stem,
                                                          mix ? FileKind::fullMix : FileKind::stem, 1700000,
                                                          mix ? -3.0 : -13.8, 6.0));
        }

        // A second, short cue gives the list on the left a row that needs no tooltip, to contrast
        // with the long one.
        auto second = reporttest::completedCue ("2M05 End Credits", 6.0);
        second.files.push_back (reporttest::writtenFile (folder.getSiblingFile ("2M05").getChildFile ("Mix.wav"), "Full mix",
                                                         FileKind::fullMix));
        BatchReport report;
        report.allCompleted = true;
        report.cues = { cue, second };
        main->getAppState().setLastReport (std::move (report));
        main->showPage (Page::reportPage);

        auto& page = *main->getReportPage();
        auto& table = page.getDeliveryTable();
        // The five rows are the long cue's files; the next assertion confirms that cue, first in
        // the report, is the one selected.
        test::pumpMessagesUntil ([&] { return table.getNumRowsShown() == 5; }, 5000);
        ASSERT_EQ (table.getNumRowsShown(), 5);
        ASSERT_EQ (page.selectedCue()->cueName, longCue);
        auto& header = table.getTable().getHeader();
        // -1 marks "not yet measured": the first size records the spectrogram's height, and the
        // second must keep it.
        int spectrogramHeight = -1;

        for (const auto& size : { juce::Point<int> (1920, 1080), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            test::pumpMessages (30);
            // Only full HD has room for the whole file names.
            const bool wide = size.x == 1920;

            // The columns fill the table and end at its edge; kinds, counts, levels, formats,
            // lengths and sizes have their texts' room and no more, so none stands empty.
            const auto last = header.getColumnPosition (header.getNumColumns (true) - 1);
            // An exact match: the columns neither stop short of the table's edge nor run past it.
            EXPECT_EQ (last.getRight(), table.getTable().getViewport()->getMaximumVisibleWidth());

            // Figure columns get exactly the width their texts need; only the status column may
            // have less than it needs.
            for (const int column : { Table::kindColumn, Table::tracksColumn, Table::peakColumn, Table::formatColumn,
                                      Table::lengthColumn, Table::sizeColumn })
                EXPECT_EQ (header.getColumnWidth (column), table.widthNeededBy (column)) << header.getColumnName (column);

            EXPECT_LE (header.getColumnWidth (Table::statusColumn), table.widthNeededBy (Table::statusColumn));

            // The names are whole where the window has room; where they are cut, each reads
            // whole in its tooltip.
            for (int row = 0; row < table.getNumRowsShown(); ++row)
            {
                const auto& name = table.rowAt (row)->fileName;
                // A cut name, and only a cut one, gets the whole file name as its tooltip; a whole
                // name gets an empty tooltip.
                EXPECT_EQ (table.cellShowsWhole (row, Table::fileColumn), wide) << name;
                EXPECT_EQ (table.getCellTooltip (row, Table::fileColumn), wide ? juce::String() : name);
            }

            // So does the long cue in the list on the left; the short one needs no tooltip.
            EXPECT_EQ (page.getTooltipForRow (0), longCue);
            EXPECT_EQ (page.getTooltipForRow (1), "");

            // The player keeps its spectrogram's height when its buttons need a row of their own.
            if (spectrogramHeight < 0)
                spectrogramHeight = page.getSpectrogramView().getHeight();

            // The spectrogram stays at least 60 pixels high and keeps the height recorded at the
            // first size.
            EXPECT_GE (page.getSpectrogramView().getHeight(), 60);
            EXPECT_EQ (page.getSpectrogramView().getHeight(), spectrogramHeight);
        }
    }

    TEST_F (WindowTextFitTest, ALongCueNameHeadsTheTooltipOfThePresetPagesCueBox)
    {
        auto& session = main->getAppState().session;
        const juce::String longCue ("1M01 The Long Goodbye Across The Northern Sea Opening Titles");
        // The first track's cue takes the long name, so one item of the cue box is too long for
        // it.
        ASSERT_TRUE (session.renameCue (session.getTracks().front().cueId, longCue));
        main->showPage (Page::presetPage);
        auto& box = main->getPresetPage()->getCueSelector();
        test::pumpMessagesUntil ([&] { return box.getNumItems() == 3; }, 5000);
        ASSERT_EQ (box.getNumItems(), 3);
        const auto help = box.getTooltip();
        // The box's own help, captured before any selection changes it; every expected tooltip
        // below is built from it.
        ASSERT_TRUE (help.startsWith ("Which cue"));

        for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            test::pumpMessages (30);

            struct Case { int item; bool cut; };

            // Item ids run from 1; only the item with id 2 is expected to be cut, at both sizes.
            // When it is, the tooltip is its text, a newline, then the usual help.
            for (const auto& c : { Case { 1, false }, Case { 2, true }, Case { 3, false } })
            {
                box.setSelectedId (c.item);
                test::pumpMessages (20);
                SCOPED_TRACE (box.getText());
                // Item indexes run from 0, hence id minus one; this proves the selection took
                // effect before the cut check.
                ASSERT_TRUE (box.getItemText (c.item - 1) == box.getText());
                // choicesCutIn quotes each cut text, so looking for the quoted shown text tells
                // whether the shown item is among them.
                EXPECT_EQ (testsupport::choicesCutIn (box).joinIntoString ("\n").contains ("\"" + box.getText() + "\""), c.cut);
                EXPECT_EQ (box.getTooltip(), c.cut ? box.getText() + "\n" + help : help);
            }
        }
    }

    /** The Review toolbar from left to right. The captions sit against their choosers; every
        other neighbour keeps a gap. Each control lies inside the page and shows its text whole. */
    void expectToolbarReadsWhole (ReviewPage& review)
    {
        // gapBefore is the least number of pixels each control must keep from the right edge of
        // the one before it.
        struct Control
        {
            juce::Component* component;
            const char* name;
            int gapBefore;
        };

        // The first gap is measured from the page's left edge, since previousRight starts at 0, so
        // Re-run must start at x 12 or more. Captions need 5 pixels after a button or chooser, and
        // each chooser may touch its caption, with a gap of 0.
        const Control controls[] = {
            { &review.getRerunButton(), "Re-run", 12 }, { &review.getUndoButton(), "Undo", 5 },
            { &review.getRedoButton(), "Redo", 5 }, { &review.getAssignButton(), "Assign", 5 },
            { &review.getLockButton(), "Lock", 5 }, { &review.getUnlockButton(), "Unlock", 5 },
            { &review.getRuleButton(), "Save as rule", 5 }, { &review.getCueLabel(), "Cue caption", 5 },
            { &review.getCueBox(), "cue chooser", 0 }, { &review.getFilterLabel(), "Show caption", 5 },
            { &review.getFilterBox(), "filter", 0 }
        };

        int previousRight = 0;

        for (const auto& control : controls)
        {
            const auto bounds = control.component->getBounds();
            EXPECT_TRUE (control.component->isVisible()) << control.name;
            EXPECT_GE (bounds.getX() - previousRight, control.gapBefore) << control.name << " at " << bounds.toString();
            // Every control also ends at least 12 pixels inside the page's right edge.
            EXPECT_LE (bounds.getRight(), review.getWidth() - 12) << control.name;
            previousRight = bounds.getRight();

            // Only text buttons are checked here for whole text; the captions are checked below,
            // the filter after them, and the cue chooser is left to each test, since a long cue
            // may be cut there.
            if (auto* button = dynamic_cast<juce::TextButton*> (control.component))
            {
                EXPECT_TRUE (testsupport::buttonShowsWhole (*button)) << control.name << " " << bounds.getWidth();
            }
        }

        for (auto* caption : { &review.getCueLabel(), &review.getFilterLabel() })
            EXPECT_TRUE (testsupport::labelShowsWhole (*caption)) << caption->getText() << " " << caption->getBounds().toString();

        EXPECT_EQ (testsupport::choicesCutIn (review.getFilterBox()).joinIntoString ("\n"), "");
    }

    TEST_F (WindowTextFitTest, TheReviewToolbarShowsItsCueCaptionAndEveryCueWholeClearOfTheButtons)
    {
        main->showPage (Page::reviewPage);
        auto& review = *main->getReviewPage();
        // Waits until the cue chooser has its three items before measuring.
        test::pumpMessagesUntil ([&] { return review.getCueBox().getNumItems() == 3; }, 5000);
        ASSERT_TRUE (review.getCueBox().isVisible());

        for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            test::pumpMessages (30);

            expectToolbarReadsWhole (review);
            EXPECT_EQ (testsupport::choicesCutIn (review.getCueBox()).joinIntoString ("\n"), "");
            // The cue fits, so the tooltip carries no copy of it at its head.
            EXPECT_FALSE (review.getCueBox().getTooltip().startsWith (review.getCueBox().getText()));
        }
    }

    TEST_F (WindowTextFitTest, ALongCueNameWidensTheReviewChooserAndIsReadWholeInItsTooltip)
    {
        main->showPage (Page::reviewPage);
        auto& review = *main->getReviewPage();
        auto& session = main->getAppState().session;
        const juce::String longName ("1M01 The Long Goodbye Across The Northern Sea (Opening Titles, Extended Version)");
        ASSERT_TRUE (session.renameCue (session.getTracks().front().cueId, longName));
        // The chooser's text starts with the cue name and may go on after it.
        test::pumpMessagesUntil ([&] { return review.getCueBox().getText().startsWith (longName); }, 5000);
        ASSERT_TRUE (review.getCueBox().getText().startsWith (longName));

        for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            test::pumpMessages (30);

            // The buttons give up what their texts do not need and the chooser has the rest:
            // more than its usual width where the window has it.
            expectToolbarReadsWhole (review);
            // Re-run gives up width it does not need: below 150, its usual width, which the end of
            // this test confirms.
            EXPECT_LT (review.getRerunButton().getWidth(), 150);
            // Exactly 12 pixels between the last button and the cue caption.
            EXPECT_EQ (review.getCueLabel().getX() - review.getRuleButton().getRight(), 12);

            if (size.x == 1360)
            {
                // Only at 1360 wide is there room to grow the chooser beyond its usual 200.
                EXPECT_GT (review.getCueBox().getWidth(), 200);
            }

            // Too long even so: the whole cue heads the chooser's tooltip.
            EXPECT_NE (testsupport::choicesCutIn (review.getCueBox()).joinIntoString ("\n"), "");
            EXPECT_TRUE (review.getCueBox().getTooltip().startsWith (review.getCueBox().getText() + "\n"))
                << review.getCueBox().getTooltip();
        }

        // Back to a short name: the chooser shows it whole, the tooltip is its own again, and
        // where the window has room the buttons and the chooser keep their usual widths.
        ASSERT_TRUE (session.renameCue (session.getTracks().front().cueId, "1M01"));
        // The chooser shows the name followed by two spaces and a parenthesised part, so this
        // waits for the short name's text.
        test::pumpMessagesUntil ([&] { return review.getCueBox().getText().startsWith ("1M01  ("); }, 5000);
        EXPECT_EQ (testsupport::choicesCutIn (review.getCueBox()).joinIntoString ("\n"), "");
        EXPECT_FALSE (review.getCueBox().getTooltip().startsWith ("1M01"));

        main->setSize (1360, 860);
        test::pumpMessages (30);
        // At 1360 x 860 with a short name, the chooser, Re-run and filter are back at 200, 150 and
        // 160.
        EXPECT_EQ (review.getCueBox().getWidth(), 200);
        EXPECT_EQ (review.getRerunButton().getWidth(), 150);
        EXPECT_EQ (review.getFilterBox().getWidth(), 160);
    }

    TEST_F (WindowTextFitTest, ImportColumnsEndInsideTheTableAndStatusCellsShowTheirMatchedWordsWhole)
    {
        auto& session = main->getAppState().session;
        // A preset gives the takes keywords to match, so their status cells have words to show.
        session.setPreset (makeHybridOrchestraExamplePreset());

        // A take matching more words than its cell can show in a small window.
        const auto dir = home->folder.getChildFile ("takes").getChildFile ("1M01 Opening Titles");
        // One extra take whose name matches far more words than a status cell holds at the smaller
        // size.
        ASSERT_TRUE (test::writeWav (dir.getChildFile ("Brass horns trumpets trombones tuba low brass.wav"),
                                     test::makeSignal (1, 800, [] (int, int) { return 0.25f; }), 8000.0));
        session.importFiles ({ dir.getChildFile ("Brass horns trumpets trombones tuba low brass.wav").getFullPathName() },
                             false);
        test::pumpMessages (50);

        auto& import = *main->getImportPage();
        auto& table = import.getTrackTable();
        auto& header = table.getHeader();
        // The status text of that take; it is exempt from the fit check below, since it is meant
        // to overflow and read only in its tooltip.
        const juce::String longWords ("brass, horn, horns, trumpet, trumpets, trombone, trombones, tuba, low brass");

        const auto check = [&]
        {
            // The status column must be the last visible one, and the table must show it without
            // scrolling.
            const auto lastColumn = header.getColumnIdOfIndex (header.getNumColumns (true) - 1, true);
            EXPECT_EQ (lastColumn, importColumn::status);
            EXPECT_LE (header.getColumnPosition (header.getNumColumns (true) - 1).getRight(),
                       table.getViewport()->getMaximumVisibleWidth())
                << "the last column ends where the table can show it";

            // The words as far as the table shows them: inside their cell, and left of the
            // table's edge.
            const auto statusColumn = header.getColumnPosition (header.getIndexOfColumnId (importColumn::status, true));
            // statusWordsArea gives the words' rectangle inside a cell; shifting it by the
            // column's x puts it in table coordinates.
            const auto wordsArea = ImportPage::statusWordsArea (statusColumn.getWidth(), ImportPage::rowHeight)
                                       + juce::Point<int> (statusColumn.getX(), 0);
            // How much of the words area the table shows: its right edge clipped to the viewport.
            // For example, an area from 900 to 1100 with the viewport ending at 1050 leaves 150
            // pixels.
            const int wordsShown = juce::jmin (wordsArea.getRight(), table.getViewport()->getMaximumVisibleWidth())
                                 - wordsArea.getX();
            int rowsWithWords = 0;

            for (int row = 0; row < (int) import.getRows().size(); ++row)
            {
                const auto* track = session.findTrack (import.getRows()[(size_t) row]);
                ASSERT_NE (track, nullptr);
                const auto words = ImportPage::statusWordsOf (*track);

                // Rows with no matched words have nothing to check.
                if (words.isEmpty())
                    continue;

                ++rowsWithWords;

                // Every matched word is in the cell's tooltip, whether or not the cell shows it.
                for (const auto& word : track->matchedKeywords)
                    EXPECT_TRUE (import.getCellTooltip (row, importColumn::status).contains (word)) << word;

                if (words != longWords)
                {
                    EXPECT_TRUE (fitsWhole (words, bodyFont(), (float) wordsShown, 1))
                        << "\"" << words << "\" in a Status column at " << statusColumn.toString();
                }
            }

            // At least four rows must have had words, so the checks above are not passing on an
            // empty table.
            EXPECT_GE (rowsWithWords, 4);
        };

        // First with both cues imported, then with the second removed, since the Cue column shows
        // only when there are two.
        for (const bool twoCues : { true, false })
        {
            if (! twoCues)
            {
                juce::StringArray secondCue;

                // Collects the ids of every track whose cue differs from the first track's cue.
                for (const auto& track : session.getTracks())
                    if (track.cueId != session.getTracks().front().cueId)
                        secondCue.add (track.id);

                session.removeTracks (secondCue);
                test::pumpMessages (30);
            }

            EXPECT_EQ (header.isColumnVisible (importColumn::cue), twoCues);

            for (const auto& size : { juce::Point<int> (1360, 860), juce::Point<int> (1100, 720) })
            {
                SCOPED_TRACE (size.toString() + (twoCues ? " with the Cue column" : " without the Cue column"));
                main->setSize (size.x, size.y);
                test::pumpMessages (30);
                check();
            }
        }
    }

    TEST_F (WindowTextFitTest, ALongCueNameLeavesTheEndsOfThePreviewedFileNamesAndReadsWholeInTheirTooltips)
    {
        auto& session = main->getAppState().session;
        const juce::String longCue ("1M01 Opening Titles And The Long Road Home Across Plains Xyz");
        // Guards the premise that the name is long enough to be cut in the preview at both sizes.
        ASSERT_EQ (longCue.length(), 60);
        ASSERT_TRUE (session.renameCue (session.getTracks().front().cueId, longCue));
        session.setPreset (makeHybridOrchestraExamplePreset());
        // The window is made visible so the hit test at the end of this test finds the preview.
        main->setVisible (true);
        main->showPage (Page::exportPage);

        auto& page = *main->getExportPage();
        auto& preview = page.getContent().previewText;
        const int row = (int) std::ceil (preview.font.getHeight() * preview.lineSpacing);
        const auto middleOfLine = [row] (int index) { return juce::Point<int> (20, index * row + row / 2); };

        for (const auto& size : { juce::Point<int> (1920, 1080), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            // Waits until the export plan is current and the preview lists the long cue's files.
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return page.isPlanCurrent() && preview.text.contains (longCue); }, 10000))
                << preview.text;

            const auto lines = juce::StringArray::fromLines (preview.text);
            int namesCut = 0;

            for (int i = 0; i < lines.size(); ++i)
            {
                const auto& whole = lines[i];
                const auto shown = preview.shownLine (i);
                SCOPED_TRACE ("\"" + whole + "\" shown as \"" + shown + "\"");
                // Every line, cut or not, fits the preview's width.
                EXPECT_LE (preview.font.getStringWidthFloat (shown), (float) preview.getWidth());

                // A line shown whole has no tooltip.
                if (shown == whole)
                {
                    EXPECT_EQ (preview.tooltipAt (middleOfLine (i)), "");
                    continue;
                }

                // The start of the cue, and the end that tells the files apart (number, stem).
                EXPECT_TRUE (shown.startsWith ("1M01 "));

                if (whole.startsWith (longCue))
                {
                    ++namesCut;
                    EXPECT_TRUE (shown.endsWith (whole.substring (longCue.length())));
                }

                // A cut line reads whole in its tooltip.
                EXPECT_EQ (preview.tooltipAt (middleOfLine (i)), whole);
            }

            // These names are too long for the panel at either size.
            EXPECT_GE (namesCut, 3);

            // The pointer over a cut line reaches the preview itself, which gives the tooltip.
            auto& viewport = page.getViewport();
            // The preview's origin in the scrolled body's coordinates; scrolling to 40 pixels
            // above it, but not above 0, brings its first line into view.
            const auto inBody = viewport.getViewedComponent()->getLocalPoint (&preview, juce::Point<int>());
            viewport.setViewPosition (viewport.getViewPositionX(), juce::jmax (0, inBody.y - 40));
            // The pointer at the first line's middle must land on the preview itself, with nothing
            // over it taking the tooltip.
            EXPECT_EQ (main->getComponentAt (main->getLocalPoint (&preview, middleOfLine (0))), &preview);
        }
    }

    TEST_F (WindowTextFitTest, TheCueTableGivesItsNamesTheRoomItsFiguresLeave)
    {
        using List = ExportPage::CueResultList;
        const juce::String longCue ("1M01 Opening Titles And The Long Road Home Across Plains Xyz");
        // Three rows of the same figures; peaks run -1.25, -2.25, -3.25 and empty stems 10, 11,
        // 12, so widths vary a little between rows.
        std::vector<List::Row> rows (3);
        const char* const names[] = { "2M05 End Credits", longCue.toRawUTF8(), "3M10" };

        for (size_t i = 0; i < rows.size(); ++i)
        {
            rows[i].cueId = "cue" + juce::String ((int) i);
            rows[i].name = names[i];
            rows[i].analysed = true;
            rows[i].durationSeconds = 312.4;
            rows[i].peakDb = -1.25 - (double) i;
            rows[i].gainDb = -12.5;
            rows[i].assignedStems = 12;
            rows[i].emptyStems = 10 + (int) i;
        }

        main->showPage (Page::exportPage);
        auto& page = *main->getExportPage();
        auto& table = *page.getContent().cueTable;
        table.setRows (std::move (rows));
        // Figure captions are measured in the bold caption font, names and figures in the body
        // font.
        const auto captions = captionFont().boldened();

        for (const auto& size : { juce::Point<int> (1920, 1080), juce::Point<int> (1100, 720) })
        {
            SCOPED_TRACE (size.toString());
            main->setSize (size.x, size.y);
            // Called directly so the content's layout follows the new size before it is measured.
            page.resized();
            test::pumpMessages (30);
            ASSERT_TRUE (table.isVisible());
            const auto& columns = table.getColumns();

            for (int i = 0; i < List::figureCount; ++i)
            {
                // A figure column is as wide as its caption or its widest figure, give or take
                // a pixel or two of rounding: none stands empty.
                float needed = captions.getStringWidthFloat (List::figureCaptions()[(size_t) i]);

                for (const auto& shown : table.getRows())
                    needed = juce::jmax (needed, bodyFont().getStringWidthFloat (List::figureTexts (shown)[(size_t) i]));

                const int room = columns.figureWidth[(size_t) i] - 12;
                SCOPED_TRACE (List::figureCaptions()[(size_t) i] + " in " + juce::String (columns.figureWidth[(size_t) i]));
                EXPECT_GE ((float) room, needed);
                EXPECT_LE ((float) room, needed + 3.0f);
                // Each figure column is narrower than the names column.
                EXPECT_GT (columns.nameWidth, columns.figureWidth[(size_t) i]);
            }

            // The names take the rest: the figures end at the table's edge.
            EXPECT_EQ (columns.figureX.back() + columns.figureWidth.back(), table.getWidth());
            // The chip sits right of the names column.
            EXPECT_GE (columns.chipX, List::nameX + columns.nameWidth);

            // The long name is whole in full HD; where it is cut, its tooltip heads with it.
            const auto nameCell = juce::Point<int> (List::nameX + 20, List::firstRowTop + List::rowHeight + 17);
            const bool whole = bodyFont().getStringWidthFloat (longCue) <= (float) columns.nameWidth;
            // The long name may be cut only below full HD.
            EXPECT_TRUE (whole || size.x < 1920);
            EXPECT_EQ (table.tooltipAt (nameCell).startsWith (longCue + "\n"), ! whole);
        }
    }

    TEST_F (WindowTextFitTest, TheReportsFileColumnDraggedWiderAndBackCutsCellsReadablyAndGivesTheLayoutBack)
    {
        using Table = ReportPage::DeliveryTable;
        // The horizontal ellipsis character, U+2026, which a cut cell must contain.
        const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
        const juce::String longCue ("1M01 The Long Goodbye Across The Northern Sea Opening Titles");
        const auto folder = home->folder.getChildFile ("out").getChildFile (longCue);
        auto cue = reporttest::completedCue (longCue, 6.0);

        for (const auto* stem : { "01_Brass", "02_Strings", "03_Bass", "04_Choir", "Full Mix" })
        {
            const bool mix = juce::String (stem) == "Full Mix";
            auto written = reporttest::writtenFile (folder.getChildFile (longCue + "_" + stem + ".wav"), stem,
                                                    mix ? FileKind::fullMix : FileKind::stem, 51'800'000,
                                                    mix ? -3.0 : -13.8, 312.4);
            written.formatDescription = "WAV 24bit 48kHz 2ch";
            cue.files.push_back (written);
        }

        BatchReport report;
        report.allCompleted = true;
        report.cues = { cue };
        main->getAppState().setLastReport (std::move (report));
        main->showPage (Page::reportPage);
        main->setSize (1100, 720);
        // The window is put on the desktop and shown for the drags; the test removes it from the
        // desktop at its end.
        main->addToDesktop (0);
        main->setVisible (true);

        auto& table = main->getReportPage()->getDeliveryTable();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return table.getNumRowsShown() == 5; }, 5000));
        test::pumpMessages (50);
        auto& header = table.getTable().getHeader();

        // The widths of all visible columns, in the order they are shown.
        const auto widths = [&]
        {
            std::vector<int> all;

            for (int i = 0; i < header.getNumColumns (true); ++i)
                all.push_back (header.getColumnWidth (header.getColumnIdOfIndex (i, true)));

            return all;
        };

        const auto dragFileBorder = [&] (int distance)
        {
            const auto file = header.getColumnPosition (header.getIndexOfColumnId (Table::fileColumn, true));
            // The drag starts one pixel inside the file column's right edge, halfway down the
            // header, where its border is grabbed.
            const juce::Point<int> from (file.getRight() - 1, header.getHeight() / 2);
            testsupport::PointerGestures::dragAt (header, from, from + juce::Point<int> (distance, 0));
            test::pumpMessages (50);
        };

        // Every cell shows its text whole, or cut with an ellipsis and whole in its tooltip;
        // the table ends at its edge.
        const auto expectCellsReadable = [&]
        {
            EXPECT_EQ (header.getColumnPosition (header.getNumColumns (true) - 1).getRight(),
                       table.getTable().getViewport()->getMaximumVisibleWidth());

            // Every cell from the file column to the status column: its shown text fits its column
            // less 12 pixels, is whole or contains the ellipsis, and has a tooltip only when cut,
            // holding the whole text.
            for (int r = 0; r < table.getNumRowsShown(); ++r)
                for (int column = Table::fileColumn; column <= Table::statusColumn; ++column)
                {
                    const auto whole = Table::cellText (*table.rowAt (r), column);
                    const auto shown = table.shownCellText (r, column);
                    SCOPED_TRACE (header.getColumnName (column) + ": \"" + shown + "\" in "
                                  + juce::String (header.getColumnWidth (column)));
                    EXPECT_LE (bodyFont().getStringWidthFloat (shown), (float) (header.getColumnWidth (column) - 12));
                    EXPECT_TRUE (shown == whole || shown.contains (ellipsis));
                    EXPECT_EQ (table.getCellTooltip (r, column), shown == whole ? juce::String() : whole);
                }
        };

        const auto before = widths();
        const int fileWidth = header.getColumnWidth (Table::fileColumn);
        expectCellsReadable();

        dragFileBorder (100);
        // The file column grows by exactly the 100 pixels dragged.
        EXPECT_EQ (header.getColumnWidth (Table::fileColumn), fileWidth + 100);
        expectCellsReadable();

        dragFileBorder (-100);
        // Dragging back restores every visible column to its width before the drags.
        EXPECT_EQ (widths(), before);
        expectCellsReadable();

        main->removeFromDesktop();
    }
}
