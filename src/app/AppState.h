#pragma once

#include "app/DocumentSaves.h"
#include "app/ProjectOpenNotes.h"
#include "app/SessionJobs.h"
#include "app/SettingsFile.h"
#include "app/TemplateChanges.h"
#include "core/report/BatchReport.h"
#include "core/session/FileRenameCheck.h"
#include "core/session/Session.h"
#include "core/storage/PresetStore.h"
#include "core/storage/TemplateStore.h"
#include "ui/Dialogs.h"
#include "ui/PreviewEngine.h"
#include "ui/WaveformCache.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace korvid::ui
{
    /** Everything the running application knows beyond a single page: the settings file,
        the preset library, the open project, the stem templates, the shared preview engine
        and waveform cache, the dialogs, and what the pages share (output folder, project
        file, the library preset the session came from, the last render report).

        The main component owns exactly one; pages hold a reference and change its members
        directly, then call sendChangeMessage. Message thread only. Change messages are
        asynchronous and coalesce. */
    class AppState : public juce::ChangeBroadcaster
    {
    public:
        static constexpr const char* applicationName = "Velvane";
        static constexpr const char* projectFileExtension = ".vlpr";
        static constexpr int maxRecentProjects = 20;
        static constexpr int maxRecentImportFolders = 15;

        /** The largest settings file that is read. Settings take a few kilobytes; a larger
            file is damaged and is kept aside unread, like one that does not parse. */
        static constexpr juce::int64 maxSettingsFileBytes = SettingsFile::maxFileBytes;

        /** Builds everything in start-up order; never fails (what cannot load starts empty).
            A settings file that cannot be read, once read again under the lock of its folder,
            is moved aside unread to a name beside it ("Velvane.unreadable.settings"), and a
            notice says so once the start is over; so is a template store that cannot be read
            ("StemTemplates.unreadable.json"), and one whose templates were read shortened
            (kept aside as "StemTemplates.uncut.json" before a save writes over it). While
            another window holds the lock, the file is left as it is and the start goes on: it
            is read again as soon as the lock is had. `outputMode` chooses the preview engine's
            output; `dialogs` defaults to JUCE's boxes. */
        explicit AppState (PreviewEngine::OutputMode outputMode = PreviewEngine::OutputMode::defaultDevice,
                           std::unique_ptr<Dialogs> dialogs = {});

        /** Writes "presetId" and "outputFolder" and saves the settings, when the lock of their
            folder can be had within a frame or two; the window's close path has waited for it
            already (saveSettingsThen). */
        ~AppState() override;

        //==============================================================================
        bool getStemsAlphabetical() const;
        void setStemsAlphabetical (bool alphabetical);

        juce::Array<juce::File> getRecentProjects() const;
        void addRecentProject (const juce::File& projectFile);
        void clearRecentProjects();

        juce::Array<juce::File> getRecentImportFolders() const;
        /** Only an existing folder is taken. */
        void addRecentImportFolder (const juce::File& folder);
        /** The same for each folder in turn, the last one ending up first, saved once. */
        void addRecentImportFolders (const juce::Array<juce::File>& folders);

        /** Whether the session's preset differs in anything from the library preset named
            by presetId; true without one. The stored copy is kept in memory and parsed again
            only when presetId, its file or the file's bytes changed. */
        bool isPresetModified() const;

        /** How opening a project ended, on the message thread: `ok`, or the sentence in `error`
            (then nothing has changed); on success what the user must hear of: the saved
            folders and takes that were not found, the saved takes on the disk the list lacks
            (each with why), those the disk would not show, which the project keeps, and the
            problems of importing the project's folders. */
        using ProjectOpened = std::function<void (bool ok, const juce::String& error,
                                                  const ProjectOpenNotes& notes)>;

        /** Opens a project: once no save of the file is under way (one still writing it is
            waited for: openWaitText), the file is read and judged beside the session's worker; a file
            that is no project fails with its sentence and leaves everything as it was, an import
            under way included. Only then is every session job in flight stopped (an import is
            dropped, and the Import page says so; a split puts its original back), and the
            project's folders scanned and probed on the session's worker, so the window keeps
            answering; the session is then replaced in three steps a moment apart, and
            `whenDone` runs. A later open supersedes this one while the session is untouched
            (its `whenDone` then never runs); once the session began to change, this one
            finishes first. Saved takes are called missing only when they are gone from the
            disk; one on the disk the list lacks is named with why, and what the disk would not
            show (a folder this user may not list or search) is kept for the next save
            (Session::keepProjectPart). */
        void openProject (const juce::File& file, ProjectOpened whenDone);

        /** While an open waits for a save of its file still under way (openProject reads the
            file only once the disk has taken that save): "Waiting for the project to be saved
            to 'Film.vlpr' before opening it."; empty otherwise. Should that save fail, the open
            is refused and the window keeps its project. */
        juce::String openWaitText() const;

        /** Drops the open that waits for a save (its `whenDone` never runs); the window stays
            as it is. Nothing when none waits. */
        void giveUpOpenWaitingForSave();
        /** A project is being opened and has not replaced the session yet (its document may
            still be being read). */
        bool isOpeningProject() const noexcept                  { return openingProject || readingProjectDocument; }

        /** The file of the newest open while a project is being opened; none otherwise. */
        juce::File fileBeingOpened() const                      { return readingProjectDocument ? documentBeingRead : projectBeingOpened; }

        /** Tells its listeners, a moment later, that an open began or ended, or that another
            file is now being opened (isOpeningProject, fileBeingOpened). */
        juce::ChangeBroadcaster openingChanges;

        /** The project open now, as the subject of a question about it ("project 2"; "opening 3"
            while an open that read its document is on its way), different for every session a
            project replaced. A chooser leaves the window free, so its answer may come after
            another project was opened, and its button may be pressed again in that one: kept
            with the question, it tells whether the question still belongs to the project open
            now. */
        juce::String projectSubject() const;

        /** Whether the project a question was asked about is still the one open, no open that
            read its document being on its way. */
        bool isStillProject (const juce::String& subject) const { return ! openingProject && subject == projectSubject(); }

        /** The sentence that refuses a chooser's answer given for a project since replaced. */
        static juce::String chooserOutlivedItsProject (const juce::String& whatToDoAgain);

        /** The sentence that says an import was dropped because another project was opened
            before it ended. */
        static juce::String importOutlivedItsProject();

        /** While a project is being opened, the sentence that refuses a change of the list
            meanwhile, from what would have been done ("The list cannot change" gives "The
            list cannot change while the project 'B' is being opened."); empty otherwise. The
            project's last step matches its saved settings to the list it imported. */
        juce::String whyListMustWait (const juce::String& whatWaits) const;

        /** How a save ended, on the message thread: `ok`, or the sentence for the user. */
        using SaveEnded = std::function<void (bool ok, const juce::String& error)>;

        /** Saves the project to exactly this file: its text is made now, from the session as
            it stands, and written on a worker (documentSaves), behind a save of the same file
            still under way. Once the write has succeeded the file goes into the recent list
            and, while this project is still the one open and no later save of it has
            succeeded, becomes projectFile; a failed write changes neither. `whenSaved` runs
            then, or at once when the project may not be saved: while a project is being
            opened (the session is about to be replaced), or when the open would refuse the
            document. */
        void saveProject (const juce::File& file, SaveEnded whenSaved);

        /** The file "Save project" writes: that of the latest save of this project still
            under way, else projectFile. */
        juce::File projectFileToSave() const;

        /** The file a project chosen in a save chooser is written to: the choice itself
            when it ends in ".vlpr" (any case), else the choice with ".vlpr" appended. */
        static juce::File projectFileForChoice (const juce::File& chosen);

        /** After a save chooser: works out the file to write (projectFileForChoice). When
            appending the extension led to an existing file the chooser never asked about,
            asks through `dialogs` before it may be replaced. Calls `onTarget` with the file
            to write, or not at all when the user keeps the existing one. */
        void confirmProjectTarget (const juce::File& chosen, std::function<void (const juce::File&)> onTarget);

        /** Writes "presetId" and "outputFolder" and saves now, or as soon as the lock of the
            settings' folder is had. */
        void saveSettings();

        /** As saveSettings, then runs `done` on the message thread once the save has ended:
            at once when the lock was free, else up to FolderLock::defaultTimeoutMs later. */
        void saveSettingsThen (std::function<void (SettingsFile::SaveEnd)> done);

        /** Keeps the report, sets hasReport, counts it in reportNumber and broadcasts. The
            report it replaces moves into every hold taken on it. */
        void setLastReport (BatchReport&& report);

        /** A hold on the report held now, for a question about it still open (a save chooser
            leaves the window free, and another render may end before it answers). Nothing is
            copied: only when another report takes its place does the one held move into it. */
        struct ReportHold
        {
            std::shared_ptr<const BatchReport> replaced;    // set once another report took its place
        };

        std::shared_ptr<ReportHold> holdReport();

        /** The report the hold was taken on: lastReport as it stands while it is that one (a
            delivered file renamed since under its new name), else the one kept in the hold. */
        const BatchReport& heldReport (const ReportHold& hold) const;
        void setOutputFolder (const juce::File& folder);

        /** Renames a delivered file of the last report; see BatchReport::renameWrittenFile.
            Refused as checkRename refuses it: a name a listed track holds (in any letter case,
            its file gone or not), and for a file that is also a listed take everything a
            track's rename refuses, with the same sentences. */
        bool renameWrittenFile (const juce::File& file, const juce::String& newName, juce::String& error);

        //==============================================================================
        /** The settings file of a program of that name: "<name>.settings" in the folder
            "<name>" of the user's application-data folder, on every platform. */
        static juce::File settingsFileFor (const juce::String& programName);
        static juce::PropertiesFile::Options settingsOptionsFor (const juce::String& programName);

        /** Names the program had before, whose settings are copied once into empty ones. */
        static juce::StringArray earlierApplicationNames();

        //==============================================================================
        // Declaration order is construction order; destruction runs the other way.
        std::unique_ptr<Dialogs> dialogs;
        std::unique_ptr<SettingsFile> settings;
        std::unique_ptr<PresetStore> presetStore;
        Session session;
        TemplateStore templates;

        /** Every change a window makes to `templates`, made under the lock without holding
            the window up. */
        TemplateChanges templateChanges;

        PreviewEngine preview;
        WaveformCache waveforms;
        juce::File outputFolder;
        juce::File projectFile;
        juce::String presetId;
        BatchReport lastReport;
        bool hasReport = false;
        int reportNumber = 0;   // raised by every setLastReport, so a page can tell a new report from a changed one

        /** An analysis or a render is reading the tracks' files: nothing may move them meanwhile.
            Set by the page that runs it. */
        bool runReadingTracks = false;

        /** The track whose split is moving its files now; empty when none is. Kept by the
            Import page, which starts splits. */
        juce::String trackBeingSplit;

        /** The names that split moves files to and from: the take's own (its first part's), the
            second part's and the kept original's. No rename may take one of them meanwhile. */
        juce::Array<juce::File> splitFileNames;

        /** The sentence that refuses a rename or a move to `target` because the running split
            uses that name (in any letter case); empty when none does. */
        juce::String whyNameIsInUse (const juce::File& target) const;

        /** The sentence why the track's file may not be moved now (its split runs, a run reads
            the takes, a project is being opened); empty when it may. */
        juce::String whyTrackFileMustStay (const juce::String& trackId) const;

        /** Every refusal of renaming `file` to `newName`, for a track's rename and the Report
            page's alike: first what is being done with the file or the name (whyTrackFileMustStay
            for each of `readers`, whyNameIsInUse), then korvid::checkFileRename over the session.
            `readers` are the tracks that read the file and follow it to its new name. */
        FileRenameCheck checkRename (const juce::File& file, const juce::String& newName, RenamedFile kind,
                                     const juce::StringArray& readers) const;

        /** The saves of documents to places the composer chose. */
        DocumentSaves documentSaves;

        /** Imports, projects being opened and splits; last, so it stops and waits for its worker
            before anything else goes. */
        SessionJobs sessionJobs;

    private:
        /** Whether a settings file can be read safely: absent or empty, or a properties
            document of at most maxSettingsFileBytes that passes the XML screen. False with
            one sentence in `problem` otherwise. */
        static bool isReadableSettingsFile (const juce::File& file, juce::String& problem);

        void openSettings();
        void sayUnreadableSettings (const SettingsFile::UnreadableFile& unreadable);
        void setAsideUnreadableTemplates();
        void postNotice (const juce::String& title, const juce::String& message);
        void copyEarlierSettings();
        void restoreOutputFolder();
        void startWithLastPreset();
        void storeSessionKeys();
        struct OpenedProject;
        /** Reads and judges the document beside the session's worker, then goes on with
            startOpeningProject, unless a later open was asked for meanwhile. */
        void readProjectDocumentThenOpen (int asked, const juce::File& file, ProjectOpened whenDone);
        static juce::String saveBeforeOpenFailed (const juce::File& file);
        /** The second half of openProject, once its document was read and is a project. */
        void startOpeningProject (const juce::File& file, ProjectLoadResult read, ProjectOpened whenDone);
        void startReplacingSession (const ProjectFile& project);
        void finishOpeningProject (const juce::File& file, OpenedProject& opened);

        juce::Array<juce::File> readFileList (const juce::String& key, int cap) const;

        /** The library's copy of presetId, parsed again only when the id, its file or the
            file's bytes changed; null when there is none or it does not load. */
        const Preset* storedPresetCopy() const;

        struct StoredCopy
        {
            juce::String id;
            juce::File file;
            juce::MemoryBlock bytes;
            bool ok = false;
            Preset preset;
        };

        mutable StoredCopy storedCopy;
        std::vector<std::weak_ptr<ReportHold>> reportHolds;   // on lastReport, while their questions are open
        int projectRequests = 0;      // counts opens asked for: an older one's document is dropped
        int projectOpenings = 0;      // counts opens under way: the answer of an older one is dropped
        int projectGeneration = 0;    // counts the sessions projects have replaced
        bool readingProjectDocument = false;   // the newest open's document is being read and judged
        bool waitingForSaveToOpen = false;     // ... once a save of it still under way has ended
        juce::File documentBeingRead;
        bool openingProject = false;  // an open whose document is a project is on its way
        juce::File projectBeingOpened;   // the newest such open's file

        /** A project save under way: the project it was made of, and the order it was asked in. */
        struct ProjectSave
        {
            int order = 0;
            juce::File target;
            juce::String subject;
        };

        std::vector<ProjectSave> projectSaves;
        int projectSavesAsked = 0;
        int newestProjectSaveDone = 0;   // the order of the latest save that became projectFile
        void projectSaveEnded (int order, bool ok);
        /** Puts the files at the front of the list, the first of them first, and saves. */
        void addToFileList (const juce::String& key, int cap, const juce::Array<juce::File>& newestFirst);

        JUCE_DECLARE_WEAK_REFERENCEABLE (AppState)
        JUCE_DECLARE_NON_COPYABLE (AppState)
    };
}
