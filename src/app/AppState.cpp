#include "app/AppState.h"

#include "app/RecentPaths.h"
#include "core/model/BuiltInPresets.h"
#include "core/model/IdHash.h"
#include "core/model/OneLineText.h"
#include "core/platform/FileIdentity.h"
#include "core/storage/ProjectFile.h"
#include "ui/JuceDialogs.h"
#include "ui/SaveTargets.h"

#include <algorithm>

namespace korvid::ui
{
    namespace
    {
        const juce::String outputFolderKey ("outputFolder");
        const juce::String presetIdKey ("presetId");
        const juce::String recentProjectsKey ("recentProjects");
        const juce::String recentImportFoldersKey ("recentImportFolders");
        const juce::String stemsAlphabeticalKey ("stemsAlphabetical");
        const juce::String olderStemsAlphabeticalKey ("reviewAlphabeticalStems");
    }

    AppState::AppState (PreviewEngine::OutputMode outputMode, std::unique_ptr<Dialogs> dialogsToUse)
        : dialogs (dialogsToUse != nullptr ? std::move (dialogsToUse) : std::make_unique<JuceDialogs>()),
          templates (TemplateStore::defaultFile()),
          templateChanges (templates, [this] (const juce::String& title, const juce::String& message)
                                      {
                                          postNotice (title, message);
                                      }),
          preview (outputMode)
    {
        openSettings();
        copyEarlierSettings();

        presetStore = std::make_unique<PresetStore> (PresetStore::defaultFolder());

        // A built-in that cannot be rewritten is only out of date; the program still works.
        juce::String ignoredError;
        presetStore->ensureBuiltInPresets (ignoredError);

        restoreOutputFolder();
        startWithLastPreset();
        setAsideUnreadableTemplates();
    }

    AppState::~AppState()
    {
        if (settings != nullptr)
        {
            storeSessionKeys();
            settings->saveIfNeeded();

            // Nothing is said any more; the settings file makes its last save as it goes.
            settings->onUnreadableFile = nullptr;
        }
    }

    //==============================================================================
    juce::File AppState::settingsFileFor (const juce::String& programName)
    {
        // The same folder as the presets and templates, also on Linux, where the
        // properties file would otherwise sit directly in the home folder.
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile (programName)
            .getChildFile (programName + ".settings");
    }

    juce::PropertiesFile::Options AppState::settingsOptionsFor (const juce::String& programName)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = programName;
        options.folderName = programName;
        options.filenameSuffix = "settings";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }

    juce::StringArray AppState::earlierApplicationNames()
    {
        return { "Korvid" };
    }

    bool AppState::isReadableSettingsFile (const juce::File& file, juce::String& problem)
    {
        juce::StringPairArray properties;
        return SettingsFile::readFile (file, properties, problem);
    }

    void AppState::openSettings()
    {
        // The framework's reader would recurse through a deeply nested file until the stack
        // runs out, spend minutes on a huge one, and save over whatever it could not read:
        // the settings file reads and writes through its own checked routines.
        settings = std::make_unique<SettingsFile> (settingsFileFor (applicationName), settingsOptionsFor (applicationName));
        settings->onUnreadableFile = [this] (const SettingsFile::UnreadableFile& unreadable)
        {
            sayUnreadableSettings (unreadable);
        };

        // A file that could not be read is looked at again under the lock before it is called
        // unreadable: now, or as soon as another window lets go.
        settings->lookUnderLock();
    }

    void AppState::sayUnreadableSettings (const SettingsFile::UnreadableFile& unreadable)
    {
        const juce::String title ("The settings could not be read");
        const auto opening = juce::String (applicationName)
                           + (unreadable.neverRead ? " could not read its settings file, so it starts with the default settings. "
                                                   : " could not read its settings file when it saved your settings. ")
                           + unreadable.problem + "\n\n";

        if (unreadable.keptAs != juce::File())
        {
            const auto ending = unreadable.savedInItsPlace ? ", and this window's settings were saved in its place."
                              : unreadable.neverRead        ? "."
                                                            : ". This window's settings could not be written yet; the "
                                                              "next save tries again.";
            postNotice (title, opening + "The file was kept as " + unreadable.keptAs.getFullPathName() + ending);
            return;
        }

        // Left where it is and never written over.
        postNotice (title, opening + "The file could not be set aside, so it was left as it is and the settings of this "
                                     "session will not be saved while it is there.");
    }

    void AppState::setAsideUnreadableTemplates()
    {
        // A template store that cannot be read is set aside and said once, as the settings are,
        // once it was read again under the lock; one read shortened is said once too, and kept
        // aside before a save writes over it.
        const auto sayShortened = [this]
        {
            if (const auto notice = templates.shortenedTemplatesNotice(); notice.isNotEmpty())
                postNotice ("Some stem templates were shortened", notice);
        };

        if (! templates.couldNotReadFile())
        {
            sayShortened();
            return;
        }

        templateChanges.make ([this, sayShortened] (TemplateStore& store, const FolderLock& lock, juce::String&)
        {
            if (const auto notice = store.setAsideUnreadableFile (lock); notice.isNotEmpty())
                postNotice ("The stem templates could not be read", notice);
            else
                sayShortened();

            return true;
        }, {});
    }

    void AppState::postNotice (const juce::String& title, const juce::String& message)
    {
        // Posted, so it shows over the window once that is up.
        juce::MessageManager::callAsync ([state = juce::WeakReference<AppState> (this), title, message]
        {
            if (state != nullptr)
                state->dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
        });
    }

    void AppState::copyEarlierSettings()
    {
        // Settings not read yet are not empty ones.
        if (! settings->hasReadFile() || settings->getAllProperties().size() > 0)
            return;

        for (const auto& name : earlierApplicationNames())
        {
            if (name == applicationName)
                continue;

            juce::String problem;

            // Only read, never set aside: a damaged one simply holds nothing to copy.
            if (! isReadableSettingsFile (settingsFileFor (name), problem))
                continue;

            auto options = settingsOptionsFor (name);
            options.doNotSave = true;   // the earlier file is only read
            juce::PropertiesFile earlier (settingsFileFor (name), options);
            const auto& keys = earlier.getAllProperties().getAllKeys();
            const auto& values = earlier.getAllProperties().getAllValues();

            if (keys.isEmpty())
                continue;

            for (int i = 0; i < keys.size(); ++i)
                settings->setValue (keys[i], values[i]);

            settings->saveIfNeeded();
            return;
        }
    }

    void AppState::restoreOutputFolder()
    {
        const juce::String stored = settings->getValue (outputFolderKey);

        // A folder that went away is dropped silently; the stored value stays as it was.
        if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
            outputFolder = juce::File (stored);
    }

    void AppState::startWithLastPreset()
    {
        const juce::String storedId = settings->getValue (presetIdKey);

        if (storedId.isNotEmpty() && presetStore->findEntry (storedId) != nullptr)
        {
            auto loaded = presetStore->loadPreset (storedId);

            if (loaded.ok)
            {
                presetId = storedId;
                session.setPreset (std::move (loaded.preset));
                return;
            }
        }

        // The library's copy of the empty preset; without it the session keeps the
        // empty preset it was built with, and no library preset is current.
        auto empty = presetStore->loadPreset (makeEmptyPreset().id);

        if (empty.ok)
        {
            presetId = empty.preset.id;
            session.setPreset (std::move (empty.preset));
        }
    }

    void AppState::storeSessionKeys()
    {
        settings->setValue (presetIdKey, presetId);

        const auto folderPath = outputFolder.getFullPathName();

        if (folderPath.isNotEmpty())
            settings->setValue (outputFolderKey, folderPath);
    }

    void AppState::saveSettings()
    {
        if (settings == nullptr)
            return;

        storeSessionKeys();
        settings->saveIfNeeded();
    }

    void AppState::saveSettingsThen (std::function<void (SettingsFile::SaveEnd)> done)
    {
        saveSettings();

        if (settings != nullptr)
            settings->whenSaved (std::move (done));
        else if (done != nullptr)
            done (SettingsFile::SaveEnd::failed);
    }

    //==============================================================================
    bool AppState::getStemsAlphabetical() const
    {
        const bool older = settings->getBoolValue (olderStemsAlphabeticalKey, false);
        return settings->getBoolValue (stemsAlphabeticalKey, older);
    }

    void AppState::setStemsAlphabetical (bool alphabetical)
    {
        settings->setValue (stemsAlphabeticalKey, alphabetical);
        settings->saveIfNeeded();
    }

    namespace
    {
        juce::Array<juce::File> fileListIn (const juce::PropertySet& settings, const juce::String& key, int cap)
        {
            juce::Array<juce::File> files;

            for (const auto& path : recentPathsFromText (settings.getValue (key)))
            {
                if (files.size() >= cap)
                    break;

                // Only full paths: a relative line would name a file below the working folder.
                if (juce::File::isAbsolutePath (path))
                    files.add (juce::File (path));
            }

            return files;
        }
    }

    juce::Array<juce::File> AppState::readFileList (const juce::String& key, int cap) const
    {
        return fileListIn (*settings, key, cap);
    }

    void AppState::addToFileList (const juce::String& key, int cap, const juce::Array<juce::File>& newestFirst)
    {
        // Read from the file as it stands, so entries another window added meanwhile stay. The
        // change may run again later, on the file's values, while the lock is not free: it
        // holds what it needs.
        settings->saveChange ([file = settings.get(), key, cap, newestFirst]
        {
            auto files = fileListIn (*file, key, cap);

            for (int i = newestFirst.size(); --i >= 0;)
            {
                files.removeAllInstancesOf (newestFirst.getReference (i));
                files.insert (0, newestFirst.getReference (i));
            }

            juce::StringArray paths;

            for (int i = 0; i < juce::jmin (cap, files.size()); ++i)
                paths.add (files.getReference (i).getFullPathName());

            file->setValue (key, recentPathsText (paths));
        });
    }

    juce::Array<juce::File> AppState::getRecentProjects() const
    {
        return readFileList (recentProjectsKey, maxRecentProjects);
    }

    void AppState::addRecentProject (const juce::File& file)
    {
        if (file == juce::File())
            return;

        addToFileList (recentProjectsKey, maxRecentProjects, { file });
    }

    void AppState::clearRecentProjects()
    {
        settings->removeValue (recentProjectsKey);
        settings->saveIfNeeded();
    }

    juce::Array<juce::File> AppState::getRecentImportFolders() const
    {
        return readFileList (recentImportFoldersKey, maxRecentImportFolders);
    }

    void AppState::addRecentImportFolder (const juce::File& folder)
    {
        addRecentImportFolders ({ folder });
    }

    void AppState::addRecentImportFolders (const juce::Array<juce::File>& folders)
    {
        // Only the newest few can stay, so the folders are walked from the last one given and
        // looked for on disk until the list is full: an import of thousands of folders costs
        // a handful of checks and one save, not a save per folder.
        juce::Array<juce::File> newestFirst;

        for (int i = folders.size(); --i >= 0 && newestFirst.size() < maxRecentImportFolders;)
        {
            const auto& folder = folders.getReference (i);

            if (folder != juce::File() && ! newestFirst.contains (folder) && folder.isDirectory())
                newestFirst.add (folder);
        }

        if (! newestFirst.isEmpty())
            addToFileList (recentImportFoldersKey, maxRecentImportFolders, newestFirst);
    }

    //==============================================================================
    const Preset* AppState::storedPresetCopy() const
    {
        if (presetId.isEmpty() || presetStore == nullptr)
            return nullptr;

        const auto* entry = presetStore->findEntry (presetId);

        if (entry == nullptr)
            return nullptr;

        // Asked on every preset edit, a colour drag's every step too: reading the bytes is
        // cheap, parsing them is not, so the file is parsed only when it is another one or
        // its bytes changed. File times are too coarse to tell two quick saves apart.
        juce::MemoryBlock bytes;

        if (! entry->file.loadFileAsData (bytes))
            bytes.reset();

        // Compared by size first: the framework's comparison hands two empty blocks' null
        // pointers to memcmp.
        const bool sameBytes = storedCopy.bytes.getSize() == bytes.getSize()
                            && (bytes.isEmpty() || storedCopy.bytes == bytes);

        if (storedCopy.id != presetId || storedCopy.file != entry->file || ! sameBytes)
        {
            auto loaded = presetStore->loadPreset (presetId);
            storedCopy.id = presetId;
            storedCopy.file = entry->file;
            storedCopy.bytes = std::move (bytes);
            storedCopy.ok = loaded.ok;
            storedCopy.preset = loaded.ok ? std::move (loaded.preset) : Preset();
        }

        return storedCopy.ok ? &storedCopy.preset : nullptr;
    }

    bool AppState::isPresetModified() const
    {
        const auto* stored = storedPresetCopy();

        if (stored == nullptr)
            return true;

        // Everything counts, the alternative mixes and the plural flag too: an edit the
        // narrow equality misses would otherwise never be offered for saving.
        return ! presetsFullyEqual (*stored, session.getPreset());
    }

    //==============================================================================
    struct AppState::OpenedProject
    {
        bool ok = false;
        ProjectFile project;
        ProjectOpenNotes notes;
        SavedTakesOnDisk savedTakes;
        SavedFoldersNotImported foldersNotImported;   // saved folders the disk would not show or did not hold
        PreparedImport folders;
        bool replacing = false;                // its first step has emptied the list
    };

    namespace
    {
        /** Reads the project document and judges it, without looking at its folders: what
            decides whether it opens at all. Touches no session. */
        void readProjectDocument (const juce::File& file, juce::String& error, ProjectLoadResult& result)
        {
            juce::String text;

            if (! readProjectFileText (file, text, error))
                return;

            result = readProjectFile (text, false, file);

            // The plain sentences on one line, as the refusal of a file that cannot be read.
            if (! result.ok)
                error = result.validation.errors.joinIntoString (" ");
        }

        /** Everything else of opening a project that reads the disk; touches no session. */
        void prepareProjectFolders (ProjectLoadResult& result, const KeywordMatcher& matcher, const CancelTest& shouldStop,
                                    PreparedImport& folders, SavedTakesOnDisk& savedTakes,
                                    SavedFoldersNotImported& foldersNotImported)
        {
            lookAtSavedFolders (result);
            foldersNotImported.notShown = std::move (result.foldersNotShown);
            foldersNotImported.away = std::move (result.missingFolders);

            if (! result.project.importedFolders.isEmpty())
                folders = prepareImport (makeProjectImportRequest (result.project, matcher), shouldStop);

            // Only the others may be called missing later: a saved take the list lacks for
            // another reason (the track limit, a name imports skip) is still where it was, and
            // one in a folder this user may not search may well be.
            savedTakes = findSavedTakesOnDisk (result.project);

            // The list leaves room for what the project will keep aside, which every save writes;
            // and what the open's last step tells apart on the disk is found here, off the
            // message thread.
            if (! folders.cancelled)
                foreseeKeptPart (folders, result.project, foldersNotImported, savedTakes);
        }
    }

    void AppState::openProject (const juce::File& file, ProjectOpened whenDone)
    {
        const int asked = ++projectRequests;
        readingProjectDocument = true;
        documentBeingRead = file;
        waitingForSaveToOpen = false;

        // A save of this file still under way holds what the window showed when it was asked
        // for: the file is read once the disk has taken it, never before.
        if (documentSaves.isSaving (file))
        {
            waitingForSaveToOpen = true;
            openingChanges.sendChangeMessage();
            juce::WeakReference<AppState> weakThis (this);

            documentSaves.whenSaved (file, [weakThis, asked, file, whenDone = std::move (whenDone)]
                                           (bool saved, const juce::String&)
            {
                // Given up, or another open asked for since.
                if (weakThis == nullptr || asked != weakThis->projectRequests)
                    return;

                weakThis->waitingForSaveToOpen = false;

                if (saved)
                {
                    weakThis->readProjectDocumentThenOpen (asked, file, whenDone);
                    return;
                }

                weakThis->readingProjectDocument = false;
                weakThis->documentBeingRead = juce::File();
                weakThis->openingChanges.sendChangeMessage();

                if (whenDone != nullptr)
                    whenDone (false, saveBeforeOpenFailed (file), {});
            });
            return;
        }

        openingChanges.sendChangeMessage();
        readProjectDocumentThenOpen (asked, file, std::move (whenDone));
    }

    juce::String AppState::saveBeforeOpenFailed (const juce::File& file)
    {
        return "The save of the project to '" + shownOnOneLine (file.getFileName())
             + "' did not succeed, so the file does not hold the project as the window shows it. The window keeps it "
               "as it is: save it again, then open the file.";
    }

    juce::String AppState::openWaitText() const
    {
        if (! waitingForSaveToOpen)
            return {};

        return "Waiting for the project to be saved to '" + shownOnOneLine (documentBeingRead.getFileName())
             + "' before opening it.";
    }

    void AppState::giveUpOpenWaitingForSave()
    {
        if (! waitingForSaveToOpen)
            return;

        // Its answer finds a newer request and does nothing.
        ++projectRequests;
        waitingForSaveToOpen = false;
        readingProjectDocument = false;
        documentBeingRead = juce::File();
        openingChanges.sendChangeMessage();
    }

    void AppState::readProjectDocumentThenOpen (int asked, const juce::File& file, ProjectOpened whenDone)
    {
        // The document is judged beside the session's worker, before anything is stopped: a
        // file that is no project leaves an import under way alone, and the list it lands in.
        // Meanwhile the answers of the session's jobs wait for the verdict.
        juce::WeakReference<AppState> weakThis (this);

        sessionJobs.startBeside ("Waiting for the project '" + shownOnOneLine (file.getFileNameWithoutExtension())
                                     + "' to open.",
                                 [weakThis, asked, file, whenDone = std::move (whenDone)] (const CancelTest&)
                                     -> SessionJobs::Answer
        {
            auto read = std::make_shared<ProjectLoadResult>();
            auto error = std::make_shared<juce::String>();
            readProjectDocument (file, *error, *read);

            return { [weakThis, asked, file, read, error, whenDone]
            {
                // A later open supersedes this one.
                if (weakThis == nullptr || asked != weakThis->projectRequests)
                    return;

                weakThis->readingProjectDocument = false;
                weakThis->documentBeingRead = juce::File();
                weakThis->openingChanges.sendChangeMessage();

                if (! read->ok)
                {
                    if (whenDone != nullptr)
                        whenDone (false, *error, {});

                    return;
                }

                weakThis->startOpeningProject (file, std::move (*read), whenDone);
            } };
        }, true);
    }

    void AppState::startOpeningProject (const juce::File& file, ProjectLoadResult read, ProjectOpened whenDone)
    {
        sessionJobs.stopAll();

        const int opening = ++projectOpenings;
        openingProject = true;
        projectBeingOpened = file;
        openingChanges.sendChangeMessage();

        juce::WeakReference<AppState> weakThis (this);
        const auto matcher = session.getMatcherSettings();
        auto result = std::make_shared<ProjectLoadResult> (std::move (read));

        sessionJobs.start ("Waiting for the project '" + shownOnOneLine (file.getFileNameWithoutExtension()) + "' to open.",
                           [weakThis, opening, file, matcher, result, whenDone = std::move (whenDone)] (const CancelTest& shouldStop)
                               -> SessionJobs::Answer
        {
            auto opened = std::make_shared<OpenedProject>();
            prepareProjectFolders (*result, matcher, shouldStop, opened->folders, opened->savedTakes,
                                   opened->foldersNotImported);
            opened->ok = ! opened->folders.cancelled;
            opened->project = std::move (result->project);
            const bool stopped = isCancelled (shouldStop);

            // In three messages, so that the window never stands still for long: the list
            // emptied, the tracks in, the saved settings on top. A newer open drops this one
            // only while the session is untouched; once the list is emptied, every step runs,
            // so the session is never left half replaced.
            return {
                [weakThis, opening, stopped, opened, whenDone]
                {
                    if (weakThis == nullptr || opening != weakThis->projectOpenings)
                        return;

                    if (! stopped && opened->ok)
                    {
                        opened->replacing = true;
                        weakThis->startReplacingSession (opened->project);
                        return;
                    }

                    weakThis->openingProject = false;
                    weakThis->projectBeingOpened = juce::File();
                    weakThis->openingChanges.sendChangeMessage();
                },
                [weakThis, opened]
                {
                    if (weakThis != nullptr && opened->replacing && ! opened->project.importedFolders.isEmpty())
                    {
                        auto imported = weakThis->session.finishImport (opened->folders);
                        opened->notes.importProblems = imported.problems;
                        opened->notes.importProblems.addArray (imported.unfinishedSplits);
                    }
                },
                [weakThis, opening, file, opened, whenDone]
                {
                    if (weakThis == nullptr || ! opened->replacing)
                        return;

                    // A newer open is still on its way: it owns the waiting.
                    if (opening == weakThis->projectOpenings)
                    {
                        weakThis->openingProject = false;
                        weakThis->projectBeingOpened = juce::File();
                        weakThis->openingChanges.sendChangeMessage();
                    }

                    weakThis->finishOpeningProject (file, *opened);

                    if (whenDone != nullptr)
                        whenDone (true, {}, opened->notes);
                }
            };
        }, true);
    }

    void AppState::startReplacingSession (const ProjectFile& project)
    {
        ++projectGeneration;
        session.startProject (project);

        // The session is no longer the one in the old project file, nor the library preset:
        // were the rest never to come, a save would have to ask for a name.
        projectFile = juce::File();
        presetId.clear();
    }

    void AppState::finishOpeningProject (const juce::File& file, OpenedProject& opened)
    {
        // A saved folder path that is no absolute one names no folder: only that is missing.
        for (const auto& path : opened.foldersNotImported.away)
            if (! juce::File::isAbsolutePath (path))
                opened.notes.missingSources.add (path);

        juce::StringArray notFound;
        session.restoreProjectSettings (opened.project, opened.folders, notFound);

        // What the disk would not show or did not hold is kept as it was saved, so that a save
        // writes it back; it is not what the user removed.
        KeptPartSaid said;
        session.keepProjectPart (keptProjectPart (opened.project, opened.foldersNotImported, opened.folders,
                                                  opened.savedTakes, notFound, said));
        opened.notes.keptNotShown = std::move (said.notShown);
        opened.notes.keptAway = std::move (said.away);

        // Any other saved take the list lacks is missing only when it is gone from the disk;
        // one that is still there is named with why, since the next save would drop it unsaid.
        const auto takesKeptAside = (int) session.getKeptProjectPart().tracks.size();
        const bool listIsFull = (int) session.getTracks().size() + takesKeptAside >= Session::maxTracks;
        IdSet kept, present (opened.savedTakes.present.begin(), opened.savedTakes.present.end());

        // A hand-edited file may name a take by several spellings ("//", "/./", a link); the one
        // entry kept stands for all of them, so none of the others is named as lost.
        const auto asOnDisk = [&opened] (const juce::String& path)
        {
            const auto* ahead = opened.folders.resolvedAhead.find (path);
            return ahead != nullptr && *ahead != juce::File() ? ahead->getFullPathName() : path;
        };

        for (const auto& take : session.getKeptProjectPart().tracks)
            kept.insert (asOnDisk (take.saved.path));

        for (const auto& path : notFound)
        {
            if (kept.count (asOnDisk (path)) > 0)
                continue;

            if (present.count (path) > 0)
                opened.notes.takesLeftOut.add (path + ": "
                                               + whySavedTakeIsNotListed (juce::File (path), opened.project, listIsFull,
                                                                           takesKeptAside));
            else
                opened.notes.missingSources.addIfNotAlreadyThere (path);
        }

        opened.notes.takesNotInProject = session.takesNotInProject (opened.project, opened.folders);

        const auto& savedFolder = opened.project.outputFolder;

        if (savedFolder.getFullPathName().isNotEmpty() && savedFolder != outputFolder)
        {
            outputFolder = savedFolder;
            settings->setValue (outputFolderKey, outputFolder.getFullPathName());
        }

        // The session's preset now comes from the project, not from the library.
        presetId.clear();

        projectFile = file;
        addRecentProject (file);
        sendChangeMessage();
    }

    juce::String AppState::whyNameIsInUse (const juce::File& target) const
    {
        if (target == juce::File() || splitFileNames.isEmpty())
            return {};

        // Through a link, another path can name the same file, as the disk stands now.
        LinkResolver resolver;
        const auto resolvedTarget = resolver.resolve (target).getFullPathName();

        for (const auto& name : splitFileNames)
            if (name.getFullPathName().equalsIgnoreCase (target.getFullPathName())
                || resolver.resolve (name).getFullPathName().equalsIgnoreCase (resolvedTarget))
                return "The split of '" + splitFileNames.getFirst().getFileName() + "' is using the name '"
                     + target.getFileName() + "', so choose another one or wait until the split has finished.";

        return {};
    }

    juce::String AppState::whyTrackFileMustStay (const juce::String& trackId) const
    {
        if (trackBeingSplit == trackId)
            return "That file is being split. Rename it once the split has finished.";

        if (runReadingTracks)
            return "A render or an analysis is reading the tracks. Rename the file once it has finished.";

        // The project's folders are read already: a take moved now would be missing there.
        return whyListMustWait ("The file cannot be renamed");
    }

    juce::String AppState::projectSubject() const
    {
        return openingProject ? "opening " + juce::String (projectOpenings) : "project " + juce::String (projectGeneration);
    }

    juce::String AppState::chooserOutlivedItsProject (const juce::String& whatToDoAgain)
    {
        return "Another project was opened while the file chooser was open. " + whatToDoAgain;
    }

    juce::String AppState::importOutlivedItsProject()
    {
        return "Another project was opened while the takes were being imported. Add them to this one again if you "
               "want them there.";
    }

    juce::String AppState::whyListMustWait (const juce::String& whatWaits) const
    {
        if (! isOpeningProject())
            return {};

        return whatWaits + " while the project '" + fileBeingOpened().getFileNameWithoutExtension() + "' is being opened.";
    }

    void AppState::saveProject (const juce::File& file, SaveEnded whenSaved)
    {
        juce::String text, error;

        if (isOpeningProject())
            error = "A project is still being opened. Save once its tracks are in the list.";
        else
            makeProjectDocument (session, outputFolder.getFullPathName(), text, error);

        if (error.isNotEmpty())
        {
            if (whenSaved != nullptr)
                whenSaved (false, error);

            return;
        }

        const auto order = ++projectSavesAsked;
        projectSaves.push_back ({ order, file, projectSubject() });
        juce::WeakReference<AppState> weakThis (this);

        documentSaves.save ({ file, text, LineEnds::lineFeed, "the project" },
                            [weakThis, order, whenSaved = std::move (whenSaved)] (bool ok, const juce::String& writeError)
        {
            if (weakThis == nullptr)
                return;

            weakThis->projectSaveEnded (order, ok);

            if (whenSaved != nullptr)
                whenSaved (ok, writeError);
        });
    }

    void AppState::projectSaveEnded (int order, bool ok)
    {
        const auto found = std::find_if (projectSaves.begin(), projectSaves.end(),
                                         [order] (const ProjectSave& s) { return s.order == order; });

        if (found == projectSaves.end())
            return;

        const auto save = *found;
        projectSaves.erase (found);

        if (! ok)
            return;

        // The file holds the session as it was when the save was asked for. Only while that
        // project is still the one open, and no later save of it got there first, is it the
        // project's file.
        if (isStillProject (save.subject) && order > newestProjectSaveDone)
        {
            projectFile = save.target;
            newestProjectSaveDone = order;
        }

        addRecentProject (save.target);
        sendChangeMessage();
    }

    juce::File AppState::projectFileToSave() const
    {
        const auto subject = projectSubject();

        for (auto save = projectSaves.rbegin(); save != projectSaves.rend(); ++save)
            if (save->subject == subject && ! openingProject && save->order > newestProjectSaveDone)
                return save->target;

        return projectFile;
    }

    juce::File AppState::projectFileForChoice (const juce::File& chosen)
    {
        return fileWithEnding (chosen, projectFileExtension, projectFileExtension);
    }

    void AppState::confirmProjectTarget (const juce::File& chosen, std::function<void (const juce::File&)> onTarget)
    {
        confirmUnseenTarget (*dialogs, chosen, projectFileForChoice (chosen), "Replace the existing project?",
                             std::move (onTarget));
    }

    //==============================================================================
    void AppState::setLastReport (BatchReport&& report)
    {
        std::shared_ptr<const BatchReport> replaced;

        for (const auto& weakHold : reportHolds)
        {
            if (const auto hold = weakHold.lock())
            {
                if (replaced == nullptr)
                    replaced = std::make_shared<const BatchReport> (std::move (lastReport));

                hold->replaced = replaced;
            }
        }

        reportHolds.clear();
        lastReport = std::move (report);
        hasReport = true;
        ++reportNumber;
        sendChangeMessage();
    }

    std::shared_ptr<AppState::ReportHold> AppState::holdReport()
    {
        auto hold = std::make_shared<ReportHold>();

        // Holds whose questions were answered go, so the list stays as short as the open ones.
        reportHolds.erase (std::remove_if (reportHolds.begin(), reportHolds.end(),
                                           [] (const auto& weakHold) { return weakHold.expired(); }),
                           reportHolds.end());
        reportHolds.push_back (hold);
        return hold;
    }

    const BatchReport& AppState::heldReport (const ReportHold& hold) const
    {
        return hold.replaced != nullptr ? *hold.replaced : lastReport;
    }

    void AppState::setOutputFolder (const juce::File& folder)
    {
        if (folder == outputFolder)
            return;

        outputFolder = folder;
        settings->setValue (outputFolderKey, outputFolder.getFullPathName());   // saved by the file's delayed save
        sendChangeMessage();
    }

    FileRenameCheck AppState::checkRename (const juce::File& file, const juce::String& newName, RenamedFile kind,
                                           const juce::StringArray& readers) const
    {
        auto check = checkFileRename (file, newName, kind, &session, readers);
        juce::String mustWait;

        for (const auto& id : readers)
            if (mustWait.isEmpty())
                mustWait = whyTrackFileMustStay (id);

        if (mustWait.isEmpty())
            mustWait = whyNameIsInUse (check.target);

        if (mustWait.isNotEmpty())
        {
            check.refusal = mustWait;
            check.changesNothing = false;
        }

        return check;
    }

    bool AppState::renameWrittenFile (const juce::File& file, const juce::String& newName, juce::String& error)
    {
        // A delivery inside the take folder may be listed as takes too, by its own path or
        // through a linked folder: those tracks read the file itself, so renaming it renames
        // them, and they follow it to its new name.
        const auto readers = session.tracksReadingFile (file);
        const auto check = checkRename (file, newName, RenamedFile::delivered, readers);
        const auto& target = check.target;

        if (check.refusal.isNotEmpty())
        {
            error = check.refusal;
            return false;
        }

        juce::StringArray pathsBefore;

        for (const auto& id : readers)
            pathsBefore.add (session.findTrack (id)->file.getFullPathName());

        if (! lastReport.renameWrittenFile (file, newName, error))
            return false;

        session.followRenamedFile (readers, target);

        // An overview kept under either path would describe another file now.
        for (int i = 0; i < readers.size(); ++i)
        {
            if (const auto* track = session.findTrack (readers[i]); track != nullptr
                && track->file.getFullPathName() != pathsBefore[i])
            {
                waveforms.forget (pathsBefore[i]);
                waveforms.forget (track->file.getFullPathName());
            }
        }

        sendChangeMessage();
        return true;
    }
}
