#include "ui/WaveformCache.h"

#include "core/platform/ReadsInFlight.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace korvid::ui
{

namespace
{
int poolThreadCount()
{
    // One core stays free for the message and audio threads.
    return juce::jmax (1, juce::jmin (4, juce::SystemStats::getNumCpus() - 1));
}
} // namespace

struct WaveformCache::Link
{
    std::mutex mutex;
    WaveformCache* cache = nullptr;   // null once the cache has gone
};

WaveformCache::WaveformCache (int maximumEntries)
    : maxEntries (juce::jmax (1, maximumEntries)),
      link (std::make_shared<Link>()),
      pool ("Velvane waveforms", poolThreadCount())
{
    link->cache = this;
}

WaveformCache::~WaveformCache()
{
    cancelPendingUpdate();

    {
        const std::lock_guard<std::mutex> sl (link->mutex);
        link->cache = nullptr;
    }

    pool.cancelAll();
    cancelPendingUpdate();
}

const WaveformOverview* WaveformCache::request (const juce::String& path)
{
    if (path.isEmpty())
        return nullptr;

    juce::uint64 ticket = 0;

    {
        const juce::ScopedLock sl (lock);

        if (auto found = overviews.find (path); found != overviews.end())
        {
            usage.splice (usage.end(), usage, found->second.lastUse);
            return &found->second.overview;
        }

        if (pending.count (path) > 0)
            return nullptr;

        // Its disk does not answer a read of it now: another read would only wait as well.
        // It is asked for again once it does, at the next paint.
        if (juce::File::isAbsolutePath (path) && isReadUnanswered (juce::File (path)))
            return nullptr;

        ticket = nextTicket++;
        pending[path] = ticket;
    }

    // Added outside the lock: a free pool thread may start the job at once.
    const bool added = pool.add ([toTell = link, path, ticket] (const WorkerPool::StopTest& shouldStop)
    {
        WaveformOverview overview;
        bool unanswered = false;

        // A path that is not absolute names no file we could read; it is cached as unreadable.
        if (juce::File::isAbsolutePath (path))
        {
            const juce::File file (path);
            juce::String error;
            overview = readWaveformOverview (file, overviewBuckets, error, shouldStop);
            unanswered = error == diskDoesNotAnswerSentence (file);
        }

        // The cache is being destroyed: nothing is stored and nobody is told.
        if (shouldStop())
            return;

        const std::lock_guard<std::mutex> sl (toTell->mutex);

        if (toTell->cache != nullptr)
            toTell->cache->jobFinished (path, ticket, std::move (overview), unanswered);
    });

    // With no thread to read it now, it is asked for again at the next paint.
    if (! added)
    {
        const juce::ScopedLock sl (lock);

        if (const auto mark = pending.find (path); mark != pending.end() && mark->second == ticket)
            pending.erase (mark);
    }

    return nullptr;
}

void WaveformCache::forget (const juce::String& path)
{
    const juce::ScopedLock sl (lock);

    if (auto found = overviews.find (path); found != overviews.end())
    {
        usage.erase (found->second.lastUse);
        overviews.erase (found);
    }

    pending.erase (path);
    finished.erase (std::remove_if (finished.begin(), finished.end(),
                                    [&path] (const Result& result) { return result.path == path; }),
                    finished.end());
}

void WaveformCache::jobFinished (const juce::String& path, juce::uint64 ticket, WaveformOverview&& overview,
                                 bool unanswered)
{
    {
        const juce::ScopedLock sl (lock);

        // Forgotten (and maybe requested again) while this job read the file: its result
        // may describe the file as it was, so it is dropped.
        const auto mark = pending.find (path);

        if (mark == pending.end() || mark->second != ticket)
            return;

        // Not read because its disk did not answer: nothing is kept, so that it is read
        // once the disk answers.
        if (unanswered)
        {
            pending.erase (mark);
            return;
        }

        // The path stays pending until the message thread stores the result, so that no
        // second read is queued in between.
        finished.push_back ({ path, ticket, std::move (overview) });
    }

    triggerAsyncUpdate();
}

void WaveformCache::store (const juce::String& path, WaveformOverview&& overview)
{
    // A stored entry never changes: callers may be holding a pointer to it.
    if (overviews.count (path) > 0)
        return;

    while ((int) overviews.size() >= maxEntries && ! usage.empty())
    {
        overviews.erase (usage.front());
        usage.pop_front();
    }

    usage.push_back (path);
    overviews[path] = Entry { std::move (overview), std::prev (usage.end()) };
}

void WaveformCache::handleAsyncUpdate()
{
    {
        const juce::ScopedLock sl (lock);

        for (auto& result : finished)
        {
            const auto mark = pending.find (result.path);

            if (mark == pending.end() || mark->second != result.ticket)
                continue;

            pending.erase (mark);
            store (result.path, std::move (result.overview));
        }

        finished.clear();
    }

    listeners.call ([] (Listener& listener) { listener.waveformsChanged(); });
}

} // namespace korvid::ui
