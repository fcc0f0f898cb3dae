/*
 * Runs the stem list of the preset page: drawing rows, hit-testing clicks, drag-and-drop
 * reordering, inline renaming, the context menu and the colour chooser. Each row is split by
 * layoutStemRow into an optional audition strip, a name area and scrolled submix columns. Painting
 * and click handling both call it, so they always agree on where each part is. Every change
 * follows one pattern: copy the session's preset, change the copy, hand it back with updatePreset,
 * then refresh the list and editor through markDirty. Stems are tracked by id across these steps,
 * so a change that is still waiting is dropped if its stem or preset has gone.
 */
#include "app/pages/preset/PresetPage.h"

#include "app/AppState.h"
#include "app/pages/preset/PresetDrawing.h"
#include "ui/FocusReturn.h"
#include "ui/Fonts.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/CallOutInWindow.h"

namespace korvid::ui
{
    //==============================================================================
    // Row geometry, shared with the mix heading.

    PresetPage::StemRowLayout PresetPage::layoutStemRow (juce::Rectangle<int> rect, int mixCount, int scrollOffset,
                                                         bool showAudition, int columnWidth) const
    {
        // Example: a 400 px row with the audition strip gives it 22 px. With no submixes the name
        // takes the other 378 px; otherwise the name takes up to stemNamePartWidth and the mix
        // area gets the rest.
        StemRowLayout layout;
        auto rest = rect;
        // When the strip is hidden it stays as a zero-width rectangle at the row's left edge, so
        // its x and height remain meaningful; click handling checks its width before hit-testing
        // it.
        layout.auditionArea = showAudition ? rest.removeFromLeft (juce::jmin (rect.getWidth(), 22))
                                           : juce::Rectangle<int> (rect.getX(), rect.getY(), 0, rect.getHeight());
        layout.nameArea = mixCount == 0 ? rest : rest.removeFromLeft (juce::jmin (rest.getWidth(), stemNamePartWidth));
        layout.mixArea = rest;

        // Columns start at the mix area's x, shifted left by the scroll offset. For example, with
        // x 222, width 40 and offset 30, column 1 starts at 232. Columns may reach outside the mix
        // area, which painting clips.
        for (int i = 0; i < mixCount; ++i)
            layout.mixColumns.push_back ({ layout.mixArea.getX() + i * columnWidth - scrollOffset, layout.mixArea.getY(),
                                           columnWidth, layout.mixArea.getHeight() });

        return layout;
    }

    //==============================================================================
    int PresetPage::StemListModel::getNumRows()
    {
        // The row count always comes from the session's current preset, so the list needs
        // updateContent after stems are added or removed.
        return (int) page->appState.session.getPreset().schema.stems.size();
    }

    void PresetPage::StemListModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool selected)
    {
        const auto& schema = page->appState.session.getPreset().schema;

        // The list can ask for rows that no longer exist while the preset changes, so out-of-range
        // rows paint nothing.
        if (rowNumber < 0 || rowNumber >= (int) schema.stems.size())
            return;

        const auto& stem = schema.stems[(size_t) rowNumber];

        if (selected)
            g.fillAll (colours::accent.withAlpha (0.25f));

        // The audition strip appears only while tickCueId is set.
        const bool showAudition = page->tickCueId.isNotEmpty();
        const auto layout = page->layoutStemRow ({ 0, 0, width, height }, (int) schema.submixes.size(),
                                                 page->mixScrollOffset, showAudition, page->mixColumnWidth);

        {
            // Clipping to the mix area keeps scrolled columns from painting over the name and
            // audition areas.
            const juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (layout.mixArea);

            for (size_t i = 0; i < layout.mixColumns.size(); ++i)
            {
                const auto column = layout.mixColumns[i];
                g.setColour (colours::subtleOutline);
                g.fillRect (column.getX(), 2, 1, height - 4);
                // Column i stands for submixes[i]; layoutStemRow made exactly one column per
                // submix.
                drawTickBox (g, column, page->isSubmixMember (schema.submixes[i], stem));
            }
        }

        // Stems with no tracks in the cue get no play symbol, and clicking the empty strip still
        // calls auditionStem.
        if (showAudition && page->stemHasTracksInCue (stem.id))
        {
            // The symbol shows as playing while this stem's key is the preview's current key and
            // the preview is either playing or still loading.
            const bool playing = page->appState.preview.getCurrentKey() == page->stemAuditionKey (stem.id)
                              && (page->appState.preview.playing.load() || page->appState.preview.loading.load());
            drawPlaySymbol (g, layout.auditionArea, playing);
        }

        auto name = layout.nameArea;
        // A colour swatch of up to 6 px, then a 6 px gap, then up to 74 px on the right for the
        // short code; startInlineRename removes the same widths.
        const int swatchWidth = name.getWidth() < 1 ? 0 : juce::jmin (name.getWidth(), 6);
        const auto swatch = name.removeFromLeft (swatchWidth);
        g.setColour (juce::Colour (stem.colour));
        g.fillRoundedRectangle (juce::Rectangle<int> (swatch.getX(), swatch.getY() + 3, swatch.getWidth(),
                                                      juce::jmax (height - 6, 0)).toFloat(), 2.0f);
        name.removeFromLeft (juce::jmin (name.getWidth(), 6));
        const auto codeArea = name.removeFromRight (juce::jmin (name.getWidth(), 74));

        g.setFont (bodyFont());
        g.setColour (colours::textPrimary);
        // The index is padded to two digits, so index 7 is shown as "07  " followed by the name.
        g.drawText (juce::String (stem.index).paddedLeft ('0', 2) + "  " + stem.displayName, name,
                    juce::Justification::centredLeft, true);
        g.setColour (colours::textSecondary);
        g.drawText (stem.shortCode, codeArea, juce::Justification::centredRight, true);
    }

    void PresetPage::StemListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
    {
        // Right-clicks go to the menu before the row is checked; showStemContextMenu only selects
        // rows that are in range.
        if (e.mods.isPopupMenu())
        {
            page->showStemContextMenu (row);
            return;
        }

        const auto& schema = page->appState.session.getPreset().schema;

        if (row < 0 || row >= (int) schema.stems.size())
            return;

        // The layout is rebuilt from the list's visible row width and row height, matching the
        // rectangle the list paints into.
        const auto layout = page->layoutStemRow ({ 0, 0, page->stemList->getVisibleRowWidth(), page->stemList->getRowHeight() },
                                                 (int) schema.submixes.size(), page->mixScrollOffset,
                                                 page->tickCueId.isNotEmpty(), page->mixColumnWidth);

        // A click in the audition strip starts audition and does nothing else.
        if (page->tickCueId.isNotEmpty() && layout.auditionArea.getWidth() > 0
            && e.x >= layout.auditionArea.getX() && e.x < layout.auditionArea.getRight())
        {
            page->auditionStem (schema.stems[(size_t) row].id);
            return;
        }

        // Clicks in the name area stop here and leave selection to the ListBox itself.
        if (e.x < layout.mixArea.getX() || e.x >= layout.mixArea.getRight())
            return;

        for (size_t i = 0; i < layout.mixColumns.size(); ++i)
        {
            if (e.x >= layout.mixColumns[i].getX() && e.x < layout.mixColumns[i].getRight())
            {
                // Toggles membership of the stem at this row in the submix at column i.
                page->toggleSubmixMember (row, (int) i);
                return;
            }
        }
    }

    void PresetPage::StemListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
    {
        page->startInlineRename (row);
    }

    void PresetPage::StemListModel::backgroundClicked (const juce::MouseEvent& e)
    {
        if (e.mods.isPopupMenu())
            page->showStemContextMenu (-1);
    }

    void PresetPage::StemListModel::selectedRowsChanged (int)
    {
        // The pending edit belongs to the stem the editor still shows; committing it must
        // not reload the list, which would put the selection back on that stem.
        {
            const juce::ScopedValueSetter<bool> switching (page->switchingStem, true);
            page->commitStemEditor();
        }

        // This now runs for the newly selected stem; its id differs from selectedStemId, so
        // loadStemEditor also stops the debounce timer.
        page->loadStemEditor();
    }

    juce::var PresetPage::StemListModel::getDragSourceDescription (const juce::SparseSet<int>&)
    {
        // Only the first selected row is dragged. For row 3 the description is the prefix followed
        // by "3", which itemDropped parses back.
        const int first = page->stemList->getSelectedRow (0);

        if (first < 0)
            return {};

        return juce::String (stemDragPrefix) + juce::String (first);
    }

    //==============================================================================
    PresetPage::StemListBox::StemListBox (PresetPage& owner, juce::ListBoxModel* model)
        : juce::ListBox ("stems", model), page (owner)
    {
    }

    bool PresetPage::StemListBox::isInterestedInDragSource (const SourceDetails& details)
    {
        // Only drags whose description carries the stem prefix are accepted, so other drags show
        // no insertion line.
        return details.description.toString().startsWith (stemDragPrefix);
    }

    void PresetPage::StemListBox::itemDragEnter (const SourceDetails& details)
    {
        itemDragMove (details);
    }

    void PresetPage::StemListBox::itemDragMove (const SourceDetails& details)
    {
        // dropRow is an insertion index between rows, from 0 to the stem count, which
        // paintOverChildren draws as a line.
        dropRow = page.insertionRowAt (details.localPosition.y);
        repaint();
    }

    void PresetPage::StemListBox::itemDragExit (const SourceDetails&)
    {
        dropRow = -1;
        repaint();
    }

    void PresetPage::StemListBox::itemDropped (const SourceDetails& details)
    {
        // The row number after the prefix, as written by getDragSourceDescription.
        const int from = details.description.toString().fromFirstOccurrenceOf (stemDragPrefix, false, false).getIntValue();
        const int to = page.insertionRowAt (details.localPosition.y);
        dropRow = -1;
        repaint();
        // The indicator is cleared before the move, so it never stays after the list refreshes.
        page.moveStem (from, to);
    }

    void PresetPage::StemListBox::paintOverChildren (juce::Graphics& g)
    {
        juce::ListBox::paintOverChildren (g);

        if (dropRow < 0)
            return;

        const int v = getViewport() != nullptr ? getViewport()->getViewPositionY() : 0;
        // Example: dropRow 3, row height 24 and view offset 30 give 72 - 30 = 42. The value is
        // clamped to the component, then moved up 1, so the 2 px line sits on the row boundary.
        const int y = juce::jlimit (0, juce::jmax (0, getHeight() - 2), dropRow * getRowHeight() - v) - 1;
        g.setColour (colours::accent);
        g.fillRect (0, y, getWidth(), 2);
    }

    int PresetPage::insertionRowAt (int y) const
    {
        // The height is kept at 1 or more so the division below cannot be by zero.
        const int h = stemList->getRowHeight() < 2 ? 1 : stemList->getRowHeight();
        const int v = stemList->getViewport() != nullptr ? stemList->getViewport()->getViewPositionY() : 0;
        const int count = (int) appState.session.getPreset().schema.stems.size();
        // Adding half a row rounds to the nearest boundary. For example, y 50 with row height 24
        // gives (50 + 12) / 24 = 2, which inserts before row 2. The result is clamped so a drop
        // below the last row inserts at the end.
        return juce::jlimit (0, count, (y + v + h / 2) / h);
    }

    //==============================================================================
    const Stem* PresetPage::selectedStem() const
    {
        const auto& stems = appState.session.getPreset().schema.stems;
        const int row = stemList->getSelectedRow (0);
        // Only the first selected row counts; null when nothing is selected or the row is out of
        // range.
        return row >= 0 && row < (int) stems.size() ? &stems[(size_t) row] : nullptr;
    }

    juce::StringArray PresetPage::selectedStemIds() const
    {
        const auto& stems = appState.session.getPreset().schema.stems;
        juce::StringArray ids;

        // Ids follow the list's selection order, and rows past the end of the stems are skipped.
        for (int i = 0; i < stemList->getNumSelectedRows(); ++i)
        {
            const int row = stemList->getSelectedRow (i);

            if (row >= 0 && row < (int) stems.size())
                ids.add (stems[(size_t) row].id);
        }

        return ids;
    }

    // The list is refreshed and then the editor is reloaded from the preset, so both show what was
    // just written before listeners are told.
    void PresetPage::markDirty()
    {
        stemList->updateContent();
        stemList->repaint();
        loadStemEditor();
        broadcastChange();
        updateStatusLabel();
    }

    //==============================================================================
    void PresetPage::startInlineRename (int row)
    {
        const auto& schema = appState.session.getPreset().schema;

        if (row < 0 || row >= (int) schema.stems.size())
            return;

        renameRow = row;
        // The row's rectangle is turned from list coordinates into page coordinates, because the
        // inline editor is a child of the page.
        const auto rowBounds = getLocalArea (stemList, stemList->getRowPosition (row, true));
        const auto layout = layoutStemRow (rowBounds, (int) schema.submixes.size(), mixScrollOffset,
                                           tickCueId.isNotEmpty(), mixColumnWidth);
        auto area = layout.nameArea;
        // 12 px matches the swatch and gap and 74 px matches the code area in paintListBoxItem, so
        // the editor covers just the name text.
        area.removeFromLeft (juce::jmin (area.getWidth(), 12));
        area.removeFromRight (juce::jmin (area.getWidth(), 74));

        inlineNameEditor.setBounds (area);
        inlineNameEditor.setText (schema.stems[(size_t) row].displayName, false);
        inlineNameEditor.setVisible (true);
        inlineNameEditor.toFront (false);
        inlineNameEditor.grabKeyboardFocus();
        inlineNameEditor.selectAll();
    }

    void PresetPage::finishInlineRename (bool commit)
    {
        // Returns when no rename is open, so a second finish (for example, Return followed by
        // focus loss) does nothing.
        if (! inlineNameEditor.isVisible())
            return;

        const auto text = inlineNameEditor.getText().trim();
        const int row = renameRow;
        // The row is taken and cleared and the editor hidden before anything else, so any re-entry
        // finds no rename open.
        renameRow = -1;
        hideFieldKeepingKeys (inlineNameEditor, *stemList);

        const auto& stems = appState.session.getPreset().schema.stems;

        // Cancelling, an empty name, a row that has gone or an unchanged name all end the rename
        // with no update.
        if (! commit || text.isEmpty() || row < 0 || row >= (int) stems.size()
            || text == stems[(size_t) row].displayName)
            return;

        const auto stemId = stems[(size_t) row].id;
        const auto presetId = appState.session.getPreset().id;
        // The callback may run after this page has been destroyed, and the SafePointer then reads
        // null.
        juce::Component::SafePointer<PresetPage> safeThis (this);

        confirmNameClash (text, stemId, [safeThis, text, stemId, presetId]
        {
            if (safeThis == nullptr)
                return;

            auto& page = *safeThis;
            auto preset = page.appState.session.getPreset();
            auto* stem = preset.schema.findStem (stemId);

            // The stem may have gone, or the preset been replaced, while the question was open.
            if (stem == nullptr || preset.id != presetId)
                return;

            // The file name token follows the name only when it equalled the old name. Token
            // "Drums" with name "Drums" renamed to "Kit" gives both "Kit"; a token "DRM" stays as
            // it is.
            if (stem->fileNameToken == stem->displayName)
                stem->fileNameToken = text;

            stem->displayName = text;
            page.appState.session.updatePreset (std::move (preset));
            page.refreshEditors();
            page.markDirty();
        });
    }

    //==============================================================================
    void PresetPage::moveStem (int fromRow, int insertionRow)
    {
        auto preset = appState.session.getPreset();
        const int count = (int) preset.schema.stems.size();

        if (fromRow < 0 || fromRow >= count)
            return;

        // The insertion index counts positions before the stem is removed. With 5 stems, dragging
        // row 1 to insertion 4 lands at 3, and row 3 to insertion 1 lands at 1. The clamp keeps
        // the target in 0 to 4.
        const int target = juce::jlimit (0, count - 1, fromRow < insertionRow ? insertionRow - 1 : insertionRow);

        // Dropping a stem just above or just below itself gives its own row and changes nothing.
        if (target == fromRow)
            return;

        const auto id = preset.schema.stems[(size_t) fromRow].id;
        preset.schema.moveStem (id, target);
        // The moved stem's id is stored before the refresh.
        selectedStemId = id;
        appState.session.updatePreset (std::move (preset));
        refreshEditors();
        markDirty();
    }

    void PresetPage::stepSelectedStem (int delta)
    {
        auto preset = appState.session.getPreset();
        // The position comes from the stored id, not from the list's selection.
        const int position = preset.schema.indexOfStem (selectedStemId);

        if (position < 0)
            return;

        preset.schema.moveStem (selectedStemId, position + delta);
        appState.session.updatePreset (std::move (preset));
        refreshEditors();
        markDirty();
    }

    //==============================================================================
    void PresetPage::showStemContextMenu (int row)
    {
        auto menu = createStemContextMenu (row);
        juce::Component::SafePointer<PresetPage> safeThis (this);
        // Taken after createStemContextMenu has selected the clicked row, so Rename acts on that
        // row even if the selection changes while the menu is open.
        const int firstSelected = stemList->getSelectedRow (0);

        menu.showMenuAsync (popupMenuOptions (*this), [safeThis, firstSelected] (int result)
        {
            if (safeThis != nullptr)
                safeThis->stemContextMenuChosen (result, firstSelected);
        });
    }

    juce::PopupMenu PresetPage::createStemContextMenu (int row)
    {
        const int count = (int) appState.session.getPreset().schema.stems.size();

        if (row >= 0 && row < count)
        {
            // Right-clicking a row selects only that row and scrolls it into view, so the menu's
            // actions apply to it.
            stemList->selectRow (row, false, true);
            stemList->scrollToEnsureRowIsOnscreen (row);
        }

        // Duplicate, Rename, Colour and Delete are enabled from selectedStemId.
        const bool stemSelected = selectedStemId.isNotEmpty();
        const int selectedCount = stemList->getNumSelectedRows();

        juce::PopupMenu menu;
        menu.addItem (addStemItem, "Add stem");

        // Add several is offered only when a row was right-clicked; background clicks pass -1.
        if (row >= 0)
            menu.addItem (addSeveralItem, "Add several stems...");

        menu.addSeparator();
        menu.addItem (duplicateItem, "Duplicate", stemSelected);
        menu.addItem (renameItem, "Rename", stemSelected);
        menu.addItem (colourItem, "Colour...", stemSelected);
        menu.addSeparator();
        // The label counts the selection, for example "Delete 3 stems" for three rows.
        menu.addItem (deleteItem, selectedCount < 2 ? juce::String ("Delete")
                                                    : "Delete " + juce::String (selectedCount) + " stems",
                      stemSelected);
        return menu;
    }

    void PresetPage::stemContextMenuChosen (int result, int firstSelectedRow)
    {
        switch (result)
        {
            case addStemItem:    appendStems (1); break;
            case addSeveralItem: addSeveralStems(); break;
            case duplicateItem:  duplicateStem(); break;
            case renameItem:     startInlineRename (firstSelectedRow); break;
            case colourItem:     showStemColourChooser(); break;
            case deleteItem:     deleteStem(); break;
            // A dismissed menu returns 0 and does nothing.
            default: break;
        }
    }

    //==============================================================================
    void PresetPage::showStemColourChooser()
    {
        const auto* stem = selectedStem();

        if (stem == nullptr)
            return;

        // The selector shows the current colour at the top and a colour space, with the given edge
        // and colour-space gaps.
        auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                    | juce::ColourSelector::showColourspace,
                                                                4, 7);
        selector->setName ("Stem colour");
        selector->setCurrentColour (juce::Colour (stem->colour), juce::dontSendNotification);
        selector->setSize (300, 320);
        selector->addChangeListener (this);
        // The selector and the stem id are remembered, so each colour change goes to this stem
        // even if the selection moves while the chooser is open.
        openColourSelector = selector.get();
        colourStemId = stem->id;

        // Ownership of the selector passes to the call-out.
        openCallOutInItsWindow (std::move (selector), colourButton);
    }

    void PresetPage::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        auto* selector = openColourSelector.getComponent();

        // Changes from any other broadcaster, or from a selector that has already closed, are
        // ignored.
        if (selector == nullptr || source != selector || colourStemId.isEmpty())
            return;

        auto preset = appState.session.getPreset();
        auto* stem = preset.schema.findStem (colourStemId);

        if (stem == nullptr)
            return;

        const auto colour = selector->getCurrentColour();
        stem->colour = colour.getARGB();

        {
            // While the preset is updated, any stemTextChanged or commitStemEditor reached returns
            // early, so field text cannot be written along with the colour.
            const juce::ScopedValueSetter<bool> filling (applyingEdit, true);
            appState.session.updatePreset (std::move (preset));
        }

        // Only the button and the list repaint; the text fields are not reloaded.
        colourButton.setColour (juce::TextButton::buttonColourId, colour);
        colourButton.setColour (juce::TextButton::textColourOffId, textColourOn (colour));
        stemList->repaint();
    }
}
