#include "core/platform/DiskNames.h"
#include "core/platform/TextLocale.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    korvid::setTextLocale();
    return 0;
}

namespace
{
    // By the definition: a lead byte gives the length, the code point is put together from
    // the continuation bytes, and it must need that length (no overlong form), lie at or below
    // U+10FFFF and not be half of a surrogate pair. No name holds a zero.
    bool isUtf8ByDefinition (std::string_view bytes)
    {
        for (size_t i = 0; i < bytes.size();)
        {
            const auto lead = (unsigned char) bytes[i];
            size_t length = 0;
            char32_t code = 0, least = 0;

            if (lead == 0)                  return false;
            if (lead < 0x80)                { ++i; continue; }
            if ((lead & 0xe0) == 0xc0)      { length = 2; code = lead & 0x1f; least = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { length = 3; code = lead & 0x0f; least = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { length = 4; code = lead & 0x07; least = 0x10000; }
            else                            return false;

            if (bytes.size() - i < length)
                return false;

            for (size_t k = 1; k < length; ++k)
            {
                const auto next = (unsigned char) bytes[i + k];

                if ((next & 0xc0) != 0x80)
                    return false;

                code = (code << 6) | (next & 0x3f);
            }

            if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;

            i += length;
        }

        return true;
    }

    // By the C library's decoder under C.UTF-8, which refuses overlong forms and surrogate
    // halves but takes code points up to 0x7FFFFFFF: those above U+10FFFF are refused here.
    bool isUtf8ByTheCLibrary (std::string_view bytes)
    {
        std::mbstate_t state {};

        for (size_t i = 0; i < bytes.size();)
        {
            wchar_t character = 0;
            const auto used = std::mbrtowc (&character, bytes.data() + i, bytes.size() - i, &state);

            if (used == 0 || used == (size_t) -1 || used == (size_t) -2 || (std::uint32_t) character > 0x10ffff)
                return false;

            i += used;
        }

        return true;
    }

    int hexValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The bytes a shown name stands for: every "\xHH" one byte, the rest as it is.
    std::string unescaped (std::string_view shown)
    {
        std::string bytes;

        for (size_t i = 0; i < shown.size(); ++i)
        {
            if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x'
                && hexValue (shown[i + 2]) >= 0 && hexValue (shown[i + 3]) >= 0)
            {
                bytes += (char) (hexValue (shown[i + 2]) * 16 + hexValue (shown[i + 3]));
                i += 3;
                continue;
            }

            bytes += shown[i];
        }

        return bytes;
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    const bool isText = korvid::isWellFormedUtf8 (bytes);

    if (isText != isUtf8ByDefinition (bytes) || isText != isUtf8ByTheCLibrary (bytes))
        std::abort();

    juce::String text ("unchanged");

    if (korvid::textFromDiskBytes (bytes, text) != isText)
        std::abort();

    if (isText ? korvid::rawBytesOf (text) != bytes : text != "unchanged")
        std::abort();

    // What a sentence shows is text, whatever it shows, and names the very bytes: read back,
    // it gives them again (a backslash of the name's own would make the reading ambiguous).
    const auto shown = korvid::escapedDiskBytes (bytes);
    const auto shownBytes = korvid::rawBytesOf (shown);

    if (! korvid::isWellFormedUtf8 (shownBytes) || (isText && shownBytes != bytes))
        std::abort();

    if (bytes.find ('\\') == std::string_view::npos && unescaped (shownBytes) != bytes)
        std::abort();

    return 0;
}
