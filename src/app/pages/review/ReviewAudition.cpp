/*
 * Builds and starts auditions on the Review page and keeps the player, buttons and label in step
 * with the shared preview engine in appState. A selection or a mix becomes an Audition made of
 * files, a label and a key ("track:..." or "mix:cue:mix"). startAudition hands that Audition to
 * the engine. The key is how updatePlayer, isAuditioning and seekFromPlayer later recognise what
 * the engine is playing. updatePlayer chooses between the selected track's cached waveform and the
 * engine's loaded window, and uses shownTrackPath and playerOverviewKey to avoid reloading a view
 * that has not changed. In the mix chooser, item 1 is the full mix and item i + 2 is submix i.
 */
#include "app/pages/review/ReviewPage.h"

#include "app/AppState.h"
#include "core/model/Types.h"

#include <map>

// Auditions: the selection ("Track"), a cue's full or alternative mix ("Mix"), the waveform
// player and the position label. The engine reads and sums on its own thread; the page only
// starts, stops and mirrors it.
namespace korvid::ui
{
    ReviewPage::Audition ReviewPage::selectionAudition() const
    {
        const auto ids = selectedTrackIds();

        // One lookup table rather than a search of the session per selected id.
        std::map<juce::String, const Track*> tracksById;

        // The table is filled only when something is selected.
        if (! ids.isEmpty())
            for (const auto& track : appState.session.getTracks())
                tracksById.emplace (track.id, &track);

        Audition audition;
        audition.key = selectionKey (ids);

        for (const auto& id : ids)
        {
            const auto found = tracksById.find (id);

            // An id with no track in the session adds no file, but it still counts in the key and
            // in the label.
            if (found == tracksById.end())
                continue;

            audition.files.add (found->second->file);

            // The label is the file name of the first track found. For example, three ids give
            // "a.wav + 2 more".
            if (audition.label.isEmpty())
                audition.label = found->second->file.getFileName();
        }

        // Ids are counted, not the files found.
        if (ids.size() > 1)
            audition.label << " + " << (ids.size() - 1) << " more";

        return audition;
    }

    ReviewPage::Audition ReviewPage::mixAudition() const
    {
        Audition audition;
        audition.files = mixTrackFiles();
        audition.key = mixKey();
        audition.label = "Full mix";

        if (const auto* mix = findChosenMix())
            audition.label = mix->name;

        // The label is the mix name ("Full mix" without a chosen mix), prefixed by the cue name
        // when the cue exists. For example: "Cue 1 - Strings (4 tracks)".
        if (const auto* cue = appState.session.findCue (cueId))
            audition.label = cue->name + " - " + audition.label;

        audition.label << " (" << audition.files.size() << " tracks)";
        return audition;
    }

    void ReviewPage::auditionSelection (std::optional<double> startFraction)
    {
        const auto audition = selectionAudition();
        startAudition (audition.files, audition.label, audition.key, startFraction);
    }

    void ReviewPage::auditionTrack (const juce::String& trackId)
    {
        if (const auto* track = appState.session.findTrack (trackId))
            startAudition ({ track->file }, track->file.getFileName(), "track:" + trackId, std::nullopt);
    }

    void ReviewPage::auditionMix()
    {
        const auto audition = mixAudition();
        startAudition (audition.files, audition.label, audition.key, std::nullopt);
    }

    juce::String ReviewPage::selectionKey (const juce::StringArray& selectedIds)
    {
        // Ids are joined in the order given: "a" and "b" give "track:a+b". An empty selection
        // gives "track:none", which still differs from every mix key.
        return selectedIds.isEmpty() ? juce::String ("track:none") : "track:" + selectedIds.joinIntoString ("+");
    }

    juce::String ReviewPage::selectionKey() const
    {
        return selectionKey (selectedTrackIds());
    }

    juce::String ReviewPage::mixKey() const
    {
        // Either part may be empty: no cue and the full mix give "mix::".
        return "mix:" + cueId + ":" + mixId;
    }

    const Submix* ReviewPage::findChosenMix() const
    {
        // An empty mixId means the full mix, which has no Submix.
        return mixId.isEmpty() ? nullptr : appState.session.getPreset().schema.findSubmix (mixId);
    }

    juce::Array<juce::File> ReviewPage::mixTrackFiles() const
    {
        const auto& tracks = appState.session.getTracks();
        auto heardCueId = cueId;

        // Without a chosen cue only a session of one cue has a mix: cues are never summed.
        if (heardCueId.isEmpty())
        {
            if (tracks.empty())
                return {};

            // The first track's cue is taken. A single track from any other cue means there is no
            // mix, and the result is empty.
            heardCueId = tracks.front().cueId;

            for (const auto& track : tracks)
                if (track.cueId != heardCueId)
                    return {};
        }

        // An alternative mix is heard as this cue renders it: with the cue's own members
        // when it has them.
        const auto* mix = findChosenMix();
        juce::StringArray members;

        if (mix != nullptr)
        {
            const auto* cue = appState.session.findCue (heardCueId);
            // The cue's own members for this submix are used when the cue exists. Otherwise the
            // submix's default stems are used.
            members = cue != nullptr ? cue->stemsForSubmix (*mix) : mix->stems;
        }

        juce::Array<juce::File> files;

        // Only usable tracks of the heard cue that have a stem are kept. With a chosen mix, the
        // stem must also be one of its members.
        for (const auto& track : tracks)
            if (track.cueId == heardCueId && track.isUsable() && track.stemId.isNotEmpty()
                && (mix == nullptr || members.contains (track.stemId)))
                files.add (track.file);

        return files;
    }

    void ReviewPage::startAudition (const juce::Array<juce::File>& files, const juce::String& label,
                                    const juce::String& key, std::optional<double> startFraction)
    {
        auto& engine = appState.preview;

        // Nothing to play, nothing to say: the space key with nothing selected stays quiet.
        if (files.isEmpty())
            return;

        // The device is checked before any position is worked out. The message carries the
        // engine's own error text.
        if (! engine.deviceOpen)
        {
            showMessage (juce::MessageBoxIconType::WarningIcon, "No audio output",
                         juce::String (AppState::applicationName)
                             + " could not open an audio device, so auditioning is unavailable.\n\n"
                             + engine.deviceError);
            return;
        }

        // The start is read from what the player shows; a cleared player shows nothing, so the
        // audition starts at the top rather than at a point of a waveform no longer in view.
        double startSeconds = 0.0;

        // For example, a fraction of 0.25 of an 8 s overview starts at 2 s. Without a fraction,
        // the start comes from the overview's firstSoundPosition.
        if (player.holdsOverview() && ! playerOverview.minima.empty() && playerOverview.lengthSeconds > 0.0)
        {
            const auto fraction = startFraction.has_value() ? juce::jlimit (0.0, 1.0, *startFraction)
                                                            : playerOverview.firstSoundPosition (0.005f, 0.05);
            startSeconds = fraction * playerOverview.lengthSeconds;
        }

        const auto rate = appState.session.getPreset().exportSettings.masterSampleRate;

        // A seek from the player always plays. The buttons go through playOrStop, so pressing a
        // button again on the current audition stops it.
        if (startFraction.has_value())
            engine.play (files, rate, label, key, startSeconds, -1.0);
        else
            engine.playOrStop (files, rate, label, key, startSeconds, -1.0);

        // The player and buttons are refreshed at once rather than waiting for the next update.
        updatePlayer();
    }

    bool ReviewPage::isAuditioning() const
    {
        auto& engine = appState.preview;

        // Only keys of this page count, so an audition the engine plays for any other key is not
        // treated as one here.
        if (! engine.playing.load() && ! engine.loading.load())
            return false;

        const auto key = engine.getCurrentKey();
        return key.startsWith ("track:") || key.startsWith ("mix:");
    }

    //==============================================================================
    void ReviewPage::updatePlayer()
    {
        updatePlayer (selectedTrackIds());
    }

    void ReviewPage::updatePlayer (const juce::StringArray& selectedIds)
    {
        auto& engine = appState.preview;
        const bool playing = engine.playing.load();
        const bool loading = engine.loading.load();

        // Each button shows playing or loading only while the engine's current key matches its own
        // key.
        const bool selectionCurrent = engine.isCurrent (selectionKey (selectedIds));
        trackButton.setPlaying (selectionCurrent && playing);
        trackButton.setLoading (selectionCurrent && loading);

        const bool mixCurrent = engine.isCurrent (mixKey());
        mixButton.setPlaying (mixCurrent && playing);
        mixButton.setLoading (mixCurrent && loading);

        const bool auditioning = isAuditioning();
        const bool auditioningMix = auditioning && engine.getCurrentKey().startsWith ("mix:");

        // With exactly one track selected and no mix sounding, the player shows that track's whole
        // file. The playhead follows the engine only when that selection is the current audition.
        if (selectedIds.size() == 1 && ! auditioningMix)
        {
            showTrackWaveform (selectedIds[0]);
            playerOverviewKey.clear();
            player.setPlayheadFraction (selectionCurrent ? engine.getPlayFraction() : -1.0);
            return;
        }

        if (auditioning)
        {
            // Clearing the path makes a later showTrackWaveform reload the file, and tells
            // seekFromPlayer that the player now shows the engine's window.
            shownTrackPath.clear();

            // A window is known by its audio and where it starts: a seek may load another.
            const auto overviewKey = engine.getOverviewKey();
            // For example, key "mix:c1:" with a window starting at 12.5 s gives "mix:c1:@12.500".
            // The overview is fetched again only when this identity changes.
            const auto identity = overviewKey + "@" + juce::String (engine.getWindow().startSeconds, 3);

            if (overviewKey.isNotEmpty() && identity != playerOverviewKey)
            {
                playerOverviewKey = identity;
                playerOverview = engine.getOverview();

                // An empty overview clears the player rather than drawing nothing over an old
                // waveform.
                if (playerOverview.minima.empty())
                    player.clear();
                else
                    player.setOverview (playerOverview);
            }

            if (loading)
            {
                player.setLoadingText (auditioningMix ? "Preparing the mix" : "Preparing");
                player.setProgress (engine.progress.load());
            }

            player.setLoading (loading);
            // In window mode, the playhead is the position within the loaded buffer, not within
            // the whole file.
            player.setPlayheadFraction (engine.getBufferFraction());
            return;
        }

        // When idle, the player shows the single selected track, or clears itself for any other
        // selection.
        player.setPlayheadFraction (-1.0);
        playerOverviewKey.clear();
        showTrackWaveform (selectedIds.size() == 1 ? selectedIds[0] : juce::String());
    }

    void ReviewPage::showTrackWaveform()
    {
        showTrackWaveform (singleSelectedTrackId());
    }

    void ReviewPage::showTrackWaveform (const juce::String& onlySelectedTrackId)
    {
        const auto* track = onlySelectedTrackId.isEmpty() ? nullptr : appState.session.findTrack (onlySelectedTrackId);

        if (track == nullptr || ! track->isUsable())
        {
            shownTrackPath.clear();
            player.clear();
            player.setLoading (false);
            return;
        }

        const auto path = track->file.getFullPathName();

        // The same file is already on show, so it is not requested again.
        if (path == shownTrackPath)
            return;

        // A cached overview is shown at once. Clearing playerOverviewKey makes the next audition
        // window load fresh.
        if (const auto* cached = appState.waveforms.request (path))
        {
            shownTrackPath = path;
            playerOverview = *cached;
            player.setOverview (playerOverview);
            player.setLoading (false);
            playerOverviewKey.clear();
            return;
        }

        // Queued by the request; the cache's notification comes back here. Meanwhile the
        // player says it reads the track, not what an audition before it was doing.
        shownTrackPath.clear();
        player.clear();
        player.setLoadingText (WaveformView::readingText);
        player.setProgress (-1.0);
        player.setLoading (true);
    }

    juce::String ReviewPage::singleSelectedTrackId() const
    {
        // Stops at the second id: a selection change of thousands of rows asks this per row.
        juce::String found;

        // A selected group counts every track row under it, whether or not the rows themselves are
        // selected.
        for (int g = 0; g < root->getNumSubItems(); ++g)
        {
            const auto* group = root->getSubItem (g);
            const bool wholeGroup = group->isSelected();

            for (int r = 0; r < group->getNumSubItems(); ++r)
            {
                if (const auto* row = dynamic_cast<const TrackNode*> (group->getSubItem (r));
                    row != nullptr && (wholeGroup || row->isSelected()))
                {
                    // A second match means no single track, so the scan stops at once.
                    if (found.isNotEmpty())
                        return {};

                    found = row->trackId;
                }
            }
        }

        return found;
    }

    void ReviewPage::seekFromPlayer (double fraction)
    {
        auto& engine = appState.preview;
        const bool playing = engine.playing.load();
        // "Sounding" means the selection is the current audition and is either playing or loading.
        const bool sounding = engine.isCurrent (selectionKey()) && (playing || engine.loading.load());

        // The fraction is taken over the whole file. The engine seeks when the selection already
        // sounds; otherwise the audition starts from that point.
        if (shownTrackPath.isNotEmpty())
        {
            // The player shows the selected track's whole file.
            if (sounding)
            {
                engine.seekTo (fraction);
                updatePlayer();
            }
            else
            {
                auditionSelection (fraction);
            }

            return;
        }

        // The player shows the engine's loaded window, or nothing.
        if ((sounding || engine.getCurrentKey().startsWith ("mix:")) && playing)
        {
            engine.seekInWindow (fraction);
            updatePlayer();
        }
        else
        {
            auditionSelection (fraction);
        }
    }

    void ReviewPage::updateAuditionLabel()
    {
        auto& engine = appState.preview;
        juce::String text;
        bool saysWhy = false;

        if (isAuditioning())
        {
            if (engine.playing.load() && engine.getTotalSeconds() > 0.0)
                text = formatDuration (engine.getPositionSeconds()) + " / " + formatDuration (engine.getTotalSeconds());
            else
                text = engine.getStatus();
        }
        else if (const auto key = engine.getCurrentKey(); key.startsWith ("track:") || key.startsWith ("mix:"))
        {
            // A refused or failed audition says why.
            text = engine.getFailure (key);
            saysWhy = text.isNotEmpty();
        }

        // Nothing changes, so the label is not set again and no layout pass runs.
        if (auditionLabel.getText() == text && auditionLabelSaysWhy == saysWhy)
            return;

        // A relayout happens when the label starts or stops giving a reason, since either case
        // changes the space it needs.
        const bool relayout = saysWhy || auditionLabelSaysWhy;
        auditionLabel.setText (text, juce::dontSendNotification);
        auditionLabel.setTooltip (saysWhy ? text : juce::String());
        auditionLabelSaysWhy = saysWhy;

        if (relayout)
            layoutAudition();
    }

    //==============================================================================
    void ReviewPage::refreshMixChooser()
    {
        juce::StringArray ids, names;

        for (const auto& mix : appState.session.getPreset().schema.submixes)
        {
            ids.add (mix.id);
            names.add (mix.name);
        }

        // Equal names are not enough: a mix made again under its old name is another mix.
        if (mixBox.getNumItems() == 0 || names != mixBoxTexts || ids != mixBoxIds)
        {
            mixBox.clear (juce::dontSendNotification);
            mixBox.addItem ("Full mix", 1);

            for (int i = 0; i < names.size(); ++i)
                mixBox.addItem (names[i], i + 2);

            mixBoxIds = ids;
            mixBoxTexts = names;
        }

        // A chosen mix that no longer exists falls back to the full mix.
        if (mixId.isNotEmpty() && ! mixBoxIds.contains (mixId))
            mixId.clear();

        // For example, the mix at index 2 is item 4, and the full mix is item 1.
        const int itemId = mixId.isEmpty() ? 1 : mixBoxIds.indexOf (mixId) + 2;

        if (mixBox.getSelectedId() != itemId)
            mixBox.setSelectedId (itemId, juce::dontSendNotification);
    }

    void ReviewPage::mixBoxChanged()
    {
        // Item 1 gives -1, which is out of range and therefore means the full mix. Item 4 gives
        // index 2.
        const int position = mixBox.getSelectedId() - 2;
        mixId = juce::isPositiveAndBelow (position, mixBoxIds.size()) ? mixBoxIds[position] : juce::String();

        // Changing the mix stops whatever the engine is playing.
        appState.preview.stop();
        updateStatusLine();
    }
}
