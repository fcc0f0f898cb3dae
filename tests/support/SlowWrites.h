#pragma once

#include "core/platform/CheckedFileOutputStream.h"
#include "support/HeldWaits.h"

#include <juce_core/juce_core.h>

#include <memory>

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
            : gate (std::make_shared<HeldWaits>())
        {
            gate->millisecondsEach = millisecondsPerWrite;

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
        void release()                                  { gate->release(); }

        /** Until at least one write waits here (true), or the time is up. */
        bool waitForAWaitingWrite (int timeoutMs)       { return gate->waitForWaiting (1, timeoutMs); }

        /** Until at least `count` writes wait at once (true), or the time is up. */
        bool waitForWaitingWrites (int count, int timeoutMs)   { return gate->waitForWaiting (count, timeoutMs); }

        /** Writes that have begun to wait, over this object's life. */
        int writesStarted() const                       { return gate->startedSoFar(); }

        /** Writes that have waited and gone on. */
        int writesServed() const                        { return gate->servedSoFar(); }

    private:
        std::shared_ptr<HeldWaits> gate;

        JUCE_DECLARE_NON_COPYABLE (SlowWrites)
    };
}
