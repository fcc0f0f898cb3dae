#include "core/platform/TextLocale.h"
#include "core/storage/ProjectFile.h"
#include "core/storage/TextDecoding.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    korvid::setTextLocale();
    return 0;
}

namespace
{
    // What the reader promises about every project it takes.
    bool keepsTheLimits (const korvid::ProjectFile& project)
    {
        if (project.tracks.size() > (size_t) korvid::maxProjectEntries
            || project.cues.size() > (size_t) korvid::maxProjectEntries
            || project.importedFolders.size() > korvid::maxProjectEntries)
            return false;

        for (const auto& track : project.tracks)
            if (track.path.isEmpty())
                return false;

        for (const auto& cue : project.cues)
            if (! std::isfinite (cue.trimStartSeconds) || cue.trimStartSeconds < 0.0)
                return false;

        return true;
    }

    bool sameCues (const std::vector<korvid::ProjectCue>& a, const std::vector<korvid::ProjectCue>& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].folder != b[i].folder || a[i].name != b[i].name || a[i].included != b[i].included
                || a[i].trimStartSeconds != b[i].trimStartSeconds || a[i].submixOverrides != b[i].submixOverrides
                || a[i].relativeFolder != b[i].relativeFolder)
                return false;

        return true;
    }

    bool sameTracks (const std::vector<korvid::ProjectTrack>& a, const std::vector<korvid::ProjectTrack>& b)
    {
        if (a.size() != b.size())
            return false;

        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].path != b[i].path || a[i].stemId != b[i].stemId || a[i].source != b[i].source
                || a[i].locked != b[i].locked || a[i].unassignedByUser != b[i].unassignedByUser)
                return false;

        return true;
    }

    // The document of what was read: the folders that exist, then those that did not.
    juce::String documentOf (const korvid::ProjectLoadResult& read)
    {
        const auto& project = read.project;
        juce::StringArray folders;

        for (const auto& folder : project.importedFolders)
            folders.add (folder.getFullPathName());

        folders.addArray (read.missingFolders);
        return korvid::projectToJson (project.preset, folders, project.cues, project.tracks,
                                      project.outputFolder.getFullPathName(), project.recurseSubfolders);
    }
} // namespace

// The reader refuses bad input with at least one sentence; whatever it takes keeps its
// limits, and its records, written again, read back the same: every path, name and lock
// of a take, every cue and the whole preset.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same conversion a project file goes through when it is loaded.
    const auto text = korvid::textFromBytes (data, size);
    const auto result = korvid::readProjectFile (text);

    if (! result.ok)
    {
        if (result.validation.errors.isEmpty())
            std::abort();

        return 0;
    }

    if (! keepsTheLimits (result.project))
        std::abort();

    const auto again = korvid::readProjectFile (documentOf (result));
    const auto& read = result.project;
    const auto& reread = again.project;

    if (! again.ok || ! korvid::presetsFullyEqual (reread.preset, read.preset)
        || reread.preset.modifiedUtcMs != read.preset.modifiedUtcMs
        || reread.importedFolders != read.importedFolders || again.missingFolders != result.missingFolders
        || reread.outputFolder != read.outputFolder || reread.recurseSubfolders != read.recurseSubfolders
        || ! sameCues (reread.cues, read.cues) || ! sameTracks (reread.tracks, read.tracks)
        || again.validation.warnings != result.validation.warnings)
        std::abort();

    return 0;
}
