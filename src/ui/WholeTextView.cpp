/*
 * Shows a text of any length as wrapped, read-only lines that can be scrolled, selected, copied
 * and read by a screen reader. The text is turned once into a vector of code points, and every
 * offset (anchor, caret, line starts and ends, accessibility ranges) counts into that vector. The
 * view is a viewport whose viewed Lines component is as tall as all wrapped lines; layOut breaks
 * lines only once the view has a size and breaks them again whenever its width or font changes.
 * Lines and TextReading forward mouse and accessibility calls to the view, and selectFrom is the
 * single place that changes the selection.
 */
#include "ui/WholeTextView.h"

#include "ui/AlertText.h"

#include <algorithm>
#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Splits the text into code points, so each index here is one character, whatever its
        // encoding. The vector is reserved from the string's length, which counts characters.
        std::vector<juce::juce_wchar> charactersIn (const juce::String& text)
        {
            std::vector<juce::juce_wchar> characters;
            characters.reserve ((size_t) text.length());

            for (auto c = text.getCharPointer(); ! c.isEmpty();)
                characters.push_back (c.getAndAdvance());

            return characters;
        }

        bool isLineBreak (juce::juce_wchar c) noexcept
        {
            return c == '\n' || c == '\r';
        }

        /** Calls `lineFound` with the start and the end of every line of the text, in order; a
            text that ends in a line break has an empty last line. */
        template <typename Callback>
        void forEachLine (const std::vector<juce::juce_wchar>& characters, Callback&& lineFound)
        {
            const int length = (int) characters.size();

            for (int start = 0;;)
            {
                int end = start;

                while (end < length && ! isLineBreak (characters[(size_t) end]))
                    ++end;

                lineFound (start, end);

                if (end == length)
                    return;

                // A carriage return followed by a line feed is skipped as one break, so it does
                // not yield an empty line between them.
                const bool carriageReturnThenLineFeed = characters[(size_t) end] == '\r' && end + 1 < length
                                                        && characters[(size_t) end + 1] == '\n';
                start = end + (carriageReturnThenLineFeed ? 2 : 1);
            }
        }
    }

    /** The text's lines, as tall as all of them: it paints the lines inside its clip and
        turns the mouse into a selection. */
    class WholeTextView::Lines final : public juce::Component
    {
    public:
        explicit Lines (WholeTextView& owner) : view (owner)
        {
            setMouseCursor (juce::MouseCursor::IBeamCursor);
        }

        void paint (juce::Graphics& g) override
        {
            // Only the lines that meet the clip are drawn, which keeps painting cheap however long
            // the text is.
            view.paintLines (g, g.getClipBounds());
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (e.mods.isPopupMenu())
            {
                view.showMenu();
                return;
            }

            const int at = view.characterAt (e.position);
            // With Shift held, the old anchor stays and the press only moves the caret, which
            // extends the selection.
            view.selectFrom (e.mods.isShiftDown() ? view.anchor : at, at);
            // The auto-repeat keeps sending drag events every 40 ms while the button stays down,
            // even when the mouse does not move.
            beginDragAutoRepeat (40);   // a press held beyond the view goes on scrolling it
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (e.mods.isPopupMenu())
                return;

            // autoScroll takes a position in the viewport's own coordinates. The character is
            // found in content coordinates, which move as the view scrolls.
            const auto inView = e.getEventRelativeTo (&view).getPosition();
            view.autoScroll (inView.x, inView.y, 16, 12);
            view.selectFrom (view.anchor, view.characterAt (e.getEventRelativeTo (this).position));
        }

        // Two clicks choose the word under the pointer, three (or more) the text's line.
        void mouseDoubleClick (const juce::MouseEvent& e) override
        {
            const int at = view.characterAt (e.position);
            const auto chosen = e.getNumberOfClicks() > 2 ? view.textLineAround (at) : view.wordAround (at);
            view.selectFrom (chosen.getStart(), chosen.getEnd());
        }

        // The view itself is what a screen reader reads.
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
        {
            // The Lines component stays out of the accessibility tree, so only the view's handler,
            // with its text interface, is exposed.
            return createIgnoredAccessibilityHandler (*this);
        }

    private:
        WholeTextView& view;
    };

    /** The text as a screen reader reads it: the whole text, the selection and the caret, in
        characters of the text, and where they are on the screen. */
    class WholeTextView::TextReading final : public juce::AccessibilityTextInterface
    {
    public:
        explicit TextReading (WholeTextView& viewToRead) : view (viewToRead) {}

        bool isDisplayingProtectedText() const override    { return false; }
        bool isReadOnly() const override                   { return true; }
        int getTotalNumCharacters() const override         { return (int) view.characters.size(); }
        juce::Range<int> getSelection() const override     { return view.getSelection(); }
        void setSelection (juce::Range<int> r) override    { view.setSelection (r); }
        int getTextInsertionOffset() const override        { return view.caret; }
        // The text is read-only, so writing it does nothing.
        void setText (const juce::String&) override        {}

        juce::String getText (juce::Range<int> r) const override
        {
            // Ranges from the screen reader are clipped to the text before characters are copied,
            // so an out-of-range request cannot read past the vector.
            const auto whole = juce::Range<int> (0, getTotalNumCharacters());
            return view.charactersOf (whole.clipValue (r.getStart()), whole.clipValue (r.getEnd()));
        }

        juce::RectangleList<int> getTextBounds (juce::Range<int> r) const override
        {
            juce::RectangleList<int> onScreen;

            // boundsOf works in content coordinates, and each rectangle is converted to screen
            // coordinates here.
            for (const auto& area : view.boundsOf (r))
                onScreen.add (view.content->localAreaToGlobal (area));

            return onScreen;
        }

        int getOffsetAtPoint (juce::Point<int> onScreen) const override
        {
            // A point given as nullptr-relative (on the screen) is converted into content
            // coordinates before hit-testing.
            return view.characterAt (view.content->getLocalPoint (nullptr, onScreen).toFloat());
        }

    private:
        WholeTextView& view;
    };

    WholeTextView::WholeTextView (const juce::String& textToShow, const juce::Font& textFont)
        : text (textToShow),
          characters (charactersIn (textToShow)),
          content (std::make_unique<Lines> (*this))
    {
        setScrollBarsShown (true, false);
        setScrollOnDragMode (ScrollOnDragMode::never);   // a drag selects
        setWantsKeyboardFocus (true);
        setViewedComponent (content.get(), false);
        // setFont comes last because it measures the characters. At this point the view has no
        // size yet, so layOut returns without breaking lines.
        setFont (textFont);
    }

    WholeTextView::~WholeTextView()
    {
        // Detaches the content before the members are destroyed, so the viewport base does not
        // keep a component that is already deleted.
        setViewedComponent (nullptr, false);
    }

    void WholeTextView::setFont (const juce::Font& newFont)
    {
        font = newFont;
        float widest = 0.0f;

        forEachLine (characters, [&] (int start, int end)
        {
            // The last position of a line is its full width. The widest unwrapped line sets the
            // ideal width, plus one pixel and the margins on both sides.
            widest = juce::jmax (widest, characterPositions (characters.data() + start, end - start, font).back());
        });

        idealWidth = (int) std::ceil (widest) + 1 + 2 * margin;
        // Resetting the cached width forces breakLines to break the lines again with the new font,
        // even when the width is unchanged.
        laidOutWidth = -1;
        layOut();
    }

    int WholeTextView::getTextHeight() const noexcept
    {
        // For example, 3 lines of a 14.5 px font give ceil(43.5) = 44 px, plus twice the margin.
        return (int) std::ceil ((float) lines.size() * lineHeight()) + 2 * margin;
    }

    juce::Range<int> WholeTextView::getLine (int index) const noexcept
    {
        // An index outside the wrapped lines gives an empty range at 0.
        if (! juce::isPositiveAndBelow (index, (int) lines.size()))
            return {};

        return { lines[(size_t) index].start, lines[(size_t) index].end };
    }

    juce::Range<int> WholeTextView::getSelection() const noexcept
    {
        // The anchor may lie after the caret, as when dragging backwards, so the range is ordered
        // here.
        return { juce::jmin (anchor, caret), juce::jmax (anchor, caret) };
    }

    void WholeTextView::setSelection (juce::Range<int> selected)
    {
        const auto whole = juce::Range<int> (0, (int) characters.size());
        selectFrom (whole.clipValue (selected.getStart()), whole.clipValue (selected.getEnd()));
    }

    juce::String WholeTextView::getSelectedText() const
    {
        const auto selected = getSelection();
        return charactersOf (selected.getStart(), selected.getEnd());
    }

    //==============================================================================
    bool WholeTextView::keyPressed (const juce::KeyPress& key)
    {
        if (key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
        {
            setSelection ({ 0, (int) characters.size() });
            return true;
        }

        if (key == juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)
            || key == juce::KeyPress (juce::KeyPress::insertKey, juce::ModifierKeys::ctrlModifier, 0))
        {
            copySelection();
            return true;
        }

        // The keys that move through a text, also with Control (to the first or the last line).
        const auto modifiers = key.getModifiers().withoutFlags (juce::ModifierKeys::ctrlModifier);

        // Arrow, page, Home and End keys act only when no Shift, Alt or Command is held; Control
        // alone is allowed because it was removed above.
        if (! modifiers.withoutMouseButtons().testFlags (juce::ModifierKeys::allKeyboardModifiers))
        {
            const int y = getViewPositionY();
            const int step = juce::roundToInt (lineHeight());
            // A page is the visible height less one line, so one line stays in view. For example,
            // a 100 px view with 15 px lines moves 85 px. It is never less than one line.
            const int page = juce::jmax (step, getViewHeight() - step);

            if (key.isKeyCode (juce::KeyPress::upKey))            { scrollTo (y - step);  return true; }
            if (key.isKeyCode (juce::KeyPress::downKey))          { scrollTo (y + step);  return true; }
            if (key.isKeyCode (juce::KeyPress::pageUpKey))        { scrollTo (y - page);  return true; }
            if (key.isKeyCode (juce::KeyPress::pageDownKey))      { scrollTo (y + page);  return true; }
            if (key.isKeyCode (juce::KeyPress::homeKey))          { scrollTo (0);         return true; }
            // scrollTo clamps this value to the last full view.
            if (key.isKeyCode (juce::KeyPress::endKey))           { scrollTo (content->getHeight()); return true; }
        }

        return false;
    }

    // Nothing is typed here, so a key going down goes on to the parent, where a box's buttons
    // answer to their keys (Return, Escape).
    bool WholeTextView::keyStateChanged (bool)
    {
        return false;
    }

    void WholeTextView::resized()
    {
        juce::Viewport::resized();
        // The base lays out the viewport first, then the lines are broken again for the new width.
        layOut();
    }

    void WholeTextView::paint (juce::Graphics& g)
    {
        // As a field of an alert window is drawn: its background with a line under it.
        g.fillAll (findColour (juce::TextEditor::backgroundColourId));
        g.setColour (findColour (juce::TextEditor::outlineColourId));
        g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    }

    std::unique_ptr<juce::AccessibilityHandler> WholeTextView::createAccessibilityHandler()
    {
        // The role a read-only text field has, with the same text interface.
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText,
                                                             juce::AccessibilityActions(),
                                                             juce::AccessibilityHandler::Interfaces { std::make_unique<TextReading> (*this) });
    }

    //==============================================================================
    void WholeTextView::layOut()
    {
        // Before the view has its size there is nothing to break the lines to.
        const int width = getWidth() - 2 * margin;

        if (width <= 0 || getHeight() <= 0)
            return;

        breakLines (width);
        // When the lines are too tall for the view, the vertical scroll bar takes width, so the
        // lines are broken again narrower. Without this, text would run under the bar.
        const bool scrolls = getTextHeight() > getHeight();

        if (scrolls)
            breakLines (width - getScrollBarThickness());

        content->setSize (getWidth() - (scrolls ? getScrollBarThickness() : 0), getTextHeight());
    }

    void WholeTextView::breakLines (int width)
    {
        // Breaking is skipped when the width is unchanged, so resizes that only change the height
        // cost nothing.
        if (width == laidOutWidth)
            return;

        laidOutWidth = width;
        lines.clear();

        forEachLine (characters, [&] (int start, int end)
        {
            // Each unwrapped line is split into pieces that are relative to its own start. They
            // are shifted by the start into offsets of the whole text.
            for (const auto piece : lineBreaks (characters.data() + start, end - start, font, (float) width))
                lines.push_back ({ start + piece.getStart(), start + piece.getEnd() });
        });
    }

    float WholeTextView::lineHeight() const noexcept
    {
        return font.getHeight();
    }

    int WholeTextView::lineAt (float y) const noexcept
    {
        // Clamped to the existing lines, so a point above or below the text maps to the first or
        // the last line. For example, with 15 px lines, y = margin + 32 gives floor(32 / 15) = 2.
        const auto line = (int) std::floor ((y - (float) margin) / lineHeight());
        return juce::jlimit (0, juce::jmax (0, (int) lines.size() - 1), line);
    }

    int WholeTextView::characterAt (juce::Point<float> position) const
    {
        if (lines.empty())
            return 0;

        const auto& line = lines[(size_t) lineAt (position.y)];
        const auto x = positionsIn (line);
        const float along = position.x - (float) margin;

        // Returns the boundary nearest to the point: each character is chosen when the point lies
        // left of its midpoint. For example, with positions {0, 8, 16}, along = 5 passes character
        // 0 (midpoint 4) and returns start + 1, since 5 < 12.
        for (int i = 0; i < line.end - line.start; ++i)
            if (along < (x[(size_t) i] + x[(size_t) i + 1]) * 0.5f)
                return line.start + i;

        // A point right of every midpoint puts the caret after the line's last character.
        return line.end;
    }

    juce::RectangleList<int> WholeTextView::boundsOf (juce::Range<int> chosen) const
    {
        // One rectangle per line the characters are shown on.
        juce::RectangleList<int> areas;
        const float height = lineHeight();
        // Lines are in text order, so a binary search finds the first line that does not end
        // before the selection. A line that ends exactly at the start is also found, and it is
        // skipped below because the intersection is empty.
        const auto first = std::partition_point (lines.begin(), lines.end(), [&] (const Line& line)
        {
            return line.end < chosen.getStart();
        });

        for (auto line = first; line != lines.end() && line->start < chosen.getEnd(); ++line)
        {
            const auto onLine = juce::Range<int> (line->start, line->end).getIntersectionWith (chosen);

            if (onLine.isEmpty())
                continue;

            const auto x = positionsIn (*line);
            const auto xOf = [&] (int character) { return (float) margin + x[(size_t) (character - line->start)]; };
            const float top = (float) margin + (float) (line - lines.begin()) * height;
            areas.add (juce::Rectangle<float>::leftTopRightBottom (xOf (onLine.getStart()), top, xOf (onLine.getEnd()), top + height)
                           .getSmallestIntegerContainer());
        }

        return areas;
    }

    juce::Range<int> WholeTextView::wordAround (int character) const
    {
        // The characters around it up to a blank or a line break.
        const int length = (int) characters.size();
        // Both ends start at the clicked boundary and grow outwards. For "ab cd", character 2 (the
        // space) gives start 0 and end 2, the word before it.
        int start = juce::jlimit (0, length, character), end = start;

        while (start > 0 && ! juce::CharacterFunctions::isWhitespace (characters[(size_t) start - 1]))
            --start;

        while (end < length && ! juce::CharacterFunctions::isWhitespace (characters[(size_t) end]))
            ++end;

        return { start, end };
    }

    juce::Range<int> WholeTextView::textLineAround (int character) const
    {
        // The text's own line, however many lines it is shown in, without its line break.
        const int length = (int) characters.size();
        // For example, in "ab\ncd", character 4 gives start 3 and end 5.
        int start = juce::jlimit (0, length, character), end = start;

        while (start > 0 && ! isLineBreak (characters[(size_t) start - 1]))
            --start;

        while (end < length && ! isLineBreak (characters[(size_t) end]))
            ++end;

        return { start, end };
    }

    juce::String WholeTextView::charactersOf (int start, int end) const
    {
        return stringOfCharacters (characters.data() + start, end - start);
    }

    std::vector<float> WholeTextView::positionsIn (const Line& line) const
    {
        return characterPositions (characters.data() + line.start, line.end - line.start, font);
    }

    int WholeTextView::endOfLine (int lineIndex) const noexcept
    {
        // The next line's start, not this line's end, so the break, or any blanks dropped where a
        // long line wrapped, count as part of this line when it is painted selected.
        return lineIndex + 1 < (int) lines.size() ? lines[(size_t) lineIndex + 1].start : (int) characters.size();
    }

    void WholeTextView::paintLines (juce::Graphics& g, juce::Rectangle<int> area) const
    {
        if (lines.empty())
            return;

        const float height = lineHeight();
        const auto selected = getSelection();
        g.setFont (font);

        for (int i = lineAt ((float) area.getY()), last = lineAt ((float) area.getBottom()); i <= last; ++i)
        {
            const auto& line = lines[(size_t) i];
            const float top = (float) margin + (float) i * height;
            // The line is intersected up to endOfLine, so a selection that covers the break is
            // seen on this line as well.
            const auto chosen = juce::Range<int> (line.start, endOfLine (i)).getIntersectionWith (selected);

            if (! chosen.isEmpty())
            {
                const auto x = positionsIn (line);
                const auto xOf = [&] (int character)
                {
                    // Offsets past the line's last shown character are clamped to its end, since
                    // positions only cover the shown characters.
                    return (float) margin + x[(size_t) (juce::jmin (character, line.end) - line.start)];
                };

                // A selection that runs on past the line's last character takes the break too.
                const float right = xOf (chosen.getEnd()) + (chosen.getEnd() > line.end ? font.getStringWidthFloat (" ") : 0.0f);
                g.setColour (findColour (juce::TextEditor::highlightColourId));
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (chosen.getStart()), top, right, top + height));
            }

            g.setColour (findColour (juce::TextEditor::textColourId));
            // Text is drawn on its baseline, the font's ascent below the top of the line.
            g.drawSingleLineText (charactersOf (line.start, line.end), margin, juce::roundToInt (top + font.getAscent()));
        }
    }

    void WholeTextView::scrollTo (int y)
    {
        // Clamped between 0 and the content height less the view height, so End and the page keys
        // stop at the last full view.
        setViewPosition (getViewPositionX(), juce::jlimit (0, juce::jmax (0, content->getHeight() - getViewHeight()), y));
    }

    void WholeTextView::selectFrom (int anchorCharacter, int caretCharacter)
    {
        const auto before = getSelection();
        const int caretBefore = caret;
        anchor = anchorCharacter;
        caret = caretCharacter;
        // The content is repainted on every call, even a repeated click. The screen reader is told
        // only when the selection or the caret really moved.
        content->repaint();

        if (getSelection() != before || caret != caretBefore)
            if (auto* handler = getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::textSelectionChanged);
    }

    void WholeTextView::copySelection() const
    {
        // An empty selection leaves the clipboard as it was.
        if (! getSelection().isEmpty())
            juce::SystemClipboard::copyTextToClipboard (getSelectedText());
    }

    void WholeTextView::showMenu()
    {
        enum { copyItem = 1, selectAllItem };
        juce::PopupMenu menu;
        menu.addItem (copyItem, "Copy", ! getSelection().isEmpty());
        menu.addItem (selectAllItem, "Select All");

        // The menu answers later, so the view is held through a SafePointer. If the view is
        // deleted while the menu is open, the choice is dropped.
        menu.showMenuAsync (juce::PopupMenu::Options(), [safeView = juce::Component::SafePointer<WholeTextView> (this)] (int chosen)
        {
            if (safeView == nullptr)
                return;

            if (chosen == copyItem)
                safeView->copySelection();
            else if (chosen == selectAllItem)
                safeView->setSelection ({ 0, (int) safeView->characters.size() });
        });
    }
}
