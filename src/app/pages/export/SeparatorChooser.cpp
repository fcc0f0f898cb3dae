/*
 * A control for the text that goes between the pieces of each name: a combo box of fixed choices
 * plus "custom...", which reveals a text field. The separator in force changes when a fixed choice
 * is picked, or when typed text passes refusalFor on return or on focus loss. Each such change is
 * reported through onChange. setSeparator only updates what is shown and never reports. resized
 * lays the label, box and field out from left to right.
 */
#include "app/pages/export/SeparatorChooser.h"

#include "ui/Dialogs.h"
#include "ui/FocusReturn.h"
#include "ui/LabelTones.h"
#include "ui/ScopedDialogOwner.h"
#include "ui/TextFit.h"

namespace korvid::ui
{
    // Item ids are table position plus one, so id 1 is underscore; choiceChanged tests customId
    // before it tests the table range.
    const std::vector<SeparatorChooser::Choice>& SeparatorChooser::choices()
    {
        // The order of this table fixes the ids; "none" maps to the empty separator.
        static const std::vector<Choice> table {
            { "underscore  _", "_" }, { "hyphen  -", "-" }, { "spaced hyphen  -  ", " - " },
            { "space", " " },         { "dot  .", "." },    { "none", "" },
        };

        return table;
    }

    juce::String SeparatorChooser::refusalFor (const juce::String& text)
    {
        // The first letter, digit, brace, or control character (below 32, or 127) refuses the
        // whole text. An empty text passes, the same as "none".
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '{' || c == '}' || c < 32 || c == 127)
                return "A separator cannot hold letters, digits, braces or control characters.";
        }

        // An empty refusal means the text is accepted.
        return {};
    }

    SeparatorChooser::SeparatorChooser()
    {
        for (auto* child : std::initializer_list<juce::Component*> { &label, &choice, &customText })
            addAndMakeVisible (child);

        setLabelTone (label, 1);
        label.setJustificationType (juce::Justification::centredLeft);
        choice.setTooltip ("What goes between the pieces of every name in this delivery.");
        customText.setTooltip ("Whatever you type here goes between the pieces.");
        centreTextInField (customText);

        const auto& table = choices();

        for (size_t i = 0; i < table.size(); ++i)
            choice.addItem (table[i].text, (int) i + 1);

        choice.addItem ("custom...", customId);
        // Selecting without notification means building the control never calls onChange.
        choice.setSelectedId (1, juce::dontSendNotification);
        customText.setVisible (false);

        choice.onChange = [this] { choiceChanged(); };
        // Both return and focus loss confirm; confirmCustomText skips text equal to the separator,
        // so pressing return and then leaving the field reports once.
        customText.onReturnKey = [this] { confirmCustomText(); };
        customText.onFocusLost = [this] { confirmCustomText(); };
    }

    // A value equal to a table entry selects that entry. Any other value, even one refusalFor
    // would reject, is shown in the custom field.
    void SeparatorChooser::setSeparator (const juce::String& newSeparator)
    {
        separator = newSeparator;
        const auto& table = choices();

        for (size_t i = 0; i < table.size(); ++i)
        {
            if (newSeparator == table[i].separator)
            {
                choice.setSelectedId ((int) i + 1, juce::dontSendNotification);
                hideFieldKeepingKeys (customText, *this);
                resized();
                return;
            }
        }

        choice.setSelectedId (customId, juce::dontSendNotification);
        customText.setText (newSeparator, juce::dontSendNotification);
        customText.setVisible (true);
        resized();
    }

    void SeparatorChooser::choiceChanged()
    {
        const int id = choice.getSelectedId();

        // The field opens on the separator in force, so confirming it unedited changes nothing.
        if (id == customId)
        {
            // Nothing changes until the typed text is confirmed.
            customText.setText (separator, juce::dontSendNotification);
            customText.setVisible (true);
            resized();
            customText.grabKeyboardFocus();
            return;
        }

        // Ids outside the table, such as 0 when nothing is selected, are ignored.
        if (! juce::isPositiveAndNotGreaterThan (id, (int) choices().size()))
            return;

        hideFieldKeepingKeys (customText, *this);
        separator = choices()[(size_t) id - 1].separator;
        resized();

        if (onChange)
            onChange (separator);
    }

    void SeparatorChooser::confirmCustomText()
    {
        // A hidden field means a fixed choice is in force, so a late focus loss must not apply its
        // old text.
        if (! customText.isVisible())
            return;

        const auto typed = customText.getText();

        if (typed == separator)
            return;

        if (const auto refusal = refusalFor (typed); refusal.isNotEmpty())
        {
            // The field goes back to the separator in force.
            customText.setText (separator, juce::dontSendNotification);

            // With no dialogs set, a refused text is only reset, with no message.
            if (dialogs != nullptr)
            {
                const ScopedDialogOwner owner (*dialogs, this);
                dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, "That separator cannot be used", refusal);
            }

            return;
        }

        separator = typed;

        if (onChange)
            onChange (separator);
    }

    void SeparatorChooser::resized()
    {
        auto area = getLocalBounds();
        // take clamps each width to what is left, so a narrow control shrinks the later pieces to
        // zero width rather than a negative one.
        const auto take = [&area] (int width) { return area.removeFromLeft (juce::jlimit (0, area.getWidth(), width)); };

        label.setBounds (take (90));
        take (5);
        choice.setBounds (take (170));

        if (customText.isVisible())
        {
            take (5);
            customText.setBounds (take (80));
        }
    }
}
