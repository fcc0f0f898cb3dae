/*
 * Scans JSON text byte by byte, tracking whether it is inside a single- or double-quoted string,
 * and rewrites surrogate escapes only there. The output is built only once a rewrite is needed.
 * Each append copies the bytes from copiedUpTo to the escape, and the untouched string is returned
 * when nothing was rewritten.
 */
#include "core/platform/JsonSurrogatePairs.h"

#include "core/platform/DiskNames.h"

#include <string>

namespace korvid
{

namespace
{
    int hexDigitValue (char c)
    {
        if (c >= '0' && c <= '9')     return c - '0';
        if (c >= 'a' && c <= 'f')     return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')     return c - 'A' + 10;
        return -1;
    }

    // The UTF-16 unit of a "\uXXXX" escape starting at `p`, or -1 when there is none.
    int escapedUnitAt (const char* p)
    {
        // p[1] is read only after p[0] proved to be a backslash, and the digit loop stops at the
        // first non-hex byte, so a terminating zero is never read past.
        if (p[0] != '\\' || p[1] != 'u')
            return -1;

        int unit = 0;

        for (int i = 2; i < 6; ++i)
        {
            const int digit = hexDigitValue (p[i]);

            if (digit < 0)
                return -1;

            unit = unit * 16 + digit;
        }

        return unit;
    }

    bool isHighSurrogate (int unit) { return unit >= 0xd800 && unit <= 0xdbff; }
    bool isLowSurrogate (int unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }
} // namespace

// The text is only copied when it holds such an escape.
juce::String withEscapedSurrogatePairsJoined (const juce::String& jsonText)
{
    const char* p = jsonText.toRawUTF8();
    const char* copiedUpTo = p;
    std::string joined;
    bool changed = false;
    char quote = 0;

    while (*p != 0)
    {
        const char c = *p;

        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;

            ++p;
            continue;
        }

        if (c == quote)
        {
            quote = 0;
            ++p;
            continue;
        }

        if (c != '\\')
        {
            ++p;
            continue;
        }

        const int unit = escapedUnitAt (p);

        if (! isHighSurrogate (unit) && ! isLowSurrogate (unit))
        {
            // Any other escape, "\\" included, is passed over whole.
            p += (p[1] != 0 ? 2 : 1);
            continue;
        }

        if (! changed)
            joined.reserve (jsonText.getNumBytesAsUTF8());

        changed = true;
        joined.append (copiedUpTo, (size_t) (p - copiedUpTo));
        const int next = isHighSurrogate (unit) ? escapedUnitAt (p + 6) : -1;

        if (isLowSurrogate (next))
        {
            appendUtf8 (joined, (juce::uint32) (0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00)));
            p += 12;
        }
        else
        {
            // A lone low half, or a high half without a low one after it, consumes only its own 6
            // bytes, so a following escape is examined afresh.
            appendUtf8 (joined, 0xfffd);
            p += 6;
        }

        copiedUpTo = p;
    }

    if (! changed)
        return jsonText;

    // Copies the tail after the last rewritten escape.
    joined.append (copiedUpTo, (size_t) (p - copiedUpTo));
    return juce::String::fromUTF8 (joined.data(), (int) joined.size());
}

} // namespace korvid
