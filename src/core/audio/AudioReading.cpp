/*
 * Reads audio files into double buffers for rendering, converting them to a target rate when
 * asked. Every entry point opens the file through openForReading, which probes it and then opens a
 * second reader and checks it again, so a file that changed between the two passes is refused.
 * Whole reads pass checkWholeRead (frame limits before and after conversion, then the memory
 * budget) and then readAndConvert, which reads blocks of 65536 frames with readFrames and
 * resamples afterwards. addAudioFileInto instead writes or adds the file onto an existing buffer
 * and resamples block by block. Range reads turn seconds into frames with findAudioRange. Every
 * loop tests for cancellation before each block, and a failed read is described by
 * brokenOffSentence.
 */
#include "core/audio/AudioReading.h"

#include "core/audio/AudioFormats.h"
#include "core/audio/AudioLimits.h"
#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReadSentences.h"
#include "core/audio/Resampler.h"
#include "core/audio/StreamCapacity.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace korvid
{

namespace
{
// The size of every float block read from a reader; the memory budget counts one such block.
constexpr int framesPerBlock = 65536;

const char* const cancelledSentence = "Reading the audio was cancelled.";

// A target rate of zero or below keeps the file's rate, and rates within half a hertz count as
// equal: 44100 against 44100.4 reads as is, 44100 against 48000 converts.
bool needsConversion (double targetRate, double fileRate)
{
    return targetRate > 0.0 && std::abs (targetRate - fileRate) > 0.5;
}

/** Probes the file, then opens the reader that delivers the data and checks it again. */
std::unique_ptr<juce::AudioFormatReader> openForReading (const juce::File& file, juce::String& error)
{
    error.clear();
    AudioFileInfo info;

    // The probe runs first so that its refusals (missing, unreachable, empty, too large, over the
    // limits) are the ones a caller sees; its reader is not kept, so a second one is opened here.
    if (! probeAudioFile (file, info, error))
        return nullptr;

    juce::String refusal;
    auto reader = createBufferedReaderFor (file, refusal);

    if (reader == nullptr)
    {
        // An empty refusal here means no format took a file that had just passed the probe.
        error = refusal.isNotEmpty() ? refusal : juce::String ("The file became unreadable between the two passes.");
        return nullptr;
    }

    // Checked again because the file may have changed since it was probed.
    if (! checkReaderLimits (*reader, error))
        return nullptr;

    return reader;
}

/** Memory for the samples as doubles, the converted copy and the block read as floats. */
bool fitsMemory (int channels, juce::int64 frames, juce::int64 convertedFrames, juce::String& error)
{
    const auto doubleBytes = (int) sizeof (double);
    // The block term counts floats rather than doubles, because readFrames reads into a float
    // block before widening.
    const auto total = audioBufferBytes (channels, frames, doubleBytes)
                     + audioBufferBytes (channels, convertedFrames, doubleBytes)
                     + audioBufferBytes (channels, framesPerBlock, (int) sizeof (float));

    return checkAudioMemoryBudget (total, error);
}

/** Reads `frames` frames from `startFrame` on into `destination`, widened to double,
    one block at a time. */
bool readFrames (const juce::File& file, juce::AudioFormatReader& reader, juce::int64 startFrame, int frames,
                 juce::AudioBuffer<double>& destination, juce::String& error, const CancelTest& shouldCancel)
{
    const int channels = (int) reader.numChannels;
    // The block is never larger than the read, so a short read allocates only what it needs; with
    // zero frames the loop below does not run.
    juce::AudioBuffer<float> block (channels, juce::jmin (frames, framesPerBlock));

    for (int done = 0; done < frames;)
    {
        // Tested before each block, so a cancelled read may leave `destination` partly written.
        if (isCancelled (shouldCancel))
        {
            error = cancelledSentence;
            return false;
        }

        const int count = juce::jmin (framesPerBlock, frames - done);
        // Cleared before each read so nothing from the previous block stays where the reader
        // writes nothing.
        block.clear();

        if (! reader.read (block.getArrayOfWritePointers(), channels, startFrame + done, count))
        {
            // Tells a disk that does not answer apart from damaged data.
            error = brokenOffSentence (file);
            return false;
        }

        for (int channel = 0; channel < channels; ++channel)
        {
            const float* source = block.getReadPointer (channel);
            // `destination` must have at least the reader's channels and `frames` samples; each
            // block lands at offset `done`.
            double* target = destination.getWritePointer (channel, done);

            for (int i = 0; i < count; ++i)
                target[i] = (double) source[i];
        }

        done += count;
    }

    return true;
}

/** What the output buffer may be used for while reading. */
enum class OutputUse
{
    assignedOnSuccess,   // keeps what it held when the read fails
    reusedMemory         // read into directly; its memory is reused when large enough
};

/** Reads the frames and converts them when the target rate asks for it. With reused
    memory, `sourceScratch` (when given) holds the frames at the file's rate. */
bool readAndConvert (const juce::File& file, juce::AudioFormatReader& reader, juce::int64 startFrame, int frames,
                     double targetRate, juce::AudioBuffer<double>& output, juce::String& error,
                     const CancelTest& shouldCancel, OutputUse use = OutputUse::assignedOnSuccess,
                     juce::AudioBuffer<double>* sourceScratch = nullptr)
{
    // Refused as damaged before any data is read when fileMayHoldFrames says the file cannot hold
    // frames up to the end of the read.
    if (! fileMayHoldFrames (file, reader, startFrame + frames))
    {
        error = damagedAudioSentence;
        return false;
    }

    // Fresh memory costs a page fault per page on first touch, which for long files is
    // more than the reading itself; a buffer that is read into again and again avoids it.
    if (use == OutputUse::reusedMemory)
    {
        const bool converts = needsConversion (targetRate, reader.sampleRate);
        juce::AudioBuffer<double> ownScratch;
        // The file-rate samples go straight into `output` when no conversion is needed, otherwise
        // into the caller's scratch or a local buffer freed on return.
        auto& samples = ! converts ? output : (sourceScratch != nullptr ? *sourceScratch : ownScratch);
        // Keeps the existing allocation when it is large enough and does not clear it, since
        // readFrames writes every frame of every channel.
        samples.setSize ((int) reader.numChannels, frames, false, false, true);

        if (! readFrames (file, reader, startFrame, frames, samples, error, shouldCancel))
            return false;

        if (converts && ! resampleBufferInto (samples, reader.sampleRate, targetRate, output, shouldCancel))
        {
            // The cancel test is asked again to tell a cancelled conversion from a failed one.
            error = isCancelled (shouldCancel) ? juce::String (cancelledSentence)
                                               : juce::String ("The audio could not be converted to the requested sample rate.");
            return false;
        }

        return true;
    }

    // A fresh local buffer, so `output` keeps what it held when reading or converting fails.
    juce::AudioBuffer<double> samples ((int) reader.numChannels, frames);

    if (! readFrames (file, reader, startFrame, frames, samples, error, shouldCancel))
        return false;

    if (! needsConversion (targetRate, reader.sampleRate))
    {
        output = std::move (samples);
        return true;
    }

    auto converted = resampleBuffer (samples, reader.sampleRate, targetRate, shouldCancel);

    // resampleBuffer reports failure with a channel count that differs from its input's.
    if (converted.getNumChannels() != samples.getNumChannels())
    {
        error = isCancelled (shouldCancel) ? juce::String (cancelledSentence)
                                           : juce::String ("The audio could not be converted to the requested sample rate.");
        return false;
    }

    output = std::move (converted);
    return true;
}

/** The refusals of a whole read, in order: too long, too long once converted, too large
    for memory. `convertedLength` becomes the length at the target rate (0 when the file
    keeps its own rate). */
bool checkWholeRead (const juce::AudioFormatReader& reader, double targetRate, juce::int64 maxFrames,
                     juce::int64& convertedLength, juce::String& error)
{
    const juce::int64 length = reader.lengthInSamples;
    // The limit is the smaller of the caller's maximum and maxBufferFrames.
    const juce::int64 frameLimit = juce::jmin (maxFrames, maxBufferFrames);
    convertedLength = 0;

    if (length > frameLimit)
    {
        error = "The file is too long to render (" + juce::String (length) + " frames).";
        return false;
    }

    if (needsConversion (targetRate, reader.sampleRate))
    {
        convertedLength = resampledLength (length, reader.sampleRate, targetRate);

        if (convertedLength > frameLimit)
        {
            error = "The file is too long once converted to the project sample rate.";
            return false;
        }
    }

    // With no conversion, convertedLength stays 0 and is counted as such.
    return fitsMemory ((int) reader.numChannels, length, convertedLength, error);
}

bool readWholeFile (const juce::File& file, double targetRate, juce::AudioBuffer<double>& output,
                    juce::String& error, juce::int64 maxFrames, const CancelTest& shouldCancel, OutputUse use,
                    juce::AudioBuffer<double>* sourceScratch = nullptr)
{
    auto reader = openForReading (file, error);

    if (reader == nullptr)
        return false;

    const juce::int64 length = reader->lengthInSamples;
    juce::int64 convertedLength = 0;

    if (! checkWholeRead (*reader, targetRate, maxFrames, convertedLength, error))
        return false;

    // The length has passed checkWholeRead's frame limit before it is narrowed to int.
    return readAndConvert (file, *reader, 0, (int) length, targetRate, output, error, shouldCancel, use, sourceScratch);
}
} // namespace

bool addAudioFileInto (const juce::File& file, double targetRate, juce::AudioBuffer<double>& destination,
                       juce::String& error, juce::int64 maxFrames, const CancelTest& shouldCancel, AddOnto onto,
                       juce::AudioBuffer<double>* sourceRateScratch)
{
    auto reader = openForReading (file, error);

    if (reader == nullptr)
        return false;

    // The refusals of a whole read, so a file is refused alike on either path.
    const juce::int64 length = reader->lengthInSamples;
    const bool converts = needsConversion (targetRate, reader->sampleRate);
    juce::int64 convertedLength = 0;

    if (! checkWholeRead (*reader, targetRate, maxFrames, convertedLength, error))
        return false;

    const int channels = (int) reader->numChannels;

    // The buffer needs at least the file's channels; a mono file is spread over every channel of
    // the buffer by addBlock.
    if (channels > destination.getNumChannels())
    {
        error = "The file has more channels than the buffer it is added to.";
        return false;
    }

    if (! fileMayHoldFrames (file, *reader, length))
    {
        error = damagedAudioSentence;
        return false;
    }

    // The file is cut at the buffer's end: 100000 frames added to a 48000-frame buffer write
    // 48000.
    const int frames = (int) juce::jmin (converts ? convertedLength : length, (juce::int64) destination.getNumSamples());
    // Filling writes the whole buffer from the file; otherwise the file is added onto what the
    // buffer holds.
    const bool fills = onto == AddOnto::nothing;

    // Reached when the buffer has no samples or the converted length is zero; filling still leaves
    // the buffer cleared.
    if (frames < 1)
    {
        if (fills)
            destination.clear();

        return true;
    }

    // As juce::AudioBuffer::addFrom onto a cleared buffer: its first channel is copied
    // (keeping the sign of a zero), every other one added onto the zeros. Filling writes
    // the same values, zeros where the file has nothing, without clearing first.
    const bool copyFirstChannel = fills || destination.hasBeenCleared();

    // For each buffer channel: a mono file feeds all of them; channels beyond the file's are
    // zeroed when filling and left alone when adding; the first channel is copied when filling or
    // onto a cleared buffer; other channels, when filling, get 0.0 plus the sample, which turns
    // -0.0 into +0.0 as an addition onto zeros would.
    const auto addBlock = [&] (const auto& block, int start, int count)
    {
        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
        {
            double* target = destination.getWritePointer (channel, start);

            // With a mono file this test never holds, so every channel takes channel 0's samples.
            if (channel >= channels && channels != 1)
            {
                if (! fills)
                    break;

                juce::FloatVectorOperations::clear (target, count);
                continue;
            }

            const auto* source = block.getReadPointer (channels == 1 ? 0 : channel);

            if (channel == 0 && copyFirstChannel)
                for (int i = 0; i < count; ++i)
                    target[i] = (double) source[i];
            else if (fills)
                for (int i = 0; i < count; ++i)
                    target[i] = 0.0 + (double) source[i];
            else
                for (int i = 0; i < count; ++i)
                    target[i] += (double) source[i];
        }
    };

    if (! converts)
    {
        juce::AudioBuffer<float> block (channels, juce::jmin (frames, framesPerBlock));

        for (int done = 0; done < frames;)
        {
            if (isCancelled (shouldCancel))
            {
                error = cancelledSentence;
                return false;
            }

            const int count = juce::jmin (framesPerBlock, frames - done);
            block.clear();

            // Reads from `done` on, so the file always starts at its first frame and lands at the
            // buffer's first frame.
            if (! reader->read (block.getArrayOfWritePointers(), channels, done, count))
            {
                error = brokenOffSentence (file);
                return false;
            }

            addBlock (block, done, count);
            done += count;
        }
    }
    else
    {
        // The file is held at its own rate; its converted frames are made a block at a
        // time, each the same as a whole conversion's, and added as they come.
        juce::AudioBuffer<double> ownScratch;
        auto& samples = sourceRateScratch != nullptr ? *sourceRateScratch : ownScratch;
        // Keeps the scratch's allocation when it is large enough; readFrames then overwrites every
        // frame.
        samples.setSize (channels, (int) length, false, false, true);

        if (! readFrames (file, *reader, 0, (int) length, samples, error, shouldCancel))
            return false;

        // One resampler serves every channel and every block.
        const auto resampler = makeAudioResampler (reader->sampleRate, targetRate);
        juce::AudioBuffer<double> block (channels, juce::jmin (frames, framesPerBlock));

        for (int done = 0; done < frames;)
        {
            const int count = juce::jmin (framesPerBlock, frames - done);

            for (int channel = 0; channel < channels; ++channel)
            {
                // Each call makes the converted frames from `done` to `done + count` out of the
                // channel's whole source, so the blocks join up as one conversion would; a false
                // return is reported as cancellation.
                if (! resampler.process (samples.getReadPointer (channel), (int) length, block.getWritePointer (channel),
                                         count, shouldCancel, done))
                {
                    error = cancelledSentence;
                    return false;
                }
            }

            addBlock (block, done, count);
            done += count;
        }
    }

    // Filling zeroes the rest of the buffer past the file's end, so nothing the buffer held before
    // stays.
    if (fills)
        for (int channel = 0; channel < destination.getNumChannels(); ++channel)
            juce::FloatVectorOperations::clear (destination.getWritePointer (channel, frames),
                                                destination.getNumSamples() - frames);

    return true;
}

std::unique_ptr<juce::AudioFormatReader> openAudioFileForReading (const juce::File& file, juce::String& error)
{
    return openForReading (file, error);
}

bool readAudioFileForRender (const juce::File& file, double targetRate, juce::AudioBuffer<double>& output,
                             juce::String& error, juce::int64 maxFrames, const CancelTest& shouldCancel)
{
    // The output keeps what it held when the read fails.
    return readWholeFile (file, targetRate, output, error, maxFrames, shouldCancel, OutputUse::assignedOnSuccess);
}

bool readAudioFileIntoReusedBuffer (const juce::File& file, double targetRate, juce::AudioBuffer<double>& buffer,
                                    juce::String& error, juce::int64 maxFrames, const CancelTest& shouldCancel,
                                    juce::AudioBuffer<double>* sourceRateScratch)
{
    return readWholeFile (file, targetRate, buffer, error, maxFrames, shouldCancel, OutputUse::reusedMemory,
                          sourceRateScratch);
}

bool readWholeAudioFile (const juce::File& file, juce::AudioBuffer<double>& output, juce::String& error,
                         const CancelTest& shouldCancel)
{
    // A target rate of 0 keeps the file's own rate, and the frame limit is renderFrameLimit.
    return readAudioFileForRender (file, 0.0, output, error, renderFrameLimit, shouldCancel);
}

// Example: at 48000 Hz with 480000 frames, a start of 2.5 s and a length of 4 s give start 120000
// and 192000 frames; a start of 20 s is clamped to 480000 and refused as past the end. A start
// that is zero, negative or NaN reads from frame 0, and a length that is zero, negative or NaN
// reads to the end.
bool findAudioRange (double rate, juce::int64 length, double startSeconds, double lengthSeconds,
                     AudioRange& range, juce::String& error)
{
    // Clamped as doubles first so that no huge or invalid time can overflow the conversion.
    const double startPosition = startSeconds > 0.0 ? juce::jmin (startSeconds * rate, (double) length) : 0.0;
    const auto start = juce::jlimit ((juce::int64) 0, length, (juce::int64) startPosition);

    const juce::int64 count = lengthSeconds > 0.0
                                ? (juce::int64) juce::jmin (lengthSeconds * rate, (double) length)
                                : length;

    const juce::int64 frames = juce::jmin (length - start, count);

    if (frames <= 0)
    {
        error = "The requested range starts past the end of the file.";
        return false;
    }

    if (frames > maxBufferFrames)
    {
        error = "The requested range is too long to read at once (" + juce::String (frames) + " frames).";
        return false;
    }

    // numChannels is left as the caller set it.
    range.sampleRate = rate;
    range.startFrame = start;
    range.frames = frames;
    return true;
}

bool readAudioRange (const juce::File& file, double targetRate, double startSeconds, double lengthSeconds,
                     juce::AudioBuffer<double>& output, juce::String& error, const CancelTest& shouldCancel)
{
    auto reader = openForReading (file, error);

    if (reader == nullptr)
        return false;

    const double rate = reader->sampleRate;
    AudioRange range;

    if (! findAudioRange (rate, reader->lengthInSamples, startSeconds, lengthSeconds, range, error))
        return false;

    const auto start = range.startFrame;
    const auto frames = range.frames;
    juce::int64 convertedLength = 0;

    if (needsConversion (targetRate, rate))
    {
        convertedLength = resampledLength (frames, rate, targetRate);

        // The converted range is held to maxBufferFrames only; no caller maximum applies here.
        if (convertedLength > maxBufferFrames)
        {
            error = "The requested range is too long once converted to the requested sample rate ("
                  + juce::String (convertedLength) + " frames).";
            return false;
        }
    }

    if (! fitsMemory ((int) reader->numChannels, frames, convertedLength, error))
        return false;

    // Uses the assign-on-success mode, so `output` is untouched when reading fails.
    return readAndConvert (file, *reader, start, (int) frames, targetRate, output, error, shouldCancel);
}

bool readAudioRangeInBlocks (const juce::File& file, double startSeconds, double lengthSeconds, juce::String& error,
                             const AudioRangeOpened& opened, const AudioRangeBlock& takeBlock,
                             const CancelTest& shouldCancel)
{
    // `error` is written only from `refusal` and the sentences below; when a callback returns
    // false it is left as it was, so the callback gives its own reason.
    juce::String refusal;
    auto reader = openForReading (file, refusal);

    if (reader == nullptr)
    {
        error = refusal;
        return false;
    }

    AudioRange range;
    range.numChannels = (int) reader->numChannels;

    if (! findAudioRange (reader->sampleRate, reader->lengthInSamples, startSeconds, lengthSeconds, range, refusal)
        || ! checkAudioMemoryBudget (audioBufferBytes (range.numChannels, framesPerBlock, (int) sizeof (float)), refusal))
    {
        error = refusal;
        return false;
    }

    if (! fileMayHoldFrames (file, *reader, range.startFrame + range.frames))
    {
        error = damagedAudioSentence;
        return false;
    }

    // `opened` learns the range and channel count before any data is read and may stop the read.
    if (opened != nullptr && ! opened (range))
        return false;

    juce::AudioBuffer<float> block (range.numChannels, (int) juce::jmin ((juce::int64) framesPerBlock, range.frames));

    for (juce::int64 done = 0; done < range.frames;)
    {
        if (isCancelled (shouldCancel))
        {
            error = cancelledSentence;
            return false;
        }

        const int count = (int) juce::jmin ((juce::int64) framesPerBlock, range.frames - done);
        block.clear();

        if (! reader->read (block.getArrayOfWritePointers(), range.numChannels, range.startFrame + done, count))
        {
            error = brokenOffSentence (file);
            return false;
        }

        // takeBlock gets the block, its offset within the range and its frame count; the block is
        // cleared and refilled for the next step, so whatever is to be kept must be copied.
        if (takeBlock != nullptr && ! takeBlock (block, done, count))
            return false;

        done += count;
    }

    return true;
}

} // namespace korvid
