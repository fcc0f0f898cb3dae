#include "core/storage/TextDecoding.h"

#include "core/platform/DiskNames.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace korvid;

namespace
{
    // U+FFFD as UTF-8.
    const std::string R ("\xef\xbf\xbd");

    std::string bytesOf (const juce::String& text)
    {
        return text.toRawUTF8();
    }

    std::string times (int count, const std::string& text)
    {
        std::string result;

        for (int i = 0; i < count; ++i)
            result += text;

        return result;
    }
} // namespace

// Every part of a document that is not UTF-8 text reads as U+FFFD by one rule (a maximal part
// that could have begun a character is one U+FFFD), and what is read is text that reads again
// as itself.
TEST (TextDecoding, EveryPartThatIsNotTextReadsAsOneReplacementCharacter)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string expected;
    };

    const Case cases[] {
        { "plain", "Horn 01", "Horn 01" },
        { "two, three and four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x8e\xbb", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x8e\xbb" },
        { "last before the surrogates, first after", "\xed\x9f\xbf\xee\x80\x80", "\xed\x9f\xbf\xee\x80\x80" },
        { "the highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" },
        { "the replacement character itself", R, R },
        { "latin-1", "Horn \xe9 01", "Horn " + R + " 01" },
        { "a byte that never occurs", "\xff" "a", R + "a" },
        { "a lone continuation byte", "a\x80" "b", "a" + R + "b" },
        { "a cut sequence before a letter", "a\xe3\x81z", "a" + R + "z" },
        { "a cut sequence at the end", "Horn \xe3\x81", "Horn " + R },
        { "a cut sequence before another", "\xe3\x81\xe3\x81\x82", R + "\xe3\x81\x82" },
        { "a cut four-byte sequence", "\xf0\x9f\x8e.wav", R + ".wav" },
        { "an overlong zero before a long tail", "Strings \xc0\x80 01 with some more words after it",
          "Strings " + R + R + " 01 with some more words after it" },
        { "an overlong slash", "a\xc0\xaf" "b", "a" + R + R + "b" },
        { "an overlong three-byte form", "\xe0\x80\xaf", times (3, R) },
        { "an overlong four-byte form", "\xf0\x8f\xbf\xbf", times (4, R) },
        { "a half of a surrogate pair", "take \xed\xa0\xbc.wav", "take " + times (3, R) + ".wav" },
        { "a pair spelt as two halves", "\xed\xa0\xbc\xed\xbe\xbb", times (6, R) },
        { "above U+10FFFF", "\xf4\x90\x80\x80", times (4, R) },
        { "a five-byte form", "\xf8\x88\x80\x80\x80", times (5, R) },
        { "a byte-order mark is left out", "\xef\xbb\xbf" "\xc3\xa9", "\xc3\xa9" },
        { "a lone byte", "\xe9", R },
        { "a zero byte ends the text", std::string ("ab\0\xe9", 4), "ab" },
        { "UTF-16, pair joined", std::string ("\xff\xfe" "A\0" "\x3c\xd8\xbb\xdf", 8), "A\xf0\x9f\x8e\xbb" },
        { "UTF-16 big-endian", std::string ("\xfe\xff\0A" "\xd8\x3c\xdf\xbb", 8), "A\xf0\x9f\x8e\xbb" },
        { "UTF-16, first half alone", std::string ("\xff\xfe" "\x3c\xd8" "A\0", 6), R + "A" },
        { "UTF-16, second half alone at the end", std::string ("\xff\xfe" "A\0" "\xbb\xdf", 6), "A" + R },
        { "UTF-16, a cut last unit", std::string ("\xff\xfe" "A\0" "B", 5), "A" + R },
        { "UTF-16, a zero unit ends the text", std::string ("\xff\xfe" "A\0\0\0" "B\0", 8), "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = textFromBytes (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (bytesOf (text), c.expected);
        EXPECT_TRUE (c.expected.empty() || isWellFormedUtf8 (c.expected));

        const auto again = bytesOf (text);
        EXPECT_EQ (bytesOf (textFromBytes (again.data(), again.size())), c.expected);
    }

    // A string made in memory may carry a half of a pair; it reads by the same rule.
    EXPECT_EQ (bytesOf (wellFormedText ("take " + juce::String::charToString (0xd83c))), "take " + times (3, R));
    const auto wellFormed = juce::String::fromUTF8 ("Horn \xc3\xa9");
    EXPECT_EQ (wellFormedText (wellFormed), wellFormed);
}

// Names from the disk and texts of documents are told from what is not text by the same
// definition: the reading keeps exactly the byte sequences the name check accepts.
TEST (TextDecoding, KeepsExactlyWhatTheNameCheckTakesForText)
{
    const unsigned char tails[] { 0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xe0, 0xf4, 0xff };
    int checked = 0;

    const auto check = [&checked] (const std::string& bytes)
    {
        // A zero byte ends a document's text but is never part of a name.
        if (bytes.find ('\0') != std::string::npos)
            return;

        ++checked;
        const bool kept = bytesOf (textFromUtf8Bytes (bytes)) == bytes;

        if (kept != isWellFormedUtf8 (bytes))
            ADD_FAILURE() << "bytes " << escapedDiskBytes (bytes) << (kept ? " kept" : " replaced");
    };

    for (int first = 0; first < 256; ++first)
    {
        for (int second = 0; second < 256; ++second)
        {
            const std::string pair { (char) first, (char) second };
            check (pair);

            for (const auto third : tails)
            {
                check (pair + (char) third);

                // Only a lead byte from F0 on starts a sequence of four.
                if (first >= 0xf0)
                    for (const auto fourth : tails)
                        check (pair + (char) third + (char) fourth);
            }
        }
    }

    EXPECT_GT (checked, 1000000);
}
