/*
 * Tests parseJsonDocument in four ways. It must refuse documents that exceed fixed limits (nesting
 * deeper than 64, integers or exponents with too many digits, objects of over 1000 members, over
 * 10000 distinct member names), each with an exact message. It must read escaped surrogate pairs
 * as the characters they spell, with U+FFFD for lone halves. It must read back whatever
 * juce::JSON::toString wrote. And it must give numbers that survive a write and read unchanged.
 */
#include "core/storage/JsonParsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace korvid;

namespace
{
    // Gives depth opening brackets followed by as many closing ones: an array nested depth levels
    // deep, so nested (64) is the deepest document accepted.
    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
    }

    // One object with `members` members named k0, k1, ...
    juce::String objectWithMembers (int members, int firstName = 0, const char* beforeColon = " ")
    {
        // Each member is "kN": 1, with N starting at firstName. beforeColon lets a case put other
        // whitespace, such as a form feed, between a name and its colon.
        juce::StringArray parts;

        for (int i = 0; i < members; ++i)
            parts.add ("\"k" + juce::String (firstName + i) + "\"" + beforeColon + ": 1");

        return "{" + parts.joinIntoString (",") + "}";
    }

    // `objects` objects of 500 members each, all names different.
    juce::String manyNames (int objects)
    {
        // Names run from k(i*500) to k(i*500+499), so no two objects share a name. For example, 20
        // objects give 10000 distinct names, and 21 give 10500.
        juce::StringArray parts;

        for (int i = 0; i < objects; ++i)
            parts.add (objectWithMembers (500, i * 500));

        return "[" + parts.joinIntoString (",") + "]";
    }
} // namespace

TEST (JsonParsing, ScreensWhatTheParserCannotTakeSafely)
{
    // One screening case: an empty error means the text must be accepted.
    struct Case
    {
        const char* name;
        juce::String text;
        const char* error;   // empty: accepted
    };

    // The messages are compared in full, so any change to their wording must change these strings
    // too.
    const auto depthError = "The document nests its values more than 64 levels deep.";
    const auto digitsError = "The document holds a number with more digits than can be read.";

    // Worked limits: 9223372036854775807 is the largest 64-bit integer and passes with either
    // sign, while one more is refused even when negative. Leading zeros are not counted in a
    // number, but they are counted in an exponent: "-0000000001" has ten exponent digits and is
    // refused. Brackets and braces inside double- or single-quoted strings do not count toward
    // nesting.
    const Case cases[] {
        { "64 levels", nested (64), "" },
        { "65 levels", nested (65), depthError },
        { "brackets inside strings do not count", "[\"" + juce::String::repeatedString ("[", 200) + "\"]", "" },
        { "escaped quote keeps the string open", "[\"\\\"[[[[\", 1]", "" },
        { "single-quoted string", "['" + juce::String::repeatedString ("{", 100) + "']", "" },
        { "largest 64-bit integer", "[9223372036854775807, -9223372036854775807]", "" },
        { "one more", "[9223372036854775808]", digitsError },
        { "one more, negative", "[-9223372036854775808]", digitsError },
        { "too large before a fraction", "[9223372036854775808.5]", digitsError },
        { "20 digits", "[12345678901234567890]", digitsError },
        { "leading zeros do not count", "[000000000000000000000000000001]", "" },
        { "long fraction", "[0." + juce::String::repeatedString ("7", 500) + "]", "" },
        { "digits inside a string", "[\"" + juce::String::repeatedString ("9", 40) + "\"]", "" },
        { "9 exponent digits", "[1e999999999]", "" },
        { "10 exponent digits", "[1e9999999999]", digitsError },
        { "exponent digits count with their leading zeros", "[1E-0000000001]", digitsError },
        { "trailing minus", "[-", "This is not valid JSON: a minus sign must be followed by a digit." },
        { "minus before a blank", "[- 1]", "This is not valid JSON: a minus sign must be followed by a digit." },
        { "negative number", "[-12.5e-3]", "" },
        { "1000 members", "[" + objectWithMembers (1000) + "]", "" },
        { "1001 members", "[" + objectWithMembers (1001) + "]",
          "The document holds an object with more than 1000 members." },
        { "1001 members with form feeds before the colons", "[" + objectWithMembers (1001, 0, "\f") + "]",
          "The document holds an object with more than 1000 members." },
        { "members of sibling objects count apart", "[" + objectWithMembers (1000) + "," + objectWithMembers (1000) + "]", "" },
        { "10000 names", manyNames (20), "" },
        { "10500 names", manyNames (21), "The document uses more than 10000 different member names." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both outputs start non-empty, so the checks show the parser sets them on every outcome:
        // it clears the error on success and leaves the result void on failure.
        juce::var result ("stale");
        juce::String error ("stale");
        const bool ok = parseJsonDocument (c.text, result, error);

        if (juce::String (c.error).isEmpty())
        {
            EXPECT_TRUE (ok) << error;
            EXPECT_TRUE (error.isEmpty());
            // Every accepted case is an array at its top level.
            EXPECT_TRUE (result.isArray());
        }
        else
        {
            EXPECT_FALSE (ok);
            EXPECT_EQ (error, juce::String (c.error));
            EXPECT_TRUE (result.isVoid());
        }
    }
}

TEST (JsonParsing, ParserFailuresAndEmptyText)
{
    juce::var result;
    juce::String error;

    EXPECT_FALSE (parseJsonDocument ("{\"a\": }", result, error));
    // The message is the fixed 24-character prefix "This is not valid JSON: " followed by the
    // parser's own detail. A length over 30 needs at least 7 characters of detail.
    EXPECT_TRUE (error.startsWith ("This is not valid JSON: ")) << error;
    EXPECT_GT (error.length(), 30);

    // Empty text is accepted and gives a void result, not an error.
    EXPECT_TRUE (parseJsonDocument ("", result, error));
    EXPECT_TRUE (result.isVoid());

    EXPECT_TRUE (parseJsonDocument ("{\"a\": [1, -2, 3.5]}", result, error));
    // A negative integer inside an array reads as -2.
    EXPECT_EQ (static_cast<int> (result["a"][1]), -2);
}

TEST (JsonParsing, EscapedSurrogatePairsReadAsTheCharactersTheySpell)
{
    const auto ch = [] (juce::juce_wchar c) { return juce::String::charToString (c); };
    const auto viola = ch (0x1f3bb), replacement = ch (0xfffd);

    struct Case
    {
        const char* name;
        juce::String json;       // one array holding one string
        juce::String expected;
    };

    const Case cases[] {
        { "pair in lower case", R"(["\ud83c\udfbb"])", viola },
        { "pair in capitals", R"(["\uD834\uDD1E"])", ch (0x1d11e) },
        { "ideograph between letters", R"(["a\ud842\udfb7b"])", "a" + ch (0x20bb7) + "b" },
        { "the character itself", "[\"" + viola + "\"]", viola },
        { "escapes inside the plane stay as they are", R"(["\u00e9\u4e2d\n"])", ch (0xe9) + ch (0x4e2d) + "\n" },
        { "single-quoted string", R"(['\ud83c\udfbb'])", viola },
        { "lone first half at the end", R"(["x\ud83c"])", "x" + replacement },
        { "lone first half before a letter", R"(["\ud83cy"])", replacement + "y" },
        { "lone first half before another escape", R"(["\ud83c\t"])", replacement + "\t" },
        { "lone second half", R"(["\udfbb"])", replacement },
        { "second half before a first half", R"(["\udfbb\ud83c"])", replacement + replacement },
        { "two first halves, then a second", R"(["\ud83c\ud83c\udfbb"])", replacement + viola },
        { "escaped backslash before u is text", R"(["\\ud83c\\udfbb"])", R"(\ud83c\udfbb)" },
        { "escaped backslash, then a pair", R"(["\\\ud83c\udfbb"])", "\\" + viola },
        { "first half, then an escaped backslash", R"(["\ud83c\\udfbb"])", replacement + R"(\udfbb)" },
        { "escaped quote keeps the string open", R"(["\"\ud83c\udfbb"])", "\"" + viola },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::var result;
        juce::String error;
        ASSERT_TRUE (parseJsonDocument (c.json, result, error)) << error;
        EXPECT_EQ (result[0].toString(), c.expected);
    }

    juce::var object;
    juce::String error;
    // Member names go through the same decoding, so the key is the character itself.
    ASSERT_TRUE (parseJsonDocument (R"({"\ud83c\udfbb": "name"})", object, error)) << error;
    EXPECT_EQ (object[juce::Identifier (viola)].toString(), "name");
}

// Whatever the framework's writer makes of a text, the parser gives that text back; a long
// text of such characters takes no longer than its length.
TEST (JsonParsing, WhatTheWriterWroteReadsBackExactly)
{
    // Steps through every plane 997 code points at a time, skipping the surrogate range, which
    // holds no characters: about 1100 characters in all.
    juce::String everyPlane;

    for (juce::juce_wchar c = 1; c <= 0x10ffff; c += 997)
        if (c < 0xd800 || c > 0xdfff)
            everyPlane += juce::String::charToString (c);

    const auto viola = juce::String::charToString (0x1f3bb);
    // 262144 copies of a character that takes four bytes in UTF-8 give exactly 1048576 bytes, as
    // the assertion checks.
    const auto megabyte = juce::String::repeatedString (viola, 1 << 18);
    ASSERT_EQ (megabyte.getNumBytesAsUTF8(), (size_t) (1 << 20));

    for (const auto& text : { everyPlane, megabyte })
    {
        juce::var array;
        array.append (text);
        // juce::JSON::toString with allOnOneLine false and 15 decimal places, the same writer
        // settings used elsewhere in these tests.
        const auto document = juce::JSON::toString (array, false, 15);

        // Times only the parse, not the building or writing of the document.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::var result;
        juce::String error;
        ASSERT_TRUE (parseJsonDocument (document, result, error)) << error;
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_TRUE (result[0].toString() == text);
        // A parse whose time grew faster than the text's length would pass 5000 ms on the megabyte
        // text.
        EXPECT_LT (elapsed, 5000.0) << "a text of " << text.length() << " characters";
    }
}

// A number is read as the value its written form gives back, so a number that the writer
// cannot spell exactly (it keeps 15 or 16 significant digits) or that the framework's parser
// would cut short (it reads 18 digits, zeros after the point among them) reads the same before
// and after a write.
TEST (JsonParsing, NumbersReadTheSameBeforeAndAfterAWrite)
{
    // Parses the text, writes the result on one line with 15 decimal places, and parses that
    // again. An ASSERT failure returns only from the lambda, leaving read and reread at their
    // differing initial values 0.0 and 1.0, so the caller's EXPECT_EQ fails too.
    const auto readThenWritten = [] (const juce::String& json, double& read, double& reread)
    {
        juce::var first, second;
        juce::String error;
        ASSERT_TRUE (parseJsonDocument (json, first, error)) << error;
        ASSERT_TRUE (parseJsonDocument (juce::JSON::toString (first, true, 15), second, error)) << error;
        read = first[0];
        reread = second[0];
    };

    // Each of these has more significant digits than the writer keeps, or is an edge such as
    // negative zero, the smallest subnormal or a capital exponent with a plus sign.
    const char* const written[] { "[1.2345678901234567e-7]", "[1234567.8912345678]", "[0.30000000000000004]",
                                  "[9.999999999999998]", "[-3.0000000000000004]", "[0.00007420383184216917]",
                                  "[48000.0]", "[1e300]", "[-0.0]", "[4.9406564584124654e-324]", "[1E+2]" };

    for (const auto* json : written)
    {
        SCOPED_TRACE (json);
        double read = 0.0, reread = 1.0;
        readThenWritten (json, read, reread);
        EXPECT_EQ (read, reread);
    }

    juce::var read;
    juce::String error;
    ASSERT_TRUE (parseJsonDocument ("[0.00007420383184216917, -2.5e3, 7, 1e400]", read, error)) << error;
    // The number has 4 zeros and 16 significant digits after the point, 20 digits in all. Reading
    // it equal to the C++ literal shows every digit was read.
    EXPECT_EQ ((double) read[0], 0.00007420383184216917) << "every digit read";
    EXPECT_EQ ((double) read[1], -2500.0);
    // A number without a point or exponent stays an integer.
    EXPECT_TRUE (read[2].isInt());
    // 1e400 is beyond the range of a double and reads as infinity.
    EXPECT_TRUE (std::isinf ((double) read[3])) << "a number beyond range reads as before";

    // A fixed seed, so every run checks the same 20000 values.
    juce::Random random (44);

    for (int i = 0; i < 20000; ++i)
    {
        // Any finite double, then one of the size the documents hold.
        auto value = 0.0;

        do
        {
            // Random 64-bit patterns copied into a double cover every exponent. NaN and infinity
            // patterns are drawn again.
            const auto bits = (juce::uint64) random.nextInt64();
            std::memcpy (&value, &bits, sizeof (value));
        }
        while (! std::isfinite (value));

        // The second value is (u - 0.5) × 10^k, with u in [0, 1) and k from -8 to 8 because the
        // range's end is excluded. These are magnitudes up to 5 × 10^7.
        for (const auto number : { value, (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -8, 9 })) })
        {
            const auto document = juce::JSON::toString (juce::var (juce::Array<juce::var> { number }), true, 15);
            double once = 0.0, twice = 1.0;
            readThenWritten (document, once, twice);
            ASSERT_EQ (once, twice) << document;
            // The first reading equals numberAsWritten of the original.
            ASSERT_EQ (once, numberAsWritten (number)) << document;
            // numberAsWritten leaves an already-read value unchanged, so a second write and read
            // cannot move it.
            ASSERT_EQ (numberAsWritten (once), once) << document;
        }
    }
}
