/*
 * Lists the session's tracks through `rows`, the ids shown in table order, which refreshRows
 * rebuilds from the session. sortImportTracks orders every id into sortedTrackIds only when a new
 * sort is asked for, filterImportRows narrows that order by the search text, and every cell,
 * tooltip and click turns its row number back into a Track through trackAtRow. Across rebuilds the
 * selection is kept by track id, and the `rebuilding` flag mutes selectedRowsChanged while rows
 * are swapped, so the shown track changes only when the user picks a row. updateStatusLine then
 * recounts the session to set the labels, the buttons, the cue column and the column widths.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "app/pages/import/ImportRows.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <set>

// The track table: rows, sorting, cells, tooltips, selection and the status line.
namespace korvid::ui
{
    namespace
    {
        // Leaves a 6-pixel margin on each side, clamped so narrow cells get an empty box: width
        // 100 gives x 6 and width 88, while width 8 gives width 0.
        juce::Rectangle<int> textBox (int width, int height)
        {
            return { 6, 0, juce::jmax (0, width - 12), juce::jmax (0, height) };
        }

        // Draws the preview column's placeholders, such as "unreadable" and "...", in the disabled
        // colour.
        void drawCentredNote (juce::Graphics& g, const juce::String& text, int width, int height)
        {
            g.setFont (tinyFont());
            g.setColour (colours::textDisabled);
            g.drawText (text, textBox (width, height), juce::Justification::centred, false);
        }
    }

    // Gives null for a row outside `rows`, such as the -1 that getLastRowSelected returns when
    // nothing is selected, and otherwise gives whatever the session finds for that row's id. Every
    // caller checks for null before using the result.
    const Track* ImportPage::trackAtRow (int rowNumber) const
    {
        if (! juce::isPositiveAndBelow (rowNumber, (int) rows.size()))
            return nullptr;

        return appState.session.findTrack (rows[(size_t) rowNumber]);
    }

    // Falls back to the unassigned colour when the track has no stem id or when the preset's
    // schema no longer holds that stem.
    juce::Colour ImportPage::stemColourFor (const Track& track) const
    {
        if (track.stemId.isNotEmpty())
            if (const auto* stem = appState.session.getPreset().schema.findStem (track.stemId))
                return juce::Colour (stem->colour);

        return colours::unassigned;
    }

    // Rows whose track can no longer be found are skipped, so the list can be shorter than the
    // table's selection.
    juce::StringArray ImportPage::getSelectedTrackIds() const
    {
        juce::StringArray ids;
        const auto selected = trackTable.getSelectedRows();

        for (int i = 0; i < selected.size(); ++i)
            if (const auto* track = trackAtRow (selected[i]))
                ids.add (track->id);

        return ids;
    }

    // Ids that are not listed at present, for example hidden by the search, are dropped, and
    // duplicate ids count once. The notification makes selectedRowsChanged run, so the shown track
    // follows the new selection.
    void ImportPage::selectTracks (const juce::StringArray& trackIds)
    {
        const std::set<juce::String> wanted (trackIds.begin(), trackIds.end());
        juce::SparseSet<int> selection;

        for (int row = 0; row < (int) rows.size(); ++row)
            if (wanted.count (rows[(size_t) row]) > 0)
                selection.addRange ({ row, row + 1 });

        trackTable.setSelectedRows (selection, juce::sendNotification);
    }

    //==============================================================================
    void ImportPage::rebuildRows()
    {
        // A full rebuild: sorts again and remeasures every column.
        refreshRows (true, Remeasure::all);
    }

    // With sortAgain false the previous sortedTrackIds are reused, and only the filter runs again.
    void ImportPage::refreshRows (bool sortAgain, Remeasure measureColumns)
    {
        if (sortAgain)
            sortedTrackIds = sortImportTracks (appState.session, sortColumnId, sortForwards);

        auto newRows = filterImportRows (appState.session, sortedTrackIds, searchField.getText());

        // The same rows in the same order: the cells only need painting again.
        if (newRows == rows)
        {
            trackTable.repaint();
            updateStatusLine (measureColumns);
            return;
        }

        // The selection belongs to tracks, not to row numbers: rows move with every sort,
        // filter and assignment, and what was picked must stay picked.
        const auto selectedList = getSelectedTrackIds();
        // Ids are gathered before `rows` is replaced, because after that trackAtRow would read row
        // numbers against the new list.
        const std::set<juce::String> selectedIds (selectedList.begin(), selectedList.end());
        // The last selected row is the anchor of the selection, and its id is kept so the anchor
        // can be put back wherever that track lands.
        const auto* anchor = trackAtRow (trackTable.getLastRowSelected());
        const auto anchorId = anchor != nullptr ? anchor->id : juce::String();

        rows = std::move (newRows);

        juce::SparseSet<int> selection;
        // Stays -1 when the anchor's track is no longer listed.
        int anchorRow = -1;

        for (int row = 0; row < (int) rows.size(); ++row)
        {
            if (selectedIds.count (rows[(size_t) row]) > 0)
                selection.addRange ({ row, row + 1 });

            if (rows[(size_t) row] == anchorId)
                anchorRow = row;
        }

        {
            // While this is set, selectedRowsChanged returns at once, so putting the rows and the
            // selection back does not reload the shown track. The flag is restored when the block
            // ends.
            const juce::ScopedValueSetter<bool> quiet (rebuilding, true);
            trackTable.updateContent();
            trackTable.setSelectedRows (selection, juce::dontSendNotification);

            // Adds the anchor to the selection without scrolling and without clearing the other
            // rows, which makes it the last selected row once more.
            if (anchorRow >= 0)
                trackTable.selectRow (anchorRow, true, false);
        }

        trackTable.repaint();
        updateStatusLine (measureColumns);

        // A shown track that is still in the session but no longer listed gives up the
        // panel to what remains selected; a removed one stays shown.
        if (anchorId.isNotEmpty() && anchorRow < 0 && appState.session.findTrack (anchorId) != nullptr)
            selectedRowsChanged (trackTable.getLastRowSelected());
    }

    // Sorting only reorders the rows, so the column widths are left as they are.
    void ImportPage::sortOrderChanged (int newSortColumnId, bool isForwards)
    {
        sortColumnId = newSortColumnId;
        sortForwards = isForwards;
        refreshRows (true, Remeasure::none);
    }

    // The form without an argument remeasures every column.
    void ImportPage::updateStatusLine()
    {
        updateStatusLine (Remeasure::all);
    }

    void ImportPage::updateStatusLine (Remeasure measureColumns)
    {
        // The counts cover the whole session, while rows.size() is the number left after the
        // search, and both go into the status text.
        const auto counts = countImportTracks (appState.session);
        auto status = importStatusText (counts, (int) rows.size());

        // A project on its way says so where the list is: in place of the empty list's hint,
        // or before the counts of the list it is about to replace.
        const auto opening = appState.isOpeningProject() ? projectOpeningText (appState.fileBeingOpened()) : juce::String();

        // For example, the opening text, three spaces, then the usual counts.
        if (opening.isNotEmpty() && counts.tracks > 0)
            status = opening + "   " + status;

        statusLabel.setText (status, juce::dontSendNotification);
        // While a project opens, the hint shows that progress instead of the drop hint. The hint
        // is visible only while the session holds no tracks.
        dropHintLabel.setText (opening.isNotEmpty() ? opening : juce::String (dropHint), juce::dontSendNotification);
        dropHintLabel.setVisible (counts.tracks == 0);
        removeButton.setEnabled (counts.tracks > 0);
        // What the project keeps aside goes with the list, even a list left empty by the open.
        const bool keepsAside = ! appState.session.getKeptProjectPart().isEmpty();
        // Clearing stays possible with no tracks when the project still keeps a part aside.
        clearButton.setEnabled (counts.tracks > 0 || keepsAside);
        clearButton.setTooltip (keepsAside ? "Empty the track list, and let go of what the project keeps aside."
                                           : "Empty the track list.");
        // The cue column appears only when counts.cuesWithTracks is above one.
        trackTable.getHeader().setColumnVisible (importColumn::cue, counts.cuesWithTracks > 1);

        autoSizeColumns (measureColumns);
    }

    //==============================================================================
    int ImportPage::getNumRows()
    {
        return (int) rows.size();
    }

    void ImportPage::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
    {
        // A selected row gets the accent tint; odd rows get a faint stripe, and even rows keep the
        // table's own background.
        if (rowIsSelected)
            g.fillAll (colours::accent.withAlpha (0.25f));
        else if (rowNumber % 2 == 1)
            g.fillAll (colours::raisedBackground.withAlpha (0.35f));
    }

    void ImportPage::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
    {
        // A row whose track has gone paints nothing.
        const auto* track = trackAtRow (rowNumber);

        if (track == nullptr)
            return;

        // Unusable tracks are drawn in the error colour in every column that uses this colour.
        const bool usable = track->isUsable();
        const auto box = textBox (width, height);
        g.setFont (bodyFont());
        g.setColour (usable ? colours::textPrimary : colours::bad);

        switch (columnId)
        {
            case importColumn::file:
                g.drawText (track->file.getFileName(), box, juce::Justification::centredLeft, true);
                break;

            case importColumn::preview:
            {
                if (! usable)
                {
                    drawCentredNote (g, "unreadable", width, height);
                    break;
                }

                // The waveform is requested by the file's full path. While nothing is cached, or
                // the cache holds no minima, "..." is drawn instead.
                const auto* cached = appState.waveforms.request (track->file.getFullPathName());

                if (cached == nullptr || cached->minima.empty())
                {
                    drawCentredNote (g, "...", width, height);
                    break;
                }

                // The waveform is inset 6 pixels at each side and 4 at the top and bottom, with
                // the sizes clamped at zero.
                const juce::Rectangle<float> area (6.0f, 4.0f, (float) juce::jmax (0, width - 12),
                                                   (float) juce::jmax (0, height - 8));
                // Drawn in the stem's colour, so an assigned track's preview matches its stem
                // swatch.
                WaveformView::drawMiniWaveform (g, area, *cached, stemColourFor (*track), true, 0.0, 1.0, 0.0, 1.0);
                break;
            }

            case importColumn::cue:
            {
                const auto* cue = appState.session.findCue (track->cueId);
                g.setColour (colours::textSecondary);
                // A track without a known cue shows "-".
                g.drawText (cue != nullptr ? cue->name : juce::String ("-"), box, juce::Justification::centredLeft, true);
                break;
            }

            case importColumn::format:
                g.drawText (track->info.formatName, box, juce::Justification::centredLeft, true);
                break;

            case importColumn::duration:
                g.drawText (track->info.durationText(), box, juce::Justification::centredRight, true);
                break;

            case importColumn::rate:
                g.drawText (track->info.sampleRateText(), box, juce::Justification::centredRight, true);
                break;

            case importColumn::depth:
                g.drawText (track->info.bitDepthText(), box, juce::Justification::centredRight, true);
                break;

            case importColumn::channels:
                g.drawText (track->info.channelsText(), box, juce::Justification::centredRight, true);
                break;

            case importColumn::stem:
            {
                // A missing stem id and an id the schema no longer knows are both shown as "-".
                const auto* stem = track->stemId.isEmpty() ? nullptr
                                                           : appState.session.getPreset().schema.findStem (track->stemId);

                if (stem == nullptr)
                {
                    g.setColour (colours::textDisabled);
                    g.drawText ("-", box, juce::Justification::centredLeft, true);
                    break;
                }

                g.setColour (juce::Colour (stem->colour));
                // A 10-pixel colour swatch at x 6, inset 8 pixels at the top and bottom, with the
                // name starting at x 22 beside it.
                g.fillRoundedRectangle (6.0f, 8.0f, 10.0f, (float) juce::jmax (0, height - 16), 2.0f);
                g.setColour (colours::textPrimary);
                g.drawText (stem->displayName, juce::Rectangle<int> (22, 0, juce::jmax (0, width - 28), height),
                            juce::Justification::centredLeft, true);
                break;
            }

            case importColumn::status:
            {
                // The track being split is reported before anything else, even when it is
                // unusable.
                if (track->id == getSplittingTrackId())
                {
                    g.setColour (colours::accent);
                    g.drawText ("Splitting...", box, juce::Justification::centredLeft, true);
                    break;
                }

                if (! usable)
                {
                    g.setColour (colours::bad);
                    g.drawText (track->error, box, juce::Justification::centredLeft, true);
                    break;
                }

                const auto colour = confidenceColour (track->confidence);
                // The badge is statusBadgeWidth wide, but never wider than the cell less its
                // margins, and never below zero.
                const int pillWidth = juce::jmax (0, juce::jmin (width - 12, statusBadgeWidth));
                const juce::Rectangle<int> pill (6, 6, pillWidth, juce::jmax (0, height - 12));
                g.setColour (colour.withAlpha (0.22f));
                g.fillRoundedRectangle (pill.toFloat(), 3.0f);
                g.setColour (colour);
                g.setFont (captionFont());
                g.drawText (confidenceLabel (track->confidence), pill, juce::Justification::centred, true);

                g.setFont (bodyFont());
                g.setColour (colours::textSecondary);
                // The status words are drawn in their own area after the badge, in the secondary
                // colour.
                g.drawText (statusWordsOf (*track), statusWordsArea (width, height), juce::Justification::centredLeft, true);
                break;
            }

            default:
                break;
        }
    }

    juce::String ImportPage::getCellTooltip (int rowNumber, int columnId)
    {
        const auto* track = trackAtRow (rowNumber);

        if (track == nullptr)
            return {};

        switch (columnId)
        {
            case importColumn::file:
            case importColumn::preview:
            {
                // The full path, then one line for each note on the track.
                auto text = track->file.getFullPathName();

                for (const auto& note : track->notes)
                    text << "\n" << note;

                if (columnId == importColumn::preview)
                    text << "\nDouble-click to audition.";

                return text;
            }

            case importColumn::cue:
            {
                const auto* cue = appState.session.findCue (track->cueId);

                if (cue == nullptr)
                    return {};

                // The folder's path ends in the cue's name, unless the cue was renamed.
                const auto folder = "Cue folder: " + cue->folder.getFullPathName();
                // A cue named "Intro" in a folder named "Intro" shows only the folder line; a cue
                // that was renamed shows its name above the folder.
                return cue->name == cue->folder.getFileName() ? folder : cue->name + "\n" + folder;
            }

            case importColumn::stem:
            case importColumn::status:
                // As in the painted cell, a split in progress overrides the assignment reason.
                if (track->id == getSplittingTrackId())
                    return "This track is being split. Both parts take its place in the list when the split ends.";

                return track->reason + "\nRight-click to assign this to a stem.";

            default:
                return {};
        }
    }

    //==============================================================================
    void ImportPage::selectedRowsChanged (int lastRowSelected)
    {
        // Ignored while refreshRows restores the selection.
        if (rebuilding)
            return;

        const auto* track = trackAtRow (lastRowSelected);

        // A missing or unusable track clears the shown track rather than showing a file that
        // cannot be read.
        if (track != nullptr && track->isUsable())
            showTrack (track->file.getFullPathName(), track->id);
        else
            showTrack ({}, {});

        updateTransport();
    }

    void ImportPage::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
    {
        // Only popup-menu clicks are handled here. Right-clicking an unselected row selects that
        // row alone, so the menu acts on it, while right-clicking inside the selection keeps every
        // selected row for the menu.
        if (! e.mods.isPopupMenu())
            return;

        if (! trackTable.isRowSelected (rowNumber))
            trackTable.selectRow (rowNumber);

        showAssignMenu (e.getScreenPosition());
    }

    void ImportPage::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
    {
        // Unusable or missing tracks are ignored; otherwise the track is shown first, so
        // togglePlay acts on it.
        const auto* track = trackAtRow (rowNumber);

        if (track == nullptr || ! track->isUsable())
            return;

        showTrack (track->file.getFullPathName(), track->id);
        togglePlay();
    }

    void ImportPage::deleteKeyPressed (int)
    {
        removeSelectedTracks();
    }
}
