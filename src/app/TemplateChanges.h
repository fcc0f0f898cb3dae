#pragma once

#include "core/storage/TemplateStore.h"
#include "ui/FolderLockWait.h"

#include <functional>
#include <vector>

namespace korvid::ui
{
    /** Changes to the user's stem templates, each made under the lock of the folder that the
        windows of the program share, without holding up the window: at once when the lock is
        free, else as soon as it is had, in the order they were asked for. A change still
        waiting after FolderLock::defaultTimeoutMs is made with the timed-out lock, so the
        store refuses it with its sentence. What the store has to say after a change (a file
        it found unreadable and kept aside) goes to `notify`. Message thread only. */
    class TemplateChanges
    {
    public:
        /** Makes the change with the lock given; false with a sentence when it was refused. */
        using Change = std::function<bool (TemplateStore& store, const FolderLock& lock, juce::String& error)>;

        /** How a change ended, on the message thread. */
        using Done = std::function<void (bool ok, const juce::String& error)>;

        using Notify = std::function<void (const juce::String& title, const juce::String& message)>;

        TemplateChanges (TemplateStore& storeToChange, Notify notifyUser);

        /** Queues the change; `done` (may be empty) runs once it was made or refused, inside
            this call when the lock is free. Dropped, unmade, when this object goes first. */
        void make (Change change, Done done);

        bool isWaiting() const noexcept   { return ! pending.empty(); }

        TemplateStore& store;

    private:
        struct Pending
        {
            Change change;
            Done done;
        };

        Notify notify;
        std::vector<Pending> pending;
        FolderLockWait lockWait;

        void makePending (const FolderLock& lock);

        JUCE_DECLARE_NON_COPYABLE (TemplateChanges)
    };
}
