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
      keptTakesAtStart (keptTakes),
      listedCues ((int) cues.size()),
      keptCues ((int) kept.cues.size())
{
    for (const auto& cue : cues)
        folderTexts.insert (cue.folder.getFullPathName());

    for (const auto& folder : kept.folderPaths())
        if (folderTexts.insert (folder).second)
            keptFolderTexts.insert (folder);
}

ProjectRoom::Limit ProjectRoom::limitPassedBy (const TakeToAdd& take) const
{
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

juce::String ProjectRoom::limitSentence (Limit limit) const
{
    const auto stopped = "Stopped at the limit of " + juce::String (maxProjectEntries);
    const auto listed = [] (int count) { return ": the list holds " + juce::String (count); };
    const auto keptAside = [] (int count) { return " and the project keeps " + juce::String (count) + " more aside" + keptWhere; };

    switch (limit)
    {
        case Limit::tracks:
            if (keptTakes > 0)
                return stopped + " tracks" + listed (listedTracks) + keptAside (keptTakes);

            // Every take the project kept came back in; the list alone fills the project.
            return keptTakesAtStart > 0 ? stopped + " tracks" + listed (listedTracks) + "." : stopped + " tracks.";

        case Limit::cues:
            return keptCues > 0 ? stopped + " cues" + listed (listedCues) + keptAside (keptCues)
                                : stopped + " cues" + listed (listedCues) + ".";

        case Limit::folders:
            return stopped + " folders a project can name: the list's cues take "
                 + juce::String ((int) (folderTexts.size() - keptFolderTexts.size())) + " and the project keeps "
                 + juce::String ((int) keptFolderTexts.size()) + " more aside that could not be read when it was opened.";

        case Limit::none:
            break;
    }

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
