/*
 * Builds min/max summaries of audio for drawing, either from a buffer in memory or by reading a
 * file, whole or between two fractions of its length. The file paths open a buffered reader and
 * check its length and limits. summariseReader then checks the memory budget and creates zeroed
 * buckets. readIntoBuckets reads blocks into one reused float buffer and hands each block to
 * BucketFiller, which sorts frames into buckets a run at a time; updatePeak is called last. The
 * buffer path skips reading and hands the filler pointers into the buffer. Problems come back as
 * sentences in `error`, and a cancel gives the default overview.
 */
#include "core/audio/WaveformOverview.h"

#include "core/audio/AudioFileInfo.h"
#include "core/audio/AudioFormats.h"
#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReadSentences.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace korvid
{

namespace
{
// Sizes the read buffer, and sets how often cancellation is checked: cancellation is tested once
// per block of this many frames.
constexpr int framesPerBlock = 65536;

const char* const cannotOpenSentence = "The file could not be opened for reading.";
const char* const noAudioSentence = "The file contains no audio.";
const char* const cancelledSentence = "Reading the audio was cancelled.";

int clampBucketCount (juce::int64 requested)
{
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) 20000, requested);
}

// Both rows start at zero, and BucketFiller overwrites each bucket on its first run, so a bucket
// that no frame reaches stays at 0..0. For example, 96000 frames at 48000 Hz give 2 s; a
// non-positive rate gives 0 s.
WaveformOverview emptyBuckets (int numBuckets, double sampleRate, juce::int64 sourceFrames, int numChannels)
{
    WaveformOverview overview;
    overview.minima.assign ((size_t) numBuckets, 0.0f);
    overview.maxima.assign ((size_t) numBuckets, 0.0f);
    overview.sampleRate = sampleRate;
    overview.lengthSeconds = sampleRate > 0.0 ? (double) sourceFrames / sampleRate : 0.0;
    overview.numChannels = numChannels;
    return overview;
}

/** Sorts frames into the buckets of an overview: of N frames, frame j belongs to bucket
    j * B / N. The frames of one bucket are taken as a run, so a bucket costs one division
    and its minimum and maximum come from the vector routines. */
class BucketFiller
{
public:
    BucketFiller (WaveformOverview& target, juce::int64 sourceFrames)
        : overview (target),
          numBuckets ((juce::int64) target.minima.size()),
          totalFrames (sourceFrames),
          filled ((size_t) numBuckets, false)
    {
    }

    /** `channels[c][i]` is the sample of channel c at frame `firstFrame` + i. */
    template <typename Sample>
    void add (const Sample* const* channels, int numChannels, juce::int64 firstFrame, int count)
    {
        if (numBuckets <= 0 || totalFrames <= 0 || numChannels <= 0)
            return;

        for (int offset = 0; offset < count;)
        {
            const juce::int64 frame = firstFrame + offset;
            // Integer bucket of this frame. For example, with N = 10 frames and B = 4 buckets,
            // frames 0–2 fall in bucket 0 and frame 3 in bucket 1 (12 / 10).
            const auto bucket = juce::jlimit ((juce::int64) 0, numBuckets - 1, frame * numBuckets / totalFrames);
            // Ceiling of (bucket + 1) * N / B, which is the first frame of the next bucket. For
            // bucket 0 above this is ceil(2.5) = 3.
            const juce::int64 nextBucketStart = ((bucket + 1) * totalFrames + numBuckets - 1) / numBuckets;
            // The run is at least 1, so the loop always advances, and at most what is left of this
            // block. A bucket split across blocks is finished by a later call.
            const int run = (int) juce::jlimit ((juce::int64) 1, (juce::int64) (count - offset), nextBucketStart - frame);

            auto range = juce::FloatVectorOperations::findMinAndMax (channels[0] + offset, run);
            float lowest = (float) range.getStart();
            float highest = (float) range.getEnd();

            for (int channel = 1; channel < numChannels; ++channel)
            {
                range = juce::FloatVectorOperations::findMinAndMax (channels[channel] + offset, run);
                lowest = juce::jmin (lowest, (float) range.getStart());
                highest = juce::jmax (highest, (float) range.getEnd());
            }

            const auto index = (size_t) bucket;

            // The flag tells a real value from the starting zero. Without it, merging with that
            // zero would pull the minimum of an all-positive bucket down to 0.
            if (filled[index])
            {
                overview.minima[index] = juce::jmin (overview.minima[index], lowest);
                overview.maxima[index] = juce::jmax (overview.maxima[index], highest);
            }
            else
            {
                overview.minima[index] = lowest;
                overview.maxima[index] = highest;
                filled[index] = true;
            }

            // Move on to the first frame of the next bucket, or to the end of the block.
            offset += run;
        }
    }

private:
    WaveformOverview& overview;
    const juce::int64 numBuckets;
    const juce::int64 totalFrames;
    // One flag per bucket, set on its first run.
    std::vector<bool> filled;
};

enum class ReadOutcome : int
{
    complete,
    brokenOff,
    cancelled
};

/** Reads `frames` frames of `file` from `startFrame` on, block by block, into the buckets. */
ReadOutcome readIntoBuckets (const juce::File& file, juce::AudioFormatReader& reader, juce::int64 startFrame,
                             juce::int64 frames, BucketFiller& filler, juce::String& error, const CancelTest& shouldCancel)
{
    const int channels = (int) reader.numChannels;
    // The buffer holds one block, or the whole range when that is shorter, and is reused for every
    // block.
    juce::AudioBuffer<float> block (channels, (int) juce::jmin ((juce::int64) framesPerBlock, frames));

    for (juce::int64 done = 0; done < frames;)
    {
        if (isCancelled (shouldCancel))
        {
            error = cancelledSentence;
            return ReadOutcome::cancelled;
        }

        const int count = (int) juce::jmin ((juce::int64) framesPerBlock, frames - done);
        block.clear();

        // A failed read ends with brokenOff. The buckets filled so far are kept, and
        // summariseReader returns them with this sentence.
        if (! reader.read (block.getArrayOfWritePointers(), channels, startFrame + done, count))
        {
            error = brokenOffSentence (file);
            return ReadOutcome::brokenOff;
        }

        // The frame passed is `done`, not `startFrame + done`, because the filler counts frames
        // from the start of the range it was given.
        filler.add (block.getArrayOfReadPointers(), channels, done, count);
        done += count;
    }

    return ReadOutcome::complete;
}

/** The overview of `frames` frames of a checked reader of `file` from `startFrame` on, once
    the memory budget allows it. */
WaveformOverview summariseReader (const juce::File& file, juce::AudioFormatReader& reader, juce::int64 startFrame,
                                  juce::int64 frames, int numBuckets, juce::String& error, const CancelTest& shouldCancel)
{
    const auto blockFrames = juce::jmin ((juce::int64) framesPerBlock, frames);
    // The budget counts one block of every channel plus the two bucket rows. For example, stereo
    // needs 2 × 65536 floats plus 2 × numBuckets floats.
    const auto bytes = audioBufferBytes (reader.numChannels, blockFrames, (int) sizeof (float))
                     + audioBufferBytes (2, numBuckets, (int) sizeof (float));

    if (! checkAudioMemoryBudget (bytes, error))
        return {};

    // lengthSeconds comes from the whole file's length, even for a window, while the filler
    // spreads the buckets over only `frames`.
    auto overview = emptyBuckets (numBuckets, reader.sampleRate, reader.lengthInSamples, (int) reader.numChannels);
    BucketFiller filler (overview, frames);

    // Only a cancel discards the buckets. A brokenOff read falls through with a partly filled
    // overview, and `error` is already set.
    if (readIntoBuckets (file, reader, startFrame, frames, filler, error, shouldCancel) == ReadOutcome::cancelled)
        return {};

    overview.updatePeak();
    return overview;
}

double clampedFraction (double fraction)
{
    // NaN is mapped to 0 explicitly, because jlimit would pass NaN through unchanged, since every
    // comparison with it fails.
    return std::isnan (fraction) ? 0.0 : juce::jlimit (0.0, 1.0, fraction);
}
} // namespace

double WaveformOverview::firstSoundPosition (float thresholdFraction, double leadInSeconds) const
{
    // Writing !(x > 0) also rejects a NaN peak or length.
    if (minima.empty() || ! (peak > 0.0f) || ! (lengthSeconds > 0.0))
        return 0.0;

    // For example, a peak of 0.8 and a fraction of 0.1 give a threshold of 0.08. A bucket must
    // exceed it strictly.
    const float threshold = peak * juce::jlimit (0.0f, 1.0f, thresholdFraction);
    const auto numBuckets = minima.size();
    const auto count = juce::jmin (minima.size(), maxima.size());

    for (size_t i = 0; i < count; ++i)
    {
        if (juce::jmax (std::abs (minima[i]), std::abs (maxima[i])) > threshold)
        {
            // This is the start of bucket i in seconds, minus the lead-in, as a fraction of the
            // length. For example, bucket 25 of 100 over 10 s with a 0.5 s lead-in gives (2.5 −
            // 0.5) / 10 = 0.2.
            const double position = ((double) i * lengthSeconds / (double) numBuckets - leadInSeconds) / lengthSeconds;
            // A lead-in reaching before the start clamps to 0.
            return position > 0.0 ? juce::jmin (position, 1.0) : 0.0;
        }
    }

    return 0.0;
}

void WaveformOverview::updatePeak()
{
    peak = 0.0f;

    // Both rows are scanned because a bucket's loudest sample may be its negative minimum. Empty
    // rows leave the peak at 0.
    for (const auto value : minima)
        peak = juce::jmax (peak, std::abs (value));

    for (const auto value : maxima)
        peak = juce::jmax (peak, std::abs (value));
}

namespace
{
template <typename Sample>
WaveformOverview overviewOfBuffer (const juce::AudioBuffer<Sample>& buffer, double sampleRate, int numBuckets,
                                  const CancelTest& shouldCancel)
{
    const int channels = buffer.getNumChannels();
    const int frames = buffer.getNumSamples();

    if (channels <= 0 || frames <= 0)
        return {};

    auto overview = emptyBuckets (clampBucketCount (numBuckets), sampleRate, frames, channels);
    BucketFiller filler (overview, frames);
    std::vector<const Sample*> pointers ((size_t) channels);

    // Nothing is copied here. The blocks only space out the cancel checks, and each pointer points
    // into the buffer at `done`.
    for (int done = 0; done < frames; done += framesPerBlock)
    {
        if (isCancelled (shouldCancel))
            return {};

        for (int channel = 0; channel < channels; ++channel)
            pointers[(size_t) channel] = buffer.getReadPointer (channel, done);

        filler.add (pointers.data(), channels, done, juce::jmin (framesPerBlock, frames - done));
    }

    overview.updatePeak();
    return overview;
}
} // namespace

WaveformOverview makeWaveformOverview (const juce::AudioBuffer<double>& buffer, double sampleRate, int numBuckets,
                                       const CancelTest& shouldCancel)
{
    return overviewOfBuffer (buffer, sampleRate, numBuckets, shouldCancel);
}

WaveformOverview makeWaveformOverview (const juce::AudioBuffer<float>& buffer, double sampleRate, int numBuckets,
                                       const CancelTest& shouldCancel)
{
    return overviewOfBuffer (buffer, sampleRate, numBuckets, shouldCancel);
}

WaveformOverview readWaveformOverview (const juce::File& file, int numBuckets, juce::String& error,
                                       const CancelTest& shouldCancel)
{
    error.clear();
    AudioFileInfo info;

    // A failed probe returns the default overview with `error` as the probe left it.
    if (! probeAudioFile (file, info, error))
        return {};

    juce::String refusal;
    auto reader = createBufferedReaderFor (file, refusal);

    if (reader == nullptr)
    {
        // The reader's own refusal is preferred; the generic sentence is used only when it gave
        // none.
        error = refusal.isNotEmpty() ? refusal : juce::String (cannotOpenSentence);
        return {};
    }

    if (reader->lengthInSamples <= 0)
    {
        error = noAudioSentence;
        return {};
    }

    // The file may have changed since the probe.
    if (! checkReaderLimits (*reader, error))
        return {};

    // The whole file is summarised, starting at frame 0, with the requested bucket count clamped
    // to 1..20,000.
    return summariseReader (file, *reader, 0, reader->lengthInSamples, clampBucketCount (numBuckets), error, shouldCancel);
}

WaveformOverview readWaveformWindow (const juce::File& file, double startFraction, double endFraction, int maxBuckets,
                                     juce::String& error, const CancelTest& shouldCancel)
{
    error.clear();
    juce::String refusal;
    auto reader = createBufferedReaderFor (file, refusal);

    if (reader == nullptr)
    {
        error = refusal.isNotEmpty() ? refusal : juce::String (cannotOpenSentence);
        return {};
    }

    const juce::int64 length = reader->lengthInSamples;

    if (length <= 0)
    {
        error = noAudioSentence;
        return {};
    }

    // Nothing probed this file, and a corrupt header can claim any size.
    if (! checkReaderLimits (*reader, error))
        return {};

    // Both fractions are clamped to 0..1, with NaN treated as 0, and put in order, so a window
    // given backwards reads the same frames.
    const double low = juce::jmin (clampedFraction (startFraction), clampedFraction (endFraction));
    const double high = juce::jmax (clampedFraction (startFraction), clampedFraction (endFraction));

    const auto start = (juce::int64) ((double) length * low);
    // The end is at least one frame past the start. For example, with length 1000 and both
    // fractions 0.25, start is 250, end is 251, and one frame is read.
    const auto end = juce::jmax (start + 1, (juce::int64) ((double) length * high));
    const juce::int64 frames = juce::jmin (length, end) - start;

    // Only when both fractions are 1 is start equal to length, so the window is empty and no error
    // is set.
    if (frames <= 0)
        return {};

    // The bucket count is limited to the window's frames and to maxBuckets. A maxBuckets of zero
    // or less becomes 1 bucket.
    const int numBuckets = clampBucketCount (juce::jmin (frames, (juce::int64) maxBuckets));
    return summariseReader (file, *reader, start, frames, numBuckets, error, shouldCancel);
}

} // namespace korvid
