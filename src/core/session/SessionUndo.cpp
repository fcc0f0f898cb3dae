#include "core/session/Session.h"

namespace korvid
{

Session::Snapshot::TrackEntry Session::trackEntryOf (const Track& track)
{
    return { track.id, track.stemId, track.source, track.confidence, track.reason, track.matchedKeywords,
             track.unassignedByUser };
}

Session::Snapshot Session::takeSnapshot() const
{
    Snapshot snapshot;
    snapshot.tracks.reserve (tracks.size());
    snapshot.cues.reserve (cues.size());

    for (const auto& track : tracks)
        snapshot.tracks.push_back (trackEntryOf (track));

    for (const auto& cue : cues)
        snapshot.cues.push_back ({ cue.id, cue.name });

    return snapshot;
}

void Session::startHistoryHere()
{
    history.clear();
    historyIndex = -1;
    pushSnapshot();
}

void Session::pushSnapshot()
{
    history.erase (history.begin() + (historyIndex + 1), history.end());
    history.push_back (takeSnapshot());

    if (history.size() > (size_t) maxSnapshots)
        history.erase (history.begin(), history.begin() + (std::ptrdiff_t) (history.size() - (size_t) maxSnapshots));

    historyIndex = (int) history.size() - 1;
}

void Session::restoreSnapshot (const Snapshot& snapshot)
{
    for (size_t i = 0; i < snapshot.cues.size(); ++i)
    {
        const auto& entry = snapshot.cues[i];
        // Cues rarely move, so try the same position before searching.
        auto* cue = (i < cues.size() && cues[i].id == entry.cueId) ? &cues[i] : findCueForEdit (entry.cueId);

        if (cue != nullptr)
            cue->name = entry.name;
    }

    for (size_t i = 0; i < snapshot.tracks.size(); ++i)
    {
        const auto& entry = snapshot.tracks[i];
        auto* track = (i < tracks.size() && tracks[i].id == entry.trackId) ? &tracks[i]
                                                                          : findTrackForEdit (entry.trackId);
        if (track == nullptr)
            continue;

        track->stemId = entry.stemId;
        track->source = entry.source;
        track->confidence = entry.confidence;
        track->reason = entry.reason;
        track->matchedKeywords = entry.matchedKeywords;
        track->unassignedByUser = entry.unassignedByUser;
    }
}

void Session::learnWhatStepLacks (Snapshot& step, const Snapshot* knower, const IdSet& retakenTracks,
                                  const IdSet& retakenCues) const
{
    IdSet knownTracks, knownCues;

    for (auto& entry : step.tracks)
    {
        if (retakenTracks.count (entry.trackId) > 0)
            if (const auto* track = findTrack (entry.trackId))
                entry = trackEntryOf (*track);

        knownTracks.insert (entry.trackId);
    }

    for (auto& entry : step.cues)
    {
        if (retakenCues.count (entry.cueId) > 0)
            if (const auto* cue = findCue (entry.cueId))
                entry.name = cue->name;

        knownCues.insert (entry.cueId);
    }

    // Taken from the knower as it holds them, listed ones only: the list may show less than
    // the knower knew (a stem the preset lacks cleared).
    if (knower != nullptr)
    {
        for (const auto& entry : knower->tracks)
            if (findTrack (entry.trackId) != nullptr && knownTracks.insert (entry.trackId).second)
                step.tracks.push_back (entry);

        for (const auto& entry : knower->cues)
            if (findCue (entry.cueId) != nullptr && knownCues.insert (entry.cueId).second)
                step.cues.push_back (entry);
    }

    for (const auto& track : tracks)
        if (knownTracks.count (track.id) == 0)
            step.tracks.push_back (trackEntryOf (track));

    for (const auto& cue : cues)
        if (knownCues.count (cue.id) == 0)
            step.cues.push_back ({ cue.id, cue.name });
}

void Session::stepHistory (int newIndex)
{
    // The step learns the tracks and cues imported after it from the step the list stands at,
    // which knows every one of them as the step that brought it in knew it: an edit made from
    // there and undone comes back to them, not to whatever the step before the import left,
    // and however often the history was looked at, each step holds the same. What it knew
    // stays as it was.
    auto& step = history[(size_t) newIndex];
    learnWhatStepLacks (step, &history[(size_t) historyIndex]);
    historyIndex = newIndex;
    restoreSnapshot (step);

    // A snapshot may name stems deleted since it was taken; the render must never meet a
    // track pointing at a stem it cannot find. Cleared in the list only: with the stem back,
    // the step gives the composer's choice back.
    unassignStaleStems();
    notifyAssignmentsChanged();
    notifyTracksChanged();
}

void Session::undo()
{
    if (historyIndex >= 1)
        stepHistory (historyIndex - 1);
}

void Session::redo()
{
    if (historyIndex + 1 < (int) history.size())
        stepHistory (historyIndex + 1);
}

} // namespace korvid
