/*
 * Fills a track's take identity from its probe info, and sets a track's assignment fields either
 * for the user's own choice or for a stem that has left the schema.
 */
#include "core/session/Track.h"

namespace korvid
{

TakeIdentity identityOf (const Track& track)
{
    // A track whose probe failed gets a default-constructed identity rather than the zeros its
    // info holds.
    if (! track.error.isEmpty())
        return {};

    TakeIdentity identity;
    identity.fileBytes = track.info.fileBytes;
    identity.lengthInFrames = track.info.lengthInSamples;
    identity.sampleRate = track.info.sampleRate;
    identity.channels = track.info.numChannels;
    identity.modifiedUtcMs = track.info.modifiedUtcMs;
    return identity;
}

void setUserAssignment (Track& track, const juce::String& stemId, bool lock)
{
    track.stemId = stemId;
    // Candidates and matched keywords belong to an automatic match, so they are cleared whenever
    // the user places the track by hand.
    track.candidates.clear();
    track.matchedKeywords.clear();
    track.unassignedByUser = stemId.isEmpty();

    if (stemId.isNotEmpty())
    {
        track.confidence = Confidence::confident;
        track.source = lock ? AssignmentSource::locked : AssignmentSource::manual;
        track.reason = lock ? "Assigned and locked by the user." : "Assigned by the user.";
    }
    else
    {
        track.confidence = Confidence::unassigned;
        track.source = AssignmentSource::none;
        track.reason = "Unassigned by the user.";
    }
}

void setStemGone (Track& track)
{
    // Unlike setUserAssignment, this leaves unassignedByUser as it was, so the track's
    // unassignment is not recorded as the user's.
    track.stemId.clear();
    track.source = AssignmentSource::none;
    track.confidence = Confidence::unassigned;
    track.reason = "The stem this track was assigned to no longer exists in the schema.";
    track.matchedKeywords.clear();
    track.candidates.clear();
}

} // namespace korvid
