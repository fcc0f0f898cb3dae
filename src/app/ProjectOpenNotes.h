#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace korvid::ui
{
    /** What opening a project found that the user must hear of. */
    struct ProjectOpenNotes
    {
        juce::StringArray missingSources;   // saved takes gone from folders that are there, and paths that name nothing
        juce::StringArray takesLeftOut;     // "path: why", saved takes on the disk the list lacks
        juce::StringArray importProblems;   // the sentences of the import of the project's folders
        juce::StringArray takesNotInProject;   // listed takes the saved project did not hold
        juce::StringArray keptNotShown;     // "path: why", saved takes and folders the disk would not show, kept
        juce::StringArray keptAway;         // "path: why", saved takes and folders not on the disk, kept

        bool isEmpty() const noexcept
        {
            return missingSources.isEmpty() && takesLeftOut.isEmpty() && importProblems.isEmpty()
                && takesNotInProject.isEmpty() && keptNotShown.isEmpty() && keptAway.isEmpty();
        }
    };

    struct ProjectOpenMessage
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::InfoIcon;
        juce::String title, text;
    };

    /** The message box that tells the notes, or nothing when there is nothing to tell. It is
        a warning: what is kept aside is not rendered; missing sources and takes the list lacks
        are left out by the next save, which it says; the import's problems and takes the
        project did not hold go into the next render. What is kept aside is said with what a
        save does with it and how to let go of it. Every entry of every list is named, however
        many: the box shows a long text whole. */
    std::optional<ProjectOpenMessage> describeProjectOpen (const ProjectOpenNotes& notes);
}
