#include "core/session/ProjectRoom.h"

#include "core/storage/ProjectFile.h"

namespace korvid
{

namespace
{
    constexpr const char* keptWhere = ", in folders that could not be read when it was opened.";
}

ProjectRoom::ProjectRoom (const std::vector<Cue>& cues, int tracks, const KeptProjectPart& kept)
    : listedTracks (tracks),
      keptTakes ((int) kept.tracks.size()),
      listedCues ((int) cues.size()),
      keptCues ((int) kept.cues.size())
{
    for (const auto& cue : cues)
        folderTexts.insert (cue.folder.getFullPathName());

    for (const auto& folder : kept.folderPaths())
        if (folderTexts.insert (folder).second)
            keptFolderTexts.insert (folder);
}

juce::String ProjectRoom::whyItDoesNotFit (const TakeToAdd& take) const
{
    const auto limit = juce::String (maxProjectEntries);

    if (! take.keptTake && listedTracks + keptTakes >= maxProjectEntries)
        return keptTakes == 0 ? "Stopped at the limit of " + limit + " tracks."
                              : "Stopped at the limit of " + limit + " tracks: the list holds " + juce::String (listedTracks)
                                  + " and the project keeps " + juce::String (keptTakes) + " more aside" + keptWhere;

    if (! take.startsCue)
        return {};

    if (! take.takesKeptCueBack && listedCues + keptCues >= maxProjectEntries)
        return "Stopped at the limit of " + limit + " cues: the list holds " + juce::String (listedCues)
             + " and the project keeps " + juce::String (keptCues) + " more aside" + keptWhere;

    if (folderTexts.count (take.cueFolder) == 0 && (int) folderTexts.size() >= maxProjectEntries)
        return "Stopped at the limit of " + limit + " folders a project can name: the list's cues take "
             + juce::String ((int) (folderTexts.size() - keptFolderTexts.size())) + " and the project keeps "
             + juce::String ((int) keptFolderTexts.size()) + " more aside that could not be read when it was opened.";

    return {};
}

void ProjectRoom::add (const TakeToAdd& take)
{
    ++listedTracks;

    if (take.keptTake && keptTakes > 0)
        --keptTakes;

    if (! take.startsCue)
        return;

    ++listedCues;

    if (take.takesKeptCueBack && keptCues > 0)
        --keptCues;

    folderTexts.insert (take.cueFolder);
    keptFolderTexts.erase (take.cueFolder);
}

} // namespace korvid
