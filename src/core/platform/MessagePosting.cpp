#include "core/platform/MessagePosting.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace korvid
{
    bool MessagePostGate::post (std::function<void()> answer)
    {
        if (answer == nullptr)
            return false;

        // Shared with the message, so that one the framework refuses (and deletes inside its
        // post, under our lock) leaves the answer to be released here, after the lock.
        auto held = std::make_shared<std::function<void()>> (std::move (answer));
        bool posted = false;

        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (open)
            {
                posted = juce::MessageManager::callAsync ([held]
                {
                    // Moved out: the answer's captures go on the message thread, as they came.
                    const auto call = std::move (*held);
                    *held = nullptr;
                    call();
                });
            }
        }

        // Only the message touches an answer it took.
        if (! posted)
            *held = nullptr;

        return posted;
    }

    void MessagePostGate::close()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        open = false;
    }

    bool MessagePostGate::isOpen() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return open;
    }

    namespace
    {
        MessagePostGate& programGate()
        {
            // Never destroyed: a worker left running may still post while statics are torn down.
            static auto* gate = new MessagePostGate();
            return *gate;
        }
    }

    bool postToMessageThread (std::function<void()> answer)
    {
        return programGate().post (std::move (answer));
    }

    void closeMessageThreadPosting()
    {
        programGate().close();
    }
}
