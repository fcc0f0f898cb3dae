#include "app/SessionJobs.h"

#include "core/platform/MessagePosting.h"
#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace korvid::ui
{
    namespace
    {
        // Only for work that changes files; reading work is never waited for.
        constexpr int fileWorkTimeoutMs = 30000;
        constexpr int pauseBetweenStepsMs = 40;
    }

    bool SessionJobs::FileWork::waitUntilNone (int timeoutMs)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return ended.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return underWay == 0; });
    }

    SessionJobs::FileWorkToken::FileWorkToken (std::shared_ptr<FileWork> counter)
        : fileWork (std::move (counter))
    {
        const std::lock_guard<std::mutex> lock (fileWork->mutex);
        ++fileWork->underWay;
    }

    SessionJobs::FileWorkToken::~FileWorkToken()
    {
        end();
    }

    void SessionJobs::FileWorkToken::end()
    {
        if (std::exchange (ended, true))
            return;

        const std::lock_guard<std::mutex> lock (fileWork->mutex);
        --fileWork->underWay;
        fileWork->ended.notify_all();
    }

    SessionJobs::SessionJobs() = default;

    SessionJobs::~SessionJobs()
    {
        if (wantsBusyCursor())
            juce::MouseCursor::hideWaitCursor();

        stopTimer();
        stopAll();
        masterReference.clear();
        besidePool.cancelAll();
        pool.cancelAll();

        // A split cut off by the process's end would leave its take under another name; an
        // import or a project being read loses nothing, so it is left to end on its own.
        if (waitForFileWorkAtEnd)
            fileWork->waitUntilNone (fileWorkTimeoutMs);
    }

    int SessionJobs::start (const juce::String& waitText, Work work, bool busyCursor, Disk disk)
    {
        return add (pool, waitText, std::move (work), busyCursor, false, disk);
    }

    int SessionJobs::startBeside (const juce::String& waitText, Work work, bool busyCursor)
    {
        return add (besidePool, waitText, std::move (work), busyCursor, true, Disk::readsOnly);
    }

    int SessionJobs::add (WorkerPool& threads, const juce::String& waitText, Work work, bool busyCursor, bool beside,
                          Disk disk)
    {
        const bool wasBusy = wantsBusyCursor();
        Running job;
        job.busyCursor = busyCursor;
        job.beside = beside;
        job.changesFiles = disk == Disk::changesFiles;
        job.number = ++lastNumber;
        job.waitText = waitText;
        job.stopFlag = std::make_shared<std::atomic<bool>> (false);
        job.workStarted = std::make_shared<std::atomic<bool>> (false);

        // The composer started it and may stop it: its reads wait for their disk as long as it
        // takes, and give up only once it is stopped.
        job.patience = std::make_shared<PatientWork> ([stopFlag = job.stopFlag] { return stopFlag->load(); });
        running.push_back (job);

        juce::WeakReference<SessionJobs> owner (this);

        // Counted from now: a job dropped before it ran ends its count as it goes.
        auto token = job.changesFiles ? std::make_shared<FileWorkToken> (fileWork) : nullptr;

        const bool added = threads.add ([owner, number = job.number, stopFlag = job.stopFlag, workStarted = job.workStarted, token,
                                         patience = job.patience, work = std::move (work)] (const WorkerPool::StopTest& poolStops)
        {
            workStarted->store (true);
            const PatientReads reads (patience);
            auto answer = work ([&poolStops, &stopFlag] { return poolStops() || stopFlag->load(); });

            if (token != nullptr)
                token->end();

            // Posted even when stopped: the job ends only once the message thread knows. With
            // the jobs gone (the program closing) nothing is left to answer.
            postToMessageThread ([owner, number, steps = std::make_shared<Answer> (std::move (answer))]
            {
                if (auto* self = owner.get())
                    self->answerArrived (number, steps);
            });
        });

        // Without a thread the work never runs: the job ends, with nothing to answer, rather
        // than leave the session waiting for it.
        if (! added)
            juce::MessageManager::callAsync ([owner, number = job.number]
            {
                if (auto* self = owner.get())
                    self->ended (number);
            });
        showCursor (wasBusy);
        listeners.call ([] (Listener& l) { l.sessionJobsChanged(); });
        return job.number;
    }

    bool SessionJobs::isJudging() const
    {
        return std::any_of (running.begin(), running.end(), [] (const Running& job) { return job.beside; });
    }

    bool SessionJobs::isBeside (int number) const
    {
        return std::any_of (running.begin(), running.end(),
                            [number] (const Running& job) { return job.number == number && job.beside; });
    }

    void SessionJobs::stop (int number)
    {
        for (auto& job : running)
            if (job.number == number)
                job.stopFlag->store (true);
    }

    void SessionJobs::stopAll()
    {
        for (auto& job : running)
            job.stopFlag->store (true);
    }

    bool SessionJobs::isRunning (int number) const
    {
        return std::any_of (running.begin(), running.end(), [number] (const Running& job) { return job.number == number; });
    }

    juce::String SessionJobs::waitText() const
    {
        return running.empty() ? juce::String() : running.front().waitText;
    }

    juce::String SessionJobs::diskWaitText() const
    {
        for (const auto& job : running)
            if (const auto waitedOn = job.patience->fileWaitedOn(); waitedOn != juce::File())
                return waitingForDiskSentence (waitedOn);

        return {};
    }

    bool SessionJobs::isChangingFiles() const
    {
        return changingFilesWaitText().isNotEmpty();
    }

    juce::String SessionJobs::changingFilesWaitText() const
    {
        for (const auto& job : running)
            if (job.changesFiles && ! job.workDone && job.workStarted->load())
                return job.waitText.isNotEmpty() ? job.waitText : juce::String ("Waiting for files to be put in place.");

        return {};
    }

    void SessionJobs::answerArrived (int number, std::shared_ptr<Answer> steps)
    {
        answers.push_back ({ number, std::move (steps), 0, isBeside (number) });

        // Whoever waits for the files to settle need not wait for the answer too.
        const auto found = std::find_if (running.begin(), running.end(),
                                         [number] (const Running& job) { return job.number == number; });

        if (found != running.end() && found->changesFiles && ! std::exchange (found->workDone, true))
            listeners.call ([] (Listener& l) { l.sessionJobsChanged(); });

        // With the timer off, the answers queued already wait for a judgement, or there are none.
        if (! isTimerRunning())
            runNextStep();
    }

    void SessionJobs::timerCallback()
    {
        stopTimer();
        runNextStep();
    }

    void SessionJobs::runNextStep()
    {
        if (answers.empty())
            return;

        // An answer that has begun runs on to its end. One that has not waits while a judgement
        // is under way, which may stop its job, unless it is the judgement's own.
        auto chosen = answers.begin();

        if (chosen->next == 0 && isJudging())
        {
            chosen = std::find_if (answers.begin(), answers.end(), [] (const PendingAnswer& a) { return a.beside; });

            if (chosen == answers.end())
                return;
        }

        // Taken out first: the step may start or stop jobs, which changes the queue.
        auto& front = *chosen;
        const auto number = front.number;
        const auto steps = front.steps;
        const auto index = front.next++;
        const bool last = front.next >= steps->size();

        if (last)
            answers.erase (chosen);

        if (index < steps->size() && (*steps)[index] != nullptr)
            (*steps)[index]();

        if (last)
            ended (number);

        // The message loop runs every message posted while it works in one go, the repaint a
        // step asks for among them: a pause lets the window paint and answer the user between
        // two steps.
        if (! answers.empty())
            startTimer (pauseBetweenStepsMs);
    }

    void SessionJobs::ended (int number)
    {
        const auto found = std::find_if (running.begin(), running.end(),
                                         [number] (const Running& job) { return job.number == number; });

        if (found == running.end())
            return;

        const bool wasBusy = wantsBusyCursor();
        running.erase (found);
        showCursor (wasBusy);
        listeners.call ([] (Listener& l) { l.sessionJobsChanged(); });
    }

    bool SessionJobs::wantsBusyCursor() const
    {
        return std::any_of (running.begin(), running.end(), [] (const Running& job) { return job.busyCursor; });
    }

    void SessionJobs::showCursor (bool wasBusy)
    {
        const bool busy = wantsBusyCursor();

        if (busy && ! wasBusy)
            juce::MouseCursor::showWaitCursor();
        else if (wasBusy && ! busy)
            juce::MouseCursor::hideWaitCursor();
    }
}
