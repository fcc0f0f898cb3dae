/*
 * Cancels the desktop choosers first and then every modal component, and reports whether either
 * kind was open.
 */
#include "ui/CancelOpenDialogs.h"

#include "ui/DesktopFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    bool cancelOpenDialogs()
    {
        const bool choosersWereOpen = cancelOpenDesktopChoosers();
        auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
        // No manager is created here; without one, no box can be open.
        const bool boxesWereOpen = modal != nullptr && modal->cancelAllModalComponents();

        return choosersWereOpen || boxesWereOpen;
    }
}
