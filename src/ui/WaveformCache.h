#pragma once

#include "core/audio/WaveformOverview.h"
#include "core/platform/WorkerPool.h"

#include <juce_events/juce_events.h>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace korvid::ui
{

/** The waveform overviews of the audio files the pages list, keyed by full path (compared
    exactly, letter case included). Each file is read once, on a small pool of worker
    threads; when results arrive the listeners are told on the message thread.

    Everything but the jobs runs on the message thread. Stored entries change only on the
    message thread, so a pointer from `request` stays valid while the caller paints. When
    the cache is full, the entry used least recently makes room for a new one.

    A job holds only its path and a link to the cache that the cache cuts when it goes, so a
    read still waiting for a slow disk then is abandoned, never stopped by force. A file
    whose disk does not answer (ReadsInFlight.h) is neither read again nor cached while it
    does not: it is read at a request after it answers. */
class WaveformCache : public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Overviews were stored: ask again with `request`. */
        virtual void waveformsChanged() = 0;
    };

    static constexpr int defaultMaxEntries = 4096;
    static constexpr int overviewBuckets = 2000;

    explicit WaveformCache (int maxEntries = defaultMaxEntries);

    /** Stops every read without waiting for it: a read still waiting for the disk ends on
        its own and stores nothing. */
    ~WaveformCache() override;

    /** The cached overview, or null while there is none yet: then a read is queued, once
        per path, unless its disk does not answer now or no thread may take it. Null for an
        empty path. Use the pointer at once and never keep it: it is
        valid until the entry is forgotten or evicted, both of which happen only on the
        message thread. A file that cannot be read gives an entry without buckets. */
    const WaveformOverview* request (const juce::String& path);

    /** Drops the overview and any queued or running read of the path, so that the next
        `request` reads the file again (after it changed on disk). */
    void forget (const juce::String& path);

    juce::ListenerList<Listener> listeners;

private:
    struct Entry
    {
        WaveformOverview overview;
        std::list<juce::String>::iterator lastUse;
    };

    struct Result
    {
        juce::String path;
        juce::uint64 ticket = 0;
        WaveformOverview overview;
    };

    struct Link;   // between the cache and its jobs

    void handleAsyncUpdate() override;
    void jobFinished (const juce::String& path, juce::uint64 ticket, WaveformOverview&& overview, bool unanswered);
    void store (const juce::String& path, WaveformOverview&& overview);  // message thread, under lock

    const int maxEntries;

    juce::CriticalSection lock;
    std::map<juce::String, Entry> overviews;
    std::list<juce::String> usage;                 // least recently used first
    std::map<juce::String, juce::uint64> pending;  // path -> ticket of its queued or running job
    std::vector<Result> finished;                  // results waiting for the message thread
    juce::uint64 nextTicket = 1;

    std::shared_ptr<Link> link;
    WorkerPool pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformCache)
};

} // namespace korvid::ui
