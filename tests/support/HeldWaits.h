#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvid::test
{
    /** Where a slow disk of the tests holds its reads or writes: each waits until the test
        lets them go (`release`), or for a fixed time when `millisecondsEach` is not negative,
        and is counted as it begins and as it goes on. Any thread. */
    struct HeldWaits
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int millisecondsEach = -1;
        int waiting = 0, started = 0, served = 0;

        void wait()
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++waiting;
            ++started;
            changed.notify_all();

            if (millisecondsEach >= 0)
                changed.wait_for (lock, std::chrono::milliseconds (millisecondsEach), [this] { return released; });
            else
                changed.wait (lock, [this] { return released; });

            --waiting;
            ++served;
            changed.notify_all();
        }

        /** Lets every wait of now, and every later one, go on at once. */
        void release()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            released = true;
            changed.notify_all();
        }

        /** Until at least `count` wait at once (true), or the time is up. */
        bool waitForWaiting (int count, int timeoutMs)
        {
            std::unique_lock<std::mutex> lock (mutex);
            return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this, count] { return waiting >= count; });
        }

        int startedSoFar()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return started;
        }

        int servedSoFar()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return served;
        }
    };
}
