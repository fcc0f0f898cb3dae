#include "ui/FolderLockWait.h"

namespace korvid::ui
{

FolderLockWait::FolderLockWait (juce::File folderToLock)
    : folder (std::move (folderToLock))
{
}

FolderLockWait::~FolderLockWait()
{
    cancel();
}

void FolderLockWait::run (int timeoutMs, Use use)
{
    cancel();
    pending = std::move (use);
    deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    attempt();
}

void FolderLockWait::cancel()
{
    stopTimer();
    pending = nullptr;
}

void FolderLockWait::timerCallback()
{
    attempt();
}

void FolderLockWait::attempt()
{
    // A folder that is not there yet cannot be locked, and a change would go on without it.
    folder.createDirectory();
    const FolderLock lock (folder, 0);

    if (lock.timedOut() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        if (! isTimerRunning())
            startTimer (retryMs);

        return;
    }

    stopTimer();

    // Taken out first: `use` may start another wait, or destroy this one.
    auto use = std::move (pending);
    pending = nullptr;
    use (lock);
}

} // namespace korvid::ui
