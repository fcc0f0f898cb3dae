#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace korvid::ui
{
    /** A read-only text of any length in one font, scrolling under a vertical scroll bar and
        selectable with the mouse. Its lines break to its width as a message box breaks them
        (see lineBreaks), in time in proportion to the text's length, and only the lines in
        view are painted, so a text of hundreds of thousands of characters, or one line of
        tens of thousands, opens and scrolls at once. The text itself is never changed.

        A click places the caret, a drag selects, a double click selects a word and a triple
        click the text's line under the pointer (from one line break to the next).

        Keys: Up, Down, Page Up, Page Down, Home and End scroll (with Control too); Control+A
        selects the whole text and Control+C copies the selection. Every other key, Return,
        Escape and Tab among them, goes on to the parent.

        A screen reader reads the text, its selection and the caret through the accessibility
        text interface, as it reads a read-only text field, and can set the selection. */
    class WholeTextView : public juce::Viewport
    {
    public:
        /** The room between the text and the view's edges. */
        static constexpr int margin = 4;

        WholeTextView (const juce::String& text, const juce::Font& font);
        ~WholeTextView() override;

        const juce::String& getText() const noexcept   { return text; }

        /** Lays the text out again in this font. */
        void setFont (const juce::Font& newFont);
        const juce::Font& getFont() const noexcept     { return font; }

        /** The width in which no line of the text breaks, with the margins around it (and
            without a scroll bar). */
        int getIdealWidth() const noexcept             { return idealWidth; }

        /** The height of the whole text as laid out at the view's width, with its margins. */
        int getTextHeight() const noexcept;

        /** The lines the text is shown in at the view's width, and the characters each shows
            (the spaces a break took and the line breaks lie between two lines). */
        int getNumLines() const noexcept               { return (int) lines.size(); }
        juce::Range<int> getLine (int index) const noexcept;

        /** The selection, as a range of the text's characters. */
        juce::Range<int> getSelection() const noexcept;
        void setSelection (juce::Range<int> characters);
        juce::String getSelectedText() const;

        /** Where the caret is: the end the selection was last drawn to (where a drag ended, or
            the end of a word or a line chosen by clicks). */
        int getCaret() const noexcept                  { return caret; }

        //==============================================================================
        bool keyPressed (const juce::KeyPress& key) override;
        bool keyStateChanged (bool isKeyDown) override;
        void resized() override;
        void paint (juce::Graphics& g) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        class Lines;
        class TextReading;

        struct Line
        {
            int start = 0, end = 0;   // the characters painted
        };

        void layOut();
        void breakLines (int width);
        float lineHeight() const noexcept;
        int lineAt (float y) const noexcept;
        int characterAt (juce::Point<float> position) const;
        juce::RectangleList<int> boundsOf (juce::Range<int> characters) const;
        juce::Range<int> wordAround (int character) const;
        juce::Range<int> textLineAround (int character) const;
        juce::String charactersOf (int start, int end) const;
        std::vector<float> positionsIn (const Line& line) const;
        int endOfLine (int lineIndex) const noexcept;
        void paintLines (juce::Graphics& g, juce::Rectangle<int> area) const;
        void scrollTo (int y);
        void selectFrom (int anchorCharacter, int caretCharacter);
        void copySelection() const;
        void showMenu();

        const juce::String text;
        const std::vector<juce::juce_wchar> characters;
        juce::Font font;
        int idealWidth = 0;
        int laidOutWidth = -1;
        std::vector<Line> lines;
        int anchor = 0, caret = 0;
        std::unique_ptr<Lines> content;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WholeTextView)
    };
}
