#include "ui/WholeTextView.h"

#include "ui/OnAScreenOfItsOwn.h"
#include "ui/PointerGestures.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    std::vector<juce::juce_wchar> charactersOf (const juce::String& text)
    {
        std::vector<juce::juce_wchar> characters;

        for (auto c = text.getCharPointer(); ! c.isEmpty();)
            characters.push_back (c.getAndAdvance());

        return characters;
    }

    juce::String charactersIn (const std::vector<juce::juce_wchar>& characters, juce::Range<int> range)
    {
        return juce::String (juce::CharPointer_UTF32 (characters.data() + range.getStart()), (size_t) range.getLength());
    }

    bool isBreak (juce::juce_wchar c)
    {
        return c == ' ' || c == '\r' || c == '\n';
    }

    /** A path of exactly `length` characters without a space, as a project names a take. */
    juce::String pathAtTheLimit (int take, int length)
    {
        const auto path = "/media/composer/Backup/" + juce::String::repeatedString ("Film_score_reel_", length / 16 + 1)
                        + "Take_" + juce::String (take).paddedLeft ('0', 4) + ".wav";
        return "/media" + path.substring (path.length() - length + 6);
    }

    struct Case
    {
        const char* label;
        juce::String text;
    };

    std::vector<Case> cases()
    {
        const auto beyondTheBasicPlane = juce::String::charToString (0x1F3BB) + juce::String::charToString (0x1D11E)
                                       + juce::String::charToString (0x20BB7);
        juce::StringArray paths;

        for (int take = 0; take < 2048; ++take)
            paths.add (pathAtTheLimit (take, 240));

        return {
            { "a sentence", "The project was not saved: the disk is full." },
            { "line ends of a text report, an empty line, a break at the end", "Gain  -3.00 dB\r\n\r\nPeak  -1.00 dB\r\n" },
            { "a sentence wider than the view", juce::String::repeatedString ("brass and strings, ", 80) },
            { "characters beyond the Basic Multilingual Plane, in words and in one unbroken run",
              "Viola " + beyondTheBasicPlane + " part:\n" + juce::String::repeatedString ("Take" + beyondTheBasicPlane, 400) },
            { "one line of 40,000 characters",
              juce::String::repeatedString ("Take_0123456789", 40000 / 15 + 1).substring (0, 40000) },
            { "2048 paths at the 240-character limit", paths.joinIntoString ("\n") },
        };
    }

    // Whatever its length, every character of the text is on one of the view's lines, in order,
    // and each line is no wider than the view: between two lines lie only the spaces a break
    // took and the text's own line breaks, and each of those starts a new line. Selected whole,
    // the text comes back as it was given.
    TEST (WholeTextView, EveryCharacterIsOnALineNoWiderThanTheView)
    {
        const juce::Font font (15.0f);

        for (const auto& c : cases())
        {
            SCOPED_TRACE (c.label);
            WholeTextView view (c.text, font);
            EXPECT_EQ (view.getNumLines(), 0) << "nothing is laid out before the view has its size";
            view.setSize (600, 300);

            const auto characters = charactersOf (c.text);
            const int length = (int) characters.size();
            const float room = (float) (view.getMaximumVisibleWidth() - 2 * WholeTextView::margin);
            const int textLines = (int) std::count (characters.begin(), characters.end(), '\n') + 1;
            ASSERT_GE (view.getNumLines(), textLines);

            int shownUpTo = 0, tooWide = 0, lostBetween = 0;

            for (int i = 0; i < view.getNumLines(); ++i)
            {
                const auto line = view.getLine (i);
                ASSERT_GE (line.getStart(), shownUpTo) << "line " << i;

                for (int k = shownUpTo; k < line.getStart(); ++k)
                    lostBetween += isBreak (characters[(size_t) k]) ? 0 : 1;

                const auto shown = charactersIn (characters, line);
                tooWide += font.getStringWidthFloat (shown) > room ? 1 : 0;
                EXPECT_FALSE (shown.containsAnyOf ("\r\n")) << "line " << i;
                shownUpTo = line.getEnd();
            }

            for (int k = shownUpTo; k < length; ++k)
                lostBetween += isBreak (characters[(size_t) k]) ? 0 : 1;

            EXPECT_EQ (lostBetween, 0) << "characters on no line";
            EXPECT_EQ (tooWide, 0) << "lines wider than the view";
            EXPECT_EQ (view.getText(), c.text);

            view.setSelection ({ 0, length });
            EXPECT_EQ (view.getSelectedText(), c.text);
            EXPECT_TRUE (view.getViewedComponent()->getHeight() <= view.getHeight() || view.isVerticalScrollBarShown())
                << "a text taller than the view scrolls";
        }
    }

    // A drag selects the characters under it, Control+A all of them and Control+C copies the
    // selection as it stands in the text; the keys the view does not use go on to its parent.
    TEST (WholeTextView, TheMouseAndTheKeysSelectAndCopyTheTextAsItWasGiven)
    {
        // The copy goes on the display's clipboard, which another test's copy would take over.
        testsupport::onAScreenOfItsOwn ([]
        {
            testsupport::ScopedAppLookAndFeel look;
            const auto star = juce::String::charToString (0x1F3BB);
            const juce::String text = "First line " + star + " here\r\nSecond line\nThird line, the last";
            WholeTextView view (text, juce::Font (15.0f));
            view.setBounds (0, 0, 400, 200);
            view.setVisible (true);
            view.addToDesktop (0);

            // From the first character of the first line to the far right of the second.
            const int lineHeight = juce::roundToInt (view.getFont().getHeight());
            const juce::Point<int> firstCharacter (WholeTextView::margin + 1, WholeTextView::margin + lineHeight / 2);
            testsupport::PointerGestures::dragAt (view, firstCharacter, { 390, WholeTextView::margin + lineHeight * 3 / 2 });
            EXPECT_EQ (view.getSelectedText(), "First line " + star + " here\r\nSecond line");

            EXPECT_TRUE (view.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
            EXPECT_EQ (view.getSelectedText(), text);
            EXPECT_TRUE (view.keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
            EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);

            for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey),
                                     juce::KeyPress (juce::KeyPress::tabKey),
                                     juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0),
                                     juce::KeyPress ('x') })
                EXPECT_FALSE (view.keyPressed (key)) << key.getTextDescription();

            EXPECT_FALSE (view.keyStateChanged (true)) << "a key going down reaches the parent's buttons";
            view.removeFromDesktop();
        });
    }

    /** A view on the desktop, where the framework gives it an accessibility handler. */
    struct ShownView
    {
        ShownView (const juce::String& text, juce::Rectangle<int> bounds) : view (text, juce::Font (15.0f))
        {
            view.setBounds (bounds);
            view.setVisible (true);
            view.addToDesktop (0);
        }

        ~ShownView()   { view.removeFromDesktop(); }

        juce::Point<int> pointOnLine (int shownLine, int x) const
        {
            return { x, WholeTextView::margin + juce::roundToInt (view.getFont().getHeight() * ((float) shownLine + 0.5f)) };
        }

        testsupport::ScopedAppLookAndFeel look;
        WholeTextView view;
    };

    // Two clicks choose the word under the pointer; three choose the text's own line, from one
    // line break to the next, however many lines of the view it is shown in.
    TEST (WholeTextView, ADoubleClickSelectsAWordAndATripleClickTheTextsLine)
    {
        const juce::String longLine = juce::String::repeatedString ("brass and strings, ", 40).trimEnd();
        ShownView shown ("First line here\r\n" + longLine + "\nThe last line", { 0, 0, 400, 300 });
        auto& view = shown.view;
        ASSERT_GT (view.getNumLines(), 4) << "the long line is shown in several lines";

        struct Clicks
        {
            const char* label;
            int shownLine, x, count;
            juce::String expected;
        };

        const int xOfHere = WholeTextView::margin + juce::roundToInt (view.getFont().getStringWidthFloat ("First line h"));

        for (const auto& c : { Clicks { "a double click on the first line", 0, xOfHere, 2, "here" },
                               Clicks { "a triple click on the first line", 0, xOfHere, 3, "First line here" },
                               Clicks { "a triple click on the long line's second shown line", 2, 20, 3, longLine },
                               Clicks { "a triple click on the last line", view.getNumLines() - 1, 20, 3, "The last line" } })
        {
            SCOPED_TRACE (c.label);
            view.setSelection ({});
            testsupport::PointerGestures::clicksAt (view, shown.pointOnLine (c.shownLine, c.x), c.count);
            EXPECT_EQ (view.getSelectedText(), c.expected);
            juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 50);   // the next clicks count from one
        }
    }

    // A screen reader gets the whole text, the selection and the caret, in characters of the
    // text (a character beyond the Basic Multilingual Plane is one), can set the selection, and
    // learns where characters are on the screen and which character lies at a point.
    TEST (WholeTextView, AScreenReaderReadsTheTextTheSelectionAndTheCaret)
    {
        const auto star = juce::String::charToString (0x1F3BB);
        const juce::String text = "Viola " + star + " part\r\n" + juce::String::repeatedString ("second take, ", 60) + "\nend";
        ShownView shown (text, { 100, 100, 400, 200 });
        auto& view = shown.view;

        auto* handler = view.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
        auto* reading = handler->getTextInterface();
        ASSERT_NE (reading, nullptr) << "the text is given through the text interface";

        EXPECT_TRUE (reading->isReadOnly());
        EXPECT_FALSE (reading->isDisplayingProtectedText());
        EXPECT_EQ (reading->getTotalNumCharacters(), text.length());
        EXPECT_EQ (reading->getAllText(), text);
        EXPECT_EQ (reading->getText ({ 6, 12 }), star + " part");
        EXPECT_EQ (reading->getText ({ text.length() - 3, text.length() + 10 }), "end") << "a range past the end stops at it";
        reading->setText ("changed");
        EXPECT_EQ (view.getText(), text) << "the text cannot be changed";

        // The mouse's selection and caret, as the reader sees them.
        testsupport::PointerGestures::dragAt (view, shown.pointOnLine (0, WholeTextView::margin + 1), shown.pointOnLine (0, 390));
        EXPECT_EQ (reading->getSelection(), juce::Range<int> (0, 12));
        EXPECT_EQ (reading->getTextInsertionOffset(), 12);
        testsupport::PointerGestures::clickAt (view, shown.pointOnLine (1, WholeTextView::margin + 1));
        EXPECT_EQ (reading->getSelection(), juce::Range<int> (14, 14)) << "a click leaves an empty selection at the caret";
        EXPECT_EQ (reading->getTextInsertionOffset(), 14);

        // The reader's selection, as the view sees it.
        reading->setSelection ({ 6, 12 });
        EXPECT_EQ (view.getSelectedText(), star + " part");
        reading->setSelection ({ text.length() - 3, text.length() + 100 });
        EXPECT_EQ (view.getSelectedText(), "end");

        // Where the characters are: each, scrolled to, on the screen inside the view, and the
        // character at the left of its own bounds is itself (as a field answers, the nearest
        // caret place).
        const auto viewOnScreen = view.getScreenBounds();

        for (const int character : { 0, 6, 14, 200, text.length() - 1 })
        {
            SCOPED_TRACE (character);
            const auto before = reading->getTextBounds ({ character, character + 1 });
            ASSERT_EQ (before.getNumRectangles(), 1);
            view.setViewPosition (0, before.getRectangle (0).getY() - view.getViewedComponent()->getScreenY() - WholeTextView::margin);

            const auto box = reading->getTextBounds ({ character, character + 1 }).getRectangle (0);
            EXPECT_GT (box.getWidth(), 0);
            EXPECT_GT (box.getHeight(), 0);
            EXPECT_TRUE (viewOnScreen.contains (box)) << "scrolled to, the character is inside the view";
            EXPECT_EQ (reading->getOffsetAtPoint ({ box.getX() + 1, box.getCentreY() }), character);
        }

        const auto wrapped = reading->getTextBounds ({ 10, 200 });
        EXPECT_GT (wrapped.getNumRectangles(), 2) << "a range over several lines has a rectangle on each";
    }
}
}
