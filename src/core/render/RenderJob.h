#pragma once

#include "core/audio/CancelTest.h"
#include "core/render/RenderPlanning.h"
#include "core/report/BatchReport.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace korvid
{

struct RenderStatus;
class RenderWorkers;

/** Renders a whole delivery on a thread of its own ("Velvane render"): the requests one
    after the other, with a shared-gain pre-pass when the preset asks for one gain across
    the batch. That thread coordinates; a cue's reads, encodes and checks run on worker
    threads that live as long as the run. The page polls `getStatus`; `cancel` is honoured
    at the next cancel point, within a fraction of a second also with every worker busy,
    and the completion callback is still called. The run's reads wait for their disk as long
    as it takes (PatientReads), and while one waits the status says which disk.

    Nobody stops the thread by force: a run whose job is destroyed is cancelled and ends on
    its own, whenever the disk lets it, holding only its own copies. */
class RenderJob
{
public:
    enum class Phase : int { starting, summing, measuring, writing, verifying, finished };

    /** A fraction from 0 to 1, a text for the user and the phase it belongs to. */
    using ProgressCallback = std::function<void (double fraction, const juce::String& text, Phase phase)>;
    /** Called once per started run, on the render thread. */
    using FinishedCallback = std::function<void (const BatchReport& report)>;

    RenderJob();

    /** Cancels the run and drops the callback without waiting for the thread: once this
        returns the callback is never called. The run removes what it had begun to write. */
    ~RenderJob();

    /** False, dropping both arguments, while a run is under way or when there is nothing
        to render. Otherwise resets the status to "Starting..." and starts the thread. */
    bool start (std::vector<RenderRequest> requestsToRender, FinishedCallback onFinishedToCall);

    /** Progress, text, phase and running flag; text and phase always belong together. */
    RenderStatus getStatus() const;

    /** True from a successful `start` until the run has returned from its callback. */
    bool isRunning() const;

    /** Asks the thread to stop at its next cancel point; returns at once. */
    void cancel();

    /** True when the run ended within the time (or none runs). */
    bool waitUntilFinished (int timeoutMs);

    /** Renders the requests in order from the calling thread and gives the run's report;
        each cue's work is shared out over one worker per core, within the memory budget. */
    static BatchReport runQueue (std::vector<RenderRequest> requestsToRender,
                                 const CancelTest& shouldCancel,
                                 const ProgressCallback& progressCallback);

    /** The same with the run's workers given. */
    static BatchReport runQueue (std::vector<RenderRequest> requestsToRender,
                                 const CancelTest& shouldCancel,
                                 const ProgressCallback& progressCallback,
                                 RenderWorkers& workers);

private:
    struct Run;   // what the render thread shares with the job
    std::shared_ptr<Run> run;

    JUCE_DECLARE_NON_COPYABLE (RenderJob)
};

/** What the export page polls ten times a second. */
struct RenderStatus
{
    double progress = 0.0;   // 0 to 1
    juce::String text;
    RenderJob::Phase phase = RenderJob::Phase::starting;
    bool running = false;    // the render thread is running
};

} // namespace korvid
