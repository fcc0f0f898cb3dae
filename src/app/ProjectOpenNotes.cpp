#include "app/ProjectOpenNotes.h"

#include "core/model/OneLineText.h"

namespace korvid::ui
{
    namespace
    {
        // Entries that name a take or a folder are shown one to a line, whatever line breaks the
        // names hold; the import's own sentences already show their names so, and some of them
        // list several names on lines of their own.
        enum class Entries : int { namesOnOneLine, sentences };

        // A list the user has to act on turns the box into a warning; the first section
        // gives the box its title.
        void addWarningSection (ProjectOpenMessage& message, juce::StringArray& sections, const juce::String& title,
                                const juce::String& introduction, const juce::StringArray& entries,
                                Entries kind = Entries::namesOnOneLine)
        {
            if (entries.isEmpty())
                return;

            message.icon = juce::MessageBoxIconType::WarningIcon;

            if (message.title.isEmpty())
                message.title = title;

            sections.add (introduction + "\n\n"
                          + (kind == Entries::sentences ? entries.joinIntoString ("\n") : oneToALine (entries)));
        }
    }

    std::optional<ProjectOpenMessage> describeProjectOpen (const ProjectOpenNotes& notes)
    {
        if (notes.isEmpty())
            return std::nullopt;

        ProjectOpenMessage message;
        juce::StringArray sections;

        if (! notes.missingSources.isEmpty())
        {
            message.title = "Some sources were not found";
            sections.add ((notes.takesLeftOut.isEmpty() && notes.keptNotShown.isEmpty() ? "Everything else was restored. " : "")
                          + juce::String ("These are not where the project says they are:\n\n")
                          + oneToALine (notes.missingSources));
        }

        // Not delivered until the folders can be read, but not lost either.
        addWarningSection (message, sections, "Some folders could not be read",
                           "These takes and folders are in the project, but the disk would not show them now. The "
                           "project keeps them as they were saved, with their assignments and locks, and a save "
                           "keeps them too. Once their folders can be read, they come back into the list as they "
                           "were saved when the project is opened again, or when their folder or the takes "
                           "themselves are added to the list again. Until then a render leaves them out and names "
                           "them:",
                           notes.keptNotShown);

        addWarningSection (message, sections, "Some takes were left out of the list",
                           "These takes are where the project says, but the list lacks them; a save now leaves "
                           "them and their assignments out of the project:", notes.takesLeftOut);

        // A take the composer removed before saving comes back with its folder; unsaid, it
        // would be delivered with the rest.
        addWarningSection (message, sections, "Some takes were not in the project",
                           "These takes were not in the project when it was saved (they are new in its folders, or "
                           "were removed from the list before the save), but they are in the list now and a render "
                           "delivers them with the rest. Remove any you do not want:", notes.takesNotInProject);

        addWarningSection (message, sections, "Some files could not be imported",
                           "Reading the project's folders also found:", notes.importProblems, Entries::sentences);

        message.text = sections.joinIntoString ("\n\n");
        return message;
    }
}
