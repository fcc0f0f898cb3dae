#include "app/KeptPartRelease.h"

#include "app/AppState.h"
#include "app/pages/import/ImportPage.h"
#include "core/model/OneLineText.h"

namespace korvid::ui
{
    namespace
    {
        const juce::String notLetGo ("The kept takes were not let go");

        juce::String whyKeptPartMustStay (const AppState& state, const ImportPage& importPage)
        {
            if (const auto refusal = state.whyListMustWait ("Kept takes cannot be let go"); refusal.isNotEmpty())
                return refusal;

            // The import counts what is kept toward the project's room and takes it back where
            // it meets it: it finishes with the project it was asked for.
            if (importPage.isImporting())
                return "Kept takes cannot be let go while takes are being imported. Choose Let go of kept takes again "
                       "once they are in the list.";

            return {};
        }
    }

    juce::String letGoOfKeptPartQuestion (const KeptProjectPart& kept)
    {
        const auto places = placesOfKeptPart (kept);
        const auto takes = (int) kept.tracks.size();
        const bool oneFolder = places.folders.size() == 1;
        const auto folderCount = oneFolder ? juce::String ("a folder") : juce::String (places.folders.size()) + " folders";
        const auto where = folderCount + " that " + places.causeText() + " when it was opened";

        // The takes where there are any; a folder kept alone holds none the project knows of.
        const auto whatIsKept = takes == 0 ? where
                              : (takes == 1 ? juce::String ("1 take") : juce::String (takes) + " takes") + ", in " + where;
        const bool one = takes == 1 || (takes == 0 && oneFolder);
        const auto them = juce::String (one ? "it" : "them");

        // One line each, whatever line breaks their names hold.
        juce::StringArray folders;

        for (const auto& folder : places.folders)
            folders.add (shownOnOneLine (folder));

        return "The project keeps aside " + whatIsKept + ". Letting go takes " + them + " out of the project, with "
             + "what it kept for " + them + ": cue names, switches and trims, assignments and locks. The list stays "
             + "as it is, and no save holds " + them + " after that:\n\n" + folders.joinIntoString ("\n")
             + "\n\nThe files on disk are not affected.";
    }

    void askToLetGoOfKeptPart (AppState& state, ImportPage& importPage)
    {
        if (state.session.getKeptProjectPart().isEmpty())
            return;

        if (const auto refusal = whyKeptPartMustStay (state, importPage); refusal.isNotEmpty())
            return state.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, notLetGo, refusal);

        juce::Component::SafePointer<ImportPage> page (&importPage);
        state.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "Let go of the kept takes?",
                                letGoOfKeptPartQuestion (state.session.getKeptProjectPart()), "Let go", "Cancel",
                                [page, &state, asked = state.projectSubject()] (bool confirmed)
        {
            // The page goes only with the application state it was made for.
            if (page == nullptr || ! confirmed || ! state.isStillProject (asked))
                return;

            if (const auto refusal = whyKeptPartMustStay (state, *page); refusal.isNotEmpty())
                return state.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, notLetGo, refusal);

            state.session.letGoOfKeptPart();
        });
    }
}
