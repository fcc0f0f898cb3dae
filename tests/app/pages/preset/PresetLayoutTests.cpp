/*
 * Checks the preset page's layout by recomputing each control's rectangle from the page size and
 * comparing it with where the page put the control. The helpers carve strips off a shrinking
 * rectangle, the way the layout does. checkLayout walks the left column, then the right side's
 * strip, stem area and editor column, in the order the space is taken. The tests run it at many
 * sizes, after long button captions and after many mixes, and then check some exact widths. A
 * final test snapshots the page and samples pixels of its lines and panels.
 */
#include "app/pages/preset/PresetPageTestSupport.h"

#include "ui/Fonts.h"
#include "ui/TextFit.h"

#include <cmath>

namespace korvid::ui::presettest
{
    namespace
    {
        using R = juce::Rectangle<int>;

        /** Takes n from the top (or another edge) as the layout does: never more than is there. */
        R top (R& r, int n)     { return r.removeFromTop (n); }
        R left (R& r, int n)    { return r.removeFromLeft (n); }
        R right (R& r, int n)   { return r.removeFromRight (n); }
        R bottom (R& r, int n)  { return r.removeFromBottom (n); }

        // Width a text button asks for: the look-and-feel font for a 30-high button, the caption
        // width rounded up, plus 24 of padding. A caption of 50.2 px gives 51 + 24 = 75.
        int textWidth (juce::TextButton& button)
        {
            const auto font = button.getLookAndFeel().getTextButtonFont (button, 30);
            return (int) std::ceil (font.getStringWidthFloat (button.getButtonText())) + 24;
        }
    }

    class PresetLayoutTest : public PresetPageTest
    {
    protected:
        /** Every rectangle of the layout, worked out from the page's size as the layout
            rules state them, compared with where the controls are. */
        void checkLayout (int width, int height)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            // setSize calls resized only when the size changes, so the explicit call makes sure
            // the layout runs even if the page already has this size.
            page->setSize (width, height);
            page->resized();

            auto all = R (0, 0, width, height);
            // This takes the 340-wide column off `all` itself, so `all` keeps only the right side.
            // At 1336 x 700, L is (12, 12, 316, 676).
            auto L = left (all, 340).reduced (12);
            EXPECT_EQ (page->getProjectHeading().getBounds(), top (L, 26));
            top (L, 5);

            juce::Component* fields[] = { &page->getPublisherEditor(), &page->getPubCodeEditor(), &page->getComposerEditor(),
                                          &page->getVersionEditor() };
            for (auto* field : fields)
            {
                // Each field row is 30 high, with an 80 caption and a 5 gap before the editor.
                // Only the version editor is capped, at 90 wide.
                auto row = top (L, 30);
                left (row, 80);
                left (row, 5);
                EXPECT_EQ (field->getBounds(), field == &page->getVersionEditor() ? row.withWidth (juce::jmin (90, row.getWidth()))
                                                                                 : row);
                top (L, 5);
            }

            // The numbering chooser under its caption, across the column.
            EXPECT_EQ (page->getNumberingLabel().getBounds(), top (L, 20));
            // Only the combo's position is checked here, because its height is taken from the
            // combo itself.
            const auto numbering = page->getNumberingCombo().getBounds();
            EXPECT_EQ (numbering, top (L, numbering.getHeight()));
            top (L, 5);

            auto toggleRow = top (L, 30);
            left (toggleRow, 85);
            EXPECT_EQ (page->getPluralToggle().getBounds(), toggleRow);
            top (L, 17);
            // The separator line sits 17 below the toggle row, and 12 above the library heading.
            EXPECT_EQ (page->getSeparatorY(), L.getY());
            top (L, 12);
            EXPECT_EQ (page->getLibraryHeading().getBounds(), top (L, 26));
            top (L, 5);
            const int h = L.getHeight();
            // The list gets the height left minus 131 for what lies below it, but at least one row
            // (listRowHeight), and never more than is left.
            EXPECT_EQ (page->getLibraryList().getBounds(), top (L, juce::jmin (h, juce::jmax (h - 131, PresetPage::listRowHeight))));
            top (L, 5);
            EXPECT_EQ (page->getStatusLabel().getBounds(), top (L, 20));
            top (L, 5);

            juce::Component* rows[3][3] = {
                { &page->getNewButton(), &page->getDuplicatePresetButton(), &page->getRenameButton() },
                { &page->getSaveButton(), &page->getSaveAsButton(), &page->getDeletePresetButton() },
                { &page->getImportButton(), &page->getExportButton(), &page->getRestoreButton() } };
            for (auto& buttons : rows)
            {
                auto row = top (L, 30);
                // The three buttons share the row less two 5-pixel gaps, and the third takes the
                // rest. A 316 row gives 102 each. jmax keeps w at 0 when the row is narrower than
                // 10.
                const int w = juce::jmax (0, (row.getWidth() - 10) / 3);
                EXPECT_EQ (buttons[0]->getBounds(), left (row, w));
                left (row, 5);
                EXPECT_EQ (buttons[1]->getBounds(), left (row, w));
                left (row, 5);
                EXPECT_EQ (buttons[2]->getBounds(), row);
                top (L, 5);
            }

            // Right side.
            auto area = all.reduced (12);
            // area is the right side inset by 12, so W is width - 364. At 1336 it is 972. At 364
            // it is 0.
            const int x0 = area.getX(), y0 = area.getY(), W = area.getWidth();
            // The editor column is a third of W, held between 270 and 320, but never wider than W.
            // W = 972 gives 320, W = 810 gives 270, W = 200 gives 200, and W = 0 gives 0.
            const int E = juce::jmin (W, juce::jlimit (270, 320, W / 3));
            auto strip = top (area, 26);
            EXPECT_EQ (page->getAuditionStrip().getBounds(), R (x0 + W - E, y0, E, strip.getHeight()));
            // The part of the strip left of the editor column and its 12 gap. At 1336 it is 972 -
            // 320 - 12 = 640 wide.
            auto stripLeft = strip.withWidth (juce::jmax (0, W - E - 12));

            // Short of width, the mix button gives up what its text does not need, then the
            // cue chooser, so that the "Stems" heading keeps its 58.
            const int room = stripLeft.getWidth() - (5 + 6 + 34 + 12 + 58);
            // The mix button takes room - 230, held between its text width (capped at 160) and
            // 160. At 1336, room is 640 - 115 = 525, so it gets 160 and the cue chooser min(230,
            // 525 - 160) = 230.
            const int mixWidth = juce::jlimit (juce::jmin (160, textWidth (page->getAddMixButton())), 160, room - 230);
            const int cueWidth = juce::jlimit (0, 230, room - mixWidth);
            const auto mixSlot = right (stripLeft, mixWidth);
            // The button is centred in its slot, raised 2 above the strip and 30 high. It is
            // narrowed only when the slot is smaller than mixWidth.
            EXPECT_EQ (page->getAddMixButton().getBounds(),
                       R (mixSlot.getX() + (mixSlot.getWidth() - juce::jmin (mixWidth, mixSlot.getWidth())) / 2, y0 - 2,
                          juce::jmin (mixWidth, mixSlot.getWidth()), 30));
            right (stripLeft, 5);
            const auto cueSlot = right (stripLeft, cueWidth);
            EXPECT_EQ (page->getCueSelector().getBounds().getWidth(), juce::jmin (cueWidth, cueSlot.getWidth()));
            right (stripLeft, 6);
            EXPECT_EQ (page->getCueLabel().getBounds(), right (stripLeft, 34));
            right (stripLeft, 12);
            EXPECT_EQ (page->getStemsHeading().getBounds(), left (stripLeft, 58));
            left (stripLeft, 6);
            EXPECT_EQ (page->getStemsHint().getBounds(), stripLeft);
            auto& hint = page->getStemsHint();
            // The hint is expected to be visible exactly when fitsWhole accepts its text in the
            // width inside its border. The test repeats the call rather than fixing the answer.
            EXPECT_EQ (hint.isVisible(), fitsWhole (hint.getText(), hint.getFont(),
                                                    (float) hint.getBorderSize().subtractedFrom (stripLeft).getWidth(), 2));

            top (area, 5);
            EXPECT_EQ (page->getDividerTop(), area.getY());
            EXPECT_EQ (page->getDividerHeight(), area.getHeight());
            // The divider runs from below the strip to the bottom, centred in the 12 gap before
            // the editor column.
            EXPECT_EQ (page->getDividerX(), x0 + W - E - 6);

            auto stemSide = area.withWidth (juce::jmax (0, W - E - 12));
            auto buttonRow = bottom (stemSide, 30);
            juce::TextButton* texts[] = { &page->getAddStemButton(), &page->getAddSeveralButton(), &page->getDuplicateStemButton(),
                                          &page->getDeleteStemButton(), &page->getDeleteAllButton() };
            juce::Component* buttons[] = { texts[0], texts[1], texts[2], texts[3], texts[4], &page->getUpButton(), &page->getDownButton() };
            int widths[7], sum = 0;
            // Natural widths: the five text buttons by their captions, and up and down at 30 each.
            for (int i = 0; i < 7; ++i)
                sum += (widths[i] = i < 5 ? textWidth (*texts[i]) : 30);
            // The 30 is the six 5-pixel gaps between seven buttons. If the buttons need more than
            // the rest, each is scaled by rest / sum and rounded down. A sum of 700 in a 600 row
            // scales each width by 570 / 700.
            if (sum > buttonRow.getWidth() - 30)
                for (auto& w : widths)
                    w = juce::jmax (0, buttonRow.getWidth() - 30) * w / sum;
            for (int i = 0; i < 7; ++i)
            {
                EXPECT_EQ (buttons[i]->getBounds(), left (buttonRow, widths[i])) << i;
                left (buttonRow, 5);
            }

            bottom (stemSide, 5);
            EXPECT_EQ (page->getMixHeading().getBounds(), top (stemSide, 26));
            // The scroll bar is 10 high, with 3 above it, and only when it is visible. Otherwise
            // the stem list keeps that height.
            if (page->getMixScrollBar().isVisible())
            {
                EXPECT_EQ (page->getMixScrollBar().getBounds(), bottom (stemSide, 10));
                bottom (stemSide, 3);
            }
            EXPECT_EQ (page->getStemList().getBounds(), stemSide);

            auto column = R (x0 + W - E, area.getY(), E, area.getHeight());
            for (auto* editor : { &page->getNameEditor(), &page->getShortCodeEditor(), &page->getTokenEditor() })
            {
                auto row = top (column, 30);
                // Each of the three editors sits after a 135 caption in a row 30 high.
                left (row, 135);
                EXPECT_EQ (editor->getBounds(), row);
                top (column, 5);
            }
            auto priorityRow = top (column, 26);
            left (priorityRow, 135);
            EXPECT_EQ (page->getPrioritySlider().getBounds(), priorityRow.withWidth (juce::jmin (109, priorityRow.getWidth())));
            top (column, 5);
            EXPECT_EQ (page->getColourButton().getBounds(), top (column, 30).withWidth (juce::jmin (E, 110)));
            top (column, 12);
            // X is the column height left for the two panels. At 1336 x 700, X is 467. q is
            // max(116, 54) = 116. The rules panel gets max(467 - 116 - 59, 147) = 292, and after
            // the 12 gap the exclusions panel gets min(163, 163), which fills the column.
            const int X = column.getHeight();
            const int q = juce::jmax (X / 4, 54);
            const auto rules = top (column, juce::jmin (X, juce::jmax (X - q - 59, 147)));
            top (column, 12);
            const auto exclusions = top (column, juce::jmin (column.getHeight(), q + 47));
            // ASSERT stops the check here if there are not exactly two boxes, before the indexing
            // below.
            ASSERT_EQ (page->getPanelBoxes().size(), 2);
            EXPECT_EQ (page->getPanelBoxes()[0], rules);
            EXPECT_EQ (page->getPanelBoxes()[1], exclusions);
            // Inside the rules panel, inset by 10, a 22-high label and a 5 gap sit above the
            // editor, which takes the rest.
            auto inner = rules.reduced (10);
            EXPECT_EQ (page->getRulesLabel().getBounds(), top (inner, 22));
            top (inner, 5);
            EXPECT_EQ (page->getRulesEditor().getBounds(), inner);
        }
    };

    TEST_F (PresetLayoutTest, RectanglesFollowTheLayoutRulesAtEverySize)
    {
        // Two stored stems give the stem list rows to lay out.
        useStoredStems ({ "Bass", "Drums" });

        struct Size { const char* name; int width, height; };
        // Right sides of 810 and 809 put W / 3 either side of 270, the editor column's lower
        // limit. A right side of 200 is narrower than that limit, and 364 leaves no right side at
        // all.
        for (const auto& size : { Size { "normal", 1336, 700 }, Size { "364 wide", 364, 700 }, Size { "narrower than the column", 300, 500 },
                                  Size { "short", 1336, 420 }, Size { "very short", 1336, 200 },
                                  Size { "right side 810", 340 + 810 + 24, 700 }, Size { "right side 809", 340 + 809 + 24, 700 },
                                  Size { "right side 1200", 340 + 1200 + 24, 700 }, Size { "right side 200", 340 + 200 + 24, 700 } })
        {
            SCOPED_TRACE (size.name);
            checkLayout (size.width, size.height);
        }

        // The editor column's width at the named right sides.
        page->setSize (340 + 810 + 24, 700);
        // The name editor ends at the right edge of area, 12 in from the page edge.
        EXPECT_EQ (page->getNameEditor().getRight(), 340 + 810 + 12);
        EXPECT_EQ (page->getAuditionStrip().getWidth(), 270);
        page->setSize (340 + 960 + 24, 700);
        EXPECT_EQ (page->getAuditionStrip().getWidth(), 320);
        page->setSize (340 + 200 + 24, 700);
        EXPECT_EQ (page->getAuditionStrip().getWidth(), 200);
        EXPECT_EQ (page->getStemList().getWidth(), 0);

        // 364 wide: nothing on the right side has width.
        page->setSize (364, 700);
        for (juce::Component* c : { (juce::Component*) &page->getAddMixButton(), (juce::Component*) &page->getCueSelector(),
                                    (juce::Component*) &page->getStemList(), (juce::Component*) &page->getNameEditor(),
                                    (juce::Component*) &page->getAddStemButton(), (juce::Component*) &page->getUpButton() })
            EXPECT_EQ (c->getWidth(), 0) << c->getName();

        // A short page: the list gives up rows, down to one, before the buttons lose room;
        // only then do they.
        for (const int height : { 600, 540, 520, 440, 400 })
        {
            page->setSize (1336, height);
            // This is h as checkLayout derives it: from the list's top down to the bottom inset of
            // 12.
            const int h = height - 12 - page->getLibraryList().getY();
            EXPECT_EQ (page->getLibraryList().getHeight(), juce::jmin (h, juce::jmax (h - 131, PresetPage::listRowHeight))) << height;
        }

        page->setSize (1336, 600);
        EXPECT_GT (page->getLibraryList().getHeight(), 84);

        for (const int height : { 540, 520 })
        {
            page->setSize (1336, height);
            EXPECT_LT (page->getLibraryList().getHeight(), 84) << height;
            EXPECT_GE (page->getLibraryList().getHeight(), PresetPage::listRowHeight) << height;
            // The buttons below keep their full 30 and stay inside the bottom inset while the list
            // shrinks.
            EXPECT_EQ (page->getRestoreButton().getHeight(), 30) << height;
            EXPECT_LE (page->getRestoreButton().getBottom(), height - 12) << height;
        }

        page->setSize (1336, 300);
        // At 300 high, the first and last button rows both end up 0 high.
        EXPECT_EQ (page->getNewButton().getHeight() + page->getImportButton().getHeight(), 0);
    }

    TEST_F (PresetLayoutTest, LongCaptionsShrinkEveryStemButtonInProportion)
    {
        // The long captions push the natural widths past the row, so every stem button is scaled.
        page->getAddStemButton().setButtonText ("Add a stem from the palette of templates");
        page->getDeleteAllButton().setButtonText ("Delete every stem of this preset at once");
        checkLayout (1336, 700);

        const int rowWidth = page->getStemList().getWidth();
        // used spans from the first button's left to the last button's right. The stem list's
        // width equals the button row's width.
        const int used = page->getDownButton().getRight() - page->getAddStemButton().getX();
        EXPECT_LE (used, rowWidth);
        EXPECT_GE (used, rowWidth - 7);   // integer shares round down, one pixel at most each
        // Up has a natural width of 30, so a smaller width shows that it was scaled along with the
        // text buttons.
        EXPECT_LT (page->getUpButton().getWidth(), 30);
    }

    TEST_F (PresetLayoutTest, MixColumnsWidenForLongNamesAndScroll)
    {
        useStoredStems ({ "Bass", "Drums" });
        EXPECT_EQ (page->getMixColumnWidth(), 116);
        EXPECT_FALSE (page->getMixScrollBar().isVisible());
        EXPECT_EQ (page->getMixScrollOffset(), 0);

        auto schema = state->session.getPreset().schema;
        schema.addSubmix ("Vox");
        page->applySchemaEdit (std::move (schema));
        EXPECT_EQ (page->getMixColumnWidth(), 116);   // a short name keeps the usual width

        schema = state->session.getPreset().schema;
        const juce::String longName ("An alternative mix with a name far too long for any column");
        schema.addSubmix (longName);
        for (int i = 0; i < 6; ++i)
            schema.addSubmix ("Mix " + juce::String (i));
        page->applySchemaEdit (std::move (schema));

        const int widest = (int) std::ceil (bodyFont().getStringWidthFloat (longName));
        // A long name widens the column to its text width plus 45, capped at 210.
        EXPECT_EQ (page->getMixColumnWidth(), juce::jmin (widest + 45, 210));
        EXPECT_TRUE (page->getMixScrollBar().isVisible());
        checkLayout (1336, 700);

        // Scrolling moves the columns of the rows and of the heading alike.
        page->getMixScrollBar().setCurrentRange (50.0, page->getMixScrollBar().getCurrentRangeSize(), juce::sendNotificationSync);
        EXPECT_EQ (page->getMixScrollOffset(), 50);
        const auto layout = page->layoutStemRow ({ 0, 0, 600, 28 }, 8, 50, false, page->getMixColumnWidth());
        EXPECT_EQ (layout.nameArea.getWidth(), 230);
        // The mix columns start after the 230 name area and move left by the scroll offset of 50.
        EXPECT_EQ (layout.mixColumns[1].getX(), 230 + page->getMixColumnWidth() - 50);

        const auto noMixes = page->layoutStemRow ({ 0, 0, 600, 28 }, 0, 0, true, 116);
        // With no mix columns, the name area takes the whole row except the 22 audition area: 600
        // - 22 = 578.
        EXPECT_EQ (noMixes.auditionArea.getWidth(), 22);
        EXPECT_EQ (noMixes.nameArea.getWidth(), 578);
    }

    TEST_F (PresetLayoutTest, PaintDrawsTheColumnLinesAndPanels)
    {
        // A palette of distinct colours lets each sampled pixel be matched to a single colour.
        const testsupport::ScopedPalette palette (testsupport::distinctPalette());
        useStoredStems ({ "Bass" });
        page->resized();
        const auto image = page->createComponentSnapshot (page->getLocalBounds());

        EXPECT_TRUE (testsupport::coloursNear (image.getPixelAt (2, 300), colours::panelBackground));
        EXPECT_TRUE (testsupport::coloursNear (image.getPixelAt (200, page->getSeparatorY()), colours::outline));
        EXPECT_TRUE (testsupport::coloursNear (image.getPixelAt (page->getDividerX(), page->getDividerTop() + 100), colours::outline));
        const auto panel = page->getPanelBoxes()[0];
        // This samples just inside the lower-left corner of the rules panel, which should be
        // filled with the panel colour.
        EXPECT_TRUE (testsupport::coloursNear (image.getPixelAt (panel.getX() + 4, panel.getBottom() - 4), colours::panelBackground));
    }
}
