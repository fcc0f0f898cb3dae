/*
 * Builds the popup that assigns the selected tracks to a stem and carries out what was chosen in
 * it. `makeAssignMenuContext` takes a snapshot of the track ids, the stem ids in schema order and
 * the template names. That same context must then go to both `createAssignMenu` and
 * `assignMenuItemChosen`. A stem item's id is `firstStem` plus its schema position, whatever order
 * the menu shows. The answer is therefore read back through the snapshot, not through the schema
 * as it is now.
 */
#include "app/AssignMenu.h"

#include "app/AppState.h"
#include "app/StemDialogs.h"
#include "app/TrackDialogs.h"

#include <algorithm>
#include <vector>

namespace korvid::ui
{
    AssignMenuContext makeAssignMenuContext (const AppState& state, const juce::StringArray& trackIds)
    {
        AssignMenuContext context;
        context.trackIds = trackIds;
        context.templateNames = templateNames (state.templates.templates);

        // Added in schema order, so index `position` here is the stem whose item id is `firstStem
        // + position`.
        for (const auto& stem : state.session.getPreset().schema.stems)
            context.stemIds.add (stem.id);

        return context;
    }

    juce::PopupMenu createAssignMenu (AppState& state, const AssignMenuContext& context, bool sayWhenNoStems,
                                      juce::LookAndFeel& lookAndFeel)
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&lookAndFeel);
        menu.addSectionHeader (juce::String (context.trackIds.size()) + " track(s) selected");
        menu.addItem (assignMenuIds::unassign, "Unassigned");
        menu.addSeparator();

        // Item ids follow the schema's positions; the shown order may be alphabetical.
        const auto& stems = state.session.getPreset().schema.stems;
        const bool alphabetical = state.getStemsAlphabetical();
        std::vector<int> order;

        for (int i = 0; i < (int) stems.size(); ++i)
            order.push_back (i);

        // A stable sort, so stems whose names match ignoring case ("bass", "Bass") keep their
        // schema order.
        if (alphabetical)
            std::stable_sort (order.begin(), order.end(), [&stems] (int a, int b)
            {
                return stems[(size_t) a].displayName.compareIgnoreCase (stems[(size_t) b].displayName) < 0;
            });

        for (const int position : order)
        {
            const auto& stem = stems[(size_t) position];
            // For example, schema position 3 with index 7 and name "Strings" gets id 2 + 3 = 5 and
            // shows "07  Strings". An index of 12 or more is shown unpadded.
            menu.addItem (assignMenuIds::firstStem + position,
                          juce::String (stem.index).paddedLeft ('0', 2) + "  " + stem.displayName);
        }

        // A disabled item whose id is never handed back.
        if (stems.empty() && sayWhenNoStems)
            menu.addItem (assignMenuIds::noStems, "This preset has no stems", false);

        addNewStemMenuItems (menu, state, context.templateNames);
        menu.addSeparator();
        // Enabled only for exactly one track, since only one file can be renamed.
        menu.addItem (assignMenuIds::renameFile, "Rename file", context.trackIds.size() == 1);
        menu.addItem (assignMenuIds::sortAlphabetically, "Sort stems alphabetically", true, alphabetical);
        return menu;
    }

    AssignMenuOutcome assignMenuItemChosen (int result, AppState& state, juce::Component* parent,
                                            const AssignMenuContext& context)
    {
        // Zero is what a dismissed popup returns. Negative ids such as `noStems` end here too.
        if (result < 1)
            return AssignMenuOutcome::nothing;

        // Tried first. When it takes the result, the checks below are skipped.
        if (handleNewStemMenuResult (result, state, parent, context.trackIds, context.templateNames))
            return AssignMenuOutcome::done;

        if (result == assignMenuIds::sortAlphabetically)
        {
            state.setStemsAlphabetical (! state.getStemsAlphabetical());
            return AssignMenuOutcome::sortOrderChanged;
        }

        if (result == assignMenuIds::renameFile)
        {
            // The item is enabled only for one track, but the context is checked again before
            // taking the first id.
            if (! context.trackIds.isEmpty())
                askToRenameTrackFile (state, parent, context.trackIds[0]);

            return AssignMenuOutcome::done;
        }

        if (result == assignMenuIds::unassign)
        {
            state.session.assignTracks (context.trackIds, {}, false);
            return AssignMenuOutcome::done;
        }

        // A stem removed since the menu opened does nothing: the session ignores ids its
        // schema no longer holds.
        const int position = result - assignMenuIds::firstStem;

        // For example, result 5 gives position 3. This acts only when the snapshot held at least 4
        // stems.
        if (! juce::isPositiveAndBelow (position, context.stemIds.size()))
            return AssignMenuOutcome::nothing;

        // The id comes from the snapshot, so a stem that has moved in the schema since the menu
        // opened still gets the tracks.
        state.session.assignTracks (context.trackIds, context.stemIds[position], false);
        return AssignMenuOutcome::done;
    }
}
