/*
 * Drives the Report page: picking a cue, the texts and delivery table for it, the cue list it
 * paints itself, and the page's buttons. On every AppState change broadcast, refresh redraws the
 * headline and picks a cue. A report with a new number opens on the first cue needing attention;
 * the same report keeps the cue found again by id. showCueDetails rebuilds the table and forgets
 * the shown file, while keepCueDetails updates rows in place. Selections made in code go through
 * selectCueRow, whose selectingCue flag stops selectedRowsChanged from rebuilding. A 10 Hz timer
 * refreshes the transport and watches the spectrogram only while the page is showing.
 */
#include "app/pages/report/ReportPage.h"

#include "app/AppState.h"
#include "app/pages/report/ReportTexts.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Logos.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"

namespace korvid::ui
{
    namespace
    {
        // Both good and secondary fall through to the good colour. showHeadline returns before
        // calling this for secondary, which gets a label tone instead.
        juce::Colour headlineColour (ReportHeadline::Tone tone)
        {
            switch (tone)
            {
                case ReportHeadline::Tone::warning: return colours::warning;
                case ReportHeadline::Tone::bad:     return colours::bad;
                case ReportHeadline::Tone::good:
                case ReportHeadline::Tone::secondary:
                default:                            return colours::good;
            }
        }

        // The stripe is 4 px, or the whole row when narrower; rows under 1 px get none.
        int cueStripeWidth (int rowWidth)
        {
            return rowWidth < 1 ? 0 : juce::jmin (4, rowWidth);
        }

        /** The room of a cue row's two lines: after the stripe, 6 px in from either side. */
        int cueTextWidth (int rowWidth)
        {
            // Example: a 200 px row leaves 200 - 4 - 12 = 184 px for text.
            return juce::jmax (0, rowWidth - cueStripeWidth (rowWidth) - 12);
        }

        // When no cue needs attention, including when there are none, the first row is chosen.
        int firstCueNeedingAttention (const BatchReport& report)
        {
            for (size_t i = 0; i < report.cues.size(); ++i)
                if (report.cues[i].needsAttention())
                    return (int) i;

            return 0;
        }
    }

    ReportPage::ReportPage (AppState& state)
        : appState (state)
    {
        // Both objects are created before buildControls, which adds and wires them.
        deliveryTable = std::make_unique<DeliveryTable>();
        transportGrip = std::make_unique<TransportGrip> (this);
        // The saved value is clamped, so an out-of-range setting cannot give a height outside the
        // allowed range.
        transportHeight = juce::jlimit (minimumTransportHeight, maximumTransportHeight,
                                        appState.settings->getIntValue (transportHeightKey, defaultTransportHeight));

        buildControls();

        // Listening starts before the first refresh, so the page is filled from the current state
        // at once.
        appState.addChangeListener (this);
        refresh();
    }

    ReportPage::~ReportPage()
    {
        // The timer stops first so no tick runs updateTransport during teardown.
        stopTimer();
        ++spectrogramGeneration;
        spectrogramPool.cancelAll();
        appState.removeChangeListener (this);
        // This page is the list's model, so it is detached before the page's own members are
        // destroyed.
        cueList.setModel (nullptr);

        // browserPage is the page's file for the browser, removed with the page.
        if (browserPage.existsAsFile())
            browserPage.deleteFile();
    }

    void ReportPage::buildControls()
    {
        addAllAndMakeVisible (*this, { transportGrip.get(), &headline, &cueList, &summaryText, &problemsText,
                                       deliveryTable.get(), &playButton, &autoplayToggle, &spectrogramView,
                                       &waveformView, &fileCaption, &timeLabel, &openInBrowserButton,
                                       &saveHtmlButton, &saveTextButton, &copyListButton, &openFolderButton });

        headline.setFont (headingFont());
        summaryText.font = monoFont();
        cueList.setModel (this);
        cueList.setRowHeight (cueRowHeight);
        cueList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        cueList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        fileCaption.setFont (bodyFont());
        setLabelTone (timeLabel, 1);
        timeLabel.setJustificationType (juce::Justification::centredRight);
        waveformView.setEmptyText ("Pick a delivered file to hear it");
        problemsText.setVisible (false);
        problemsText.colour = colours::bad;

        playButton.setTooltip ("Play the selected file, or stop what is playing.");
        autoplayToggle.setTooltip ("Start each file as soon as you click it, so a delivery can be checked by "
                                   "walking down the list.");
        // Autoplay starts switched on.
        autoplayToggle.setToggleState (true, juce::dontSendNotification);

        openInBrowserButton.setTooltip ("Build one HTML page holding every cue, with waveforms and levels, and open "
                                        "it in your browser.");
        saveHtmlButton.setTooltip ("Save that page next to the delivery.");
        saveTextButton.setTooltip ("Save the plain text log.");
        copyListButton.setTooltip ("Copy the list of stems and mixes this run wrote, as plain text, ready to paste "
                                   "into a mail to the publisher.");

        openInBrowserButton.onClick = [this] { openInBrowser(); };
        saveHtmlButton.onClick = [this] { saveHtml(); };
        saveTextButton.onClick = [this] { saveText(); };
        copyListButton.onClick = [this]
        {
            juce::SystemClipboard::copyTextToClipboard (appState.lastReport.deliveryListText());
        };
        openFolderButton.onClick = [this] { openFolder (appState.outputFolder); };

        playButton.onClick = [this] { togglePlay(); };
        // The waveform and spectrogram share one handler, so seeking in either moves the same
        // file.
        waveformView.onSeek = spectrogramView.onSeek = [this] (double fraction) { seekShownFile (fraction); };

        // Sorting moves the shown file to another row, so its row is looked up again by path.
        deliveryTable->onRowsReordered = [this] { refindShownFile(); };
        deliveryTable->onRowChosen = [this] (int row, bool playNow)
        {
            // A plain pick plays only if autoplay is on.
            if (! playNow)
            {
                showDeliveredFile (row, autoplayToggle.getToggleState(), 0.0);
                return;
            }

            // For an explicit play, autoplay is kept out of it and the single togglePlay call
            // decides playback.
            showDeliveredFile (row, false, 0.0);
            togglePlay();
        };
        deliveryTable->onRenameRequested = [this] (int row, juce::String newName)
        {
            // The result goes back to the table, which receives false when the rename failed.
            return renameDeliveredFile (row, newName);
        };
    }

    //==============================================================================
    void ReportPage::refresh()
    {
        updateButtonStates();

        // No report: shownReportNumber becomes -1, so the next report to arrive always counts as
        // new.
        if (! appState.hasReport)
        {
            showHeadline();
            cueList.updateContent();
            shownReportNumber = -1;
            clearCueDetails();
            resized();
            return;
        }

        showHeadline();

        const auto& report = appState.lastReport;
        const int cueCount = (int) report.cues.size();
        const bool newReport = appState.reportNumber != shownReportNumber;
        shownReportNumber = appState.reportNumber;
        cueList.updateContent();

        // A new report opens on the cue that needs looking at; a report that only changed
        // (a rename, a broadcast for something else) stays on the cue the user is reading.
        int row = 0;

        if (newReport)
        {
            row = firstCueNeedingAttention (report);
        }
        else
        {
            // The old row, clamped into range, is the fallback. A cue with the remembered id
            // overrides it, and with duplicate ids the last match wins.
            row = juce::jlimit (0, juce::jmax (0, cueCount - 1), shownCueRow);

            for (int i = 0; i < cueCount && shownCueId.isNotEmpty(); ++i)
                if (report.cues[(size_t) i].cueId == shownCueId)
                    row = i;
        }

        // With a single cue the list is hidden and selectedCue needs no selection.
        if (cueCount > 1)
            selectCueRow (row);

        const auto* cue = selectedCue();

        // Details are kept only for the same report with the same row and id. Anything else gets a
        // full rebuild, which also forgets the shown file.
        if (cue == nullptr)
            clearCueDetails();
        else if (! newReport && (int) (cue - report.cues.data()) == shownCueRow && cue->cueId == shownCueId)
            keepCueDetails (*cue);
        else
            showCueDetails (*cue);

        resized();
    }

    void ReportPage::updateButtonStates()
    {
        setAllEnabled ({ &openInBrowserButton, &saveHtmlButton, &saveTextButton, &copyListButton }, appState.hasReport);
        // The folder button depends on the folder existing, not on there being a report.
        openFolderButton.setEnabled (appState.outputFolder.isDirectory());
    }

    void ReportPage::showHeadline()
    {
        const auto verdict = reportHeadline (appState.lastReport, appState.hasReport);
        headline.setText (verdict.text, juce::dontSendNotification);

        // The verdict counts what the project kept aside; hovering it names each.
        juce::StringArray keptAside;

        for (const auto& item : appState.lastReport.keptAside)
            keptAside.add (keptAsideSentence (item));

        // Without a report the tooltip is empty, whatever keptAside holds.
        headline.setTooltip (appState.hasReport ? keptAside.joinIntoString ("\n") : juce::String());

        if (verdict.tone == ReportHeadline::Tone::secondary)
        {
            setLabelTone (headline, 1);
            return;
        }

        // Coloured by the verdict, so palette switches must not put a tone colour back.
        headline.getProperties().remove (labelToneProperty);
        headline.setColour (juce::Label::textColourId, headlineColour (verdict.tone));
    }

    void ReportPage::selectCueRow (int row)
    {
        // The flag is set only for this call, so selectedRowsChanged returns early, and it is
        // restored when the scope ends.
        const juce::ScopedValueSetter<bool> quiet (selectingCue, true);
        cueList.selectRow (row, false, true);
    }

    const CueReport* ReportPage::selectedCue() const
    {
        const auto& cues = appState.lastReport.cues;

        if (cues.empty())
            return nullptr;

        if (cues.size() == 1)
            return &cues.front();

        // With no selection getSelectedRow gives -1, which becomes row 0. The result is then
        // clamped into the cue range.
        const int row = juce::jlimit (0, (int) cues.size() - 1, juce::jmax (0, cueList.getSelectedRow (0)));
        return &cues[(size_t) row];
    }

    //==============================================================================
    void ReportPage::showCueTexts (const CueReport& cue)
    {
        summarySource = cueSummaryLines (cue).joinIntoString ("\n");
        problemsSource = cueProblemLines (cue).joinIntoString ("\n");
        problemsText.setVisible (problemsSource.isNotEmpty());

        const auto& cues = appState.lastReport.cues;
        shownCueId = cue.cueId;
        // The row is the cue's index in lastReport.cues, or -1 when the cue is not an element of
        // that vector.
        shownCueRow = &cue >= cues.data() && &cue < cues.data() + cues.size() ? (int) (&cue - cues.data()) : -1;
    }

    void ReportPage::showCueDetails (const CueReport& cue)
    {
        showCueTexts (cue);
        deliveryTable->setRows (DeliveryTable::rowsForCue (cue));
        forgetShownFile();   // what plays goes on playing
        updateTransport();
        resized();
    }

    void ReportPage::keepCueDetails (const CueReport& cue)
    {
        showCueTexts (cue);

        // Re-sorted as before; the shown file is found again by its path.
        deliveryTable->updateRows (DeliveryTable::rowsForCue (cue));

        // If the shown file was not found again among the updated rows, the player is cleared.
        if (shownRow < 0)
            forgetShownFile();

        updateTransport();
    }

    void ReportPage::clearCueDetails()
    {
        // This placeholder fills the summary panel while there is no cue to describe.
        summarySource = "Run an export on the previous page and the delivery will be listed here, with every file "
                        "it wrote and a player to check them.";
        problemsSource.clear();
        problemsText.setVisible (false);
        shownCueId.clear();
        shownCueRow = -1;
        deliveryTable->setRows ({});
        forgetShownFile();
        updateTransport();
    }

    void ReportPage::forgetShownFile()
    {
        shownRow = -1;
        shownPath.clear();
        stopSpectrogram();
        waveformView.clear();
        waveformView.setPlayheadFraction (-1.0);
        spectrogramView.clear();
        fileCaption.setText ({}, juce::dontSendNotification);
        timeLabel.setText ({}, juce::dontSendNotification);
    }

    void ReportPage::refindShownFile()
    {
        // rowOfPath gives a negative row when the path is gone, and then nothing is selected.
        shownRow = deliveryTable->rowOfPath (shownPath);

        if (shownRow >= 0)
            deliveryTable->getTable().selectRow (shownRow, false, true);
    }

    //==============================================================================
    bool ReportPage::renameDeliveredFile (int row, const juce::String& newName)
    {
        const auto* target = deliveryTable->rowAt (row);

        // A row with no file renames nothing and still reports success.
        if (target == nullptr || target->path.isEmpty())
            return true;

        // If the preview is playing this file, it is stopped before the file is renamed.
        if (appState.preview.isCurrent (previewKey()))
            appState.preview.stop();

        juce::String error;

        if (! appState.renameWrittenFile (juce::File (target->path), newName, error))
        {
            showWarning ("The file was not renamed", error);
            return false;
        }

        // The old path no longer exists after a rename, so it is dropped before refresh rebuilds
        // the page.
        shownRow = -1;
        shownPath.clear();
        refresh();
        return true;
    }

    juce::String ReportPage::previewKey() const
    {
        // With no shown file the key is empty, so isCurrent has no delivered file to match.
        return shownPath.isEmpty() ? juce::String() : "delivered:" + shownPath;
    }

    //==============================================================================
    int ReportPage::getNumRows()
    {
        return (int) appState.lastReport.cues.size();
    }

    void ReportPage::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        const auto& cues = appState.lastReport.cues;

        // Row numbers outside the cue list draw nothing.
        if (! juce::isPositiveAndBelow (rowNumber, (int) cues.size()))
            return;

        const auto& cue = cues[(size_t) rowNumber];
        const bool attention = cue.needsAttention();

        if (rowIsSelected)
            g.fillAll (colours::accent.withAlpha (0.25f));

        // The attention tint is laid over the selection tint, so both can show at once.
        if (attention)
            g.fillAll (colours::bad.withAlpha (0.16f));

        const int stripeWidth = cueStripeWidth (width);
        g.setColour (attention ? colours::bad : colours::good);
        // The stripe is inset 3 px at top and bottom.
        g.fillRoundedRectangle (0.0f, 3.0f, (float) stripeWidth, (float) juce::jmax (0, height - 6), 2.0f);

        const int x = stripeWidth + 6;
        const int textWidth = cueTextWidth (width);
        const int contentHeight = juce::jmax (0, height - 4);
        // The two lines share the content height. Example: height 44 gives content 40, a name line
        // at y 2 of 20 px and a detail line at y 22 of 20 px.
        const int firstHeight = contentHeight / 2;

        g.setFont (bodyFont());
        g.setColour (attention ? colours::bad : colours::textPrimary);
        g.drawText (cue.labelText(), x, 2, textWidth, firstHeight, juce::Justification::centredLeft, true);

        g.setFont (captionFont());
        g.setColour (attention ? colours::bad.withAlpha (0.85f) : colours::textSecondary);
        g.drawText (cueRowDetailText (cue), x, 2 + firstHeight, textWidth, contentHeight - firstHeight,
                    juce::Justification::centredLeft, true);
    }

    juce::String ReportPage::getTooltipForRow (int rowNumber)
    {
        const auto& cues = appState.lastReport.cues;

        if (! juce::isPositiveAndBelow (rowNumber, (int) cues.size()))
            return {};

        // A name the row cuts short.
        const auto name = cues[(size_t) rowNumber].labelText();
        // The tooltip repeats the name only when it is wider than the row's text room, that is,
        // only when it is cut off.
        const bool cut = bodyFont().getStringWidthFloat (name) > (float) cueTextWidth (cueList.getVisibleRowWidth());
        return cut ? name : juce::String();
    }

    void ReportPage::selectedRowsChanged (int)
    {
        // Selections made by selectCueRow return here without rebuilding.
        if (selectingCue)
            return;

        if (const auto* cue = selectedCue())
            showCueDetails (*cue);
    }

    //==============================================================================
    void ReportPage::visibilityChanged()
    {
        // The output folder may have gone while another page was up.
        if (isVisible())
            updateButtonStates();

        // Showing also needs the parent windows to be visible, so the timer stops whenever the
        // page is off screen.
        if (isShowing())
            startTimerHz (10);
        else
            stopTimer();
    }

    void ReportPage::lookAndFeelChanged()
    {
        // The verdict's and the problems' colours are set directly: a new palette recolours them.
        showHeadline();
        // These colours are set directly, so the problems text is recoloured here from the new
        // palette.
        problemsText.colour = colours::bad;
        problemsText.repaint();
    }

    void ReportPage::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // Every broadcast runs the full refresh; refresh itself tells a new report from a changed
        // one.
        refresh();
    }

    void ReportPage::timerCallback()
    {
        // Each tick first updates the transport, then checks on the spectrogram.
        updateTransport();
        watchSpectrogram();
    }

    void ReportPage::showWarning (const juce::String& title, const juce::String& message)
    {
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
    }
}
