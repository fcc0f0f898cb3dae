#pragma once

#include "core/model/IdHash.h"
#include "core/session/Cue.h"
#include "core/storage/ProjectFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace korvid
{

/** What an opened project holds that the disk would not show at the open: cues, takes and
    folders this user could not list or search then, or that were not on the disk at all, as
    they were saved, each with the reason. The Session holds it beside the list, so that a
    folder that cannot be read for a while (a permission slip, a drive mounted by another user,
    a drive not plugged in, a folder moved) does not cost the work saved on it: a save writes it
    back, and it comes back into the list when the project is opened again once the folders are
    there and can be read. What an import brings into the list again
    (under any path) leaves it and comes back as saved, once; from then on the list's word
    stands. It counts toward a project's limits beside the list; clearing the list lets it all
    go, and so does letting go of it alone (Session::letGoOfKeptPart). */
struct KeptProjectPart
{
    struct KeptCue
    {
        ProjectCue saved;        // its saved entries laid on one another, its name one a cue may take
        juce::String why;        // why its folder could not be read, or "not on the disk"
    };

    struct KeptTake
    {
        ProjectTrack saved;
        juce::String why;        // why its folder could not be read, or "not on the disk"
    };

    struct KeptFolder
    {
        juce::String path;       // a saved folder the disk would not show, as saved
        juce::String why;
    };

    std::vector<KeptFolder> folders;
    std::vector<KeptCue> cues;       // one per folder
    std::vector<KeptTake> tracks;    // one per saved path

    // The ids of every cue the project saved, in saved order, each once, the kept cues' among
    // them: a save puts each kept cue back after the nearest of those before it that the list
    // still holds, or else before the nearest after it.
    std::vector<juce::String> savedCueIds;

    bool isEmpty() const noexcept   { return folders.empty() && cues.empty() && tracks.empty(); }

    /** The folders that hold what is kept, each once however it is spelled ("//", a trailing
        '/'), in the order met: those of the kept cues, of the kept takes, then the kept folders
        themselves. */
    juce::StringArray folderPaths() const;
};

/** The reason a kept cue, take or folder carries when it, or its folder, was not on the disk
    at the open; any other reason is the system's, why the disk would not show it. */
constexpr const char* keptNotOnTheDisk = "not on the disk";

/** A folder path as a project names it once: an absolute one as the framework spells it, so
    that "/a//b/" and "/a/b" are one folder; any other as it is. Asks the disk nothing. */
juce::String folderPathNamedOnce (const juce::String& path);

/** Folders that hold what a project keeps aside, each once, and how they were when the
    project was opened, for the sentences that name them. */
struct KeptPlaces
{
    juce::StringArray folders;   // full paths, in the order met
    bool away = false;           // some were not on the disk
    bool notShown = false;       // the disk would not show some
    IdSet named;                 // the folders, looked up: a project keeps up to thousands

    /** Adds the folder unless it is there already, and its reason (see keptNotOnTheDisk). */
    void add (const juce::String& folder, const juce::String& why);

    /** How the folders were at the open, as the open's box names each cause: "was not found",
        "were not found", "could not be read", "were not found or could not be read". */
    juce::String causeText() const;

    /** The first ten folders, each on one line, then how many more: "/a, /b and 3 more". */
    juce::String namesText() const;

    /** ", in a folder that was not found when it was opened: /Music/1M02", or ", in 2 folders
        that were not found or could not be read when it was opened: /a, /b": each cause named
        as the open's box names it, the first ten folders each on one line, then how many more.
        Empty without folders. */
    juce::String inFoldersText() const;
};

/** The folders of the kept takes. */
KeptPlaces placesOfKeptTakes (const KeptProjectPart& kept);
/** The folders of the kept cues. */
KeptPlaces placesOfKeptCues (const KeptProjectPart& kept);
/** Every folder of folderPaths(), or only those `only` holds (named as folderPathNamedOnce names them). */
KeptPlaces placesOfKeptPart (const KeptProjectPart& kept, const IdSet* only = nullptr);

/** The sentence that names the one way to let go of what a project keeps aside while the list
    stays as it is. */
juce::String howToLetGoOfKeptPart();

/** One place in a list of cues laid out as a project saved them: the cue at `index` among
    the fixed ones, or among the placed ones. */
struct SavedSlot
{
    bool placed = false;
    size_t index = 0;
};

/** The order of `fixedIds` (cue ids that keep their order) with `placedIds` laid in by
    `savedOrder` (the cue ids a project saved, in order): each placed cue after the nearest cue
    saved before it that `fixedIds` holds, or else before the nearest saved after it; placed
    cues side by side keep their saved order, and those with no saved neighbour among the
    fixed ones lead. One pass over each list, as projects hold thousands of cues. */
std::vector<SavedSlot> layOutAsSaved (const std::vector<juce::String>& savedOrder,
                                      const std::vector<juce::String>& fixedIds,
                                      const std::vector<juce::String>& placedIds);

/** A listed cue as a project saves it. */
ProjectCue projectCueOf (const Cue& cue);

/** One thing a render leaves out because the project keeps it aside: a whole cue, or a take
    of a cue that is listed. */
struct KeptAsideItem
{
    juce::String cueName;   // the kept cue's saved name, or the name of the take's cue
    juce::String folder;    // the folder that could not be read, full path
    juce::String take;      // the take's file name; empty for a whole cue
    int takeCount = 0;      // for a whole cue: the takes it keeps aside
    juce::String why;       // the system's reason
    juce::String cueId;     // the id of the cue it is or belongs to (of its folder)

    bool operator== (const KeptAsideItem&) const = default;
};

/** What a render of the listed cues leaves out of what the project keeps aside, in the saved
    order: each kept cue the user left switched on, then each kept take whose cue is not kept
    (of a listed cue, or of none), unless that cue is switched off. A take's cue is the one
    whose folder is the take's folder on the disk, however either path is spelled; only where
    the spellings differ is the disk asked (any thread). */
std::vector<KeptAsideItem> keptAsideItems (const KeptProjectPart& kept, const std::vector<Cue>& listedCues);

/** The sentence that names an item as not rendered, with its folder and the reason, as a
    warning and a report say it: "1M02: The cue is not rendered: ...". One line, whatever the
    names hold: a control character in them (a line break in a folder's name) is shown as its
    escape ("\x0A"). */
juce::String keptAsideSentence (const KeptAsideItem& item);

/** "1 cue", "2 takes", "1 cue and 2 takes": how many items are whole cues and takes. */
juce::String keptAsideCountText (const std::vector<KeptAsideItem>& items);

} // namespace korvid
