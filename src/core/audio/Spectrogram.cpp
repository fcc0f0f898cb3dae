/*
 * Builds a grid of decibel levels, one row of bins per time frame, for drawing a spectrogram.
 * Buffers and sample vectors are averaged to one channel and passed whole to computeInto. A file
 * is instead read block by block, averaged and thinned by keeping every step-th frame, and only
 * the thinned samples reach computeInto, at the reduced rate. computeInto spreads Hann-windowed
 * FFT frames evenly over the samples, up to the clamped frame count, and keeps each frame's lower
 * half of bins. Cancellation is asked before each block and each frame; a cancelled or refused
 * read gives empty data.
 */
#include "core/audio/Spectrogram.h"

#include "core/audio/AudioFileInfo.h"
#include "core/audio/AudioFormats.h"
#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioProbe.h"
#include "core/platform/ReadsInFlight.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace korvid
{

namespace
{
constexpr int framesPerBlock = 65536;
constexpr float floorLevelDb = -90.0f;

const char* const cannotOpenSentence = "The file could not be opened for reading.";
const char* const cancelledSentence = "Reading the audio was cancelled.";

int fftSizeForOrder (int fftOrder)
{
    // Orders are clamped to 6..14, so sizes run from 64 to 16384; an order of 20 gives 16384.
    return 1 << juce::jlimit (6, 14, fftOrder);
}

int clampFrameCount (int maxFrames)
{
    return juce::jlimit (16, 4000, maxFrames);
}

/** Fills `result` unless the cancel test stops it; false when cancelled. */
bool computeInto (const std::vector<float>& samples, double sampleRate, int fftOrder, int maxFrames,
                  SpectrogramData& result, const CancelTest& shouldCancel)
{
    // Cleared first, so an early return, or a false one when cancelled, leaves empty data behind.
    result = {};

    const int size = fftSizeForOrder (fftOrder);
    const auto sampleCount = (juce::int64) samples.size();

    // Too few samples for one FFT, or a rate that is zero, negative or not a number, is not a
    // failure: the result stays empty and true is returned.
    if (sampleCount < size || ! (sampleRate > 0.0))
        return true;

    const juce::int64 frameLimit = clampFrameCount (maxFrames);
    // The frame limit is spread over the room left by the last frame. For example, 1,000,000
    // samples with size 1024 and limit 4000 give hop 998976 / 3999 = 249, and frames = min(998976
    // / 249 + 1, 4000) = 4000. Short input gets hop 1 and fewer frames than the limit.
    const juce::int64 hop = juce::jmax ((juce::int64) 1, (sampleCount - size) / juce::jmax (frameLimit - 1, (juce::int64) 1));
    const auto frames = (int) juce::jmin ((sampleCount - size) / hop + 1, frameLimit);
    const int bins = size / 2;

    SpectrogramData data;
    data.numFrames = frames;
    data.numBins = bins;
    data.fftSize = size;
    data.sampleRate = sampleRate;
    data.durationSeconds = (double) sampleCount / sampleRate;
    // Row-major: frame times bins plus bin, the layout valueAt reads back.
    data.magnitudes.assign ((size_t) frames * (size_t) bins, floorLevelDb);

    std::vector<double> window ((size_t) size);

    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1))) / 2.0;

    // Both vectors are reused across frames, so the loop below rewrites every element of each
    // before every transform.
    std::vector<double> real ((size_t) size);
    std::vector<double> imaginary ((size_t) size);
    const double amplitudeScale = 2.0 / size;

    for (int frame = 0; frame < frames; ++frame)
    {
        if (isCancelled (shouldCancel))
            return false;

        const juce::int64 start = frame * hop;

        for (int i = 0; i < size; ++i)
        {
            const auto index = start + i;
            real[(size_t) i] = index < sampleCount ? (double) samples[(size_t) index] * window[(size_t) i] : 0.0;
            imaginary[(size_t) i] = 0.0;
        }

        fftInPlace (real, imaginary);

        float* row = data.magnitudes.data() + (size_t) frame * (size_t) bins;

        // Only bins below half the size are kept, since with real input the upper half mirrors
        // them.
        for (int bin = 0; bin < bins; ++bin)
        {
            const double amplitude = std::sqrt (real[(size_t) bin] * real[(size_t) bin]
                                                + imaginary[(size_t) bin] * imaginary[(size_t) bin])
                                   * amplitudeScale;
            // Silence has no logarithm, so a zero amplitude takes the floor level; every level is
            // then held within -90..0 dB.
            const double level = amplitude > 0.0 ? 20.0 * std::log10 (amplitude) : (double) floorLevelDb;
            row[bin] = (float) juce::jlimit ((double) floorLevelDb, 0.0, level);
        }
    }

    result = std::move (data);
    return true;
}

/** How many samples the decimation keeps: every k-th frame of each block, counted from the
    block's start. */
juce::int64 keptSampleCount (juce::int64 length, juce::int64 step)
{
    const auto keptPerBlock = [step] (juce::int64 frames) { return (frames + step - 1) / step; };
    return (length / framesPerBlock) * keptPerBlock (framesPerBlock) + keptPerBlock (length % framesPerBlock);
}
} // namespace

double SpectrogramData::binFrequency (int bin) const
{
    if (fftSize < 1)
        return 0.0;

    // The centre of the bin's band: bin 0 at 48000 Hz with size 1024 gives 0.5 * 48000 / 1024 =
    // 23.4375 Hz.
    return (bin + 0.5) * sampleRate / fftSize;
}

float SpectrogramData::valueAt (int frame, int bin) const
{
    // Anything outside the grid, or beyond a magnitude vector shorter than the sizes claim, reads
    // as floorDb.
    if (frame < 0 || frame >= numFrames || bin < 0 || bin >= numBins)
        return floorDb;

    const auto index = (size_t) frame * (size_t) numBins + (size_t) bin;
    return index < magnitudes.size() ? magnitudes[index] : floorDb;
}

SpectrogramData computeSpectrogram (const std::vector<float>& samples, double sampleRate, int fftOrder, int maxFrames,
                                    const CancelTest& shouldCancel)
{
    SpectrogramData result;
    // Whether the computation was cancelled is dropped here; a cancelled one shows only as empty
    // data.
    computeInto (samples, sampleRate, fftOrder, maxFrames, result, shouldCancel);
    return result;
}

SpectrogramData spectrogramOfBuffer (const juce::AudioBuffer<double>& buffer, double sampleRate, int fftOrder,
                                     int maxFrames, const CancelTest& shouldCancel)
{
    return computeSpectrogram (monoMixOf (buffer), sampleRate, fftOrder, maxFrames, shouldCancel);
}

std::vector<float> monoMixOf (const juce::AudioBuffer<double>& buffer)
{
    const int channels = buffer.getNumChannels();
    const int frames = buffer.getNumSamples();
    std::vector<float> mono ((size_t) juce::jmax (frames, 0), 0.0f);

    if (channels <= 0)
        return mono;

    // Each channel adds its share, so the mix is the channels' average, not their sum. With no
    // channels the result is silence of the buffer's length.
    const double share = 1.0 / channels;

    for (int channel = 0; channel < channels; ++channel)
    {
        const double* source = buffer.getReadPointer (channel);

        for (int i = 0; i < frames; ++i)
            mono[(size_t) i] += (float) (share * source[i]);
    }

    return mono;
}

SpectrogramData readSpectrogram (const juce::File& file, juce::String& error, int fftOrder, int maxFrames,
                                 const CancelTest& shouldCancel)
{
    error.clear();
    AudioFileInfo info;

    if (! probeAudioFile (file, info, error))
        return {};

    juce::String refusal;
    auto reader = createBufferedReaderFor (file, refusal);

    if (reader == nullptr)
    {
        // The reader's own refusal when it gave one, else a general sentence.
        error = refusal.isNotEmpty() ? refusal : juce::String (cannotOpenSentence);
        return {};
    }

    // The file may have changed since the probe.
    if (! checkReaderLimits (*reader, error))
        return {};

    const juce::int64 size = fftSizeForOrder (fftOrder);
    const juce::int64 frameLimit = clampFrameCount (maxFrames);
    const juce::int64 length = reader->lengthInSamples;
    const int channels = (int) reader->numChannels;

    // Long files are thinned to about frameLimit x size samples; no low-pass filter, so
    // content above half the reduced rate folds back into the picture.
    const auto step = (int) juce::jmax ((juce::int64) 1, length / (frameLimit * size));
    // Counted the way the loop below keeps samples, per block from the block's start, so the
    // reservation is exact. For example, 100000 frames with step 7 keep 9363 + 4924 = 14287. As a
    // step example, 28,800,000 frames with size 1024 and 4000 frames give step 7.
    const auto keptCount = keptSampleCount (length, step);
    const auto blockFrames = juce::jmin ((juce::int64) framesPerBlock, length);

    // Covers the read block, the thinned samples, the largest grid and the three double vectors
    // computeInto makes (window, real, imaginary). It is checked before any of them exists.
    const auto bytes = audioBufferBytes (channels, blockFrames, (int) sizeof (float))
                     + audioBufferBytes (1, keptCount, (int) sizeof (float))
                     + audioBufferBytes (frameLimit, size / 2, (int) sizeof (float))
                     + audioBufferBytes (3, size, (int) sizeof (double));

    if (! checkAudioMemoryBudget (bytes, error))
        return {};

    std::vector<float> kept;
    kept.reserve ((size_t) keptCount);
    juce::AudioBuffer<float> block (channels, (int) blockFrames);
    const float share = 1.0f / (float) juce::jmax (channels, 1);

    for (juce::int64 done = 0; done < length;)
    {
        if (isCancelled (shouldCancel))
        {
            error = cancelledSentence;
            return {};
        }

        const int count = (int) juce::jmin ((juce::int64) framesPerBlock, length - done);
        block.clear();

        // A block that cannot be read ends the picture where the readable audio ends; a
        // disk that does not answer gives no picture, rather than one that only seems whole.
        if (! reader->read (block.getArrayOfWritePointers(), channels, done, count))
        {
            if (isReadUnanswered (file))
            {
                error = diskDoesNotAnswerSentence (file);
                return {};
            }

            // The samples kept so far still make a picture, of the readable start of the file
            // only.
            break;
        }

        const float* const* source = block.getArrayOfReadPointers();

        // i restarts at 0 in every block, which is what keptSampleCount counts on.
        for (int i = 0; i < count; i += step)
        {
            float sum = 0.0f;

            for (int channel = 0; channel < channels; ++channel)
                sum += source[channel][i];

            kept.push_back (sum * share);
        }

        done += count;
    }

    const double fileRate = reader->sampleRate;
    SpectrogramData result;

    // Dividing the rate by step keeps bin frequencies true: 48000 Hz with step 7 is analysed at
    // about 6857 Hz.
    if (! computeInto (kept, fileRate / step, fftOrder, maxFrames, result, shouldCancel))
    {
        error = cancelledSentence;
        return {};
    }

    // computeInto set the duration from the thinned count. The file's own length replaces it, so
    // the duration holds even when a read broke off early.
    result.durationSeconds = fileRate > 0.0 ? (double) length / fileRate : 0.0;
    return result;
}

} // namespace korvid
