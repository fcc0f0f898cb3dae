#include "ui/FocusReturn.h"

namespace korvid::ui
{
    bool anotherWindowTakesTheKeys (const juce::Component& content)
    {
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
            return true;

        const auto* own = content.getTopLevelComponent();
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            const auto* window = desktop.getComponent (i);

            if (window == nullptr || window == own || ! window->isShowing())
                continue;

            // Tooltips, menus and dragged images never take the keys.
            if (const auto* peer = window->getPeer();
                peer != nullptr && (peer->getStyleFlags() & (juce::ComponentPeer::windowIgnoresKeyPresses
                                                             | juce::ComponentPeer::windowIsTemporary)) == 0)
                return true;
        }

        return false;
    }

    bool focusDroppedInside (const juce::Component& content)
    {
        if (! content.isShowing())
            return false;

        // A window that lost the display's focus has let go of the keyboard focus too; taking
        // it back would pull the display's focus away from the other window. So would taking
        // it from a box that has asked for the display's focus and not yet received it.
        const auto* peer = content.getPeer();

        if (peer == nullptr || ! peer->isFocused() || anotherWindowTakesTheKeys (content))
            return false;

        const auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == nullptr || focused == &content || focused->isParentOf (&content))
            return true;

        return content.isParentOf (focused) && (! focused->isShowing() || ! focused->isEnabled());
    }

    void giveFocusToPage (juce::Component& page)
    {
        if (! page.isShowing())
            return;

        // JUCE gives the focus only to a component that wants it at that moment.
        const bool wanted = page.getWantsKeyboardFocus();
        page.setWantsKeyboardFocus (true);
        page.grabKeyboardFocus();
        page.setWantsKeyboardFocus (wanted);
    }

    void hideFieldKeepingKeys (juce::Component& field, juce::Component& keeper)
    {
        auto* parent = field.getParentComponent();

        if (parent == nullptr || ! field.hasKeyboardFocus (true))
        {
            field.setVisible (false);
            return;
        }

        // Hiding a focused component offers the focus to its parent first, and takes it
        // elsewhere only when the parent does not want it: for this moment, it does.
        const bool wanted = parent->getWantsKeyboardFocus();
        parent->setWantsKeyboardFocus (true);
        field.setVisible (false);
        parent->setWantsKeyboardFocus (wanted);

        if (juce::Component::getCurrentlyFocusedComponent() != &keeper)
            giveFocusToPage (keeper);
    }
}
