#pragma once

#include "core/platform/FolderLock.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace korvid::ui
{

/** Takes the lock of a folder that windows of the program share, for a change made on the
    message thread, without ever holding the thread up: the lock is tried at once and then
    again about once a frame, never waited for.

    `run` hands `use` the lock on the message thread: held (or unavailable, where the folder
    keeps no locks) while `use` runs, or timed out when another window held it past the
    time given; the lock goes when `use` returns. `use` runs at once, inside `run`, when the
    lock is free. Destroying or cancelling the wait before then drops it: `use` never runs.
    Message thread only. */
class FolderLockWait : private juce::Timer
{
public:
    using Use = std::function<void (const FolderLock& lock)>;

    /** How often a held lock is tried again. */
    static constexpr int retryMs = 10;

    explicit FolderLockWait (juce::File folderToLock);
    ~FolderLockWait() override;

    /** Starts a wait; one already running is dropped. */
    void run (int timeoutMs, Use use);

    bool isWaiting() const noexcept   { return pending != nullptr; }
    void cancel();

    const juce::File folder;

private:
    Use pending;
    double deadline = 0.0;

    void timerCallback() override;
    void attempt();

    JUCE_DECLARE_NON_COPYABLE (FolderLockWait)
};

} // namespace korvid::ui
