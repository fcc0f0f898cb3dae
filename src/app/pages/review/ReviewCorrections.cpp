/*
 * Lets the user correct assignments from the review tree. The assign menu is built from a context
 * that records the selected track ids when it opens, is shown asynchronously, and hands its result
 * back with that same context. Lock and unlock pass the current selection straight to the session.
 * Track rows start drags whose description carries their ids joined with newlines, and group
 * headings accept those drags and assign the ids to their own stem.
 */
#include "app/pages/review/ReviewPage.h"

#include "app/AppState.h"
#include "ui/LayoutHelpers.h"

// Corrections: the assign menu, locks, the track drag onto groups.
namespace korvid::ui
{
    ReviewPage::AssignMenuContext ReviewPage::takeAssignMenuContext() const
    {
        // The context is a snapshot of the selection now; the menu's answer later acts on these
        // ids, whatever the selection has become by then.
        return makeAssignMenuContext (appState, selectedTrackIds());
    }

    juce::PopupMenu ReviewPage::createAssignMenu (const AssignMenuContext& context) const
    {
        return ui::createAssignMenu (appState, context, false, getLookAndFeel());
    }

    void ReviewPage::buildAssignMenu (bool atMousePosition)
    {
        const auto context = takeAssignMenuContext();

        // No menu opens when there are no selected rows and no selected heading has rows.
        if (context.trackIds.isEmpty())
            return;

        auto options = popupMenuOptions (*this);

        // From the button the menu hangs under "Assign to..."; from a right-click the options from
        // popupMenuOptions are used as they are.
        if (! atMousePosition)
            options = options.withTargetComponent (&assignButton);

        // The answer comes after this method has returned; if the page is deleted first, the
        // SafePointer reads null and the answer is dropped. The context is captured by value, so
        // it outlives this call.
        juce::Component::SafePointer<ReviewPage> safeThis (this);
        createAssignMenu (context).showMenuAsync (options, [safeThis, context] (int result)
        {
            if (safeThis != nullptr)
                safeThis->assignMenuItemChosen (result, context);
        });
    }

    void ReviewPage::assignMenuItemChosen (int result, const AssignMenuContext& context)
    {
        // The tree lists its stems in the menu's order, so it follows a switch at once.
        if (ui::assignMenuItemChosen (result, appState, this, context) == AssignMenuOutcome::sortOrderChanged)
            rebuildTree();
    }

    void ReviewPage::setSelectedLocked (bool locked)
    {
        // The ids are passed on as they are, so an empty selection reaches the session too.
        appState.session.setTracksLocked (selectedTrackIds(), locked);
    }

    //==============================================================================
    juce::var ReviewPage::makeTrackDrag (const juce::StringArray& trackIds)
    {
        // The var takes its own reference to the object, so it stays alive after the local Ptr
        // goes.
        auto description = juce::DynamicObject::Ptr (new juce::DynamicObject());
        description->setProperty ("type", trackDragType);
        // For example, ids "a" and "b" become "a\nb".
        description->setProperty ("tracks", trackIds.joinIntoString ("\n"));
        return juce::var (description.get());
    }

    juce::StringArray ReviewPage::decodeTrackDrag (const juce::DragAndDropTarget::SourceDetails& details)
    {
        const auto* description = details.description.getDynamicObject();

        // A description that is not an object, or any other drag type, yields no ids, which the
        // heading reads as "not interested".
        if (description == nullptr || description->getProperty ("type").toString() != trackDragType)
            return {};

        juce::StringArray entries;
        // Empty lines become empty tokens: "a\n\nb" gives "a", "", "b". The loop below drops them
        // and keeps "a" and "b" untrimmed.
        entries.addTokens (description->getProperty ("tracks").toString(), "\n", {});

        juce::StringArray ids;

        for (const auto& entry : entries)
            if (entry.trim().isNotEmpty())
                ids.add (entry);

        return ids;
    }

    juce::var ReviewPage::TrackNode::getDragSourceDescription()
    {
        // A press on a row outside the selection drags that row alone.
        auto ids = page.selectedTrackIds();

        if (! ids.contains (trackId))
            ids = juce::StringArray (trackId);

        return makeTrackDrag (ids);
    }

    void ReviewPage::TrackNode::itemClicked (const juce::MouseEvent& e)
    {
        // Only a popup-menu click acts here; plain clicks are left to the tree's own selection.
        if (! e.mods.isPopupMenu())
            return;

        // Right-clicking an unselected row makes that row the only selection, so the menu acts on
        // it alone; right-clicking a selected row keeps the whole selection.
        if (! isSelected())
            setSelected (true, true);

        page.buildAssignMenu (true);
    }

    bool ReviewPage::StemNode::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
    {
        return ! decodeTrackDrag (details).isEmpty();
    }

    void ReviewPage::StemNode::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
    {
        // The group's own stem id: a stem removed meanwhile is ignored by the session.
        const auto ids = decodeTrackDrag (details);

        // A drag that carries no ids changes nothing.
        if (! ids.isEmpty())
            page.appState.session.assignTracks (ids, stemId, false);
    }
}
