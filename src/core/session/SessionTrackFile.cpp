#include "core/session/Session.h"

#include "core/model/PathGuards.h"
#include "core/platform/FileIdentity.h"
#include "core/session/FileRenameCheck.h"
#include "core/session/TrackFiles.h"

namespace korvid
{

bool Session::renameTrackFile (const juce::String& trackId, const juce::String& newName, juce::String& error)
{
    auto* track = findTrackForEdit (trackId);

    if (track == nullptr)
    {
        error = "That track is no longer in the list.";
        return false;
    }

    // Two tracks of one file would deliver the same audio twice. Those already reading this
    // file by other paths are no others: the file's own change of letter case is no clash.
    const auto current = track->file;
    auto readers = tracksReadingFile (current);
    readers.addIfNotAlreadyThere (trackId);

    const auto check = checkFileRename (current, newName, RenamedFile::take, this, readers);
    const auto& target = check.target;

    if (check.refusal.isNotEmpty())
    {
        error = check.refusal;
        return false;
    }

    if (check.changesNothing)
    {
        error.clear();
        return true;
    }

    if (! renameCheckedFile (current, target, error))
        return false;

    followRenamedFile (readers, target);
    return true;
}

juce::String whyTakeCannotTakeName (const juce::File& target)
{
    // The next import, a project's reopening among them, would leave the take out.
    if (isSplitSource (target))
        return "Names ending in _splitted mark files that were split before. Choose another name.";

    return {};
}

bool Session::findTrackReadingName (const juce::File& file, const juce::StringArray& exceptTrackIds,
                                    juce::File& unreadableFolder) const
{
    // Links may have been made, moved or re-pointed since the import: each side is
    // resolved as the disk stands now.
    LinkResolver resolver;
    const auto resolved = resolver.resolve (file).getFullPathName();
    unreadableFolder = resolver.unreadableFolder();

    for (const auto& track : tracks)
    {
        if (exceptTrackIds.contains (track.id))
            continue;

        if (track.file.getFullPathName().equalsIgnoreCase (file.getFullPathName())
            || resolver.resolve (track.file).getFullPathName().equalsIgnoreCase (resolved))
            return true;

        if (unreadableFolder == juce::File())
            unreadableFolder = resolver.unreadableFolder();
    }

    return false;
}

bool Session::isFileOfAnotherTrack (const juce::File& file, const juce::StringArray& exceptTrackIds) const
{
    juce::File unreadableFolder;
    return findTrackReadingName (file, exceptTrackIds, unreadableFolder);
}

juce::String Session::whyNameIsTakenByAnotherTrack (const juce::File& file, const juce::StringArray& exceptTrackIds) const
{
    juce::File unreadableFolder;

    if (findTrackReadingName (file, exceptTrackIds, unreadableFolder))
        return "Another track in the list already uses the name '" + file.getFileName() + "'.";

    // A link behind it may lead to that name: taking it could leave two tracks reading one
    // file once the folder can be read again.
    if (unreadableFolder != juce::File())
        return "The folder '" + unreadableFolder.getFullPathName() + "' on the way to a listed take cannot be read, "
               "so whether that take already uses the name '" + file.getFileName() + "' cannot be told. "
               "Try again once the folder can be read.";

    return {};
}

juce::StringArray Session::tracksReadingFile (const juce::File& file) const
{
    LinkResolver resolver;
    const auto resolved = resolver.resolve (file);
    juce::StringArray ids;

    for (const auto& track : tracks)
        if (resolver.resolve (track.file) == resolved)
            ids.add (track.id);

    return ids;
}

void Session::followRenamedFile (const juce::StringArray& trackIds, const juce::File& renamed)
{
    LinkResolver resolver;
    const auto resolved = resolver.resolve (renamed);
    bool changed = false;

    for (const auto& id : trackIds)
    {
        auto* track = findTrackForEdit (id);

        if (track == nullptr)
            continue;

        const auto renamedHere = fileInFolder (track->file.getParentDirectory(), renamed.getFileName());

        if (renamedHere.getFullPathName() != track->file.getFullPathName() && resolver.resolve (renamedHere) == resolved)
        {
            track->file = renamedHere;
            changed = true;
        }
    }

    if (changed)
        notifyTracksChanged();
}

} // namespace korvid
