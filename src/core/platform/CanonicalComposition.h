#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvid
{

/** Brings text to Unicode's canonical composition (NFC), so that a letter written as one
    character ("ö") and the same letter written as its base and a combining mark ("o" + U+0308),
    as some file systems store names, become the same bytes. Bytes that are not well-formed
    UTF-8 (a lone surrogate a string may carry, a stray byte of a foreign file name) are kept
    as they stand and the text between them is composed on its own, so nothing is dropped.
    Keeps its buffers between calls; one composer per thread. */
class CanonicalComposer
{
public:
    /** The composed text as NUL-terminated UTF-8: the text's own bytes when nothing in it
        can change (below U+0300 throughout), else the composer's buffer, valid until the next call. */
    const char* compose (const juce::String& text);

private:
    void composeRun (const std::uint8_t* bytes, std::ptrdiff_t length);

    std::vector<std::int32_t> codePoints;
    std::string composed;
};

/** The canonical composition of a text (see CanonicalComposer). */
juce::String composeCanonically (const juce::String& text);

} // namespace korvid
