/*
 * Assigns the session's tracks to the preset's stems: automatic matching of file names against the
 * schema, hand assignment and locking by the user, and keeping assignments consistent when the
 * preset is replaced or edited. Automatic passes go through matchAutomatically, which reuses
 * matches made during an import while the schema and matcher settings still equal the ones they
 * were made with, and otherwise matches each track through matchTrack. Each public change ends
 * with pushSnapshot and then notifyAssignmentsChanged. Most of them return early without either
 * when no track changed.
 */
#include "core/session/Session.h"

#include <set>

namespace korvid
{

void Session::applyMatchResult (Track& track, const MatchResult& result)
{
    track.stemId = result.stemId;
    track.confidence = result.confidence;
    track.reason = result.reason;
    track.matchedKeywords = result.matchedKeywords;
    track.candidates = result.candidates;
    // A match that found no stem leaves the track with source none, not automatic. The user's
    // earlier unassignment is cleared because this result replaces it.
    track.source = result.stemId.isNotEmpty() ? AssignmentSource::automatic : AssignmentSource::none;
    track.unassignedByUser = false;
}

void Session::matchTrack (Track& track, const PreparedSchema& schema) const
{
    MatchResult result;
    // Reads appliedMatcherSettings, not matcherSettings, so callers copy the settings first, as
    // matchAutomatically and updatePreset do.
    matchFileName (appliedMatcherSettings, result, schema, track.file.getFileName());
    applyMatchResult (track, result);
}

void Session::autoAssignAll()
{
    assignAutomatically (nullptr);
}

void Session::assignAutomatically (const PreparedImport* prepared)
{
    matchAutomatically (prepared);
    pushSnapshot();
    notifyAssignmentsChanged();
}

void Session::matchAutomatically (const PreparedImport* prepared)
{
    appliedMatcherSettings = matcherSettings;
    const PreparedSchema schema (preset.schema);

    // The import's matches were made away from the message thread; they hold only while
    // the schema and the settings are still the ones they were made with.
    const auto& settings = matcherSettings;
    // Every compared field must be equal. Any difference makes each track be matched again here
    // instead of using the prepared results.
    const bool matchedAhead = prepared != nullptr
                           && prepared->request.schema.matchPlurals == preset.schema.matchPlurals
                           && prepared->request.schema.stems == preset.schema.stems
                           && prepared->request.matcher.fuzzyEnabled == settings.fuzzyEnabled
                           && prepared->request.matcher.maxEditDistance == settings.maxEditDistance
                           && prepared->request.matcher.minFuzzyLength == settings.minFuzzyLength;

    // After an import the new tracks, and those the matcher placed or left without a stem,
    // are matched: a stem the user chose by hand stays, and so does a stem the user took
    // away. Asked for on its own ("Re-run"), the pass matches those too.
    const bool afterImport = prepared != nullptr;

    for (auto& track : tracks)
    {
        // Locked tracks are skipped in every pass. Manual and user-unassigned tracks are skipped
        // only after an import.
        if (track.source == AssignmentSource::locked
            || (afterImport && (track.source == AssignmentSource::manual || track.unassignedByUser)))
            continue;

        if (track.isUsable())
        {
            const MatchResult* ahead = nullptr;

            // A track whose file name has no prepared match, such as one the import did not read,
            // falls through to matchTrack.
            if (matchedAhead)
                if (const auto found = prepared->matchesByName.find (track.file.getFileName());
                    found != prepared->matchesByName.end())
                    ahead = &found->second;

            if (ahead != nullptr)
                applyMatchResult (track, *ahead);
            else
                matchTrack (track, schema);

            continue;
        }

        // An unusable track loses its stem even if it was assigned by hand, unless it was skipped
        // above. Its reason becomes its error text.
        track.stemId.clear();
        track.source = AssignmentSource::none;
        track.confidence = Confidence::unassigned;
        track.reason = track.error;
        track.unassignedByUser = false;
    }
}

void Session::assignTracks (const juce::StringArray& trackIds, const juce::String& stemId, bool lock)
{
    // An empty stemId unassigns the tracks. A non-empty id missing from the schema rejects the
    // whole call with no change and no snapshot.
    if (stemId.isNotEmpty() && preset.schema.findStem (stemId) == nullptr)
        return;

    bool anyTrack = false;

    for (const auto& trackId : trackIds)
    {
        auto* track = findTrackForEdit (trackId);

        if (track == nullptr)
            continue;

        anyTrack = true;
        setUserAssignment (*track, stemId, lock);
    }

    if (! anyTrack)
        return;

    pushSnapshot();
    notifyAssignmentsChanged();
}

void Session::setTracksLocked (const juce::StringArray& trackIds, bool locked)
{
    const auto wanted = locked ? AssignmentSource::locked : AssignmentSource::manual;
    bool changed = false;

    for (const auto& trackId : trackIds)
    {
        auto* track = findTrackForEdit (trackId);

        // Only tracks that have a stem can be locked or unlocked. Unlocking sets the source to
        // manual, not automatic.
        if (track == nullptr || track->stemId.isEmpty() || track->source == wanted)
            continue;

        track->source = wanted;
        changed = true;
    }

    if (! changed)
        return;

    pushSnapshot();
    notifyAssignmentsChanged();
}

IdSet Session::presetStemIds() const
{
    IdSet ids;

    for (const auto& stem : preset.schema.stems)
        ids.insert (stem.id);

    return ids;
}

bool Session::unassignStaleStems()
{
    bool changed = false;
    const auto stemIds = presetStemIds();

    for (auto& track : tracks)
    {
        // A stem is stale when it is non-empty and no longer an id in the preset's schema.
        if (track.stemId.isEmpty() || stemIds.count (track.stemId) > 0)
            continue;

        setStemGone (track);
        changed = true;
    }

    return changed;
}

void Session::clearStaleStemIds()
{
    // A snapshot is pushed only if at least one track was changed.
    if (! unassignStaleStems())
        return;

    pushSnapshot();
    notifyAssignmentsChanged();
}

void Session::setPreset (Preset newPreset)
{
    preset = std::move (newPreset);
    // Stale stems are cleared before listeners hear of the new preset. The full automatic pass
    // afterwards pushes its own snapshot, so one call can push two.
    clearStaleStemIds();
    notifyPresetChanged();
    autoAssignAll();
}

void Session::updatePreset (Preset editedPreset)
{
    // Taken before the preset is replaced, so the old and new matching fingerprints can be
    // compared below.
    const auto oldFingerprint = preset.schema.matchingFingerprint();

    preset = std::move (editedPreset);

    // A track the user placed by hand on a stem that is now gone must say so, not
    // quietly move to whatever the keywords pick next.
    std::set<juce::String> userTracksLosingTheirStem;
    const auto stemIds = presetStemIds();

    // Gathered before clearStaleStemIds, which passes these same tracks to setStemGone, so
    // afterwards they could no longer be told apart by their stem.
    for (const auto& track : tracks)
        if ((track.source == AssignmentSource::manual || track.source == AssignmentSource::locked)
            && track.stemId.isNotEmpty() && stemIds.count (track.stemId) == 0)
            userTracksLosingTheirStem.insert (track.id);

    clearStaleStemIds();
    notifyPresetChanged();

    // An edit that leaves the matching fingerprint unchanged re-matches nothing.
    if (preset.schema.matchingFingerprint() == oldFingerprint)
        return;

    appliedMatcherSettings = matcherSettings;
    const PreparedSchema schema (preset.schema);
    bool stemChanged = false;

    for (auto& track : tracks)
    {
        // A take the user unassigned is the user's decision too, as after an import.
        if (! track.isUsable()
            || (track.source != AssignmentSource::none && track.source != AssignmentSource::automatic)
            || track.unassignedByUser
            || userTracksLosingTheirStem.count (track.id) > 0)
            continue;

        const auto previousStem = track.stemId;
        matchTrack (track, schema);
        stemChanged = stemChanged || track.stemId != previousStem;
    }

    // A snapshot is pushed only if some stem actually moved, but listeners are notified either
    // way.
    if (stemChanged)
        pushSnapshot();

    notifyAssignmentsChanged();
}

bool Session::addRuleFromReview (const juce::String& stemId, const juce::String& keyword, juce::String& error)
{
    auto* stem = preset.schema.findStem (stemId);

    if (stem == nullptr)
    {
        error = "That stem is not part of the current schema.";
        return false;
    }

    const auto pattern = keyword.trim();

    if (pattern.isEmpty())
    {
        error = "A rule needs a keyword.";
        return false;
    }

    if ((int) stem->rules.size() >= maxRulesPerStem)
    {
        error = "This stem already has the maximum number of rules.";
        return false;
    }

    for (const auto& rule : stem->rules)
    {
        // Duplicates are compared trimmed and without regard to case, so " Horn " on an existing
        // rule rejects "horn".
        if (rule.pattern.trim().equalsIgnoreCase (pattern))
        {
            error = "'" + pattern + "' is already a rule for " + stem->displayName + ".";
            return false;
        }
    }

    KeywordRule rule;
    rule.pattern = pattern;
    // For example, "french horn" becomes a phrase rule and "horn" a token rule.
    rule.mode = pattern.containsChar (' ') ? KeywordMode::phrase : KeywordMode::token;
    rule.priority = 0;
    rule.note = "Added from the review screen.";
    stem->rules.push_back (std::move (rule));

    // Only the preset change is announced. No snapshot is pushed and no track is re-matched by
    // this method.
    error.clear();
    notifyPresetChanged();
    return true;
}

juce::StringArray Session::suggestKeywords (const juce::String& trackId) const
{
    const auto* track = findTrack (trackId);

    if (track == nullptr)
        return {};

    juce::StringArray usedWords;

    for (const auto& stem : preset.schema.stems)
        for (const auto& rule : stem.rules)
            usedWords.addArray (ruleWords (rule.pattern));

    juce::StringArray suggestions;

    for (const auto& token : tokeniseFileName (track->file.getFileName()).tokens)
    {
        // Drops tokens of two characters or fewer, all-digit tokens, words already used by any
        // rule (ignoring case) and tokens already suggested, so each suggestion appears once in
        // file-name order.
        if (token.length() <= 2 || token.containsOnly ("0123456789")
            || usedWords.contains (token, true) || suggestions.contains (token))
            continue;

        suggestions.add (token);
    }

    return suggestions;
}

} // namespace korvid
