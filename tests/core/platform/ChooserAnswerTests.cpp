#include "core/platform/ChooserAnswer.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvid;

namespace
{
    const juce::String advice = " is not valid text: rename the file or folder (for example with convmv) and choose it again.";

    std::vector<juce::String> pathsOf (const ChooserAnswer& answer)
    {
        std::vector<juce::String> paths;

        for (const auto& file : answer.files)
            paths.push_back (file.getFullPathName());

        return paths;
    }
} // namespace

// Every name comes back whole, whatever bytes it holds but "/": a line break, a bar, a colon or
// blanks at its ends. One path is all the answer holds but its last line break; several are
// parted by "//", which no path holds.
TEST (ChooserAnswer, ReadsEveryNameWholeAsTheChooserFramesIt)
{
    const struct
    {
        const char* label;
        ChooserFraming framing;
        std::string printed;
        std::vector<juce::String> paths;
    } cases[] = {
        { "cancelled", ChooserFraming::onePath, "", {} },
        { "cancelled, several", ChooserFraming::joinedPaths, "", {} },
        { "one file", ChooserFraming::onePath, "/tmp/Takes/Horn 01.wav\n", { "/tmp/Takes/Horn 01.wav" } },
        { "without the last line break", ChooserFraming::onePath, "/tmp/Takes/Horn 01.wav", { "/tmp/Takes/Horn 01.wav" } },
        { "blanks at both ends of a name", ChooserFraming::onePath, "/tmp/Takes/ Horn 01.wav \n", { "/tmp/Takes/ Horn 01.wav " } },
        { "accented text", ChooserFraming::onePath, "/a/Horn \xC3\xA9 01.wav\n", { juce::String::fromUTF8 ("/a/Horn \xC3\xA9 01.wav") } },
        { "beyond the Basic Multilingual Plane, several", ChooserFraming::joinedPaths,
          "/a/\xF0\x9F\x94\xA5 Horn.wav///a/\xF0\x9F\x8E\xBB.wav\n",
          { juce::String::fromUTF8 ("/a/\xF0\x9F\x94\xA5 Horn.wav"), juce::String::fromUTF8 ("/a/\xF0\x9F\x8E\xBB.wav") } },
        { "a folder", ChooserFraming::onePath, "/tmp/Takes\n", { "/tmp/Takes" } },
        { "the root", ChooserFraming::onePath, "/\n", { "/" } },
        { "a folder whose name ends in a line break", ChooserFraming::onePath, "/a/Cue\n\n", { "/a/Cue\n" } },
        { "a file whose name begins with a line break", ChooserFraming::onePath, "/a/\nBass 01.wav\n", { "/a/\nBass 01.wav" } },
        { "several, one with a colon", ChooserFraming::joinedPaths, "/a/Cue 1: Intro.wav///a/Horn.wav\n",
          { "/a/Cue 1: Intro.wav", "/a/Horn.wav" } },
        { "several, with a bar and blanks", ChooserFraming::joinedPaths, "/a/Horn | 1.wav///a/ Bass .wav\n",
          { "/a/Horn | 1.wav", "/a/ Bass .wav" } },
        { "several, with line breaks in their names", ChooserFraming::joinedPaths,
          "/a/\nBass 01.wav///a/Horn\n.wav///a/Cue\n/Strings.wav\n",
          { "/a/\nBass 01.wav", "/a/Horn\n.wav", "/a/Cue\n/Strings.wav" } },
        { "one of several, with a line break", ChooserFraming::joinedPaths, "/a/\nBass 01.wav\n", { "/a/\nBass 01.wav" } },
        { "one a line", ChooserFraming::onePathALine, "/a/Horn.wav\n/a/Bass | 2.wav\n", { "/a/Horn.wav", "/a/Bass | 2.wav" } },
    };

    for (const auto& c : cases)
    {
        const auto answer = readChooserAnswer (c.printed, c.framing);
        EXPECT_EQ (pathsOf (answer), c.paths) << c.label;
        EXPECT_TRUE (answer.problems.isEmpty()) << c.label;
    }
}

// A chooser that prints one path a line cannot pass on a name with a line break: what is left of
// it is no path, or a path in another folder than the files picked beside it. The whole answer is
// refused with a sentence that says so, since no part of it can be trusted.
TEST (ChooserAnswer, ANameCutAtItsLineBreakIsRefusedWhole)
{
    const juce::String refusal ("A chosen name holds a line break, which the desktop's file chooser cannot pass on "
                                "whole: rename the file or folder and choose it again.");

    for (const std::string printed : { "/a/Cue\n/Bass 01.wav\n",          // in the folder "Cue\n"
                                       "/a/\nBass 01.wav\n",               // the file "\nBass 01.wav"
                                       "/a/Bass\n\n/a/Horn.wav\n",         // "Bass\n" beside "Horn.wav"
                                       "/a/Horn.wav\n/a/Cue\n/Bass.wav\n" })
    {
        const auto answer = readChooserAnswer (printed, ChooserFraming::onePathALine);
        EXPECT_TRUE (answer.files.empty()) << printed;
        EXPECT_EQ (answer.problems, juce::StringArray (refusal)) << printed;
    }
}

// A name that is not text is never made text: it is named with its bytes escaped, in the
// file's own name or in a folder's on the way to it, and the good paths beside it still count.
TEST (ChooserAnswer, APathThatIsNotTextIsNamedEscapedAndLeftOut)
{
    const struct
    {
        const char* label;
        std::string path;
        const char* shown;
    } cases[] = {
        { "latin-1", "/a/Horn \xE9 01.wav", "/a/Horn \\xE9 01.wav" },
        { "never occurs", "/a/Horn \xFF.wav", "/a/Horn \\xFF.wav" },
        { "cut", "/a/take \xE3\x81 01.wav", "/a/take \\xE3\\x81 01.wav" },
        { "overlong nul with a long tail", "/a/Strings \xC0\x80 01 with some more words after it.wav",
          "/a/Strings \\xC0\\x80 01 with some more words after it.wav" },
        { "overlong slash", "/a/Strings\xC0\xAF" "01.wav", "/a/Strings\\xC0\\xAF01.wav" },
        { "surrogate half", "/a/take \xED\xA0\xBC.wav", "/a/take \\xED\\xA0\\xBC.wav" },
    };

    for (const auto& c : cases)
    {
        for (const auto& [framing, separator] : { std::pair (ChooserFraming::joinedPaths, "//"),
                                                  std::pair (ChooserFraming::onePathALine, "\n") })
        {
            const auto answer = readChooserAnswer ("/a/before.wav" + std::string (separator) + c.path + separator
                                                       + "/a/after.wav\n", framing);
            EXPECT_EQ (pathsOf (answer), (std::vector<juce::String> { "/a/before.wav", "/a/after.wav" })) << c.label;
            EXPECT_EQ (answer.problems, juce::StringArray ("'" + juce::String (c.shown) + "'" + advice)) << c.label;
        }
    }

    const auto inAFolder = readChooserAnswer ("/a/Cue \xE9/take.wav\n", ChooserFraming::onePath);
    EXPECT_TRUE (inAFolder.files.empty());
    EXPECT_EQ (inAFolder.problems, juce::StringArray ("'/a/Cue \\xE9/take.wav'" + advice));
}

// A chooser that cannot show a name prints "(null)" in its place: that is no path, and said
// to be a name that is not text, once however often it comes.
TEST (ChooserAnswer, WhatIsNoPathIsANameThatIsNotText)
{
    const std::pair<std::string, ChooserFraming> answers[] = {
        { "(null)\n", ChooserFraming::onePath },
        { "Horn.wav\n", ChooserFraming::onePath },
        { "(null)///a/Horn.wav//(null)\n", ChooserFraming::joinedPaths },
        { "(null)\n/a/Horn.wav\n(null)\n", ChooserFraming::onePathALine },
    };

    for (const auto& [printed, framing] : answers)
    {
        const auto answer = readChooserAnswer (printed, framing);
        EXPECT_EQ (answer.problems, juce::StringArray ("The chosen name" + advice)) << printed;

        for (const auto& file : answer.files)
            EXPECT_EQ (file.getFullPathName(), "/a/Horn.wav");
    }
}
