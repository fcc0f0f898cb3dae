/*
 * Counts what a project may still take in against maxProjectEntries for tracks, cues and folders,
 * putting the list's own entries beside those the project keeps aside. limitPassedBy is asked
 * before each take and add records it once it fits, so the counts follow the list only when the
 * two alternate. limitSentence turns the limit met into a message from the counts as add left
 * them.
 */
#include "core/session/ProjectRoom.h"

#include "core/storage/ProjectFile.h"

namespace korvid
{

// keptTakesAtStart stays fixed while keptTakes falls as kept takes come back, so limitSentence can
// still tell that the open kept some.
ProjectRoom::ProjectRoom (const std::vector<Cue>& cues, int tracks, const KeptProjectPart& kept)
    : listedTracks (tracks),
      keptTakes ((int) kept.tracks.size()),
      keptTakesAtStart (keptTakes),
      listedCues ((int) cues.size()),
      keptCues ((int) kept.cues.size())
{
    for (const auto& cue : cues)
        folderTexts.insert (cue.folder.getFullPathName());

    // A folder a listed cue already names is counted once and stays out of keptFolderTexts, which
    // holds only folders kept for themselves.
    for (const auto& folder : kept.folderPaths())
        if (folderTexts.insert (folder).second)
            keptFolderTexts.insert (folder);
}

ProjectRoom::Limit ProjectRoom::limitPassedBy (const TakeToAdd& take) const
{
    // A kept take only moves from the kept part into the list, so the total does not grow. With a
    // limit of 10, 9 listed and 1 kept make 10: a new take is refused, but the kept one still
    // fits.
    if (! take.keptTake && listedTracks + keptTakes >= maxProjectEntries)
        return Limit::tracks;

    if (! take.startsCue)
        return Limit::none;

    if (! take.takesKeptCueBack && listedCues + keptCues >= maxProjectEntries)
        return Limit::cues;

    if (folderTexts.count (take.cueFolder) == 0 && (int) folderTexts.size() >= maxProjectEntries)
        return Limit::folders;

    return Limit::none;
}

juce::String ProjectRoom::limitSentence (Limit limit, const KeptProjectPart& keptNow,
                                        const juce::String& takesLeftOut) const
{
    const auto stopped = "Stopped at the limit of " + juce::String (maxProjectEntries);
    const auto listed = [] (int count) { return ": the list holds " + juce::String (count); };
    const auto keptAside = [] (int count, const KeptPlaces& places)
    {
        return " and the project keeps " + juce::String (count) + " more aside" + places.inFoldersText();
    };

    juce::String first;
    bool keptHoldsRoom = false;

    switch (limit)
    {
        case Limit::tracks:
            keptHoldsRoom = keptTakes > 0;

            // Every take the project kept came back in; the list alone fills the project.
            first = stopped + " tracks";

            // Kept takes now and at the open are different cases: with none now but some at the
            // open, the list's count is still given; with none ever kept, only the limit is said.
            if (keptHoldsRoom)
                first << listed (listedTracks) << keptAside (keptTakes, placesOfKeptTakes (keptNow));
            else if (keptTakesAtStart > 0)
                first << listed (listedTracks);

            break;

        case Limit::cues:
            keptHoldsRoom = keptCues > 0;
            first = stopped + " cues" + listed (listedCues)
                  + (keptHoldsRoom ? keptAside (keptCues, placesOfKeptCues (keptNow)) : juce::String());
            break;

        case Limit::folders:
        {
            // Only the folders kept for themselves, not those a listed cue names too.
            const auto places = placesOfKeptPart (keptNow, &keptFolderTexts);
            keptHoldsRoom = ! keptFolderTexts.empty();
            // The list's share is every folder named less those kept for themselves, so a folder
            // both kept and named by a listed cue counts as the list's.
            first = stopped + " folders a project can name: the list's cues take "
                  + juce::String ((int) (folderTexts.size() - keptFolderTexts.size())) + " and the project keeps "
                  + juce::String ((int) keptFolderTexts.size()) + " more aside that " + places.causeText()
                  + " when it was opened" + (places.folders.isEmpty() ? juce::String() : ": " + places.namesText());
            break;
        }

        case Limit::none:
            return {};
    }

    return first + ". " + takesLeftOut + (keptHoldsRoom ? " " + howToLetGoOfKeptPart() : juce::String());
}

void ProjectRoom::add (const TakeToAdd& take)
{
    ++listedTracks;

    // The guard keeps the count from going below zero.
    if (take.keptTake && keptTakes > 0)
        --keptTakes;

    if (! take.startsCue)
        return;

    ++listedCues;

    if (take.takesKeptCueBack && keptCues > 0)
        --keptCues;

    folderTexts.insert (take.cueFolder);
    // Once a listed cue names the folder, it no longer counts as kept for itself, which shrinks
    // the kept share limitSentence reports.
    keptFolderTexts.erase (take.cueFolder);
}

} // namespace korvid
