#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

/** Whether the character breaks a line or controls the text rather than showing: the C0 and
    C1 control characters (line feed, carriage return, next line among them), delete, and the
    line and paragraph separators. A name holding one would not stay on its line. */
bool breaksOrControlsText (juce::juce_wchar c) noexcept;

/** The text as one line: each character breaksOrControlsText finds shown as its escape
    ("\x0A", "\x85", "\u2028") instead of obeyed. Text without one comes back as it is. */
juce::String shownOnOneLine (const juce::String& text);

/** The texts one to a line: each shown on one line, joined by line feeds, so that a name
    holding a line break cannot pass for two entries. */
juce::String oneToALine (const juce::StringArray& texts);

} // namespace korvid
