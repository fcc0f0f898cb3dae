/*
 * Runs a batch of render requests on a detached thread and publishes its progress for polling. The
 * job and the thread share one Run object through a shared_ptr, so the thread can finish its work
 * even after the job is destroyed. Run::render calls the static runQueue, then calls the
 * completion callback under callbackMutex, then clears the running flag and signals the ended
 * event. runQueue may first measure every cue to derive one gain. It then renders each cue in
 * order, mapping each cue's 0 to 1 progress onto its slice of the whole bar.
 */
#include "core/render/RenderJob.h"

#include "core/audio/GainDecision.h"
#include "core/render/RenderContext.h"
#include "core/render/RenderWorkers.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace korvid
{

namespace
{
// Share of the progress bar the shared-gain pre-pass takes.
constexpr double prePassShare = 0.35;

// Milliseconds from JUCE's high-resolution counter; runQueue only uses the difference between two
// readings.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

bool usesSharedGain (const std::vector<RenderRequest>& requests)
{
    // A shared gain needs at least two cues, so a single request always gets its own gain.
    if (requests.size() < 2)
        return false;

    const auto& first = requests.front();
    // Only the first request is checked, so its preset decides the mode for the whole batch.
    return first.preset.exportSettings.batch.gainMode == GainScope::sharedAcrossBatch && ! first.analysisOnly;
}
} // namespace

struct RenderJob::Run
{
    std::atomic<bool> cancelled { false };
    std::atomic<bool> running { false };
    // Manual-reset, so every waiter wakes once the run ends and keeps returning true until the
    // next start resets it.
    juce::WaitableEvent ended { true };

    std::mutex callbackMutex;            // held while the callback runs, so a job going waits for it
    FinishedCallback onFinished;

    juce::CriticalSection statusLock;   // guards statusText and phase together
    juce::String statusText;
    std::atomic<double> progress { 0.0 };
    std::atomic<int> phase { (int) Phase::starting };

    // A delivery is work the composer started and may cancel: its reads wait for their disk
    // however long it takes, and the status says which disk it waits on meanwhile.
    const std::shared_ptr<const PatientWork> patience = std::make_shared<PatientWork> ([this] { return cancelled.load(); });

    void publishProgress (double fraction, const juce::String& text, Phase newPhase)
    {
        // Progress is stored outside the lock, so a poll may pair it with the text of a
        // neighbouring step.
        progress.store (juce::jlimit (0.0, 1.0, fraction));

        // The phase is stored with the text so that a poll never pairs one step's text
        // with another step's phase.
        const juce::ScopedLock lock (statusLock);
        statusText = text;
        phase.store ((int) newPhase);
    }

    void render (std::vector<RenderRequest> requests)
    {
        const CancelTest shouldCancel = [this] { return cancelled.load(); };
        const ProgressCallback sink = [this] (double fraction, const juce::String& text, Phase newPhase)
        {
            publishProgress (fraction, text, newPhase);
        };

        // The PatientReads object lives only while runQueue runs, so the patient disk waits end
        // before the callback is called.
        auto report = [&]
        {
            const PatientReads reads (patience);
            return runQueue (std::move (requests), shouldCancel, sink);
        }();

        // A cancel that arrives after the last cancel point still marks the report as cancelled.
        if (cancelled.load())
            report.cancelled = true;

        {
            // The destructor takes the same mutex, so it either waits for a callback already
            // running or clears onFinished before the callback can start.
            const std::lock_guard<std::mutex> lock (callbackMutex);

            if (onFinished != nullptr)
                onFinished (report);

            // Clearing the callback ensures it is called at most once per run.
            onFinished = nullptr;
        }

        // running is cleared only after the callback returns, so a start() made from inside the
        // callback returns false.
        running = false;
        ended.signal();
    }
};

RenderJob::RenderJob()
    : run (std::make_shared<Run>())
{
    // With no run started, waitUntilFinished returns true at once.
    run->ended.signal();
}

RenderJob::~RenderJob()
{
    run->cancelled = true;

    // Taking the mutex blocks until any callback in progress returns; after that, render finds
    // onFinished empty. The thread is never joined.
    const std::lock_guard<std::mutex> lock (run->callbackMutex);
    run->onFinished = nullptr;
}

bool RenderJob::start (std::vector<RenderRequest> requestsToRender, FinishedCallback onFinishedToCall)
{
    if (run->running.load() || requestsToRender.empty())
        return false;

    {
        // The callback is stored before the thread starts, so the thread cannot read it before it
        // is set.
        const std::lock_guard<std::mutex> lock (run->callbackMutex);
        run->onFinished = std::move (onFinishedToCall);
    }

    run->cancelled = false;
    run->running = true;
    run->ended.reset();
    // The status is reset before the thread exists, so a poll right after start sees the new run
    // and not the last one's final text.
    run->publishProgress (0.0, "Starting...", Phase::starting);

    // The lambda holds its own shared_ptr to Run, which keeps the cancel flag and status alive for
    // the thread after the job is gone.
    const bool started = startDetachedThread ("Velvane render", [shared = run, requests = std::move (requestsToRender)]() mutable
    {
        shared->render (std::move (requests));
    });

    // If the thread never started, the steps above are undone so the job is idle again and waiters
    // are released; the callback is never called.
    if (! started)
    {
        {
            const std::lock_guard<std::mutex> lock (run->callbackMutex);
            run->onFinished = nullptr;
        }

        run->running = false;
        run->ended.signal();
    }

    return started;
}

RenderStatus RenderJob::getStatus() const
{
    RenderStatus status;
    status.progress = run->progress.load();

    {
        const juce::ScopedLock lock (run->statusLock);
        status.text = run->statusText;
        status.phase = (Phase) run->phase.load();
    }

    status.running = run->running.load();

    // While a read waits on a disk, that waiting sentence replaces the step text; the phase stays
    // the step's phase.
    if (status.running)
        if (const auto waitedOn = run->patience->fileWaitedOn(); waitedOn != juce::File())
            status.text = waitingForDiskSentence (waitedOn);

    return status;
}

bool RenderJob::isRunning() const
{
    return run->running.load();
}

void RenderJob::cancel()
{
    run->cancelled = true;
}

bool RenderJob::waitUntilFinished (int timeoutMs)
{
    return run->ended.wait (timeoutMs);
}

BatchReport RenderJob::runQueue (std::vector<RenderRequest> requestsToRender,
                                 const CancelTest& shouldCancel,
                                 const ProgressCallback& progressCallback)
{
    // The workers exist only for this call and go away when it returns.
    RenderWorkers workers (machineRenderCapacity());
    return runQueue (std::move (requestsToRender), shouldCancel, progressCallback, workers);
}

BatchReport RenderJob::runQueue (std::vector<RenderRequest> requestsToRender,
                                 const CancelTest& shouldCancel,
                                 const ProgressCallback& progressCallback,
                                 RenderWorkers& workers)
{
    BatchReport report;
    const auto startMs = nowMs();

    if (requestsToRender.empty())
    {
        // An empty queue gives a report with a run error and no cues.
        report.runErrors.add ("There is nothing to render.");
        return report;
    }

    report.outputRoot = requestsToRender.front().exportFolder;

    const auto count = (int) requestsToRender.size();
    double base = 0.0;

    // Buffers one cue has finished with serve the next, for the length of this run.
    RenderBufferPool bufferPool;

    // In the pre-pass, cue i at inner fraction x maps to (i + x) * 0.35 / count. With 4 cues, cue
    // 1 halfway reports 1.5 * 0.35 / 4 ≈ 0.131. The writing pass then fills 0.35 to 1.
    if (usesSharedGain (requestsToRender))
    {
        base = prePassShare;
        const auto& first = requestsToRender.front();
        const bool truePeakMode = first.preset.exportSettings.headroom.peakMode == PeakMode::truePeak;
        double loudest = 0.0;

        for (int i = 0; i < count; ++i)
        {
            if (isCancelled (shouldCancel))
            {
                report.cancelled = true;
                return report;
            }

            // Each cue is measured from a copy marked analysisOnly. No written-files list is
            // passed, so the pre-pass records no outputs.
            auto analysis = requestsToRender[(size_t) i];
            analysis.analysisOnly = true;
            const auto cueName = analysis.cueName;

            RenderContext context (analysis, shouldCancel,
                                   [&] (double x, const juce::String& text, Phase)
                                   {
                                       if (progressCallback != nullptr)
                                           progressCallback ((i + x) * prePassShare / count,
                                                             "Measuring " + cueName + ": " + text,
                                                             Phase::measuring);
                                   },
                                   nullptr, &bufferPool, &workers);

            const auto cue = context.run();

            // A cue stopped half-way has no levels to share.
            if (cue.cancelled)
            {
                report.cancelled = true;
                return report;
            }

            // Only the loudest peak of the chosen kind counts across all cues.
            loudest = juce::jmax (loudest, truePeakMode ? cue.mixTruePeak : cue.mixSamplePeak);
        }

        // Both fields get the same value, so computeGain sees the batch's loudest level whichever
        // peak kind it reads.
        PeakLevels peaks;
        peaks.samplePeak = loudest;
        peaks.truePeak = loudest;

        report.sharedGain = computeGain (peaks, first.preset.exportSettings.headroom);
        report.sharedGainApplied = true;

        // Every request then renders at the one gain instead of computing its own.
        for (auto& request : requestsToRender)
        {
            request.fixedGainDb = report.sharedGain.gainDb;
            request.useFixedGain = true;
        }
    }

    // No output of this run may replace another one, even from an earlier cue.
    juce::StringArray writtenThisRun;

    for (int i = 0; i < count; ++i)
    {
        if (isCancelled (shouldCancel))
        {
            report.cancelled = true;
            break;
        }

        const auto& request = requestsToRender[(size_t) i];
        // With 5 cues, the third has a prefix like "[3/5] name: "; a single cue gets no prefix.
        const auto prefix = count >= 2 ? "[" + juce::String (i + 1) + "/" + juce::String (count) + "] "
                                             + request.cueName + ": "
                                       : juce::String();

        RenderContext context (request, shouldCancel,
                               [&] (double x, const juce::String& text, Phase innerPhase)
                               {
                                   // Without a pre-pass base is 0. With one, the last cue at x = 1
                                   // reports 0.35 + count * 0.65 / count = 1.0.
                                   if (progressCallback != nullptr)
                                       progressCallback (base + (i + x) * (1.0 - base) / count,
                                                         prefix + text, innerPhase);
                               },
                               &writtenThisRun, &bufferPool, &workers);

        auto cue = context.run();

        // A cancelled cue is still kept in the report; the cancel check at the top of the next
        // pass decides whether the loop stops.
        if (cue.cancelled)
            report.cancelled = true;

        report.cues.push_back (std::move (cue));
    }

    // An empty cue list never counts as all completed, even though all_of over no cues would be
    // true.
    report.allCompleted = ! report.cancelled && ! report.cues.empty()
                       && std::all_of (report.cues.begin(), report.cues.end(),
                                       [] (const CueReport& cue) { return cue.completed; });
    // The elapsed time is set only on this path; the early returns above leave it as the report
    // was constructed.
    report.elapsedSeconds = (nowMs() - startMs) / 1000.0;
    return report;
}

} // namespace korvid
