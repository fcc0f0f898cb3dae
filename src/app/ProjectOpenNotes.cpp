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

        // Not delivered until the folders are there and can be read, but not lost either; the
        // way to let go of it alone is named.
        const bool away = ! notes.keptAway.isEmpty(), notShown = ! notes.keptNotShown.isEmpty();
        auto kept = notes.keptAway;
        kept.addArray (notes.keptNotShown);

        addWarningSection (message, sections,
                           away && notShown ? "Some folders were not found or could not be read"
                           : away           ? "Some folders were not found"
                                            : "Some folders could not be read",
                           "These takes and folders are in the project, but "
                           + juce::String (away && notShown ? "some were not on the disk when it was opened (a drive "
                                                              "not plugged in, a folder moved or renamed) and the disk "
                                                              "would not show the others."
                                           : away ? "they were not on the disk when it was opened (a drive not "
                                                    "plugged in, a folder moved or renamed)."
                                                  : "the disk would not show them now.")
                           + " The project keeps them as they were saved, with their cues' names, switches and trims, "
                             "their assignments and locks, and a save keeps them too. Once their folders "
                           + (away && notShown ? "are there and can be read" : away ? "are there again" : "can be read")
                           + ", they come back into the list as they were saved when the project is opened again, or "
                             "when their folder or the takes themselves are added with Add folder or Add files. They "
                             "come back so only at their own place: the takes of a folder moved or renamed since come "
                             "in as new ones, and these stay kept beside them. Until then a render leaves them out and "
                             "names them. Only if they are gone for good (a folder moved, renamed or deleted), let go "
                             "of them: choose Let go of kept takes in the Menu, and save; the list stays as it is. "
                             "The takes and folders kept:",
                           kept);

        // Gone from folders that are there: nothing keeps them.
        addWarningSection (message, sections, "Some sources were not found",
                           juce::String (sections.isEmpty() && notes.takesLeftOut.isEmpty() ? "Everything else was restored. " : "")
                           + "These are not where the project says they are; a save now leaves them and their "
                             "assignments out of the project:",
                           notes.missingSources);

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
