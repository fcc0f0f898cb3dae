/*
 * Holds the list of tracks and cues with id-to-position maps for lookup, answers queries over
 * them, and carries out edits of the list and its cues. Each edit that changes something pushes
 * one undo snapshot, then tells listeners tracksChanged; an edit that changes nothing does
 * neither. Removals shift positions in the vectors, so reindex rebuilds both maps before any id is
 * looked up again. What the project keeps aside lies outside the history: letting go of it
 * notifies but pushes no snapshot.
 */
#include "core/session/Session.h"

#include "core/model/BuiltInPresets.h"

#include <algorithm>
#include <set>
#include <utility>

namespace korvid
{

Session::Session()
    : preset (makeEmptyPreset())
{
    // The history starts with one step, so there is nothing to undo yet.
    pushSnapshot();
}

//==============================================================================
const Track* Session::findTrack (const juce::String& trackId) const
{
    const auto found = trackPositions.find (trackId);
    // The pointer is into the vector and goes stale once tracks are added or removed.
    return found != trackPositions.end() ? &tracks[found->second] : nullptr;
}

const Cue* Session::findCue (const juce::String& cueId) const
{
    const auto found = cuePositions.find (cueId);
    return found != cuePositions.end() ? &cues[found->second] : nullptr;
}

Track* Session::findTrackForEdit (const juce::String& trackId)
{
    // Reuses the const lookup; casting the const away is sound because this object itself is not
    // const.
    return const_cast<Track*> (std::as_const (*this).findTrack (trackId));
}

Cue* Session::findCueForEdit (const juce::String& cueId)
{
    return const_cast<Cue*> (std::as_const (*this).findCue (cueId));
}

void Session::reindex()
{
    trackPositions.clear();
    cuePositions.clear();

    // emplace leaves an existing key alone, so with a duplicate id the first position wins.
    for (size_t i = 0; i < tracks.size(); ++i)
        trackPositions.emplace (tracks[i].id, i);

    for (size_t i = 0; i < cues.size(); ++i)
        cuePositions.emplace (cues[i].id, i);
}

std::vector<Cue> Session::cuesWithTracks() const
{
    // One pass over the tracks: cues times tracks is millions of comparisons at the limits.
    std::set<juce::String> usedCueIds;

    for (const auto& track : tracks)
        usedCueIds.insert (track.cueId);

    std::vector<Cue> result;

    for (const auto& cue : cues)
        if (usedCueIds.count (cue.id) > 0)
            result.push_back (cue);

    return result;
}

std::vector<const Track*> Session::unassignedTracks() const
{
    std::vector<const Track*> result;

    for (const auto& track : tracks)
        if (track.stemId.isEmpty())
            result.push_back (&track);

    return result;
}

int Session::usableTrackCount() const
{
    return (int) std::count_if (tracks.begin(), tracks.end(), [] (const Track& t) { return t.isUsable(); });
}

int Session::countTracksWithConfidence (Confidence confidence) const
{
    return (int) std::count_if (tracks.begin(), tracks.end(),
                                [confidence] (const Track& t) { return t.confidence == confidence; });
}

//==============================================================================
void Session::removeTracks (const juce::StringArray& trackIds)
{
    // Sets rather than list searches: a removal of every track would otherwise compare
    // each track with each listed id, and each cue with each track.
    const std::set<juce::String> removed (trackIds.begin(), trackIds.end());
    const auto before = tracks.size();

    tracks.erase (std::remove_if (tracks.begin(), tracks.end(),
                                  [&removed] (const Track& t) { return removed.count (t.id) > 0; }),
                  tracks.end());

    // Nothing matched, so no cue lost its last track: no step is pushed and no one is told.
    if (tracks.size() == before)
        return;

    std::set<juce::String> usedCueIds;

    for (const auto& track : tracks)
        usedCueIds.insert (track.cueId);

    // Cues that still have a track move to the front in their order; those from leaving on are
    // dropped.
    const auto leaving = std::stable_partition (cues.begin(), cues.end(),
                                                [&usedCueIds] (const Cue& cue) { return usedCueIds.count (cue.id) > 0; });
    // The leaving cues are copied into the kept part before erase destroys them.
    keepCuesOfKeptTakes ({ leaving, cues.end() });
    cues.erase (leaving, cues.end());

    // Erasing shifted positions, so the maps are rebuilt before the snapshot is taken.
    reindex();
    pushSnapshot();
    notifyTracksChanged();
}

void Session::letGoOfKeptPart()
{
    if (keptFromProject.isEmpty())
        return;

    keptFromProject = {};
    notifyTracksChanged();
}

void Session::clear()
{
    // Emptying the list empties the project, what it keeps aside too.
    const bool keptSomething = ! keptFromProject.isEmpty();
    keptFromProject = {};

    if (tracks.empty())
    {
        // An import asked for before this belongs to the project let go of.
        if (keptSomething)
        {
            // With no tracks only the kept part changed: listGeneration still rises so an import
            // asked for earlier is seen as stale, but no snapshot is pushed since the kept part is
            // not in the history.
            ++listGeneration;
            notifyTracksChanged();
        }

        return;
    }

    tracks.clear();
    cues.clear();
    reindex();
    ++listGeneration;
    pushSnapshot();
    notifyTracksChanged();
}

bool Session::renameCue (const juce::String& cueId, const juce::String& name)
{
    const auto newName = usableCueName (name, maxCueNameLength);

    if (newName.isEmpty())
        return false;

    auto* cue = findCueForEdit (cueId);

    if (cue == nullptr)
        return false;

    // The current name again still returns true but pushes no step.
    if (cue->name != newName)
    {
        cue->name = newName;
        pushSnapshot();
        notifyTracksChanged();
    }

    return true;
}

void Session::setCueIncluded (const juce::String& cueId, bool included)
{
    auto* cue = findCueForEdit (cueId);

    if (cue == nullptr || cue->included == included)
        return;

    cue->included = included;
    pushSnapshot();
    notifyTracksChanged();
}

void Session::setCueTrimStart (const juce::String& cueId, double seconds)
{
    // Compared after normalising, so -3 on a cue already at 0 changes nothing and pushes no step.
    const double value = usableTrimSeconds (seconds);
    auto* cue = findCueForEdit (cueId);

    if (cue == nullptr || cue->trimStartSeconds == value)
        return;

    cue->trimStartSeconds = value;
    pushSnapshot();
    notifyTracksChanged();
}

void Session::setSubmixOverride (const juce::String& cueId, const Submix& submix,
                                 const juce::String& stemId, bool member)
{
    auto* cue = findCueForEdit (cueId);

    // A newly made override whose members did not change is kept without a step.
    if (cue == nullptr || ! cue->setSubmixMember (submix, stemId, member))
        return;

    pushSnapshot();
    notifyTracksChanged();
}

} // namespace korvid
