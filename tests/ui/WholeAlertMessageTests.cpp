#include "ui/WholeAlertMessage.h"

#include "ui/AlertReading.h"
#include "ui/LookAndFeel.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    using testsupport::messageAreaOf;
    using testsupport::readableMessage;
    using testsupport::sameUpToLineBreaks;

    constexpr int parentWidth = 1100, parentHeight = 720;

    /** A path of about `length` characters without a space in it. */
    juce::String longPath (int index, int length)
    {
        auto path = "/home/composer/Music/" + juce::String::repeatedString ("Film_score_reel_", length / 16) + "Take_"
                  + juce::String (index).paddedLeft ('0', 3) + ".wav";
        return path.substring (path.length() - length);
    }

    juce::String joined (int count, const std::function<juce::String (int)>& line)
    {
        juce::StringArray lines;

        for (int i = 0; i < count; ++i)
            lines.add (line (i));

        return lines.joinIntoString ("\n");
    }

    /** Lines a little narrower than the text beside the icon of a box in the parent, without
        a space for the box to break them at: exactly `length` characters. */
    juce::String fullLines (int length)
    {
        const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
        const float width = 0.97f * (float) ((int) (parentWidth * 0.7f) - AppLookAndFeel::alertIconColumn - 40);
        juce::String text, line;

        for (int word = 0; text.length() + line.length() < length; ++word)
        {
            const auto next = "take" + juce::String (word);

            if (font.getStringWidthFloat (line + "_" + next) > width)
            {
                text << line << "\n";
                line = next;
            }
            else
            {
                line << (line.isEmpty() ? "" : "_") << next;
            }
        }

        return (text + line).substring (0, length);
    }

    enum class Shown { inItsText, inTheArea, eitherWay };

    struct Case
    {
        const char* label;
        juce::String message;
        Shown inMessageBox, inPrompt;
    };

    std::vector<Case> cases()
    {
        return {
            { "one line", "The project was not saved: the disk is full.", Shown::inItsText, Shown::inItsText },
            { "many short lines", joined (20, [] (int i) { return "Take " + juce::String (i) + ".wav: Not a readable audio file."; }),
              Shown::inItsText, Shown::inItsText },
            { "long paths without spaces", joined (4, [] (int i) { return longPath (i, 300); }),
              Shown::inItsText, Shown::inItsText },
            // With the prompt's field, as tall as the framework's box goes.
            { "2048 characters that need no breaks", fullLines (2048), Shown::inItsText, Shown::eitherWay },
            { "2049 characters", fullLines (2049), Shown::inTheArea, Shown::inTheArea },
            { "2045 characters that the breaks take past 2048",
              joined (5, [] (int i) { return longPath (i, i == 4 ? 409 : 408); }), Shown::inTheArea, Shown::inTheArea },
            { "far past 2048: forty 186-character paths", joined (40, [] (int i) { return longPath (i, 186); }),
              Shown::inTheArea, Shown::inTheArea },
            { "short, but more lines than 720 px hold", joined (60, [] (int i) { return "Take " + juce::String (i) + ".wav"; }),
              Shown::inTheArea, Shown::inTheArea },
        };
    }

    /** The box as the application makes it: a message box with an icon and one button, or a
        prompt without an icon with a field and two buttons, inside a parent of 1100 x 720. */
    struct Box
    {
        const char* label;
        juce::MessageBoxIconType icon;
        bool withField;
    };

    /** The box, given its message, in a parent of 1100 x 720. */
    struct BoxInParent
    {
        BoxInParent (const Box& box, const juce::String& message)
            : window ("Some takes were left out of the list", {}, box.icon)
        {
            parent.setBounds (0, 0, parentWidth, parentHeight);
            parent.addChildComponent (window);

            if (box.withField)
                window.addTextEditor ("name", "Brass", "Name");

            window.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

            if (box.withField)
                window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

            setWholeMessage (window, message);
        }

        juce::Component parent;
        juce::AlertWindow window;
    };

    /** Every part of the box inside it, the box inside its parent: the area (when there is
        one) under the title and beside the icon, the field under the area, the buttons under
        both. */
    void expectEverythingInside (const juce::Component& parent, juce::AlertWindow& window)
    {
        EXPECT_TRUE (parent.getLocalBounds().contains (window.getBounds())) << window.getBounds().toString();

        juce::Array<juce::Component*> buttons;

        for (auto* child : window.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                buttons.add (child);

        ASSERT_FALSE (buttons.isEmpty());
        auto* field = window.getTextEditor ("name");
        auto* area = messageAreaOf (window);

        for (auto* part : buttons)
            EXPECT_TRUE (window.getLocalBounds().contains (part->getBounds())) << part->getBounds().toString();

        if (field != nullptr)
        {
            EXPECT_TRUE (window.getLocalBounds().contains (field->getBounds())) << field->getBounds().toString();
            EXPECT_LE (field->getBottom(), buttons[0]->getY());
        }

        if (area == nullptr)
            return;

        EXPECT_TRUE (window.getLocalBounds().contains (area->getBounds())) << area->getBounds().toString();
        EXPECT_GE (area->getY(), 40);

        if (window.getAlertType() != juce::MessageBoxIconType::NoIcon)
        {
            EXPECT_GE (area->getX(), AppLookAndFeel::alertIconColumn);
        }

        // A field's label sits 14 px above it.
        EXPECT_LE (area->getBottom(), field != nullptr ? field->getY() - 14 : buttons[0]->getY())
            << "area " << area->getBounds().toString();
    }

    // Whatever its length, the text the box is given can be read whole, in the box's own text
    // or unchanged in the scrolling area, and the box with its field and buttons fits its
    // parent, also once a new look has laid the window out again.
    TEST (WholeAlertMessage, EveryCharacterCanBeReadAndTheBoxFitsItsParent)
    {
        testsupport::ScopedAppLookAndFeel look;

        for (const Box box : { Box { "message box", juce::MessageBoxIconType::WarningIcon, false },
                               Box { "prompt", juce::MessageBoxIconType::NoIcon, true } })
        {
            for (const auto& c : cases())
            {
                SCOPED_TRACE (juce::String (box.label) + ", " + c.label);

                BoxInParent made (box, c.message);
                auto& parent = made.parent;
                auto& window = made.window;

                const auto readable = readableMessage (window);
                auto* area = messageAreaOf (window);

                if (const auto expected = box.withField ? c.inPrompt : c.inMessageBox; expected != Shown::eitherWay)
                {
                    EXPECT_EQ (area != nullptr, expected == Shown::inTheArea);
                }

                if (area != nullptr)
                {
                    EXPECT_EQ (readable, c.message) << "the area shows the text unchanged";
                    EXPECT_TRUE (area->getWantsKeyboardFocus()) << "the text can be scrolled from the keyboard";
                }
                else
                {
                    EXPECT_TRUE (sameUpToLineBreaks (c.message, readable)) << readable;
                }

                expectEverythingInside (parent, window);

                AppLookAndFeel another;
                window.setLookAndFeel (&another);
                SCOPED_TRACE ("laid out again");
                expectEverythingInside (parent, window);
                window.setLookAndFeel (nullptr);
            }
        }
    }

    // A few sentences the framework lays out within the box beside the icon reach it as they
    // are: a line break put in first would be broken again at the framework's own, narrower
    // width, leaving a ragged paragraph of short and long lines.
    TEST (WholeAlertMessage, SentencesTheBoxHoldsAreLeftToItsOwnLayout)
    {
        testsupport::ScopedAppLookAndFeel look;

        const juce::String messages[] = {
            "That name is too long for this system: with its extension it takes 295 bytes, 40 more than the "
            "255 a file name can hold.",
            "The folder '/media/composer/Session drive/1M01' on the way to a listed take cannot be read, so "
            "whether that take already uses the name 'Take 3.wav' cannot be told. Try again once the folder can be read.",
        };

        for (const auto& message : messages)
        {
            SCOPED_TRACE (message.substring (0, 40));
            BoxInParent made ({ "message box", juce::MessageBoxIconType::WarningIcon, false }, message);

            EXPECT_EQ (messageAreaOf (made.window), nullptr);
            EXPECT_EQ (readableMessage (made.window), message) << "no line break is put in";
            expectEverythingInside (made.parent, made.window);
        }
    }

    // The box is as wide as its text needs, no narrower than the framework makes a box for its
    // title and buttons and no wider than it allows: a list of short names gets a narrow box
    // with every name on a line of its own, long paths the widest box.
    TEST (WholeAlertMessage, TheBoxIsAsWideAsItsTextNeeds)
    {
        testsupport::ScopedAppLookAndFeel look;
        const int widest = (int) (parentWidth * 0.7f);

        const struct
        {
            const char* label;
            juce::String message;
            bool takesTheWidestBox;
        } cases[] = {
            { "sixty short names", joined (60, [] (int i) { return "Take " + juce::String (i + 1) + ".wav"; }), false },
            { "forty long paths", joined (40, [] (int i) { return longPath (i, 186); }), true },
        };

        for (const auto& c : cases)
        {
            for (const Box box : { Box { "message box", juce::MessageBoxIconType::InfoIcon, false },
                                   Box { "prompt", juce::MessageBoxIconType::NoIcon, true } })
            {
                SCOPED_TRACE (juce::String (c.label) + ", " + box.label);
                BoxInParent made (box, c.message);
                auto& window = made.window;
                auto* area = messageAreaOf (window);
                ASSERT_NE (area, nullptr);

                if (c.takesTheWidestBox)
                {
                    EXPECT_EQ (window.getWidth(), widest);
                }
                else
                {
                    EXPECT_LT (window.getWidth(), parentWidth * 0.4f);
                    EXPECT_GE (window.getWidth(), 350) << "no narrower than the framework's box";
                    EXPECT_EQ (area->getNumLines(), 60) << "no name is broken";
                    EXPECT_TRUE (area->isVerticalScrollBarShown());
                }

                expectEverythingInside (made.parent, window);
            }
        }
    }
}
}
