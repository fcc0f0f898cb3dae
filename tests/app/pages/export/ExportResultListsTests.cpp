/*
 * Tests the export page's cue result table and its list of tracks the silence cleanup touched. The
 * fixture sets a preset with the silence gate on and writes two cue folders of takes. It imports
 * them, runs a real analysis and waits for its end, then hands out the two lists so tests can read
 * their rows, open menus, edit cells and click. Other tests fill the lists with rows built by
 * hand, skipping the analysis. `clickAt` lets a test call a list's `mouseDown` directly.
 * `menuTexts` flattens a popup menu so a whole menu can be compared with one expected array.
 */
#include "app/pages/export/ExportPageTestSupport.h"
#include "ui/Fonts.h"
#include "ui/UiTestSupport.h"

#include <cmath>
#include <cstdio>

namespace korvid::ui::exporttest
{
namespace
{
    using CueRow = ExportPage::CueResultList::Row;
    using GatedRow = ExportPage::GatedTrackList::Row;
    using EditMode = ExportPage::CueResultList::EditMode;

    // Builds a mouse event at `position` with `component` as both event and originating component,
    // so a test can pass it straight to a `mouseDown` override without real input; `clicks`
    // defaults to a single click.
    juce::MouseEvent clickAt (juce::Component& component, juce::Point<int> position, int clicks = 1)
    {
        // One timestamp serves as both the event time and the mouse-down time, so the event reads
        // as a press with no time held.
        const auto now = juce::Time::getCurrentTime();
        // The same float point is both the event position and the mouse-down position, so no drag
        // distance is implied.
        const auto at = position.toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
                 now, at, now, clicks, false };
    }

    /** The ids and texts of a menu, in order; section headers as "#" + text. */
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        // The iterator is built without its recursive flag, so only the top-level items are
        // listed; separators are skipped, which keeps them out of the expected arrays.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // A ticked item gains " [x]", so item 1 of the trim menu reads "1 Keep it all [x]".
            if (item.isSectionHeader)
                texts.add ("#" + item.text);
            else if (! item.isSeparator)
                texts.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : ""));
        }

        return texts;
    }

    class ExportResultsTest : public ExportPageTest
    {
    public:
        /** Two cues: "1M01" with half a second of silence before its takes, "1M02" without;
            Strings takes have a quiet second in the middle. The cleanup is on. */
        void prepareAndAnalyse()
        {
            // Gate threshold -40 dB with 0.3 s minimum: the quiet stretch of 0.0005 (about -66
            // dBFS) lasting 0.5 s falls below both limits, while the 0.25 level (about -12 dBFS)
            // stays above.
            auto preset = presetWithStems ({ "Strings", "Brass" });
            preset.exportSettings.silenceGate.enabled = true;
            preset.exportSettings.silenceGate.thresholdDb = -40.0;
            preset.exportSettings.silenceGate.minimumSeconds = 0.3;
            state->session.setPreset (preset);

            // 1M01 gets half a second of silence before both takes; 1M02's takes start at once, so
            // only the first cue's trim menu offers cuts.
            const auto first = folder ("1M01");
            writeTake (first.getChildFile ("Brass.wav"), 2.0, 0.5);
            writeQuietMiddle (first.getChildFile ("Strings.wav"), 2.0, 0.5);
            const auto second = folder ("1M02");
            writeTake (second.getChildFile ("Brass.wav"), 2.0);
            writeQuietMiddle (second.getChildFile ("Strings.wav"), 2.0, 0.0);
            state->session.importFiles ({ first.getFullPathName(), second.getFullPathName() }, false);
            useOutputFolder();

            // `ASSERT_TRUE` in a void helper only returns from the helper, so callers go on even
            // if the run never ended.
            page->runAnalysis();
            ASSERT_TRUE (waitForRunEnd());
        }

        /** Silence for `silent` seconds, then a level with a quiet stretch from 1.0 to 1.5 s. */
        static void writeQuietMiddle (const juce::File& file, double seconds, double silent)
        {
            // At 8000 Hz a 2.0 s take is 16000 samples; the quiet stretch covers samples 8000 to
            // 11999.
            const double rate = 8000.0;
            const auto samples = test::makeSignal (1, (int) (seconds * rate), [=] (int, int i)
            {
                const double t = i / rate;
                // Zero before `silent`, then 0.0005 for 1.0 ≤ t < 1.5 and 0.25 elsewhere; e.g. i =
                // 4000 with silent 0.5 gives t = 0.5, already loud.
                return t < silent ? 0.0f : (t >= 1.0 && t < 1.5 ? 0.0005f : 0.25f);
            });

            EXPECT_TRUE (test::writeWav (file, samples, rate));
        }

        ExportPage::CueResultList& table()     { return *body().cueTable; }
        ExportPage::GatedTrackList& gated()    { return *body().gatedList; }
        // `i` must be a valid index into the session's cues; nothing here checks it.
        const Cue* cue (int i) const           { return &state->session.getCues()[(size_t) i]; }
    };

    //==============================================================================
    TEST_F (ExportResultsTest, TheCueTableShowsTheRunAndCutsTheSilenceItFound)
    {
        prepareAndAnalyse();
        ASSERT_TRUE (table().isVisible());
        const auto& rows = table().getRows();
        ASSERT_EQ (rows.size(), 2u);
        // Two rows of 34 pixels plus 56 more; the click further down relies on the same 34-pixel
        // row height.
        EXPECT_EQ (body().cueTable->getHeight(), 2 * 34 + 56);

        EXPECT_TRUE (rows[0].analysed);
        // The found silence is compared with a 0.02 s tolerance rather than exactly.
        EXPECT_NEAR (rows[0].leadingSilenceSeconds, 0.5, 0.02);
        EXPECT_NEAR (rows[0].durationSeconds, 2.0, 0.001);
        EXPECT_EQ (rows[0].assignedStems, 2);
        EXPECT_LT (rows[1].leadingSilenceSeconds, 0.05);

        const auto menu = table().createTrimMenu (0);
        const auto silence = rows[0].leadingSilenceSeconds;
        juce::StringArray expected;
        // Amounts are shown with two decimals; for a silence of 0.50 s item 3 reads "Cut all but
        // 0.10 s   (0.40 s)".
        expected.add ("#Silence found: " + juce::String (silence, 2) + " s");
        expected.add ("1 Keep it all [x]");
        expected.add ("2 Cut all of it   (" + juce::String (silence, 2) + " s)");
        expected.add ("3 Cut all but 0.10 s   (" + juce::String (silence - 0.1, 2) + " s)");
        expected.add ("4 Type an amount...");
        expected.add ("5 Cut the silence from every cue");
        EXPECT_EQ (menuTexts (menu), expected);

        // All but a tenth; then every cue, which leaves a cue without silence alone.
        const auto firstId = rows[0].cueId;
        // Item 3 stores the silence minus a tenth as the cut, e.g. 0.50 − 0.10 = 0.40 s.
        table().trimMenuItemChosen (3, firstId);
        EXPECT_NEAR (state->session.findCue (firstId)->trimStartSeconds, rows[0].leadingSilenceSeconds - 0.1, 1e-9);
        // Item 5 cuts each cue's whole silence; 1M02's silence is under 0.05 s, and the test
        // expects its cut to stay at zero.
        table().trimMenuItemChosen (5, firstId);
        EXPECT_DOUBLE_EQ (state->session.findCue (firstId)->trimStartSeconds, table().getRows()[0].leadingSilenceSeconds);
        EXPECT_EQ (state->session.getCues()[1].trimStartSeconds, 0.0);
        // Item 1 puts the cut back to zero.
        table().trimMenuItemChosen (1, firstId);
        EXPECT_EQ (state->session.findCue (firstId)->trimStartSeconds, 0.0);

        // An answer for a cue that has gone does nothing.
        table().trimMenuItemChosen (2, "no such cue");

        // A click on the include box reaches the session.
        table().mouseDown (clickAt (table(), { 10, 50 + 34 + 17 }));
        // The click at y = 50 + 34 + 17 aims at the middle of the second row; the test expects
        // both the session and the table's row to show the cue left out.
        EXPECT_FALSE (state->session.getCues()[1].included);
        EXPECT_FALSE (table().getRows()[1].included);
    }

    TEST_F (ExportResultsTest, IncludeBoxesAreDrawnAsTheCheckBoxesOfThePage)
    {
        testsupport::ScopedAppLookAndFeel look;
        auto& list = table();
        list.setLookAndFeel (&look.lookAndFeel);

        // A toggle button as tall as a row draws its box where the table draws the include box.
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&look.lookAndFeel);
        // The toggle is 22 pixels wide and one row tall, the area compared against the table's
        // include box.
        toggle.setBounds (0, 0, 22, ExportPage::CueResultList::rowHeight);

        for (const bool included : { true, false })
        {
            SCOPED_TRACE (included ? "included" : "left out");
            std::vector<CueRow> rows (1);
            rows[0].cueId = "c";
            rows[0].included = included;
            list.setRows (std::move (rows));
            // Bounds of one header plus one row, so the single row is fully drawn.
            list.setBounds (0, 0, 900, ExportPage::CueResultList::headerHeight + ExportPage::CueResultList::rowHeight);
            toggle.setToggleState (included, juce::dontSendNotification);

            // The toggle's rectangle shifted down by `firstRowTop` is where the first row's box is
            // expected, so the two snapshots are compared pixel for pixel.
            const auto drawn = list.createComponentSnapshot (list.getLocalBounds())
                                   .getClippedImage (toggle.getBounds().translated (0, ExportPage::CueResultList::firstRowTop));
            const auto expected = toggle.createComponentSnapshot (toggle.getLocalBounds());
            int differing = 0;

            // Counts pixels whose colours differ by more than the tolerance of 40.
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    if (! testsupport::coloursNear (drawn.getPixelAt (x, y), expected.getPixelAt (x, y), 40))
                        ++differing;

            // Up to 11 differing pixels are tolerated.
            EXPECT_LT (differing, 12) << differing << " pixels unlike a check box";
        }

        // Both look-and-feels are cleared before `look` goes out of scope, since the list outlives
        // this test body.
        toggle.setLookAndFeel (nullptr);
        list.setLookAndFeel (nullptr);
    }

    TEST (ExportCueTable, ANameItsCellCutsShortHeadsTheTooltipWhole)
    {
        using List = ExportPage::CueResultList;
        const juce::String longName ("1M01 The Long Goodbye Across The Northern Sea Opening Titles");
        const juce::String mediumName ("2M05 End Credits Suite");

        std::vector<CueRow> rows (2);
        rows[0].cueId = "long";
        rows[0].name = longName;
        rows[1].cueId = "medium";
        rows[1].name = mediumName;

        List list;
        list.setRows (std::move (rows));
        // A point 20 pixels into the name column and 17 down into the given row.
        const auto nameCell = [] (int row) { return juce::Point<int> (List::nameX + 20, List::firstRowTop + List::rowHeight * row + 17); };
        list.setSize (900, List::headerHeight + 2 * List::rowHeight);
        // A point on row 0 but in the chip column, off the name.
        const auto chip = juce::Point<int> (list.getColumns().chipX + 10, List::firstRowTop + 17);
        // The table's general help, which every expected tooltip ends with.
        const auto help = list.tooltipAt ({ 5, 5 });
        ASSERT_TRUE (help.startsWith ("Untick a cue"));

        struct Case
        {
            const char* what;
            int width;
            juce::Point<int> at;
            juce::String heading;
        };

        // The medium name's drawn width, rounded up to whole pixels.
        const int mediumShown = (int) std::ceil (bodyFont().getStringWidthFloat (mediumName));

        // Only a name cut short by its cell gets its full text as a heading; the last case narrows
        // the table to 10 pixels less than `nameX` plus the medium name's width, so the name no
        // longer fits.
        const Case cases[] = {
            { "a long name", 900, nameCell (0), longName },
            { "a name that fits", 900, nameCell (1), {} },
            { "the long name's row, off its name", 900, chip, {} },
            { "the header", 900, { List::nameX + 20, 30 }, {} },
            { "a table too narrow for a name that would fit", List::nameX + mediumShown - 10, nameCell (1), mediumName },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            list.setSize (c.width, list.getHeight());
            // A heading is followed by a blank line and the help; with no heading the tooltip is
            // the help alone.
            EXPECT_EQ (list.tooltipAt (c.at), c.heading.isEmpty() ? help : c.heading + "\n\n" + help);
        }
    }

    TEST_F (ExportResultsTest, TheTrimMenuOffersWhatTheSilenceAllows)
    {
        struct Case
        {
            double silence;
            int rows;
            juce::StringArray expected;
        };

        // At 0.04 s neither cut is offered; at 0.10 s "Cut all of it" appears but not "all but
        // 0.10 s", which would cut nothing; at 0.004 s with one row the header says no silence was
        // found and the every-cue item is missing.
        const Case cases[] = {
            { 0.04, 2, { "#Silence found: 0.04 s", "1 Keep it all [x]", "4 Type an amount...", "5 Cut the silence from every cue" } },
            { 0.10, 2, { "#Silence found: 0.10 s", "1 Keep it all [x]", "2 Cut all of it   (0.10 s)", "4 Type an amount...",
                         "5 Cut the silence from every cue" } },
            { 0.004, 1, { "#No silence found at the start", "1 Keep it all [x]", "4 Type an amount..." } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.silence);
            std::vector<CueRow> rows ((size_t) c.rows);

            for (int i = 0; i < c.rows; ++i)
                rows[(size_t) i].cueId = "c" + juce::String (i);

            rows[0].leadingSilenceSeconds = c.silence;
            table().setRows (std::move (rows));
            EXPECT_EQ (menuTexts (table().createTrimMenu (0)), c.expected);
        }

        std::vector<CueRow> none;
        // With no rows the table hides itself.
        table().setRows (std::move (none));
        EXPECT_FALSE (table().isVisible());
    }

    TEST_F (ExportResultsTest, TypedCutsAreWholeNumbersShorterThanTheCue)
    {
        prepareAndAnalyse();
        const auto cueId = table().getRows()[0].cueId;

        struct Case
        {
            const char* typed;
            double stored;         // the session's cut afterwards
            const char* refusal;
        };

        // A comma is taken as the decimal point ("1,5" → 1.5, ",5" → 0.5), empty text means no
        // cut, and on the 2.0-second cue 2.0 is refused while 1.99 is stored.
        const Case cases[] = {
            { "1,5", 1.5, "" },   { ",5", 0.5, "" },  { "", 0.0, "" },   { "2x", 0.0, "The cut is a number of seconds, and cannot be negative." },
            { "-1", 0.0, "The cut is a number of seconds, and cannot be negative." },
            { "1 5", 0.0, "The cut is a number of seconds, and cannot be negative." },
            { "1.2.3", 0.0, "The cut is a number of seconds, and cannot be negative." },
            { "2.0", 0.0, "The cut must be shorter than the cue." },   { "1.99", 1.99, "" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            table().beginEdit (0, EditMode::trim);
            // Text is set without notification, so only `finishEdit (true)` commits it.
            table().getEditor().setText (c.typed, false);
            const bool taken = table().finishEdit (true);

            // `finishEdit` reports success exactly when no refusal message is shown.
            EXPECT_EQ (taken, juce::String (c.refusal).isEmpty());
            EXPECT_EQ (table().getMessage(), juce::String (c.refusal));
            EXPECT_NEAR (state->session.findCue (cueId)->trimStartSeconds, c.stored, 1e-9);

            if (taken)
            {
                EXPECT_NEAR (table().getRows()[0].trimSeconds, c.stored, 1e-9);
            }

            // Each case starts from no cut, since item 1 resets the cut after every case.
            table().trimMenuItemChosen (1, cueId);   // back to no cut
        }

        // The editor shows the cut with three decimals.
        table().setTrim (0, 0.25);
        table().beginEdit (0, EditMode::trim);
        // The cut is shown with three decimals, so 0.25 reads "0.250".
        EXPECT_EQ (table().getEditor().getText(), "0.250");
        // Finishing with false closes the editor without committing.
        table().finishEdit (false);
    }

    TEST_F (ExportResultsTest, RenamingGoesThroughTheSessionAndRowsFollowItsUndo)
    {
        prepareAndAnalyse();
        const auto cueId = table().getRows()[0].cueId;

        // Refused: the row and the session keep the old name.
        table().beginEdit (0, EditMode::name);
        // The editor opens on the row's current name.
        EXPECT_EQ (table().getEditor().getText(), "1M01");
        table().getEditor().setText ("a/b", false);
        EXPECT_FALSE (table().finishEdit (true));
        EXPECT_EQ (table().getMessage(), "That name cannot be used: a cue name becomes part of a file name, so it cannot be "
                                         "empty or contain / or \\.");
        EXPECT_EQ (table().getRows()[0].name, "1M01");
        EXPECT_EQ (state->session.findCue (cueId)->name, "1M01");

        // A line separator pasted in: the sentence names what is wrong with it.
        table().beginEdit (0, EditMode::name);
        // U+2028 is a Unicode line separator, which the table refuses with the one-line message.
        table().getEditor().setText ("1M01" + juce::String::charToString (0x2028) + "Alt", false);
        EXPECT_FALSE (table().finishEdit (true));
        EXPECT_EQ (table().getMessage(), "That name cannot be used: a cue name stays on one line, so it cannot contain a "
                                         "line break, a tab or another control character.");
        EXPECT_EQ (state->session.findCue (cueId)->name, "1M01");

        table().beginEdit (0, EditMode::name);
        table().getEditor().setText ("Opening", false);
        EXPECT_TRUE (table().finishEdit (true));
        EXPECT_EQ (table().getMessage(), "");
        EXPECT_EQ (state->session.findCue (cueId)->name, "Opening");

        // The gated list's rows for the renamed cue carry the new name as well.
        for (const auto& row : gated().getRows())
            if (row.cueId == cueId)
            {
                EXPECT_EQ (row.cueName, "Opening");
            }

        // Undo puts the old name back, in the session and in both lists.
        state->session.undo();
        EXPECT_EQ (state->session.findCue (cueId)->name, "1M01");
        EXPECT_EQ (table().getRows()[0].name, "1M01");

        for (const auto& row : gated().getRows())
            if (row.cueId == cueId)
            {
                EXPECT_EQ (row.cueName, "1M01");
            }

        // So retyping the name the table shows is a real rename again.
        table().beginEdit (0, EditMode::name);
        table().getEditor().setText ("Opening", false);
        EXPECT_TRUE (table().finishEdit (true));
        EXPECT_EQ (state->session.findCue (cueId)->name, "Opening");

        // A cue that leaves the session leaves the table; the figures of the others stay.
        const auto secondId = table().getRows()[1].cueId;
        juce::StringArray secondTracks;

        for (const auto& track : state->session.getTracks())
            if (track.cueId == secondId)
                secondTracks.add (track.id);

        // Removing every track of the second cue removes that cue from the table, while the first
        // row stays analysed.
        state->session.removeTracks (secondTracks);
        ASSERT_EQ (table().getRows().size(), 1u);
        EXPECT_TRUE (table().getRows()[0].analysed);
    }

    TEST_F (ExportResultsTest, TabMovesTheEditorDownTheColumn)
    {
        prepareAndAnalyse();
        const auto tab = juce::KeyPress (juce::KeyPress::tabKey);
        // Tab handling sits in the table's `KeyListener`, called with the editor as the source as
        // JUCE would.
        auto& listener = static_cast<juce::KeyListener&> (table());

        table().beginEdit (1, EditMode::name);
        // On the last row Tab has no row to move to and is reported as not taken.
        EXPECT_FALSE (listener.keyPressed (tab, &table().getEditor()));   // the last row: not taken

        table().beginEdit (0, EditMode::name);
        table().getEditor().setText ("Opening", false);
        // Tab commits "Opening" to the session before the editor moves to row 1 with its name.
        EXPECT_TRUE (listener.keyPressed (tab, &table().getEditor()));
        EXPECT_EQ (table().getEditRow(), 1);
        EXPECT_EQ (table().getEditor().getText(), "1M02");
        EXPECT_EQ (state->session.getCues()[0].name, "Opening");

        // A refused text keeps the editor where it is.
        table().getEditor().setText ("x/y", false);
        // Shift-Tab is consumed, but the refused "x/y" keeps the editor on row 1.
        EXPECT_TRUE (listener.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0),
                                          &table().getEditor()));
        EXPECT_EQ (table().getEditRow(), 1);
        // Discards the refused text so it reaches neither the session nor later tests.
        table().finishEdit (false);
    }

    //==============================================================================
    TEST_F (ExportResultsTest, TheGatedListShowsWhatTheCleanupTookAndFoldsByCue)
    {
        prepareAndAnalyse();
        auto& list = gated();
        ASSERT_TRUE (list.isVisible());
        EXPECT_TRUE (bar().areZoomButtonsVisible());
        ASSERT_EQ (list.getRows().size(), 4u);
        EXPECT_EQ (list.getRows()[0].cueName, "1M01");

        int touched = 0;
        double seconds = 0.0;

        for (const auto& row : list.getRows())
        {
            // A track counts as touched when the cleanup made at least one gated run on it.
            touched += row.gatedRuns > 0 ? 1 : 0;
            seconds += row.gatedSeconds;
        }

        // At least the two Strings takes carry a quiet middle, so at least two tracks are touched.
        EXPECT_GE (touched, 2);
        // The summary shows the total seconds taken down with one decimal.
        EXPECT_EQ (list.summaryText(), juce::String (touched) + " of 4 tracks touched, " + juce::String (seconds, 1)
                                           + " s taken down. Shaded is what was cleaned, blue its fades. Click one to hear it come back.");

        // Two groups of two rows.
        EXPECT_EQ (list.getRequiredHeight(), 54 + 2 * 30 + 4 * 58);
        EXPECT_EQ (list.getHeight(), list.getRequiredHeight());

        // Folding a cue takes its rows away and names how many there are.
        const int bodyBefore = body().getRequiredHeight();
        // A click at y = 10 + 34 + 15 = 59 is expected to fold the first cue, 1M01.
        list.mouseDown (clickAt (list, { 20, 10 + 34 + 15 }));
        EXPECT_TRUE (list.getCollapsedCues().contains ("1M01"));
        // With 1M01 folded, 54 + 60 + 116 = 230.
        EXPECT_EQ (list.getRequiredHeight(), 54 + 2 * 30 + 2 * 58);
        // The page body shrinks by exactly the two folded rows, 116 pixels.
        EXPECT_EQ (body().getRequiredHeight(), bodyBefore - 2 * 58);
        EXPECT_TRUE (list.rowBounds (0).isEmpty());

        // Row heights step by 16 within 26..220.
        list.changeRowHeight (true);
        // One step up from the default 58 is 58 + 16 = 74.
        EXPECT_EQ (list.getRowHeight(), 74);

        for (int i = 0; i < 20; ++i)
            list.changeRowHeight (true);

        // From 74 the steps run 90, 106, … 218; the next would be 234, so it stops at 220.
        EXPECT_EQ (list.getRowHeight(), 220);
        list.changeRowHeight (false);
        EXPECT_EQ (list.getRowHeight(), 204);

        for (int i = 0; i < 20; ++i)
            list.changeRowHeight (false);

        // From 204 the steps run down to 28; the next would be 12, so it stops at 26.
        EXPECT_EQ (list.getRowHeight(), 26);
    }

    TEST_F (ExportResultsTest, OneZoomWindowForEveryRowWithinItsLimits)
    {
        auto& list = gated();
        std::vector<GatedRow> rows (1);
        rows[0].fileName = "Strings.wav";
        rows[0].cueName = "Delivery";
        rows[0].lengthSeconds = 10.0;
        list.setRows (std::move (rows));

        // A factor of 0.6 keeps the window's centre: width 0.6, so 0.2 to 0.8.
        list.zoomBy (0.6);
        EXPECT_NEAR (list.getViewStart(), 0.2, 1e-12);
        EXPECT_NEAR (list.getViewEnd(), 0.8, 1e-12);
        EXPECT_TRUE (list.isSettling());

        for (int i = 0; i < 40; ++i)
            list.zoomBy (0.6);

        // 0.6 to the power 41 is far below the limit, so the width stops at 0.0005, 5 ms of the
        // 10-second take.
        EXPECT_NEAR (list.getViewEnd() - list.getViewStart(), 0.0005, 1e-12);

        for (int i = 0; i < 40; ++i)
            list.zoomBy (1.0 / 0.6);

        // Forty steps out from 0.0005 pass the whole take, so the view stops at 0 to 1.
        EXPECT_EQ (list.getViewStart(), 0.0);
        EXPECT_EQ (list.getViewEnd(), 1.0);

        // The render bar's buttons act on it.
        bar().zoomInButton.triggerClick();
        pump (30);
        EXPECT_NEAR (list.getViewStart(), 0.2, 1e-12);
        bar().wholeTakeButton.triggerClick();
        pump (30);
        EXPECT_EQ (list.getViewStart(), 0.0);
        bar().tallerButton.triggerClick();
        pump (30);
        EXPECT_EQ (list.getRowHeight(), 74);

        // New rows keep the window and the height but fold nothing.
        list.zoomBy (0.6);
        list.toggleCue ("Delivery");
        std::vector<GatedRow> more (1);
        more[0].cueName = "Delivery";
        list.setRows (std::move (more));
        EXPECT_NEAR (list.getViewStart(), 0.2, 1e-12);
        EXPECT_EQ (list.getRowHeight(), 74);
        EXPECT_TRUE (list.getCollapsedCues().isEmpty());
    }

    TEST_F (ExportResultsTest, ClicksPlayFromWhereTheSoundComesBack)
    {
        auto& list = gated();
        list.setSize (1000, 400);
        std::vector<GatedRow> rows (2);

        for (auto& row : rows)
        {
            row.cueName = "Delivery";
            row.lengthSeconds = 10.0;
            row.fileName = "take.wav";
        }

        // Each region has four fractions of the take; clicking a row's label auditions row 0 from
        // 0.18 × 10 s = 1.8 s and row 1 from 0.0.
        rows[0].regions = { { 0.0, 0.2, 0.0, 0.18 }, { 0.5, 0.6, 0.51, 0.58 } };
        rows[1].regions = { { 0.3, 0.4, 0.31, 0.38 } };
        list.setRows (std::move (rows));

        juce::Array<double> auditions, seeks;
        list.onAudition = [&auditions] (const GatedRow&, double seconds) { auditions.add (seconds); };
        list.onSeekOrAudition = [&seeks] (const GatedRow&, double seconds) { seeks.add (seconds); };

        const auto first = list.rowBounds (0);
        const auto second = list.rowBounds (1);
        list.mouseDown (clickAt (list, { first.getX() + 10, first.getCentreY() }));
        list.mouseDown (clickAt (list, { second.getX() + 10, second.getCentreY() }));
        ASSERT_EQ (auditions.size(), 2);
        EXPECT_DOUBLE_EQ (auditions[0], 1.8);
        EXPECT_DOUBLE_EQ (auditions[1], 0.0);

        // On the waveform: inside a stretch from its floor end, outside from the point.
        const int waveLeft = first.getX() + list.getLabelWidth() + 5;
        const int waveWidth = first.getRight() - waveLeft;
        // 0.55 lies inside the 0.5–0.6 stretch, so the seek goes to 0.58 × 10 = 5.8 s; 0.8 lies
        // outside and seeks to about 8.0 s, within pixel rounding.
        list.mouseDown (clickAt (list, { waveLeft + (int) (0.55 * waveWidth), first.getCentreY() }));
        list.mouseDown (clickAt (list, { waveLeft + (int) (0.8 * waveWidth), first.getCentreY() }));
        ASSERT_EQ (seeks.size(), 2);
        EXPECT_DOUBLE_EQ (seeks[0], 5.8);
        EXPECT_NEAR (seeks[1], 8.0, 0.05);

        // The next button: the next place the sound comes back, after the play position.
        double position = -1.0;
        list.playFraction = [&position] (const GatedRow&) { return position; };
        list.isPlaying = [&position] (const GatedRow&) { return position >= 0.0; };
        seeks.clear();
        // Not playing: the jump goes to the first return point, 1.8 s.
        EXPECT_TRUE (list.jumpWithin (0, true));          // not playing: the first return point
        position = 0.3;
        // At 0.3 (3 s) the next return point is 5.8 s.
        EXPECT_TRUE (list.jumpPlaying (true));
        position = 0.7;
        // At 0.7 (7 s) no return point lies ahead, so nothing is sought.
        EXPECT_FALSE (list.jumpPlaying (true));           // past the last one
        // Back from 7 s: 5.8 s is 1.2 s earlier, at least a second, so it is taken.
        EXPECT_TRUE (list.jumpPlaying (false));           // back to one at least a second before
        position = 0.62;
        // At 0.62 (6.2 s) 5.8 s is only 0.4 s back, so the jump skips to 1.8 s.
        EXPECT_TRUE (list.jumpPlaying (false));
        ASSERT_EQ (seeks.size(), 4);
        EXPECT_DOUBLE_EQ (seeks[0], 1.8);
        EXPECT_DOUBLE_EQ (seeks[1], 5.8);
        EXPECT_DOUBLE_EQ (seeks[2], 5.8);
        EXPECT_DOUBLE_EQ (seeks[3], 1.8);

        // The keys: space toggles, arrows jump, anything with a modifier is not taken.
        int toggles = 0;
        list.onToggle = [&toggles] { ++toggles; };
        EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_EQ (toggles, 1);
        // Shift with an arrow is not taken, nor is a plain letter.
        EXPECT_FALSE (list.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_FALSE (list.keyPressed (juce::KeyPress ('a')));
    }

    TEST_F (ExportResultsTest, DetailWaveformsAreReadForZoomedViewsAndNeverLandOnNewerRows)
    {
        prepareAndAnalyse();
        auto& list = gated();

        // Wide view: nothing is read.
        list.fetchDetails();
        // At the whole-take view no detail read is queued.
        EXPECT_EQ (list.pendingDetailJobs(), 0);

        list.zoomBy (0.2);
        // Waits until the zoom has settled and every queued read has finished.
        ASSERT_TRUE (pumpUntil ([&list] { return ! list.isSettling() && list.pendingDetailJobs() == 0; }));
        pump (50);
        int read = 0;

        // A detail counts as read once its overview holds minima; all four tracks should have one.
        for (const auto& detail : list.getDetails())
            read += detail.overview.minima.empty() ? 0 : 1;

        EXPECT_EQ (read, 4);

        // A result for rows that have been replaced is dropped.
        const int oldGeneration = list.getGeneration();
        const auto oldFile = list.getRows()[0].file;
        auto rows = list.getRows();
        list.setRows (std::move (rows));
        // A detail for the 0.4–0.6 window, using the row's own overview as its data.
        ExportPage::GatedTrackList::Detail late { 0.4, 0.6, list.getRows()[0].overview };
        list.storeDetail (0, oldGeneration, oldFile, late);
        EXPECT_TRUE (list.getDetails()[0].overview.minima.empty());

        // And one for another file at that index too.
        list.storeDetail (0, list.getGeneration(), root.getChildFile ("other.wav"), late);
        EXPECT_TRUE (list.getDetails()[0].overview.minima.empty());
        list.storeDetail (0, list.getGeneration(), oldFile, late);
        EXPECT_FALSE (list.getDetails()[0].overview.minima.empty());

        // A paint of a long list draws only the rows in view, and is timed.
        std::vector<GatedRow> many (2048, list.getRows()[0]);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        list.setRows (std::move (many));
        const auto setMs = juce::Time::getMillisecondCounterHiRes() - started;
        list.setSize (1200, list.getRequiredHeight());
        juce::Image image (juce::Image::ARGB, 1200, 700, true);
        juce::Graphics g (image);
        const auto paintStart = juce::Time::getMillisecondCounterHiRes();
        list.paintEntireComponent (g, false);
        const auto paintMs = juce::Time::getMillisecondCounterHiRes() - paintStart;
        std::printf ("[ figures  ] 2048 gated rows: setRows %.2f ms, one paint %.2f ms\n", setMs, paintMs);
        RecordProperty ("gatedSetRowsMs", juce::String (setMs, 2).toStdString());
        RecordProperty ("gatedPaintMs", juce::String (paintMs, 2).toStdString());
    }

    TEST_F (ExportResultsTest, ABodyOfManyGatedRowsIsNeverCutShort)
    {
        std::vector<GatedRow> rows (700);

        for (auto& row : rows)
            row.cueName = "Delivery";

        body().gatedList->setRows (std::move (rows));
        page->resized();

        const int needed = body().gatedList->getRequiredHeight();
        // 54 + 30 + 700 × 58 = 40684 pixels: one cue group of 700 rows.
        EXPECT_EQ (needed, 54 + 30 + 700 * 58);
        // The required height is more than `unboundedContentHeight`, and the list is still given
        // all of it.
        EXPECT_GT (needed, ExportPage::unboundedContentHeight);
        EXPECT_EQ (body().gatedList->getHeight(), needed);
        EXPECT_GT (body().issueList.getY(), body().gatedList->getBottom());
        EXPECT_EQ (body().getHeight(), body().getRequiredHeight());
        // The body ends 12 pixels below the issue list, which sits below the gated list.
        EXPECT_EQ (body().getRequiredHeight(), body().issueList.getBottom() + 12);
    }
}
}
