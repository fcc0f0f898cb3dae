#include "core/session/Session.h"

#include "core/audio/AudioFormats.h"
#include "core/audio/AudioProbe.h"
#include "core/model/Uuid.h"
#include "core/model/OneLineText.h"
#include "core/model/OutputNaming.h"
#include "core/model/PathGuards.h"
#include "core/platform/DiskNames.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/FilePresence.h"
#include "core/platform/SystemErrorText.h"
#include "core/platform/TemporaryFiles.h"
#include "core/session/FolderListingSentence.h"
#include "core/session/HeldFiles.h"
#include "core/session/ProjectRoom.h"
#include "core/session/TrackFiles.h"
#include "core/session/UnfinishedSplits.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace korvid
{

namespace
{
    // Listing order differs between file systems; name order keeps imports predictable.
    void sortByName (juce::Array<juce::File>& files)
    {
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
            return byName != 0 ? byName < 0 : a.getFileName().compare (b.getFileName()) < 0;
        });
    }

    // A file one of our writers has not named yet (a part of a split under way, or cut off) is
    // never a take, whoever wrote it.
    bool isTemporaryFileOfOurs (const juce::File& file)
    {
        return isTemporaryFileName (file);
    }

    // Extensions are matched in any letter case ("TAKE.WAV"), so list everything and filter.
    juce::Array<juce::File> audioFilesIn (const FolderListing& listing)
    {
        juce::Array<juce::File> files;

        for (const auto& file : listing.files)
            if (matchesAudioFileWildcard (file) && ! isTemporaryFileOfOurs (file))
                files.add (file);

        sortByName (files);
        return files;
    }

    // A take whose name is not text is still a take there: it only cannot be listed.
    juce::StringArray audioNamesThatAreNotText (const FolderListing& listing)
    {
        juce::StringArray names;

        for (const auto& name : listing.namesThatAreNotText)
            if (! listing.folderNamesThatAreNotText.contains (name) && isAudioFileName (name))
                names.add (name);

        return names;
    }

    bool holdsAudioFiles (const juce::File& folder)
    {
        const auto listing = listFolder (folder);

        return ! audioFilesIn (listing).isEmpty() || ! audioNamesThatAreNotText (listing).isEmpty();
    }

    struct NameThatIsNotText
    {
        juce::String shown;   // its bytes that are not text escaped
        bool isFolder = false;
    };

    // One sentence for all of them, so that an archive of such names does not fill the box.
    juce::String sentenceForNamesThatAreNotText (const std::vector<NameThatIsNotText>& names)
    {
        const auto folders = std::count_if (names.begin(), names.end(), [] (const auto& n) { return n.isFolder; });
        const auto files = (std::ptrdiff_t) names.size() - folders;
        const juce::String what = folders == 0 ? (files == 1 ? "the file" : "the files")
                                : files == 0 ? (folders == 1 ? "the folder" : "the folders")
                                             : "the files and folders";

        if (names.size() == 1)
            return shownOnOneLine (names.front().shown) + ": The name is not valid text; rename " + what
                 + " (for example with convmv) and import it again.";

        juce::StringArray lines;

        // A folder is told from a file by the separator after its name.
        for (const auto& name : names)
            lines.add (shownOnOneLine (name.isFolder ? name.shown + "/" : name.shown));

        return "These names are not valid text; rename " + what
             + " (for example with convmv) and import them again:\n" + lines.joinIntoString ("\n");
    }

    // A folder as the import's sentences name it: below the root, empty for the root itself,
    // or its whole path when it is not below the root.
    juce::String placeBelowRoot (const juce::File& folder, const juce::File& root)
    {
        return folder == root ? juce::String()
             : folder.isAChildOf (root) ? folder.getRelativePathFrom (root)
                                        : folder.getFullPathName();
    }

    juce::String kiloHertz (double hz)
    {
        return juce::String (hz / 1000.0, 1);
    }


    // The folder walk: which files an import would take, in the order it takes them.
    struct ImportScan
    {
        ImportScan (bool recurseIntoFolders, PreparedImport& into)
            : recurse (recurseIntoFolders), prepared (into) {}

        void addPath (const juce::String& path)
        {
            // A path the framework made of a drop's bytes (or a chooser's) is only used once
            // it is known to be text.
            if (const auto bytes = rawBytesOf (path); ! isWellFormedUtf8 (bytes))
            {
                std::error_code ignored;
                noteShownName (escapedDiskBytes (bytes),
                               std::filesystem::is_directory (std::filesystem::path (std::string (bytes)), ignored));
                return;
            }

            if (! juce::File::isAbsolutePath (path))
            {
                // A relative path would be resolved against whatever the working folder is.
                if (! isFull())
                    prepared.scanned.problems.add ("'" + shownOnOneLine (path) + "' is neither a file nor a folder.");

                return;
            }

            const juce::File item (path);
            juce::File root = item.getParentDirectory();

            std::error_code ignored;

            if (item.isDirectory())
                root = holdsAudioFiles (item) ? item.getParentDirectory() : item;
            else if (filePresence (item, ignored) == FilePresence::present)
                root = item.getParentDirectory().getParentDirectory();

            scan (item, root, 0);
        }

        void scan (const juce::File& item, const juce::File& root, int depth)
        {
            if (isFull())
                return;

            // Looked up as the user may: behind a folder that may not be searched, what the
            // path is cannot be told.
            std::error_code why;
            const auto presence = filePresence (item, why);

            if (presence == FilePresence::present)
            {
                addFile (item, root);
                return;
            }

            if (! item.isDirectory())
            {
                if (presence == FilePresence::unknown)
                {
                    prepared.scanned.problems.add (sentenceForUnreachablePath (item.getFullPathName(), why));
                    prepared.foldersNotRead.push_back ({ item.getFullPathName(), systemErrorText (why) });
                }
                else
                    prepared.scanned.problems.add ("'" + shownOnOneLine (item.getFullPathName()) + "' is neither a file nor a folder.");

                return;
            }

            // A link back to a folder the walk is in would bring that folder round again and
            // again, each time one level deeper.
            const auto resolved = resolver.resolve (item);

            for (const auto& outer : walked)
            {
                if (outer.resolved == resolved)
                {
                    sayLoopOnce (item, outer.folder);
                    return;
                }
            }

            if (depth > Session::maxFolderDepth)
            {
                prepared.scanned.problems.add ("Stopped scanning below '" + shownOnOneLine (item.getFileName())
                                               + "': the folder tree is deeper than "
                                               + juce::String (Session::maxFolderDepth) + " levels.");
                return;
            }

            walked.push_back ({ item, resolved });
            scanFolder (item, root, depth);
            walked.pop_back();
        }

        void scanFolder (const juce::File& item, const juce::File& root, int depth)
        {
            const auto listing = listFolder (item);

            // Its takes would be missing from the delivery unsaid. A chosen folder is named by
            // its whole path, one below it as its cue would be.
            if (const auto sentence = sentenceForIncompleteListing (depth == 0 ? item.getFullPathName()
                                                                               : placeBelowRoot (item, root),
                                                                    listing);
                sentence.isNotEmpty())
            {
                prepared.scanned.problems.add (sentence);
                prepared.foldersNotRead.push_back ({ item.getFullPathName(), systemErrorText (listing.error) });
            }

            if (! listing.listed)
                return;

            // Said in the order the walk takes the rest: this folder's takes, then its folders,
            // each by name.
            auto takeNames = audioNamesThatAreNotText (listing);
            takeNames.sort (true);

            for (const auto& name : takeNames)
                noteNameThatIsNotText (item, root, name, false);

            if (recurse)
            {
                auto folderNames = listing.folderNamesThatAreNotText;
                folderNames.sort (true);

                for (const auto& name : folderNames)
                    noteNameThatIsNotText (item, root, name, true);
            }

            auto files = audioFilesIn (listing);

            // A split cut off by the end of its process left its take under the name of a split
            // source: the take comes back before the folder's takes are taken.
            auto unfinished = settleUnfinishedSplits (item, listing.files);
            prepared.scanned.unfinishedSplits.addArray (unfinished.sentences);

            // Its sentence says what became of it; it is not one whose halves were imported.
            for (const auto& kept : unfinished.stillKept)
                files.removeFirstMatchingValue (kept);

            for (const auto& gone : unfinished.removed)
                files.removeFirstMatchingValue (gone);

            if (! unfinished.putBack.empty())
            {
                for (const auto& moved : unfinished.putBack)
                {
                    files.removeFirstMatchingValue (moved.from);
                    files.addIfNotAlreadyThere (moved.to);
                }

                sortByName (files);
            }

            for (const auto& file : files)
            {
                if (isFull())
                    return;

                addFile (file, root);
            }

            if (! recurse)
                return;

            juce::Array<juce::File> folders;

            for (const auto& folder : listing.folders)
                folders.add (folder);

            sortByName (folders);

            for (const auto& folder : folders)
                scan (folder, root, depth + 1);
        }

        void addFile (const juce::File& file, const juce::File& root)
        {
            if (isTemporaryFileOfOurs (file))
                return;

            if (isSplitSource (file))
            {
                prepared.scanned.alreadySplit.add (file.getFileName());
                return;
            }

            ImportCandidate candidate;
            candidate.file = file;
            candidate.root = root;
            prepared.candidates.push_back (std::move (candidate));
        }

        // Named, never guessed: the name as the disk holds it, its bytes that are not text escaped,
        // below the folders that tell one cue's take from another's of the same name.
        void noteNameThatIsNotText (const juce::File& folder, const juce::File& root, const juce::String& shownName,
                                    bool isFolder)
        {
            const auto where = placeBelowRoot (folder, root);
            noteShownName (where.isEmpty() ? shownName : where + "/" + shownName, isFolder);
        }

        void noteShownName (const juce::String& shown, bool isFolder)
        {
            namesThatAreNotText.push_back ({ shown, isFolder });
        }

        /** Adds the one sentence that names them all to the problems, once the walk is done. */
        void sayNamesThatAreNotText()
        {
            if (! namesThatAreNotText.empty())
                prepared.scanned.problems.add (sentenceForNamesThatAreNotText (namesThatAreNotText));
        }

        // Another way to the same link (a linked folder beside its target) says nothing more.
        void sayLoopOnce (const juce::File& link, const juce::File& outerFolder)
        {
            const auto where = fileInFolder (resolver.resolve (link.getParentDirectory()), link.getFileName());

            if (loopsSaid.contains (where.getFullPathName()))
                return;

            // The link's path already shows where the folder is; its name is enough.
            const auto folderName = outerFolder.getFileName().isNotEmpty() ? outerFolder.getFileName()
                                                                            : outerFolder.getFullPathName();
            loopsSaid.add (where.getFullPathName());
            prepared.scanned.problems.add ("'" + shownOnOneLine (link.getFullPathName()) + "' was not followed: it is a link back to '"
                                           + shownOnOneLine (folderName) + "', a folder that holds it, so it makes a loop.");
        }

        bool isFull() const { return prepared.candidates.size() >= (size_t) Session::maxPendingFiles; }

        struct WalkedFolder
        {
            juce::File folder, resolved;
        };

        const bool recurse;
        PreparedImport& prepared;
        LinkResolver resolver;
        std::vector<WalkedFolder> walked;   // the folders the walk is in, outermost first
        juce::StringArray loopsSaid;
        std::vector<NameThatIsNotText> namesThatAreNotText;   // in the order met
    };

    // "2 takes were left out: Cue 3/horn.wav, Cue 3/tuba.wav.", the first few named.
    juce::String sentenceForTakesLeftOut (const juce::Array<juce::File>& takes)
    {
        constexpr int named = 10;
        juce::StringArray names;

        for (int i = 0; i < juce::jmin (named, takes.size()); ++i)
            names.add (shownOnOneLine (takes[i].getParentDirectory().getFileName() + "/" + takes[i].getFileName()));

        const auto count = takes.size();
        auto sentence = (count == 1 ? juce::String ("1 take was") : juce::String (count) + " takes were")
                      + " left out: " + names.joinIntoString (", ");

        if (count > named)
            sentence << " and " << (count - named) << " more";

        return sentence + ".";
    }

    /** One file of an import that the list does not hold, met once however many paths led to it. */
    struct Arrival
    {
        const ImportCandidate* found = nullptr;
        juce::File resolved, resolvedFolder;
        bool keptTake = false;   // the project keeps it aside: it only changes places
        bool ownTake = false;    // the project's own: kept aside, or saved in the project being opened
        bool admitted = false;
        ProjectRoom::Limit limit = ProjectRoom::Limit::none;   // the one it met, when not admitted
    };

    /** Gives the arrivals room as the project's limits allow: the project's own takes first,
        then the others, each in the order found, so that files new in its folders never push
        out a take (with its cue and folder) the project holds. Marks each admitted, or with
        the limit it met. */
    void admitWithinLimits (std::vector<Arrival>& arrivals, ProjectRoom& room, const Session& session,
                            const HeldFiles& keptCueFolders, LinkResolver& resolver)
    {
        IdSet cuesStarted;
        HeldFiles keptCuesReached;

        const auto consider = [&] (Arrival& arrival)
        {
            const auto folder = arrival.found->file.getParentDirectory();
            const auto cueId = cueIdForFolder (folder);
            TakeToAdd take;
            take.keptTake = arrival.keptTake;
            take.startsCue = session.findCue (cueId) == nullptr && cuesStarted.count (cueId) == 0;

            if (take.startsCue)
            {
                if (arrival.resolvedFolder == juce::File())
                    arrival.resolvedFolder = resolver.resolve (folder);

                take.cueFolder = folder.getFullPathName();
                take.takesKeptCueBack = keptCueFolders.find (arrival.resolvedFolder) != nullptr
                                     && keptCuesReached.find (arrival.resolvedFolder) == nullptr;
            }

            arrival.limit = room.limitPassedBy (take);

            if (arrival.limit != ProjectRoom::Limit::none)
                return;

            room.add (take);
            arrival.admitted = true;

            if (take.startsCue)
                cuesStarted.insert (cueId);

            if (take.takesKeptCueBack)
                keptCuesReached.add (arrival.resolvedFolder, folder);
        };

        for (auto& arrival : arrivals)
            if (arrival.ownTake)
                consider (arrival);

        for (auto& arrival : arrivals)
            if (! arrival.ownTake)
                consider (arrival);
    }

    void probe (ImportCandidate& candidate)
    {
        candidate.probed = true;
        candidate.readable = probeAudioFile (candidate.file, candidate.info, candidate.error);
    }
} // namespace

//==============================================================================
PreparedImport prepareImport (ImportRequest request, const CancelTest& shouldCancel)
{
    PreparedImport prepared;
    prepared.request = std::move (request);
    ImportScan scan (prepared.request.recurse, prepared);

    for (const auto& path : prepared.request.paths)
    {
        if (isCancelled (shouldCancel))
        {
            prepared.cancelled = true;
            return prepared;
        }

        scan.addPath (path);
    }

    scan.sayNamesThatAreNotText();

    HeldFiles held;
    LinkResolver resolver;

    for (const auto& listed : prepared.request.heldFiles)
        held.add (resolver.resolve (listed), listed);

    // Resolved ahead of the probes: a take the project keeps aside comes back whatever the
    // room, as it only changes places, and a project's saved takes come before new files.
    HeldFiles keptTakes, savedTakes;

    for (const auto* paths : { &prepared.request.keptTakePaths, &prepared.request.keptFolderPaths,
                               &prepared.request.savedTakePaths })
    {
        for (const auto& path : *paths)
        {
            if (isCancelled (shouldCancel))
            {
                prepared.cancelled = true;
                return prepared;
            }

            if (! juce::File::isAbsolutePath (path))
                continue;

            const auto resolved = prepared.resolvedAhead.resolve (path, resolver);

            if (paths == &prepared.request.keptTakePaths)
                keptTakes.add (resolved, juce::File (path));
            else if (paths == &prepared.request.savedTakePaths)
                savedTakes.add (resolved, juce::File (path));
        }
    }

    // Every file is resolved, past the room too, so that a file already listed is told from
    // one that does not fit; only those that may become tracks are probed.
    std::vector<ImportCandidate*> newFiles;
    std::unordered_map<juce::String, juce::File, IdHash> foldersResolved;   // most files share their folder

    for (auto& candidate : prepared.candidates)
    {
        if (isCancelled (shouldCancel))
        {
            prepared.cancelled = true;
            break;
        }

        // A file met twice in one import, under one path or two, becomes one track.
        candidate.resolvedFile = resolver.resolve (candidate.file);
        const auto folder = candidate.file.getParentDirectory();
        auto [known, isNew] = foldersResolved.try_emplace (folder.getFullPathName());

        if (isNew)
            known->second = resolver.resolve (folder);

        candidate.resolvedFolder = known->second;

        if (held.find (candidate.resolvedFile) != nullptr)
            continue;

        held.add (candidate.resolvedFile, candidate.file);
        candidate.savedTake = savedTakes.find (candidate.resolvedFile) != nullptr;

        if (keptTakes.find (candidate.resolvedFile) != nullptr)
            probe (candidate);
        else
            newFiles.push_back (&candidate);
    }

    // In the order the finish gives them room: saved takes first, then the rest as found.
    std::stable_partition (newFiles.begin(), newFiles.end(), [] (const ImportCandidate* c) { return c->savedTake; });
    int probed = 0;

    for (auto* candidate : newFiles)
    {
        if (probed >= prepared.request.room)
            break;

        if (isCancelled (shouldCancel))
        {
            prepared.cancelled = true;
            break;
        }

        probe (*candidate);
        ++probed;
    }

    const PreparedSchema schema (prepared.request.schema);
    const auto matchName = [&prepared, &schema] (const juce::String& name)
    {
        if (prepared.matchesByName.count (name) == 0)
            matchFileName (prepared.request.matcher, prepared.matchesByName[name], schema, name);
    };

    for (const auto& file : prepared.request.heldFiles)
    {
        if (isCancelled (shouldCancel))
        {
            prepared.cancelled = true;
            return prepared;
        }

        matchName (file.getFileName());
    }

    for (const auto& candidate : prepared.candidates)
    {
        if (isCancelled (shouldCancel))
        {
            prepared.cancelled = true;
            return prepared;
        }

        if (candidate.readable)
            matchName (candidate.file.getFileName());
    }

    return prepared;
}

ImportRequest Session::makeImportRequest (const juce::StringArray& paths, bool recurse) const
{
    ImportRequest request;
    request.paths = paths;
    request.recurse = recurse;
    request.heldFiles.reserve (tracks.size());

    for (const auto& track : tracks)
        request.heldFiles.push_back (track.file);

    request.room = juce::jmax (0, maxTracks - (int) tracks.size());
    request.listGeneration = listGeneration;

    for (const auto& take : keptFromProject.tracks)
        request.keptTakePaths.add (take.saved.path);

    for (const auto& cue : keptFromProject.cues)
        request.keptFolderPaths.add (cue.saved.folder);

    for (const auto& folder : keptFromProject.folders)
        request.keptFolderPaths.add (folder.path);

    // The takes kept aside count toward the project's limit as the list's own do.
    request.room = juce::jmax (0, request.room - (int) keptFromProject.tracks.size());

    request.schema = preset.schema;
    request.matcher = matcherSettings;
    return request;
}

ImportResult Session::importFiles (const juce::StringArray& paths, bool recurse)
{
    return finishImport (prepareImport (makeImportRequest (paths, recurse)));
}

ImportResult Session::finishImport (const PreparedImport& prepared)
{
    auto result = prepared.scanned;
    const double masterRate = preset.exportSettings.masterSampleRate;
    HeldFiles heldFiles, metNow, addedNow;
    const auto tracksBefore = tracks.size();
    int listedUnderAnotherPath = 0;
    auto limitMet = ProjectRoom::Limit::none;
    int limitSaidAt = 0;
    juce::Array<juce::File> leftOut;

    // The list's files as the disk stands now: a link re-pointed since their import leads
    // elsewhere.
    LinkResolver resolver;

    for (const auto& track : tracks)
        heldFiles.add (resolver.resolve (track.file), track.file);

    // What the project keeps aside (or, while a project opens, will keep aside) is written by
    // every save beside the list, so it counts toward the limits an open reads; a kept take or
    // cue this import reaches only changes places.
    const auto& keptNow = prepared.request.keptAtOpen != nullptr ? *prepared.request.keptAtOpen : keptFromProject;
    const auto resolvedKept = [&] (const juce::String& path)
    {
        const auto* ahead = prepared.resolvedAhead.find (path);
        return ahead != nullptr ? *ahead : resolver.resolve (juce::File (path));
    };

    HeldFiles keptTakes, keptCueFolders;

    for (const auto& take : keptNow.tracks)
        if (juce::File::isAbsolutePath (take.saved.path))
            keptTakes.add (resolvedKept (take.saved.path), juce::File (take.saved.path));

    for (const auto& cue : keptNow.cues)
        if (juce::File::isAbsolutePath (cue.saved.folder))
            keptCueFolders.add (resolvedKept (cue.saved.folder), juce::File (cue.saved.folder));

    // Each file once, however many paths led to it: the list's own are counted, the others
    // may come in.
    std::vector<Arrival> arrivals;

    for (const auto& found : prepared.candidates)
    {
        const auto resolved = found.resolvedFile != juce::File() ? found.resolvedFile : resolver.resolve (found.file);

        if (metNow.find (resolved) != nullptr)
            continue;

        metNow.add (resolved, found.file);

        if (const auto* listedAs = heldFiles.find (resolved))
        {
            ++result.alreadyInList;

            if (*listedAs != found.file)
                ++listedUnderAnotherPath;

            continue;
        }

        Arrival arrival;
        arrival.found = &found;
        arrival.resolved = resolved;
        arrival.resolvedFolder = found.resolvedFolder;
        arrival.keptTake = keptTakes.find (resolved) != nullptr;
        arrival.ownTake = arrival.keptTake || found.savedTake;
        arrivals.push_back (std::move (arrival));
    }

    ProjectRoom room (cues, (int) tracks.size(), keptNow);
    admitWithinLimits (arrivals, room, *this, keptCueFolders, resolver);

    for (const auto& arrival : arrivals)
    {
        const auto& found = *arrival.found;

        // Only a file that would have been added meets the limit; the files after it are
        // still told apart from those already in the list.
        if (! arrival.admitted)
        {
            if (limitMet == ProjectRoom::Limit::none)
            {
                limitMet = arrival.limit;
                limitSaidAt = result.problems.size();
            }

            leftOut.add (found.file);
            continue;
        }

        auto candidate = found;

        if (! candidate.probed)
            probe (candidate);

        Track track;
        track.id = newUuidString();
        track.file = candidate.file;
        track.cueId = cueForFolder (candidate.file, candidate.root).id;

        if (candidate.readable)
        {
            track.info = candidate.info;
            ++result.imported;
            const double rate = track.info.sampleRate;

            if (std::abs (rate - masterRate) > 0.5)
                track.notes.add ("Sample rate is " + kiloHertz (rate) + " kHz; it will be converted to "
                                 + kiloHertz (masterRate) + " kHz.");

            if (track.info.numChannels > 2)
                track.notes.add (juce::String (track.info.numChannels)
                                 + " channels; check that the delivery expects this width.");
        }
        else
        {
            track.error = candidate.error;
            ++result.unreadable;
            result.problems.add (shownOnOneLine (track.file.getFileName()) + ": " + candidate.error);
        }

        addedNow.add (arrival.resolved, track.file);
        trackPositions.emplace (track.id, tracks.size());
        tracks.push_back (std::move (track));
    }

    // Said once, however many: a linked folder brings every take of the folder again.
    if (listedUnderAnotherPath == 1)
        result.problems.add ("One file is already in the list under another path (a link leads to it), "
                             "so it was not added again.");
    else if (listedUnderAnotherPath > 1)
        result.problems.add (juce::String (listedUnderAnotherPath) + " files are already in the list under "
                             "other paths (links lead to them), so they were not added again.");

    // What the project kept aside and the list now holds again is the list's from here on, as
    // the project saved it. Only what came in now can have reached it.
    KeptPartReached reached;

    if (tracks.size() > tracksBefore && ! keptFromProject.isEmpty())
    {
        HeldFiles cueFolders;

        for (auto i = tracksBefore; i < tracks.size(); ++i)
            if (const auto* cue = findCue (tracks[i].cueId))
                cueFolders.add (resolver.resolve (cue->folder), cue->folder);

        reached = releaseKeptPartsReached (addedNow, cueFolders, prepared.resolvedAhead);
        placeCuesAsSaved (reached);
    }

    // Kept takes come back as saved only at their own place: the same takes from another place
    // (their folder moved or renamed) come in as new ones while the kept ones stay, and a save
    // writes both. The user hears of it, with what to do if the folder was moved for good.
    if (prepared.request.keptAtOpen == nullptr)
        result.keptTakesMoved = keptTakesMovedHere (tracksBefore);

    // Said once, where the limit was met, with the counts the import ended with, and naming the
    // takes left out whatever came in: past the limit the takes the project kept aside still
    // come in, as they only change places, an open gives its saved takes room before new files,
    // and chosen files come in an order the user never sees; what was left out is never simply
    // "the rest". What is kept is named as it stands once this import took back its part.
    if (limitMet != ProjectRoom::Limit::none)
        result.problems.insert (limitSaidAt, room.limitSentence (limitMet, keptNow, sentenceForTakesLeftOut (leftOut)));

    const bool assign = result.imported > 0;

    if (assign)
        matchAutomatically (&prepared);

    // Laid on as an open lays a project on its list: after the automatic assignment, which
    // the saved hand-made assignments and locks override. It is the work as it was saved, so
    // it is part of this import: the import's own undo step holds it, or, with nothing read
    // (no step of its own), the step the list stands at.
    const auto laid = layKeptPartReached (reached);

    if (assign)
    {
        pushSnapshot();
    }
    else if (laid.cues || laid.assignments)
    {
        IdSet reachedTracks, reachedCues;

        for (const auto& [trackId, saved] : reached.tracks)
            reachedTracks.insert (trackId);

        for (const auto& [cueId, saved] : reached.cues)
            reachedCues.insert (cueId);

        learnWhatStepLacks (history[(size_t) historyIndex], nullptr, reachedTracks, reachedCues);
    }

    notifyTracksChanged();

    if (assign || laid.assignments)
        notifyAssignmentsChanged();

    return result;
}

juce::String Session::keptTakesMovedHere (size_t firstAdded) const
{
    if (keptFromProject.tracks.empty() || firstAdded >= tracks.size())
        return {};

    // The takes just added by name, each with what tells its recording from another of that
    // name: a DAW names the stems of every cue alike.
    std::unordered_multimap<juce::String, TakeIdentity, IdHash> addedByName;

    for (auto i = firstAdded; i < tracks.size(); ++i)
        if (const auto identity = identityOf (tracks[i]); identity.isComplete())
            addedByName.emplace (tracks[i].file.getFileName(), identity);

    if (addedByName.empty())
        return {};

    KeptPlaces places;
    juce::StringArray names;
    IdSet named;
    int count = 0;

    for (const auto& take : keptFromProject.tracks)
    {
        // A take saved without what tells it apart (by an earlier version) is known nowhere
        // but at its own place.
        if (! juce::File::isAbsolutePath (take.saved.path) || ! take.saved.identity.isComplete())
            continue;

        const juce::File file (take.saved.path);
        const auto [first, last] = addedByName.equal_range (file.getFileName());

        if (std::none_of (first, last, [&] (const auto& added) { return isSameRecording (added.second, take.saved.identity); }))
            continue;

        ++count;
        places.add (file.getParentDirectory().getFullPathName(), take.why);

        if (named.insert (file.getFileName()).second)
            names.add (shownOnOneLine (file.getFileName()));
    }

    if (count == 0)
        return {};

    constexpr int namesShown = 10;
    auto shownNames = juce::StringArray (names.begin(), juce::jmin (namesShown, names.size())).joinIntoString (", ");

    if (names.size() > namesShown)
        shownNames << " and " << (names.size() - namesShown) << " more";

    // Letting go lets go of all the project keeps: what it would take besides is said.
    int otherFolders = 0;

    for (const auto& folder : placesOfKeptPart (keptFromProject).folders)
        if (places.named.count (folder) == 0)
            ++otherFolders;

    const bool one = count == 1, oneFolder = places.folders.size() == 1;
    const juce::String it (oneFolder ? "it" : "they");
    juce::String text;

    text << (one ? "A take just added (" + shownNames + ") looks like one the project keeps aside"
                 : "Takes just added (" + shownNames + ") look like " + juce::String (count)
                       + " takes the project keeps aside")
         << ", moved from " << (oneFolder ? juce::String ("a folder") : juce::String (places.folders.size()) + " folders")
         << " that " << places.causeText() << " when the project was opened: " << places.namesText() << ". "
         << "Kept takes come back as saved only at their own place, so the project keeps " << (one ? "it" : "them")
         << " beside what was just added, and a save keeps both. "
         << "If " << (oneFolder ? "that folder was" : "those folders were") << " moved for good, choosing Let go of kept "
         << "takes in the Menu lets go of what is kept for " << (oneFolder ? "it" : "them");

    if (otherFolders > 0)
        text << ", and also of what the project keeps for " << otherFolders
             << (otherFolders == 1 ? " other folder" : " other folders");

    // Never a push to let go of a folder that may only be away: it comes back by itself.
    text << ". If " << it;

    if (places.away && places.notShown)
        text << (oneFolder ? " is" : " are") << " only away (a drive not plugged in) or could not be read, " << it
             << (oneFolder ? " comes" : " come") << " back as saved once " << it << (oneFolder ? " is" : " are")
             << " back and can be read.";
    else if (places.away)
        text << (oneFolder ? " is" : " are") << " only away (a drive not plugged in), " << it
             << (oneFolder ? " comes" : " come") << " back as saved once " << it << (oneFolder ? " is" : " are")
             << " back.";
    else
        text << " only could not be read, " << it << (oneFolder ? " comes" : " come") << " back as saved once " << it
             << " can be read.";

    return text;
}

const Cue& Session::cueForFolder (const juce::File& file, const juce::File& root)
{
    const auto folder = file.getParentDirectory();
    const auto id = cueIdForFolder (folder);

    if (const auto* cue = findCue (id))
        return *cue;

    Cue cue;
    cue.id = id;
    cue.folder = folder;
    cue.name = folder.getFileName();

    const auto folderPath = folder.getFullPathName();
    const auto rootPath = root.getFullPathName();
    const auto separator = juce::File::getSeparatorString();
    // A volume root already ends with the separator.
    const auto prefix = rootPath.endsWith (separator) ? rootPath : rootPath + separator;

    if (! folderPath.equalsIgnoreCase (rootPath) && folderPath.length() > prefix.length()
        && folderPath.startsWithIgnoreCase (prefix))
    {
        juce::StringArray parts;
        parts.addTokens (folderPath.substring (prefix.length()), "/\\", {});
        parts.removeEmptyStrings (false);

        for (auto& part : parts)
            part = sanitiseFileName (part, "-", "untitled", 120);

        cue.relativeFolder = parts.joinIntoString ("/");
    }

    if (cue.name.trim().isEmpty())
        cue.name = root.getFileName();

    cuePositions.emplace (cue.id, cues.size());
    cues.push_back (std::move (cue));
    return cues.back();
}

bool takeNameOfSplitSource (const juce::File& file, juce::String& takeName)
{
    const juce::String marker ("_splitted");
    const auto base = file.getFileNameWithoutExtension();
    int end = base.length();

    while (end > 0 && base[end - 1] >= '0' && base[end - 1] <= '9')
        --end;

    const auto beforeDigits = base.substring (0, end);

    if (! beforeDigits.endsWithIgnoreCase (marker))
        return false;

    takeName = beforeDigits.dropLastCharacters (marker.length());
    return true;
}

bool isSplitSource (const juce::File& file)
{
    juce::String ignored;
    return takeNameOfSplitSource (file, ignored);
}

} // namespace korvid
