#pragma once

#include "ui/Dialogs.h"

#include <memory>

namespace korvid::ui
{
    /** Where a chooser opens: the request's start, or for a folder that is not there the
        nearest one that is (a chooser opened on a missing folder offers its name as the file
        to open and keeps Open dim). A save chooser may suggest a new file in an existing folder;
        when the folder is missing, it suggests the same name in the nearest one that exists
        (the home folder when the documents folder is missing). */
    juce::File chooserStartFolder (const FileRequest& request);

    /** The application's dialogs: the platform's message boxes, a JUCE alert window with one or
        more text fields for prompts and the native file choosers, all shown asynchronously.

        On Linux the file choosers are the desktop's own (zenity, or kdialog in a KDE session),
        run as programs of their own, whose answers are checked as bytes before any text is made
        of them; a chosen name that is not text is refused with a sentence. Without either, the
        path is typed into a prompt: the framework's own browser makes text of every name it
        lists, unchecked. */
    class JuceDialogs final : public Dialogs
    {
    public:
        void showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                          const juce::String& message, std::function<void()> onClosed = {}) override;

        void confirm (juce::MessageBoxIconType icon, const juce::String& title,
                      const juce::String& message, const juce::String& okText,
                      const juce::String& cancelText, std::function<void (bool)> onResult) override;

        void askForText (const juce::String& title, const juce::String& message,
                         const juce::String& initialText,
                         std::function<void (std::optional<juce::String>)> onResult,
                         const TextPromptLabels& labels = {}) override;

        void askForFields (const juce::String& title, const juce::String& message,
                           const std::vector<PromptField>& fields,
                           std::function<void (std::optional<juce::StringArray>)> onResult,
                           const TextPromptLabels& labels = {}) override;

        void chooseFile (const FileRequest& request, std::function<void (juce::File)> onResult) override;

        void chooseFiles (const FileRequest& request, std::function<void (juce::Array<juce::File>)> onResult) override;

    private:
        void chooseOnDesktop (const FileRequest& request, bool several, std::function<void (juce::Array<juce::File>)> onResult);

        /** The prompt that stands in for a chooser; asks again, saying why, until the path
            typed can be used or the prompt is cancelled. */
        void askForTypedPath (const FileRequest& request, const juce::String& problem, const juce::String& typed,
                              std::function<void (juce::Array<juce::File>)> onResult);

        // Answers that arrive after these dialogs have gone still reach their callers, as cancels.
        std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
    };

    /** Whether the path typed into the prompt that stands in for a chooser can be used for the
        request; if not, `problem` says why in a sentence. "~" stands for the home folder. */
    bool typedPathIsUsable (const FileRequest& request, const juce::String& typed, juce::File& file, juce::String& problem);
}
