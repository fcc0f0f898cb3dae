/*
 * Checks the two ways alert text is fitted to a width. wrapToWidth breaks every line wider than
 * the box at a space, after a slash, or inside a word with nothing to break at. breakLongWords
 * breaks only words wider than the box. Both tests measure against the width of a fixed path
 * prefix in a 15-point font, so each case is wider or narrower than the box in the same font that
 * measures it.
 */
#include "ui/AlertText.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    TEST (AlertText, LinesBreakWhereAReaderExpectsAndNothingIsLost)
    {
        const juce::Font font (15.0f);
        // The box is as wide as a prefix of the path case, so that path cannot fit on one line and
        // has to break after one of its slashes.
        const float width = font.getStringWidthFloat ("/home/composer/Music/Film");

        const struct
        {
            const char* label;
            juce::String text;
            juce::String breakAfter;   // the first line ends with this
        } cases[] = {
            { "a sentence breaks at a space", "Its name ends in _splitted, which marks the original of a split.", "" },
            { "a path breaks after a slash", "/home/composer/Music/Film_score/Opening/Take.wav", "/" },
            { "a word with nothing to break at", juce::String::repeatedString ("x", 80), "x" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto wrapped = juce::StringArray::fromLines (wrapToWidth (c.text, font, width));
            // Every case is wider than the box, so a single line back would mean nothing was
            // broken.
            ASSERT_GT (wrapped.size(), 1);

            for (const auto& line : wrapped)
                EXPECT_LE (font.getStringWidthFloat (line), width) << line;

            // The sentence case leaves this empty, so where its first line ends is not checked;
            // only its widths and its kept characters are.
            if (c.breakAfter.isNotEmpty())
            {
                EXPECT_TRUE (wrapped[0].endsWith (c.breakAfter)) << wrapped[0];
            }

            // Only the spaces the breaks took are gone.
            EXPECT_EQ (wrapped.joinIntoString ("").removeCharacters (" "), c.text.removeCharacters (" "));
        }

        // Text that already fits keeps its own line breaks, including the empty line between its
        // two paragraphs.
        EXPECT_EQ (wrapToWidth ("Short.\n\nAlso short.", font, width), "Short.\n\nAlso short.");
    }

    // A box without an icon breaks its centred lines at their spaces itself: only a word wider
    // than the box is broken here, so a long sentence keeps the box's own balance.
    TEST (AlertText, OnlyWordsWiderThanTheBoxAreBroken)
    {
        const juce::Font font (15.0f);
        const float width = font.getStringWidthFloat ("/home/composer/Music/Film");
        const juce::String sentence = "It is renamed on disk, in this folder, and keeps its extension.";
        const juce::String path = "/home/composer/Music/Film_score/Opening/Stems";

        // The sentence is wider than the box, so getting it back unchanged shows that
        // breakLongWords leaves spaces alone for the box to break at.
        ASSERT_GT (font.getStringWidthFloat (sentence), width);
        EXPECT_EQ (breakLongWords (sentence, font, width), sentence);

        const auto text = "In this folder:\n" + path + " now";
        const auto broken = breakLongWords (text, font, width);
        const auto lines = juce::StringArray::fromLines (broken);
        // At least three lines: the first line as given, then the path split into two or more.
        ASSERT_GE (lines.size(), 3);
        EXPECT_EQ (lines[0], "In this folder:");
        EXPECT_TRUE (lines[1].endsWith ("/")) << lines[1];
        EXPECT_TRUE (broken.endsWith (" now")) << "the words after the path stay with it";
        EXPECT_EQ (broken.removeCharacters ("\n"), text.removeCharacters ("\n")) << "only line breaks came in";
    }
}
}
