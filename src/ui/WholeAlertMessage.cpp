#include "ui/WholeAlertMessage.h"

#include "ui/AlertText.h"
#include "ui/LookAndFeel.h"
#include "ui/WholeTextView.h"

#include <cmath>
#include <memory>

namespace korvid::ui
{
    namespace
    {
        // The framework's alert window (AlertWindow::setMessage and updateLayout): the characters
        // of a message it keeps, its widest box as a share of its parent's width, the space above
        // its title, the height it gives each field, the room it keeps above its buttons and off
        // its parent's height, and the space between its parts. It puts its buttons at 95 % of
        // its height, so they clear the last line only while that 5 % stays within the room
        // kept for them.
        constexpr int keptCharacters = 2048;
        constexpr float widestShare = 0.7f;
        constexpr int spaceAboveTitle = 16 + 24;
        constexpr int fieldHeight = 50;
        constexpr int roomAboveButtons = 20;
        constexpr int parentHeightLeftFree = 50;
        constexpr int spaceBetweenParts = 10;
        constexpr int tallestWithButtonsClear = (roomAboveButtons + spaceBetweenParts) * 20;

        // The margins of a text as wide as the box allows, and of the scrolling area.
        constexpr int textMargins = 40;
        constexpr int edge = 20;
        constexpr int gapAboveButtons = 16;
        constexpr int fewestLinesShown = 3;

        bool hasIcon (const juce::AlertWindow& window)
        {
            return window.getAlertType() != juce::MessageBoxIconType::NoIcon;
        }

        int widestBox (const juce::AlertWindow& window)
        {
            return (int) ((float) window.getParentWidth() * widestShare);
        }

        juce::Font messageFont (const juce::AlertWindow& window)
        {
            return window.getLookAndFeel().getAlertWindowMessageFont();
        }

        /** The title and the text as the framework's box lays them out. */
        juce::TextLayout laidOut (const juce::AlertWindow& window, const juce::String& text)
        {
            auto& lookAndFeel = window.getLookAndFeel();
            const auto font = messageFont (window);
            const auto widest = juce::jmax (font.getStringWidth (text), font.getStringWidth (window.getName()));
            const auto side = (int) std::sqrt (font.getHeight() * (float) widest);

            juce::AttributedString attributed;
            attributed.append (window.getName(), lookAndFeel.getAlertWindowTitleFont());

            if (text.isNotEmpty())
                attributed.append ("\n\n" + text, font);

            attributed.setJustification (hasIcon (window) ? juce::Justification::topLeft : juce::Justification::centredTop);

            juce::TextLayout layout;
            layout.createLayoutWithBalancedLineLengths (attributed, (float) juce::jmin (300 + side * 2, widestBox (window)));
            return layout;
        }

        int laidOutHeight (const juce::AlertWindow& window, const juce::String& text)
        {
            return (int) laidOut (window, text).getHeight();
        }

        /** The message with the line breaks the framework's box needs to show every line whole. */
        juce::String withLineBreaks (const juce::AlertWindow& window, const juce::String& message)
        {
            // The framework wraps to its widest box and only then adds the icon's column, so a
            // long line ran past the box's right edge: broken to the width left beside the icon,
            // the box takes its lines whole.
            if (hasIcon (window))
            {
                const auto room = (float) (widestBox (window) - AppLookAndFeel::alertIconColumn - textMargins);

                // A text the framework lays out within that room is left to it: lines broken here
                // first would be broken again at its own narrower, balanced width, raggedly.
                if (laidOut (window, message).getWidth() <= room)
                    return message;

                return wrapToWidth (message, messageFont (window), room);
            }

            // Centred text the box breaks at its spaces itself; a word wider than the box would
            // run past both of its edges.
            return breakLongWords (message, messageFont (window), (float) (widestBox (window) - textMargins));
        }

        /** The window's parts other than its text and its buttons: its fields. */
        juce::Array<juce::Component*> fieldsOf (juce::AlertWindow& window, const juce::Component* area)
        {
            juce::Array<juce::Component*> fields;

            for (auto* child : window.getChildren())
                if (child != area && dynamic_cast<juce::Button*> (child) == nullptr
                    && dynamic_cast<juce::Label*> (child) == nullptr)   // the label that reads the text aloud
                    fields.add (child);

            return fields;
        }

        int buttonHeight (juce::AlertWindow& window)
        {
            return window.getNumButtons() > 0 ? window.getLookAndFeel().getAlertWindowButtonHeight() : 0;
        }

        /** The narrowest box the framework makes for the title and the buttons. */
        int narrowestBox (juce::AlertWindow& window)
        {
            constexpr int narrowest = 350, titleMargins = 40, buttonsMargins = 40, spaceBetweenButtons = 16;
            int buttonsWidth = buttonsMargins;

            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    buttonsWidth += spaceBetweenButtons + button->getWidth();

            const int titleWidth = (int) laidOut (window, {}).getWidth() + (hasIcon (window) ? AppLookAndFeel::alertIconColumn : 0)
                                 + titleMargins;
            return juce::jmax (narrowest, titleWidth, buttonsWidth);
        }

        /** Whether the framework's box shows this text whole: it keeps every character, and the
            box with its title, fields and buttons is not cut off at the bottom. */
        bool frameworkShowsWhole (juce::AlertWindow& window, const juce::String& text)
        {
            if (text.length() > keptCharacters)
                return false;

            const int buttons = buttonHeight (window);
            const int height = spaceAboveTitle + laidOutHeight (window, text) + fieldsOf (window, nullptr).size() * fieldHeight
                               + (buttons > 0 ? roomAboveButtons + buttons : 0);
            return height <= juce::jmin (window.getParentHeight() - parentHeightLeftFree, tallestWithButtonsClear);
        }

        class MessageArea;
        void arrange (juce::AlertWindow& window, MessageArea& area);

        /** The whole message, read-only and selectable in the message font, laid out again
            with the box when the look changes. */
        class MessageArea final : public WholeTextView
        {
        public:
            using WholeTextView::WholeTextView;

            void lookAndFeelChanged() override
            {
                WholeTextView::lookAndFeelChanged();

                // The window has just laid itself out again, with the area as one part after
                // its fields, before its children hear of the new look.
                if (auto* window = dynamic_cast<juce::AlertWindow*> (getParentComponent()))
                    arrange (*window, *this);
            }
        };

        /** Keeps the area for as long as the window lives: a window does not own what it is given. */
        struct AreaKeeper final : public juce::ReferenceCountedObject
        {
            explicit AreaKeeper (std::unique_ptr<MessageArea> kept) : area (std::move (kept)) {}
            std::unique_ptr<MessageArea> area;
        };

        /** The area under the title as tall as its text or the room left, the fields under it and
            the buttons at the bottom of a box as wide as the text needs (no narrower than the
            framework makes it, no wider than it allows), inside its parent. */
        void arrange (juce::AlertWindow& window, MessageArea& area)
        {
            const auto font = messageFont (window);

            if (! (area.getFont() == font))
                area.setFont (font);

            const int left = hasIcon (window) ? 1 + AppLookAndFeel::alertIconColumn : edge;   // where the look starts the title
            const int top = spaceAboveTitle + laidOutHeight (window, {});
            const auto fields = fieldsOf (window, &area);
            const int fieldsHeight = fields.size() * fieldHeight;
            const int buttons = buttonHeight (window);
            const int room = juce::jmax (1, window.getParentHeight() - parentHeightLeftFree - top - fieldsHeight
                                                - gapAboveButtons - buttons - edge);
            const int widest = widestBox (window);
            const int narrowest = juce::jmin (narrowestBox (window), widest);
            const auto widthFor = [&] (int textWidth) { return juce::jlimit (narrowest, widest, left + textWidth + edge); };

            // Laid out in the room there is, the text shows whether it needs a scroll bar beside it.
            const auto placedBefore = area.getBounds();
            int width = widthFor (area.getIdealWidth());
            area.setSize (width - left - edge, room);

            if (area.getTextHeight() > room && width < widest)
            {
                width = widthFor (area.getIdealWidth() + area.getScrollBarThickness());
                area.setSize (width - left - edge, room);
            }

            const int fewest = fewestLinesShown * juce::roundToInt (font.getHeight()) + 2 * WholeTextView::margin;
            const int height = juce::jmax (fewest, juce::jmin (area.getTextHeight(), room));

            // The framework stacks its parts down from the title in the order they came, the area
            // last: the fields move under it.
            const int shift = placedBefore.getY() != top ? height + spaceBetweenParts : height - placedBefore.getHeight();

            for (auto* field : fields)
                field->setBounds (width / 10, field->getY() + shift, width * 8 / 10, field->getHeight());

            area.setBounds (left, top, width - left - edge, height);

            const int boxHeight = top + height + fieldsHeight + gapAboveButtons + buttons + edge;
            const int buttonShift = (width - window.getWidth()) / 2;

            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    button->setTopLeftPosition (button->getX() + buttonShift, boxHeight - edge - buttons);

            const auto space = window.getParentComponent() != nullptr ? window.getParentComponent()->getLocalBounds()
                                                                      : window.getParentMonitorArea();
            window.setBounds (window.getBounds().withSizeKeepingCentre (width, boxHeight).constrainedWithin (space));
        }
    }

    void setWholeMessage (juce::AlertWindow& window, const juce::String& message)
    {
        // A text longer than the framework keeps goes to the area as it is, unmeasured.
        if (message.length() <= keptCharacters)
        {
            const auto shown = withLineBreaks (window, message);

            if (frameworkShowsWhole (window, shown))
            {
                window.setMessage (shown);
                return;
            }
        }

        window.setMessage ({});

        auto keeper = new AreaKeeper (std::make_unique<MessageArea> (message, messageFont (window)));
        window.getProperties().set ("wholeMessageArea", juce::var (keeper));

        // Without a size yet, the area neither widens the framework's box nor lays its text out
        // before it knows its width.
        auto& area = *keeper->area;
        window.addCustomComponent (&area);
        arrange (window, area);
    }
}
