#include "core/session/Session.h"

#include "core/audio/AudioFormats.h"
#include "core/model/IdHash.h"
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
    // calls equal always share it, so only those few are compared.
    class TrackFinder
    {
    public:
        explicit TrackFinder (const std::vector<Track>& sessionTracks) : tracks (sessionTracks)
        {
            files.reserve (tracks.size());

            for (const auto& track : tracks)
                files.push_back (track.file);

            byPath = indexOf (files);
        }

        /** The first track whose file equals the path, or else the first that reads the
            same file through another path; null when none does. */
        const Track* find (const juce::String& path)
        {
            // A relative path would be resolved against the working folder.
            if (! juce::File::isAbsolutePath (path))
                return nullptr;

            const juce::File file (path);

            if (const auto* track = first (byPath, files, file))
                return track;

            // Only a take not found under its own path costs a look at the disk: the list's
            // files are resolved then, once.
            if (resolvedFiles.size() != tracks.size())
            {
                for (const auto& track : tracks)
                    resolvedFiles.push_back (resolver.resolve (track.file));

                byResolvedPath = indexOf (resolvedFiles);
            }

            return first (byResolvedPath, resolvedFiles, resolver.resolve (file));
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
        std::vector<juce::File> files, resolvedFiles;
        PathIndex byPath, byResolvedPath;
        LinkResolver resolver;
    };
} // namespace

ImportRequest makeProjectImportRequest (const ProjectFile& project, const KeywordMatcher& matcher)
{
    ImportRequest request;

    for (const auto& folder : project.importedFolders)
        request.paths.add (folder.getFullPathName());

    request.recurse = project.recurseSubfolders;
    request.room = Session::maxTracks;
    request.schema = project.preset.schema;
    request.matcher = matcher;
    return request;
}

juce::String whySavedTakeIsNotListed (const juce::File& take, const ProjectFile& project, bool listIsFull)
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

    if (listIsFull)
        return "The list reached its limit of " + juce::String (Session::maxTracks) + " tracks before it.";

    return "The import of its folder did not take it.";
}

SavedTakesOnDisk findSavedTakesOnDisk (const ProjectFile& project)
{
    SavedTakesOnDisk takes;

    for (const auto& saved : project.tracks)
    {
        if (! juce::File::isAbsolutePath (saved.path))
            continue;

        std::error_code why;

        switch (filePresence (juce::File (saved.path), why))
        {
            case FilePresence::present: takes.present.add (saved.path); break;
            case FilePresence::unknown: takes.notShown.push_back ({ saved.path, systemErrorText (why) }); break;
            case FilePresence::absent:  break;
        }
    }

    return takes;
}

KeptProjectPart keptProjectPart (const ProjectFile& project, const std::vector<PathNotShown>& foldersNotShown,
                                 const PreparedImport& folders, const SavedTakesOnDisk& takes,
                                 const juce::StringArray& takesTheListLacks, juce::StringArray& said)
{
    KeptProjectPart kept;

    // Looked up once per saved take: a project holds up to thousands.
    std::unordered_map<juce::String, juce::String, IdHash> notShown;
    const IdSet present (takes.present.begin(), takes.present.end());
    const IdSet lacking (takesTheListLacks.begin(), takesTheListLacks.end());

    for (const auto& take : takes.notShown)
        notShown.emplace (take.path, take.why);

    // Why the take's folder could not be read, or nothing when the disk showed the take as it
    // stands: then it is there or gone, and the list's word holds.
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

    // The cues of the folders that could not be read, by id, with why; the first reason met
    // stands for the folder.
    std::unordered_map<juce::String, juce::String, IdHash> whyByCue;

    for (const auto& saved : project.tracks)
    {
        if (lacking.count (saved.path) == 0)
            continue;

        const auto why = whyNotShown (saved.path);

        if (why.isEmpty())
            continue;

        kept.tracks.push_back ({ saved, why });
        said.add (saved.path + ": Its folder cannot be read (" + why + ").");
        whyByCue.emplace (cueIdForFolder (juce::File (saved.path).getParentDirectory()), why);
    }

    for (const auto& folder : foldersNotShown)
    {
        kept.folders.push_back ({ folder.path, folder.why });
        said.add (folder.path + ": The folder cannot be reached (" + folder.why + ").");

        if (juce::File::isAbsolutePath (folder.path))
            whyByCue.emplace (cueIdForFolder (juce::File (folder.path)), folder.why);
    }

    // In saved order, each with its place, so that a save puts it back where it was.
    for (size_t i = 0; i < project.cues.size(); ++i)
    {
        const auto& cue = project.cues[i];

        if (! juce::File::isAbsolutePath (cue.folder))
            continue;

        if (const auto found = whyByCue.find (cueIdForFolder (juce::File (cue.folder))); found != whyByCue.end())
            kept.cues.push_back ({ cue, (int) i, found->second });
    }

    return kept;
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

bool Session::releaseKeptPartsReached (const HeldFiles& takes, const HeldFiles& cueFolders,
                                       const std::unordered_map<juce::String, juce::File, IdHash>& resolvedAhead)
{
    auto& kept = keptFromProject;
    LinkResolver resolver;

    // A link, a parent folder or the take alone, imported now, meets what the project kept
    // under its saved path.
    const auto reached = [&] (const HeldFiles& arrived, const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path))
            return false;

        const auto ahead = resolvedAhead.find (path);
        const auto resolved = ahead != resolvedAhead.end() ? ahead->second : resolver.resolve (juce::File (path));
        return arrived.find (resolved) != nullptr;
    };

    const auto before = kept.tracks.size() + kept.cues.size() + kept.folders.size();

    std::erase_if (kept.tracks, [&] (const auto& take) { return reached (takes, take.saved.path); });
    std::erase_if (kept.cues, [&] (const auto& cue) { return reached (cueFolders, cue.saved.folder); });
    std::erase_if (kept.folders, [&] (const auto& folder) { return reached (cueFolders, folder.path); });

    return kept.tracks.size() + kept.cues.size() + kept.folders.size() != before;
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

    restoreProjectSettings (project, missingSources);
}

void Session::startProject (const ProjectFile& project)
{
    // The list is replaced even when it was empty already.
    ++listGeneration;
    clear();
    keptFromProject = {};
    setPreset (project.preset);
}

void Session::restoreProjectSettings (const ProjectFile& project, juce::StringArray& missingSources)
{
    bool outputLayoutChanged = false;

    for (const auto& saved : project.cues)
    {
        if (! juce::File::isAbsolutePath (saved.folder))
            continue;

        const auto cueId = cueIdForFolder (juce::File (saved.folder));
        auto* cue = findCueForEdit (cueId);

        if (cue == nullptr)
            continue;

        // Folders imported one by one lose the part of their path below the original import
        // root; the saved one keeps the cue's output folders where they were.
        if (saved.relativeFolder.has_value() && cue->relativeFolder != *saved.relativeFolder)
        {
            cue->relativeFolder = *saved.relativeFolder;
            outputLayoutChanged = true;
        }

        renameCue (cueId, saved.name);
        setCueIncluded (cueId, saved.included);
        setCueTrimStart (cueId, saved.trimStartSeconds);

        for (const auto& submix : preset.schema.submixes)
        {
            const auto savedMembers = saved.submixOverrides.find (submix.id);

            if (savedMembers == saved.submixOverrides.end())
                continue;

            for (const auto& stem : preset.schema.stems)
                setSubmixOverride (cueId, submix, stem.id, savedMembers->second.contains (stem.id));
        }
    }

    if (outputLayoutChanged)
        notifyTracksChanged();

    std::map<juce::String, juce::StringArray> tracksByStem;   // ascending stem ids
    juce::StringArray tracksToLock, tracksUnassignedByUser;
    TrackFinder finder (tracks);
    IdSet missingPaths (missingSources.begin(), missingSources.end());

    for (const auto& saved : project.tracks)
    {
        const auto* track = finder.find (saved.path);

        if (track == nullptr)
        {
            // A set beside the list: a project of thousands of takes not found would otherwise
            // compare each with every one before it.
            if (missingPaths.insert (saved.path).second)
                missingSources.add (saved.path);
            continue;
        }

        // Automatic assignments are left to the matching that ran on import.
        if ((saved.source == AssignmentSource::manual || saved.source == AssignmentSource::locked)
            && saved.stemId.isNotEmpty())
            tracksByStem[saved.stemId].add (track->id);

        // The user's own unassignment stays one, so the next import leaves it too.
        if (saved.unassignedByUser && saved.stemId.isEmpty())
            tracksUnassignedByUser.add (track->id);

        if (saved.locked)
            tracksToLock.add (track->id);
    }

    for (const auto& [stemId, trackIds] : tracksByStem)
        assignTracks (trackIds, stemId, false);

    if (! tracksUnassignedByUser.isEmpty())
        assignTracks (tracksUnassignedByUser, {}, false);

    if (! tracksToLock.isEmpty())
        setTracksLocked (tracksToLock, true);
}

juce::StringArray Session::takesNotInProject (const ProjectFile& project) const
{
    std::unordered_set<const Track*> saved;
    TrackFinder finder (tracks);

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
