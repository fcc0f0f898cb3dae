/*
 * Shows the delivered files of a report as a sortable table, and renames files in place from the
 * file column. The report's own order is kept in reportOrderRows, and rows holds that order
 * re-sorted by the header's column. Each sort or refresh rebuilds rows from the report order, and
 * a running rename is cancelled or followed to its file by path. A rename ends through
 * finishRename, from Return, Escape, Tab, focus loss or scrolling. It trims the text, drops a
 * repeated extension and passes the new base name to onRenameRequested. Row choice and reordering
 * are reported through onRowChosen and onRowsReordered.
 */
#include "app/pages/report/ReportPage.h"

#include "core/report/FileKind.h"
#include "ui/FocusReturn.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/WaveformView.h"

#include <algorithm>
#include <cmath>

// The delivered-files table: columns, sorting, cells, choosing rows and renaming in place.
namespace korvid::ui
{
    namespace
    {
        // Rows without a file path are drawn at half alpha.
        juce::Colour dimmedUnlessFile (juce::Colour colour, const ReportPage::DeliveryRow& row)
        {
            return row.path.isEmpty() ? colour.withMultipliedAlpha (0.5f) : colour;
        }
    }

    ReportPage::DeliveryTable::DeliveryTable()
    {
        addAndMakeVisible (table);
        addChildComponent (renameEditor);

        table.setModel (this);
        table.setRowHeight (rowHeight);
        // Vertical scrolling only; the columns are fitted to the width instead.
        table.getViewport()->setScrollBarsShown (true, false);
        // Scrolling is watched so that a rename commits when the list is scrolled away from the
        // edited cell.
        table.getVerticalScrollBar().addListener (this);

        addColumns();

        // Half a pixel above the body font: at 14.5 px (or centred) the editor loses the
        // underscores file names are full of.
        renameEditor.setFont (bodyFont().withHeight (15.0f));
        renameEditor.setBorder ({ 1, 4, 1, 4 });
        // The key listener lets Tab in the editor move the rename to the next file.
        renameEditor.addKeyListener (this);
        renameEditor.onReturnKey = [this] { finishRename (true); };
        renameEditor.onEscapeKey = [this] { finishRename (false); };
        renameEditor.onFocusLost = [this] { editorFocusLost(); };
    }

    ReportPage::DeliveryTable::~DeliveryTable()
    {
        // Each listener is removed and the model cleared before the members go.
        table.getVerticalScrollBar().removeListener (this);
        table.getHeader().removeListener (this);
        renameEditor.removeKeyListener (this);
        table.setModel (nullptr);
    }

    void ReportPage::DeliveryTable::resized()
    {
        table.setBounds (getLocalBounds());

        // Columns are refitted only when the visible content width differs from fittedWidth.
        if (table.getVisibleContentWidth() != fittedWidth)
            fitColumns();

        if (renameEditor.isVisible())
            placeRenameEditor();
    }

    void ReportPage::DeliveryTable::placeRenameEditor()
    {
        // The cell is moved into this component's coordinates and inset by 1 px top and bottom.
        const auto cell = table.getCellPosition (fileColumn, editingRow, true).translated (table.getX(), table.getY() + 1);
        renameEditor.setBounds (cell.withHeight (juce::jmax (0, cell.getHeight() - 2)));
    }

    //==============================================================================
    void ReportPage::DeliveryTable::setRows (std::vector<DeliveryRow>&& newRows)
    {
        // New rows end any rename unsaved, because its row may no longer exist.
        finishRename (false);
        rows = std::move (newRows);
        // A copy in report order, from which every sort starts.
        reportOrderRows = rows;
        // The playhead is cleared until setPlayhead names a file in the new rows.
        playingPath.clear();
        playFraction = -1.0;

        // The header's own notice of this arrives later and finds the order already applied.
        sortColumn = 0;
        sortForwards = true;
        table.getHeader().setSortColumnId (0, true);

        table.updateContent();
        fitColumns();
        table.deselectAllRows();
        repaint();
    }

    void ReportPage::DeliveryTable::updateRows (std::vector<DeliveryRow>&& newRows)
    {
        // Unlike setRows, the current sort is kept and applied to the new rows.
        reportOrderRows = std::move (newRows);
        applySort();

        if (renameEditor.isVisible())
        {
            // The rename follows its file by path to its new row, and is cancelled if the file is
            // no longer listed.
            editingRow = rowOfPath (editingPath);

            if (editingRow < 0)
                finishRename (false);
        }

        table.updateContent();
        fitColumns();
        table.deselectAllRows();
        repaint();

        if (onRowsReordered)
            onRowsReordered();
    }

    void ReportPage::DeliveryTable::applySort()
    {
        // Column 0 means report order, so rows are just the report copy.
        rows = reportOrderRows;

        if (sortColumn == 0)
            return;

        const int direction = sortForwards ? 1 : -1;
        // A stable sort keeps equal rows in report order. The direction flips the comparison:
        // compareRows giving -1 sorts a first going forwards but not backwards.
        std::stable_sort (rows.begin(), rows.end(), [this, direction] (const DeliveryRow& a, const DeliveryRow& b)
        {
            return direction * compareRows (a, b, sortColumn) < 0;
        });
    }

    void ReportPage::DeliveryTable::sortOrderChanged (int newSortColumnId, bool isForwards)
    {
        // A notice repeating the current sort, such as the header's echo after setRows, does no
        // work.
        if (newSortColumnId == sortColumn && isForwards == sortForwards)
            return;

        sortColumn = newSortColumnId;
        sortForwards = isForwards;
        applySort();
        // After a resort editingRow would point at another file, so the rename is cancelled.
        finishRename (false);
        table.updateContent();
        repaint();

        if (onRowsReordered)
            onRowsReordered();
    }

    ReportPage::DeliveryRow* ReportPage::DeliveryTable::rowAt (int row)
    {
        // isPositiveAndBelow rejects negative and too-large rows alike, so callers get null for
        // both.
        return juce::isPositiveAndBelow (row, (int) rows.size()) ? &rows[(size_t) row] : nullptr;
    }

    const ReportPage::DeliveryRow* ReportPage::DeliveryTable::rowAt (int row) const
    {
        return juce::isPositiveAndBelow (row, (int) rows.size()) ? &rows[(size_t) row] : nullptr;
    }

    int ReportPage::DeliveryTable::firstRowWithFile() const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].path.isNotEmpty())
                return (int) i;

        return -1;
    }

    int ReportPage::DeliveryTable::rowOfPath (const juce::String& path) const
    {
        // An empty path returns -1, so rows without a file are never matched.
        if (path.isEmpty())
            return -1;

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].path == path)
                return (int) i;

        return -1;
    }

    void ReportPage::DeliveryTable::selectOnly (int row)
    {
        if (rowAt (row) != nullptr)
            table.selectRow (row, false, true);
    }

    void ReportPage::DeliveryTable::setPlayhead (const juce::String& path, double fraction)
    {
        // Repaints only when the file changes or the position moves by at least 0.002 of its
        // length.
        if (path == playingPath && std::abs (fraction - playFraction) < 0.002)
            return;

        playingPath = path;
        playFraction = fraction;
        table.repaint();
    }

    //==============================================================================
    int ReportPage::DeliveryTable::getNumRows()
    {
        return (int) rows.size();
    }

    void ReportPage::DeliveryTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
    {
        if (rowIsSelected)
            g.fillAll (colours::accent.withAlpha (0.25f));
        else if (rowNumber % 2 == 1)
            g.fillAll (colours::raisedBackground.withAlpha (0.35f));
    }

    void ReportPage::DeliveryTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
    {
        const auto* row = rowAt (rowNumber);

        if (row == nullptr)
            return;

        g.setColour (colours::outline.withAlpha (0.6f));
        // A 1 px divider at each cell's right edge.
        g.fillRect (width - 1, 2, 1, juce::jmax (0, height - 4));

        const auto kindColour = juce::Colour (fileKindColours (static_cast<FileKind> (row->kind)).top);
        // 6 px side margins, which the playhead position below also assumes.
        const juce::Rectangle<int> area (6, 2, juce::jmax (0, width - 12), juce::jmax (0, height - 4));
        g.setFont (bodyFont());

        // Every text comes cut to its cell already, with its ellipsis (shownCellText).
        const auto drawText = [&] (const juce::String& text, juce::Colour colour, juce::Justification justification)
        {
            g.setColour (colour);
            g.drawText (text, area, justification, false);
        };

        switch (columnId)
        {
            case fileColumn:
                drawText (shownCellText (rowNumber, columnId),
                          dimmedUnlessFile (row->problem ? colours::bad : colours::textPrimary, *row),
                          juce::Justification::centredLeft);
                break;

            case previewColumn:
                // A row with no overview data shows a dash instead of a waveform.
                if (row->overview.minima.empty())
                {
                    g.setFont (tinyFont());
                    drawText ("-", colours::textDisabled, juce::Justification::centred);
                    break;
                }

                WaveformView::drawMiniWaveform (g, area.toFloat(), row->overview, kindColour, true, 0.0, 1.0, 0.0, 1.0);

                if (row->path == playingPath && playFraction >= 0.0)
                {
                    g.setColour (colours::textPrimary.withAlpha (0.8f));
                    // x = 6 + fraction × (width - 12). For example, width 112 and fraction 0.5
                    // give 56.
                    g.fillRect ((float) (6.0 + playFraction * (width - 12)), 2.0f, 1.0f, (float) juce::jmax (0, height - 4));
                }
                break;

            case kindColumn:
                drawText (shownCellText (rowNumber, columnId), dimmedUnlessFile (kindColour, *row),
                          juce::Justification::centredLeft);
                break;

            case tracksColumn:
            case peakColumn:
            case lengthColumn:
            case sizeColumn:
                drawText (shownCellText (rowNumber, columnId), dimmedUnlessFile (colours::textSecondary, *row),
                          juce::Justification::centredRight);
                break;

            case formatColumn:
                drawText (shownCellText (rowNumber, columnId), dimmedUnlessFile (colours::textSecondary, *row),
                          juce::Justification::centredLeft);
                break;

            case statusColumn:
                drawText (shownCellText (rowNumber, columnId),
                          row->problem ? colours::bad : dimmedUnlessFile (colours::textSecondary, *row),
                          juce::Justification::centredLeft);
                break;

            default:
                break;
        }
    }

    void ReportPage::DeliveryTable::cellClicked (int rowNumber, int, const juce::MouseEvent&)
    {
        // A single click reports the row with false; a double click outside a file name reports it
        // with true.
        if (onRowChosen)
            onRowChosen (rowNumber, false);
    }

    void ReportPage::DeliveryTable::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
    {
        const auto* row = rowAt (rowNumber);

        // Double-clicking a file name starts a rename instead of choosing the row.
        if (columnId == fileColumn && row != nullptr && row->path.isNotEmpty())
        {
            beginRename (rowNumber);
            return;
        }

        if (onRowChosen)
            onRowChosen (rowNumber, true);
    }

    //==============================================================================
    void ReportPage::DeliveryTable::beginRename (int row)
    {
        // Any rename still open is committed first.
        finishRename (true);

        const auto* target = rowAt (row);

        if (target == nullptr || target->path.isEmpty())
            return;

        editingRow = row;
        editingPath = target->path;
        renameEditor.setText (juce::File (target->path).getFileNameWithoutExtension(), false);

        placeRenameEditor();
        // The scroll position is taken after the editor is placed, as the point scrollBarMoved
        // compares against.
        renameScrollStart = table.getVerticalScrollBar().getCurrentRangeStart();

        renameEditor.setVisible (true);
        renameEditor.toFront (false);
        renameEditor.grabKeyboardFocus();
        renameEditor.selectAll();
    }

    bool ReportPage::DeliveryTable::finishRename (bool commit)
    {
        // With no rename open there is nothing to refuse, so the result is true.
        if (! renameEditor.isVisible())
            return true;

        auto text = renameEditor.getText().trim();
        const int row = editingRow;
        // State is cleared and the editor hidden before onRenameRequested runs, so a re-entrant
        // finish returns at once.
        editingRow = -1;
        editingPath.clear();
        hideFieldKeepingKeys (renameEditor, table);

        const auto* target = rowAt (row);

        if (! commit || ! onRenameRequested || target == nullptr || target->path.isEmpty())
            return true;

        // A name typed with the file's own extension would otherwise end up with it twice.
        const juce::File file (target->path);
        const auto extension = file.getFileExtension();

        // For example, with ".wav", "Kick_01.WAV" becomes "Kick_01". A text of just ".wav" is
        // kept, because it is not longer than the extension.
        if (extension.isNotEmpty() && text.length() > extension.length() && text.endsWithIgnoreCase (extension))
            text = text.dropLastCharacters (extension.length()).trimEnd();

        // An empty or unchanged name requests nothing and counts as success.
        if (text.isEmpty() || text == file.getFileNameWithoutExtension())
            return true;

        // The callback's answer is returned, and Tab moves on only when it is true.
        return onRenameRequested (row, text);
    }

    bool ReportPage::DeliveryTable::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
    {
        // Only Tab typed in a visible rename editor is handled here; anything else goes on to
        // normal key handling.
        if (originatingComponent != &renameEditor || key.getKeyCode() != juce::KeyPress::tabKey
            || ! renameEditor.isVisible())
            return false;

        const int step = key.getModifiers().isShiftDown() ? -1 : 1;
        int next = editingRow + step;

        // Rows without files are skipped. For example, from row 1 with rows 2 and 3 blank, Tab
        // goes to row 4.
        while (rowAt (next) != nullptr && rowAt (next)->path.isEmpty())
            next += step;

        // Past the first or last file, Tab is left to normal focus handling and the rename stays
        // open.
        if (rowAt (next) == nullptr)
            return false;

        // The rename may move rows about (a refresh, a sort by name): the next file is
        // remembered by its path and found again where it is then.
        const auto nextPath = rowAt (next)->path;

        if (finishRename (true))
        {
            // The next rename is posted to the message thread, so the current rename's effects run
            // before the row is looked up.
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<DeliveryTable> (this), nextPath]
            {
                if (safeThis == nullptr)
                    return;

                const int row = safeThis->rowOfPath (nextPath);

                if (row < 0)
                    return;

                safeThis->selectOnly (row);
                safeThis->beginRename (row);
            });
        }

        return true;
    }

    void ReportPage::DeliveryTable::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
    {
        // The list also reports moves it made itself (layout, scrolling a row into view
        // when the rename began); only a real move away from the edited cell commits.
        if (renameEditor.isVisible() && std::abs (newRangeStart - renameScrollStart) > 0.5)
            finishRename (true);
    }

    void ReportPage::DeliveryTable::editorFocusLost()
    {
        // Focus loss arrives as a posted message, possibly after the next rename began.
        if (renameEditor.isVisible() && ! renameEditor.hasKeyboardFocus (true))
            finishRename (true);
    }
}
