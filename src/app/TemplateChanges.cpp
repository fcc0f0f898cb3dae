/*
 * Queues changes to the template store and makes each one under the shared folder lock. make
 * appends to the queue and starts a lock wait unless one is already running, so a single wait
 * serves every change queued while it lasts. Once the lock is had, makePending runs the queued
 * changes in order, passes any notice from the store to notify, then tells each change's done how
 * it ended.
 */
#include "app/TemplateChanges.h"

namespace korvid::ui
{
    TemplateChanges::TemplateChanges (TemplateStore& storeToChange, Notify notifyUser)
        : store (storeToChange),
          notify (std::move (notifyUser)),
          lockWait (storeToChange.file.getParentDirectory())
    {
    }

    void TemplateChanges::make (Change change, Done done)
    {
        pending.push_back ({ std::move (change), std::move (done) });

        if (! lockWait.isWaiting())
            lockWait.run (FolderLock::defaultTimeoutMs, [this] (const FolderLock& lock) { makePending (lock); });
    }

    void TemplateChanges::makePending (const FolderLock& lock)
    {
        // Taken out first: one told of its end may ask for the next change, which then waits
        // for this lock to go.
        auto changes = std::move (pending);
        // A moved-from vector is valid but unspecified; clearing it makes the queue surely empty
        // for changes asked for from a done.
        pending.clear();

        for (auto& next : changes)
        {
            juce::String error;
            const bool ok = next.change (store, lock, error);

            if (const auto notice = store.takeChangeNotice(); notice.isNotEmpty() && notify != nullptr)
                notify ("The stem templates could not be read", notice);

            if (next.done != nullptr)
                next.done (ok, error);
        }
    }
}
