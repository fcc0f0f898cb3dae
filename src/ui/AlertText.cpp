#include "ui/AlertText.h"

#include <unordered_map>

namespace korvid::ui
{
    namespace
    {
        /** The last index in [from, to) that holds `wanted`, or -1. */
        int lastIndexOf (const juce::juce_wchar* line, juce::juce_wchar wanted, int from, int to)
        {
            for (int i = to; --i >= from;)
                if (line[i] == wanted)
                    return i;

            return -1;
        }

        /** The width of each character drawn alone, without the kerning towards the next. */
        class WidthsAlone
        {
        public:
            explicit WidthsAlone (const juce::Font& fontToMeasure) : font (fontToMeasure) {}

            float operator() (juce::juce_wchar c)
            {
                auto found = widths.find (c);

                if (found == widths.end())
                    found = widths.emplace (c, font.getStringWidthFloat (juce::String::charToString (c))).first;

                return found->second;
            }

        private:
            const juce::Font& font;
            std::unordered_map<juce::juce_wchar, float> widths;
        };

        void addPieces (const juce::String& line, const juce::Font& font, float width, juce::StringArray& into)
        {
            const auto characters = line.toUTF32();
            const int length = line.length();

            for (const auto piece : lineBreaks (characters.getAddress(), length, font, width))
                into.add (stringOfCharacters (characters.getAddress() + piece.getStart(), piece.getLength()));
        }
    }

    juce::String stringOfCharacters (const juce::juce_wchar* start, int length)
    {
        // The framework looks at the first character before it counts, so an empty range at
        // the end of a buffer must not reach it.
        if (start == nullptr || length <= 0)
            return {};

        return juce::String (juce::CharPointer_UTF32 (start), (size_t) length);
    }

    std::vector<float> characterPositions (const juce::juce_wchar* line, int length, const juce::Font& font)
    {
        if (length <= 0)
            return { 0.0f };

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (stringOfCharacters (line, length), glyphs, offsets);

        if (offsets.size() == length + 1)
            return { offsets.begin(), offsets.end() };

        // A typeface that gave some characters more or fewer glyphs: each is measured alone.
        std::vector<float> positions { 0.0f };

        for (int i = 0; i < length; ++i)
            positions.push_back (positions.back() + font.getStringWidthFloat (juce::String::charToString (line[i])));

        return positions;
    }

    std::vector<juce::Range<int>> lineBreaks (const juce::juce_wchar* line, int length, const juce::Font& font, float width)
    {
        const auto x = characterPositions (line, length, font);
        WidthsAlone alone (font);

        // A piece is drawn on its own: its last character without the kerning towards the next.
        const auto drawnWidth = [&] (int from, int to)
        {
            return x[(size_t) to - 1] - x[(size_t) from] + alone (line[to - 1]);
        };

        std::vector<juce::Range<int>> pieces;
        int start = 0;

        do
        {
            // The longest run from `start` that fits; the character after it is the first that does not.
            int fits = start;

            while (fits < length && drawnWidth (start, fits + 1) <= width)
                ++fits;

            if (fits == length)
            {
                pieces.emplace_back (start, length);
                break;
            }

            int end = juce::jmax (fits, start + 1);   // at least one character a piece, so every piece moves on
            int next = end;

            // The first character that does not fit may be the space to break at.
            if (const int space = lastIndexOf (line, ' ', start + 1, fits + 1); space > start)
            {
                end = space;

                while (end > start + 1 && line[end - 1] == ' ')
                    --end;

                next = space + 1;

                while (next < length && line[next] == ' ')
                    ++next;
            }
            else if (const int slash = lastIndexOf (line, '/', start + 1, fits); slash > start)
            {
                end = next = slash + 1;
            }

            pieces.emplace_back (start, end);
            start = next;
        }
        while (start < length);

        return pieces;
    }

    juce::String wrapToWidth (const juce::String& text, const juce::Font& font, float width)
    {
        juce::StringArray wrapped;

        for (const auto& line : juce::StringArray::fromLines (text))
            addPieces (line, font, width, wrapped);

        return wrapped.joinIntoString ("\n");
    }

    juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width)
    {
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (text))
        {
            juce::StringArray words;
            words.addTokens (line, " ", {});

            for (auto& word : words)
                if (font.getStringWidthFloat (word) > width)
                    word = wrapToWidth (word, font, width);

            lines.add (words.joinIntoString (" "));
        }

        return lines.joinIntoString ("\n");
    }
}
