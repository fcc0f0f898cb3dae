#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace korvid
{

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto limit = std::chrono::milliseconds (unansweredReadMs);

// How often a call queued behind another looks whether its work was cancelled.
constexpr auto lookForCancel = std::chrono::milliseconds (100);

struct Call
{
    juce::uint64 ticket = 0;
    juce::Thread::ThreadID thread = nullptr;
    juce::String path;
    Clock::time_point since;   // when the call went to the disk
    bool made = false;         // false while it queues behind another call for its file
    const PatientWork* work = nullptr;   // the patient work it belongs to; none for a quick read
};

/** The calls under way, in the order they began. */
struct Calls
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    juce::uint64 nextTicket = 1;

    bool unanswered (const Call& call, Clock::time_point now) const   { return call.made && now - call.since >= limit; }

    /** Whether the call is unanswered, or queues behind a call of another thread for its file
        that is (only a patient call stays queued behind one). */
    bool waitsOnUnanswered (const Call& call, Clock::time_point now) const
    {
        if (call.made)
            return unanswered (call, now);

        return std::any_of (calls.begin(), calls.end(), [&] (const Call& other)
        {
            return other.ticket < call.ticket && other.thread != call.thread && other.path == call.path
                && unanswered (other, now);
        });
    }

    void remove (juce::uint64 ticket)
    {
        calls.erase (std::remove_if (calls.begin(), calls.end(), [ticket] (const Call& c) { return c.ticket == ticket; }),
                     calls.end());
        changed.notify_all();
    }
};

// Never destroyed: a read abandoned at the end of the program may still be under way.
Calls& calls()
{
    static auto* const theCalls = new Calls();
    return *theCalls;
}

/** The file of the first call, among those `belongs` picks, that waits on a call unanswered
    past the limit, its own or the one it queues behind; none when none does. */
template <typename Picks>
juce::File firstFileWaitedOn (Picks&& belongs)
{
    auto& c = calls();
    const auto now = Clock::now();
    const std::lock_guard<std::mutex> lock (c.mutex);

    for (const auto& call : c.calls)
        if (belongs (call) && c.waitsOnUnanswered (call, now))
            return juce::File (call.path);

    return {};
}

std::shared_ptr<const PatientWork>& threadsWork()
{
    static thread_local std::shared_ptr<const PatientWork> work;
    return work;
}

// The stale test of the calling thread's quick reads; none while nothing set one.
const std::function<bool()>*& threadsGiveUpTest()
{
    static thread_local const std::function<bool()>* test = nullptr;
    return test;
}
} // namespace

PatientWork::PatientWork (std::function<bool()> cancelled)
    : cancelTest (std::move (cancelled))
{
}

bool PatientWork::isCancelled() const
{
    return cancelTest != nullptr && cancelTest();
}

juce::File PatientWork::fileWaitedOn() const
{
    return firstFileWaitedOn ([this] (const Call& call) { return call.work == this; });
}

QuickReadsGiveUpWhen::QuickReadsGiveUpWhen (std::function<bool()> cancelled)
    : test (std::move (cancelled)), previous (std::exchange (threadsGiveUpTest(), &test))
{
}

QuickReadsGiveUpWhen::~QuickReadsGiveUpWhen()
{
    threadsGiveUpTest() = previous;
}

PatientReads::PatientReads (std::shared_ptr<const PatientWork> work)
    : previous (std::exchange (threadsWork(), std::move (work)))
{
}

PatientReads::~PatientReads()
{
    threadsWork() = std::move (previous);
}

std::shared_ptr<const PatientWork> currentPatientWork()
{
    return threadsWork();
}

ReadOfFile::ReadOfFile (const juce::File& file)
    : work (threadsWork())
{
    auto& c = calls();
    const auto me = juce::Thread::getCurrentThreadId();
    const auto path = file.getFullPathName();

    std::unique_lock<std::mutex> lock (c.mutex);
    ticket = c.nextTicket++;
    c.calls.push_back ({ ticket, me, path, Clock::now(), false, work.get() });

    for (;;)
    {
        // Calls of other threads for the same file that began earlier go first, in turn; a
        // call of this same thread is one this call is part of.
        const auto now = Clock::now();
        bool ahead = false;
        auto wakeAt = now + limit;

        for (const auto& other : c.calls)
        {
            if (other.ticket >= ticket || other.thread == me || other.path != path)
                continue;

            ahead = true;

            // A quick read is refused once the disk has left the one ahead unanswered; patient
            // work waits for that one however long it takes.
            if (c.unanswered (other, now) && work == nullptr)
            {
                c.remove (ticket);
                return;
            }

            if (other.made && ! c.unanswered (other, now))
                wakeAt = std::min (wakeAt, other.since + limit);
        }

        if (! ahead)
            break;

        // Patient work gives up once cancelled; a quick read once its work is stale, if it
        // may: either way it stops waiting on a call that is not its own.
        const auto* giveUp = work == nullptr ? threadsGiveUpTest() : nullptr;

        if (work != nullptr || (giveUp != nullptr && *giveUp != nullptr))
        {
            // Asked outside the lock: a cancel test may take locks of its own.
            lock.unlock();
            const bool cancelled = work != nullptr ? work->isCancelled() : (*giveUp)();
            lock.lock();

            if (cancelled)
            {
                c.remove (ticket);
                return;
            }

            wakeAt = std::min (wakeAt, Clock::now() + lookForCancel);
        }

        c.changed.wait_until (lock, wakeAt);
    }

    for (auto& own : c.calls)
    {
        if (own.ticket == ticket)
        {
            own.made = true;
            own.since = Clock::now();
        }
    }

    allowed = true;
}

ReadOfFile::~ReadOfFile()
{
    if (! allowed)
        return;

    auto& c = calls();
    const std::lock_guard<std::mutex> lock (c.mutex);
    c.remove (ticket);
}

bool isReadUnanswered (const juce::File& file)
{
    auto& c = calls();
    const auto path = file.getFullPathName();
    const auto now = Clock::now();
    const std::lock_guard<std::mutex> lock (c.mutex);

    return std::any_of (c.calls.begin(), c.calls.end(),
                        [&] (const Call& call) { return call.path == path && c.unanswered (call, now); });
}

juce::File firstUnansweredFile (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        if (isReadUnanswered (file))
            return file;

    return {};
}

juce::File unansweredFileOfThread (juce::Thread::ThreadID thread)
{
    // A patient call queued behind one that does not answer waits on that disk as well.
    return firstFileWaitedOn ([thread] (const Call& call) { return call.thread == thread; });
}

juce::File fileOfASlowCallOfThread (juce::Thread::ThreadID thread, int atLeastMs)
{
    auto& c = calls();
    const auto since = Clock::now() - std::chrono::milliseconds (atLeastMs);
    const std::lock_guard<std::mutex> lock (c.mutex);

    for (const auto& call : c.calls)
        if (call.thread == thread && call.made && call.since <= since)
            return juce::File (call.path);

    return {};
}

juce::String diskDoesNotAnswerSentence (const juce::File& file)
{
    return "The disk holding '" + file.getFileName() + "' does not answer; try again once it does.";
}

juce::String waitingForDiskSentence (const juce::File& file)
{
    return "Waiting for the disk holding '" + file.getFileName() + "' to answer.";
}

} // namespace korvid
