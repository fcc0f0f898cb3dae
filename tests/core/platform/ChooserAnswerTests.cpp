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

// Paths are parted by line breaks only, so blanks and colons stay in the names they belong to.
TEST (ChooserAnswer, ReadsOneAbsolutePathALine)
{
    const struct
    {
        const char* label;
        std::string printed;
        std::vector<juce::String> paths;
    } cases[] = {
        { "cancelled", "", {} },
        { "one file", "/tmp/Takes/Horn 01.wav\n", { "/tmp/Takes/Horn 01.wav" } },
        { "without the last line break", "/tmp/Takes/Horn 01.wav", { "/tmp/Takes/Horn 01.wav" } },
        { "blanks at both ends of a name", "/tmp/Takes/ Horn 01.wav \n", { "/tmp/Takes/ Horn 01.wav " } },
        { "several, one with a colon", "/a/Cue 1: Intro.wav\n/a/Horn.wav\n", { "/a/Cue 1: Intro.wav", "/a/Horn.wav" } },
        { "accented text", "/a/Horn \xC3\xA9 01.wav\n", { juce::String::fromUTF8 ("/a/Horn \xC3\xA9 01.wav") } },
        { "a folder", "/tmp/Takes\n", { "/tmp/Takes" } },
        { "the root", "/\n", { "/" } },
    };

    for (const auto& c : cases)
    {
        const auto answer = readChooserAnswer (c.printed);
        EXPECT_EQ (pathsOf (answer), c.paths) << c.label;
        EXPECT_TRUE (answer.problems.isEmpty()) << c.label;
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
        { "in a folder's name", "/a/Cue \xE9/take.wav", "/a/Cue \\xE9/take.wav" },
    };

    for (const auto& c : cases)
    {
        const auto answer = readChooserAnswer ("/a/before.wav\n" + c.path + "\n/a/after.wav\n");
        EXPECT_EQ (pathsOf (answer), (std::vector<juce::String> { "/a/before.wav", "/a/after.wav" })) << c.label;
        EXPECT_EQ (answer.problems, juce::StringArray ("'" + juce::String (c.shown) + "'" + advice)) << c.label;
    }
}

// A chooser that cannot show a name prints "(null)" in its place: that is no path, and said
// to be a name that is not text, once however often it comes.
TEST (ChooserAnswer, WhatIsNoPathIsANameThatIsNotText)
{
    for (const std::string printed : { "(null)\n", "(null)\n/a/Horn.wav\n(null)\n", "Horn.wav\n" })
    {
        const auto answer = readChooserAnswer (printed);
        EXPECT_EQ (answer.problems, juce::StringArray ("The chosen name" + advice)) << printed;

        for (const auto& file : answer.files)
            EXPECT_EQ (file.getFullPathName(), "/a/Horn.wav");
    }
}
