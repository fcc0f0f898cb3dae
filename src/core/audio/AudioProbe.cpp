/*
 * Checks whether an audio file can be taken in and records what it is. probeAudioFile first looks
 * at the file inside a watched call, so a disk that does not answer gets its own sentence. It then
 * refuses files that are absent, unreachable, empty or too large, and opens a buffered reader
 * through createBufferedReaderFor. Last, checkReaderLimits tests that reader's channels, rate,
 * length and duration. Each refusal leaves one sentence in `error`, and `info` is written only
 * once every check has passed.
 */
#include "core/audio/AudioProbe.h"

#include "core/audio/AudioFormats.h"
#include "core/audio/AudioLimits.h"
#include "core/platform/FilePresence.h"
#include "core/platform/ReadsInFlight.h"
#include "core/platform/SystemErrorText.h"

#include <locale>
#include <memory>
#include <sstream>

namespace korvid
{

namespace
{
// The way a standard stream writes a double by default: up to six significant digits.
juce::String streamText (double value)
{
    // The classic locale keeps the decimal point a '.' whatever the user's locale is; with six
    // significant digits 44100.5 prints as "44100.5" and 1000000 as "1e+06".
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return juce::String (stream.str());
}

// Cuts a reader's name at its first " file", ignoring case, so "WAV file" becomes "WAV"; a name
// made only of whitespace comes back as given.
juce::String shortFormatName (const juce::String& readerFormatName)
{
    auto name = readerFormatName.trim();
    const auto fileWord = name.indexOfIgnoreCase (" file");

    if (fileWord >= 0)
        name = name.substring (0, fileWord);

    name = name.trim();
    return name.isEmpty() ? readerFormatName : name;
}
} // namespace

// The checks run in a fixed order and the first that fails sets `error`, so a file with zero
// channels and a bad rate is refused for its channels.
bool checkReaderLimits (const juce::AudioFormatReader& reader, juce::String& error)
{
    const auto channels = (juce::int64) reader.numChannels;
    const double rate = reader.sampleRate;
    const juce::int64 length = reader.lengthInSamples;

    if (channels == 0)
    {
        error = "The file reports zero channels.";
        return false;
    }

    if (channels > maxAudioChannels)
    {
        error = "The file has " + juce::String (channels) + " channels, the limit is "
              + juce::String (maxAudioChannels) + ".";
        return false;
    }

    // Written as a negated range test so that a NaN rate, for which every comparison is false, is
    // refused too.
    if (! (rate >= minAudioSampleRate && rate <= maxAudioSampleRate))
    {
        error = "Unsupported sample rate: " + streamText (rate) + " Hz.";
        return false;
    }

    if (length < 0)
    {
        error = "The file reports a negative length.";
        return false;
    }

    if (length == 0)
    {
        error = "The file contains no audio.";
        return false;
    }

    // For example 172,800,000 frames at 48000 Hz make 3600 seconds.
    const double seconds = (double) length / rate;

    if (seconds > maxAudioDurationSeconds)
    {
        // The length is shown in minutes with one decimal, the limit in whole minutes rounded
        // down.
        error = "The file is " + juce::String (seconds / 60.0, 1) + " minutes long, the limit is "
              + juce::String ((int) (maxAudioDurationSeconds / 60.0)) + " minutes.";
        return false;
    }

    return true;
}

bool probeAudioFile (const juce::File& file, AudioFileInfo& info, juce::String& error)
{
    // Cleared first so that a successful probe leaves `error` empty.
    error.clear();

    // A take in a folder this user may not search is there as far as anyone can tell.
    std::error_code why;
    FilePresence presence = FilePresence::unknown;
    juce::int64 size = 0, modifiedUtcMs = 0;

    {
        // Looking at the file waits on its disk as a read does.
        const ReadOfFile call (file);

        if (! call.mayGoOn())
        {
            error = diskDoesNotAnswerSentence (file);
            return false;
        }

        // Presence, size and modification time are all taken inside the same watched call, so each
        // look at the disk counts against the same read.
        presence = filePresence (file, why);

        if (presence == FilePresence::present)
        {
            size = file.getSize();
            modifiedUtcMs = file.getLastModificationTime().toMilliseconds();
        }
    }

    // An unknown presence carries the system's reason from `why` into the sentence.
    switch (presence)
    {
        case FilePresence::present: break;
        case FilePresence::unknown: error = "The file could not be reached: " + systemErrorText (why) + "."; return false;
        case FilePresence::absent:  error = "The file does not exist."; return false;
    }

    // A zero-byte file is refused here, before any format is tried on it.
    if (size <= 0)
    {
        error = "The file is empty.";
        return false;
    }

    if (size > maxAudioFileBytes)
    {
        // Shifting the byte limit by 30 gives it in whole gibibytes, rounded down.
        error = "The file is larger than the " + juce::String (maxAudioFileBytes >> 30) + " GB limit.";
        return false;
    }

    juce::String refusal;
    auto reader = createBufferedReaderFor (file, refusal);

    if (reader == nullptr)
    {
        // An empty refusal means no registered format took the file at all.
        error = refusal.isNotEmpty() ? refusal : juce::String ("Not a readable audio file, or the format is not supported.");
        return false;
    }

    if (! checkReaderLimits (*reader, error))
        return false;

    // Filled in a local and assigned at the end, so `info` keeps its old value on every failure
    // path.
    AudioFileInfo probed;
    probed.formatName = shortFormatName (reader->getFormatName());
    probed.sampleRate = reader->sampleRate;
    probed.bitsPerSample = (int) reader->bitsPerSample;
    probed.floatingPoint = reader->usesFloatingPointData;
    probed.numChannels = (int) reader->numChannels;
    probed.lengthInSamples = reader->lengthInSamples;
    // With the rest, what tells this recording from another of its name (see TakeIdentity).
    probed.fileBytes = size;
    probed.modifiedUtcMs = modifiedUtcMs;

    info = probed;
    return true;
}

} // namespace korvid
