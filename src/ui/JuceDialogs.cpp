#include "ui/JuceDialogs.h"

#include "ui/PopupCoverRepaint.h"
#include "ui/WholeAlertMessage.h"

#include <memory>

namespace korvid::ui
{
    namespace
    {
        /** A prompt is opened to be typed in: Tab goes through its fields from the top, then
            its buttons (Shift+Tab back), and its first field takes the keys at once, its text
            selected, rather than the first button (Return still answers with it). */
        void takeTheKeys (juce::AlertWindow& window, const juce::StringArray& fieldNames)
        {
            // The window puts its buttons first in its focus order, and the fields after them by
            // their place on the screen; a window manager gives the window its focus only once
            // it is mapped, when the window hands it to the first in that order.
            int order = 0;

            for (const auto& name : fieldNames)
                if (auto* field = window.getTextEditor (name))
                    field->setExplicitFocusOrder (++order);

            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    button->setExplicitFocusOrder (order + 1);   // left to right among themselves

            if (auto* first = window.getTextEditor (fieldNames[0]))
                first->grabKeyboardFocus();
        }
    }

    void JuceDialogs::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message, std::function<void()> onClosed)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (icon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton ("OK")
                                 .withAssociatedComponent (getOwner());

        openRepaintingWhatItCovers ([&]
        {
            juce::NativeMessageBox::showAsync (options, [onClosed = std::move (onClosed)] (int)
            {
                if (onClosed)
                    onClosed();
            });
        });
    }

    void JuceDialogs::confirm (juce::MessageBoxIconType icon, const juce::String& title,
                               const juce::String& message, const juce::String& okText,
                               const juce::String& cancelText, std::function<void (bool)> onResult)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The Linux "native" box is a JUCE alert window whose two-button answer JUCE 7
        // reports the other way round from the other platforms (first button 1, not 0).
        // Built here directly, its return values are the look and feel's own: the first
        // button gives 1, the second 0.
        auto* owner = getOwner();
        auto& lookAndFeel = owner != nullptr ? owner->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        auto* window = lookAndFeel.createAlertWindow (title, message, okText, cancelText, {}, icon, 2, owner);
        repaintWhatItCoversOnceClosed (*window);

        window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
        {
            if (onResult)
                onResult (result == 1);
        }), true);
       #else
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (icon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton (okText)
                                 .withButton (cancelText)
                                 .withAssociatedComponent (getOwner());

        // The native box answers with the index of the button: 0 is the first.
        openRepaintingWhatItCovers ([&]
        {
            juce::NativeMessageBox::showAsync (options, [onResult = std::move (onResult)] (int buttonIndex)
            {
                if (onResult)
                    onResult (buttonIndex == 0);
            });
        });
       #endif
    }

    void JuceDialogs::askForText (const juce::String& title, const juce::String& message,
                                  const juce::String& initialText,
                                  std::function<void (std::optional<juce::String>)> onResult,
                                  const TextPromptLabels& labels)
    {
        constexpr auto editorName = "name";
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, getOwner());
        window->addTextEditor (editorName, initialText, labels.fieldLabel);
        window->addButton (labels.okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (labels.cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        setWholeMessage (*window, message);

        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        repaintWhatItCoversOnceClosed (*window);

        // The window is deleted by the modal manager right after this callback has run.
        window->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeWindow, onResult = std::move (onResult)] (int result)
            {
                std::optional<juce::String> text;

                if (result == 1 && safeWindow != nullptr)
                    text = safeWindow->getTextEditorContents (editorName);

                if (onResult)
                    onResult (std::move (text));
            }), true);

        takeTheKeys (*window, { editorName });
    }

    void JuceDialogs::askForFields (const juce::String& title, const juce::String& message,
                                    const std::vector<PromptField>& fields,
                                    std::function<void (std::optional<juce::StringArray>)> onResult,
                                    const TextPromptLabels& labels)
    {
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, getOwner());
        juce::StringArray names;

        for (const auto& field : fields)
        {
            window->addTextEditor (field.name, field.initialText, field.label);
            names.add (field.name);
        }

        window->addButton (labels.okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (labels.cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        setWholeMessage (*window, message);

        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        repaintWhatItCoversOnceClosed (*window);

        // The window is deleted by the modal manager right after this callback has run.
        window->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeWindow, names, onResult = std::move (onResult)] (int result)
            {
                std::optional<juce::StringArray> texts;

                if (result == 1 && safeWindow != nullptr)
                {
                    texts.emplace();

                    for (const auto& name : names)
                        texts->add (safeWindow->getTextEditorContents (name));
                }

                if (onResult)
                    onResult (std::move (texts));
            }), true);

        if (! names.isEmpty())
            takeTheKeys (*window, names);
    }
}
