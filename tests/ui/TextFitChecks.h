#pragma once

#include "ui/TextFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace korvid::ui::testsupport
{
    /** Calls `visit` for every component below `root` that is visible as far up as `root`
        (whether or not `root` itself is shown). */
    inline void forEachVisibleBelow (juce::Component& root, const std::function<void (juce::Component&)>& visit)
    {
        for (auto* child : root.getChildren())
        {
            if (! child->isVisible())
                continue;

            visit (*child);
            forEachVisibleBelow (*child, visit);
        }
    }

    /** Every choice of the combo box that it cannot show whole, as JUCE draws the box's
        text: the label's font, the area inside its border, and the lines that area has room
        for. Each entry names the choice and the box's size. */
    inline juce::StringArray choicesCutIn (juce::ComboBox& box)
    {
        juce::StringArray cut;

        for (auto* child : box.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
                const auto font = label->getFont();
                const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

                for (int i = 0; i < box.getNumItems(); ++i)
                    if (! fitsWhole (box.getItemText (i), font, (float) area.getWidth(), lines))
                        cut.add ("\"" + box.getItemText (i) + "\" in a box " + juce::String (box.getWidth())
                                 + " x " + juce::String (box.getHeight()));
            }
        }

        return cut;
    }

    /** Every choice of every visible combo box below `root` that its box cannot show whole. */
    inline juce::StringArray choicesCutBelow (juce::Component& root)
    {
        juce::StringArray cut;

        forEachVisibleBelow (root, [&] (juce::Component& c)
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->getWidth() > 0)
                cut.addArray (choicesCutIn (*box));
        });

        return cut;
    }

    /** Whether the label shows its text whole, as JUCE draws it: the label's font, the area
        inside its border, and the lines that area has room for. */
    inline bool labelShowsWhole (juce::Label& label)
    {
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const auto font = label.getLookAndFeel().getLabelFont (label);
        const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
        return label.isVisible() && fitsWhole (label.getText(), font, (float) area.getWidth(), lines);
    }

    /** Whether the button shows its text whole on one line, between the margins JUCE's
        look and feel keeps at each side of a button's text. */
    inline bool buttonShowsWhole (juce::TextButton& button)
    {
        const auto font = button.getLookAndFeel().getTextButtonFont (button, button.getHeight());
        const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
        const int margin = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f), 2 + cornerSize / 2);
        return fitsWhole (button.getButtonText(), font, (float) (button.getWidth() - 2 * margin), 1);
    }

    /** Every visible one-line text field below `root` whose text (its caret) does not sit in
        the middle of its box, give or take a pixel. */
    inline juce::StringArray fieldsOffCentreBelow (juce::Component& root)
    {
        juce::StringArray offCentre;

        forEachVisibleBelow (root, [&] (juce::Component& c)
        {
            auto* field = dynamic_cast<juce::TextEditor*> (&c);

            if (field == nullptr || field->isMultiLine() || field->getHeight() < 20)
                return;

            const auto caret = field->getCaretRectangle().toFloat();

            if (std::abs (caret.getCentreY() - (float) field->getHeight() / 2.0f) > 1.5f)
                offCentre.add ("a field " + field->getBounds().toString() + " with its caret at " + caret.toString());
        });

        return offCentre;
    }
}

namespace korvid::ui::testsupport
{
    /** Whether `text` comes out without a character cut off when a label, a button or a
        toggle draws it in `font` inside an area of this width and room for `lines` lines:
        as JUCE draws it, squeezed at most to its usual least width first. */
    inline bool showsUncut (const juce::String& text, const juce::Font& font, float width, int lines)
    {
        if (text.trim().isEmpty())
            return true;

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, 0.0f, 0.0f, width, font.getHeight() * (float) lines,
                              juce::Justification::centredLeft, lines, 0.0f);
        int drawn = 0;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            if (glyphs.getGlyph (i).getRight() > width + 0.5f)
                return false;

            drawn += glyphs.getGlyph (i).isWhitespace() ? 0 : 1;
        }

        return drawn == text.removeCharacters (" \t\r\n").length();
    }

    /** Every visible control below `root` that is not whole: outside its parent (and so
        cut), of no size, or cutting its text (a button's, a toggle's or a label's) where the
        look and feel draws it. What a viewport scrolls is its own and is not looked into,
        nor are the labels inside combo boxes (choicesCutBelow looks at those). Each entry
        names the control, where it is and in what. */
    inline juce::StringArray controlsCutBelow (juce::Component& root)
    {
        juce::StringArray cut;

        const auto textCut = [] (juce::Component& c, juce::Component& parent) -> juce::String
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (&c))
            {
                // As JUCE's look and feel draws it: margins at the sides, up to two lines.
                const auto font = button->getLookAndFeel().getTextButtonFont (*button, button->getHeight());
                const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
                const int margin = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f), 2 + cornerSize / 2);
                const int yIndent = juce::jmin (4, button->proportionOfHeight (0.3f));
                const int lines = juce::jlimit (1, 2, (int) ((float) (button->getHeight() - 2 * yIndent) / font.getHeight()));
                return showsUncut (button->getButtonText(), font, (float) (button->getWidth() - 2 * margin), lines)
                           ? juce::String() : button->getButtonText();
            }

            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
            {
                // A font up to 15 high, the tick and a gap on the left, as many lines as fit.
                const float fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
                const juce::Font font (fontSize);
                const float width = (float) (toggle->getWidth() - juce::roundToInt (fontSize * 1.1f) - 10 - 2);
                const int lines = juce::jmax (1, (int) ((float) toggle->getHeight() / font.getHeight()));
                return showsUncut (toggle->getButtonText(), font, width, lines) ? juce::String() : toggle->getButtonText();
            }

            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && dynamic_cast<juce::ComboBox*> (&parent) == nullptr)
            {
                const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
                const auto font = label->getLookAndFeel().getLabelFont (*label);
                const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
                return showsUncut (label->getText(), font, (float) area.getWidth(), lines) ? juce::String() : label->getText();
            }

            return {};
        };

        std::function<void (juce::Component&, const juce::String&)> visit = [&] (juce::Component& parent, const juce::String& path)
        {
            for (auto* child : parent.getChildren())
            {
                if (! child->isVisible())
                    continue;

                const auto name = path + "/" + (child->getName().isNotEmpty() ? child->getName()
                                                                                : juce::String (typeid (*child).name()));
                const auto where = " at " + child->getBounds().toString() + " in " + parent.getLocalBounds().toString();

                if (child->getBounds().isEmpty())
                    cut.add (name + " has no size" + where);
                else if (! parent.getLocalBounds().contains (child->getBounds()))
                    cut.add (name + " reaches outside its parent" + where);
                else if (const auto text = textCut (*child, parent); text.isNotEmpty())
                    cut.add (name + " cuts its text \"" + text + "\"" + where);

                // A viewport: its view and scroll bars, not what it scrolls.
                if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                {
                    for (auto* part : viewport->getChildren())
                        if (part->isVisible() && ! part->getBounds().isEmpty()
                            && ! viewport->getLocalBounds().contains (part->getBounds()))
                            cut.add (name + " has a part outside it");

                    continue;
                }

                visit (*child, name);
            }
        };

        visit (root, root.getName());
        return cut;
    }
}
