#pragma once

#include "core/audio/CancelTest.h"
#include "core/platform/ReadsInFlight.h"
#include "core/platform/WorkerPool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace korvid::ui
{
    /** The worker of everything whose result changes the session's list: imports, the files of
        a project being opened, splits. One thread, so jobs run in the order they were asked for
        and a split's disk work never overlaps the scan of its folder.

        A job counts as running until its answer has been handled on the message thread: until
        then the session is about to change, and a run planned from it now would be planned
        from a list that is on its way out. Message thread only, but for the work itself. */
    class SessionJobs : private juce::Timer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            /** A job started or ended. */
            virtual void sessionJobsChanged() = 0;
        };

        /** The work, on the worker: it checks `shouldStop` between steps, and gives back what
            then runs on the message thread: steps that run one at a time, a moment apart, so
            that no stretch of the message thread grows long (may be empty). The answer runs
            even when the work was stopped, and its steps must look after their own safe
            pointers. */
        using Answer = std::vector<std::function<void()>>;
        using Work = std::function<Answer (const CancelTest& shouldStop)>;

        /** What a job does to the composer's files. Only work that moves or writes them may
            hold up the program's end: work cut off half-way by the process's end would leave
            a take under another name. Reading work is simply left behind. */
        enum class Disk : int { readsOnly, changesFiles };

        SessionJobs();

        /** Stops every job and returns at once, but for work that changes files still under
            way (unless released by quitWithoutFileWork): that is waited for a while, as a split
            puts its original back first, which may wait for the disk. A job still running after
            that is left to end on its own (it owns what it works on). Answers not yet run are
            dropped. */
        ~SessionJobs() override;

        /** Queues the work and gives its number. `waitText` is the sentence of a run that
            waits for it ("Waiting for the split of 'X' to finish."). While a job started with
            `busyCursor` runs, the mouse shows the wait cursor. */
        int start (const juce::String& waitText, Work work, bool busyCursor = false, Disk disk = Disk::readsOnly);

        /** The same on a thread beside the worker, so that it starts at once whatever the worker
            is doing: for a judgement that decides what becomes of the jobs under way (whether a
            file is a project that replaces the list). Until its answer has been handled, the
            answers of other jobs that have not begun to run wait for it. */
        int startBeside (const juce::String& waitText, Work work, bool busyCursor = false);

        /** Asks the job to stop at its next check; it still ends with its answer. */
        void stop (int number);
        void stopAll();

        bool isBusy() const noexcept                  { return ! running.empty(); }
        bool isRunning (int number) const;
        /** The wait text of the oldest job still running; empty when none runs. */
        juce::String waitText() const;

        /** "Waiting for the disk holding 'X' to answer." while a read of a job has waited on
            its disk past the limit (jobs wait for their disk as long as it takes, unless
            stopped); empty otherwise. Touches no disk. */
        juce::String diskWaitText() const;

        /** Whether work that changes files is at it on the worker: begun and not through.
            Such work still queued does not count; it should check its stop flag before it
            changes anything. Its end is told to the listeners as soon as the message thread
            learns of it, before its answer runs (which may wait behind a judgement). */
        bool isChangingFiles() const;

        /** The wait text of the oldest job still changing files; empty when none is. */
        juce::String changingFilesWaitText() const;

        /** The program ends without the work that changes files: the destructor waits for
            nothing. What such work leaves unfinished is found at the next import of its folder. */
        void quitWithoutFileWork() noexcept           { waitForFileWorkAtEnd = false; }

        juce::ListenerList<Listener> listeners;

    private:
        struct Running
        {
            int number = 0;
            juce::String waitText;
            std::shared_ptr<std::atomic<bool>> stopFlag;
            bool busyCursor = false;
            bool beside = false;
            bool changesFiles = false;
            std::shared_ptr<std::atomic<bool>> workStarted;   // set by the worker as it begins
            std::shared_ptr<const PatientWork> patience;      // what its reads wait on
            bool workDone = false;   // the worker is through with it; its answer may not have run
        };

        /** Counts, across threads, the work that changes files and has not returned (or been
            dropped unrun), so that the destructor can wait for it alone. */
        struct FileWork
        {
            std::mutex mutex;
            std::condition_variable ended;
            int underWay = 0;

            bool waitUntilNone (int timeoutMs);
        };

        /** One piece of such work: counted from its start until end() or its destruction. */
        class FileWorkToken
        {
        public:
            explicit FileWorkToken (std::shared_ptr<FileWork> counter);
            ~FileWorkToken();
            void end();

        private:
            std::shared_ptr<FileWork> fileWork;
            bool ended = false;

            JUCE_DECLARE_NON_COPYABLE (FileWorkToken)
        };

        int add (WorkerPool& threads, const juce::String& waitText, Work work, bool busyCursor, bool beside, Disk disk);
        bool isJudging() const;
        bool isBeside (int number) const;

        bool wantsBusyCursor() const;
        void showCursor (bool wasBusy);

        /** An answer on the message thread: its steps run in turn, one at a time, after those
            of answers that came before, with a pause between two steps. */
        void answerArrived (int number, std::shared_ptr<Answer> steps);
        void runNextStep();
        void timerCallback() override;
        void ended (int number);

        struct PendingAnswer
        {
            int number = 0;
            std::shared_ptr<Answer> steps;
            size_t next = 0;
            bool beside = false;
        };

        std::shared_ptr<FileWork> fileWork = std::make_shared<FileWork>();
        bool waitForFileWorkAtEnd = true;
        WorkerPool pool { "Velvane session job" };
        WorkerPool besidePool { "Velvane session job" };
        std::vector<Running> running;
        std::deque<PendingAnswer> answers;
        int lastNumber = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SessionJobs)
        JUCE_DECLARE_NON_COPYABLE (SessionJobs)
    };
}
