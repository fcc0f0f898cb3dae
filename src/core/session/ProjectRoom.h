#pragma once

#include "core/model/IdHash.h"
#include "core/session/Cue.h"
#include "core/session/KeptProjectPart.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace korvid
{

/** One take an import is about to add, as the room counts it. */
struct TakeToAdd
{
    bool keptTake = false;            // the project keeps it aside: it only changes places
    bool startsCue = false;           // the list has no cue for its folder yet
    juce::String cueFolder;           // that folder's full path, when it starts a cue
    bool takesKeptCueBack = false;    // that cue is one the project keeps aside, which it replaces
};

/** What a project may still take in, counted as a save writes it: the list's tracks, cues and
    folders beside those the project keeps aside. An import asks before each take it adds, so
    that no save writes more than an open reads. Where a link would let a kept folder leave
    under another spelling, it counts the folder as staying: at worst an import stops one take
    early, never late. */
class ProjectRoom
{
public:
    ProjectRoom (const std::vector<Cue>& listedCues, int listedTracks, const KeptProjectPart& kept);

    enum class Limit : int { none, tracks, cues, folders };

    /** The limit the take would pass, or none when it fits. */
    Limit limitPassedBy (const TakeToAdd& take) const;
    void add (const TakeToAdd& take);

    /** What an import stopped by the limit says, with the counts as they stand now: the limit,
        what the list and the project's kept part (`keptNow`, as it stands after the import)
        hold of it, the folders of what is kept with how they were at the open, `takesLeftOut`
        (one sentence), and, when what is kept holds room, how to let go of it. */
    juce::String limitSentence (Limit limit, const KeptProjectPart& keptNow, const juce::String& takesLeftOut) const;

private:
    int listedTracks = 0, keptTakes = 0, keptTakesAtStart = 0;
    int listedCues = 0, keptCues = 0;
    IdSet folderTexts;                // every folder path a save writes now
    IdSet keptFolderTexts;            // those written for what is kept, not for a listed cue
};

} // namespace korvid
