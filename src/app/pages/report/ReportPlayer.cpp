/*
 * The player half of the report page: it shows one delivered file in the waveform and spectrogram
 * views, plays and seeks it through the application's preview engine, and keeps the transport in
 * step. The shown file is tracked by its path, and the engine knows this page's playback by the
 * key previewKey builds from that path, so every check of what is playing compares against it.
 * Spectrograms run one at a time on the page's pool. Each request raises a generation counter, and
 * applySpectrogram drops any answer whose generation is no longer the latest, so a late job cannot
 * overwrite a newer file's picture.
 */
#include "app/pages/report/ReportPage.h"

#include "app/AppState.h"
#include "core/model/Types.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/ReadsInFlight.h"
#include "core/report/FileKind.h"

// The player under the delivered-files table: showing a file, playing, seeking, the
// transport, and the spectrogram job.
namespace korvid::ui
{
    void ReportPage::showDeliveredFile (int row, bool autoplay, double startFraction)
    {
        // rowAt gives null outside the rows, so an out-of-range row or -1 returns here with
        // nothing changed.
        const auto* target = deliveryTable->rowAt (row);

        if (target == nullptr)
            return;

        // The row is selected before the path check, so a row without a file is still highlighted.
        deliveryTable->selectOnly (row);

        // For a row with no written file, playback stops and both views clear. stopSpectrogram
        // raises the generation, so an analysis of the previous file still under way is dropped.
        if (target->path.isEmpty())
        {
            shownRow = -1;
            shownPath.clear();
            appState.preview.stop();
            waveformView.clear();
            stopSpectrogram();
            spectrogramView.clear();
            fileCaption.setText (target->fileName + "   (nothing was written)", juce::dontSendNotification);
            updateTransport();
            return;
        }

        shownRow = row;
        shownPath = target->path;

        // The stored kind number is cast to FileKind to pick the waveform's colour.
        waveformView.setWaveformColour (juce::Colour (fileKindColours (static_cast<FileKind> (target->kind)).top));
        waveformView.setDurationSeconds (target->lengthSeconds);
        spectrogramView.setDurationSeconds (target->lengthSeconds);

        // An overview without minima clears the view, so the previous file's waveform does not
        // stay drawn.
        if (target->overview.minima.empty())
            waveformView.clear();
        else
            waveformView.setOverview (target->overview);

        fileCaption.setText (target->fileName, juce::dontSendNotification);
        const juce::File file (target->path);

        // The file may have gone since the report was written. The report's waveform stays, but no
        // analysis or playback is attempted.
        if (! file.existsAsFile())
        {
            fileCaption.setText (target->fileName + "   (no longer on disk)", juce::dontSendNotification);
            stopSpectrogram();
            spectrogramView.clear();
            appState.preview.stop();
            updateTransport();
            return;
        }

        // A click into the shown file does not analyse it again.
        if (spectrogramPath != shownPath)
            startSpectrogram (shownPath);

        // Without an open device autoplay does nothing here; togglePlay and seekShownFile ask
        // canAudition first, so the user is warned.
        if (autoplay && appState.preview.deviceOpen)
        {
            const auto* cue = selectedCue();
            // The cue's sample rate, or 48000 when there is no cue or it has no rate.
            const double rate = cue != nullptr && cue->sampleRate > 0.0 ? cue->sampleRate : 48000.0;
            // For example, a 90-second file with startFraction 0.25 starts at 22.5 seconds; a
            // fraction outside 0..1 is clamped, and an unknown length starts at 0.
            const double start = target->lengthSeconds > 0.0
                                     ? target->lengthSeconds * juce::jlimit (0.0, 1.0, startFraction)
                                     : 0.0;

            appState.preview.play ({ file }, rate, target->fileName, previewKey(), start, -1.0);
        }

        updateTransport();
    }

    void ReportPage::togglePlay()
    {
        auto& engine = appState.preview;

        // Stops only while the engine is playing or loading this page's shown file; if something
        // else is current, this file is started instead.
        if (engine.isCurrent (previewKey()) && (engine.playing.load() || engine.loading.load()))
        {
            engine.stop();
            updateTransport();
            return;
        }

        // With no file shown, the first row with a file is used; when there is none, -1 gives null
        // and nothing happens.
        const int row = shownRow >= 0 ? shownRow : deliveryTable->firstRowWithFile();

        if (deliveryTable->rowAt (row) == nullptr)
            return;

        // Without a device the file is still shown, after the warning canAudition raised.
        if (! canAudition())
        {
            showDeliveredFile (row, false, 0.0);
            return;
        }

        showDeliveredFile (row, true, 0.0);
    }

    void ReportPage::seekShownFile (double fraction)
    {
        auto& engine = appState.preview;

        // While the shown file is current in the engine it only moves; otherwise the shown file is
        // started again at that fraction.
        if (engine.isCurrent (previewKey()))
        {
            engine.seekTo (juce::jlimit (0.0, 1.0, fraction));
            updateTransport();
            return;
        }

        if (shownRow < 0 || ! canAudition())
            return;

        showDeliveredFile (shownRow, true, fraction);
    }

    bool ReportPage::canAudition()
    {
        if (appState.preview.deviceOpen)
            return true;

        showWarning ("No audio output", juce::String ("Velvane")
                                            + " could not open an audio device, so auditioning is unavailable.\n\n"
                                            + appState.preview.deviceError);
        return false;
    }

    void ReportPage::updateTransport()
    {
        auto& engine = appState.preview;
        const auto key = previewKey();
        // An empty key, meaning no file is shown, never counts as current, so every playhead is
        // hidden at -1.
        const bool current = key.isNotEmpty() && engine.isCurrent (key);

        playButton.setEnabled (deliveryTable->firstRowWithFile() >= 0);
        playButton.setPlaying (current && engine.playing.load());
        playButton.setLoading (current && engine.loading.load());

        const double fraction = current ? engine.getPlayFraction() : -1.0;
        waveformView.setPlayheadFraction (fraction);
        spectrogramView.setPlayheadFraction (fraction);
        deliveryTable->setPlayhead (current ? shownPath : juce::String(), fraction);

        juce::String time;

        // Elapsed and total time while the engine has this file; otherwise just the shown row's
        // length, or empty when no row is shown.
        if (current && engine.getTotalSeconds() > 0.0)
            time = formatDuration (engine.getPositionSeconds()) + " / " + formatDuration (engine.getTotalSeconds());
        else if (const auto* row = deliveryTable->rowAt (shownRow))
            time = formatDuration (row->lengthSeconds);

        if (timeLabel.getText() != time)
            timeLabel.setText (time, juce::dontSendNotification);
    }

    //==============================================================================
    void ReportPage::startSpectrogram (const juce::String& path)
    {
        spectrogramView.setAnalysing (true);
        // The job under way is cancelled first; any answer it still posts fails the generation
        // check below.
        spectrogramPool.cancelAll();
        spectrogramPath = path;

        // Pre-increment: the job carries the new value, which is now the latest.
        const int generation = ++spectrogramGeneration;
        auto job = std::make_shared<SpectrogramJob> (juce::Component::SafePointer<ReportPage> (this), juce::File (path),
                                                     generation);
        // The pool may refuse the job; the view then shows the pool's reason instead of analysing.
        if (! spectrogramPool.add ([job] (const WorkerPool::StopTest& shouldStop) { job->run (shouldStop); }))
            spectrogramView.showUnavailable (spectrogramPool.whyRefused());
    }

    void ReportPage::stopSpectrogram()
    {
        // Raising the generation drops any answer still on its way. Clearing spectrogramPath makes
        // the next showing of the same file analyse it again.
        ++spectrogramGeneration;
        spectrogramPool.cancelAll();
        spectrogramPath.clear();
        spectrogramView.setAnalysing (false);
    }

    // The generation rises only when the view gives up waiting; otherwise the job's answer is
    // still awaited.
    void ReportPage::watchSpectrogram()
    {
        // Its result, should the disk ever answer, belongs to no request any more.
        if (spectrogramView.giveUpOnUnansweredRead (spectrogramPool))
            ++spectrogramGeneration;
    }

    void ReportPage::applySpectrogram (int generation, SpectrogramData data, const juce::String& unanswered)
    {
        // An answer to a superseded request is dropped and leaves the analysing state as the newer
        // request set it.
        if (generation != spectrogramGeneration.load())
            return;

        // With no data, a disk that did not answer shows its sentence, and any other failure, such
        // as an unreadable file, clears the view.
        if (data.magnitudes.empty() && unanswered.isNotEmpty())
            spectrogramView.showUnavailable (unanswered);
        else if (data.magnitudes.empty())
            spectrogramView.clear();
        else
            spectrogramView.setSpectrogram (std::move (data));

        spectrogramView.setAnalysing (false);
    }

    ReportPage::SpectrogramJob::SpectrogramJob (juce::Component::SafePointer<ReportPage> pageToAnswer, juce::File fileToRead,
                                                int jobGeneration)
        : page (std::move (pageToAnswer)),
          file (std::move (fileToRead)),
          generation (jobGeneration)
    {
    }

    void ReportPage::SpectrogramJob::run (const WorkerPool::StopTest& shouldStop)
    {
        juce::String error;   // an unreadable file just shows no spectrogram
        // shouldStop goes into the read so that a cancelled job can end early.
        auto data = readSpectrogram (file, error, fftOrder, maxFrames, shouldStop);

        // A cancelled job posts nothing; the page has already moved on to a newer generation.
        if (shouldStop())
            return;

        // Unless its disk does not answer: that is said, since it may answer later.
        auto unanswered = error == diskDoesNotAnswerSentence (file) ? error : juce::String();

        // The SafePointer is checked on the message thread, so a page deleted in the meantime
        // receives nothing. The generation travels with the data for applySpectrogram's check.
        postToMessageThread ([target = std::move (page), data = std::move (data), jobGeneration = generation,
                              unanswered = std::move (unanswered)]() mutable
        {
            if (auto* reportPage = target.getComponent())
                reportPage->applySpectrogram (jobGeneration, std::move (data), unanswered);
        });
    }
}
