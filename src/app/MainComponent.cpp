/*
 * Fills the main window: a header with banner, title and menu button, a step bar, five pages
 * sharing one content area with only one visible, and a footer with the status line and mark. The
 * status line is refreshed by app-state, opening and save notices and by a 4 Hz timer. Menu
 * actions open and save projects through asynchronous dialogs whose callbacks reach this component
 * through SafePointers. Closing runs `requestClose`, then `closeOnceFilesAreSettled` (with a wait
 * panel if needed), then `closeOnceSettingsAreSaved`, and finally the caller's `onClosed`.
 */
#include "app/MainComponent.h"

#include "app/KeptPartRelease.h"
#include "app/ManualLookup.h"
#include "app/SettingsDialog.h"
#include "core/model/OutputNaming.h"
#include "core/model/Types.h"
#include "ui/DesktopOpener.h"
#include "ui/FocusReturn.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/PaletteText.h"
#include "ui/PopupCoverRepaint.h"
#include "ui/UiScale.h"
#include "core/model/PathGuards.h"

#include <utility>

namespace korvid::ui
{
    namespace
    {
        // Keys in the settings file; they are read in the constructor and written by the settings
        // dialog callbacks.
        const juce::String useCustomPaletteKey ("useCustomPalette");
        const juce::String customPaletteKey ("customPalette");
        const juce::String uiScalePercentKey ("uiScalePercent");
        constexpr int defaultScalePercent = 100;
        constexpr int tooltipDelayMs = 600;
        // Four refreshes a second, so the "Saved ..." text disappears within a quarter second of
        // its 5000 ms running out.
        constexpr int statusTimerHz = 4;

        // The chooser filter, "*" followed by the project extension.
        juce::String projectPattern()
        {
            return juce::String ("*") + AppState::projectFileExtension;
        }
    }

    MainComponent::MainComponent()
        : MainComponent (PreviewEngine::OutputMode::defaultDevice, nullptr)
    {
    }

    MainComponent::MainComponent (PreviewEngine::OutputMode outputMode, std::unique_ptr<Dialogs> dialogs)
        : appState (outputMode, std::move (dialogs)),
          tooltipWindow (this, tooltipDelayMs)
    {
        // Set before the pages are made, so boxes they raise have this component as owner.
        appState.dialogs->setOwner (this);

        companyMark.onOpenFailed = [this] (const juce::URL& address)
        {
            showFailure ("The web site was not opened",
                         "No browser could be started for " + address.toString (true) + ".");
        };

        menuButton.setButtonText ("Menu");
        setWantsKeyboardFocus (true);

        addAllAndMakeVisible (*this, { &titleBanner, &titleLabel, &stepBar, &statusLabel, &companyMark, &menuButton });

        menuButton.onClick = [this] { showMenu(); };
        menuButton.setTooltip ("Open and save projects, reopen a recent one, change the interface size and "
                               "colours in the settings, or read the manual.");

        titleLabel.setJustificationType (juce::Justification::centredRight);
        setLabelTone (titleLabel, 1);
        setLabelTone (statusLabel, 1);
        statusLabel.setFont (smallFont());

        // Made after `appState` and given it, so every page works on the same session.
        importPage = std::make_unique<ImportPage> (appState);
        presetPage = std::make_unique<PresetPage> (appState);
        reviewPage = std::make_unique<ReviewPage> (appState);
        exportPage = std::make_unique<ExportPage> (appState);
        reportPage = std::make_unique<ReportPage> (appState);

        // Added without being shown; `showPage` below makes exactly one of them visible.
        addAllChildren (*this, { importPage.get(), presetPage.get(), reviewPage.get(), exportPage.get(), reportPage.get() });

        // A finished render jumps straight to step 5.
        exportPage->onExportFinished = [this] { showPage (Page::reportPage); };
        stepBar.onStep = [this] (Page page) { showPage (page); };
        stepBar.onDisabledStep = [this] (Page page) { sayWhyStepMustWait (page); };

        // Each listener added here is removed in the destructor, in reverse order.
        appState.addChangeListener (this);
        appState.openingChanges.addChangeListener (this);
        appState.documentSaves.listeners.add (this);
        juce::Desktop::getInstance().addFocusChangeListener (this);

        auto& settings = *appState.settings;

        // The stored custom colours are applied only while the switch is on; otherwise they stay
        // in the settings.
        if (settings.getBoolValue (useCustomPaletteKey, false))
            applyPalette (paletteFromText (settings.getValue (customPaletteKey)));

        applyUiScale (settings.getIntValue (uiScalePercentKey, defaultScalePercent));

        showPage (Page::importPage);
        startTimerHz (statusTimerHz);
        setSize (defaultWidth, defaultHeight);
    }

    MainComponent::~MainComponent()
    {
        // Stopped first, so no status refresh runs against members that are going.
        stopTimer();
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        appState.documentSaves.listeners.remove (this);
        appState.openingChanges.removeChangeListener (this);
        appState.removeChangeListener (this);
        currentPageComponent = nullptr;   // no page takes the focus back while they go
        // The members go in reverse order: header and footer widgets, then the pages from
        // Report to Import (the export page ends a running render), the step bar, and last
        // the application state.
    }

    //==============================================================================
    juce::Component* MainComponent::pageComponent (Page page) const
    {
        switch (page)
        {
            case Page::importPage: return importPage.get();
            case Page::presetPage: return presetPage.get();
            case Page::reviewPage: return reviewPage.get();
            case Page::exportPage: return exportPage.get();
            case Page::reportPage: return reportPage.get();
        }

        // Reached only for a value outside the enum; `showPage` then does nothing.
        return nullptr;
    }

    void MainComponent::showPage (Page page)
    {
        auto* component = pageComponent (page);

        if (component == nullptr)
            return;

        // Hiding a page that holds the focus hands it to this component; the page shown
        // next takes it instead, so that its own keys work too.
        const bool focusWasOnPage = currentPageComponent != nullptr && currentPageComponent->hasKeyboardFocus (true);

        // Reshowing the current page does not hide it.
        if (currentPageComponent != nullptr && currentPageComponent != component)
            currentPageComponent->setVisible (false);

        currentPageComponent = component;
        currentPage = page;
        component->setVisible (true);
        component->toFront (false);

        // The step index is the enum value, from 0 for Import up to 4 for Report.
        stepBar.setCurrentStep (static_cast<int> (page));
        // Lays out the page that just became visible, then updates the title, status and step
        // states for it.
        resized();
        refreshStatus();

        if (focusWasOnPage && ! component->hasKeyboardFocus (true))
            giveFocusToPage (*component);
    }

    void MainComponent::refreshStatus()
    {
        const auto& session = appState.session;
        const auto& preset = session.getPreset();
        const auto& delivery = preset.exportSettings;

        // For example, a modified preset named "Film" reads "Film   [kind]  *", with the kind
        // shown by `presetKindName`.
        juce::String title = preset.name + "   [" + presetKindName (preset.kind) + "]";

        if (appState.isPresetModified())
            title << "  *";

        titleLabel.setText (title, juce::dontSendNotification);

        juce::String status;
        // For example, "12 track(s)   5 stem(s)   2 unassigned   48.0 kHz   target -1.0 dB true
        // peak", where a 48000 sample rate is divided by 1000 and shown with one decimal.
        status << (int) session.getTracks().size() << " track(s)   "
               << (int) preset.schema.stems.size() << " stem(s)   "
               << (int) session.unassignedTracks().size() << " unassigned   "
               << juce::String (delivery.masterSampleRate / 1000.0, 1) << " kHz   target "
               << juce::String (delivery.headroom.targetDb, 1) << " dB "
               << (delivery.headroom.peakMode == PeakMode::truePeak ? "true peak" : "sample peak");

        if (appState.outputFolder.getFullPathName().isNotEmpty())
            status << "   ->  " << appState.outputFolder.getFileName();

        // A save may wait long on a share: the line says so until the disk has answered, and
        // then that it is done, also when another still waits elsewhere. An import, an open or
        // a split waiting for its disk says which one.
        juce::StringArray waits { appState.documentSaves.savedText(), appState.documentSaves.savingText(),
                                  appState.sessionJobs.diskWaitText() };
        // Empty sentences are dropped, so with nothing waiting the counts line is kept.
        waits.removeEmptyStrings();

        // Any wait replaces the whole counts line, not just part of it.
        if (! waits.isEmpty())
            status = waits.joinIntoString ("   ");

        statusLabel.setText (status, juce::dontSendNotification);

        // Review and export need at least one track; the report step needs a report.
        const bool hasTracks = ! session.getTracks().empty();
        stepBar.setStepEnabled (static_cast<int> (Page::reviewPage), hasTracks);
        stepBar.setStepEnabled (static_cast<int> (Page::exportPage), hasTracks);
        stepBar.setStepEnabled (static_cast<int> (Page::reportPage), appState.hasReport);
    }

    void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        // Only opening notices touch the open-wait panel; every notice refreshes the status.
        if (source == &appState.openingChanges)
            showOpenWait();

        refreshStatus();
    }

    void MainComponent::showOpenWait()
    {
        const auto waitText = appState.openWaitText();

        // With no open waiting any more, the panel is removed.
        if (waitText.isEmpty())
        {
            openWaitPanel.reset();
            return;
        }

        if (openWaitPanel == nullptr)
        {
            // Created only once; later notices only change its texts.
            openWaitPanel = std::make_unique<WaitPanel> ("Do not open it");
            openWaitPanel->getButton().onClick = [this] { appState.giveUpOpenWaitingForSave(); };

            // Under a close's panel, should the close be waiting already.
            addAndMakeVisible (*openWaitPanel);
            // Covers the whole window, header and footer included.
            openWaitPanel->setBounds (getLocalBounds());

            if (closeWaitPanel != nullptr)
                closeWaitPanel->toFront (false);
            else if (openWaitPanel->isShowing())
                openWaitPanel->getButton().grabKeyboardFocus();
        }

        openWaitPanel->setTexts (waitText, juce::String (AppState::applicationName)
                                               + " opens it by itself once the disk has taken the save, so that the "
                                                 "window shows what the file holds. Not opening it leaves the window "
                                                 "as it is.");
    }

    void MainComponent::documentSavesChanged()
    {
        refreshStatus();
    }

    void MainComponent::timerCallback()
    {
        refreshStatus();

        // The display's focus can come back to the window with nothing in it to hand the
        // keyboard focus to, and then no focus change is announced.
        returnDroppedFocusToPage();
    }

    //==============================================================================
    void MainComponent::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);

        // Clamped so that a window shorter than the footer fills only its own height.
        const int footer = juce::jmin (footerHeight, getHeight());
        g.setColour (colours::panelBackground);
        g.fillRect (0, getHeight() - footer, getWidth(), footer);

        g.setColour (colours::subtleOutline);
        g.fillRect (0, getHeight() - footerHeight, getWidth(), 1);
    }

    void MainComponent::resized()
    {
        auto area = getLocalBounds();

        auto header = area.removeFromTop (juce::jmin (headerHeight, area.getHeight()));
        auto headerStrip = header.reduced (edgeInset, 0);

        // For example, a 60-pixel header gives ((60 - 6) * 3) / 4 - 9 = 40 - 9 = 31. The `jmax`
        // keeps very short headers from going negative.
        const int bannerHeight = juce::jmax (0, ((header.getHeight() - 6) * 3) / 4 - 9);
        // The banner never takes more than half of the header strip.
        const int bannerWidth = juce::jmin (TitleBanner::wantedWidth (bannerHeight), headerStrip.getWidth() / 2);
        titleBanner.setBounds (headerStrip.removeFromLeft (bannerWidth).withSizeKeepingCentre (bannerWidth, bannerHeight));

        menuButton.setBounds (headerStrip.removeFromRight (menuButtonWidth)
                                  .withSizeKeepingCentre (menuButtonWidth, menuButtonHeight));
        headerStrip.removeFromRight (edgeInset);
        titleLabel.setBounds (headerStrip);

        stepBar.setBounds (area.removeFromTop (stepBarHeight));

        auto footer = area.removeFromBottom (footerHeight);
        auto footerStrip = footer.reduced (edgeInset, 0);

        // The mark is 12 pixels shorter than the footer and at most a quarter of its width.
        const int markHeight = juce::jmax (0, footer.getHeight() - 12);
        const int markWidth = juce::jmin (CompanyMark::wantedWidth (markHeight), footerStrip.getWidth() / 4);
        companyMark.setBounds (footerStrip.removeFromRight (markWidth).withSizeKeepingCentre (markWidth, markHeight));

        footerStrip.removeFromRight (edgeInset);
        statusLabel.setBounds (footerStrip);

        // Every page gets the same area; only the visible one shows in it.
        setAllBounds ({ importPage.get(), presetPage.get(), reviewPage.get(), exportPage.get(), reportPage.get() }, area);

        // Wait panels are resized too, so they keep covering the whole window.
        if (openWaitPanel != nullptr)
            openWaitPanel->setBounds (getLocalBounds());

        if (closeWaitPanel != nullptr)
            closeWaitPanel->setBounds (getLocalBounds());
    }

    //==============================================================================
    bool MainComponent::keyPressed (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        const int code = key.getKeyCode();

        // Keys '1' to '5' map to pages 0 to 4; for example '3' gives 2, the review page. Ctrl is
        // not excluded, so Ctrl with a digit switches pages too.
        if (code >= '1' && code <= '5' && ! modifiers.isShiftDown() && ! modifiers.isAltDown())
        {
            showPage (static_cast<Page> (code - '1'));
            return true;
        }

        // The `code < 256` check keeps non-character key codes out of `toLowerCase`. Ctrl+Z
        // undoes, and Ctrl+Shift+Z redoes.
        if (modifiers.isCtrlDown() && code < 256 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code) == 'z')
        {
            if (modifiers.isShiftDown())
                appState.session.redo();
            else
                appState.session.undo();

            return true;
        }

        const bool plain = ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown();

        // Space runs the current page's own play action.
        if (plain && code == juce::KeyPress::spaceKey && pageComponent (currentPage) != nullptr)
        {
            runPlayAction();
            return true;
        }

        // Left and right arrows are taken only on the export page, and only when it handles the
        // jump; otherwise the key stays unhandled.
        if (plain && currentPage == Page::exportPage
            && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
            return exportPage != nullptr && exportPage->jumpGatedAudition (code == juce::KeyPress::rightKey);

        return false;
    }

    void MainComponent::focusOfChildComponentChanged (FocusChangeType)
    {
        returnDroppedFocusToPage();
    }

    void MainComponent::globalFocusChanged (juce::Component*)
    {
        // Also when a box has gone and the window has the display's focus again: JUCE may
        // have handed the focus to the window itself, or back to a control disabled meanwhile.
        returnDroppedFocusToPage();
    }

    void MainComponent::returnDroppedFocusToPage()
    {
        // Hands focus back only when it was dropped inside this component, not when a control on a
        // page holds it.
        if (currentPageComponent != nullptr && focusDroppedInside (*this))
            giveFocusToPage (*currentPageComponent);
    }

    void MainComponent::runPlayAction()
    {
        switch (currentPage)
        {
            case Page::importPage: importPage->togglePlay(); break;
            case Page::presetPage: presetPage->toggleAudition(); break;
            // The review page gets no explicit argument, leaving the choice to its own selection.
            case Page::reviewPage: reviewPage->auditionSelection (std::nullopt); break;
            case Page::exportPage: exportPage->toggleAudition(); break;
            case Page::reportPage: reportPage->togglePlay(); break;
        }
    }

    //==============================================================================
    juce::PopupMenu MainComponent::createMenu (const juce::Array<juce::File>& recentProjects)
    {
        juce::PopupMenu recentMenu;

        for (int i = 0; i < recentProjects.size(); ++i)
        {
            const auto& file = recentProjects.getReference (i);
            const auto folderName = file.getParentDirectory().getFileName();
            const auto name = file.getFileNameWithoutExtension();
            // Shown as "Folder / Name". An item whose file no longer exists is disabled.
            recentMenu.addItem (recentProjectBaseId + i, folderName.isEmpty() ? name : folderName + " / " + name,
                                file.existsAsFile());
        }

        // "Clear the list" exists only when there is something to clear.
        if (! recentProjects.isEmpty())
        {
            recentMenu.addSeparator();
            recentMenu.addItem (clearRecentId, "Clear the list");
        }

        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addItem (openProjectId, "Open project");
        menu.addSubMenu ("Open recent", recentMenu, ! recentProjects.isEmpty());
        // While a project opens, a save says why it must wait.
        menu.addItem (saveProjectId, "Save project");
        // Enabled only once the project has a file name.
        menu.addItem (saveProjectAsId, "Save project as", appState.projectFileToSave().getFullPathName().isNotEmpty());
        // What the project keeps aside goes alone, the list staying as it is; not while the
        // session is about to be replaced by a project being opened.
        menu.addItem (letGoOfKeptTakesId, "Let go of kept takes...",
                      ! appState.isOpeningProject() && ! appState.session.getKeptProjectPart().isEmpty());
        menu.addSeparator();
        menu.addItem (resetExportLayoutId, "Reset the layout of step 4");
        menu.addItem (settingsId, "Settings");
        menu.addItem (manualId, "Manual");
        return menu;
    }

    void MainComponent::showMenu()
    {
        // Taken once and captured, so a result id maps to the list that was shown even if the
        // recent list changes meanwhile.
        const auto recent = appState.getRecentProjects();
        auto menu = createMenu (recent);
        juce::Component::SafePointer<MainComponent> safeThis (this);

        menu.showMenuAsync (popupMenuOptions (menuButton).withTargetComponent (&menuButton),
                            [safeThis, recent] (int result)
                            {
                                if (auto* self = safeThis.getComponent())
                                    self->menuItemChosen (result, recent);
                            });
    }

    void MainComponent::menuItemChosen (int result, const juce::Array<juce::File>& recentProjects)
    {
        // Every result at or above the base is read as a recent project. A position beyond the
        // captured list does nothing.
        if (result >= recentProjectBaseId)
        {
            const int position = result - recentProjectBaseId;

            if (position < recentProjects.size())
                loadProjectFile (recentProjects[position]);

            return;
        }

        switch (result)
        {
            case openProjectId:       openProject(); break;
            case saveProjectId:       saveProject (false); break;
            case saveProjectAsId:     saveProject (true); break;
            case clearRecentId:       appState.clearRecentProjects(); break;
            case letGoOfKeptTakesId:  askToLetGoOfKeptPart (appState, *importPage); break;
            case settingsId:          showSettingsDialog(); break;
            case manualId:            openManual(); break;
            case resetExportLayoutId:
                if (exportPage != nullptr)
                    exportPage->resetBlockLayout();
                break;
            // Also covers 0, what a dismissed menu returns.
            default: break;
        }
    }

    //==============================================================================
    void MainComponent::showFailure (const juce::String& title, const juce::String& message)
    {
        appState.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
    }

    void MainComponent::openProject()
    {
        FileRequest request;
        request.title = "Open a project";
        request.pattern = projectPattern();
        // Starts in the current project's folder, or in Documents when there is none.
        request.start = appState.projectFile.getFullPathName().isNotEmpty()
                            ? appState.projectFile.getParentDirectory()
                            : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

        juce::Component::SafePointer<MainComponent> safeThis (this);
        appState.dialogs->chooseFile (request, [safeThis] (juce::File chosen)
        {
            // An empty `File` means the chooser was cancelled.
            if (auto* self = safeThis.getComponent(); self != nullptr && chosen != juce::File())
                self->loadProjectFile (chosen);
        });
    }

    void MainComponent::loadProjectFile (const juce::File& file)
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);

        appState.openProject (file, [safeThis] (bool ok, const juce::String& error, const ProjectOpenNotes& notes)
        {
            auto* self = safeThis.getComponent();

            if (self == nullptr)
                return;

            if (! ok)
            {
                self->showFailure ("The project was not opened", error);
                return;
            }

            self->refreshStatus();
            // A successful open always returns to step 1.
            self->showPage (Page::importPage);

            // A box appears only when `describeProjectOpen` finds something worth telling about
            // the open.
            if (const auto message = describeProjectOpen (notes))
                self->appState.dialogs->showMessage (message->icon, message->title, message->text);
        });
    }

    void MainComponent::sayWhyStepMustWait (Page page)
    {
        // Steps 3 and 4 are closed for want of tracks; while a project opens, they are on their
        // way. Step 5 waits for a render, which no open brings.
        if (page != Page::reviewPage && page != Page::exportPage)
            return;

        // The step number is the enum value plus one; the review page gives "Step 3".
        const auto step = "Step " + juce::String (static_cast<int> (page) + 1);

        // Silent unless a project is opening; a step closed only for want of tracks says nothing.
        if (const auto refusal = appState.whyListMustWait (step + " cannot be entered"); refusal.isNotEmpty())
            appState.dialogs->showMessage (juce::MessageBoxIconType::InfoIcon, "The project is still being opened",
                                           refusal + " " + step + " opens once the project's tracks are in the list.");
    }

    void MainComponent::saveProject (bool saveAs)
    {
        // The session is about to be replaced.
        if (const auto refusal = appState.whyListMustWait ("The project cannot be saved"); refusal.isNotEmpty())
            return showFailure ("The project was not saved", refusal + " Save it once its tracks are in the list.");

        // A save of this project still under way has named its file already.
        const auto projectFile = appState.projectFileToSave();
        const bool hasProjectFile = projectFile.getFullPathName().isNotEmpty();

        // A plain save to a known file goes straight to the disk without the chooser.
        if (! saveAs && hasProjectFile)
        {
            saveProjectTo (projectFile);
            return;
        }

        FileRequest request;
        request.saving = true;
        request.title = "Save the project";
        request.pattern = projectPattern();

        if (hasProjectFile)
        {
            request.start = projectFile;
        }
        else
        {
            // The whole name with the extension added: what follows a dot in it ("v1.5") is
            // part of the name, not an extension to replace.
            const juce::String extension (AppState::projectFileExtension);
            const auto projectName = appState.session.getPreset().metadata.project.trim();
            // The name comes from the project metadata, for example "Film v1.5" followed by the
            // extension, or "Untitled" when the name is blank.
            auto fileName = sanitiseFileNameToFit (projectName.isEmpty() ? juce::String ("Untitled") : projectName,
                                                   "_", "Untitled", 0, extension);

            if (! fileName.endsWithIgnoreCase (extension))
                fileName += extension;

            const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
            request.start = fileInFolder (documents, fileName);
        }

        // Captured so the answer can be checked against the project that is current when it
        // arrives.
        request.subject = appState.projectSubject();

        juce::Component::SafePointer<MainComponent> safeThis (this);
        appState.dialogs->chooseFile (request, [safeThis, projectAsked = request.subject] (juce::File chosen)
        {
            auto* self = safeThis.getComponent();

            if (self == nullptr || chosen == juce::File())
                return;

            // The desktop's chooser leaves the window free: another project may have been
            // opened meanwhile, and it must not be written under the name chosen for this one.
            if (! self->appState.isStillProject (projectAsked))
            {
                self->showFailure ("The project was not saved",
                                   AppState::chooserOutlivedItsProject ("Save that one again if you want it under a new name."));
                return;
            }

            // The chooser confirmed the name it showed; a file found only once the
            // extension is added is confirmed here before it is replaced.
            self->appState.confirmProjectTarget (chosen, [safeThis] (const juce::File& target)
            {
                if (auto* owner = safeThis.getComponent())
                    owner->saveProjectTo (target);
            });
        });
    }

    void MainComponent::saveProjectTo (const juce::File& file)
    {
        // The status line says where it is being saved until the disk has answered.
        juce::Component::SafePointer<MainComponent> safeThis (this);

        // Success is not reported here; the status line shows `savedText` for a while instead.
        appState.saveProject (file, [safeThis] (bool ok, const juce::String& error)
        {
            if (auto* self = safeThis.getComponent(); self != nullptr && ! ok)
                self->showFailure ("The project was not saved", error);
        });
    }

    //==============================================================================
    void MainComponent::requestClose (std::function<void()> onClosed)
    {
        // A running render needs a confirmation before the close can continue.
        if (exportPage != nullptr && exportPage->isRendering())
        {
            juce::Component::SafePointer<MainComponent> safeThis (this);
            appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "A render is still running",
                                       "Closing now cancels it. Files already written stay where they are; "
                                       "nothing is left half-written.",
                                       "OK", "Cancel",
                                       [safeThis, onClosed = std::move (onClosed)] (bool closeAnyway)
                                       {
                                           auto* self = safeThis.getComponent();

                                           if (self == nullptr || ! closeAnyway)
                                               return;

                                           self->closeOnceFilesAreSettled (onClosed);
                                       });
            return;
        }

        closeOnceFilesAreSettled (std::move (onClosed));
    }

    void MainComponent::closeOnceFilesAreSettled (std::function<void()> onClosed)
    {
        // A second close while the window waits changes nothing.
        if (closeWaitPanel != nullptr)
            return;

        // An import or a project being read is left behind: it loses nothing. A split is asked
        // to put its take back, and a save to end, and that is waited for, without holding up
        // the window.
        auto& jobs = appState.sessionJobs;
        auto& saves = appState.documentSaves;
        // Stopped before the checks below, so they see only the work that must still end on its
        // own.
        jobs.stopAll();

        // An open waiting for a save would only begin once the window has gone.
        appState.giveUpOpenWaitingForSave();

        // With nothing to wait for, the close goes straight on to the settings.
        if (! jobs.isChangingFiles() && ! saves.isSaving())
        {
            closeOnceSettingsAreSaved (std::move (onClosed));
            return;
        }

        juce::Component::SafePointer<MainComponent> safeThis (this);
        // Compared when the wait ends, to tell whether a save failed during it.
        const auto failuresBefore = saves.failureCount();

        closeWaitPanel = std::make_unique<CloseWaitPanel> (jobs, saves, [safeThis, failuresBefore, onClosed = std::move (onClosed)]
                                                           (bool quitAnyway)
        {
            auto* self = safeThis.getComponent();

            if (self == nullptr)
                return;

            // The panel posted this call and copied its callback, so the callback can delete the
            // panel here.
            self->closeWaitPanel.reset();

            // A save that failed while the close waited for it has said so in its box: the
            // window stays, so that the composer can save elsewhere.
            if (! quitAnyway && self->appState.documentSaves.failureCount() > failuresBefore)
                return;

            self->closeOnceSettingsAreSaved (onClosed);
        });

        // On top of the pages and the open-wait panel, covering the whole window.
        addAndMakeVisible (*closeWaitPanel);
        closeWaitPanel->setBounds (getLocalBounds());
        closeWaitPanel->toFront (false);

        // The keys go to the button, and no further: the pages underneath take none meanwhile.
        if (closeWaitPanel->isShowing())
            closeWaitPanel->getQuitButton().grabKeyboardFocus();
    }

    void MainComponent::closeOnceSettingsAreSaved (std::function<void()> onClosed)
    {
        // A second close while the save waits changes nothing.
        if (std::exchange (savingToClose, true))
            return;

        juce::Component::SafePointer<MainComponent> safeThis (this);

        appState.saveSettingsThen ([safeThis, onClosed = std::move (onClosed)] (SettingsFile::SaveEnd end)
        {
            auto* self = safeThis.getComponent();

            if (self == nullptr)
                return;

            // A file that cannot be written is said when it is found; only a save that may
            // still succeed in a moment is worth waiting for.
            if (end != SettingsFile::SaveEnd::lockBusy)
            {
                // Cleared before `onClosed` runs, so a close asked for later can start again.
                self->savingToClose = false;

                if (onClosed)
                    onClosed();

                return;
            }

            self->appState.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "The settings were not saved",
                                             "Another window of " + juce::String (AppState::applicationName)
                                                 + " kept the settings file busy, so this window's settings could not "
                                                   "be saved. Try again, or close without saving them.",
                                             "Try again", "Close anyway", [safeThis, onClosed] (bool again)
            {
                auto* owner = safeThis.getComponent();

                if (owner == nullptr)
                    return;

                owner->savingToClose = false;

                if (again)
                    owner->closeOnceSettingsAreSaved (onClosed);
                else if (onClosed)
                    onClosed();
            });
        });
    }

    //==============================================================================
    void MainComponent::showSettingsDialog()
    {
        juce::Component::SafePointer<MainComponent> safeThis (this);

        // The dialog window lives on the desktop and may outlast this component.
        auto withSettings = [safeThis] (auto&& use)
        {
            if (auto* self = safeThis.getComponent(); self != nullptr && self->appState.settings != nullptr)
                use (*self->appState.settings);
        };

        SettingsDialog::Callbacks callbacks;
        callbacks.onScaleChanged = [withSettings] (int percent)
        {
            withSettings ([percent] (SettingsFile& settings)
            {
                settings.setValue (uiScalePercentKey, percent);
                settings.saveIfNeeded();
            });
            // Applied even when the component has gone, since the scale does not depend on it.
            applyUiScale (percent);
        };
        callbacks.onCustomChanged = [withSettings] (bool on)
        {
            juce::String storedText;

            // The stored palette is read in the same pass that writes the switch, so switching on
            // applies the colours saved last time.
            withSettings ([on, &storedText] (SettingsFile& settings)
            {
                settings.setValue (useCustomPaletteKey, on);
                settings.saveIfNeeded();
                storedText = settings.getValue (customPaletteKey);
            });

            // Switching off keeps the stored custom colours for the next time.
            applyPalette (on ? paletteFromText (storedText) : defaultPalette());
        };
        callbacks.onPaletteEdited = [withSettings] (const Palette& palette)
        {
            withSettings ([&palette] (SettingsFile& settings)
            {
                settings.setValue (customPaletteKey, paletteToText (palette));
                settings.saveIfNeeded();
            });
        };

        auto& settings = *appState.settings;
        auto dialog = std::make_unique<SettingsDialog> (settings.getIntValue (uiScalePercentKey, defaultScalePercent),
                                                        settings.getBoolValue (useCustomPaletteKey, false),
                                                        std::move (callbacks));

        juce::DialogWindow::LaunchOptions options;
        // The window takes ownership of the dialog content.
        options.content.setOwned (dialog.release());
        options.dialogTitle = juce::String (AppState::applicationName) + " settings";
        options.dialogBackgroundColour = colours::windowBackground;
        options.componentToCentreAround = this;
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = true;
        options.resizable = false;
        // `launchAsync` may return no window, in which case nothing is set up for the repaint.
        if (auto* window = options.launchAsync())
            repaintWhatItCoversOnceClosed (*window);
    }

    void MainComponent::openManual()
    {
        const auto executableFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        // A manual found beside the executable is opened first; the online manual is used only
        // when none is found.
        const auto manual = findLocalManual (executableFolder);

        if (manual != juce::File())
        {
            if (! openDocumentOrFolder (manual))
                showFailure ("The manual was not opened",
                             "No program could be started to show " + manual.getFullPathName() + ".");
            return;
        }

        const juce::URL onlineManual (juce::String (makerWebSite) + "/manual");

        if (! openWebAddress (onlineManual))
            showFailure ("The manual was not opened",
                         "No browser could be started for " + onlineManual.toString (true) + ".");
    }
}
