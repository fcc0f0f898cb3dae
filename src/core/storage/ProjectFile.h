#pragma once

#include "core/model/Preset.h"
#include "core/model/TakeIdentity.h"
#include "core/model/Types.h"
#include "core/model/ValidationResult.h"
#include "core/platform/FilePresence.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

namespace korvid
{

class Session;
struct KeptProjectPart;

/** The largest project file that is read, in bytes (32 MiB; exactly this is accepted). */
constexpr juce::int64 maxProjectFileBytes = 33554432;

/** Most folders, cues and tracks a project may name; exactly this many are read. */
constexpr int maxProjectEntries = 2048;

/** One saved track. */
struct ProjectTrack
{
    juce::String path;                                  // the track file's full path
    juce::String stemId;                                // empty when unassigned
    AssignmentSource source = AssignmentSource::none;
    bool locked = false;
    bool unassignedByUser = false;                      // absent in documents written before: false
    // What tells the recording from another of its name, so a take kept aside is known again
    // in a folder moved or renamed. Written only when complete; absent in documents written
    // before, and then the take cannot be known again anywhere else.
    TakeIdentity identity;
};

/** One saved cue. */
struct ProjectCue
{
    juce::String folder;                                // full path
    juce::String name;
    bool included = true;
    double trimStartSeconds = 0.0;
    std::map<juce::String, juce::StringArray> submixOverrides;   // mix id -> member stem ids

    // Where the cue sat below its import root, so its output folders stay the same after
    // reopening. Absent in documents written without it: then the import decides.
    std::optional<juce::String> relativeFolder;
};

/** What a project holds for the Session. */
struct ProjectFile
{
    Preset preset;
    juce::Array<juce::File> importedFolders;            // the saved folders that still exist, in saved order
    bool recurseSubfolders = true;
    juce::File outputFolder;                            // empty when none was saved
    std::vector<ProjectTrack> tracks;
    std::vector<ProjectCue> cues;
};

/** What reading a project gives. */
struct ProjectLoadResult
{
    bool ok = false;                                    // no error found
    ValidationResult validation;                        // the embedded preset's findings included
    ProjectFile project;
    juce::StringArray missingFolders;                   // saved folder paths that are no folders now, as written
    std::vector<PathNotShown> foldersNotShown;          // saved folders the disk would not show, with why
    juce::StringArray foldersToLookAt;                  // saved folder paths not looked up on the disk yet
};

/** What a project document of the Session names, in the order it is written. */
struct ProjectDocumentParts
{
    juce::StringArray folderPaths;
    std::vector<ProjectCue> cues;
    std::vector<ProjectTrack> tracks;
};

/** The folders, cues and tracks writeProjectFile writes for the Session: the list's and those
    the project keeps aside, each kept cue after the nearest cue saved before it that the list
    still holds, or else before the nearest saved after it. */
ProjectDocumentParts projectDocumentParts (const Session& session);

/** Why a document of these parts could not be opened again, as the sentence a save refuses
    with: more folders, cues or tracks than an open reads (naming what `kept` adds to them);
    empty when it could. */
juce::String whyProjectHasTooManyEntries (const ProjectDocumentParts& parts, const KeptProjectPart& kept);

/** The project document of the Session: its preset, the folders of its cues, the cues'
    settings and every track's assignment, and the part of the project it keeps aside (what
    the disk would not show at the open), each kept cue in its saved place among the others.
    Never fails. */
juce::String writeProjectFile (const Session& session, const juce::String& outputFolder, bool recurseSubfolders);

/** The project document of these records, as writeProjectFile lays out a Session's: the
    folders' paths, cues and tracks in the order given, each track locked as its record says. */
juce::String projectToJson (const Preset& preset, const juce::StringArray& folderPaths,
                            const std::vector<ProjectCue>& cues, const std::vector<ProjectTrack>& tracks,
                            const juce::String& outputFolder, bool recurseSubfolders);

/** Reads a project document. Only a document that cannot be a project, or whose preset
    cannot be read, is refused; a preset that reads but does not pass validation (as while
    it is being edited) opens, its findings given as warnings. With `lookAtFolders` false the
    saved folders wait in `foldersToLookAt` and nothing reads the disk, so the document can be
    judged on one thread and its folders looked at on another (lookAtSavedFolders). */
ProjectLoadResult readProjectFile (const juce::String& documentText, bool lookAtFolders = true);
/** The same for the text of `file`, which a refusal of a document that is no project names. */
ProjectLoadResult readProjectFile (const juce::String& documentText, bool lookAtFolders, const juce::File& file);

/** Sorts the saved folders waiting in `foldersToLookAt` as the disk stands now: existing
    folders into the project's importedFolders, folders the disk would not show into
    foldersNotShown, the rest into missingFolders. Reads the disk; any thread. */
void lookAtSavedFolders (ProjectLoadResult& result);

/** The text of a project file of at most maxProjectFileBytes, its size checked before anything
    is read; or false, with the sentence that says why (no such file, far too large, unreadable
    and the system's reason), the file named on one line. */
bool readProjectFileText (const juce::File& file, juce::String& text, juce::String& error);

/** Reads a project file through readProjectFileText, then readProjectFile. */
ProjectLoadResult loadProjectFile (const juce::File& file);

/** The Session's project document, as saveProjectFile writes it. Refuses, with a sentence, a
    document the open would refuse: one whose preset cannot be read back, that names more
    entries than an open reads, or that is too large to read. Reads the Session only, so the
    text can be made where the Session lives and written elsewhere. */
bool makeProjectDocument (const Session& session, const juce::String& outputFolder, juce::String& text,
                          juce::String& error);

/** Writes the Session's project document (makeProjectDocument) through writeFileSafely; a
    refused document leaves the target untouched. */
bool saveProjectFile (const Session& session, const juce::String& outputFolder, const juce::File& target,
                      juce::String& error);

/** The member's value when `object` is a JSON object holding `key` as true or false;
    the default in every other case, without a message. */
bool readProjectBool (const juce::var& object, const juce::String& key, bool defaultValue);

} // namespace korvid
