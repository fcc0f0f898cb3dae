#include "core/platform/CanonicalComposition.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace korvid;

namespace
{
    // Byte for byte, so that bytes which are not well-formed UTF-8 go in and come out as they are.
    juce::String bytes (const std::string& utf8) { return juce::String::fromUTF8 (utf8.data(), (int) utf8.size()); }
    std::string bytesOf (const juce::String& text) { return text.toRawUTF8(); }
}

TEST (CanonicalComposition, ComposesWhatIsDecomposedAndKeepsEveryOtherByte)
{
    const struct
    {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        { "ASCII", "Horn in F#, take 2", "Horn in F#, take 2" },
        { "decomposed letter", "Ho\xcc\x88rner", "H\xc3\xb6rner" },
        { "composed letter", "H\xc3\xb6rner", "H\xc3\xb6rner" },
        { "capital and two accents", "E\xcc\x81le\xcc\x81gie", "\xc3\x89l\xc3\xa9gie" },
        { "marks put in canonical order", "a\xcc\x81\xcc\xa3", "\xe1\xba\xa1\xcc\x81" },                 // a + acute + dot below
        { "Hangul syllable", "\xe1\x84\x80\xe1\x85\xa1", "\xea\xb0\x80" },
        { "beyond the BMP", "\xf0\x9f\x8e\xbb\xf0\x9d\x84\x9e\xf0\xa0\xae\xb7", "\xf0\x9f\x8e\xbb\xf0\x9d\x84\x9e\xf0\xa0\xae\xb7" },
        { "beyond the BMP, then a decomposed letter", "\xf0\x9d\x84\x9e" "e\xcc\x81", "\xf0\x9d\x84\x9e\xc3\xa9" },
        { "a symbol that is never composed", "\xf0\x9d\x85\x9e", "\xf0\x9d\x85\x97\xf0\x9d\x85\xa5" },  // U+1D15E
        { "lone surrogate kept, the rest composed", "\xed\xa0\x80" "e\xcc\x81", "\xed\xa0\x80\xc3\xa9" },
        { "no composition across a lone surrogate", "e\xed\xb0\x80\xcc\x81", "e\xed\xb0\x80\xcc\x81" },
        { "stray bytes kept", "\xff" "A\xcc" "e\xcc\x81\x80", "\xff" "A\xcc\xc3\xa9\x80" },
        { "overlong form kept", "\xc0\xaf" "o\xcc\x88", "\xc0\xaf\xc3\xb6" },
        { "empty", "", "" },
    };

    CanonicalComposer composer;   // one composer for every case: its buffers carry nothing over

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (bytesOf (composeCanonically (bytes (c.in))), c.out);
        EXPECT_EQ (std::string (composer.compose (bytes (c.in))), c.out);
    }
}

TEST (CanonicalComposition, ALongTextLosesNothing)
{
    // Many decomposed letters in a row, longer than any buffer guess, with a lone surrogate in the middle.
    std::string in, out;

    for (int i = 0; i < 5000; ++i)
    {
        in += "U\xcc\x88\xf0\x9f\x8e\xbb";
        out += "\xc3\x9c\xf0\x9f\x8e\xbb";

        if (i == 2500)
        {
            in += "\xed\xa0\x80";
            out += "\xed\xa0\x80";
        }
    }

    EXPECT_EQ (bytesOf (composeCanonically (bytes (in))), out);
}

TEST (CanonicalComposition, TextBelowU0300IsLeftAsItStands)
{
    // The composer passes such text through untouched; the library agrees that no pair of these
    // code points changes (a pair shows every decomposition, reordering and composition).
    std::string wrong;

    for (std::int32_t a = 1; a < 0x300 && wrong.empty(); ++a)
    {
        for (std::int32_t b = 1; b < 0x300; ++b)
        {
            std::uint8_t pair[8];
            const auto first = utf8proc_encode_char (a, pair);
            const auto length = first + utf8proc_encode_char (b, pair + first);
            utf8proc_uint8_t* composed = nullptr;
            const auto n = utf8proc_map (pair, length, &composed, (utf8proc_option_t) (UTF8PROC_STABLE | UTF8PROC_COMPOSE));
            const bool same = n == length && std::memcmp (composed, pair, (size_t) length) == 0;
            std::free (composed);

            if (! same)
            {
                wrong = std::to_string (a) + " " + std::to_string (b);
                break;
            }
        }
    }

    EXPECT_EQ (wrong, "");

    const auto latin = bytes ("\xc3\x89l\xc3\xa9gie \xc5\x93uvre \xc8\x99i");
    CanonicalComposer composer;
    EXPECT_EQ (composer.compose (latin), latin.toRawUTF8());
}
