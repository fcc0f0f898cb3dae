/*
 * Runs the Import page: the constructor builds and wires the controls, subscribes to the session,
 * the waveform cache and project-opening changes, fills the table and starts a 15 Hz timer that
 * keeps the transport and the spectrogram watchdog current. Session notifications come back
 * through tracksChanged, assignmentsChanged and presetChanged, which choose how much of the table
 * to sort and measure again. A list generation recorded at construction lets the page tell a
 * replaced list from an edited one. The destructor works through a fixed order: timers first, then
 * spectrogram, import and split work, and only then the listener registrations. resized and paint
 * share one geometry for the bottom audition panel.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "app/pages/import/ImportRows.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"
#include "ui/TextFit.h"

#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Settings keys for the three toggles: read once in buildControls with a default, and
        // written back on every click.
        constexpr const char* recurseKey = "importRecurse";
        constexpr const char* autoplayKey = "importAutoplay";
        constexpr const char* jumpSilenceKey = "importJumpSilence";

        // The text's width in the body font, rounded up, plus a fixed 30 pixels; for example, a
        // text 62.3 px wide gives 63 + 30 = 93.
        int toggleWidth (const juce::Button& toggle)
        {
            return (int) std::ceil (bodyFont().getStringWidthFloat (toggle.getButtonText())) + 30;
        }
    }

    ImportPage::ImportPage (AppState& state)
        : appState (state)
    {
        buildControls();

        // Recorded before the listener is added, so forgetTrackOfAnotherList can spot any later
        // replacement of the list.
        shownListGeneration = appState.session.getListGeneration();
        appState.session.addListener (this);
        appState.waveforms.listeners.add (this);
        appState.openingChanges.addChangeListener (this);
        rebuildRows();
        updateTransport();
        startTimerHz (15);
    }

    ImportPage::~ImportPage()
    {
        // The two timers stop first so that no callback reaches a member while teardown is under
        // way.
        stopTimer();
        zoomSettleTimer->stopTimer();
        // Raising the generation makes any spectrogram result already posted stale, so the result
        // is dropped when it arrives.
        ++generation;
        spectrogramPool.cancelAll();

        // They run on the session's worker, which waits for them when it goes: a running
        // split stops at its next block and puts the original back.
        for (const auto job : importJobs)
            appState.sessionJobs.stop (job);

        // Runs while trackBeingSplit still names the track, because getSplittingTrackId reads it;
        // it is cleared only afterwards.
        withdrawSplit();
        appState.trackBeingSplit.clear();
        appState.splitFileNames.clear();
        appState.openingChanges.removeChangeListener (this);
        appState.waveforms.listeners.remove (this);
        appState.session.removeListener (this);
        // The table is a member destroyed after this body, so it must stop pointing at this page
        // as its model.
        trackTable.setModel (nullptr);
    }

    void ImportPage::buildControls()
    {
        addAllAndMakeVisible (*this, { &addFilesButton, &addFolderButton, &removeButton, &clearButton, &recurseToggle,
                                       &searchLabel, &searchField, &trackTable, &statusLabel, &dropHintLabel,
                                       &fileNameLabel, &transportButton, &autoplayToggle, &jumpSilenceToggle,
                                       &spectrogramView, &waveformView, &timeLabel });

        addFilesButton.setTooltip ("Add individual audio files (WAV, AIFF, FLAC).");
        addFolderButton.setTooltip ("Add every audio file in a folder.");
        removeButton.setTooltip ("Remove the selected tracks from the list. The files on disk are never touched.");
        clearButton.setTooltip ("Empty the track list.");
        recurseToggle.setTooltip ("Look inside sub-folders too. Every folder with audio in it becomes a cue of its own, "
                                  "and each cue is rendered separately.");
        searchField.setTooltip ("Filter the list by file name.");
        centreTextInField (searchField);
        autoplayToggle.setTooltip ("Audition each file as soon as it is selected.");
        jumpSilenceToggle.setTooltip ("Start playback at the first sound instead of the top of the file, past the "
                                      "silence the DAW wrote before the first note.");

        auto& settings = *appState.settings;
        // Defaults: sub-folders on, autoplay off, jump silence on.
        recurseToggle.setToggleState (settings.getBoolValue (recurseKey, true), juce::dontSendNotification);
        autoplayToggle.setToggleState (settings.getBoolValue (autoplayKey, false), juce::dontSendNotification);
        jumpSilenceToggle.setToggleState (settings.getBoolValue (jumpSilenceKey, true), juce::dontSendNotification);

        searchField.addListener (this);
        searchField.setTextToShowWhenEmpty ("file name...", colours::textDisabled);

        searchLabel.setJustificationType (juce::Justification::centredRight);
        setLabelTone (searchLabel, 1);
        setLabelTone (statusLabel, 1);
        fileNameLabel.setFont (headingFont());
        setLabelTone (timeLabel, 1);
        timeLabel.setJustificationType (juce::Justification::centredRight);
        timeLabel.setFont (monoFont());
        waveformView.setEmptyText ("No file selected");
        dropHintLabel.setJustificationType (juce::Justification::centred);
        setLabelTone (dropHintLabel, 2);
        // The hint lies over the table, so clicks must pass through to the rows.
        dropHintLabel.setInterceptsMouseClicks (false, false);

        zoomSettleTimer = std::make_unique<ZoomSettleTimer> (*this);
        zoomInButton = std::make_unique<MagnifierButton> ("zoom in", MagnifierButton::zoomIn);
        zoomOutButton = std::make_unique<MagnifierButton> ("zoom out", MagnifierButton::zoomOut);
        wholeFileButton = std::make_unique<MagnifierButton> ("whole file", MagnifierButton::wholeTake);
        zoomInButton->setTooltip ("Show less of the file, in more detail. The wheel over either display does the same.");
        zoomOutButton->setTooltip ("Show more of the file.");
        wholeFileButton->setTooltip ("Back to the whole file.");
        // Disabled at start because visibleRange begins as the whole file, 0 to 1.
        wholeFileButton->setEnabled (false);
        addAllAndMakeVisible (*this, { zoomInButton.get(), zoomOutButton.get(), wholeFileButton.get() });

        // Zoom in halves the visible length and zoom out doubles it, both anchored at the centre
        // of the view.
        zoomInButton->onClick = [this] { zoomBy (0.5, 0.5); };
        zoomOutButton->onClick = [this] { zoomBy (2.0, 0.5); };
        wholeFileButton->onClick = [this] { setVisibleRange (0.0, 1.0); };
        addFilesButton.onClick = [this] { chooseFiles(); };
        addFolderButton.onClick = [this] { showAddFolderMenu(); };
        removeButton.onClick = [this] { removeSelectedTracks(); };
        clearButton.onClick = [this] { askToClearList(); };
        recurseToggle.onClick = [this] { appState.settings->setValue (recurseKey, recurseToggle.getToggleState()); };
        autoplayToggle.onClick = [this] { appState.settings->setValue (autoplayKey, autoplayToggle.getToggleState()); };
        jumpSilenceToggle.onClick = [this]
        {
            appState.settings->setValue (jumpSilenceKey, jumpSilenceToggle.getToggleState());
        };
        transportButton.onClick = [this] { togglePlay(); };

        const auto onSeek = [this] (double viewFraction) { seekFromView (viewFraction); };
        // Views report fractions of what they show; while zoomed that differs from the file, so
        // the fraction is converted before the split is offered.
        const auto onRightClick = [this] (double viewFraction) { offerSplitAt (fileFractionForView (viewFraction)); };
        const auto onWheel = [this] (float delta, double viewFraction)
        {
            // Wheel deltas this small are ignored, so they cause no zoom step.
            if (std::abs (delta) < 0.000001f)
                return;

            // The in and out factors are reciprocals (0.8 × 1.25 = 1), so one notch each way
            // restores the length; the zoom is anchored under the pointer.
            zoomBy (delta > 0.0f ? 0.8 : 1.25, viewFraction);
        };

        // Both views share the same callbacks, so seeking, splitting and zooming act the same from
        // either; hover positions are mirrored onto the other view.
        waveformView.onSeek = spectrogramView.onSeek = onSeek;
        waveformView.onRightClick = spectrogramView.onRightClick = onRightClick;
        waveformView.onWheel = spectrogramView.onWheel = onWheel;
        waveformView.onHover = [this] (double fraction) { spectrogramView.setHoverFraction (fraction); };
        spectrogramView.onHover = [this] (double fraction) { waveformView.setHoverFraction (fraction); };

        trackTable.setModel (this);
        trackTable.setMultipleSelectionEnabled (true);
        trackTable.setRowHeight (rowHeight);
        // Vertical scroll bar only; the column widths are meant to fit the table.
        trackTable.getViewport()->setScrollBarsShown (true, false);

        addColumns();
    }

    //==============================================================================
    void ImportPage::resized()
    {
        auto content = getLocalBounds().reduced (12);

        // Matches paint: in a 400-high page this is y 224 to 388 (400 − 12 − 164), the same rect
        // paint gets from removeFromBottom(176) less 12 at the bottom.
        auto panel = content.removeFromBottom (auditionPanelHeight);
        auto inner = panel.reduced (12, 6);
        auto firstRow = inner.removeFromTop (30);

        transportButton.setBounds (firstRow.removeFromLeft (96));
        firstRow.removeFromLeft (12);

        // Zoom buttons are 30 px each with 3 px gaps, filled from the right edge.
        wholeFileButton->setBounds (firstRow.removeFromRight (30));
        firstRow.removeFromRight (3);
        zoomOutButton->setBounds (firstRow.removeFromRight (30));
        firstRow.removeFromRight (3);
        zoomInButton->setBounds (firstRow.removeFromRight (30));
        firstRow.removeFromRight (6);
        jumpSilenceToggle.setBounds (firstRow.removeFromRight (toggleWidth (jumpSilenceToggle)));
        firstRow.removeFromRight (6);
        autoplayToggle.setBounds (firstRow.removeFromRight (toggleWidth (autoplayToggle)));
        // Each jmin keeps the removal inside what is left, so a narrow row gives the label less
        // room rather than a negative width.
        timeLabel.setBounds (firstRow.removeFromRight (juce::jmin (170, firstRow.getWidth())));
        firstRow.removeFromRight (juce::jmin (6, firstRow.getWidth()));
        // The file name takes whatever width remains between the transport button and the time
        // label.
        fileNameLabel.setBounds (firstRow);

        inner.removeFromTop (juce::jmin (6, inner.getHeight()));
        // The waveform takes a strip up to 44 px at the bottom; the spectrogram gets everything
        // above it after a 5 px gap.
        const auto waveformArea = inner.removeFromBottom (juce::jmin (44, inner.getHeight()));
        waveformView.setBounds (waveformArea);
        inner.removeFromBottom (juce::jmin (5, inner.getHeight()));
        spectrogramView.setBounds (inner);

        content.removeFromBottom (juce::jmin (6, content.getHeight()));
        auto toolbar = content.removeFromTop (juce::jmin (30, content.getHeight()));
        // The search field is placed from the full toolbar's right edge, not from what the
        // left-hand buttons leave.
        const auto toolbarCopy = toolbar;
        addFilesButton.setBounds (toolbar.removeFromLeft (110));
        toolbar.removeFromLeft (6);
        addFolderButton.setBounds (toolbar.removeFromLeft (120));
        toolbar.removeFromLeft (6);
        removeButton.setBounds (toolbar.removeFromLeft (140));
        toolbar.removeFromLeft (6);
        clearButton.setBounds (toolbar.removeFromLeft (100));
        toolbar.removeFromLeft (12);
        recurseToggle.setBounds (toolbar.removeFromLeft (270));

        auto searchRow = toolbarCopy;
        searchField.setBounds (searchRow.removeFromRight (220));
        searchLabel.setBounds (searchRow.removeFromRight (56));

        content.removeFromTop (juce::jmin (6, content.getHeight()));
        statusLabel.setBounds (content.removeFromBottom (juce::jmin (22, content.getHeight())));
        content.removeFromBottom (juce::jmin (6, content.getHeight()));
        trackTable.setBounds (content);

        // A table under 42 px tall gets the hint over its whole area; otherwise the hint is a 40
        // px band centred in it.
        if (content.getHeight() < 42)
            dropHintLabel.setBounds (content);
        else
            dropHintLabel.setBounds (content.withSizeKeepingCentre (content.getWidth(), 40));

        updateStatusLine();
    }

    void ImportPage::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);

        auto panel = getLocalBounds().removeFromBottom (auditionPanelHeight + 12);
        panel = panel.withTrimmedLeft (12).withTrimmedRight (12).withTrimmedBottom (12);
        const auto area = panel.toFloat();

        g.setColour (colours::panelBackground);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (colours::subtleOutline);
        g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

        // The drag highlight covers the whole page inset by 4 px, not just the table.
        if (dragHighlight)
        {
            const auto highlight = getLocalBounds().reduced (4).toFloat();
            g.setColour (colours::accent.withAlpha (0.12f));
            g.fillRoundedRectangle (highlight, 8.0f);
            g.setColour (colours::accent);
            g.drawRoundedRectangle (highlight, 8.0f, 2.0f);
        }
    }

    //==============================================================================
    void ImportPage::tracksChanged()
    {
        // Removed from the list (by hand, by an undo, with the whole list): the split is no
        // longer wanted.
        if (isSplitting() && appState.session.findTrack (getSplittingTrackId()) == nullptr)
            withdrawSplit();

        // Comes after the split check, so a withdrawn split has already put its original back
        // before the panel may be emptied.
        forgetTrackOfAnotherList();

        // A track whose id stays but whose file changes (a rename, say) is shown again under its
        // new path.
        if (const auto* track = appState.session.findTrack (currentTrackId))
            if (track->file != juce::File (currentPath))
                showTrack (track->file.getFullPathName(), track->id);

        rebuildRows();
    }

    void ImportPage::forgetTrackOfAnotherList()
    {
        // A list emptied or replaced (Clear list, a project) takes the panel with it; a take
        // only removed from the list stays shown and playable.
        if (shownListGeneration == appState.session.getListGeneration())
            return;

        // Brought up to date first, so the panel is emptied only once per replaced list.
        shownListGeneration = appState.session.getListGeneration();

        // Only this track's preview, keyed "track:" plus its id, is stopped; an audition started
        // elsewhere keeps playing.
        if (appState.preview.isCurrent (getTrackPreviewKey()))
            appState.preview.stop();

        // Empty path and id empty the panel.
        showTrack ({}, {});
    }

    // Neither changes which tracks are listed; the order only under the columns that sort by them.
    void ImportPage::assignmentsChanged()
    {
        // The rows are sorted again only when the sort column orders by assignments; only the stem
        // and status texts are measured again.
        refreshRows (importOrderFollowsAssignments (sortColumnId), Remeasure::assignments);
    }

    void ImportPage::presetChanged()
    {
        // A project over an empty list brings its preset before any track.
        forgetTrackOfAnotherList();
        // The preset can arrive before any track change, so the check for a replaced list has to
        // happen here as well.
        refreshRows (importOrderFollowsPreset (sortColumnId), Remeasure::assignments);
    }

    void ImportPage::waveformsChanged()
    {
        trackTable.repaint();
        refreshWaveform();
    }

    void ImportPage::textEditorTextChanged (juce::TextEditor&)
    {
        // The order is that of the whole list; a filter only leaves rows out.
        refreshRows (false, Remeasure::all);
    }

    void ImportPage::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // An opening project changes only the status line's wording, so no column is measured
        // again.
        updateStatusLine (Remeasure::none);
    }

    void ImportPage::timerCallback()
    {
        updateTransport();
        watchSpectrogram();
    }

    void ImportPage::showWarning (const juce::String& title, const juce::String& message)
    {
        // The owner object exists only while showMessage runs, which ties the dialog to this page
        // for that call.
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
    }
}
