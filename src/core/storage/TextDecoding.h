#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace korvid
{
    /** Every document is read as text by one rule, so that what the program writes reads back
        as it was: well-formed UTF-8 is kept as it is, and each maximal part of a sequence that
        is not (a byte that never occurs, an overlong form, a half of a surrogate pair, a cut
        sequence, a code point above U+10FFFF) reads as one U+FFFD, as the Unicode standard
        recommends. The JSON parser reads an escaped half of a pair without its partner the
        same way. A zero byte ends the text. No text is ever made of the bytes unchecked. */
    juce::String textFromUtf8Bytes (std::string_view bytes);

    /** The text with every character a juce::String may carry but no document holds (a half
        of a surrogate pair, bytes that are not UTF-8) read by the rule above; the same
        string when there is none. */
    juce::String wellFormedText (const juce::String& text);

    /** Turns the bytes of a document into text: UTF-16 with a byte-order mark (a half of a
        pair alone, or a cut last unit, reads as U+FFFD), else UTF-8 with or without one, by
        the rule above. Never reads past the given bytes. */
    juce::String textFromBytes (const void* data, size_t size);

    /** The whole file as text, decoded as textFromBytes does; empty when it cannot be read. */
    juce::String loadTextFile (const juce::File& file);
}
