/*
 * Builds the audio files the tests read: a uniquely named temporary folder removed with its owner,
 * real WAV, AIFF and FLAC files written through JUCE, WAV headers with no samples that may claim
 * any length, files grown or cut to a byte count, and sine buffers. None of these helpers says why
 * a write failed: writeAudioFile returns false, and the others return nothing.
 */
#include "AudioTestFiles.h"

#include "core/platform/DiskNames.h"

#include <cmath>
#include <filesystem>

namespace korvid::test
{

TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("velvane-audio-test-" + juce::Uuid().toString()))
{
    // A unique name: test processes run side by side and must never share a folder.
    folder.createDirectory();
}

// Removed by the system's own calls: a test may leave names in it that are not text.
TempFolder::~TempFolder()
{
    // Errors are dropped, so a folder that cannot be fully removed never throws from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all (diskPathOf (folder), ignored);
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                     int bitsPerSample)
{
    // The format is chosen by the lower-cased extension, so 'TAKE.WAV' writes a WAV; '.wave',
    // '.aifc' and any other extension return false before the file is touched.
    std::unique_ptr<juce::AudioFormat> format;
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (extension == ".aif" || extension == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (extension == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        return false;

    // Deleted first, because a JUCE FileOutputStream on an existing file writes after its old
    // bytes.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                             (unsigned int) samples.getNumChannels(),
                                                                             bitsPerSample, {}, 0));
    // On failure the stream is still owned here and freed with it; ownership passes to the writer
    // only once createWriterFor has succeeded.
    if (writer == nullptr)
        return false;

    stream.release(); // owned by the writer now
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

void writeHeaderOnlyWav (const juce::File& file, int channels, juce::uint32 sampleRate, int bitsPerSample,
                         juce::uint64 frames)
{
    // For 2 channels at 8 bits, blockAlign is 2, so 3e9 frames give 6e9 data bytes, too many for
    // the 32-bit RIFF sizes. Past 0xffffffff - 64 the header switches to RF64, puts -1 in the
    // 32-bit fields and the real sizes in a ds64 chunk.
    const auto blockAlign = (juce::uint64) channels * (juce::uint64) (bitsPerSample / 8);
    const juce::uint64 dataBytes = frames * blockAlign;
    const bool rf64 = dataBytes >= 0xffffffffull - 64;

    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    // 36 covers 'WAVE', the 24-byte fmt chunk and the 8-byte data chunk header; RF64 adds the
    // 36-byte ds64 chunk, hence 72 below.
    out.writeInt (rf64 ? -1 : (int) (juce::uint32) (dataBytes + 36));
    out.write ("WAVE", 4);

    if (rf64)
    {
        out.write ("ds64", 4);
        out.writeInt (28);
        out.writeInt64 ((juce::int64) (dataBytes + 72)); // RIFF size
        out.writeInt64 ((juce::int64) dataBytes);
        out.writeInt64 ((juce::int64) frames);
        out.writeInt (0); // table length
    }

    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);

    out.write ("data", 4);
    // No sample bytes follow, so the file holds only this header whatever frame count it claims.
    out.writeInt (rf64 ? -1 : (int) (juce::uint32) dataBytes);

    file.deleteFile();
    file.replaceWithData (out.getData(), out.getDataSize());
}

void makeSparseFile (const juce::File& file, juce::int64 bytes)
{
    file.deleteFile();
    file.create();
    std::error_code ignored;
    // resize_file fills the new length with zeros. Errors are ignored, so a failure shows only in
    // what the test later reads.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) bytes, ignored);
}

void truncateFile (const juce::File& file, juce::int64 bytes)
{
    std::error_code ignored;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) bytes, ignored);
}

juce::AudioBuffer<float> makeSine (int channels, int frames, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, frames);

    // Each channel is shifted in phase by 0.7 radians so the channels differ; channel 1 starts at
    // sin 0.7, about 0.644 of the amplitude.
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate
                                                                      + 0.7 * channel));

    return buffer;
}

} // namespace korvid::test
