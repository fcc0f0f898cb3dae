/*
 * Builds a settings dialog with an interface-size choice, a Default/Custom colour mode, a reset
 * button and a scrolling two-column grid of palette rows. Each PaletteRow paints a swatch, label
 * and description. A click on a row opens a ColourSelector in a call-out, and its listener writes
 * the picked colour into the current palette and applies it. The dialog reports size changes, mode
 * changes and palette edits through the callbacks it is given. Palette edits are reported only
 * while Custom is selected, and the rows are faded and disabled in Default mode.
 */
#include "app/SettingsDialog.h"

#include "ui/Fonts.h"
#include "ui/CallOutInWindow.h"

#include <cmath>

namespace korvid::ui
{
    //==============================================================================
    void PaletteRow::Listener::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        // Only broadcasts from a colour selector are forwarded, and nothing is forwarded until
        // mouseUp has set onColour.
        if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
            if (onColour)
                onColour (*selector);
    }

    PaletteRow::PaletteRow (const PaletteEntry& paletteEntry)
        : entry (paletteEntry)
    {
    }

    PaletteRow::~PaletteRow()
    {
        // openSelector is a SafePointer, so a call-out that has already closed yields null here;
        // an open selector is detached so it cannot call the listener after this row is gone.
        if (auto* selector = openSelector.getComponent())
            selector->removeChangeListener (&listener);
    }

    juce::Colour PaletteRow::currentColour() const
    {
        // entry.member points at one Colour field of the palette, so one row class serves every
        // palette entry.
        return currentPalette.*(entry.member);
    }

    void PaletteRow::paint (juce::Graphics& g)
    {
        auto area = getLocalBounds();

        // The swatch is the left 46 px, inset 3 px at top and bottom; for example, a 30 px row
        // gives a 46 x 24 swatch.
        const auto swatch = area.removeFromLeft (46).reduced (0, 3).toFloat();
        g.setColour (currentColour());
        g.fillRoundedRectangle (swatch, 4.0f);
        g.setColour (colours::outline);
        g.drawRoundedRectangle (swatch, 4.0f, 1.0f);

        area.removeFromLeft (12);

        g.setColour (colours::textPrimary);
        g.setFont (bodyFont());
        // The label gets 130 px and the description gets the rest; both are shortened with an
        // ellipsis when they are too wide.
        g.drawText (entry.label, area.removeFromLeft (130), juce::Justification::centredLeft, true);

        g.setColour (colours::textSecondary);
        g.setFont (captionFont());
        g.drawText (entry.description, area, juce::Justification::centredLeft, true);
    }

    void PaletteRow::mouseUp (const juce::MouseEvent&)
    {
        // A second click while a call-out is open detaches the older selector, so only the newest
        // one edits this row.
        if (auto* previous = openSelector.getComponent())
            previous->removeChangeListener (&listener);

        auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                                    | juce::ColourSelector::showSliders
                                                                    | juce::ColourSelector::showColourspace,
                                                                4, 7);
        // dontSendNotification keeps the initial colour from firing the listener and applying the
        // palette again.
        selector->setCurrentColour (currentColour(), juce::dontSendNotification);
        selector->setSize (260, 300);

        juce::Component::SafePointer<PaletteRow> safeThis (this);
        // The lambda holds a SafePointer instead of this and does nothing once the row is
        // destroyed.
        listener.onColour = [safeThis] (juce::ColourSelector& changed)
        {
            auto* row = safeThis.getComponent();

            if (row == nullptr)
                return;

            // It starts from the live palette, not a copy taken at the click, so other rows' edits
            // made meanwhile are kept and only this entry's field changes.
            auto palette = getCurrentPalette();
            palette.*(row->entry.member) = changed.getCurrentColour();
            applyPalette (palette);

            if (row->onChange)
                row->onChange();
        };

        selector->addChangeListener (&listener);
        // The raw pointer is taken before ownership moves into the call-out.
        openSelector = selector.get();

        openCallOutInItsWindow (std::move (selector), *this);
    }

    //==============================================================================
    void SettingsDialog::RowHolder::paint (juce::Graphics& g)
    {
        if (getWidth() < 1)
            return;

        g.setColour (colours::subtleOutline);
        // This is a one-pixel divider in the middle, between the two row columns.
        g.fillRect (getWidth() / 2 - 1, 0, 1, getHeight());
    }

    //==============================================================================
    int SettingsDialog::nearestOfferedScale (int percent)
    {
        // Starting from the first entry gives a result for any percent, even one far outside the
        // range, which maps to the nearest end; offeredScales must not be empty.
        int best = offeredScales[0];

        // Ascending order and a strict comparison: on a tie the smaller size stays.
        for (int offered : offeredScales)
            if (std::abs (offered - percent) < std::abs (best - percent))
                best = offered;

        return best;
    }

    SettingsDialog::SettingsDialog (int scalePercent, bool customPaletteInUse, Callbacks callbacks)
        : onScaleChanged (std::move (callbacks.onScaleChanged)),
          onCustomChanged (std::move (callbacks.onCustomChanged)),
          onPaletteEdited (std::move (callbacks.onPaletteEdited))
    {
        for (auto* child : std::initializer_list<juce::Component*> { &scaleLabel, &scaleBox, &coloursLabel,
                                                                     &colourModeBox, &resetButton, &viewport })
            addAndMakeVisible (child);

        scaleLabel.setText ("Interface size", juce::dontSendNotification);
        coloursLabel.setText ("Colors", juce::dontSendNotification);

        for (int offered : offeredScales)
            scaleBox.addItem (juce::String (offered) + "%", offered);

        // A stored size that is not offered is shown as the nearest offered one, and no
        // notification is sent, so onScaleChanged does not run during construction.
        scaleBox.setSelectedId (nearestOfferedScale (scalePercent), juce::dontSendNotification);
        scaleBox.setTooltip ("Resizes the whole interface. Everything scales together and every control is "
                             "measured from the font, so nothing overlaps at any of the sizes offered - smaller "
                             "fits more rows on a laptop screen.");
        scaleBox.onChange = [this]
        {
            // The item ID is the percent itself, so the selected ID is the scale to report.
            if (onScaleChanged)
                onScaleChanged (scaleBox.getSelectedId());
        };

        colourModeBox.addItem ("Default", 1);
        colourModeBox.addItem ("Custom", 2);
        // IDs 1 and 2 must stay in step with the comparison in customSelected.
        colourModeBox.setSelectedId (customPaletteInUse ? 2 : 1, juce::dontSendNotification);
        colourModeBox.onChange = [this]
        {
            if (onCustomChanged)
                onCustomChanged (customSelected());

            // The callback runs first, so the rows repaint with whatever palette it applied.
            updateEnabledState();
            repaintRows();
        };

        resetButton.setButtonText ("Reset colors to default");
        resetButton.onClick = [this]
        {
            // The button is enabled only in Custom mode, so the defaults are reported as the
            // custom palette.
            applyPalette (defaultPalette());
            reportPaletteEdited();
            repaintRows();
        };

        for (const auto& paletteEntry : paletteEntries())
        {
            auto row = std::make_unique<PaletteRow> (paletteEntry);
            row->onChange = [this]
            {
                reportPaletteEdited();
                repaintRows();
            };
            rowHolder.addAndMakeVisible (row.get());
            rows.push_back (std::move (row));
        }

        // false: rowHolder is a member, so the viewport must not delete it.
        viewport.setViewedComponent (&rowHolder, false);
        // Only a vertical scrollbar is shown; resized subtracts its thickness from the holder
        // width.
        viewport.setScrollBarsShown (true, false);

        updateEnabledState();
        setSize (860, 450);
    }

    SettingsDialog::~SettingsDialog() = default;

    bool SettingsDialog::customSelected() const
    {
        return colourModeBox.getSelectedId() == 2;
    }

    void SettingsDialog::updateEnabledState()
    {
        const bool custom = customSelected();
        viewport.setEnabled (custom);
        // In Default mode the rows stay readable at 40% opacity but take no clicks.
        viewport.setAlpha (custom ? 1.0f : 0.4f);
        resetButton.setEnabled (custom);
    }

    void SettingsDialog::reportPaletteEdited()
    {
        // The default palette is never stored as a custom one.
        if (customSelected() && onPaletteEdited)
            onPaletteEdited (getCurrentPalette());
    }

    void SettingsDialog::repaintRows()
    {
        for (auto& row : rows)
            row->repaint();
    }

    void SettingsDialog::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);
    }

    void SettingsDialog::resized()
    {
        auto area = getLocalBounds().reduced (12);

        auto top = area.removeFromTop (30);
        scaleLabel.setBounds (top.removeFromLeft (130));
        scaleBox.setBounds (top.removeFromLeft (140));
        top.removeFromLeft (24);
        // The label is sized to its text plus 6 px, so the mode box sits right after it.
        const int labelWidth = (int) std::ceil (bodyFont().getStringWidthFloat (coloursLabel.getText())) + 6;
        coloursLabel.setBounds (top.removeFromLeft (labelWidth));
        colourModeBox.setBounds (top.removeFromLeft (140));

        area.removeFromTop (12);
        // The heights add up to setSize: 12 + 30 + 12 + 342 + 12 + 30 + 12 = 450.
        viewport.setBounds (area.removeFromTop (342));

        const int count = (int) rows.size();
        // The first column takes the odd row; for example, 7 rows give 4 per column, with rows 0–3
        // on the left and 4–6 on the right.
        const int perColumn = (count + 1) / 2;
        const int holderWidth = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
        rowHolder.setSize (holderWidth, perColumn * rowHeight);

        // A 24 px gutter separates the columns; for example, an 820 px holder gives two 398 px
        // columns.
        const int columnWidth = (holderWidth - 24) / 2;

        for (int i = 0; i < count; ++i)
        {
            // perColumn is 0 only when there are no rows, and then the loop body never runs; the
            // check just avoids a division by zero.
            const int column = perColumn > 0 ? i / perColumn : 0;
            const int line = perColumn > 0 ? i % perColumn : 0;
            rows[(size_t) i]->setBounds (column * (columnWidth + 24), line * rowHeight, columnWidth, rowHeight);
        }

        area.removeFromTop (12);
        resetButton.setBounds (area.removeFromTop (30).removeFromLeft (200));
    }
}
