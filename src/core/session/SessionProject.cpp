#include "core/session/Session.h"

#include "core/audio/AudioFormats.h"
#include "core/model/IdHash.h"
#include "core/model/OneLineText.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/FilePresence.h"
#include "core/platform/SystemErrorText.h"
#include "core/session/HeldFiles.h"
#include "core/session/TrackFiles.h"
#include "core/storage/ProjectFile.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace korvid
{

namespace
{
    juce::int64 pathKey (const juce::File& file)
    {
        return file.getFullPathName().toLowerCase().hashCode64();
    }

    // Saved paths are looked up by a hash of the lower-cased path; files the framework
    // calls equal always share it, so only those few are compared. What a path is on the disk
    // is what the open's worker found: the finder itself never asks the disk, so the message
    // thread never waits for a share that stopped answering.
    class TrackFinder
    {
    public:
        TrackFinder (const std::vector<Track>& sessionTracks, const PreparedImport& foundOnDisk)
            : tracks (sessionTracks), ahead (foundOnDisk)
        {
            files.reserve (tracks.size());

            for (const auto& track : tracks)
                files.push_back (track.file);

            byPath = indexOf (files);
        }

        /** The first track whose file equals the path, or else the first that reads the
            same file through another path, as the worker found them; null when none does. */
        const Track* find (const juce::String& path)
        {
            // A relative path would be resolved against the working folder.
            if (! juce::File::isAbsolutePath (path))
                return nullptr;

            const juce::File file (path);

            if (const auto* track = first (byPath, files, file))
                return track;

            const auto* saved = ahead.resolvedAhead.find (path);

            if (saved == nullptr)
                return nullptr;

            // Only a take not found under its own path needs the list's files resolved: once.
            if (resolvedFiles.size() != tracks.size())
            {
                std::unordered_map<juce::String, juce::File, IdHash> resolvedByPath;

                for (const auto& candidate : ahead.candidates)
                    if (candidate.resolvedFile != juce::File())
                        resolvedByPath.emplace (candidate.file.getFullPathName(), candidate.resolvedFile);

                for (const auto& track : tracks)
                {
                    const auto found = resolvedByPath.find (track.file.getFullPathName());
                    resolvedFiles.push_back (found != resolvedByPath.end() ? found->second : track.file);
                }

                byResolvedPath = indexOf (resolvedFiles);
            }

            return first (byResolvedPath, resolvedFiles, *saved);
        }

    private:
        using PathIndex = std::unordered_multimap<juce::int64, size_t>;

        static PathIndex indexOf (const std::vector<juce::File>& paths)
        {
            PathIndex index;

            for (size_t i = 0; i < paths.size(); ++i)
                index.emplace (pathKey (paths[i]), i);

            return index;
        }

        const Track* first (const PathIndex& index, const std::vector<juce::File>& paths, const juce::File& file) const
        {
            const auto range = index.equal_range (pathKey (file));
            const Track* found = nullptr;

            for (auto it = range.first; it != range.second; ++it)
                if (paths[it->second] == file && (found == nullptr || &tracks[it->second] < found))
                    found = &tracks[it->second];

            return found;
        }

        const std::vector<Track>& tracks;
        const PreparedImport& ahead;
        std::vector<juce::File> files, resolvedFiles;
        PathIndex byPath, byResolvedPath;
    };

    // What a cue made by the import of its folder is called.
    juce::String nameOfFolder (const juce::String& folderPath)
    {
        const auto name = juce::File (folderPath).getFileName();
        return name.isNotEmpty() ? name : folderPath;
    }

    // One saved cue entry laid on a cue as the open lays it on a listed one: a name a cue may
    // not take leaves the one it has; the switch, trim and each saved mix's members replace
    // theirs; a saved output place replaces the one it has.
    void layCueEntryOn (ProjectCue& cue, const ProjectCue& entry)
    {
        if (const auto name = usableCueName (entry.name, Session::maxCueNameLength); name.isNotEmpty())
            cue.name = name;

        cue.included = entry.included;
        cue.trimStartSeconds = entry.trimStartSeconds;

        for (const auto& [mixId, stems] : entry.submixOverrides)
            cue.submixOverrides[mixId] = stems;

        if (entry.relativeFolder.has_value())
            cue.relativeFolder = entry.relativeFolder;
    }
} // namespace

ImportRequest makeProjectImportRequest (const ProjectFile& project, const KeywordMatcher& matcher)
{
    ImportRequest request;

    for (const auto& folder : project.importedFolders)
        request.paths.add (folder.getFullPathName());

    request.recurse = project.recurseSubfolders;
    request.room = Session::maxTracks;

    for (const auto& saved : project.tracks)
        request.savedTakePaths.add (saved.path);

    request.schema = project.preset.schema;
    request.matcher = matcher;
    return request;
}

juce::String whySavedTakeIsNotListed (const juce::File& take, const ProjectFile& project, bool listIsFull,
                                      int takesKeptAside)
{
    if (isSplitSource (take))
        return "Its name ends in _splitted, which marks the original of a split, and imports skip such names.";

    if (! matchesAudioFileWildcard (take))
        return "Its name is not that of a WAV, AIFF or FLAC file, so imports do not take it.";

    const auto folder = take.getParentDirectory();
    const bool inProjectFolders = std::any_of (project.importedFolders.begin(), project.importedFolders.end(),
                                               [&] (const juce::File& imported)
    {
        return folder == imported || (project.recurseSubfolders && folder.isAChildOf (imported));
    });

    if (! inProjectFolders)
        return "Its folder is not one of the folders the project imports.";

    if (listIsFull && takesKeptAside > 0)
        return "The list reached the limit of " + juce::String (Session::maxTracks) + " tracks before it, counting the "
             + juce::String (takesKeptAside) + (takesKeptAside == 1 ? " take" : " takes") + " the project keeps aside.";

    if (listIsFull)
        return "The list reached its limit of " + juce::String (Session::maxTracks) + " tracks before it.";

    return "The import of its folder did not take it.";
}

SavedTakesOnDisk findSavedTakesOnDisk (const ProjectFile& project)
{
    SavedTakesOnDisk takes;

    // Most takes share their folder with others: each folder is looked at once.
    std::unordered_map<juce::String, bool, IdHash> folderIsThere;

    for (const auto& saved : project.tracks)
    {
        if (! juce::File::isAbsolutePath (saved.path))
            continue;

        const juce::File take (saved.path);
        std::error_code why;

        switch (filePresence (take, why))
        {
            case FilePresence::present: takes.present.add (saved.path); break;
            case FilePresence::unknown: takes.notShown.push_back ({ saved.path, systemErrorText (why) }); break;

            case FilePresence::absent:
            {
                const auto folder = take.getParentDirectory();
                auto [known, isNew] = folderIsThere.try_emplace (folder.getFullPathName());

                if (isNew)
                    known->second = folder.isDirectory();

                if (! known->second)
                    takes.inFoldersAway.add (saved.path);

                break;
            }
        }
    }

    return takes;
}

KeptProjectPart keptProjectPart (const ProjectFile& project, const SavedFoldersNotImported& foldersNotImported,
                                 const PreparedImport& folders, const SavedTakesOnDisk& takes,
                                 const juce::StringArray& takesTheListLacks, KeptPartSaid& said)
{
    KeptProjectPart kept;

    // Why a kept thing is kept, as a render names it after "could not be read when the project
    // was opened": the system's reason, or this.
    const juce::String notOnTheDisk (keptNotOnTheDisk);

    // Looked up once per saved take: a project holds up to thousands.
    std::unordered_map<juce::String, juce::String, IdHash> notShown;
    const IdSet present (takes.present.begin(), takes.present.end());
    const IdSet lacking (takesTheListLacks.begin(), takesTheListLacks.end());
    const IdSet away (takes.inFoldersAway.begin(), takes.inFoldersAway.end());

    for (const auto& take : takes.notShown)
        notShown.emplace (take.path, take.why);

    // Why the take's folder could not be read, or nothing when the disk showed the take as it
    // stands: then it is there or gone from a folder that is there, and the list's word holds.
    const auto whyNotShown = [&] (const juce::String& path) -> juce::String
    {
        if (const auto found = notShown.find (path); found != notShown.end())
            return found->second;

        if (present.count (path) == 0)
            return {};

        const auto folder = juce::File (path).getParentDirectory();

        for (const auto& notRead : folders.foldersNotRead)
            if (juce::File::isAbsolutePath (notRead.path)
                && (folder == juce::File (notRead.path) || folder.isAChildOf (juce::File (notRead.path))))
                return notRead.why;

        return {};
    };

    // Each take and folder once by what it is on the disk, as the list holds its files: a
    // hand-edited file may name one by two spellings ("/./", "//", a link). What each is on the
    // disk is what foreseeKeptPart found, on the open's worker: this asks the disk nothing.
    HeldFiles keptTakes;

    const auto onDisk = [&] (const juce::File& file)
    {
        const auto* ahead = folders.resolvedAhead.find (file.getFullPathName());
        return ahead != nullptr ? *ahead : file;
    };

    const auto takeOnDisk = [&] (const juce::String& path) { return onDisk (juce::File (path)); };

    // A folder is known as the list knows its cue: by the id of its path, here with the links
    // resolved.
    const auto folderKey = [&] (const juce::File& folder) { return cueIdForFolder (onDisk (folder)); };

    // Why each folder that holds what is kept could not be read; the first reason met stands
    // for the folder.
    std::unordered_map<juce::String, juce::String, IdHash> whyByFolder;
    IdSet keptFolders;

    for (const auto& saved : project.tracks)
    {
        if (lacking.count (saved.path) == 0)
            continue;

        const bool isAway = away.count (saved.path) > 0;
        const auto why = isAway ? notOnTheDisk : whyNotShown (saved.path);

        if (why.isEmpty())
            continue;

        const auto onDisk = takeOnDisk (saved.path);

        if (keptTakes.find (onDisk) != nullptr)
            continue;

        keptTakes.add (onDisk, juce::File (saved.path));

        kept.tracks.push_back ({ saved, why });

        if (isAway)
            said.away.add (shownOnOneLine (saved.path) + ": Its folder is not on the disk.");
        else
            said.notShown.add (shownOnOneLine (saved.path) + ": Its folder cannot be read (" + why + ").");

        whyByFolder.emplace (folderKey (juce::File (saved.path).getParentDirectory()), why);
    }

    const auto keepFolder = [&] (const juce::String& path, const juce::String& why, juce::StringArray& lines,
                                 const juce::String& line)
    {
        if (juce::File::isAbsolutePath (path))
        {
            const auto key = folderKey (juce::File (path));

            if (! keptFolders.insert (key).second)
                return;

            whyByFolder.emplace (key, why);
        }

        kept.folders.push_back ({ path, why });
        lines.add (shownOnOneLine (path) + ": " + line);
    };

    for (const auto& folder : foldersNotImported.notShown)
        keepFolder (folder.path, folder.why, said.notShown, "The folder cannot be reached (" + folder.why + ").");

    // A path that is no absolute one names no folder anywhere: the open tells it as missing.
    for (const auto& path : foldersNotImported.away)
        if (juce::File::isAbsolutePath (path))
            keepFolder (path, notOnTheDisk, said.away, "The folder is not on the disk.");

    // In saved order, each folder once with its place, so that a save puts it back where it
    // was. A folder named by several entries is one cue, their settings laid on in turn, as
    // the open lays them on a listed cue.
    std::unordered_map<juce::String, size_t, IdHash> keptCueByFolder;
    IdSet savedIds;

    for (const auto& cue : project.cues)
    {
        if (! juce::File::isAbsolutePath (cue.folder))
            continue;

        const auto cueId = cueIdForFolder (juce::File (cue.folder));

        if (savedIds.insert (cueId).second)
            kept.savedCueIds.push_back (cueId);

        const auto key = folderKey (juce::File (cue.folder));
        const auto found = whyByFolder.find (key);

        if (found == whyByFolder.end())
            continue;

        if (const auto already = keptCueByFolder.find (key); already != keptCueByFolder.end())
        {
            layCueEntryOn (kept.cues[already->second].saved, cue);
            continue;
        }

        ProjectCue first;
        first.folder = cue.folder;
        first.name = nameOfFolder (cue.folder);
        layCueEntryOn (first, cue);

        keptCueByFolder.emplace (key, kept.cues.size());
        kept.cues.push_back ({ std::move (first), found->second });
    }

    return kept;
}

void foreseeKeptPart (PreparedImport& folders, const ProjectFile& project,
                      const SavedFoldersNotImported& foldersNotImported, const SavedTakesOnDisk& takes)
{
    // Everything the open's last step tells apart on the disk (each saved take and its folder,
    // each saved cue's folder, each folder not shown), resolved here so that step only looks
    // it up.
    LinkResolver resolver;
    const auto add = [&] (const juce::String& path) { folders.resolvedAhead.resolve (path, resolver); };

    juce::StringArray everySavedTake;

    for (const auto& saved : project.tracks)
    {
        everySavedTake.add (saved.path);
        add (saved.path);

        if (juce::File::isAbsolutePath (saved.path))
            add (juce::File (saved.path).getParentDirectory().getFullPathName());
    }

    for (const auto& cue : project.cues)
        add (cue.folder);

    for (const auto& folder : foldersNotImported.notShown)
        add (folder.path);

    for (const auto& path : foldersNotImported.away)
        add (path);

    KeptPartSaid unused;
    folders.request.keptAtOpen = std::make_shared<const KeptProjectPart> (
        keptProjectPart (project, foldersNotImported, folders, takes, everySavedTake, unused));
}

void Session::keepProjectPart (KeptProjectPart part)
{
    const bool keptSomething = ! keptFromProject.isEmpty();
    keptFromProject = std::move (part);

    // A folder the open listed only in part has its cue in the list already. The list was
    // just imported from the saved paths themselves, so the cue ids tell; the kept takes are
    // those it lacks.
    const auto listed = [this] (const juce::String& folder)
    {
        return juce::File::isAbsolutePath (folder) && findCue (cueIdForFolder (juce::File (folder))) != nullptr;
    };

    std::erase_if (keptFromProject.cues, [&] (const auto& cue) { return listed (cue.saved.folder); });
    std::erase_if (keptFromProject.folders, [&] (const auto& folder) { return listed (folder.path); });

    if (keptSomething || ! keptFromProject.isEmpty())
        notifyTracksChanged();
}

Session::KeptPartReached Session::releaseKeptPartsReached (const HeldFiles& takes, const HeldFiles& cueFolders,
                                                           const PathsResolvedAhead& resolvedAhead)
{
    auto& kept = keptFromProject;
    LinkResolver resolver;
    KeptPartReached reached;

    // A link, a parent folder or the take alone, imported now, meets what the project kept
    // under its saved path: the path it is listed under now, or null.
    const auto listedAs = [&] (const HeldFiles& arrived, const juce::String& path) -> const juce::File*
    {
        if (! juce::File::isAbsolutePath (path))
            return nullptr;

        const auto* ahead = resolvedAhead.find (path);
        return arrived.find (ahead != nullptr ? *ahead : resolver.resolve (juce::File (path)));
    };

    std::unordered_map<juce::String, juce::String, IdHash> trackIdByPath;

    for (const auto& track : tracks)
        trackIdByPath.emplace (track.file.getFullPathName(), track.id);

    std::erase_if (kept.tracks, [&] (const auto& take)
    {
        const auto* file = listedAs (takes, take.saved.path);

        if (file == nullptr)
            return false;

        if (const auto found = trackIdByPath.find (file->getFullPathName()); found != trackIdByPath.end())
            reached.tracks.push_back ({ found->second, take.saved });

        return true;
    });

    std::erase_if (kept.cues, [&] (const auto& cue)
    {
        const auto* folder = listedAs (cueFolders, cue.saved.folder);

        if (folder == nullptr)
            return false;

        reached.cues.push_back ({ cueIdForFolder (*folder), cue.saved });
        return true;
    });

    std::erase_if (kept.folders, [&] (const auto& folder) { return listedAs (cueFolders, folder.path) != nullptr; });

    return reached;
}

void Session::keepCuesOfKeptTakes (const std::vector<Cue>& leaving)
{
    auto& kept = keptFromProject;

    if (leaving.empty() || kept.tracks.empty())
        return;

    // Compared as the disk stands now, as the list's files are: a cue listed through a link
    // meets its takes kept under their saved path.
    LinkResolver resolver;
    HeldFiles keptTakeFolders, keptCueFolders;
    std::unordered_map<juce::String, juce::String, IdHash> whyByFolder;

    for (const auto& take : kept.tracks)
    {
        if (! juce::File::isAbsolutePath (take.saved.path))
            continue;

        const auto folder = juce::File (take.saved.path).getParentDirectory();

        if (whyByFolder.emplace (folder.getFullPathName(), take.why).second)
            keptTakeFolders.add (resolver.resolve (folder), folder);
    }

    for (const auto& cue : kept.cues)
        if (juce::File::isAbsolutePath (cue.saved.folder))
            keptCueFolders.add (resolver.resolve (juce::File (cue.saved.folder)), juce::File (cue.saved.folder));

    IdSet savedIds (kept.savedCueIds.begin(), kept.savedCueIds.end());
    bool keptAny = false;

    for (const auto& cue : leaving)
    {
        const auto resolved = resolver.resolve (cue.folder);
        const auto* keptAs = keptTakeFolders.find (resolved);

        if (keptAs == nullptr || keptCueFolders.find (resolved) != nullptr)
            continue;

        // Under the folder its takes are kept in, so a render and a save count them as its.
        auto saved = projectCueOf (cue);
        saved.folder = keptAs->getFullPathName();

        if (const auto id = cueIdForFolder (*keptAs); savedIds.insert (id).second)
            kept.savedCueIds.push_back (id);

        kept.cues.push_back ({ std::move (saved), whyByFolder[keptAs->getFullPathName()] });
        keptCueFolders.add (resolved, *keptAs);
        keptAny = true;
    }

    if (! keptAny)
        return;

    // In saved order, as the open made them: each cue's place looked up once.
    std::unordered_map<juce::String, size_t, IdHash> savedPlace;

    for (size_t i = 0; i < kept.savedCueIds.size(); ++i)
        savedPlace.emplace (kept.savedCueIds[i], i);

    std::vector<std::pair<size_t, KeptProjectPart::KeptCue>> inOrder;

    for (auto& cue : kept.cues)
    {
        const auto found = savedPlace.find (cueIdForFolder (juce::File (cue.saved.folder)));
        inOrder.push_back ({ found != savedPlace.end() ? found->second : kept.savedCueIds.size(), std::move (cue) });
    }

    std::stable_sort (inOrder.begin(), inOrder.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    kept.cues.clear();

    for (auto& [place, cue] : inOrder)
        kept.cues.push_back (std::move (cue));
}

void Session::placeCuesAsSaved (const KeptPartReached& reached)
{
    const auto& savedOrder = keptFromProject.savedCueIds;

    if (reached.cues.empty() || savedOrder.empty())
        return;

    std::unordered_map<juce::String, juce::String, IdHash> savedIdOf;

    for (const auto& [cueId, saved] : reached.cues)
        if (juce::File::isAbsolutePath (saved.folder))
            savedIdOf.emplace (cueId, cueIdForFolder (juce::File (saved.folder)));

    // The cues that stay where they are, and those that go back to their saved places.
    std::vector<Cue> staying, moving;
    std::vector<juce::String> stayingIds, movingIds;

    for (auto& cue : cues)
    {
        if (const auto found = savedIdOf.find (cue.id); found != savedIdOf.end())
        {
            movingIds.push_back (found->second);
            moving.push_back (std::move (cue));
            continue;
        }

        stayingIds.push_back (cue.id);
        staying.push_back (std::move (cue));
    }

    std::vector<Cue> placed;
    placed.reserve (staying.size() + moving.size());

    for (const auto& slot : layOutAsSaved (savedOrder, stayingIds, movingIds))
        placed.push_back (std::move (slot.placed ? moving[slot.index] : staying[slot.index]));

    cues = std::move (placed);
    reindex();
}

Session::LaidOn Session::layKeptPartReached (const KeptPartReached& reached)
{
    std::vector<SavedCueOf> cueEntries;
    std::vector<SavedTrackOf> trackEntries;

    for (const auto& [cueId, saved] : reached.cues)
        cueEntries.push_back ({ cueId, &saved });

    for (const auto& [trackId, saved] : reached.tracks)
        trackEntries.push_back ({ trackId, &saved });

    LaidOn laid;
    laid.cues = layCueSettings (cueEntries);
    laid.assignments = layTrackSettings (trackEntries);
    return laid;
}

void Session::applyProject (const ProjectFile& project, juce::StringArray& missingSources)
{
    applyProject (project, prepareImport (makeProjectImportRequest (project, matcherSettings)), missingSources);
}

void Session::applyProject (const ProjectFile& project, const PreparedImport& folders, juce::StringArray& missingSources)
{
    startProject (project);

    if (! project.importedFolders.isEmpty())
        finishImport (folders);

    restoreProjectSettings (project, folders, missingSources);
}

void Session::startProject (const ProjectFile& project)
{
    // The list is replaced even when it was empty already.
    ++listGeneration;
    clear();
    keptFromProject = {};
    setPreset (project.preset);

    // The list of the project that was open is gone, and its history with it.
    startHistoryHere();
}

void Session::restoreProjectSettings (const ProjectFile& project, const PreparedImport& folders,
                                      juce::StringArray& missingSources)
{
    std::vector<SavedCueOf> cueEntries;

    for (const auto& saved : project.cues)
        if (juce::File::isAbsolutePath (saved.folder))
            if (const auto* cue = findCue (cueIdForFolder (juce::File (saved.folder))))
                cueEntries.push_back ({ cue->id, &saved });

    layCueSettings (cueEntries);

    std::vector<SavedTrackOf> trackEntries;
    TrackFinder finder (tracks, folders);
    IdSet missingPaths (missingSources.begin(), missingSources.end()), tracksLaid;

    for (const auto& saved : project.tracks)
    {
        if (const auto* track = finder.find (saved.path))
        {
            // A hand-edited file may name one take twice, by two spellings: the first entry
            // stands, as a take-back keeps it, and a lock goes only with its own entry's stem.
            if (tracksLaid.insert (track->id).second)
                trackEntries.push_back ({ track->id, &saved });

            continue;
        }

        // A set beside the list: a project of thousands of takes not found would otherwise
        // compare each with every one before it.
        if (missingPaths.insert (saved.path).second)
            missingSources.add (saved.path);
    }

    layTrackSettings (trackEntries);

    // The project as it was saved is where its history starts: an undo now would take the
    // composer's saved work back. Every page is told once, as after an undo.
    startHistoryHere();
    notifyAssignmentsChanged();
    notifyTracksChanged();
}

bool Session::layCueSettings (const std::vector<SavedCueOf>& entries)
{
    bool changed = false;

    for (const auto& [cueId, saved] : entries)
    {
        auto* cue = findCueForEdit (cueId);

        if (cue == nullptr)
            continue;

        // Folders imported one by one lose the part of their path below the original import
        // root; the saved one keeps the cue's output folders where they were.
        if (saved->relativeFolder.has_value() && cue->relativeFolder != *saved->relativeFolder)
        {
            cue->relativeFolder = *saved->relativeFolder;
            changed = true;
        }

        // A name a cue may not take leaves the one it has.
        if (const auto name = usableCueName (saved->name, maxCueNameLength); name.isNotEmpty() && name != cue->name)
        {
            cue->name = name;
            changed = true;
        }

        if (cue->included != saved->included)
        {
            cue->included = saved->included;
            changed = true;
        }

        const auto trim = usableTrimSeconds (saved->trimStartSeconds);

        if (cue->trimStartSeconds != trim)
        {
            cue->trimStartSeconds = trim;
            changed = true;
        }

        // Only mixes and stems of the schema: each stem a member exactly when the saved list
        // holds it, the others of the mix's own list kept in their order.
        for (const auto& submix : preset.schema.submixes)
        {
            const auto savedMembers = saved->submixOverrides.find (submix.id);

            if (savedMembers == saved->submixOverrides.end())
                continue;

            changed = cue->submixOverrides.count (submix.id) == 0 || changed;

            for (const auto& stem : preset.schema.stems)
                changed = cue->setSubmixMember (submix, stem.id, savedMembers->second.contains (stem.id)) || changed;
        }
    }

    return changed;
}

bool Session::layTrackSettings (const std::vector<SavedTrackOf>& entries)
{
    std::map<juce::String, juce::StringArray> tracksByStem;   // ascending stem ids
    juce::StringArray tracksToLock, tracksUnassignedByUser;
    const auto stemIds = presetStemIds();

    for (const auto& [trackId, saved] : entries)
    {
        // Automatic assignments are left to the matching that ran on import.
        const bool handMade = (saved->source == AssignmentSource::manual || saved->source == AssignmentSource::locked)
                           && saved->stemId.isNotEmpty();

        if (handMade)
            tracksByStem[saved->stemId].add (trackId);

        // The user's own unassignment stays one, so the next import leaves it too.
        if (saved->unassignedByUser && saved->stemId.isEmpty())
            tracksUnassignedByUser.add (trackId);

        // A lock holds the stem the user chose, never one the matcher guessed.
        if (saved->locked && handMade && stemIds.count (saved->stemId) > 0)
            tracksToLock.add (trackId);
    }

    bool changed = false;

    for (const auto& [stemId, trackIds] : tracksByStem)
    {
        // Saved on a stem the preset has lost (deleted, or another preset chosen since): the
        // take is left as a listed one is when its stem goes, to be placed again.
        const bool stemIsThere = stemIds.count (stemId) > 0;

        for (const auto& trackId : trackIds)
        {
            if (auto* track = findTrackForEdit (trackId))
            {
                if (stemIsThere)
                    setUserAssignment (*track, stemId, false);
                else
                    setStemGone (*track);

                changed = true;
            }
        }
    }

    for (const auto& trackId : tracksUnassignedByUser)
    {
        if (auto* track = findTrackForEdit (trackId))
        {
            setUserAssignment (*track, {}, false);
            changed = true;
        }
    }

    for (const auto& trackId : tracksToLock)
    {
        if (auto* track = findTrackForEdit (trackId); track != nullptr && track->stemId.isNotEmpty())
        {
            track->source = AssignmentSource::locked;
            changed = true;
        }
    }

    return changed;
}

juce::StringArray Session::takesNotInProject (const ProjectFile& project, const PreparedImport& folders) const
{
    std::unordered_set<const Track*> saved;
    TrackFinder finder (tracks, folders);

    for (const auto& savedTrack : project.tracks)
        if (const auto* track = finder.find (savedTrack.path))
            saved.insert (track);

    juce::StringArray unsaved;

    for (const auto& track : tracks)
        if (saved.count (&track) == 0)
            unsaved.add (track.file.getFullPathName());

    return unsaved;
}

} // namespace korvid
