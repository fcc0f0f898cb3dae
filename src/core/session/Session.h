#pragma once

#include "core/model/IdHash.h"
#include "core/model/Preset.h"
#include "core/session/Cue.h"
#include "core/session/ImportResult.h"
#include "core/session/KeptProjectPart.h"
#include "core/session/KeywordMatcher.h"
#include "core/session/PreparedImport.h"
#include "core/session/Track.h"
#include "core/storage/ProjectFile.h"

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <vector>

namespace korvid
{

class HeldFiles;

/** The open project in memory: the current preset, the imported tracks and their cues,
    the keyword-matcher settings and the undo history of assignments.

    Message thread only. Listeners are told synchronously, in registration order, from
    inside the operation that changed the Session. Everything is read through the const
    accessors and changed only through the operations, so every change is announced. */
class Session
{
public:
    /** Empty defaults: implement what you need. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void tracksChanged() {}        // tracks or cues added, removed or edited
        virtual void assignmentsChanged() {}   // stems, sources, confidences or reasons
        virtual void presetChanged() {}        // the preset was replaced or edited
    };

    /** One undo step: assignments and cue names only. */
    struct Snapshot
    {
        struct TrackEntry
        {
            juce::String trackId;
            juce::String stemId;
            AssignmentSource source = AssignmentSource::none;
            Confidence confidence = Confidence::unassigned;
            juce::String reason;
            juce::StringArray matchedKeywords;
            bool unassignedByUser = false;
        };

        struct CueEntry
        {
            juce::String cueId;
            juce::String name;
        };

        // In list order, then those imported after the step was taken, learnt when the
        // history came back to it.
        std::vector<TrackEntry> tracks;
        std::vector<CueEntry> cues;
    };

    static constexpr int maxTracks = 2048;
    static constexpr int maxPendingFiles = 100000;   // per import; cuts silently
    static constexpr int maxFolderDepth = 8;         // levels below each given folder
    static constexpr int maxSnapshots = 200;
    static constexpr int maxCueNameLength = 4096;
    static constexpr int maxRulesPerStem = 2000;

    /** The built-in empty preset, no tracks, one snapshot in the history. */
    Session();

    //==============================================================================
    const Preset& getPreset() const noexcept                       { return preset; }
    const std::vector<Track>& getTracks() const noexcept           { return tracks; }
    const std::vector<Cue>& getCues() const noexcept               { return cues; }
    const KeywordMatcher& getMatcherSettings() const noexcept      { return matcherSettings; }
    const KeywordMatcher& getAppliedMatcherSettings() const noexcept { return appliedMatcherSettings; }

    /** Snapshots held (1..200) and the position of the current one: undo is possible
        while the index is 1 or more, redo while it is below depth - 1. */
    int getUndoDepth() const noexcept                              { return (int) history.size(); }
    int getUndoIndex() const noexcept                              { return historyIndex; }

    const Track* findTrack (const juce::String& trackId) const;
    const Cue* findCue (const juce::String& cueId) const;

    /** Copies of the cues, in session order, that at least one track refers to. */
    std::vector<Cue> cuesWithTracks() const;
    /** Tracks without a stem, in track order, unusable ones included. */
    std::vector<const Track*> unassignedTracks() const;
    int usableTrackCount() const;
    int countTracksWithConfidence (Confidence confidence) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // Tracks and cues

    /** Files and folders (scanned, with sub-folders when `recurse`): every file becomes a
        track of its folder's cue. Tells tracksChanged, then assigns automatically when
        anything was read: the new tracks and those without a stem or placed by the matcher;
        manual and locked assignments stay, and so do tracks the user unassigned. The same as
        prepareImport and finishImport in one go. */
    ImportResult importFiles (const juce::StringArray& paths, bool recurse);

    /** An import in two halves, so the probes can run away from the message thread:
        what prepareImport needs of the session now, and the tracks it found added later.
        finishImport checks the list and its limit again, so files added meanwhile count as
        already in the list; a file the scan did not probe is probed then. */
    ImportRequest makeImportRequest (const juce::StringArray& paths, bool recurse) const;
    ImportResult finishImport (const PreparedImport& prepared);

    /** Raised whenever the list is emptied (clear, a project applied): an import asked
        for before then belongs to a list that is gone. */
    int getListGeneration() const noexcept                         { return listGeneration; }

    /** Removes the tracks and every cue left without a track. */
    void removeTracks (const juce::StringArray& trackIds);
    /** Removes every track and cue, and lets go of what the project keeps aside; the preset,
        the history and the settings stay. */
    void clear();

    /** False for an unusable name or an unknown cue; the same name again is true. */
    bool renameCue (const juce::String& cueId, const juce::String& name);
    void setCueIncluded (const juce::String& cueId, bool included);
    /** Anything not above 0 (NaN and infinities too) is stored as 0. */
    void setCueTrimStart (const juce::String& cueId, double seconds);
    /** Adds the stem to or removes it from the cue's own member list of the mix. */
    void setSubmixOverride (const juce::String& cueId, const Submix& submix,
                            const juce::String& stemId, bool member);

    /** Renames the track's file in its own folder, keeping its extension. Never replaces
        another file: a name taken by another file, even in other letter case, is refused, and
        so is a name imports skip (a split's original). Tracks that read the same file by
        another path follow it (see followRenamedFile). */
    bool renameTrackFile (const juce::String& trackId, const juce::String& newName, juce::String& error);

    /** Whether a track of the list, other than those of `exceptTrackIds`, reads that file:
        its path is the file's, or its links lead where the file's lead, as the disk stands
        now, both compared in any letter case. A track whose file is gone from the disk still
        holds its name; a link whose target is not there yet holds the name it leads to. */
    bool isFileOfAnotherTrack (const juce::File& file, const juce::StringArray& exceptTrackIds = {}) const;

    /** The sentence why `file` may not be given as a new name beside the list, or nothing: a
        track other than those of `exceptTrackIds` reads a file of that name (as
        isFileOfAnotherTrack tells), or a folder on the way to a listed take cannot be read
        for a reason other than that it does not exist, so that cannot be told; the sentence
        then names the folder. */
    juce::String whyNameIsTakenByAnotherTrack (const juce::File& file, const juce::StringArray& exceptTrackIds = {}) const;

    /** Ids of the tracks that read that very file now, under whatever path leads to it. */
    juce::StringArray tracksReadingFile (const juce::File& file) const;

    /** After a file was renamed in its folder: each of the tracks takes the new name in its
        own folder where that leads to the renamed file (a linked folder does; a link to the
        old name itself does not, and its track keeps the path it has). Tells tracksChanged
        when a track changed. */
    void followRenamedFile (const juce::StringArray& trackIds, const juce::File& renamed);

    //==============================================================================
    // Assignment

    /** Matches every track that is not locked against the schema (manual ones too). */
    void autoAssignAll();
    /** Assigns (or with an empty stem id unassigns) the tracks; an unknown stem does nothing. */
    void assignTracks (const juce::StringArray& trackIds, const juce::String& stemId, bool lock);
    /** Locks or unlocks tracks that have a stem. */
    void setTracksLocked (const juce::StringArray& trackIds, bool locked);
    /** Unassigns every track whose stem is not in the schema. */
    void clearStaleStemIds();

    /** Makes the preset current and assigns everything anew. */
    void setPreset (Preset newPreset);
    /** The edited current preset: when matching changed, re-matches the tracks the matcher
        placed or left without a stem, not those the user assigned or unassigned. */
    void updatePreset (Preset editedPreset);

    /** Adds a rule learnt in the review; tracks keep their assignments until the next
        automatic assignment. */
    bool addRuleFromReview (const juce::String& stemId, const juce::String& keyword, juce::String& error);
    /** Words of the track's file name that could become rules: longer than two
        characters, not only digits, not used by any rule yet. */
    juce::StringArray suggestKeywords (const juce::String& trackId) const;

    /** Used by the next automatic assignment; changes nothing by itself. */
    void setMatcherSettings (const KeywordMatcher& settings) { matcherSettings = settings; }

    /** Stores a match in the track: automatic when it chose a stem, none otherwise; an
        unassignment by the user is matched over. */
    static void applyMatchResult (Track& track, const MatchResult& result);

    //==============================================================================
    // Projects

    /** Rebuilds the Session from a project that was read without errors: clears it, takes
        the project's preset, imports its folders again, then lays the saved cue settings and
        the hand-made assignments on top. That is the work as it was saved, not edits made now:
        the history starts there, so nothing can be undone right after an open, and the
        listeners hear of it once. A saved hand-made stem the preset lacks leaves its track
        without a stem, as a deleted stem leaves a listed one, and unlocked. Every saved track
        path not found again is added to `missingSources` unless that text is there already. */
    void applyProject (const ProjectFile& project, juce::StringArray& missingSources);
    /** The same with the import of the project's folders prepared beforehand
        (makeProjectImportRequest, then prepareImport), so the disk work can run elsewhere. */
    void applyProject (const ProjectFile& project, const PreparedImport& folders, juce::StringArray& missingSources);

    /** applyProject in its three steps, each a moment of its own for the message thread: the
        list emptied and the project's preset taken; the folders' import (finishImport); then
        the saved cue settings and hand-made assignments laid on top, where the history starts. */
    void startProject (const ProjectFile& project);
    /** Asks nothing of the disk: a saved take listed under another spelling (a link) is known
        by what the import of the project's folders (`folders`, prepared, with foreseeKeptPart)
        found of it. One entry per take: the first, when a hand-edited file names one twice. */
    void restoreProjectSettings (const ProjectFile& project, const PreparedImport& folders,
                                 juce::StringArray& missingSources);

    /** The full paths of the listed takes that no saved track of the project leads to, in
        list order: new in its folders since the save, or removed from the list before it.
        Looks the saved takes up as restoreProjectSettings does, without the disk. */
    juce::StringArray takesNotInProject (const ProjectFile& project, const PreparedImport& folders) const;

    /** What the open project keeps aside because the disk would not show it (see
        KeptProjectPart); a save writes it back. What the list holds already leaves it at once,
        and what an import brings into the list later leaves it then, its saved cue settings
        and assignments laid on what reached it as part of that import (its undo step holds
        them) and its cue listed in its saved place. Emptied when the list is cleared, when it
        is let go of alone, or when another project starts. Tells tracksChanged when it
        changed. */
    void keepProjectPart (KeptProjectPart part);
    const KeptProjectPart& getKeptProjectPart() const noexcept     { return keptFromProject; }
    /** Lets go of what the project keeps aside, and of nothing else: the list, its cues and
        its history stay as they are. What is kept is no edit of the list, so no undo brings it
        back, as after clear(). Tells tracksChanged when something was kept. */
    void letGoOfKeptPart();

    //==============================================================================
    // History

    void undo();
    void redo();

    Snapshot takeSnapshot() const;

private:
    using PositionsById = std::unordered_map<juce::String, size_t, IdHash>;

    IdSet presetStemIds() const;   // one lookup per track instead of a walk over the stems
    Track* findTrackForEdit (const juce::String& trackId);
    /** isFileOfAnotherTrack; `unreadableFolder` receives the first folder met that could not
        be read (the empty file when none was), as far as the tracks were looked at. */
    bool findTrackReadingName (const juce::File& file, const juce::StringArray& exceptTrackIds,
                               juce::File& unreadableFolder) const;
    Cue* findCueForEdit (const juce::String& cueId);
    /** The positions of tracks and cues by id, built again after any removal; an added
        track or cue adds its own. */
    void reindex();

    const Cue& cueForFolder (const juce::File& file, const juce::File& root);
    void matchTrack (Track& track, const PreparedSchema& schema) const;
    /** autoAssignAll after an import, which leaves manual assignments and the user's own
        unassignments alone and takes the import's own matches where they still hold; with no
        import, autoAssignAll itself. */
    void assignAutomatically (const PreparedImport* prepared);

    /** What an import reached of the kept part: each kept cue with the id of the listed cue
        that took its place, each kept take with the id of the track that did. */
    struct KeptPartReached
    {
        std::vector<std::pair<juce::String, ProjectCue>> cues;
        std::vector<std::pair<juce::String, ProjectTrack>> tracks;
    };

    /** Lets go of the kept takes among `takes` and of the kept cues and folders among
        `cueFolders` (both with links resolved), each kept path compared as the disk stands
        now, as the list compares its own files: resolved ahead in `resolvedAhead`, or else
        here. Gives the cues and takes that went, with the listed ones that reached them. */
    KeptPartReached releaseKeptPartsReached (const HeldFiles& takes, const HeldFiles& cueFolders,
                                             const PathsResolvedAhead& resolvedAhead);
    /** Cues leaving the list while the project keeps takes of their folders aside stay with
        those takes, as the project will save them, in the kept part. */
    void keepCuesOfKeptTakes (const std::vector<Cue>& leaving);
    /** Moves the listed cues that reached kept ones to the places the project saved them in,
        as the open would have listed them. */
    void placeCuesAsSaved (const KeptPartReached& reached);
    /** What laying saved entries on the list changed: cue settings, assignments. */
    struct LaidOn
    {
        bool cues = false;
        bool assignments = false;
    };

    /** Lays what the kept cues and takes saved on the listed ones that reached them. */
    LaidOn layKeptPartReached (const KeptPartReached& reached);

    /** The sentence that names the kept takes that listed tracks from `firstAdded` on are,
        moved: the same name and every field the project saved of the take (see TakeIdentity)
        alike, never the name alone, as a DAW names the stems of every cue alike. It names the
        folders they are kept for, what a folder moved for good is let go with, and that one
        only away comes back as saved; empty when no kept take is met. */
    juce::String keptTakesMovedHere (size_t firstAdded) const;

    /** Saved entries laid on the listed cues and tracks of the given ids, in order, as an
        open lays its project on the list: the work as it was saved, not edits made now, so
        they push no snapshot and tell no listener; the caller does both once. A hand-made
        assignment to a stem the schema lacks leaves its track as a listed one is left when
        its stem goes, and is not locked. */
    using SavedCueOf = std::pair<juce::String, const ProjectCue*>;
    using SavedTrackOf = std::pair<juce::String, const ProjectTrack*>;
    bool layCueSettings (const std::vector<SavedCueOf>& entries);
    bool layTrackSettings (const std::vector<SavedTrackOf>& entries);

    /** Clears stems the schema no longer holds; true when any track changed. */
    bool unassignStaleStems();

    /** The matching of assignAutomatically, without its snapshot and notification. */
    void matchAutomatically (const PreparedImport* prepared);

    /** The history starts anew with the list as it stands: nothing before it can be undone. */
    void startHistoryHere();
    void pushSnapshot();
    static Snapshot::TrackEntry trackEntryOf (const Track& track);
    void restoreSnapshot (const Snapshot& snapshot);
    /** Adds to the step the listed tracks and cues it does not know yet, as `knower` holds
        them, or else as they are now, and takes those of `retakenTracks` and `retakenCues`
        anew from the list; what else it holds stays. */
    void learnWhatStepLacks (Snapshot& step, const Snapshot* knower, const IdSet& retakenTracks = {},
                             const IdSet& retakenCues = {}) const;
    void stepHistory (int newIndex);

    void notifyTracksChanged();
    void notifyAssignmentsChanged();
    void notifyPresetChanged();

    Preset preset;
    std::vector<Track> tracks;
    std::vector<Cue> cues;
    PositionsById trackPositions, cuePositions;   // the first of each id
    int listGeneration = 0;
    KeywordMatcher matcherSettings;
    KeywordMatcher appliedMatcherSettings;
    std::vector<Snapshot> history;
    int historyIndex = -1;
    KeptProjectPart keptFromProject;
    juce::ListenerList<Listener, juce::Array<Listener*, juce::DummyCriticalSection>> listeners;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

/** The import of a project's folders, as for a list of its own: nothing held yet, room for
    every track, the project's schema. Touches no session, so it may be made on any thread. */
ImportRequest makeProjectImportRequest (const ProjectFile& project, const KeywordMatcher& matcher);

/** Why a saved take that is still on the disk did not come back into the list when its
    project was opened, as one sentence: a name imports skip, a file that is no audio file
    by its name, a folder the project does not import, or the list's limit when
    `listIsFull` (counting the `takesKeptAside` the project keeps beside it). Reads only the names. */
juce::String whySavedTakeIsNotListed (const juce::File& take, const ProjectFile& project, bool listIsFull,
                                      int takesKeptAside = 0);

/** Where a saved project's takes stand on the disk. */
struct SavedTakesOnDisk
{
    juce::StringArray present;            // saved take paths that name a file now
    std::vector<PathNotShown> notShown;   // those the disk would not tell of (a folder on the way may not be searched)
    juce::StringArray inFoldersAway;      // those gone with their folder: it is not on the disk (a drive not
                                          // plugged in, a folder moved or renamed)
};

/** Looks each saved take of the project up on the disk, and the folder of each that is gone;
    a take gone from a folder that is there is in none of the lists. Touches no session, so it
    may run on any thread. */
SavedTakesOnDisk findSavedTakesOnDisk (const ProjectFile& project);

/** The saved folders an open could not import (see lookAtSavedFolders). */
struct SavedFoldersNotImported
{
    std::vector<PathNotShown> notShown;   // the disk would not show them
    juce::StringArray away;               // not on the disk at all, as saved
};

/** What an open says of what it keeps aside: one "path: why" line for each kept take and each
    kept folder, by why it is kept. */
struct KeptPartSaid
{
    juce::StringArray notShown;           // the disk would not show it
    juce::StringArray away;               // it, or its folder, is not on the disk
};

/** What of an opened project the disk would not show or did not hold, to be kept as it was
    saved: the saved takes of `takesTheListLacks` that the disk would not tell of, that lie in
    a folder the import of the project's folders (`folders`) could not read whole, or whose
    folder is not on the disk; their saved cues; their folders, and the saved folders not
    imported (`foldersNotImported`, each with an absolute path). A take gone from a folder that
    is there is not kept. Asks the disk nothing: two spellings of one take or folder are told
    apart by what foreseeKeptPart found of them in `folders`. */
KeptProjectPart keptProjectPart (const ProjectFile& project, const SavedFoldersNotImported& foldersNotImported,
                                 const PreparedImport& folders, const SavedTakesOnDisk& takes,
                                 const juce::StringArray& takesTheListLacks, KeptPartSaid& said);

/** Sets the import of an opening project's folders (`folders`, prepared) to count what the
    project will keep aside toward the project's limits, as if the list lacked every saved
    take: the list then leaves room for it, and no save of the opened project names more than
    an open reads. Resolves the links of every saved take and of the folders keptProjectPart
    tells apart, so that the open's last step only looks them up. Reads the disk; touches no
    session, so it may run on any thread. */
void foreseeKeptPart (PreparedImport& folders, const ProjectFile& project,
                      const SavedFoldersNotImported& foldersNotImported, const SavedTakesOnDisk& takes);

} // namespace korvid
