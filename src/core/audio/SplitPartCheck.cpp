/*
 * Decides whether one file is a split part of another by reading both in step, a block at a time,
 * as the raw 32-bit words each reader gives, and comparing them frame by frame. Integer words are
 * compared as integers and float words by their bits, so a match means the same stored value. One
 * pass over the frames suffices; fadeStart marks the first frame that leaves the pattern expected
 * before the cut.
 */
#include "core/audio/SplitPartCheck.h"

#include "core/audio/AudioReading.h"
#include "core/audio/StreamCapacity.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace korvid
{

namespace
{
    constexpr int framesPerBlock = 16384;

    /** A part's sample is a share of the source's: between zero and it, on its side. */
    bool isShareOf (int part, int source, bool floatWords)
    {
        // Float words are read by their bits as floats. A zero source allows only a zero part, and
        // a not-a-number source allows none. Source 1000 with part 400 is a share; part -5 is not.
        if (floatWords)
        {
            float p, s;
            std::memcpy (&p, &part, sizeof (p));
            std::memcpy (&s, &source, sizeof (s));
            return s >= 0.0f ? (p >= 0.0f && p <= s) : (p <= 0.0f && p >= s);
        }

        return source >= 0 ? (part >= 0 && part <= source) : (part <= 0 && part >= source);
    }

    /** The words of one file, a block at a time. */
    struct BlockReader
    {
        // One vector holds every channel, framesPerBlock words each, with a pointer to each
        // channel's start for the reader.
        BlockReader (juce::AudioFormatReader& r, int channels)
            : reader (r), words ((size_t) channels * framesPerBlock), pointers ((size_t) channels)
        {
            for (size_t ch = 0; ch < pointers.size(); ++ch)
                pointers[ch] = words.data() + ch * framesPerBlock;
        }

        bool read (juce::int64 start, int count)
        {
            // The false stops the reader copying channels into ones the file lacks; the channel
            // counts already match.
            return reader.read (pointers.data(), (int) pointers.size(), start, count, false);
        }

        int at (int channel, int frame) const   { return pointers[(size_t) channel][frame]; }

        juce::AudioFormatReader& reader;
        std::vector<int> words;
        std::vector<int*> pointers;
    };
}

bool isSplitPartOf (const juce::File& part, const juce::File& source, SplitPartSide side)
{
    juce::String error;
    auto partReader = openAudioFileForReading (part, error);
    // Both opens share one error string, which is dropped, so any refusal just gives false.
    auto sourceReader = openAudioFileForReading (source, error);

    if (partReader == nullptr || sourceReader == nullptr)
        return false;

    const auto frames = sourceReader->lengthInSamples;
    const int channels = (int) sourceReader->numChannels;
    const bool floatWords = sourceReader->usesFloatingPointData;

    if (frames <= 0 || channels <= 0 || partReader->lengthInSamples != frames || (int) partReader->numChannels != channels
        || partReader->sampleRate != sourceReader->sampleRate || partReader->usesFloatingPointData != floatWords
        || ! fileMayHoldFrames (part, *partReader, frames) || ! fileMayHoldFrames (source, *sourceReader, frames))
        return false;

    // At 48000 Hz the limit is ceil(0.05 * 48000) = 2400 frames.
    const auto longestFade = (juce::int64) std::ceil (longestSplitCrossfadeSeconds * sourceReader->sampleRate);
    const bool first = side == SplitPartSide::first;
    BlockReader partWords (*partReader, channels), sourceWords (*sourceReader, channels);

    // Where the part stops being the source (first) or silence (second): the crossfade begins.
    juce::int64 fadeStart = -1;

    for (juce::int64 start = 0; start < frames; start += framesPerBlock)
    {
        const int count = (int) juce::jmin ((juce::int64) framesPerBlock, frames - start);

        if (! partWords.read (start, count) || ! sourceWords.read (start, count))
            return false;

        for (int i = 0; i < count; ++i)
        {
            bool same = true, silent = true;

            for (int ch = 0; ch < channels; ++ch)
            {
                const int p = partWords.at (ch, i);
                same = same && p == sourceWords.at (ch, i);
                silent = silent && p == 0;
            }

            // Before the crossfade: the source's words, or silence.
            if (fadeStart < 0)
            {
                if (first ? same : silent)
                    continue;

                fadeStart = start + i;
            }

            // After it: silence, or the source's words.
            if (first ? silent : same)
                continue;

            // The limit is counted from the first frame that broke the pattern. With fadeStart
            // 1000 and a limit of 2400, a frame at 3399 may still be fade, but one at 3400 fails.
            if (start + i - fadeStart >= longestFade)
                return false;

            for (int ch = 0; ch < channels; ++ch)
                if (! isShareOf (partWords.at (ch, i), sourceWords.at (ch, i), floatWords))
                    return false;
        }
    }

    // A part that never breaks its leading pattern also passes, such as an exact copy as the first
    // part or all silence as the second.
    return true;
}

} // namespace korvid
