/*
 * Imports run as session jobs. importPaths checks that the list may change and bundles the paths
 * into an import request. The job prepares the import and answers with a callback that reaches
 * finishImport through a SafePointer. finishImport rechecks the project and the list generation
 * before the session applies the result, and describeImport picks at most one message box. The
 * file chooser, the folder chooser, the recent-folders menu and drops all lead into importPaths.
 * Removing and clearing are refused through whyListMustWait as well; clearing rechecks it after
 * its confirmation.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "core/audio/AudioFormats.h"
#include "core/model/OneLineText.h"
#include "core/platform/DiskNames.h"
#include "ui/LayoutHelpers.h"
#include "ui/ScopedDialogOwner.h"

#include <optional>

// Bringing tracks in (drops, choosers, recent folders) and taking them out of the list.
namespace korvid::ui
{
    namespace
    {
        juce::File musicFolder()
        {
            return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        }

        // Example: a folder /a/b/Takes shows as "b / Takes"; a root, whose parent is itself, shows
        // only its own name.
        juce::String recentFolderText (const juce::File& folder)
        {
            const auto parentName = folder.getParentDirectory().getFileName();
            return parentName.isEmpty() || folder.getParentDirectory() == folder
                       ? folder.getFileName()
                       : parentName + " / " + folder.getFileName();
        }

        struct ImportReport
        {
            juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
            juce::String title, message;
        };

        /** The one box an import shows, or nothing when all went well. */
        std::optional<ImportReport> describeImport (const ImportResult& result)
        {
            const bool problems = ! result.problems.isEmpty();
            const int splitCount = result.alreadySplit.size();
            const auto& kept = result.keptTakesMoved;
            const int unfinishedCount = result.unfinishedSplits.size();

            // With no problem, split or unfinished note, a box appears only when no audio file
            // turned up at all or when kept takes moved.
            if (! problems && splitCount == 0 && unfinishedCount == 0)
            {
                // Zero imported, unreadable and already listed means no file matched the audio
                // formats, for example a folder holding only text files.
                if (result.imported + result.unreadable + result.alreadyInList == 0)
                    return ImportReport { juce::MessageBoxIconType::InfoIcon, "Nothing was imported",
                                          "No WAV, AIFF or FLAC files were found there." };

                // Unsaid, the kept takes would ride into every save beside the same ones moved.
                if (kept.isNotEmpty())
                    return ImportReport { juce::MessageBoxIconType::WarningIcon,
                                          "A folder the project keeps may have moved", kept };

                return std::nullopt;
            }

            ImportReport report;

            // The summary comes first, then each problem on a line of its own.
            if (problems)
                report.message << result.summaryText() << "\n\n" << result.problems.joinIntoString ("\n");

            // Before the split sources: one of them may be the original the sentence is about.
            if (unfinishedCount > 0)
            {
                if (report.message.isNotEmpty())
                    report.message << "\n\n";

                report.message << result.unfinishedSplits.joinIntoString ("\n\n");
            }

            if (splitCount > 0)
            {
                if (report.message.isNotEmpty())
                    report.message << "\n\n";

                report.message << (splitCount == 1
                                       ? "This file has already been split. Its two halves were imported instead:"
                                       : "These files have already been split. Their halves were imported instead:")
                               << "\n\n" << oneToALine (result.alreadySplit);
            }

            // At this point at least one of the three parts above was written, so the blank line
            // always separates the kept note from them.
            if (kept.isNotEmpty())
                report.message << "\n\n" << kept;

            // The title follows the most serious part: problems first, then unfinished splits, and
            // already-split files last.
            if (problems)
            {
                report.icon = juce::MessageBoxIconType::WarningIcon;
                report.title = "Some files could not be imported";
            }
            else if (unfinishedCount > 0)
            {
                report.icon = juce::MessageBoxIconType::WarningIcon;
                report.title = unfinishedCount == 1 ? "A split had not finished" : "Splits had not finished";
            }
            else
            {
                report.icon = kept.isNotEmpty() ? juce::MessageBoxIconType::WarningIcon
                                                : juce::MessageBoxIconType::InfoIcon;
                report.title = splitCount == 1 ? "One split file was not imported" : "Split files were not imported";
            }

            return report;
        }

        /** The question before "Clear list": what goes, the takes the project keeps aside
            (how many, in which folders) too. */
        juce::String clearListQuestion (bool listHasTracks, const KeptProjectPart& kept)
        {
            // Closes every version of the question, whether or not takes are kept aside.
            const juce::String filesStay ("The files on disk are not affected.");

            if (kept.isEmpty())
                return "This removes every track from the list. " + filesStay;

            const auto takes = (int) kept.tracks.size();
            // One line each, whatever line breaks their names hold.
            juce::StringArray folders;

            for (const auto& folder : kept.folderPaths())
                folders.add (shownOnOneLine (folder));

            const bool oneFolder = folders.size() == 1;
            const auto inFolders = oneFolder ? juce::String (", in a folder that") : juce::String (", in folders that");
            // Example: 3 takes in one folder read "3 takes, in a folder that was not found...". No
            // takes and one folder read "this folder, as it was...".
            const auto whatIsKept = takes == 0 ? juce::String (oneFolder ? "this folder, as it" : "these folders, as they")
                                  : takes == 1 ? "1 take" + inFolders
                                               : juce::String (takes) + " takes" + inFolders;
            // "it" is used for a single take, or for one folder with no takes; every other case
            // says "them".
            const bool one = takes == 1 || (takes == 0 && oneFolder);
            const auto keptText = "The project " + juce::String (listHasTracks ? "also " : "") + "keeps aside "
                                + whatIsKept + (oneFolder ? " was" : " were")
                                + " not found or could not be read when it was opened. Clearing the list lets "
                                + (one ? "it" : "them") + " go, and no save holds " + (one ? "it" : "them")
                                + " after that:\n\n" + folders.joinIntoString ("\n");

            // When the list is already empty, the question covers only what is kept aside, and the
            // word "also" is left out.
            return (listHasTracks ? "This removes every track from the list. " : juce::String())
                 + keptText + "\n\n" + filesStay;
        }
    }

    // paths are checked files; uncheckedPaths are raw texts that the import checks itself.
    void ImportPage::importPaths (const juce::Array<juce::File>& paths, const juce::StringArray& uncheckedPaths)
    {
        if (paths.isEmpty() && uncheckedPaths.isEmpty())
            return;

        // The import would be made for the list the project is replacing.
        if (const auto refusal = appState.whyListMustWait ("Files cannot be added"); refusal.isNotEmpty())
            return showWarning ("Nothing was imported", refusal);

        juce::StringArray pathTexts;

        for (const auto& path : paths)
            pathTexts.add (path.getFullPathName());

        // Copied as they stand: the import checks their bytes before any other use.
        pathTexts.addArray (uncheckedPaths);

        // finishImport decreases the count again. Jobs that have stopped are pruned first, so
        // importJobs keeps only running jobs plus the new one.
        ++importsInFlight;
        importJobs.removeIf ([this] (int job) { return ! appState.sessionJobs.isRunning (job); });

        // The page keeps answering while the disk is read; the cursor says work is going on.
        juce::Component::SafePointer<ImportPage> safeThis (this);
        auto request = appState.session.makeImportRequest (pathTexts, recurseToggle.getToggleState());
        // The project subject is captured when the import starts, so finishImport can tell whether
        // another project has opened meanwhile.
        importJobs.add (appState.sessionJobs.start ("Waiting for the import to finish.",
                                                    [safeThis, paths, request = std::move (request),
                                                     projectAsked = appState.projectSubject()] (const CancelTest& shouldStop) mutable
                                                        -> SessionJobs::Answer
        {
            // Shared, so the answer callback can be copied while all copies hold one prepared
            // import.
            auto prepared = std::make_shared<PreparedImport> (prepareImport (std::move (request), shouldStop));

            return { [safeThis, paths, prepared, projectAsked]
            {
                // If the page has gone, the prepared import is dropped without being applied.
                if (auto* page = safeThis.getComponent())
                    page->finishImport (paths, *prepared, projectAsked);
            } };
        }, true));
    }

    void ImportPage::finishImport (const juce::Array<juce::File>& paths, const PreparedImport& prepared,
                                   const juce::String& projectAsked)
    {
        // The count drops before any early return, so every finished job is taken off it.
        --importsInFlight;

        // Opening another project stops the import, or replaces the list it was meant for: the
        // user asked for these takes and hears why they are not there.
        if (! appState.isStillProject (projectAsked))
            return showWarning ("Nothing was imported", AppState::importOutlivedItsProject());

        // "Clear list" since it was asked for: the tracks would land in a list the user has
        // already moved on from.
        if (prepared.cancelled || prepared.request.listGeneration != appState.session.getListGeneration())
            return;

        const auto result = appState.session.finishImport (prepared);

        // Recent folders are recorded only once an import has been applied to the current list.
        appState.addRecentImportFolders (paths);

        if (const auto report = describeImport (result))
        {
            const ScopedDialogOwner owner (*appState.dialogs, this);
            appState.dialogs->showMessage (report->icon, report->title, report->message);
        }

        // Listeners are told after the box has been asked for.
        appState.sendChangeMessage();
    }

    void ImportPage::chooseFiles()
    {
        FileRequest request;
        request.title = "Add audio files";
        request.start = musicFolder();
        request.pattern = audioFileWildcard();
        request.subject = appState.projectSubject();

        juce::Component::SafePointer<ImportPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        // An empty choice, as a cancelled chooser gives, imports nothing.
        appState.dialogs->chooseFiles (request, [safeThis, projectAsked = request.subject] (juce::Array<juce::File> files)
        {
            if (safeThis != nullptr && ! files.isEmpty())
                safeThis->importChosenPaths (files, projectAsked);
        });
    }

    void ImportPage::chooseFolder()
    {
        FileRequest request;
        request.chooseFolder = true;
        request.title = "Add a folder of audio files";
        request.start = musicFolder();
        request.subject = appState.projectSubject();

        juce::Component::SafePointer<ImportPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->chooseFile (request, [safeThis, projectAsked = request.subject] (juce::File folder)
        {
            // A default File means no folder was chosen.
            if (safeThis != nullptr && folder != juce::File())
                safeThis->importChosenPaths ({ folder }, projectAsked);
        });
    }

    void ImportPage::importChosenPaths (const juce::Array<juce::File>& paths, const juce::String& projectAsked)
    {
        // The chooser leaves the window free: the takes were chosen for the list of a project
        // that another has replaced since.
        if (appState.isStillProject (projectAsked) || appState.isOpeningProject())
            importPaths (paths);
        else
            showWarning ("Nothing was imported",
                         AppState::chooserOutlivedItsProject ("Add the files to this one again if you want them there."));
    }

    juce::PopupMenu ImportPage::createAddFolderMenu (const juce::Array<juce::File>& recentFolders) const
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        menu.addItem (chooseFolderId, "Add folder...");
        menu.addSeparator();
        menu.addSectionHeader ("Recent");

        // Item ids are firstRecentFolderId plus position; folders that no longer exist are listed
        // but disabled.
        for (int i = 0; i < recentFolders.size(); ++i)
            menu.addItem (firstRecentFolderId + i, recentFolderText (recentFolders[i]), recentFolders[i].isDirectory());

        return menu;
    }

    void ImportPage::addFolderMenuItemChosen (int result, const juce::Array<juce::File>& recentFolders)
    {
        if (result == chooseFolderId)
            chooseFolder();
        else if (juce::isPositiveAndBelow (result - firstRecentFolderId, recentFolders.size()))
            importPaths ({ recentFolders[result - firstRecentFolderId] });
    }

    void ImportPage::showAddFolderMenu()
    {
        const auto recentFolders = appState.getRecentImportFolders();

        // With no recent folder, the menu is skipped and the chooser opens straight away.
        if (recentFolders.isEmpty())
        {
            chooseFolder();
            return;
        }

        juce::Component::SafePointer<ImportPage> safeThis (this);
        createAddFolderMenu (recentFolders)
            .showMenuAsync (popupMenuOptions (*this).withTargetComponent (&addFolderButton),
                            [safeThis, recentFolders] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->addFolderMenuItemChosen (result, recentFolders);
                            });
    }

    void ImportPage::removeSelectedTracks()
    {
        const auto ids = getSelectedTrackIds();

        if (ids.isEmpty())
            return;

        if (const auto refusal = appState.whyListMustWait ("Tracks cannot be removed"); refusal.isNotEmpty())
            return showWarning ("The tracks were not removed", refusal);

        appState.session.removeTracks (ids);
    }

    void ImportPage::askToClearList()
    {
        const bool listHasTracks = ! appState.session.getTracks().empty();

        // An empty list with nothing kept aside has nothing to clear, so no question is asked.
        if (! listHasTracks && appState.session.getKeptProjectPart().isEmpty())
            return;

        if (const auto refusal = appState.whyListMustWait ("The list cannot be cleared"); refusal.isNotEmpty())
            return showWarning ("The list was not cleared", refusal);

        juce::Component::SafePointer<ImportPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Clear the track list?",
                                   clearListQuestion (listHasTracks, appState.session.getKeptProjectPart()),
                                   "OK", "Cancel", [safeThis] (bool confirmed)
        {
            if (safeThis == nullptr || ! confirmed)
                return;

            // A project may have begun to open while the question was asked.
            if (const auto refusal = safeThis->appState.whyListMustWait ("The list cannot be cleared"); refusal.isNotEmpty())
                return safeThis->showWarning ("The list was not cleared", refusal);

            // Playback stops and the split is withdrawn before the session clears; then the
            // audition panel is reset to show nothing.
            safeThis->appState.preview.stop();
            safeThis->withdrawSplit();
            safeThis->appState.session.clear();
            safeThis->showTrack ({}, {});
        });
    }

    //==============================================================================
    bool ImportPage::isInterestedInFileDrag (const juce::StringArray&)
    {
        // Every drag is accepted; the paths are sorted out on drop.
        return true;
    }

    void ImportPage::fileDragEnter (const juce::StringArray&, int, int)
    {
        dragHighlight = true;
        repaint();
    }

    void ImportPage::fileDragExit (const juce::StringArray&)
    {
        dragHighlight = false;
        repaint();
    }

    void ImportPage::filesDropped (const juce::StringArray& files, int, int)
    {
        dragHighlight = false;
        repaint();

        // The framework made these texts of the drop's bytes as they came, so a name that is
        // not UTF-8 is still in them undecoded: no file is made of such a path.
        juce::Array<juce::File> paths;
        juce::StringArray notText;

        for (const auto& dropped : files)
        {
            // Texts that are not UTF-8 go to the import as unchecked texts instead of File
            // objects.
            if (isWellFormedUtf8 (rawBytesOf (dropped)))
                paths.add (juce::File (dropped));
            else
                notText.add (dropped);
        }

        importPaths (paths, notText);
    }
}
