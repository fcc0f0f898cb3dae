#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace korvid
{

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto limit = std::chrono::milliseconds (unansweredReadMs);

struct Call
{
    juce::uint64 ticket = 0;
    juce::Thread::ThreadID thread = nullptr;
    juce::String path;
    Clock::time_point since;   // when the call went to the disk
    bool made = false;         // false while it queues behind another call for its file
};

/** The calls under way, in the order they began. */
struct Calls
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Call> calls;
    juce::uint64 nextTicket = 1;

    bool unanswered (const Call& call, Clock::time_point now) const   { return call.made && now - call.since >= limit; }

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
} // namespace

ReadOfFile::ReadOfFile (const juce::File& file)
{
    auto& c = calls();
    const auto me = juce::Thread::getCurrentThreadId();
    const auto path = file.getFullPathName();

    std::unique_lock<std::mutex> lock (c.mutex);
    ticket = c.nextTicket++;
    c.calls.push_back ({ ticket, me, path, Clock::now(), false });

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

            if (c.unanswered (other, now))
            {
                c.remove (ticket);
                return;
            }

            ahead = true;

            if (other.made)
                wakeAt = std::min (wakeAt, other.since + limit);
        }

        if (! ahead)
            break;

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
    auto& c = calls();
    const auto now = Clock::now();
    const std::lock_guard<std::mutex> lock (c.mutex);

    for (const auto& call : c.calls)
        if (call.thread == thread && c.unanswered (call, now))
            return juce::File (call.path);

    return {};
}

juce::String diskDoesNotAnswerSentence (const juce::File& file)
{
    return "The disk holding '" + file.getFileName() + "' does not answer; try again once it does.";
}

} // namespace korvid
