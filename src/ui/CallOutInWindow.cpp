/*
 * Launches a call-out box inside the top-level window holding `pointedAt`, with its bounds
 * converted to that window's coordinates, and repaints what the box covered once it closes.
 */
#include "ui/CallOutInWindow.h"

#include "ui/PopupCoverRepaint.h"

namespace korvid::ui
{
    juce::CallOutBox& openCallOutInItsWindow (std::unique_ptr<juce::Component> content, juce::Component& pointedAt)
    {
        auto* window = pointedAt.getTopLevelComponent();
        const auto area = window->getLocalArea (&pointedAt, pointedAt.getLocalBounds());
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, window);
        repaintWhatItCoversOnceClosed (box);
        return box;
    }
}
