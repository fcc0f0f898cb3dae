#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace korvid::test
{
    /** Waits, without the message loop, until the condition holds (true), or false once
        `timeoutMs` have passed. For threads the test watches from outside. */
    inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }
}
