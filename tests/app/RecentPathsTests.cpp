/*
 * Tests the text form of the recent-paths list: recentPathsText writes one path per line, quoting
 * only paths a plain line would change, and recentPathsFromText reads both plain and quoted lines
 * back into the same list.
 */
#include "app/RecentPaths.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    // Lists as settings files hold them, older ones included: plain lines are trimmed, quoted
    // lines read exactly, and a quoted line that does not read is passed over.
    TEST (RecentPaths, StoredListsReadAsWrittenOlderOnesIncluded)
    {
        struct Case
        {
            const char* name;
            juce::String stored;
            juce::StringArray paths;
        };

        const Case cases[] = {
            { "older list", "  /a/One.vlpr \r\n\n   \n/b/Two.vlpr\r", { "/a/One.vlpr", "/b/Two.vlpr" } },
            { "quoted lines", "/a/plain\n\"/a/Cue \"\n  \"/a/Two\\nLines\"  ", { "/a/plain", "/a/Cue ", "/a/Two\nLines" } },
            { "a pair of escapes", "\"/a/\\ud834\\udd1e\"", { juce::String (juce::CharPointer_UTF8 ("/a/\xf0\x9d\x84\x9e")) } },
            { "broken quoted lines", "\"/a/open\n\"/a/one\", \"/a/two\"\n\"\"\n/a/kept", { "/a/kept" } },
            { "nothing", "", {} },
        };

        for (const auto& c : cases)
            EXPECT_EQ (recentPathsFromText (c.stored), c.paths) << c.name;
    }

    TEST (RecentPaths, OnlyPathsALineWouldChangeAreQuoted)
    {
        const juce::StringArray paths { "/a/Plain name", "/a/Cue ", "/a/Two\nLines", "/a/Tab\there", "/a/\"x\"",
                                        juce::CharPointer_UTF8 ("/a/Caf\xc3\xa9 \xf0\x9f\x8e\xbb") };
        const auto text = recentPathsText (paths);

        juce::StringArray lines;
        lines.addLines (text);
        ASSERT_EQ (lines.size(), paths.size()) << text;
        EXPECT_EQ (lines[0], "/a/Plain name");
        EXPECT_TRUE (lines[1].startsWithChar ('"'));
        EXPECT_TRUE (lines[2].startsWithChar ('"'));
        EXPECT_TRUE (lines[3].startsWithChar ('"'));
        // A path with quotes inside but none at its start stays plain.
        EXPECT_EQ (lines[4], "/a/\"x\"");
        EXPECT_EQ (lines[5], paths[5]);
        EXPECT_EQ (recentPathsFromText (text), paths);
    }
}
}
