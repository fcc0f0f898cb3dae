/*
 * Builds the export page: its scrolling settings body above the render bar, the wiring of its
 * controls and the listeners that turn session, preset, session-job and application-state changes
 * into refreshes. The constructor registers with the session, its jobs and the application state,
 * and the destructor removes them in the reverse order. A 10 Hz timer does three things: it
 * carries out refreshes that edits deferred, repaints the gated list while the preview plays, and
 * polls the render job. Session edits drop the cached planning inputs and count up the plan
 * version, so a plan made earlier no longer counts as current.
 */
#include "app/pages/export/ExportPage.h"

#include "app/AppState.h"
#include "app/pages/export/ExportContent.h"
#include "app/pages/export/ExportRenderBar.h"
#include "ui/Logos.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"

namespace korvid::ui
{
    // runPreset starts as the session's preset, so it holds a real preset before any run sets it.
    ExportPage::ExportPage (AppState& state)
        : appState (state),
          runPreset (state.session.getPreset())
    {
        // The default starter forwards to the render job's own start. A false result means no
        // thread runs, and startRun then unlocks the page itself.
        startJob = [] (RenderJob& job, std::vector<RenderRequest> requests, RenderJob::FinishedCallback onFinished)
        {
            return job.start (std::move (requests), std::move (onFinished));
        };

        planner = std::make_unique<DeliveryPlanner>();
        content = std::make_unique<Content>();
        renderBar = std::make_unique<RenderBar>();

        addAndMakeVisible (viewport);
        addAndMakeVisible (*renderBar);
        // With false, the viewport does not own the body; the unique_ptr does, and the destructor
        // detaches the body before it is destroyed.
        viewport.setViewedComponent (content.get(), false);
        viewport.setScrollBarsShown (true, false);

        wireControls();

        appState.session.addListener (this);
        appState.sessionJobs.listeners.add (this);
        appState.addChangeListener (this);

        refreshFromPreset();
        rebuildFormatRows();
        // At pollHz = 10, the timer ticks every 100 ms.
        startTimerHz (pollHz);
    }

    ExportPage::~ExportPage()
    {
        // Stopping the timer and the pending plan request first keeps any tick or new plan from
        // starting while the page is torn down.
        stopTimer();
        cancelPendingUpdate();
        planner.reset();
        appState.removeChangeListener (this);
        appState.sessionJobs.listeners.remove (this);
        appState.session.removeListener (this);
        stopAuditions();

        // Waits at most renderStopTimeoutMs (10000 ms). A completion posted after this finds its
        // SafePointer empty and does nothing.
        if (renderJob != nullptr)
        {
            renderJob->cancel();
            renderJob->waitUntilFinished (renderStopTimeoutMs);
        }

        viewport.setViewedComponent (nullptr, false);
        renderJob.reset();
        // Clears the application's runReadingTracks flag in case the run was still reading when
        // the page closed.
        setRunReadingTracks (false);
    }

    void ExportPage::wireControls()
    {
        auto& bar = *renderBar;
        bar.saveButton.setTooltip ("Keep the formats, naming, headroom and cue rules in the preset. Next delivery for "
                                   "this publisher starts here.");
        bar.saveButton.onClick = [this] { savePresetFromHere(); };
        bar.chooseFolderButton.onClick = [this] { chooseOutputFolder(); };
        bar.openFolderButton.onClick = [this]
        {
            // A folder that no longer exists as a directory makes the click do nothing.
            if (appState.outputFolder.isDirectory())
                openFolder (appState.outputFolder);
        };

        wireSettingsControls();
        content->onLayoutChanged = [this] { resized(); };
        content->onBlockLayoutChanged = [this] (const juce::String& text) { storeBlockLayout (text); };
        content->onColumnWidthsChanged = [this] (const juce::String& text) { storeColumnWidths (text); };

        loadBlockLayout();
        loadColumnWidths();
        loadNameVocabulary();

        wireResultLists();

        bar.analyseButton.onClick = [this] { runAnalysis(); };
        bar.renderButton.onClick = [this] { startExport(); };
        bar.cancelButton.onClick = [this] { cancelRun(); };
    }

    //==============================================================================
    bool ExportPage::isRendering() const
    {
        // renderJob is kept after a run ends, so a non-null job alone does not mean a run is
        // going.
        return renderJob != nullptr && renderJob->isRunning();
    }

    //==============================================================================
    void ExportPage::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);
    }

    void ExportPage::resized()
    {
        auto area = getLocalBounds();
        // The bar takes up to 96 px. On a 60 px page it takes all 60 and the viewport gets zero
        // height.
        renderBar->setBounds (area.removeFromBottom (juce::jmin (renderBarHeight, area.getHeight())));
        viewport.setBounds (area);

        // Laid out against an unbounded height first, then given the height it needs. The
        // scroll bar can come or go with the new height, so the width is checked once more.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Example: a visible width of 1000 lays the body out at 1000. If the new height brings
            // the vertical scroll bar in and the visible width drops to 988, the second pass lays
            // it out at 988. The width never falls below 880.
            const int width = juce::jmax (minimumContentWidth, viewport.getMaximumVisibleWidth());
            content->setSize (width, unboundedContentHeight);
            content->setSize (width, content->getRequiredHeight());

            if (juce::jmax (minimumContentWidth, viewport.getMaximumVisibleWidth()) == width)
                break;
        }
    }

    //==============================================================================
    void ExportPage::tracksChanged()        { sessionChanged(); }
    void ExportPage::assignmentsChanged()   { sessionChanged(); }

    void ExportPage::sessionChanged()
    {
        // Dropping these copies makes planningInputs copy the tracks, cues and kept part again.
        // The preset copy stays, since only presetChanged drops it.
        plannedTracks.reset();
        plannedCues.reset();
        plannedKeptPart.reset();
        markPlanOutOfDate();

        // The summary of this run will then say its figures no longer describe the session.
        if (exporting || analysing)
            sessionChangedDuringRun = true;

        // Undo, redo and an opened project change cue names behind the rows' back.
        const auto& cues = appState.session.getCues();
        const bool hadRows = ! content->cueTable->getRows().empty();

        // The page is laid out again only when the sync reports that the rows changed.
        if (content->cueTable->syncWithSession (cues))
        {
            // No cue of the last run is left (another project, a cleared list): its figures
            // describe nothing the page could render now.
            if (hadRows && content->cueTable->getRows().empty() && ! exporting && ! analysing)
            {
                content->showReadyForAnalysis();
                renderBar->setZoomButtonsVisible (false);
            }

            resized();
        }

        // Keeps the gated rows showing the cues' current names after a rename, undo or redo.
        for (const auto& cue : cues)
            content->gatedList->renameCue (cue.id, cue.name);

        refreshNamingPreview();
        refreshIssueList();
    }

    void ExportPage::presetChanged()
    {
        // Also for the page's own edits: a plan made before one no longer holds.
        plannedPreset.reset();
        markPlanOutOfDate();

        if (exporting || analysing)
            sessionChangedDuringRun = true;

        // The page's own edit is already on its controls, so rebuilding them is skipped; the plan
        // is still marked out of date above.
        if (applyingEdit)
            return;

        rebuildFormatRows();
        refreshFromPreset();
    }

    void ExportPage::sessionJobsChanged()
    {
        refreshIssueList();

        // During a run, pollRenderJob owns the status line.
        if (! exporting && ! analysing)
            showIdleStatus();

        // What a pressed run waited for has changed the session: plan again from it.
        if (! appState.sessionJobs.isBusy() && waitingRun != WaitingRun::none)
            requestPlan (waitingRun == WaitingRun::analysis);
    }

    void ExportPage::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // The folder and the current library preset can change behind the page's back: a
        // project that opens sets both after its preset has reached the session.
        const auto shown = renderBar->folderLabel.getTooltip();
        refreshFolderLine();

        // A new folder changes whether the shown plan is current, so the whole issue list and the
        // run buttons are refreshed. Otherwise only the preset line is.
        if (renderBar->folderLabel.getTooltip() != shown)
            refreshIssueList();
        else
            refreshPresetLine();
    }

    void ExportPage::refreshFromPreset()
    {
        showSettings();
        refreshFolderLine();
        refreshDependentControls();
        refreshCueLine();
        refreshPresetLine();
        refreshNamingPreview();
        refreshIssueList();
    }

    void ExportPage::timerCallback()
    {
        // Edits set refreshPending, so any number of them cost one refresh per tick, at most ten a
        // second.
        if (refreshPending)
        {
            refreshPending = false;
            refreshPresetLine();
            refreshNamingPreview();
            refreshIssueList();
        }

        // The gated list is repainted each tick only while it is visible and the preview plays.
        if (content->gatedList->isVisible() && appState.preview.playing.load())
            content->gatedList->repaint();

        pollRenderJob();
    }

    void ExportPage::showWarning (const juce::String& title, const juce::String& message)
    {
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
    }
}
