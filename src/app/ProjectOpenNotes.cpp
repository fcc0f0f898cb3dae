#include "app/ProjectOpenNotes.h"

namespace korvid::ui
{
    std::optional<ProjectOpenMessage> describeProjectOpen (const ProjectOpenNotes& notes)
    {
        if (notes.isEmpty())
            return std::nullopt;

        ProjectOpenMessage message;
        juce::StringArray sections;

        if (! notes.missingSources.isEmpty())
        {
            message.title = "Some sources were not found";
            sections.add ((notes.takesLeftOut.isEmpty() ? "Everything else was restored. " : "")
                          + juce::String ("These are not where the project says they are:\n\n")
                          + notes.missingSources.joinIntoString ("\n"));
        }

        if (! notes.takesLeftOut.isEmpty())
        {
            message.icon = juce::MessageBoxIconType::WarningIcon;

            if (message.title.isEmpty())
                message.title = "Some takes were left out of the list";

            sections.add ("These takes are where the project says, but the list lacks them; a save now leaves "
                          "them and their assignments out of the project:\n\n"
                          + notes.takesLeftOut.joinIntoString ("\n"));
        }

        // A take the composer removed before saving comes back with its folder; unsaid, it
        // would be delivered with the rest.
        if (! notes.takesNotInProject.isEmpty())
        {
            message.icon = juce::MessageBoxIconType::WarningIcon;

            if (message.title.isEmpty())
                message.title = "Some takes were not in the project";

            sections.add ("These takes were not in the project when it was saved (they are new in its folders, or "
                          "were removed from the list before the save), but they are in the list now and a render "
                          "delivers them with the rest. Remove any you do not want:\n\n"
                          + notes.takesNotInProject.joinIntoString ("\n"));
        }

        if (! notes.importProblems.isEmpty())
        {
            message.icon = juce::MessageBoxIconType::WarningIcon;

            if (message.title.isEmpty())
                message.title = "Some files could not be imported";

            sections.add ("Reading the project's folders also found:\n\n" + notes.importProblems.joinIntoString ("\n"));
        }

        message.text = sections.joinIntoString ("\n\n");
        return message;
    }
}
