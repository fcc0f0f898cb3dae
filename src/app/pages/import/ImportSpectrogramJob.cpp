/*
 * Computes the spectrogram, and for a part of the file also a waveform overview, for the track on
 * show, on the page's pool. startSpectrogram cancels earlier jobs, takes a new generation number
 * and queues a SpectrogramJob. The job analyses the file off the message thread and posts its
 * result back through a SafePointer. applySpectrogramResult drops any result whose generation is
 * no longer current. watchSpectrogram bumps the generation when the view gives up on a read the
 * disk never answered.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReading.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/ReadsInFlight.h"

// The spectrogram of the shown track, computed on the page's one-thread pool.
namespace korvid::ui
{
    ImportPage::SpectrogramJob::SpectrogramJob (juce::Component::SafePointer<ImportPage> pageToAnswer,
                                                juce::String pathToRead, int jobGeneration,
                                                double start, double length)
        : page (std::move (pageToAnswer)),
          path (std::move (pathToRead)),
          generation (jobGeneration),
          startSeconds (start),
          lengthSeconds (length)
    {
    }

    ImportPage::SpectrogramResult ImportPage::SpectrogramJob::analyse (const juce::String& path, double startSeconds,
                                                                       double lengthSeconds,
                                                                       const std::function<bool()>& shouldCancel)
    {
        SpectrogramResult result;
        // A non-positive length means the whole file.
        result.wholeFile = lengthSeconds <= 0.0;
        juce::String error;
        const juce::File file (path);

        if (result.wholeFile)
        {
            // A whole-file job reads the spectrogram straight from the file and makes no waveform.
            result.spectrogram = readSpectrogram (file, error, fftOrder, maxFrames, shouldCancel);

            // Only the disk-not-answering error is kept. Any other failure leaves both fields
            // empty, and the view is then cleared.
            if (error == diskDoesNotAnswerSentence (file))
                result.unanswered = error;

            return result;
        }

        juce::AudioBuffer<double> samples;

        if (! readAudioRange (file, 0.0, startSeconds, lengthSeconds, samples, error, shouldCancel)
            || samples.getNumSamples() <= 0)
        {
            if (error == diskDoesNotAnswerSentence (file))
                result.unanswered = error;

            return result;
        }

        AudioFileInfo info;
        // The probe only supplies the rate. If it fails or reports a non-positive rate, 48000 is
        // used.
        const double rate = probeAudioFile (file, info, error) && info.sampleRate > 0.0 ? info.sampleRate : 48000.0;

        result.spectrogram = spectrogramOfBuffer (samples, rate, fftOrder, maxFrames, shouldCancel);
        result.waveform = makeWaveformOverview (samples, rate, rangeBuckets, shouldCancel);
        return result;
    }

    void ImportPage::SpectrogramJob::run (const WorkerPool::StopTest& shouldStop)
    {
        auto result = analyse (path, startSeconds, lengthSeconds, shouldStop);

        // A stopped job posts nothing, so a cancelled read never reaches the page.
        if (shouldStop())
            return;

        // The page pointer and generation travel inside the result, so the posted call can check
        // both.
        result.page = std::move (page);
        result.generation = generation;

        postToMessageThread ([result = std::move (result)]() mutable
        {
            // The page may have been deleted while the job ran. In that case the result is
            // dropped.
            if (auto* target = result.page.getComponent())
                target->applySpectrogramResult (std::move (result));
        });
    }

    //==============================================================================
    void ImportPage::startSpectrogram (const juce::String& path)
    {
        spectrogramView.setAnalysing (true);
        // Queued or running earlier jobs are asked to stop. Any result they still post fails the
        // generation check.
        spectrogramPool.cancelAll();

        const double seconds = currentTrackSeconds();
        double start = 0.0, length = 0.0;

        // The full view (0 to 1) leaves the length at 0, which requests the whole file. For a 200
        // s track shown from 0.25 to 0.5, start and length are both 50 s.
        if (visibleRange.x > 0.0 || visibleRange.y < 1.0)
        {
            start = visibleRange.x * seconds;
            length = (visibleRange.y - visibleRange.x) * seconds;
        }

        // Bumped before the job exists, so every earlier job's result becomes stale.
        const int jobGeneration = ++generation;
        auto job = std::make_shared<SpectrogramJob> (juce::Component::SafePointer<ImportPage> (this), path,
                                                     jobGeneration, start, length);
        // If the pool refuses the job, the reason is shown instead.
        if (! spectrogramPool.add ([job] (const WorkerPool::StopTest& shouldStop) { job->run (shouldStop); }))
            spectrogramView.showUnavailable (spectrogramPool.whyRefused());
    }

    void ImportPage::watchSpectrogram()
    {
        // Its result, should the disk ever answer, belongs to no generation any more.
        if (spectrogramView.giveUpOnUnansweredRead (spectrogramPool))
            ++generation;
    }

    void ImportPage::applySpectrogramResult (SpectrogramResult&& result)
    {
        // A result from an older request, or one abandoned by watchSpectrogram, is ignored.
        if (result.generation != generation.load())
            return;

        if (result.spectrogram.magnitudes.empty() && result.unanswered.isNotEmpty())
        {
            spectrogramView.showUnavailable (result.unanswered);
        }
        else if (result.spectrogram.magnitudes.empty())
        {
            spectrogramView.clear();
        }
        else
        {
            // Only a whole-file job's picture may stand in for the whole file later.
            if (result.wholeFile)
            {
                // Since the generation matches, currentPath is the path this job read.
                wholeFileSpectrogram = result.spectrogram;
                wholeFileSpectrogramPath = currentPath;
            }

            spectrogramView.setSpectrogram (std::move (result.spectrogram));
        }

        // analysedRange is a member and is not set here.
        spectrogramView.setDataRange (analysedRange.x, analysedRange.y);
        spectrogramView.setAnalysing (false);

        if (! result.waveform.minima.empty())
        {
            waveformView.setOverview (result.waveform);
            waveformView.setDataRange (analysedRange.x, analysedRange.y);
        }
        else if (! overview.minima.empty())
        {
            // With no range waveform, the whole-file overview is shown across the full width.
            waveformView.setOverview (overview);
            waveformView.setDataRange (0.0, 1.0);
        }
        else
        {
            // With no waveform at all, the waveform view keeps its loading state.
            return;
        }

        waveformView.setLoading (false);
    }
}
