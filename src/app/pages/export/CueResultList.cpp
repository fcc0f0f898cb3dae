/*
 * Draws and runs the export page's table of cues, one row per cue, with an include tick box, an
 * editable name, a leading-silence chip that opens a cut menu, and columns of analysis figures.
 * setRows replaces the rows and syncWithSession brings them in line with the session's cues. One
 * text editor serves both the name and the cut fields and is moved over the cell being edited.
 * Return, losing focus, Tab and clicks elsewhere commit an edit, and Escape drops it. Changes
 * reach the owner only through onTrimChanged, onRename and onIncludedChanged. layOutColumns
 * recomputes the column widths whenever the rows or the size change, and paint reads those widths.
 */
#include "app/pages/export/CueResultList.h"

#include "app/pages/export/DeliverySummary.h"
#include "app/pages/export/SettingsSliders.h"
#include "core/model/Types.h"
#include "ui/FocusReturn.h"
#include "ui/Fonts.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/WidthSqueeze.h"

#include <cmath>
#include <map>

namespace korvid::ui
{
    namespace
    {
        // The gaps after the name and after the silence chip; a figure keeps 6 px a side.
        constexpr int nameGap = 6, chipGap = 24, figureMargins = 12;
        // The start of a name, which keeps its room when the table is too narrow for all.
        constexpr int nameStart = 150;

        // Used for every column width in layOutColumns; the ceiling means a text 37.2 px wide is
        // given 38 + 1 = 39 px.
        int textWidth (const juce::Font& font, const juce::String& text)
        {
            // A pixel more for rounding.
            return (int) std::ceil (font.getStringWidthFloat (text)) + 1;
        }

        // The sentences commitEdit shows when a typed cut is refused; they stand in place of the
        // hint line until a later trim, edit or setRows clears the message.
        const juce::String trimRefusal ("The cut is a number of seconds, and cannot be negative.");
        const juce::String tooLongRefusal ("The cut must be shorter than the cue.");

        // Two decimals for the menu and the chip, so 0.1234 s reads "0.12".
        juce::String twoDecimals (double value)
        {
            return juce::String (value, 2);
        }

        // An unticked row keeps its colours at 40% of their alpha, so it reads as left out.
        juce::Colour dimmed (juce::Colour colour, bool included)
        {
            return included ? colour : colour.withMultipliedAlpha (0.4f);
        }

        // The top of a row in component pixels, below the hint line and the header; hitTestRow
        // turns a y back into an index by dividing by rowHeight.
        int rowTop (int index)
        {
            return ExportPage::CueResultList::firstRowTop + ExportPage::CueResultList::rowHeight * index;
        }
    }

    // The one editor serves both the name and the cut fields. Return and losing focus commit the
    // text, and Escape drops it. Registering as a key listener lets keyPressed here see Tab
    // pressed in the editor.
    ExportPage::CueResultList::CueResultList()
    {
        addChildComponent (editor);
        editor.onReturnKey = [this] { finishEdit (true); };
        editor.onFocusLost = [this] { finishEdit (true); };
        editor.onEscapeKey = [this] { finishEdit (false); };
        editor.addKeyListener (this);
    }

    // Unregisters the key listener the constructor added to the editor.
    ExportPage::CueResultList::~CueResultList()
    {
        editor.removeKeyListener (this);
    }

    //==============================================================================
    void ExportPage::CueResultList::setRows (std::vector<Row>&& newRows)
    {
        // An open edit is dropped, not committed, because its row index would point into rows that
        // are about to be replaced.
        finishEdit (false);
        rows = std::move (newRows);
        // An empty list hides the whole table, and getRequiredHeight gives 0 for it.
        setVisible (! rows.empty());
        hoverNameRow = -1;
        message.clear();
        layOutColumns();
        repaint();
    }

    // Follows the session without adding rows. A row whose cue is gone is erased, and a row whose
    // name, inclusion or cut differs takes the session's values; analysis figures and row order
    // stay as they were. Rows a, b and c with cues a and b erase c and give true.
    bool ExportPage::CueResultList::syncWithSession (const std::vector<Cue>& cues)
    {
        // Indexed by id so that each row costs one lookup; with two cues of one id, emplace keeps
        // the first.
        std::map<juce::String, const Cue*> byId;

        for (const auto& cue : cues)
            byId.emplace (cue.id, &cue);

        bool changed = false;

        for (auto it = rows.begin(); it != rows.end();)
        {
            const auto found = byId.find (it->cueId);

            if (found == byId.end())
            {
                // erase returns the following row, so the loop steps on only when nothing was
                // erased.
                it = rows.erase (it);
                changed = true;
                continue;
            }

            const auto& cue = *found->second;

            if (it->name != cue.name || it->included != cue.included || it->trimSeconds != cue.trimStartSeconds)
            {
                it->name = cue.name;
                it->included = cue.included;
                it->trimSeconds = cue.trimStartSeconds;
                changed = true;
            }

            ++it;
        }

        if (changed)
        {
            // An edit whose row index is now past the end is dropped rather than committed.
            if (! juce::isPositiveAndBelow (editRow, (int) rows.size()))
                finishEdit (false);

            setVisible (! rows.empty());
            layOutColumns();
            repaint();
        }

        return changed;
    }

    int ExportPage::CueResultList::getRequiredHeight() const
    {
        // Gives 0 for no rows, which matches the hidden table.
        return rows.empty() ? 0 : (int) rows.size() * rowHeight + headerHeight;
    }

    // A linear search by cue id that gives -1 when no row has it. Asynchronous callbacks find
    // their row this way because the rows may have changed since the menu opened.
    int ExportPage::CueResultList::rowForCue (const juce::String& cueId) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].cueId == cueId)
                return (int) i;

        return -1;
    }

    //==============================================================================
    juce::PopupMenu ExportPage::CueResultList::createTrimMenu (int index) const
    {
        juce::PopupMenu menu;

        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return menu;

        const auto& row = rows[(size_t) index];
        const double silence = row.leadingSilenceSeconds;

        // A silence under 5 ms is treated as none in the header, so 0.004 s reads "No silence
        // found at the start".
        menu.addSectionHeader (silence >= 0.005 ? "Silence found: " + twoDecimals (silence) + " s"
                                                : juce::String ("No silence found at the start"));
        // Ticked when no cut is set.
        menu.addItem (keepAllId, "Keep it all", true, row.trimSeconds <= 0.0);

        // Cutting all of it is offered only from noticedSilence up, the same threshold the chip
        // text and the every-cue item use.
        if (silence >= noticedSilence)
            menu.addItem (cutAllId, "Cut all of it   (" + twoDecimals (silence) + " s)");

        // Offered only above 0.12 s, so the cut is always at least 0.02 s; 0.50 s of silence
        // offers a cut of 0.40 s.
        if (silence > 0.12)
            menu.addItem (cutAllButATenthId, "Cut all but " + twoDecimals (0.1) + " s   (" + twoDecimals (silence - 0.1) + " s)");

        menu.addSeparator();
        menu.addItem (typeAmountId, "Type an amount...");

        // Offered only when there is more than one row, since otherwise it would do the same as
        // cutting this row's silence.
        if (rows.size() > 1)
            menu.addItem (cutEveryCueId, "Cut the silence from every cue");

        return menu;
    }

    void ExportPage::CueResultList::showTrimMenu (int index)
    {
        // An open edit is committed first, so the menu never opens over a live editor.
        finishEdit (true);

        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return;

        // The menu is asynchronous. The callback keeps the cue id and a safe pointer, because by
        // the time an item is chosen the list may be gone or its rows changed.
        const auto cueId = rows[(size_t) index].cueId;
        // The menu is placed against the clicked chip, converted to screen coordinates.
        const juce::Rectangle<int> chip (columns.chipX, firstRowTop + rowHeight * index, chipWidth, rowHeight);
        juce::Component::SafePointer<CueResultList> safeThis (this);

        createTrimMenu (index).showMenuAsync (popupMenuOptions (*this).withTargetScreenArea (localAreaToGlobal (chip)),
                                              [safeThis, cueId] (int result)
                                              {
                                                  if (auto* table = safeThis.getComponent())
                                                      table->trimMenuItemChosen (result, cueId);
                                              });
    }

    void ExportPage::CueResultList::trimMenuItemChosen (int result, const juce::String& cueId)
    {
        const int index = rowForCue (cueId);

        // A result of 0 means the menu was dismissed; a cue no longer among the rows is ignored.
        if (result == 0 || index < 0)
            return;

        const double silence = rows[(size_t) index].leadingSilenceSeconds;

        switch (result)
        {
            case keepAllId:          setTrim (index, 0.0); break;
            case cutAllId:           setTrim (index, silence); break;
            // Clamped at zero, although the menu offers this item only above 0.12 s.
            case cutAllButATenthId:  setTrim (index, juce::jmax (silence - 0.1, 0.0)); break;
            case typeAmountId:       beginEdit (index, EditMode::trim); break;

            case cutEveryCueId:
                // Every row with a noticed silence is cut by all of it through setTrim, so
                // onTrimChanged fires once for each row that changes; rows under the threshold
                // keep their cut.
                for (size_t i = 0; i < rows.size(); ++i)
                    if (rows[i].leadingSilenceSeconds >= noticedSilence)
                        setTrim ((int) i, rows[i].leadingSilenceSeconds);
                break;

            default: break;
        }
    }

    void ExportPage::CueResultList::setTrim (int index, double seconds)
    {
        // A cut equal to the current one returns early, so no callback fires for it.
        if (! juce::isPositiveAndBelow (index, (int) rows.size()) || rows[(size_t) index].trimSeconds == seconds)
            return;

        auto& row = rows[(size_t) index];
        row.trimSeconds = seconds;
        // Any refusal sentence goes, because the cut it spoke of has been replaced.
        message.clear();
        repaint();

        if (onTrimChanged)
            onTrimChanged (row.cueId, seconds);
    }

    //==============================================================================
    juce::Rectangle<int> ExportPage::CueResultList::editorBounds (int index, EditMode mode) const
    {
        // The editor sits 1 px below the row top and is 32 px high, over either the name cell or
        // the chip.
        const int top = firstRowTop + rowHeight * index + 1;
        return mode == EditMode::name ? juce::Rectangle<int> (nameX, top, columns.nameWidth, 32)
                                      : juce::Rectangle<int> (columns.chipX, top, chipWidth, 32);
    }

    void ExportPage::CueResultList::placeEditor()
    {
        editor.setBounds (editorBounds (editRow, editMode));
    }

    void ExportPage::CueResultList::fillEditor()
    {
        // Needs editRow to be a valid row. The cut is shown with three decimals, so 0.25 reads
        // "0.250"; select-all lets typing replace it.
        const auto& row = rows[(size_t) editRow];
        editor.setText (editMode == EditMode::name ? row.name : juce::String (row.trimSeconds, 3), false);
        placeEditor();
        editor.setVisible (true);
        editor.toFront (true);
        editor.grabKeyboardFocus();
        editor.selectAll();
    }

    void ExportPage::CueResultList::beginEdit (int index, EditMode mode)
    {
        // The editor is committed, or refused, before it moves to another cell, so only one field
        // is ever edited.
        finishEdit (true);

        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return;

        editRow = index;
        editMode = mode;
        message.clear();
        fillEditor();
        repaint();
    }

    // Returns true when nothing was being edited or the edit was dropped, and false only when
    // commitEdit refused the text. The text and index are read before editRow is reset and the
    // field hidden; a second call then returns at once.
    bool ExportPage::CueResultList::finishEdit (bool commit)
    {
        if (! editor.isVisible())
            return true;

        const auto text = editor.getText().trim();
        const int index = editRow;
        editRow = -1;
        hideFieldKeepingKeys (editor, *this);

        // commitEdit is given the saved index, because editRow is already -1 by this point.
        return commit ? commitEdit (index, text) : true;
    }

    void ExportPage::CueResultList::refuse (const juce::String& sentence)
    {
        // The sentence takes the place of the hint line at the top, in the bad colour.
        message = sentence;
        repaint();
    }

    bool ExportPage::CueResultList::commitEdit (int index, const juce::String& text)
    {
        // A row that has gone since the edit began counts as done; editMode then picks which field
        // the text belongs to.
        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return true;

        auto& row = rows[(size_t) index];

        if (editMode == EditMode::trim)
        {
            // Empty text is taken as a cut of 0, which means no cut.
            double seconds = 0.0;

            // The whole text is one number of seconds; "," works as the decimal mark too.
            if (text.isNotEmpty() && (! parseDecimalNumber (text, seconds) || seconds < 0.0))
            {
                refuse (trimRefusal);
                return false;
            }

            // Once a row is analysed, a cut must be shorter than durationSeconds plus
            // runTrimSeconds: with 30 s and 0.5 s, any cut from 30.5 s up is refused. A row not
            // yet analysed takes any cut of 0 or more.
            if (row.analysed && row.durationSeconds > 0.0 && seconds >= row.durationSeconds + row.runTrimSeconds)
            {
                refuse (tooLongRefusal);
                return false;
            }

            row.trimSeconds = seconds;
            message.clear();
            repaint();

            // The id is passed as its own string, so it stays valid if the callback changes the
            // rows.
            if (onTrimChanged)
                onTrimChanged (juce::String (row.cueId), seconds);

            return true;
        }

        // An unchanged name, or no rename handler, ends the edit with nothing done.
        if (text == row.name || ! onRename)
            return true;

        // The callback reaches the session, which may change the rows: keep the id, not the row.
        const auto cueId = row.cueId;

        if (! onRename (cueId, text))
        {
            // The session takes every name this finds no fault with, so a refusal of one has a
            // gone cue behind it: the list follows the session.
            const auto why = whyCueNameIsRefused (text, Session::maxCueNameLength);
            refuse (why.isNotEmpty() ? why : juce::String ("That cue is no longer in the list."));
            return false;
        }

        // The row is found again by id because onRename may have changed the rows; it is renamed
        // only if it is still there.
        if (const int now = rowForCue (cueId); now >= 0)
            rows[(size_t) now].name = text;

        message.clear();
        // A new name can widen or narrow the name column.
        layOutColumns();
        repaint();
        return true;
    }

    // Tab in the editor moves the edit to the same field on the next row, and Shift+Tab to the
    // previous one. At the first or last row, Tab is left for others to handle. A refused text
    // keeps the editor on its row with the text selected, and the Tab is consumed.
    bool ExportPage::CueResultList::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
    {
        if (originatingComponent != &editor || key.getKeyCode() != juce::KeyPress::tabKey || ! editor.isVisible())
            return false;

        const bool backwards = key.getModifiers().isShiftDown();
        const int target = editRow + (backwards ? -1 : 1);

        if (! juce::isPositiveAndBelow (target, (int) rows.size()))
            return false;

        if (! commitEdit (editRow, editor.getText().trim()))
        {
            editor.selectAll();
            return true;
        }

        editRow = target;
        fillEditor();
        return true;
    }

    //==============================================================================
    ExportPage::CueResultList::Hit ExportPage::CueResultList::hitTestRow (juce::Point<int> position) const
    {
        // Maps a point to a row and a spot within it. A y of firstRowTop plus 2.5 row heights
        // falls in row 2, and a point above the first row gives the empty Hit.
        if (position.y < firstRowTop)
            return {};

        const int index = (position.y - firstRowTop) / rowHeight;

        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return {};

        const int top = rowTop (index);
        const int x = position.x, y = position.y;

        // The include box answers from x 1 to 20 and from 2 to 32 px below the row top; the box is
        // tested before the chip and the name cell.
        if (x >= 1 && x <= 20 && y >= top + 2 && y < top + 32)
            return { index, Spot::include };

        if (x >= columns.chipX && x < columns.chipX + chipWidth)
            return { index, Spot::chip };

        if (x >= nameX && x < nameX + columns.nameWidth)
            return { index, Spot::name };

        return { index, Spot::none };
    }

    void ExportPage::CueResultList::mouseMove (const juce::MouseEvent& e)
    {
        // Hover is tracked per cell: only the name or the chip of the row under the mouse.
        const auto hit = hitTestRow (e.getPosition());
        const int nameRow = hit.spot == Spot::name ? hit.row : -1;
        const int trimRow = hit.spot == Spot::chip ? hit.row : -1;

        // Repaints only when the hovered cell changes, so moving within one cell draws nothing.
        if (nameRow != hoverNameRow || trimRow != hoverTrimRow)
        {
            hoverNameRow = nameRow;
            hoverTrimRow = trimRow;
            repaint();
        }

        // The pointing hand shows over every clickable spot, the include box included.
        setMouseCursor (hit.spot != Spot::none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    void ExportPage::CueResultList::mouseExit (const juce::MouseEvent&)
    {
        // Both hovers are cleared so that no underline or chip shade is left behind.
        hoverNameRow = -1;
        hoverTrimRow = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }

    void ExportPage::CueResultList::mouseDown (const juce::MouseEvent& e)
    {
        const auto hit = hitTestRow (e.getPosition());

        if (hit.spot == Spot::include)
        {
            finishEdit (true);

            // The commit may have changed the rows; the click goes to the row it landed on.
            if (! juce::isPositiveAndBelow (hit.row, (int) rows.size()))
                return;

            auto& row = rows[(size_t) hit.row];
            // The tick flips at once and the owner is told the new state.
            row.included = ! row.included;
            repaint();

            if (onIncludedChanged)
                onIncludedChanged (row.cueId, row.included);

            return;
        }

        if (hit.spot == Spot::chip)
        {
            // The chip opens the menu, and showTrimMenu commits any open edit itself.
            showTrimMenu (hit.row);
            return;
        }

        // A click anywhere else commits the edit; a click on a name then opens the editor over
        // that name.
        finishEdit (true);

        if (hit.spot == Spot::name)
            beginEdit (hit.row, EditMode::name);
    }

    juce::String ExportPage::CueResultList::getTooltip()
    {
        // The tooltip depends on where the mouse is in the list.
        return tooltipAt (getMouseXYRelative());
    }

    juce::String ExportPage::CueResultList::tooltipAt (juce::Point<int> position) const
    {
        const juce::String help (
            "Untick a cue and it stays in the session, named and assigned, but is not written this time.\n\n"
            "Click a name to type a new one - the name is the {cue} token in every file the cue writes.\n\n"
            "The figure on the right is the silence the analysis found at the start of the cue. Click it to choose how "
            "much of that to cut - all of it, all but a tenth of a second, an amount you type, or the same for every "
            "cue at once.\n\n"
            "Whatever you choose is applied to the stems, the full mix and every alternative mix alike, at a zero "
            "crossing and with a short fade, so the delivery still adds up.");

        // A name too long for its cell heads the help whole.
        const auto hit = hitTestRow (position);

        // The help text is the same everywhere except over a name.
        if (hit.spot != Spot::name)
            return help;

        const auto& name = rows[(size_t) hit.row].name;
        // The visible name width is the column's width, cut off at the list's right edge: in a 300
        // px list, a name cell at x 40 that is 400 px wide shows 260 px.
        const int shown = juce::jmax (0, juce::jmin (columns.nameWidth, getWidth() - nameX));
        return bodyFont().getStringWidthFloat (name) > (float) shown ? name + "\n\n" + help : help;
    }

    void ExportPage::CueResultList::resized()
    {
        // Column widths depend on the list's width, so they are recomputed on every resize.
        layOutColumns();
    }

    const std::array<juce::String, ExportPage::CueResultList::figureCount>& ExportPage::CueResultList::figureCaptions()
    {
        // The order here must match the order of figureTexts, which fills the same columns.
        static const std::array<juce::String, figureCount> captions { "Duration", "Peak", "Gain", "Assigned stems",
                                                                      "Empty stems" };
        return captions;
    }

    std::array<juce::String, ExportPage::CueResultList::figureCount> ExportPage::CueResultList::figureTexts (const Row& row)
    {
        // A row not yet analysed gets empty texts, so its cells stay blank and add no width in
        // layOutColumns.
        if (! row.analysed)
            return {};

        return { formatDuration (row.durationSeconds), decibelText (row.peakDb), decibelText (row.gainDb),
                 juce::String (row.assignedStems), row.emptyStems > 0 ? juce::String (row.emptyStems) : juce::String() };
    }

    void ExportPage::CueResultList::layOutColumns()
    {
        // A figure column is as wide as its caption and its texts; the name has the start of
        // its texts before anything, then the figures their texts, then the figures their
        // captions, then the name the rest of its texts. The name takes what is left over.
        enum Turn { leftOver, nameRest, captions };
        const auto captionsFont = captionFont().boldened();
        const auto cellFont = bodyFont();

        // The name column is never narrower than its "Cue" caption.
        int widestName = textWidth (captionsFont, "Cue");
        std::array<int, figureCount> widestFigure {};

        for (const auto& row : rows)
        {
            widestName = juce::jmax (widestName, textWidth (cellFont, row.name));
            const auto texts = figureTexts (row);

            for (size_t i = 0; i < texts.size(); ++i)
                if (texts[i].isNotEmpty())
                    widestFigure[i] = juce::jmax (widestFigure[i], textWidth (cellFont, texts[i]) + figureMargins);
        }

        const int start = juce::jmin (widestName, nameStart);
        // Item 0 is the start of the name up to nameStart, item 1 the rest of the widest name, and
        // item 2 spare width as wide as the list. A widest name of 220 px gives 150 and 70.
        std::vector<SqueezableWidth> items {
            { start, start, leftOver },
            { widestName - start, 0, nameRest },
            { getWidth(), 0, leftOver }
        };

        for (size_t i = 0; i < (size_t) figureCount; ++i)
        {
            const int caption = textWidth (captionsFont, figureCaptions()[i]) + figureMargins;
            items.push_back ({ widestFigure[i], widestFigure[i], leftOver });
            // Each figure adds two items: its widest text, then how much wider its caption is than
            // that text, or 0.
            items.push_back ({ juce::jmax (0, caption - widestFigure[i]), 0, captions });
        }

        // The width no squeeze can take: the margin before the name, the gap after it, the chip,
        // and the gap after the chip.
        const int fixed = nameX + nameGap + chipWidth + chipGap;
        const auto widths = squeezeWidths (items, getWidth() - fixed);

        // The name column is the sum of its three items, so it takes whatever width is left over.
        // The chip follows after nameGap, and the figures sit side by side after chipGap.
        columns.nameWidth = widths[0] + widths[1] + widths[2];
        columns.chipX = nameX + columns.nameWidth + nameGap;
        int x = columns.chipX + chipWidth + chipGap;

        for (size_t i = 0; i < (size_t) figureCount; ++i)
        {
            columns.figureX[i] = x;
            // Items 3 and 4 belong to the first figure, 5 and 6 to the second, and so on.
            columns.figureWidth[i] = widths[3 + 2 * i] + widths[4 + 2 * i];
            x += columns.figureWidth[i];
        }

        // An open editor is moved along with its cell.
        if (editor.isVisible() && juce::isPositiveAndBelow (editRow, (int) rows.size()))
            placeEditor();

        repaint();
    }

    //==============================================================================
    void ExportPage::CueResultList::paint (juce::Graphics& g)
    {
        const int width = getWidth();
        // Limits a cell to what fits before the right edge and never goes below 0: a 100 px cell
        // at x 250 in a 300 px list draws 50 px.
        const auto clipped = [width] (int x, int w) { return juce::jmax (0, juce::jmin (w, width - x)); };

        g.setFont (captionFont());

        // A refusal sentence takes the place of the hint line.
        if (message.isNotEmpty())
        {
            g.setColour (colours::bad);
            g.drawText (message, 0, 0, width, 20, juce::Justification::centredLeft, true);
        }
        else
        {
            g.setColour (colours::textSecondary);
            g.drawText ("Untick a cue to leave it out. Click its name to rename it, or the silence figure on the right "
                        "to cut the start off every file it writes.",
                        0, 0, width, 20, juce::Justification::centredLeft, true);
        }

        g.setColour (colours::raisedBackground);
        // The header band runs from y 28 to y 50, with a 1 px line at y 49 below it.
        g.fillRect (0, 28, width, 22);

        g.setFont (captionFont().boldened());
        g.setColour (colours::textSecondary);
        g.drawText ("Cue", nameX, 28, clipped (nameX, columns.nameWidth), 22, juce::Justification::centredLeft, true);
        g.drawText ("Leading silence", columns.chipX, 28, clipped (columns.chipX, chipWidth), 22,
                    juce::Justification::centredLeft, true);

        for (size_t i = 0; i < (size_t) figureCount; ++i)
        {
            // Captions and figure texts are inset by half the margins on each side, matching the
            // figureMargins that layOutColumns added to their widths.
            const int x = columns.figureX[i] + figureMargins / 2;
            g.drawText (figureCaptions()[i], x, 28, clipped (x, columns.figureWidth[i] - figureMargins), 22,
                        juce::Justification::centredLeft, true);
        }

        g.setColour (colours::subtleOutline);
        g.fillRect (0, 49, width, 1);

        const auto clip = g.getClipBounds();

        for (size_t i = 0; i < rows.size(); ++i)
        {
            const int top = rowTop ((int) i);

            // Rows wholly outside the clip are skipped, so repainting one row draws only that row.
            if (top > clip.getBottom() || top + rowHeight < clip.getY())
                continue;

            paintRow (g, (int) i, rows[i]);
        }
    }

    void ExportPage::CueResultList::paintRow (juce::Graphics& g, int index, const Row& row)
    {
        const int width = getWidth();
        const int top = rowTop (index);
        const bool on = row.included;
        const auto clipped = [width] (int x, int w) { return juce::jmax (0, juce::jmin (w, width - x)); };

        // Odd rows get a faint stripe.
        if (index % 2 == 1)
        {
            g.setColour (colours::raisedBackground.withAlpha (0.35f));
            g.fillRect (0, top, width, rowHeight);
        }

        // The include box is a check box like every other: the look's own box and tick.
        const float box = includeBoxSize;
        // The box sits at x 4 and is centred vertically in the row.
        getLookAndFeel().drawTickBox (g, *this, 4.0f, (float) top + ((float) rowHeight - box) / 2.0f, box, box, on,
                                      isEnabled(), false, false);

        if (row.hasProblem)
        {
            g.setColour (colours::bad.withAlpha (0.16f));
            // A problem row is tinted from x 22 to the right edge, behind the name, the chip and
            // the figures.
            g.fillRoundedRectangle (22.0f, (float) top + 1.0f, (float) juce::jmax (0, width - 22), 32.0f, 3.0f);
        }

        // The 4 px bar before the name takes the bad colour for a problem row and the good colour
        // otherwise.
        g.setColour (dimmed (row.hasProblem ? colours::bad : colours::good, on));
        g.fillRoundedRectangle (22.0f, (float) top + 3.0f, 4.0f, 28.0f, 2.0f);

        const auto nameColour = row.hasProblem ? colours::bad : colours::textPrimary;
        g.setFont (bodyFont());
        g.setColour (dimmed (nameColour, on));
        g.drawText (row.name, nameX, top, clipped (nameX, columns.nameWidth), rowHeight, juce::Justification::centredLeft, true);

        if (hoverNameRow == index)
        {
            // The hover underline is as long as the name's text but no longer than its column.
            const int underline = juce::jmin (columns.nameWidth, (int) std::ceil (bodyFont().getStringWidthFloat (row.name)));
            g.setColour (nameColour.withAlpha (0.6f));
            g.fillRect (nameX, top + 30, clipped (nameX, underline), 1);
        }

        // The silence chip.
        const int chipX = columns.chipX;
        const auto chip = juce::Rectangle<float> ((float) chipX, (float) top + 3.0f, (float) clipped (chipX, chipWidth), 28.0f);
        // Any positive cut draws the chip's outline and text in the accent colour.
        const bool trimmed = row.trimSeconds > 0.0;
        // The hover shade shows only on an included row.
        g.setColour (dimmed (hoverTrimRow == index && on ? colours::controlHover : colours::controlBackground, on));
        g.fillRoundedRectangle (chip, 3.0f);
        g.setColour (dimmed (trimmed ? colours::accent : colours::outline, on));
        g.drawRoundedRectangle (chip, 3.0f, 1.0f);

        // A small downward chevron 7 px in from the chip's right edge marks it as a menu.
        const float cx = chip.getRight() - 7.0f;
        const float cy = (float) top + 17.0f;
        juce::Path chevron;
        chevron.startNewSubPath (cx - 3.0f, cy - 1.5f);
        chevron.lineTo (cx, cy + 2.0f);
        chevron.lineTo (cx + 3.0f, cy - 1.5f);
        g.setColour (dimmed (colours::textSecondary, on));
        g.strokePath (chevron, juce::PathStrokeType (1.2f));

        juce::String chipText ("no silence");

        // A set cut wins, then a noticed silence, then "no silence"; a row with no cut and 0.42 s
        // of silence reads "0.42 s silent".
        if (trimmed)
            chipText = "cut " + twoDecimals (row.trimSeconds) + " s";
        else if (row.leadingSilenceSeconds >= noticedSilence)
            chipText = twoDecimals (row.leadingSilenceSeconds) + " s silent";

        g.setFont (smallFont());
        g.setColour (dimmed (trimmed ? colours::accent : colours::textSecondary, on));
        // Right-justified text that ends 20 px before the chip's right edge, clear of the chevron.
        g.drawText (chipText, chipX + 6, top + 3, clipped (chipX + 6, chipWidth - 26), 28, juce::Justification::centredRight, true);

        // A row not yet analysed draws no figures.
        if (! row.analysed)
            return;

        const auto figures = figureTexts (row);
        g.setFont (bodyFont());
        g.setColour (dimmed (nameColour, on));

        for (size_t i = 0; i < (size_t) figureCount; ++i)
        {
            const int x = columns.figureX[i] + figureMargins / 2;
            g.drawText (figures[i], x, top, clipped (x, columns.figureWidth[i] - figureMargins), rowHeight,
                        juce::Justification::centredLeft, true);
        }
    }
}
