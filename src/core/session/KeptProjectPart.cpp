/*
 * Works out what an opened project keeps aside because its folders could not be read: the folders
 * it holds, the sentences that name them, where kept cues go back in a saved order, and what a
 * render leaves out. Folder paths are compared as folderPathNamedOnce spells them, and cue ids
 * come from cueIdForFolder. keptAsideItems first matches each kept take to a cue through
 * CueOfKeptTake, which compares ids and resolves links on the disk only after the first miss. It
 * then lists the kept cues, followed by the kept takes of other cues. keptAsideSentence and
 * keptAsideCountText put that list into words.
 */
#include "core/session/KeptProjectPart.h"

#include "core/model/IdHash.h"
#include "core/model/OneLineText.h"
#include "core/platform/FileIdentity.h"
#include "core/session/HeldFiles.h"

#include <algorithm>
#include <unordered_map>

namespace korvid
{

namespace
{
    juce::String folderOfTake (const juce::String& takePath)
    {
        // A relative or empty take path has no folder to name; the empty result is skipped by the
        // callers that add folders, and keptAsideItems uses the path instead.
        return juce::File::isAbsolutePath (takePath) ? juce::File (takePath).getParentDirectory().getFullPathName()
                                                     : juce::String();
    }

    juce::String cueIdOfFolder (const juce::String& folderPath)
    {
        // A relative folder gets no id, and cueIdOf returns such an empty id at once.
        return juce::File::isAbsolutePath (folderPath) ? cueIdForFolder (juce::File (folderPath)) : juce::String();
    }

    juce::String nameOfFolder (const juce::String& folderPath)
    {
        const auto name = juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath).getFileName() : juce::String();
        // A root path has no file name and a relative one is not parsed, so the path itself is
        // shown as the name.
        return name.isNotEmpty() ? name : folderPath;
    }

} // namespace

std::vector<SavedSlot> layOutAsSaved (const std::vector<juce::String>& savedOrder,
                                      const std::vector<juce::String>& fixedIds,
                                      const std::vector<juce::String>& placedIds)
{
    std::unordered_map<juce::String, int, IdHash> fixedPlace;
    std::unordered_map<juce::String, size_t, IdHash> savedPlace;

    // emplace keeps the first index of a repeated id, in both maps.
    for (size_t i = 0; i < fixedIds.size(); ++i)
        fixedPlace.emplace (fixedIds[i], (int) i);

    for (size_t i = 0; i < savedOrder.size(); ++i)
        savedPlace.emplace (savedOrder[i], i);

    const auto fixedAt = [&] (size_t savedIndex)
    {
        const auto found = fixedPlace.find (savedOrder[savedIndex]);
        return found != fixedPlace.end() ? found->second : -1;
    };

    // For each saved place, the nearest fixed cue saved before it and after it.
    std::vector<int> fixedBefore (savedOrder.size(), -1), fixedAfter (savedOrder.size(), -1);

    // fixedBefore[i] looks only at saved places before i. For example, with saved order A P B, A
    // and B fixed at 0 and 1, and P placed, fixedBefore is [-1,0,0] and fixedAfter is [1,1,-1]. P,
    // at place 1, goes behind A, giving A P B.
    for (size_t i = 1; i < savedOrder.size(); ++i)
        fixedBefore[i] = fixedAt (i - 1) >= 0 ? fixedAt (i - 1) : fixedBefore[i - 1];

    // i runs from size-1 down to 1, filling fixedAfter[i-1], so the last place keeps -1; with an
    // empty savedOrder the loop does not run.
    for (size_t i = savedOrder.size(); i-- > 1;)
        fixedAfter[i - 1] = fixedAt (i) >= 0 ? fixedAt (i) : fixedAfter[i];

    // The placed cues in saved order; one the project did not save goes after those it did.
    std::vector<std::pair<size_t, size_t>> placedInOrder;   // saved place, index

    for (size_t i = 0; i < placedIds.size(); ++i)
    {
        const auto found = savedPlace.find (placedIds[i]);
        // An unsaved id gets savedOrder.size() as its place, so it sorts after every saved one;
        // the stable sort keeps list order among equal places.
        placedInOrder.push_back ({ found != savedPlace.end() ? found->second : savedOrder.size(), i });
    }

    std::stable_sort (placedInOrder.begin(), placedInOrder.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<SavedSlot> leading;
    std::vector<std::vector<SavedSlot>> ahead (fixedIds.size()), behind (fixedIds.size());

    for (const auto& [place, index] : placedInOrder)
    {
        const SavedSlot slot { true, index };

        // The place < size test keeps unsaved cues from indexing the arrays. They, and saved cues
        // whose saved neighbours are all missing from fixedIds, end up leading.
        if (place < savedOrder.size() && fixedBefore[place] >= 0)
            behind[(size_t) fixedBefore[place]].push_back (slot);
        else if (place < savedOrder.size() && fixedAfter[place] >= 0)
            ahead[(size_t) fixedAfter[place]].push_back (slot);
        else
            leading.push_back (slot);
    }

    // The layout is the leading cues, then for each fixed cue those placed ahead of it, the cue
    // itself, and those placed behind it; reserve asks for the exact total.
    auto slots = std::move (leading);
    slots.reserve (fixedIds.size() + placedIds.size());

    for (size_t i = 0; i < fixedIds.size(); ++i)
    {
        slots.insert (slots.end(), ahead[i].begin(), ahead[i].end());
        slots.push_back ({ false, i });
        slots.insert (slots.end(), behind[i].begin(), behind[i].end());
    }

    return slots;
}

ProjectCue projectCueOf (const Cue& cue)
{
    ProjectCue saved;
    saved.folder = cue.folder.getFullPathName();
    saved.name = cue.name;
    saved.included = cue.included;
    saved.trimStartSeconds = cue.trimStartSeconds;
    saved.submixOverrides = cue.submixOverrides;
    saved.relativeFolder = cue.relativeFolder;
    return saved;
}

juce::String folderPathNamedOnce (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : path;
}

juce::StringArray KeptProjectPart::folderPaths() const
{
    juce::StringArray paths;
    IdSet named;
    // A hand-edited file may name a kept cue's folder as "/a//1M02//" and its takes as
    // "/a/1M02/x.wav": one folder, written once.
    const auto add = [&] (const juce::String& path)
    {
        const auto once = folderPathNamedOnce (path);

        // The first time a folder is met sets its place, and later spellings of the same folder
        // add nothing.
        if (once.isNotEmpty() && named.insert (once).second)
            paths.add (once);
    };

    for (const auto& cue : cues)
        add (cue.saved.folder);

    for (const auto& take : tracks)
        add (folderOfTake (take.saved.path));

    for (const auto& folder : folders)
        add (folder.path);

    return paths;
}

void KeptPlaces::add (const juce::String& folder, const juce::String& why)
{
    if (folder.isEmpty())
        return;

    // Any reason other than keptNotOnTheDisk counts as the disk not showing the folder, an empty
    // reason included. The flag is set even for a folder already held, so a folder kept for both
    // reasons counts under both.
    if (why == keptNotOnTheDisk)
        away = true;
    else
        notShown = true;

    if (const auto once = folderPathNamedOnce (folder); named.insert (once).second)
        folders.add (once);
}

juce::String KeptPlaces::causeText() const
{
    const bool one = folders.size() == 1;

    if (away && notShown)
        return one ? "was not found or could not be read" : "were not found or could not be read";

    // Both flags are false only when no folder was added; inFoldersText returns before asking in
    // that case.
    return away ? (one ? "was not found" : "were not found") : "could not be read";
}

juce::String KeptPlaces::namesText() const
{
    // A project keeps up to thousands: the first few are named.
    constexpr int named = 10;
    juce::StringArray names;

    // With 13 folders, ten are named, then " and 3 more" is appended.
    for (int i = 0; i < juce::jmin (named, folders.size()); ++i)
        names.add (shownOnOneLine (folders[i]));

    auto text = names.joinIntoString (", ");

    if (folders.size() > named)
        text << " and " << (folders.size() - named) << " more";

    return text;
}

juce::String KeptPlaces::inFoldersText() const
{
    if (folders.isEmpty())
        return {};

    return ", in " + (folders.size() == 1 ? juce::String ("a folder") : juce::String (folders.size()) + " folders")
         + " that " + causeText() + " when it was opened: " + namesText();
}

KeptPlaces placesOfKeptTakes (const KeptProjectPart& kept)
{
    KeptPlaces places;

    for (const auto& take : kept.tracks)
        places.add (folderOfTake (take.saved.path), take.why);

    return places;
}

KeptPlaces placesOfKeptCues (const KeptProjectPart& kept)
{
    KeptPlaces places;

    for (const auto& cue : kept.cues)
        places.add (cue.saved.folder, cue.why);

    return places;
}

KeptPlaces placesOfKeptPart (const KeptProjectPart& kept, const IdSet* only)
{
    KeptPlaces places;
    const auto add = [&] (const juce::String& folder, const juce::String& why)
    {
        // only is looked up with the folder as folderPathNamedOnce spells it, so the set must hold
        // paths spelled that way.
        if (only == nullptr || only->count (folderPathNamedOnce (folder)) > 0)
            places.add (folder, why);
    };

    for (const auto& cue : kept.cues)
        add (cue.saved.folder, cue.why);

    for (const auto& take : kept.tracks)
        add (folderOfTake (take.saved.path), take.why);

    for (const auto& folder : kept.folders)
        add (folder.path, folder.why);

    return places;
}

juce::String howToLetGoOfKeptPart()
{
    return "To let go of what the project keeps aside and keep the list as it is, choose Let go of kept takes in "
           "the Menu.";
}

namespace
{
    // The cue a kept take belongs to: the one whose folder is the take's folder on the disk,
    // whichever spelling each was given (a link to the album, "/./", "//"). Spellings that
    // agree need no look at the disk; only a take whose folder no cue names as it does makes
    // the cues' folders be resolved, once.
    class CueOfKeptTake
    {
    public:
        CueOfKeptTake (const KeptProjectPart& keptPart, const std::vector<Cue>& listedCues)
            : kept (keptPart), listed (listedCues)
        {
            for (const auto& cue : listed)
                listedById.emplace (cue.id, &cue);

            for (const auto& cue : kept.cues)
                keptIds.insert (cueIdOfFolder (cue.saved.folder));
        }

        /** The id of the kept cue or listed cue of the folder, or the folder's own id when no
            cue has it. */
        juce::String cueIdOf (const juce::String& folder)
        {
            const auto ownId = cueIdOfFolder (folder);

            // When the id as spelled already names a kept or listed cue, the disk is not asked at
            // all.
            if (ownId.isEmpty() || keptIds.count (ownId) > 0 || listedById.count (ownId) > 0)
                return ownId;

            // The first miss resolves every kept and listed cue folder once, and later misses
            // reuse byDisk.
            if (! resolvedAll)
            {
                for (const auto& cue : kept.cues)
                    if (juce::File::isAbsolutePath (cue.saved.folder))
                        byDisk.add (resolver.resolve (juce::File (cue.saved.folder)), juce::File (cue.saved.folder));

                for (const auto& cue : listed)
                    byDisk.add (resolver.resolve (cue.folder), cue.folder);

                resolvedAll = true;
            }

            // On a hit, the take gets the id of the path the cue was held under, so it joins that
            // cue even when spelled through a link.
            const auto* found = byDisk.find (resolver.resolve (juce::File (folder)));
            return found != nullptr ? cueIdForFolder (*found) : ownId;
        }

        bool isKept (const juce::String& cueId) const     { return keptIds.count (cueId) > 0; }

        const Cue* listedCue (const juce::String& cueId) const
        {
            const auto found = listedById.find (cueId);
            return found != listedById.end() ? found->second : nullptr;
        }

    private:
        const KeptProjectPart& kept;
        const std::vector<Cue>& listed;
        std::unordered_map<juce::String, const Cue*, IdHash> listedById;
        IdSet keptIds;
        LinkResolver resolver;
        HeldFiles byDisk;
        bool resolvedAll = false;
    };
} // namespace

std::vector<KeptAsideItem> keptAsideItems (const KeptProjectPart& kept, const std::vector<Cue>& listedCues)
{
    CueOfKeptTake cueOf (kept, listedCues);
    std::vector<juce::String> takeCueIds;
    std::unordered_map<juce::String, int, IdHash> keptTakesByCue;

    // The first pass counts kept takes per kept cue, so that each cue's item can give its take
    // count.
    for (const auto& take : kept.tracks)
    {
        takeCueIds.push_back (cueOf.cueIdOf (folderOfTake (take.saved.path)));

        if (cueOf.isKept (takeCueIds.back()))
            ++keptTakesByCue[takeCueIds.back()];
    }

    std::vector<KeptAsideItem> items;

    // The user's own switch holds: a cue left off is not delivered whether it is kept or not.
    for (const auto& cue : kept.cues)
    {
        // A switched-off kept cue is left out, and so are its takes, since they are skipped below
        // as belonging to a kept cue.
        if (! cue.saved.included)
            continue;

        KeptAsideItem item;
        // A blank saved name falls back to the folder's name.
        item.cueName = cue.saved.name.trim().isNotEmpty() ? cue.saved.name : nameOfFolder (cue.saved.folder);
        item.folder = cue.saved.folder;
        item.cueId = cueIdOfFolder (cue.saved.folder);
        // operator[] gives 0 for a kept cue with no kept takes, which picks the shorter sentence
        // in keptAsideSentence.
        item.takeCount = keptTakesByCue[item.cueId];
        item.why = cue.why;
        items.push_back (std::move (item));
    }

    for (size_t i = 0; i < kept.tracks.size(); ++i)
    {
        const auto& take = kept.tracks[i];
        const auto& cueId = takeCueIds[i];

        // Takes of a kept cue are counted in that cue's item and are not listed alone.
        if (cueOf.isKept (cueId))
            continue;

        const auto folder = folderOfTake (take.saved.path);
        KeptAsideItem item;
        item.folder = folder.isNotEmpty() ? folder : take.saved.path;
        item.take = juce::File::isAbsolutePath (take.saved.path) ? juce::File (take.saved.path).getFileName()
                                                                 : take.saved.path;
        item.why = take.why;
        item.cueId = cueId;

        // A take whose cue is listed but switched off is dropped; a take of no listed cue is named
        // after its folder.
        if (const auto* cue = cueOf.listedCue (cueId))
        {
            if (! cue->included)
                continue;

            item.cueName = cue->name;
        }
        else
        {
            item.cueName = nameOfFolder (folder);
        }

        items.push_back (std::move (item));
    }

    return items;
}

juce::String keptAsideSentence (const KeptAsideItem& item)
{
    const auto cueName = shownOnOneLine (item.cueName);
    const auto folder = shownOnOneLine (item.folder);

    // Said as of the open: the folder may have been made readable since.
    const auto reason = "could not be read when the project was opened ("
                      + (item.why.isNotEmpty() ? shownOnOneLine (item.why) : juce::String ("no reason given")) + ").";

    // There are three shapes: a single take, a cue with no kept takes, and a cue with takes. For
    // example, takeCount 2 gives "The cue and its 2 takes are not rendered".
    if (item.take.isNotEmpty())
        return cueName + ": '" + shownOnOneLine (item.take) + "' is not rendered: the project keeps it aside, as its folder "
             + folder + " " + reason;

    if (item.takeCount == 0)
        return cueName + ": The cue is not rendered: the project keeps it aside, as its folder " + folder + " " + reason;

    return cueName + ": The cue and its " + (item.takeCount == 1 ? juce::String ("take")
                                                                  : juce::String (item.takeCount) + " takes")
         + " are not rendered: the project keeps them aside, as their folder " + folder + " " + reason;
}

juce::String keptAsideCountText (const std::vector<KeptAsideItem>& items)
{
    int cues = 0, takes = 0;

    // An item with no take is a whole cue; any other item is a take.
    for (const auto& item : items)
        ++(item.take.isEmpty() ? cues : takes);

    const auto count = [] (int n, const char* one, const char* many)
    {
        return juce::String (n) + " " + (n == 1 ? one : many);
    };

    if (cues > 0 && takes > 0)
        return count (cues, "cue", "cues") + " and " + count (takes, "take", "takes");

    // An empty list gives "0 takes".
    return cues > 0 ? count (cues, "cue", "cues") : count (takes, "take", "takes");
}

} // namespace korvid
