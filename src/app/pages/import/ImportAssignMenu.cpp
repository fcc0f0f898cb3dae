/*
 * The context, the selected track ids, is taken when the menu opens and travels with the async
 * result. A choice therefore applies to the tracks selected at that moment, not to whatever is
 * selected when the item is picked. Building the menu and acting on the choice are left to the
 * shared ui functions of the same names.
 */
#include "app/pages/import/ImportPage.h"

#include "app/AppState.h"
#include "ui/LayoutHelpers.h"

// The right-click menu of the track table.
namespace korvid::ui
{
    ImportPage::AssignMenuContext ImportPage::takeAssignMenuContext() const
    {
        return makeAssignMenuContext (appState, getSelectedTrackIds());
    }

    juce::PopupMenu ImportPage::createAssignMenu (const AssignMenuContext& context) const
    {
        return ui::createAssignMenu (appState, context, true, getLookAndFeel());
    }

    void ImportPage::showAssignMenu (juce::Point<int> screenPosition)
    {
        auto context = takeAssignMenuContext();

        // With nothing selected, no menu opens.
        if (context.trackIds.isEmpty())
            return;

        // A 2-by-2 area around the click makes the menu open at the pointer.
        const auto target = juce::Rectangle<int> (screenPosition.x - 1, screenPosition.y - 1, 2, 2);
        juce::Component::SafePointer<ImportPage> safeThis (this);

        createAssignMenu (context).showMenuAsync (popupMenuOptions (*this).withTargetScreenArea (target),
                                                  [safeThis, context] (int result)
                                                  {
                                                      // The page may be deleted before the async menu
                                                      // returns.
                                                      if (safeThis != nullptr)
                                                          safeThis->assignMenuItemChosen (result, context);
                                                  });
    }

    void ImportPage::assignMenuItemChosen (int result, const AssignMenuContext& context)
    {
        ui::assignMenuItemChosen (result, appState, this, context);
    }
}
