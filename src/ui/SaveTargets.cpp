/*
 * Turns a file picked in a save chooser into the file that is actually written, and asks before
 * replacing a file the chooser never showed. fileWithEnding adds the suffix when the picked name
 * lacks the ending; confirmUnseenTarget then calls onTarget either directly or after a Replace
 * answer.
 */
#include "ui/SaveTargets.h"

#include "core/model/PathGuards.h"

namespace korvid::ui
{
    // An empty File, or a name already ending in `ending` in any case, is kept as it is. With
    // ending ".wav" and suffix ".wav", "take" becomes "take.wav" in the same folder, while
    // "take.WAV" stays.
    juce::File fileWithEnding (const juce::File& chosen, const juce::String& ending, const juce::String& suffix)
    {
        if (chosen == juce::File() || chosen.getFileName().endsWithIgnoreCase (ending))
            return chosen;

        return fileInFolder (chosen.getParentDirectory(), chosen.getFileName() + suffix);
    }

    void confirmUnseenTarget (Dialogs& dialogs, const juce::File& chosen, const juce::File& target,
                              const juce::String& title, std::function<void (const juce::File&)> onTarget)
    {
        // The chooser asked about the name it showed; a file found only after the
        // ending was added has not been confirmed yet.
        if (target == chosen || ! target.existsAsFile())
        {
            if (onTarget)
                onTarget (target);

            return;
        }

        // Only a Replace answer calls onTarget; Cancel leaves it uncalled, so nothing is saved.
        dialogs.confirm (juce::MessageBoxIconType::WarningIcon, title,
                         "\"" + target.getFileName() + "\" already exists in "
                             + target.getParentDirectory().getFullPathName() + ". Saving replaces it.",
                         "Replace", "Cancel",
                         [target, onTarget = std::move (onTarget)] (bool replace)
                         {
                             if (replace && onTarget)
                                 onTarget (target);
                         });
    }
}
