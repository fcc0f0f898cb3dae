#include "ui/JuceDialogs.h"

#include "ui/DesktopFileChooser.h"
#include "ui/PopupCoverRepaint.h"
#include "ui/WholeAlertMessage.h"

#include <memory>

namespace korvid::ui
{
    juce::File chooserStartFolder (const FileRequest& request)
    {
        auto start = request.start;

        if (start == juce::File() || start.exists() || (request.saving && start.getParentDirectory().isDirectory()))
            return start;

        // A save chooser keeps the name it proposes, in the nearest folder there is.
        const bool proposesName = request.saving && ! request.chooseFolder;
        const auto name = start.getFileName();

        if (proposesName)
            start = start.getParentDirectory();

        while (! start.isDirectory() && start.getParentDirectory() != start)
            start = start.getParentDirectory();

        const auto folder = start.isDirectory() ? start : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return proposesName ? folder.getChildFile (name) : folder;
    }

    namespace
    {
        /** A prompt is opened to be typed in: Tab goes through its fields from the top, then
            its buttons (Shift+Tab back), and its first field takes the keys at once, its text
            selected, rather than the first button (Return still answers with it). */
        void takeTheKeys (juce::AlertWindow& window, const juce::StringArray& fieldNames)
        {
            // The window puts its buttons first in its focus order, and the fields after them by
            // their place on the screen; a window manager gives the window its focus only once
            // it is mapped, when the window hands it to the first in that order.
            int order = 0;

            for (const auto& name : fieldNames)
                if (auto* field = window.getTextEditor (name))
                    field->setExplicitFocusOrder (++order);

            for (auto* child : window.getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child))
                    button->setExplicitFocusOrder (order + 1);   // left to right among themselves

            if (auto* first = window.getTextEditor (fieldNames[0]))
                first->grabKeyboardFocus();
        }
    }

    void JuceDialogs::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message, std::function<void()> onClosed)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (icon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton ("OK")
                                 .withAssociatedComponent (getOwner());

        openRepaintingWhatItCovers ([&]
        {
            juce::NativeMessageBox::showAsync (options, [onClosed = std::move (onClosed)] (int)
            {
                if (onClosed)
                    onClosed();
            });
        });
    }

    void JuceDialogs::confirm (juce::MessageBoxIconType icon, const juce::String& title,
                               const juce::String& message, const juce::String& okText,
                               const juce::String& cancelText, std::function<void (bool)> onResult)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The Linux "native" box is a JUCE alert window whose two-button answer JUCE 7
        // reports the other way round from the other platforms (first button 1, not 0).
        // Built here directly, its return values are the look and feel's own: the first
        // button gives 1, the second 0.
        auto* owner = getOwner();
        auto& lookAndFeel = owner != nullptr ? owner->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
        auto* window = lookAndFeel.createAlertWindow (title, message, okText, cancelText, {}, icon, 2, owner);
        repaintWhatItCoversOnceClosed (*window);

        window->enterModalState (true, juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
        {
            if (onResult)
                onResult (result == 1);
        }), true);
       #else
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (icon)
                                 .withTitle (title)
                                 .withMessage (message)
                                 .withButton (okText)
                                 .withButton (cancelText)
                                 .withAssociatedComponent (getOwner());

        // The native box answers with the index of the button: 0 is the first.
        openRepaintingWhatItCovers ([&]
        {
            juce::NativeMessageBox::showAsync (options, [onResult = std::move (onResult)] (int buttonIndex)
            {
                if (onResult)
                    onResult (buttonIndex == 0);
            });
        });
       #endif
    }

    void JuceDialogs::askForText (const juce::String& title, const juce::String& message,
                                  const juce::String& initialText,
                                  std::function<void (std::optional<juce::String>)> onResult,
                                  const TextPromptLabels& labels)
    {
        constexpr auto editorName = "name";
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, getOwner());
        window->addTextEditor (editorName, initialText, labels.fieldLabel);
        window->addButton (labels.okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (labels.cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        setWholeMessage (*window, message);

        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        repaintWhatItCoversOnceClosed (*window);

        // The window is deleted by the modal manager right after this callback has run.
        window->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeWindow, onResult = std::move (onResult)] (int result)
            {
                std::optional<juce::String> text;

                if (result == 1 && safeWindow != nullptr)
                    text = safeWindow->getTextEditorContents (editorName);

                if (onResult)
                    onResult (std::move (text));
            }), true);

        takeTheKeys (*window, { editorName });
    }

    void JuceDialogs::askForFields (const juce::String& title, const juce::String& message,
                                    const std::vector<PromptField>& fields,
                                    std::function<void (std::optional<juce::StringArray>)> onResult,
                                    const TextPromptLabels& labels)
    {
        auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, getOwner());
        juce::StringArray names;

        for (const auto& field : fields)
        {
            window->addTextEditor (field.name, field.initialText, field.label);
            names.add (field.name);
        }

        window->addButton (labels.okText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton (labels.cancelText, 0, juce::KeyPress (juce::KeyPress::escapeKey));
        setWholeMessage (*window, message);

        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        repaintWhatItCoversOnceClosed (*window);

        // The window is deleted by the modal manager right after this callback has run.
        window->enterModalState (true, juce::ModalCallbackFunction::create (
            [safeWindow, names, onResult = std::move (onResult)] (int result)
            {
                std::optional<juce::StringArray> texts;

                if (result == 1 && safeWindow != nullptr)
                {
                    texts.emplace();

                    for (const auto& name : names)
                        texts->add (safeWindow->getTextEditorContents (name));
                }

                if (onResult)
                    onResult (std::move (texts));
            }), true);

        if (! names.isEmpty())
            takeTheKeys (*window, names);
    }

    void JuceDialogs::chooseFile (const FileRequest& request, std::function<void (juce::File)> onResult)
    {
       #if JUCE_LINUX || JUCE_BSD
        chooseOnDesktop (request, false, [onResult = std::move (onResult)] (juce::Array<juce::File> files)
        {
            if (onResult)
                onResult (files.isEmpty() ? juce::File() : files.getFirst());
        });
       #else
        auto chooser = std::make_shared<juce::FileChooser> (request.title, chooserStartFolder (request), request.pattern);

        int flags = request.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                   : juce::FileBrowserComponent::openMode;
        flags |= request.chooseFolder ? juce::FileBrowserComponent::canSelectDirectories
                                      : juce::FileBrowserComponent::canSelectFiles;

        // The callback keeps the chooser alive until its result has been handled.
        openRepaintingWhatItCovers ([&]
        {
            chooser->launchAsync (flags, [chooser, onResult = std::move (onResult)] (const juce::FileChooser& finished)
            {
                if (onResult)
                    onResult (finished.getResult());
            });
        });
       #endif
    }

    void JuceDialogs::chooseFiles (const FileRequest& request, std::function<void (juce::Array<juce::File>)> onResult)
    {
       #if JUCE_LINUX || JUCE_BSD
        chooseOnDesktop (request, true, std::move (onResult));
       #else
        auto chooser = std::make_shared<juce::FileChooser> (request.title, chooserStartFolder (request), request.pattern);
        const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                        | juce::FileBrowserComponent::canSelectMultipleItems;

        openRepaintingWhatItCovers ([&]
        {
            chooser->launchAsync (flags, [chooser, onResult = std::move (onResult)] (const juce::FileChooser& finished)
            {
                if (onResult)
                    onResult (finished.getResults());
            });
        });
       #endif
    }

    void JuceDialogs::chooseOnDesktop (const FileRequest& request, bool several,
                                       std::function<void (juce::Array<juce::File>)> onResult)
    {
        const auto chooser = findDesktopChooser();

        auto answer = [this, alive = std::weak_ptr<bool> (lifetime), onResult] (ChooserAnswer chosen)
        {
            juce::Array<juce::File> files;

            for (const auto& file : chosen.files)
                files.add (file);

            if (onResult)
                onResult (files);

            if (! chosen.problems.isEmpty() && ! alive.expired())
                showMessage (juce::MessageBoxIconType::WarningIcon, "That name cannot be used",
                             chosen.problems.joinIntoString ("\n"));
        };

        if (chooser != DesktopChooser::none && openDesktopChooser (chooser, request, several, getOwner(), std::move (answer)))
            return;

        // A file is typed after the folder it is proposed in.
        auto start = chooserStartFolder (request);

        if (start == juce::File())
            start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        auto proposal = start.getFullPathName();

        if (! request.chooseFolder && start.isDirectory())
            proposal = juce::File::addTrailingSeparator (proposal);

        askForTypedPath (request, {}, proposal, std::move (onResult));
    }

    void JuceDialogs::askForTypedPath (const FileRequest& request, const juce::String& problem, const juce::String& typed,
                                       std::function<void (juce::Array<juce::File>)> onResult)
    {
        const juce::String instruction = request.chooseFolder ? "Type the full path of the folder."
                                       : request.saving       ? "Type the full path of the file to save."
                                                              : "Type the full path of the file.";
        const auto message = (problem.isNotEmpty() ? problem + "\n\n" : juce::String()) + instruction
                           + "\n\nNo file chooser of the desktop (zenity or kdialog) was found, so the path is typed here.";

        TextPromptLabels labels;
        labels.okText = request.saving ? "Save" : request.chooseFolder ? "Choose" : "Open";
        labels.fieldLabel = "Path";

        askForText (request.title, message, typed,
                    [this, alive = std::weak_ptr<bool> (lifetime), request, onResult] (std::optional<juce::String> text)
        {
            juce::File file;
            juce::String why;

            if (! text.has_value() || alive.expired())
            {
                if (onResult)
                    onResult ({});

                return;
            }

            if (! typedPathIsUsable (request, *text, file, why))
            {
                askForTypedPath (request, why, *text, onResult);
                return;
            }

            if (request.saving && ! request.chooseFolder && file.existsAsFile())
            {
                // As a chooser does: a "no" goes back to the name.
                confirm (juce::MessageBoxIconType::WarningIcon, "Replace the existing file?",
                         "\"" + file.getFileName() + "\" already exists in " + file.getParentDirectory().getFullPathName()
                             + ". Saving replaces it.",
                         "Replace", "Cancel",
                         [this, alive, request, typed = *text, file, onResult] (bool replace)
                         {
                             if (replace)
                             {
                                 if (onResult)
                                     onResult ({ file });
                             }
                             else if (! alive.expired())
                             {
                                 askForTypedPath (request, {}, typed, onResult);
                             }
                             else if (onResult)
                             {
                                 onResult ({});
                             }
                         });
                return;
            }

            if (onResult)
                onResult ({ file });
        }, labels);

        // The path is proposed to be added to: the caret goes after it, nothing is selected.
        if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            if (auto* field = window->getTextEditor ("name"))
            {
                field->setSelectAllWhenFocused (false);
                field->moveCaretToEnd();
            }
        }
    }

    bool typedPathIsUsable (const FileRequest& request, const juce::String& typed, juce::File& file, juce::String& problem)
    {
        auto path = typed;

        // The home folder's sign is read here: a path is never handed to the framework to expand.
        if (path == "~" || path.startsWith ("~/"))
            path = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + path.substring (1);

        if (! path.startsWithChar ('/'))
        {
            problem = "A full path starts with \"/\", or with \"~/\" for the home folder.";
            return false;
        }

        const juce::File candidate (path);

        if (request.chooseFolder)
        {
            if (! candidate.isDirectory())
            {
                problem = "There is no folder at " + candidate.getFullPathName() + ".";
                return false;
            }
        }
        else if (candidate.isDirectory())
        {
            problem = candidate.getFullPathName() + " is a folder: add the name of the file to it.";
            return false;
        }
        else if (request.saving ? ! candidate.getParentDirectory().isDirectory() : ! candidate.existsAsFile())
        {
            problem = request.saving ? "There is no folder at " + candidate.getParentDirectory().getFullPathName() + "."
                                     : "There is no file at " + candidate.getFullPathName() + ".";
            return false;
        }

        file = candidate;
        return true;
    }
}
