#include "core/storage/JsonParsing.h"

#include "core/platform/JsonSurrogatePairs.h"
#include "core/storage/TextDecoding.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvid
{

namespace
{
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }

    // The framework's parser recurses once per level, accumulates the digits before
    // a decimal point in a 64-bit integer and an exponent in an int without overflow
    // checks, reads past the end of the text after a trailing minus sign, and slows
    // down with the square of an object's members and of the names it pools. This
    // walks the text once, outside strings, and refuses those inputs up front.
    class JsonScreen
    {
    public:
        explicit JsonScreen (const char* textToScreen) : p (textToScreen) {}

        bool run (juce::String& error)
        {
            while (*p != 0)
            {
                const char c = *p;

                if (c == '"' || c == '\'')
                {
                    if (! screenString (error))
                        return false;
                }
                else if (c == '{' || c == '[')
                {
                    if ((int) containers.size() >= maxJsonNestingDepth)
                    {
                        error = "The document nests its values more than " + juce::String (maxJsonNestingDepth)
                              + " levels deep.";
                        return false;
                    }

                    containers.push_back ({ c == '{', c == '{', 0 });
                    ++p;
                }
                else if (c == ',')
                {
                    if (! containers.empty() && containers.back().isObject)
                        containers.back().expectingName = true;

                    ++p;
                }
                else if (c == '}' || c == ']')
                {
                    if (! containers.empty())
                        containers.pop_back();

                    ++p;
                }
                else if (c == '-' || isDigit (c))
                {
                    if (! screenNumber (error))
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return true;
        }

    private:
        struct Container
        {
            bool isObject;
            bool expectingName;   // after "{" or "," in an object the next string is a member name
            int members;
        };

        const char* p;
        std::vector<Container> containers;
        std::unordered_set<std::string> names;

        bool screenString (juce::String& error)
        {
            const char quote = *p++;
            const char* start = p;

            while (*p != 0 && *p != quote)
            {
                if (*p == '\\' && p[1] != 0)
                    ++p;

                ++p;
            }

            const char* end = p;

            if (*p != 0)
                ++p;

            if (containers.empty() || ! containers.back().expectingName)
                return true;

            containers.back().expectingName = false;

            if (++containers.back().members > maxJsonObjectMembers)
            {
                error = "The document holds an object with more than " + juce::String (maxJsonObjectMembers)
                      + " members.";
                return false;
            }

            names.emplace (start, (size_t) (end - start));

            if ((int) names.size() > maxJsonDistinctNames)
            {
                error = "The document uses more than " + juce::String (maxJsonDistinctNames)
                      + " different member names.";
                return false;
            }

            return true;
        }

        bool screenNumber (juce::String& error)
        {
            if (*p == '-')
            {
                ++p;

                if (! isDigit (*p))
                {
                    error = "This is not valid JSON: a minus sign must be followed by a digit.";
                    return false;
                }
            }

            // The whole part is gathered in a signed 64-bit integer before any
            // decimal point or exponent is looked at.
            const char* firstDigit = p;

            while (*firstDigit == '0' && isDigit (firstDigit[1]))
                ++firstDigit;

            while (isDigit (*p))
                ++p;

            const auto significantDigits = (int) (p - firstDigit);
            const bool wholePartTooLarge = significantDigits > 19
                || (significantDigits == 19 && std::strncmp (firstDigit, "9223372036854775807", 19) > 0);

            if (*p == '.')
            {
                ++p;

                while (isDigit (*p))
                    ++p;
            }

            int exponentDigits = 0;

            if (*p == 'e' || *p == 'E')
            {
                ++p;

                if (*p == '+' || *p == '-')
                    ++p;

                while (isDigit (*p))
                {
                    ++exponentDigits;
                    ++p;
                }
            }

            if (wholePartTooLarge || exponentDigits > maxJsonExponentDigits)
            {
                error = "The document holds a number with more digits than can be read.";
                return false;
            }

            return true;
        }
    };

    // A number's value, read exactly (rounded to the nearest double); false when it lies
    // beyond the range of normal doubles.
    bool exactNumber (const char* start, const char* end, double& value)
    {
        const auto read = std::from_chars (start, end, value);
        return read.ec == std::errc() && read.ptr == end && std::isfinite (value)
            && (value == 0.0 || std::abs (value) >= std::numeric_limits<double>::min());
    }

    // The framework's parser reads at most 18 digits of a number, the zeros after the decimal
    // point among them, and drops the rest, so it reads some numbers smaller than written
    // (0.00007420383184216917, as its own writer spells a number, loses its last two digits).
    // Every number with a fraction or an exponent is spelt with 17 digits and an exponent,
    // which it reads exactly, before it sees the text. The text is only copied when it holds
    // such a number.
    juce::String withNumbersSpeltExactly (const juce::String& text)
    {
        const char* const start = text.toRawUTF8();
        const char* p = start;
        const char* copiedUpTo = p;
        std::string spelt;
        bool changed = false;
        char quote = 0;

        while (*p != 0)
        {
            const char c = *p;

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                else if (c == '\\' && p[1] != 0)
                    ++p;

                ++p;
                continue;
            }

            if (c == '"' || c == '\'')
            {
                quote = c;
                ++p;
                continue;
            }

            if (! isDigit (c))
            {
                ++p;
                continue;
            }

            // As the parser reads a number: digits, a fraction, an exponent with its digits.
            const char* end = p;

            while (isDigit (*end))
                ++end;

            bool whole = true;

            if (*end == '.')
            {
                whole = false;

                for (++end; isDigit (*end); ++end) {}
            }

            if (*end == 'e' || *end == 'E')
            {
                const char* exponent = end + 1;

                if (*exponent == '+' || *exponent == '-')
                    ++exponent;

                if (isDigit (*exponent))
                {
                    whole = false;

                    for (end = exponent; isDigit (*end); ++end) {}
                }
            }

            double value = 0.0;

            if (! whole && exactNumber (p, end, value))
            {
                char digits[40];
                const auto written = std::to_chars (digits, digits + sizeof (digits), value,
                                                    std::chars_format::scientific, 16);

                if (! changed)
                    spelt.reserve ((size_t) text.getNumBytesAsUTF8() + 64);

                changed = true;
                spelt.append (copiedUpTo, (size_t) (p - copiedUpTo));
                spelt.append (digits, (size_t) (written.ptr - digits));
                copiedUpTo = end;
            }

            p = end;
        }

        if (! changed)
            return text;

        spelt.append (copiedUpTo, (size_t) (p - copiedUpTo));
        return juce::String::fromUTF8 (spelt.data(), (int) spelt.size());
    }

    void readNumbersAsWritten (juce::var& value)
    {
        if (value.isDouble())
            value = numberAsWritten (static_cast<double> (value));
        else if (auto* array = value.getArray())
        {
            for (auto& element : *array)
                readNumbersAsWritten (element);
        }
        else if (auto* object = value.getDynamicObject())
        {
            auto& members = object->getProperties();

            for (int i = 0; i < members.size(); ++i)
                readNumbersAsWritten (*members.getVarPointerAt (i));
        }
    }
} // namespace

double numberAsWritten (double value)
{
    // The framework's writer keeps 15 or 16 significant digits of a number (as a var's text
    // does), so a value it cannot spell exactly would read back changed after a write.
    if (! std::isfinite (value))
        return value;

    // Below the normal range the framework's parser reads the number itself (as zero when
    // its exponent is below -308), and so does this.
    const auto written = juce::var (value).toString();
    const auto* start = written.toRawUTF8();
    double read = 0.0;
    return exactNumber (start, start + std::strlen (start), read) ? read : written.getDoubleValue();
}

bool parseJsonDocument (const juce::String& text, juce::var& result, juce::String& error)
{
    result = juce::var();

    // A string may carry what no document holds (a half of a pair made in memory): it is
    // read by the rule the bytes of a file are read by, so every reading gives the same.
    const auto checked = wellFormedText (text);
    JsonScreen screen (checked.toRawUTF8());

    if (! screen.run (error))
        return false;

    const auto parsed = juce::JSON::parse (withNumbersSpeltExactly (withEscapedSurrogatePairsJoined (checked)), result);

    if (parsed.failed())
    {
        result = juce::var();
        error = "This is not valid JSON: " + parsed.getErrorMessage();
        return false;
    }

    readNumbersAsWritten (result);
    error.clear();
    return true;
}

} // namespace korvid
