/*
 * Builds the Import page's table rows: each track gets a text key for the sort column, tracks are
 * stably sorted by that key, and the sorted ids are then filtered by file name. KeyContext looks
 * up stem and cue names once per sort so that every comparison works on ready-made strings. The
 * counts for the status line come from a single pass over the tracks and cues, and
 * importStatusText turns them into one line of text.
 */
#include "app/pages/import/ImportRows.h"

#include "core/model/OneLineText.h"

#include <algorithm>
#include <map>
#include <set>

namespace korvid::ui
{
    namespace
    {
        // Zero-pads on the left so that comparing the strings gives numeric order for non-negative
        // values, e.g. 9 and 10 become "0009" and "0010".
        juce::String padded (const juce::String& number, int width)
        {
            return number.paddedLeft ('0', width);
        }

        double lengthSeconds (const AudioFileInfo& info)
        {
            // A zero or negative rate gives 0 seconds instead of dividing by it.
            return info.sampleRate > 0.0 ? (double) info.lengthInSamples / info.sampleRate : 0.0;
        }

        /** The names the keys need, looked up once per rebuild instead of per comparison. */
        struct KeyContext
        {
            // emplace keeps the first name seen for a duplicated id.
            explicit KeyContext (const Session& session)
            {
                for (const auto& stem : session.getPreset().schema.stems)
                    stemNames.emplace (stem.id, stem.displayName);

                for (const auto& cue : session.getCues())
                    cueNames.emplace (cue.id, cue.name);
            }

            juce::String keyFor (const Track& track, int columnId) const
            {
                switch (columnId)
                {
                    case importColumn::cue:
                    {
                        // A cue id with no matching cue gives an empty key, which sorts first in
                        // ascending order.
                        const auto found = cueNames.find (track.cueId);
                        return found != cueNames.end() ? found->second : juce::String();
                    }
                    case importColumn::format:   return track.info.formatName;
                    // Six decimals padded to 16 characters, so 12.5 s becomes "00000012.500000"
                    // plus a leading zero.
                    case importColumn::duration: return padded (juce::String (lengthSeconds (track.info), 6), 16);
                    case importColumn::rate:     return padded (juce::String (track.info.sampleRate, 1), 12);
                    case importColumn::depth:    return padded (juce::String (track.info.bitsPerSample), 4);
                    case importColumn::channels: return padded (juce::String (track.info.numChannels), 4);
                    case importColumn::stem:
                    {
                        // An empty stem id skips the lookup. Either an empty id or an id the
                        // schema doesn't know gets unassignedSortKey.
                        const auto found = track.stemId.isEmpty() ? stemNames.end() : stemNames.find (track.stemId);
                        return found != stemNames.end() ? found->second : juce::String (unassignedSortKey);
                    }
                    case importColumn::status:   return toString (track.confidence);
                    // The file and preview columns, and any unknown id, all sort by file name.
                    default:                     return track.file.getFileName();
                }
            }

            std::map<juce::String, juce::String> stemNames;
            std::map<juce::String, juce::String> cueNames;
        };
    }

    juce::String importSortKey (const Session& session, const Track& track, int columnId)
    {
        // Builds both name maps for a single key, so sorting many tracks should go through
        // sortImportTracks instead.
        return KeyContext (session).keyFor (track, columnId);
    }

    std::vector<juce::String> sortImportTracks (const Session& session, int sortColumnId, bool sortForwards)
    {
        const KeyContext context (session);

        struct Entry
        {
            juce::String key;
            // Points into the session's track list, so it stays valid only while that list is
            // unchanged during the call.
            const Track* track;
        };

        std::vector<Entry> entries;
        entries.reserve (session.getTracks().size());

        for (const auto& track : session.getTracks())
            entries.push_back ({ context.keyFor (track, sortColumnId), &track });

        // Reversing the order still returns false for equal keys, so stable_sort keeps session
        // order among equal keys in both directions. Keys that differ only in letter case count as
        // equal.
        std::stable_sort (entries.begin(), entries.end(), [sortForwards] (const Entry& a, const Entry& b)
        {
            const int order = a.key.compareIgnoreCase (b.key);
            return sortForwards ? order < 0 : order > 0;
        });

        std::vector<juce::String> ids;
        ids.reserve (entries.size());

        for (const auto& entry : entries)
            ids.push_back (entry.track->id);

        return ids;
    }

    std::vector<juce::String> filterImportRows (const Session& session, const std::vector<juce::String>& sortedIds,
                                                const juce::String& filterText)
    {
        const auto filter = filterText.trim();

        // With no filter the ids come back unchanged, without being checked against the session.
        if (filter.isEmpty())
            return sortedIds;

        std::vector<juce::String> rows;

        // Ids whose track no longer exists are dropped. Only the file name is matched, not the
        // other columns.
        for (const auto& id : sortedIds)
            if (const auto* track = session.findTrack (id))
                if (track->file.getFileName().containsIgnoreCase (filter))
                    rows.push_back (id);

        return rows;
    }

    std::vector<juce::String> buildImportRows (const Session& session, const juce::String& filterText,
                                               int sortColumnId, bool sortForwards)
    {
        return filterImportRows (session, sortImportTracks (session, sortColumnId, sortForwards), filterText);
    }

    bool importOrderFollowsAssignments (int sortColumnId)
    {
        // Stem keys come from stemId and status keys from confidence, and assigning a track
        // changes both.
        return sortColumnId == importColumn::stem || sortColumnId == importColumn::status;
    }

    bool importOrderFollowsPreset (int sortColumnId)
    {
        // Only stem keys use names from the preset's schema.
        return sortColumnId == importColumn::stem;
    }

    ImportCounts countImportTracks (const Session& session)
    {
        ImportCounts counts;
        std::set<juce::String> cueIds;

        for (const auto& track : session.getTracks())
        {
            ++counts.tracks;
            counts.usable += track.isUsable() ? 1 : 0;
            counts.unassigned += track.stemId.isEmpty() ? 1 : 0;
            counts.ambiguous += track.confidence == Confidence::ambiguous ? 1 : 0;
            // A track's cue id counts only if it matches one of the session's cues in the loop
            // below.
            cueIds.insert (track.cueId);
        }

        for (const auto& cue : session.getCues())
            counts.cuesWithTracks += cueIds.count (cue.id) > 0 ? 1 : 0;

        return counts;
    }

    juce::String importStatusText (const ImportCounts& counts, int listedRows)
    {
        // With 12 tracks, 11 usable, 2 unassigned, none ambiguous, one cue and 12 listed, this
        // gives "12 track(s), 1 unreadable, 2 unassigned".
        auto text = juce::String (counts.tracks) + " track(s)";

        if (counts.cuesWithTracks > 1)
            text << " in " << counts.cuesWithTracks << " cues (rendered one after the other)";

        if (counts.usable != counts.tracks)
            text << ", " << (counts.tracks - counts.usable) << " unreadable";

        text << ", " << counts.unassigned << " unassigned";

        if (counts.ambiguous > 0)
            text << ", " << counts.ambiguous << " ambiguous";

        // An empty list never shows the "showing" part.
        if (counts.tracks > 0 && listedRows != counts.tracks)
            text << "   (showing " << listedRows << ")";

        return text;
    }

    juce::String projectOpeningText (const juce::File& projectFile)
    {
        return "Opening the project '" + shownOnOneLine (projectFile.getFileNameWithoutExtension()) + "'...";
    }
}
