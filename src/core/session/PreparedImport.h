#pragma once

#include "core/audio/AudioFileInfo.h"
#include "core/audio/CancelTest.h"
#include "core/model/IdHash.h"
#include "core/model/StemSchema.h"
#include "core/platform/FilePresence.h"
#include "core/session/ImportResult.h"
#include "core/session/KeywordMatcher.h"
#include "core/session/PathsResolvedAhead.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korvid
{

struct KeptProjectPart;

/** What an import needs to know of the session before it goes to disk: the paths, the
    sub-folder flag, the files already in the list (they are not probed again), how many
    tracks still fit, and the schema and matcher settings the names are matched with.
    Taken on the message thread (Session::makeImportRequest). */
struct ImportRequest
{
    juce::StringArray paths;
    bool recurse = false;
    std::vector<juce::File> heldFiles;
    int room = 0;             // takes new to the project that still fit; a kept take needs none
    int listGeneration = 0;   // the session's, when the request was made
    juce::StringArray keptTakePaths;     // what the open project keeps aside: takes,
    juce::StringArray keptFolderPaths;   // and the folders of its kept cues and its kept folders
    // The takes of a project being opened, as saved: within the limits they come before files
    // new in its folders, which take only the room left.
    juce::StringArray savedTakePaths;
    // What a project being opened will keep aside, counted toward the project's limits by the
    // import of its folders, while the session keeps nothing yet; null for any other import.
    std::shared_ptr<const KeptProjectPart> keptAtOpen;
    StemSchema schema;
    KeywordMatcher matcher;
};

/** One file the scan found, and its probe once it was read. */
struct ImportCandidate
{
    juce::File file;
    juce::File root;          // the folder the scan started from: the cue's relative folder
    juce::File resolvedFile;  // the file with links resolved, once the scan looked at it
    juce::File resolvedFolder;   // its folder with links resolved, likewise
    bool savedTake = false;   // one of the request's saved takes, by what it is on the disk
    bool probed = false;
    bool readable = false;
    AudioFileInfo info;
    juce::String error;       // the probe's sentence when it was not readable
};

/** The disk's side of an import: the files found, in scan order, with the probes of those
    that may become tracks, and what the scan already had to report (split sources,
    folders it could not use). Session::finishImport turns it into tracks. */
struct PreparedImport
{
    ImportRequest request;
    std::vector<ImportCandidate> candidates;
    ImportResult scanned;
    // The folders the scan could not list or search, or listed only in part, and the paths
    // whose kind the disk would not tell: what is in them is still there as far as anyone
    // can tell, only not imported.
    std::vector<PathNotShown> foldersNotRead;
    // The automatic assignment after the import, done ahead: the match of every readable
    // file's name and every held file's name, by file name, with the request's schema.
    std::map<juce::String, MatchResult> matchesByName;
    // The request's kept and saved paths (and, for an open, those of keptAtOpen and the
    // folders of the project's cues and takes) with links resolved, so that the finish and the
    // open's last step can tell what is what without going to the disk.
    PathsResolvedAhead resolvedAhead;
    bool cancelled = false;
};

/** Scans the folders, probes the files and matches their names. Touches no session, so it
    may run on any thread; a file of `heldFiles` is not probed, and probing stops once
    `room` files were read, as the rest cannot be imported (a kept take is probed whatever
    the room, and saved takes before the others). A link back to a folder the walk
    is in is said once and not followed. Stops early, marked cancelled, when asked. */
PreparedImport prepareImport (ImportRequest request, const CancelTest& shouldCancel = {});

} // namespace korvid
