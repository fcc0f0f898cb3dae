#pragma once

#include "core/platform/CheckedFileOutputStream.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace korvid::test
{
    /** A shared folder that takes writes slowly or not at all, as a share that stops
        answering does: every write of bytes to a file below `folder` (through the checked
        streams every document and audio file is written with) waits before it is served,
        either until the test lets the writes go (`release`) or for a fixed time per write.
        Other files are written as usual. It stands before the writes while it lives; when it
        goes, the writes still waiting go on. */
    class SlowWrites
    {
    public:
        /** Writes wait until `release` (or until this goes). */
        explicit SlowWrites (const juce::File& folder)   : SlowWrites (folder, -1) {}

        /** Each write waits this long; a negative time waits until released. */
        SlowWrites (const juce::File& folder, int millisecondsPerWrite)
            : gate (std::make_shared<Gate>())
        {
            gate->millisecondsPerWrite = millisecondsPerWrite;

            setDiskWriteGate ([slowFolder = folder, shared = gate] (const juce::File& file)
            {
                if (file.isAChildOf (slowFolder))
                    shared->wait();
            });
        }

        ~SlowWrites()
        {
            setDiskWriteGate (nullptr);
            release();
        }

        /** Lets every write waiting now, and every later one, go on at once. */
        void release()
        {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            gate->released = true;
            gate->changed.notify_all();
        }

        /** Until at least one write waits here (true), or the time is up. */
        bool waitForAWaitingWrite (int timeoutMs)
        {
            std::unique_lock<std::mutex> lock (gate->mutex);
            return gate->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return gate->waiting > 0; });
        }

        /** Writes that have begun to wait, over this object's life. */
        int writesStarted() const
        {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            return gate->started;
        }

        /** Writes that have waited and gone on. */
        int writesServed() const
        {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            return gate->served;
        }

    private:
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable changed;
            bool released = false;
            int millisecondsPerWrite = -1;
            int waiting = 0, started = 0, served = 0;

            void wait()
            {
                std::unique_lock<std::mutex> lock (mutex);
                ++waiting;
                ++started;
                changed.notify_all();

                if (millisecondsPerWrite >= 0)
                    changed.wait_for (lock, std::chrono::milliseconds (millisecondsPerWrite), [this] { return released; });
                else
                    changed.wait (lock, [this] { return released; });

                --waiting;
                ++served;
                changed.notify_all();
            }
        };

        std::shared_ptr<Gate> gate;

        JUCE_DECLARE_NON_COPYABLE (SlowWrites)
    };
}
