#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace korvid
{

/** The one audio format manager of the process: WAV (the default), AIFF and FLAC, whose
    readers are the exact ones of openAudioStream and whose writers are the framework's.
    Built on first use and only read afterwards, so any thread may use it. */
juce::AudioFormatManager& audioFormatManager();

/** The reader every read in the core goes through: chosen by the file's extension like the
    manager's own, reading through a large buffer, since readers ask the file for a few
    kilobytes at a time. Null when no format opens the file: `refusal` then names why a file
    of a known kind cannot be read (a word size that is not converted, a damaged stream, a
    disk that does not answer) and is empty when it is simply not readable audio. Every call
    the reader makes to the file is watched (ReadsInFlight.h). */
std::unique_ptr<juce::AudioFormatReader> createBufferedReaderFor (const juce::File& file, juce::String& refusal);

/** Where every audio read gets a file's bytes from. */
using AudioFileOpener = std::function<std::unique_ptr<juce::InputStream> (const juce::File& file)>;

/** Puts a disk of the caller's own between every audio read and the files, for the whole
    process: tests make reads slow with it, as a drive spinning up does. Empty restores the
    files themselves. Any thread may call it; reads already open keep their stream. */
void setAudioFileOpener (AudioFileOpener opener);

/** The same, when the reason does not matter. */
std::unique_ptr<juce::AudioFormatReader> createBufferedReaderFor (const juce::File& file);

/** The pattern offered for import: "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac". */
juce::String audioFileWildcard();

/** True when the file's name matches the import pattern, ignoring letter case on every
    platform ("TAKE.WAV" matches). */
bool matchesAudioFileWildcard (const juce::File& file);

/** The same for a name alone (a name shown escaped keeps its extension as it is). */
bool isAudioFileName (const juce::String& name);

} // namespace korvid
