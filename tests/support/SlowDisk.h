#pragma once

#include "core/audio/AudioFormats.h"
#include "support/HeldWaits.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <thread>

namespace korvid::test
{
    /** A disk that answers slowly, as a drive spinning up or a busy share does: every audio
        read of a file below `folder` waits before it is served, either until the test lets the
        reads go (`release`) or for a fixed time per read. Other files read as usual. It stands
        between the core's audio reads and the files while it lives; when it goes, the reads
        still waiting go on, and a stream opened through it stays usable, so a read abandoned
        by the program may end long after the test. */
    class SlowDisk
    {
    public:
        /** Reads wait until `release` (or until this goes). */
        explicit SlowDisk (const juce::File& folder)   : SlowDisk (folder, -1) {}

        /** Each read waits this long; a negative time waits until released. */
        SlowDisk (const juce::File& folder, int millisecondsPerRead)
            : gate (std::make_shared<Gate>())
        {
            gate->millisecondsEach = millisecondsPerRead;

            setAudioFileOpener ([slowFolder = folder, shared = gate] (const juce::File& file) -> std::unique_ptr<juce::InputStream>
            {
                auto stream = file.createInputStream();

                if (stream == nullptr || ! file.isAChildOf (slowFolder))
                    return stream;

                return std::make_unique<SlowStream> (std::move (stream), shared);
            });
        }

        ~SlowDisk()
        {
            setAudioFileOpener (nullptr);
            release();
        }

        /** From now on the first `bytes` bytes of every file opened on this disk are served at
            once, and only reads past them wait: a share that stops answering part way through
            a file. Reads already waiting keep waiting. */
        void answerFirstBytes (juce::int64 bytes)
        {
            const std::lock_guard<std::mutex> lock (gate->mutex);
            gate->answeredBytes = bytes;
        }

        /** Lets every read waiting now, and every later one, go on at once. */
        void release()                                  { gate->release(); }

        /** Until at least `count` reads wait on this disk at once (true), or the time is up. */
        bool waitForWaitingReads (int count, int timeoutMs)   { return gate->waitForWaiting (count, timeoutMs); }

        bool waitForAWaitingRead (int timeoutMs)        { return waitForWaitingReads (1, timeoutMs); }

        /** Reads that have begun to wait, over this disk's life. */
        int readsStarted() const                        { return gate->startedSoFar(); }

        /** Reads that have waited and been served. */
        int readsServed() const                         { return gate->servedSoFar(); }

    private:
        struct Gate : HeldWaits
        {
            juce::int64 answeredBytes = 0;

            bool answersAt (juce::int64 position, int bytes)
            {
                const std::lock_guard<std::mutex> lock (mutex);
                return position + bytes <= answeredBytes;
            }
        };

        class SlowStream final : public juce::InputStream
        {
        public:
            SlowStream (std::unique_ptr<juce::InputStream> source, std::shared_ptr<Gate> disk)
                : inner (std::move (source)), gate (std::move (disk))
            {
            }

            juce::int64 getTotalLength() override          { return inner->getTotalLength(); }
            bool isExhausted() override                    { return inner->isExhausted(); }
            juce::int64 getPosition() override             { return inner->getPosition(); }
            bool setPosition (juce::int64 position) override { return inner->setPosition (position); }

            int read (void* destination, int bytes) override
            {
                if (! gate->answersAt (inner->getPosition(), bytes))
                    gate->wait();

                return inner->read (destination, bytes);
            }

        private:
            std::unique_ptr<juce::InputStream> inner;
            std::shared_ptr<Gate> gate;
        };

        std::shared_ptr<Gate> gate;

        JUCE_DECLARE_NON_COPYABLE (SlowDisk)
    };
}
