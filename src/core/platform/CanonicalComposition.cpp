#include "core/platform/CanonicalComposition.h"

#include <utf8proc.h>

#include <cstring>

namespace korvid
{

namespace
{
    // What the library's own NFC does, without an allocation per call.
    constexpr auto nfcOptions = (utf8proc_option_t) (UTF8PROC_STABLE | UTF8PROC_COMPOSE);

    // Unicode keeps every code point below U+0300 (ASCII, Latin-1 and the other Latin letters
    // with their accents built in) unchanged by composition and never composed with a neighbour,
    // so text made only of them is composed already. In UTF-8 their lead bytes are below 0xCC;
    // bytes that are not well-formed would be kept as they are anyway.
    bool isComposedAlready (const char* text) noexcept
    {
        for (auto* p = text; *p != 0; ++p)
            if ((unsigned char) *p >= 0xcc)
                return false;

        return true;
    }
}

const char* CanonicalComposer::compose (const juce::String& text)
{
    const char* raw = text.toRawUTF8();

    if (isComposedAlready (raw))
        return raw;

    composed.clear();

    // Counted in bytes: the string's own count decodes, and would miscount bytes that are not well-formed.
    const auto length = (std::ptrdiff_t) std::strlen (raw);
    const auto* bytes = reinterpret_cast<const std::uint8_t*> (raw);
    std::ptrdiff_t runStart = 0;

    for (std::ptrdiff_t at = 0; at < length;)
    {
        std::int32_t codePoint = 0;
        const auto size = utf8proc_iterate (bytes + at, length - at, &codePoint);

        if (size > 0)
        {
            at += size;
            continue;
        }

        // Not well-formed here: compose what came before, keep this byte as it is.
        composeRun (bytes + runStart, at - runStart);
        composed.push_back ((char) bytes[at]);
        runStart = ++at;
    }

    composeRun (bytes + runStart, length - runStart);
    return composed.c_str();
}

void CanonicalComposer::composeRun (const std::uint8_t* bytes, std::ptrdiff_t length)
{
    if (length <= 0)
        return;

    // A decomposition seldom outgrows the byte count; when it does, the library says how far.
    auto count = (utf8proc_ssize_t) 0;

    for (auto capacity = (utf8proc_ssize_t) length;;)
    {
        codePoints.resize ((size_t) capacity);
        count = utf8proc_decompose (bytes, length, codePoints.data(), capacity, nfcOptions);

        if (count <= capacity)
            break;

        capacity = count;
    }

    if (count >= 0)
        count = utf8proc_normalize_utf32 (codePoints.data(), count, nfcOptions);

    // The run was checked well-formed, so this cannot fail; should it ever, keep the bytes.
    if (count < 0)
    {
        composed.append (reinterpret_cast<const char*> (bytes), (size_t) length);
        return;
    }

    std::uint8_t encoded[4];

    for (utf8proc_ssize_t i = 0; i < count; ++i)
        composed.append (reinterpret_cast<const char*> (encoded),
                         (size_t) utf8proc_encode_char (codePoints[(size_t) i], encoded));
}

juce::String composeCanonically (const juce::String& text)
{
    CanonicalComposer composer;
    const char* result = composer.compose (text);

    // By byte count, so that kept bytes that are not well-formed come back as they were.
    return result == text.toRawUTF8() ? text : juce::String::fromUTF8 (result, (int) std::strlen (result));
}

} // namespace korvid
