#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace korvid::ui
{
    /** `length` characters from `start` as a string. The characters need no terminating zero:
        nothing past them is read, also where `length` is 0 and `start` is the end of a buffer. */
    juce::String stringOfCharacters (const juce::juce_wchar* start, int length);

    /** Where each character of a line (without line breaks) starts in this font, and last
        where the line ends: `length` + 1 positions from 0. */
    std::vector<float> characterPositions (const juce::juce_wchar* line, int length, const juce::Font& font);

    /** The pieces a line of text (without line breaks) is shown in so that none is wider than
        `width` in this font, as ranges of its characters: a long line breaks at its last space
        that fits (the spaces at a break belong to no piece), a word wider than the width (a
        long path) after its last "/" that fits, else after its last character that fits, and
        every piece holds at least one character. A line that fits is one piece; an empty line
        is one empty piece. Takes time in proportion to the line's length. */
    std::vector<juce::Range<int>> lineBreaks (const juce::juce_wchar* line, int length, const juce::Font& font,
                                              float width);

    /** The text with line breaks put in where `lineBreaks` breaks its lines. Lines that fit
        are kept as they are. */
    juce::String wrapToWidth (const juce::String& text, const juce::Font& font, float width);

    /** The text with line breaks put only into the words wider than `width` (a long path),
        where `wrapToWidth` would break them; lines of words that fit are left to the box,
        which breaks them at their spaces itself. */
    juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width);
}
