/*
 * ExportPage methods for the export folder and the format rows. chooseOutputFolder opens a chooser
 * that answers later. The answer is dropped when another project has been opened meanwhile;
 * otherwise it goes to useChosenOutputFolder, which checks it, stores it and refreshes the folder
 * line and issue list. settingsShown builds the owner text that each format row compares before
 * taking a chosen sub-folder. rebuildFormatRows creates the rows on first use and fills them from
 * the current preset's export settings.
 */
#include "app/pages/export/ExportPage.h"

#include "app/AppState.h"
#include "app/pages/export/ExportContent.h"
#include "app/pages/export/ExportFormatRow.h"
#include "app/pages/export/ExportRenderBar.h"
#include "core/model/PathGuards.h"
#include "ui/ScopedDialogOwner.h"

namespace korvid::ui
{
    void ExportPage::chooseOutputFolder()
    {
        FileRequest request;
        request.chooseFolder = true;
        request.title = "Choose the export folder";
        request.start = appState.outputFolder != juce::File()
                            ? appState.outputFolder
                            : juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        request.subject = appState.projectSubject();

        juce::Component::SafePointer<ExportPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);

        // The project subject is captured now and compared when the answer arrives, since the
        // dialog does not block the window.
        appState.dialogs->chooseFile (request, [safeThis, projectAsked = request.subject] (juce::File chosen)
        {
            auto* page = safeThis.getComponent();

            if (page == nullptr || chosen == juce::File())
                return;

            // The chooser leaves the window free: a project opened meanwhile brought its own folder.
            if (! page->appState.isStillProject (projectAsked))
                page->showWarning ("The export folder was not changed",
                                   AppState::chooserOutlivedItsProject ("Choose the export folder for it again if "
                                                                        "you want its delivery there."));
            else
                page->useChosenOutputFolder (chosen);
        });
    }

    juce::String ExportPage::settingsShown() const
    {
        // While a project is opening no preset id is appended, so the text changes once the preset
        // is in place, and a row's chooser asked during opening is then refused.
        if (appState.isOpeningProject())
            return appState.projectSubject();

        return appState.projectSubject() + ", preset " + appState.session.getPreset().id;
    }

    void ExportPage::useChosenOutputFolder (const juce::File& folder)
    {
        juce::String error;

        if (! checkOutputFolder (folder, error))
        {
            showWarning ("That folder cannot be used", error);
            return;
        }

        appState.setOutputFolder (folder);
        refreshFolderLine();
        refreshIssueList();
    }

    void ExportPage::refreshFolderLine()
    {
        auto& line = renderBar->folderLabel;
        const bool chosen = appState.outputFolder != juce::File();
        const auto path = appState.outputFolder.getFullPathName();

        line.setText (chosen ? path : juce::String ("No folder chosen yet"), juce::dontSendNotification);
        line.setTooltip (chosen ? path : juce::String ("Where the delivery is written."));

        // Nothing to show before there is a folder.
        renderBar->openFolderButton.setEnabled (appState.outputFolder.isDirectory());
    }

    void ExportPage::rebuildFormatRows()
    {
        auto& body = *content;

        // Exactly two rows are created, once. Later calls only refill them, and the callbacks read
        // the current folder and owner whenever they run.
        if (body.formatRows.isEmpty())
        {
            for (int i = 0; i < 2; ++i)
                body.addFormatRow (std::make_unique<FormatRow> (i, [this] { commitSettings(); },
                                                                [this] { return appState.outputFolder; },
                                                                [this] { return settingsShown(); },
                                                                *appState.dialogs));
        }

        const auto& settings = appState.session.getPreset().exportSettings;

        for (auto* row : body.formatRows)
        {
            OutputFormat format;

            // A row with no matching format in the preset shows a default format switched off.
            if (row->index < (int) settings.formats.size())
                format = settings.formats[(size_t) row->index];
            else
                format.enabled = false;

            row->showFormat (format, settings.masterSampleRate);
        }

        // Laid out again because rows may have just been added, then the naming preview and issue
        // list are refreshed from the new settings.
        resized();
        refreshNamingPreview();
        refreshIssueList();
    }
}
