#include "core/report/BatchReport.h"

#include "core/session/FileRenameCheck.h"

namespace korvid
{

bool BatchReport::renameWrittenFile (const juce::File& file, const juce::String& newName, juce::String& error)
{
    // The rule a track's rename follows; the application state asks it over the track list first.
    const auto check = checkFileRename (file, newName, RenamedFile::delivered, nullptr, {});
    const auto& target = check.target;

    if (check.refusal.isNotEmpty())
    {
        error = check.refusal;
        return false;
    }

    if (check.changesNothing)
        return true;

    if (! renameCheckedFile (file, target, error))
        return false;

    for (auto& cue : cues)
        for (auto& written : cue.files)
            if (written.file == file)
                written.file = target;

    return true;
}

} // namespace korvid
