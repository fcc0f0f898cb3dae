#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace korvid
{

/** Held while one window of the program reads, changes and writes back a file of a folder
    that other windows share (the settings, the stem templates), so that two changes made at
    the same moment follow each other and neither is written over by the other. Excludes
    other processes and other threads alike; a process that ends lets go at once.

    Waits at most `timeoutMs` for a holder to let go. Where the folder cannot be opened or
    its volume keeps no locks, the lock is `unavailable`: there is nothing to wait for, and
    the caller goes on without it. Released when destroyed. */
class FolderLock
{
public:
    enum class State { held, timedOut, unavailable };

    FolderLock (const juce::File& folder, int timeoutMs);
    ~FolderLock();

    State getState() const noexcept   { return state; }
    bool timedOut() const noexcept    { return state == State::timedOut; }

    /** How long a change waits for another window's: a holder only reads and writes one small file. */
    static constexpr int defaultTimeoutMs = 3000;

private:
    State state = State::unavailable;
    int handle = -1;
    std::unique_ptr<juce::InterProcessLock> namedLock;

    JUCE_DECLARE_NON_COPYABLE (FolderLock)
};

} // namespace korvid
