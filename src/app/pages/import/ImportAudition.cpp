/*
 * showTrack resets the views and ranges for the chosen track, takes its waveform from the cache,
 * starts a spectrogram and may start autoplay. Playback goes through appState.preview under
 * getTrackPreviewKey, and updateTransport fills the button, playhead and time from it. The zoom
 * keeps visibleRange as fractions from 0 to 1 of the file. Each change restarts a settle timer,
 * whose expiry analyses the spectrogram for the new range. Going back to the whole file reuses the
 * saved whole-file spectrogram at once.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "core/model/Types.h"

#include <cmath>

// The audition panel: which track is shown, playing it, the transport and the zoom.
namespace korvid::ui
{
    namespace
    {
        // Range differences below this count as equal, so float drift neither restarts the timer
        // nor triggers a new analysis.
        constexpr double rangeTolerance = 0.000001;

        // Two paths name one file when the platform says so (letter case counts on Linux).
        bool samePath (const juce::String& a, const juce::String& b)
        {
            // Two empty paths match; an empty path never matches a non-empty one, and no File is
            // made of an empty text.
            if (a.isEmpty() || b.isEmpty())
                return a.isEmpty() && b.isEmpty();

            return juce::File (a) == juce::File (b);
        }

        bool isWholeFile (juce::Point<double> range)
        {
            return range.x <= 0.0 && range.y >= 1.0;
        }
    }

    double ImportPage::currentTrackSeconds() const
    {
        const auto* track = appState.session.findTrack (currentTrackId);

        // The negated test also rejects a NaN rate.
        if (track == nullptr || ! (track->info.sampleRate > 0.0))
            return 0.0;

        // Example: 441000 samples at 44100 Hz give 10 seconds.
        return (double) track->info.lengthInSamples / track->info.sampleRate;
    }

    // Example: a visible range of 0.2 to 0.6 maps view fraction 0.5 to file fraction 0.4.
    double ImportPage::fileFractionForView (double viewFraction) const
    {
        return visibleRange.x + (visibleRange.y - visibleRange.x) * viewFraction;
    }

    void ImportPage::showTrack (const juce::String& path, const juce::String& trackId)
    {
        // The same file may come back as another track (removed, then imported again): that
        // track is shown afresh, so that splitting, renaming and playing follow it.
        if (samePath (path, currentPath) && trackId == currentTrackId)
            return;

        currentPath = path;
        currentTrackId = trackId;

        const auto seconds = currentTrackSeconds();
        waveformView.setDurationSeconds (seconds);
        spectrogramView.setDurationSeconds (seconds);

        setSplitMarker (-1.0);
        visibleRange = { 0.0, 1.0 };
        analysedRange = { 0.0, 1.0 };

        waveformView.setVisibleRange (0.0, 1.0);
        waveformView.setDataRange (0.0, 1.0);
        spectrogramView.setVisibleRange (0.0, 1.0);
        spectrogramView.setDataRange (0.0, 1.0);
        wholeFileButton->setEnabled (false);
        zoomSettleTimer->stopTimer();
        ++generation;

        if (path.isEmpty())
        {
            fileNameLabel.setText ("Nothing selected", juce::dontSendNotification);
            spectrogramView.clear();
            refreshWaveform();
            return;
        }

        fileNameLabel.setText (shownFileName(), juce::dontSendNotification);
        refreshWaveform();
        startSpectrogram (path);
        showSplitState();

        if (autoplayToggle.getToggleState() && ! isShownTrackSplitting())
        {
            // The start uses the overview only if refreshWaveform found it cached; otherwise
            // autoplay starts from 0.
            const auto start = overview.lengthSeconds > 0.0 ? firstSoundFraction() * overview.lengthSeconds : 0.0;
            appState.preview.play ({ juce::File (path) }, appState.session.getPreset().exportSettings.masterSampleRate,
                                   juce::File (path).getFileName(), getTrackPreviewKey(), start, -1.0);
        }
    }

    void ImportPage::refreshWaveform()
    {
        if (currentPath.isEmpty())
        {
            overview = {};
            overviewPath.clear();
            waveformView.clear();
            waveformView.setLoading (false);
            return;
        }

        // The same path with its overview already loaded keeps what is shown.
        if (samePath (overviewPath, currentPath) && ! overview.minima.empty())
            return;

        // A cache miss leaves the overview empty and the view showing that it is loading.
        const auto* cached = appState.waveforms.request (currentPath);

        if (cached != nullptr)
        {
            overview = *cached;
            overviewPath = currentPath;
            waveformView.setOverview (overview);
            waveformView.setDataRange (0.0, 1.0);
            waveformView.setLoading (false);
            return;
        }

        overview = {};
        overviewPath.clear();
        waveformView.clear();
        waveformView.setLoading (true);
    }

    bool ImportPage::canAudition()
    {
        // A track being split has no file at its path until the split ends.
        if (currentPath.isEmpty() || isShownTrackSplitting())
            return false;

        if (! appState.preview.deviceOpen)
        {
            showWarning ("No audio output", juce::String ("Velvane")
                                                + " could not open an audio device, so auditioning is unavailable.\n\n"
                                                + appState.preview.deviceError);
            return false;
        }

        return true;
    }

    double ImportPage::firstSoundFraction() const
    {
        // Returns 0 when jumping over silence is off or no overview is loaded, so playback starts
        // at the file's beginning.
        if (! jumpSilenceToggle.getToggleState() || overview.minima.empty())
            return 0.0;

        return overview.firstSoundPosition (0.005f, 0.05);
    }

    void ImportPage::playFrom (double fileFraction)
    {
        if (! canAudition())
            return;

        // With no known length, every start is 0 seconds.
        const double length = overview.lengthSeconds > 0.0 ? overview.lengthSeconds : 0.0;
        const double start = juce::jlimit (0.0, 1.0, fileFraction) * length;
        const juce::File file (currentPath);

        appState.preview.play ({ file }, appState.session.getPreset().exportSettings.masterSampleRate,
                               file.getFileName(), getTrackPreviewKey(), start, -1.0);
        updateTransport();
    }

    void ImportPage::togglePlay()
    {
        if (! canAudition())
            return;

        auto& engine = appState.preview;

        // A press stops the audition while this track plays or loads; otherwise it plays from the
        // first sound.
        if (engine.isCurrent (getTrackPreviewKey()) && (engine.playing.load() || engine.loading.load()))
        {
            engine.stop();
            updateTransport();
            return;
        }

        playFrom (firstSoundFraction());
    }

    void ImportPage::seekFromView (double viewFraction)
    {
        const auto fileFraction = juce::jlimit (0.0, 1.0, fileFractionForView (viewFraction));
        auto& engine = appState.preview;

        // While this track plays or loads, a click moves the audition; otherwise playback starts
        // from the clicked point.
        if (currentPath.isNotEmpty() && engine.isCurrent (getTrackPreviewKey())
            && (engine.playing.load() || engine.loading.load()))
        {
            engine.seekTo (fileFraction);
            updateTransport();
            return;
        }

        playFrom (fileFraction);
    }

    void ImportPage::updateTransport()
    {
        auto& engine = appState.preview;
        const bool current = currentPath.isNotEmpty() && engine.isCurrent (getTrackPreviewKey());

        transportButton.setEnabled (currentPath.isNotEmpty() && ! isShownTrackSplitting());
        transportButton.setPlaying (current && engine.playing.load());
        transportButton.setLoading (current && engine.loading.load());

        // The play fraction is of the file and is turned into a view fraction: with a visible
        // range of 0.2 to 0.6, 0.5 becomes 0.75. A point outside the view gives -1, which hides
        // the playhead.
        const double playFraction = current ? engine.getPlayFraction() : -1.0;
        double playhead = -1.0;

        if (playFraction >= 0.0)
        {
            const double length = visibleRange.y - visibleRange.x;
            const double view = length > 0.0 ? (playFraction - visibleRange.x) / length : -1.0;
            playhead = view >= 0.0 && view <= 1.0 ? view : -1.0;
        }

        waveformView.setPlayheadFraction (playhead);
        spectrogramView.setPlayheadFraction (playhead);

        juce::String time;

        if (current && engine.getTotalSeconds() > 0.0)
            time = formatDuration (engine.getPositionSeconds()) + " / " + formatDuration (engine.getTotalSeconds());
        else if (! overview.minima.empty())
            time = formatDuration (overview.lengthSeconds);

        // The label is set only when the text differs, so polling it does not repaint it each
        // time.
        if (timeLabel.getText() != time)
            timeLabel.setText (time, juce::dontSendNotification);

        // A refused or failed audition says why next to the take's name.
        if (const auto name = shownFileName(); currentPath.isNotEmpty() && fileNameLabel.getText() != name)
            fileNameLabel.setText (name, juce::dontSendNotification);
    }

    void ImportPage::setSplitMarker (double fileFraction)
    {
        double view = -1.0;

        if (fileFraction >= 0.0)
        {
            const double length = visibleRange.y - visibleRange.x;

            if (length > 0.0)
            {
                view = (fileFraction - visibleRange.x) / length;

                if (view < 0.0 || view > 1.0)
                    view = -1.0;
            }
        }

        waveformView.setMarkerFraction (view);
        spectrogramView.setMarkerFraction (view);
    }

    //==============================================================================
    void ImportPage::zoomBy (double factor, double anchorViewFraction)
    {
        if (currentPath.isEmpty())
            return;

        const double length = visibleRange.y - visibleRange.x;
        // The file point under the anchor stays put. Example: at 0 to 1, factor 0.5 and anchor
        // 0.5, newLength is 0.5 and newStart is 0.25, giving 0.25 to 0.75.
        const double newLength = juce::jlimit (minimumVisibleLength, 1.0, length * factor);
        const double anchor = juce::jlimit (0.0, 1.0, anchorViewFraction);
        const double position = visibleRange.x + anchor * length;
        // A zero-length range has no position to keep, so the new range is centred on it;
        // setVisibleRange clamps either result.
        const double newStart = length > 0.0 ? position - newLength * (position - visibleRange.x) / length
                                             : position - newLength * 0.5;

        setVisibleRange (newStart, newStart + newLength);
    }

    void ImportPage::setVisibleRange (double start, double end)
    {
        // The length is clamped first, then the start, keeping the range inside 0 to 1: start 0.8
        // with length 0.5 becomes 0.5 to 1.0.
        const double length = juce::jlimit (minimumVisibleLength, 1.0, end - start);
        const double newStart = juce::jlimit (0.0, 1.0 - length, start);
        const double newEnd = newStart + length;

        // A change within the tolerance returns before the settle timer restarts.
        if (std::abs (newStart - visibleRange.x) < rangeTolerance && std::abs (newEnd - visibleRange.y) < rangeTolerance)
            return;

        visibleRange = { newStart, newEnd };
        wholeFileButton->setEnabled (! isWholeFile (visibleRange));
        waveformView.setVisibleRange (newStart, newEnd);
        spectrogramView.setVisibleRange (newStart, newEnd);
        updateTransport();

        // Back at the whole file with its spectrogram saved, the view restores at once, without
        // waiting for the timer.
        if (isWholeFile (visibleRange) && samePath (wholeFileSpectrogramPath, currentPath)
            && ! wholeFileSpectrogram.magnitudes.empty())
        {
            restoreWholeFileSpectrogram();
            return;
        }

        // Each change restarts the timer, so analysis waits until zooming has paused for
        // zoomSettleMs.
        zoomSettleTimer->startTimer (zoomSettleMs);
    }

    void ImportPage::restoreWholeFileSpectrogram()
    {
        analysedRange = { 0.0, 1.0 };
        ++generation;
        // Analyses still pending for a zoomed range are cancelled.
        spectrogramPool.cancelAll();

        spectrogramView.setSpectrogram (wholeFileSpectrogram);
        spectrogramView.setDataRange (0.0, 1.0);
        spectrogramView.setAnalysing (false);

        if (const auto* cached = appState.waveforms.request (currentPath); cached != nullptr && ! cached->minima.empty())
        {
            waveformView.setOverview (*cached);
            waveformView.setDataRange (0.0, 1.0);
            waveformView.setLoading (false);
        }

        zoomSettleTimer->stopTimer();
    }

    bool ImportPage::isZoomSettling() const
    {
        return zoomSettleTimer->isTimerRunning();
    }

    void ImportPage::zoomSettled()
    {
        if (currentPath.isEmpty())
            return;

        // A range already analysed is not analysed again.
        if (std::abs (analysedRange.x - visibleRange.x) < rangeTolerance
            && std::abs (analysedRange.y - visibleRange.y) < rangeTolerance)
            return;

        analysedRange = visibleRange;
        startSpectrogram (currentPath);
    }

    void ImportPage::ZoomSettleTimer::timerCallback()
    {
        // The timer fires once per settle; the next zoom change starts it again.
        stopTimer();
        page.zoomSettled();
    }
}
