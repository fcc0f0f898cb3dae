/*
 * Prepares and plays silence-gated versions of takes for auditioning on the export page. A worker
 * job reads the source, gates it, and writes a float WAV into a private cache folder under a name
 * built from the source path, the gate settings, the rate and the file's size and modification
 * time. It then posts to the message thread, where only the newest pending request plays. Every
 * path written is kept in cachedAuditions so that stopAuditions can delete it, and
 * removeOlderAuditions clears other versions of the same source. wireResultLists connects the
 * gated list and cue table to these methods and to the session.
 */
#include "app/pages/export/ExportAudition.h"

#include "app/AppState.h"
#include "app/pages/export/CueResultList.h"
#include "app/pages/export/ExportContent.h"
#include "app/pages/export/ExportRenderBar.h"
#include "app/pages/export/GatedTrackList.h"
#include "core/audio/AudioReading.h"
#include "core/audio/SilenceGate.h"
#include "core/codec/JuceFileEncoder.h"
#include "core/model/CodecCapabilities.h"
#include "core/platform/DiskNames.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/PrivateFolders.h"
#include "core/model/PathGuards.h"

namespace korvid::ui
{
    namespace
    {
        // Upper bound on frames read from one source for a cleaned version, handed to
        // readAudioFileForRender.
        constexpr juce::int64 maxAuditionFrames = 1000000000;
        // Milliseconds stopAuditions waits for the audition pool to go idle before deleting files.
        constexpr int auditionStopMs = 2000;

        constexpr int sourceHashDigits = 16;   // a 64-bit hash, unsigned, in hexadecimal

        // Identifies playback of this source in the preview whichever cached file is playing, so
        // isCurrent matches a row by its source path.
        juce::String cleanupKey (const juce::File& source)
        {
            return "cleanup:" + source.getFullPathName();
        }
    }

    // Always sixteen hex digits plus a dash, seventeen characters: a hash of 0xab becomes fourteen
    // zeros, "ab", then "-". removeOlderAuditions matches on exactly this length.
    juce::String cleanedPreviewPrefix (const juce::File& source)
    {
        // Unsigned and of one width: no prefix is a sign or the start of another source's.
        const auto hash = (juce::uint64) source.getFullPathName().hashCode64();
        return juce::String::toHexString (hash).paddedLeft ('0', sourceHashDigits) + "-";
    }

    // Any change to a gate setting, the rate, or the source's size or modification time gives a
    // different settings string and so a different eight-digit suffix, which makes a stale cached
    // file miss rather than play.
    juce::String cleanedPreviewName (const juce::File& source, const SilenceGateSettings& gate, double rate)
    {
        const auto settings = juce::String (gate.thresholdDb, 2) + "_" + juce::String (gate.minimumSeconds, 3) + "_"
                            + juce::String (gate.fadeOutSeconds, 3) + "_" + juce::String (gate.fadeInSeconds, 3) + "_"
                            + juce::String (gate.floorDb, 2) + "_" + (gate.enabled ? "on" : "off") + "_"
                            + juce::String (rate, 1) + "_" + juce::String (source.getSize()) + "_"
                            + juce::String (source.getLastModificationTime().toMilliseconds());

        return cleanedPreviewPrefix (source) + juce::String::toHexString ((juce::uint32) settings.hashCode()).paddedLeft ('0', 8)
             + ".wav";
    }

    // Shared by every source; files are told apart by their hash prefix.
    juce::File cleanedPreviewFolder()
    {
        return privateBaseFolder (AppState::applicationName).getChildFile ("cleanup-preview");
    }

    //==============================================================================
    ExportPage::CleanedAuditionJob::CleanedAuditionJob (juce::Component::SafePointer<ExportPage> owner, Order toRender)
        : page (owner), order (std::move (toRender))
    {
    }

    // Returns false with error set on a failed read, folder or encode; after a cancel it may
    // return false without an error message.
    bool ExportPage::CleanedAuditionJob::render (const Order& order, juce::String& error, const CancelTest& shouldCancel)
    {
        juce::AudioBuffer<double> buffer;

        if (! readAudioFileForRender (order.source, order.rate, buffer, error, maxAuditionFrames, shouldCancel))
            return false;

        gateSilence (buffer, order.rate, order.gate, shouldCancel);

        // Cancellation is checked before the folder is made, so a stopped job creates nothing on
        // disk.
        if (isCancelled (shouldCancel) || ! preparePrivateFolder (order.cached.getParentDirectory(), error))
            return false;

        EncoderSettings settings;
        settings.codec = Codec::wav;
        settings.sampleFormat = SampleFormat::float32;
        settings.sampleRate = order.rate;
        settings.channels = buffer.getNumChannels();
        settings.mp3Bitrate = 320;
        settings.dither = Dither::none;
        settings.ditherSeed = 1;

        JuceFileEncoder encoder (Codec::wav);
        return encoder.encode (buffer, order.cached, settings, error, shouldCancel);
    }

    // Runs on the audition pool's worker; its result reaches the page only through the posted
    // call.
    void ExportPage::CleanedAuditionJob::run (const WorkerPool::StopTest& shouldStop)
    {
        juce::String error;
        const bool written = render (order, error, shouldStop);

        // A job asked to stop posts nothing: its page is going or no longer wants it, and may
        // have stopped waiting for it before the disk let it finish.
        if (shouldStop())
        {
            // The page may already have deleted its list of files, so a stopped job removes its
            // own output.
            if (written)
                order.cached.deleteFile();

            return;
        }

        // The SafePointer turns the call into nothing if the page was destroyed before the message
        // arrived.
        postToMessageThread ([owner = page, id = order.id, cached = order.cached, name = order.name,
                              written, error]
        {
            if (auto* target = owner.getComponent())
                target->cleanedAuditionFinished (id, cached, name, written, error);
        });
    }

    //==============================================================================
    void ExportPage::wireResultLists()
    {
        auto& list = *content->gatedList;
        auto& bar = *renderBar;

        // In and out use reciprocal factors, so one press of each returns to the same span.
        bar.zoomInButton.onClick = [this] { content->gatedList->zoomBy (0.6); };
        bar.zoomOutButton.onClick = [this] { content->gatedList->zoomBy (1.0 / 0.6); };
        bar.wholeTakeButton.onClick = [this] { content->gatedList->resetView(); };
        bar.tallerButton.onClick = [this] { content->gatedList->changeRowHeight (true); };
        bar.shorterButton.onClick = [this] { content->gatedList->changeRowHeight (false); };

        // Remembered first so the play/stop toggle can replay this take later.
        list.onAudition = [this] (const GatedTrackList::Row& row, double seconds)
        {
            if (! row.file.existsAsFile())
                return;

            rememberAudition (row.file, row.fileName, seconds);
            auditionGated (row.file, row.fileName, seconds, true);
        };

        // While this row's source is current and playing or loading, a click seeks instead of
        // restarting. For example, 30 s into a 120 s take seeks to 0.25, clamped to 0..1.
        list.onSeekOrAudition = [this] (const GatedTrackList::Row& row, double seconds)
        {
            if (! row.file.existsAsFile() || row.lengthSeconds <= 0.0)
                return;

            auto& preview = appState.preview;

            if (preview.isCurrent (cleanupKey (row.file)) && (preview.playing.load() || preview.loading.load()))
            {
                preview.seekTo (juce::jlimit (0.0, 1.0, seconds / row.lengthSeconds));
                return;
            }

            rememberAudition (row.file, row.fileName, seconds);
            auditionGated (row.file, row.fileName, seconds, false);
        };

        list.isPlaying = [this] (const GatedTrackList::Row& row) { return appState.preview.isCurrent (cleanupKey (row.file)); };

        // -1 tells the list that this row has no playhead.
        list.playFraction = [this] (const GatedTrackList::Row& row)
        {
            return appState.preview.isCurrent (cleanupKey (row.file)) ? appState.preview.getPlayFraction() : -1.0;
        };

        list.onToggle = [this] { toggleAudition(); };

        auto& table = *content->cueTable;

        // The list is renamed only after the session accepts the name, and the refusal is returned
        // to the table.
        table.onRename = [this] (juce::String cueId, juce::String name)
        {
            if (! appState.session.renameCue (cueId, name))
                return false;

            content->gatedList->renameCue (cueId, name);
            return true;
        };

        table.onIncludedChanged = [this] (juce::String cueId, bool included) { appState.session.setCueIncluded (cueId, included); };
        table.onTrimChanged = [this] (juce::String cueId, double seconds) { appState.session.setCueTrimStart (cueId, seconds); };
    }

    void ExportPage::rememberAudition (const juce::File& file, const juce::String& name, double seconds)
    {
        lastAuditionFile = file;
        lastAuditionName = name;
        lastAuditionSeconds = seconds;
    }

    // Uses the same rate rule as auditionGated, so the name looked up matches the one the job
    // writes.
    juce::File ExportPage::cleanedPreviewFile (const juce::File& source) const
    {
        const auto& settings = appState.session.getPreset().exportSettings;
        return fileInFolder (cleanedPreviewFolder(), cleanedPreviewName (source, settings.silenceGate,
                                                                        nearestSupportedSampleRate (Codec::wav, settings.masterSampleRate)));
    }

    // toggle is true for a play-button press, which stops a playing file or withdraws a pending
    // render; false always starts or repositions.
    void ExportPage::auditionGated (const juce::File& source, const juce::String& name, double seconds, bool toggle)
    {
        auto& preview = appState.preview;

        if (! preview.deviceOpen)
        {
            showWarning ("No audio output", juce::String ("Velvane")
                                                + " could not open an audio device, so auditioning is unavailable.\n\n"
                                                + preview.deviceError);
            return;
        }

        const auto& settings = appState.session.getPreset().exportSettings;

        // At the project rate, or the nearest one a WAV file stores when the project's is not.
        const double rate = nearestSupportedSampleRate (Codec::wav, settings.masterSampleRate);
        const auto key = cleanupKey (source);
        const auto cached = cleanedPreviewFile (source);

        // A cached version plays at once, starting at seconds, with no worker involved.
        if (cached.existsAsFile())
        {
            if (toggle)
                preview.playOrStop ({ cached }, rate, name, key, seconds, seconds);
            else
                preview.play ({ cached }, rate, name, key, seconds, seconds);

            // Kept so removeOlderAuditions does not delete the file being heard.
            playingAudition = cached;

            content->gatedList->repaint();
            return;
        }

        // The same render is under way: a press of its play button takes the request back,
        // anything else only moves where it starts. It is never queued twice.
        if (pendingAudition.id != 0 && pendingAudition.cached == cached)
        {
            if (toggle)
                withdrawPendingAudition();
            else
                pendingAudition.seconds = seconds;

            return;
        }

        // Created on first need, so a page that never auditions has no worker.
        if (auditionPool == nullptr)
            auditionPool = std::make_unique<WorkerPool> ("Velvane cleaned audition");

        CleanedAuditionJob::Order order;
        // Ids start at 1, so an id of 0 in pendingAudition means nothing is pending.
        order.id = ++auditionRequests;
        order.source = source;
        order.cached = cached;
        order.name = name;
        order.rate = rate;
        order.gate = settings.silenceGate;

        pendingAudition = { order.id, cached, name, key, seconds, rate };
        // Recorded before the job runs, so stopAuditions deletes the file even if it is written
        // after the page stops waiting.
        cachedAuditions.addIfNotAlreadyThere (cached.getFullPathName());   // the page's to remove, ready or not
        setStatusLine ("Preparing " + name + " ...", true);
        auto job = std::make_shared<CleanedAuditionJob> (juce::Component::SafePointer<ExportPage> (this), order);
        // When the pool refuses the job, nothing stays pending and the status line gives the
        // pool's reason.
        if (! auditionPool->add ([job] (const WorkerPool::StopTest& shouldStop) { job->run (shouldStop); }))
        {
            pendingAudition = {};
            setStatusLine ("Could not prepare " + name + ": " + auditionPool->whyRefused(), true);
        }
    }

    void ExportPage::withdrawPendingAudition()
    {
        pendingAudition = {};
        setStatusLine ({}, false);
    }

    // Runs on the message thread for every finished job, including ones that were superseded or
    // withdrawn.
    void ExportPage::cleanedAuditionFinished (int id, const juce::File& cached, const juce::String& name, bool written,
                                              const juce::String& error)
    {
        // Even an unwanted result is recorded and triggers cleanup, so it never outlives the page.
        if (written)
        {
            cachedAuditions.addIfNotAlreadyThere (cached.getFullPathName());
            removeOlderAuditions (cached);
        }

        // Only the latest request may play, and only while it has not been taken back.
        if (id != pendingAudition.id)
            return;

        // Copied before clearing, because play needs the rate, key and start position of the
        // request.
        const auto request = pendingAudition;
        pendingAudition = {};

        if (! written)
        {
            setStatusLine ("Could not prepare " + name + ": " + error, true);
            return;
        }

        setStatusLine ({}, false);
        appState.preview.play ({ cached }, request.rate, request.name, request.key, request.seconds, request.seconds);
        playingAudition = cached;
        content->gatedList->repaint();
    }

    // Deletes every other file in the cache folder whose first seventeen characters match, i.e.
    // versions of this source made with other settings.
    void ExportPage::removeOlderAuditions (const juce::File& newest)
    {
        // Older versions of the same source only: they share its whole fixed-width prefix.
        const auto prefix = newest.getFileName().substring (0, sourceHashDigits + 1);
        const auto& preview = appState.preview;
        // Read once, before the loop, so every file in the folder is judged against the same
        // playing state.
        const bool somethingPlays = preview.playing.load() || preview.loading.load();

        for (const auto& file : listFolder (newest.getParentDirectory()).files)
        {
            // The one playing stays until something newer plays.
            if (file == newest || ! file.getFileName().startsWith (prefix) || (somethingPlays && file == playingAudition))
                continue;

            file.deleteFile();
            cachedAuditions.removeString (file.getFullPathName());
        }
    }

    // Priority: withdraw a pending render, else stop playback, else replay the last audition, else
    // start the first visible row.
    void ExportPage::toggleAudition()
    {
        auto& preview = appState.preview;

        // A stop takes back a cleaned version still being prepared.
        if (pendingAudition.id != 0)
        {
            withdrawPendingAudition();
            content->gatedList->repaint();
            return;
        }

        if (preview.playing.load() || preview.loading.load())
        {
            preview.stop();
            content->gatedList->repaint();
            return;
        }

        if (lastAuditionFile.existsAsFile())
        {
            auditionGated (lastAuditionFile, lastAuditionName, lastAuditionSeconds, false);
            content->gatedList->repaint();
            return;
        }

        auto& list = *content->gatedList;

        if (! list.isVisible() || ! list.onAudition)
            return;

        // Rows of collapsed cues are skipped; the first remaining row starts at its own play
        // start.
        for (size_t i = 0; i < list.getRows().size(); ++i)
        {
            if (list.getCollapsedCues().contains (list.getRows()[i].cueName))
                continue;

            const auto row = list.getRows()[i];
            list.onAudition (row, GatedTrackList::playStartSeconds (row));
            return;
        }
    }

    bool ExportPage::jumpGatedAudition (bool forward)
    {
        return content->gatedList->isVisible() && content->gatedList->jumpPlaying (forward);
    }

    // Clearing pendingAudition first means any job that still finishes no longer matches and will
    // not start playback.
    void ExportPage::stopAuditions()
    {
        pendingAudition = {};

        // A job stops within a block; one that waits for the disk longer is left to end on its
        // own, and removes what it wrote itself.
        if (auditionPool != nullptr)
        {
            // Jobs see shouldStop and delete what they wrote; the wait is capped at
            // auditionStopMs.
            auditionPool->cancelAll();
            auditionPool->waitUntilIdle (auditionStopMs);
        }

        // The cleaned versions this page wrote go with it.
        for (const auto& path : cachedAuditions)
            juce::File (path).deleteFile();

        cachedAuditions.clear();
    }
}
