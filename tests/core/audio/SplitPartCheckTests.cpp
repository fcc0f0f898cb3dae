#include "core/audio/SplitPartCheck.h"

#include "core/audio/AudioTestFiles.h"
#include "core/audio/TrackSplit.h"
#include "core/codec/PcmTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace korvid
{
namespace
{

using test::TempFolder;

constexpr double rate = 48000.0;
constexpr int frames = 48000;

// Splits into parts of these names, removing those an earlier case left.
bool splitAnew (const juce::File& source, double seconds, const juce::File& first, const juce::File& second,
                double crossfadeMs = 5.0)
{
    first.deleteFile();
    second.deleteFile();

    TrackSplitRequest request;
    request.source = source;
    request.splitSeconds = seconds;
    request.firstPart = first;
    request.secondPart = second;
    request.crossfadeMs = crossfadeMs;
    return splitTrackFile (request).ok;
}

bool writeSource (const juce::File& file, int bits, juce::int64 seed = 3)
{
    // 32 bits: float, over full scale as a float take may be.
    if (bits == 32)
        return test::writeAudioFile (file, test::makeSine (2, frames, 440.0 + (double) seed, rate, 1.5f), rate, 32);

    return test::writePcmFile (file, test::randomPcm (2, frames, bits, seed), rate, bits);
}

// Each part a split writes is told as that part of its source, at any cut, in every codec and
// word length a take comes in; at a cut inside the take neither is taken for the other part.
TEST (SplitPartCheck, APartTheSplitWroteIsToldAsItsOwnSide)
{
    struct Case { const char* extension; int bits; };
    const Case cases[] = { { ".wav", 16 }, { ".wav", 24 }, { ".wav", 8 }, { ".wav", 32 }, { ".aif", 24 }, { ".flac", 16 } };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto source = temp.file (juce::String ("Take_splitted") + c.extension);
        const auto first = temp.file (juce::String ("Take") + c.extension);
        const auto second = temp.file (juce::String ("Take 2") + c.extension);
        ASSERT_TRUE (writeSource (source, c.bits));

        for (const double seconds : { 0.0, 0.4, 1.0 })
        {
            SCOPED_TRACE (juce::String (c.extension) + " " + juce::String (c.bits) + " bits, cut at "
                          + juce::String (seconds) + " s");
            ASSERT_TRUE (splitAnew (source, seconds, first, second));

            EXPECT_TRUE (isSplitPartOf (first, source, SplitPartSide::first));
            EXPECT_TRUE (isSplitPartOf (second, source, SplitPartSide::second));

            if (seconds > 0.0 && seconds < 1.0)
            {
                EXPECT_FALSE (isSplitPartOf (first, source, SplitPartSide::second));
                EXPECT_FALSE (isSplitPartOf (second, source, SplitPartSide::first));
            }
        }
    }
}

// Nothing else is taken for a part: a sample changed outside the crossfade, a part of another
// take, the take at another rate or of another length, a crossfade far longer than a split's,
// a file that is not audio.
TEST (SplitPartCheck, AnythingButWhatTheSplitWritesIsNoPart)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& source, const juce::File& first, const juce::File& second)> make;
    };

    const auto changeSampleAt = [] (const juce::File& part, int frame)
    {
        auto read = test::readBack (part);

        if (! read.ok)
            return false;

        read.integers[1][(size_t) frame] ^= 1;
        return part.deleteFile() && test::writePcmFile (part, read.integers, rate, 16);
    };

    const Case cases[] = {
        { "a sample before the cut changed",
          [&] (const juce::File&, const juce::File& first, const juce::File&) { return changeSampleAt (first, 100); } },
        { "a sample at the end changed",
          [&] (const juce::File&, const juce::File&, const juce::File& second) { return changeSampleAt (second, frames - 100); } },
        { "parts of another take", [] (const juce::File& source, const juce::File& first, const juce::File& second)
          {
              const auto other = source.getSiblingFile ("Other_splitted.wav");
              return writeSource (other, 16, 9) && splitAnew (other, 0.4, first, second);
          } },
        { "parts of the take at another rate", [] (const juce::File& source, const juce::File& first, const juce::File& second)
          {
              const auto other = source.getSiblingFile ("Other_splitted.wav");
              return test::writePcmFile (other, test::randomPcm (2, frames, 16, 3), 44100.0, 16)
                  && splitAnew (other, 0.4, first, second);
          } },
        { "parts of a longer take", [] (const juce::File& source, const juce::File& first, const juce::File& second)
          {
              auto longer = test::randomPcm (2, frames + 10, 16, 3);
              const auto other = source.getSiblingFile ("Other_splitted.wav");
              return test::writePcmFile (other, longer, rate, 16) && splitAnew (other, 0.4, first, second);
          } },
        { "a crossfade of 200 ms", [] (const juce::File& source, const juce::File& first, const juce::File& second)
          { return splitAnew (source, 0.4, first, second, 200.0); } },
        { "no audio", [] (const juce::File&, const juce::File& first, const juce::File& second)
          { return first.replaceWithText ("take") && second.replaceWithText ("take"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const auto source = temp.file ("Take_splitted.wav");
        const auto first = temp.file ("Take.wav");
        const auto second = temp.file ("Take 2.wav");
        ASSERT_TRUE (writeSource (source, 16));
        ASSERT_TRUE (splitAnew (source, 0.4, first, second));
        ASSERT_TRUE (c.make (source, first, second));

        // The part left alone still is one.
        const bool firstChanged = juce::String (c.name) != "a sample at the end changed";
        const bool secondChanged = juce::String (c.name) != "a sample before the cut changed";
        EXPECT_NE (isSplitPartOf (first, source, SplitPartSide::first), firstChanged);
        EXPECT_NE (isSplitPartOf (second, source, SplitPartSide::second), secondChanged);
    }
}

} // namespace
} // namespace korvid
