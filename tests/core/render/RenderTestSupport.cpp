/*
 * Helpers for render tests: they make test audio, write it as WAV, probe it into tracks, build
 * presets and plan requests with the real planner, list output folders, read files back, and
 * record progress reports. Checks inside helpers use gtest EXPECT or ASSERT, so a failure is
 * charged to the calling test.
 */
#include "RenderTestSupport.h"

#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReading.h"
#include "core/audio/AudioTestFiles.h"
#include "core/model/BuiltInPresets.h"
#include "core/model/Uuid.h"
#include "core/platform/DiskNames.h"
#include "core/session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvid::rendertest
{

juce::AudioBuffer<float> makeNoise (int channels, int frames, float amplitude, int seed)
{
    // A seeded generator gives the same samples for the same seed. One generator runs through the
    // channels in turn, so each channel differs; values lie in [-amplitude, amplitude).
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> makeLowSine (int channels, int frames, float amplitude)
{
    // Every channel starts at phase zero, so all channels hold the same sine.
    juce::AudioBuffer<float> buffer (channels, frames);

    // 50 Hz at 48 kHz: a crest every 960 frames, landing on a sample.
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * i / 960.0));

    return buffer;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    file.getParentDirectory().createDirectory();
    // An ASSERT here leaves only this helper; the calling test carries on after a failed write.
    ASSERT_TRUE (test::writeAudioFile (file, samples, sampleRate, bits)) << file.getFullPathName();
}

Track makeTrack (const juce::File& file, const juce::String& stemId)
{
    Track track;
    // A fresh id each time, so probing the same file twice still gives two distinct tracks.
    track.id = newUuidString();
    track.file = file;
    track.stemId = stemId;
    track.source = AssignmentSource::manual;

    juce::String error;
    EXPECT_TRUE (probeAudioFile (file, track.info, error)) << error;
    track.error = error;
    return track;
}

Preset makeRenderPreset (const juce::StringArray& stemNames)
{
    std::vector<Stem> stems;

    for (const auto& name : stemNames)
        stems.push_back (test::makeTestStem (name, { name.toLowerCase() }));

    auto preset = test::makeTestPreset (std::move (stems));
    preset.metadata.project = "PRJ";
    return preset;
}

RenderRequest planRequest (const Preset& preset, const std::vector<Track>& tracks, const juce::File& outputFolder,
                           const juce::String& cueName, bool analysisOnly)
{
    auto planned = makeRenderRequest (preset, tracks, outputFolder, analysisOnly);
    EXPECT_TRUE (planned.usable) << planned.issues.toText();
    // The cue name is set after planning, so the planner never sees it. A failed usability check
    // is only recorded, and the request is still returned.
    planned.request.cueName = cueName;
    return planned.request;
}

juce::StringArray listFiles (const juce::File& folder)
{
    juce::StringArray paths;

    // Hidden files are listed too: a temporary file left behind must show.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    // The sort is case-sensitive, giving a stable order to compare against.
    paths.sort (false);
    return paths;
}

juce::StringArray listEntries (const juce::File& folder)
{
    juce::StringArray paths;
    const auto listing = listFolder (folder, LinksInListing::keepAsIs);
    paths.addArray (listing.namesThatAreNotText);

    for (const auto& file : listing.files)
        paths.add (file.getFileName());

    for (const auto& child : listing.folders)
    {
        paths.add (child.getFileName() + "/");

        // Recursion prefixes each nested entry with its folder's name, so deep paths come out as
        // "a/b/file".
        for (const auto& inside : listEntries (child))
            paths.add (child.getFileName() + "/" + inside);
    }

    paths.sort (false);
    return paths;
}

juce::File folderWithPathLength (const juce::File& base, int length)
{
    auto folder = base;

    // Parts of at most 100 characters; the last takes what is left after its separator.
    while (length - folder.getFullPathName().length() > 101)
        folder = folder.getChildFile (juce::String::repeatedString ("p", 100));

    const int rest = length - folder.getFullPathName().length() - 1;
    EXPECT_GE (rest, 1);
    return folder.getChildFile (juce::String::repeatedString ("q", juce::jmax (1, rest)));
}

juce::AudioBuffer<double> readBack (const juce::File& file)
{
    juce::AudioBuffer<double> buffer;
    juce::String error;
    // A failed read is recorded, and the empty buffer is still returned.
    EXPECT_TRUE (readWholeAudioFile (file, buffer, error)) << error;
    return buffer;
}

RenderJob::ProgressCallback ProgressLog::callback()
{
    // The callback captures this log, so the log must outlive any job that can still call it. The
    // lock guards against reports arriving from several threads.
    return [this] (double fraction, const juce::String& text, RenderJob::Phase phase)
    {
        const juce::ScopedLock scoped (lock);
        recorded.push_back ({ fraction, text, phase });
    };
}

std::vector<ProgressEntry> ProgressLog::entries() const
{
    const juce::ScopedLock scoped (lock);
    // Returns a copy made under the lock, so callers never read the vector while it grows.
    return recorded;
}

juce::StringArray ProgressLog::texts() const
{
    juce::StringArray result;

    for (const auto& entry : entries())
        result.add (entry.text);

    return result;
}

} // namespace korvid::rendertest
