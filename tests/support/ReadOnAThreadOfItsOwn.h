#pragma once

#include "core/audio/AudioFormats.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <thread>

namespace korvid::test
{
    /** Another reader of a take, as what the composer clicked (a waveform, an audition) reads
        it: opens the file and reads its first frames on a thread of its own, waiting with
        every other read on a slow disk. The thread is joined when this goes: let the disk
        answer first. */
    class ReadOnAThreadOfItsOwn
    {
    public:
        explicit ReadOnAThreadOfItsOwn (const juce::File& file)
            : thread ([file]
              {
                  if (auto reader = createBufferedReaderFor (file))
                  {
                      juce::AudioBuffer<float> block ((int) reader->numChannels, 64);
                      reader->read (&block, 0, 64, 0, true, true);
                  }
              })
        {
        }

        ~ReadOnAThreadOfItsOwn()   { thread.join(); }

    private:
        std::thread thread;

        ReadOnAThreadOfItsOwn (const ReadOnAThreadOfItsOwn&) = delete;
        ReadOnAThreadOfItsOwn& operator= (const ReadOnAThreadOfItsOwn&) = delete;
    };
}
