#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

/** The framework's JSON writer spells a character beyond the Basic Multilingual Plane as two
    escapes (its UTF-16 surrogate pair), and its parser takes each escape as a character of its
    own. This gives the JSON text with every escaped pair inside a string spelt as the character
    itself, and an escaped half without its partner as U+FFFD, for the parser to read. Any other
    escape is left as it is. The same string when it holds no such escape; any thread. */
juce::String withEscapedSurrogatePairsJoined (const juce::String& jsonText);

} // namespace korvid
