#include "ui/WholeAlertMessage.h"

#include "ui/AlertText.h"
#include "ui/LookAndFeel.h"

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

        /** The message with the line breaks the framework's box needs to show every line whole. */
        juce::String withLineBreaks (const juce::AlertWindow& window, const juce::String& message)
        {
            // The framework wraps to its widest box and only then adds the icon's column, so a
            // long line ran past the box's right edge: broken to the width left beside the icon,
            // the box takes its lines whole.
            if (hasIcon (window))
                return wrapToWidth (message, messageFont (window),
                                    (float) (widestBox (window) - AppLookAndFeel::alertIconColumn - textMargins));

            // Centred text the box breaks at its spaces itself; a word wider than the box would
            // run past both of its edges.
            return breakLongWords (message, messageFont (window), (float) (widestBox (window) - textMargins));
        }

        /** The height of the title and the text as the framework's box lays them out. */
        int laidOutHeight (const juce::AlertWindow& window, const juce::String& text)
        {
            auto& lookAndFeel = window.getLookAndFeel();
            const auto font = messageFont (window);
            const auto widest = juce::jmax (font.getStringWidth (text), font.getStringWidth (window.getName()));
            const auto side = (int) std::sqrt (font.getHeight() * (float) widest);

            juce::AttributedString laidOut;
            laidOut.append (window.getName(), lookAndFeel.getAlertWindowTitleFont());

            if (text.isNotEmpty())
                laidOut.append ("\n\n" + text, font);

            laidOut.setJustification (hasIcon (window) ? juce::Justification::topLeft : juce::Justification::centredTop);

            juce::TextLayout layout;
            layout.createLayoutWithBalancedLineLengths (laidOut, (float) juce::jmin (300 + side * 2, widestBox (window)));
            return (int) layout.getHeight();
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

        /** The whole message, read-only and selectable in the message font. It scrolls with the
            wheel, its scroll bar and the keys that move through a text; Return, Escape and Tab
            go on to the box, so its buttons answer them and the focus moves on. */
        class MessageArea final : public juce::TextEditor
        {
        public:
            explicit MessageArea (const juce::String& message)
            {
                setReadOnly (true);
                setMultiLine (true, true);
                setScrollbarsShown (true);
                setCaretVisible (false);
                setText (message, false);
            }

            bool keyPressed (const juce::KeyPress& key) override
            {
                // Control+Home and Control+End go to the first and the last line, as in any text.
                auto moving = key;

                if (key.getModifiers() == juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)
                    && (key.isKeyCode (juce::KeyPress::homeKey) || key.isKeyCode (juce::KeyPress::endKey)))
                    moving = juce::KeyPress (key.getKeyCode());

                for (auto* child : getChildren())
                    if (auto* view = dynamic_cast<juce::Viewport*> (child); view != nullptr && view->keyPressed (moving))
                        return true;

                return juce::TextEditor::keyPressed (key);
            }

            // A text field keeps every key going down from the box, so that typing never sets
            // off a button's shortcut; this text takes no typing, and the box's buttons answer
            // to their keys (Return, Escape) when they go down here.
            bool keyStateChanged (bool) override
            {
                return false;
            }

            void lookAndFeelChanged() override
            {
                juce::TextEditor::lookAndFeelChanged();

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
            the buttons at the bottom of a box as wide as the framework allows, inside its parent. */
        void arrange (juce::AlertWindow& window, MessageArea& area)
        {
            const auto font = messageFont (window);
            area.applyFontToAllText (font);

            const int width = widestBox (window);
            const int left = hasIcon (window) ? 1 + AppLookAndFeel::alertIconColumn : edge;   // where the look starts the title
            const int top = spaceAboveTitle + laidOutHeight (window, {});
            const auto fields = fieldsOf (window, &area);
            const int fieldsHeight = fields.size() * fieldHeight;
            const int buttons = buttonHeight (window);
            const int room = window.getParentHeight() - parentHeightLeftFree - top - fieldsHeight - gapAboveButtons - buttons - edge;

            // Measured at its width with room to spare, the text needs no scroll bar beside it.
            const auto placedBefore = area.getBounds();
            area.setSize (width - left - edge, juce::jmax (room, 1));
            const int needed = area.getTextHeight() + area.getBorder().getTopAndBottom();
            const int fewest = fewestLinesShown * juce::roundToInt (font.getHeight()) + area.getBorder().getTopAndBottom();
            const int height = juce::jmax (fewest, juce::jmin (needed, room));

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
        const auto shown = withLineBreaks (window, message);

        if (frameworkShowsWhole (window, shown))
        {
            window.setMessage (shown);
            return;
        }

        window.setMessage ({});

        auto keeper = new AreaKeeper (std::make_unique<MessageArea> (message));
        window.getProperties().set ("wholeMessageArea", juce::var (keeper));

        // As wide as the box may be, the framework makes the box that wide.
        auto& area = *keeper->area;
        area.setSize (widestBox (window), 1);
        window.addCustomComponent (&area);
        arrange (window, area);
    }
}
