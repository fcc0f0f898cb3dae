/*
 * Picks where a file chooser opens and runs the choosers behind JuceDialogs. On Linux and BSD both
 * chooseFile and chooseFiles go through chooseOnDesktop, which hands the request to a desktop
 * chooser and, when none opens, falls back to askForTypedPath; that prompt loops through
 * typedPathIsUsable and an overwrite confirmation until it yields one file or a cancel. Elsewhere
 * the framework's FileChooser is launched asynchronously. Callbacks that may outlive the dialogs
 * hold a weak copy of `lifetime`, so an answer that comes after destruction still reaches the
 * caller, but only as an empty result.
 */
#include "ui/JuceDialogs.h"

#include "core/model/PathGuards.h"
#include "ui/DesktopFileChooser.h"
#include "ui/PopupCoverRepaint.h"

#include <memory>

namespace korvid::ui
{
    juce::File chooserStartFolder (const FileRequest& request)
    {
        auto start = request.start;

        // A start that exists, an empty File, or a save target whose folder exists is used
        // unchanged.
        if (start == juce::File() || start.exists() || (request.saving && start.getParentDirectory().isDirectory()))
            return start;

        // A save chooser keeps the name it proposes, in the nearest folder there is.
        const bool proposesName = request.saving && ! request.chooseFolder;
        const auto name = start.getFileName();

        // For a proposed save name the search starts at the file's folder. A folder request keeps
        // the missing path itself as the starting point of the walk.
        if (proposesName)
            start = start.getParentDirectory();

        // Climbs until an existing folder is found or the root is reached, where a file's parent
        // is itself. Example: saving /home/u/Gone/Sub/a.txt with Gone missing climbs to /home/u
        // and returns a.txt in it.
        while (! start.isDirectory() && start.getParentDirectory() != start)
            start = start.getParentDirectory();

        // Only when even the root is not a folder does the home folder take over.
        const auto folder = start.isDirectory() ? start : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        return proposesName ? fileInFolder (folder, name) : folder;
    }

    void JuceDialogs::chooseFile (const FileRequest& request, std::function<void (juce::File)> onResult)
    {
       #if JUCE_LINUX || JUCE_BSD
        // The desktop path always answers with an array. A single-file caller gets its first
        // entry, or an empty File on cancel.
        chooseOnDesktop (request, false, [onResult = std::move (onResult)] (juce::Array<juce::File> files)
        {
            if (onResult)
                onResult (files.isEmpty() ? juce::File() : files.getFirst());
        });
       #else
        auto chooser = std::make_shared<juce::FileChooser> (request.title, chooserStartFolder (request), request.pattern);

        // Saving asks the chooser to warn about overwriting, which the typed-path prompt
        // reproduces with its own confirmation.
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

        // Chosen files are copied out of the ChooserAnswer before the callback runs.
        auto answer = [this, alive = std::weak_ptr<bool> (lifetime), onResult] (ChooserAnswer chosen)
        {
            juce::Array<juce::File> files;

            for (const auto& file : chosen.files)
                files.add (file);

            // After the dialogs are gone the caller still hears back, but with nothing chosen, so
            // no file from a stale chooser is acted on.
            if (onResult)
                onResult (alive.expired() ? juce::Array<juce::File>() : files);

            // Names the chooser refused are reported after the result is delivered, and only while
            // `this` still exists, because showMessage is a member.
            if (! chosen.problems.isEmpty() && ! alive.expired())
                showMessage (juce::MessageBoxIconType::WarningIcon, "That name cannot be used",
                             chosen.problems.joinIntoString ("\n"));
        };

        // If no desktop chooser is found, or openDesktopChooser returns false, control falls
        // through to the typed prompt.
        if (chooser != DesktopChooser::none && openDesktopChooser (chooser, request, several, getOwner(), std::move (answer)))
            return;

        // A file is typed after the folder it is proposed in.
        auto start = chooserStartFolder (request);

        // An empty start leaves nothing to propose, so the prompt begins at the home folder.
        if (start == juce::File())
            start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

        auto proposal = start.getFullPathName();

        // A trailing separator lets the user type a file name straight after the folder. A folder
        // request shows the bare path, which can be accepted as it stands.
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

            // Both a cancelled prompt and dialogs that are already gone end in an empty array.
            if (! text.has_value() || alive.expired())
            {
                if (onResult)
                    onResult ({});

                return;
            }

            if (! typedPathIsUsable (request, *text, file, why))
            {
                // The prompt reopens with the reason on top and the text exactly as typed, so it
                // can be corrected rather than retyped.
                askForTypedPath (request, why, *text, onResult);
                return;
            }

            // Only saving to a plain file asks before replacing. A folder request or an open
            // request goes straight through.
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
                                 // The prompt reopens without a problem line, keeping the name for
                                 // the user to change.
                                 askForTypedPath (request, {}, typed, onResult);
                             }
                             else if (onResult)
                             {
                                 // Declining after the dialogs are gone cannot reopen the prompt,
                                 // so it reports a cancel.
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
            // This relies on the modal component right after askForText being that prompt's alert
            // window, with its field named "name".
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

        // The check runs after "~" has been expanded, so "~/a" passes and "~a" or "docs/a" fail
        // here.
        if (! path.startsWithChar ('/'))
        {
            problem = "A full path starts with \"/\", or with \"~/\" for the home folder.";
            return false;
        }

        const juce::File candidate (path);

        if (request.chooseFolder)
        {
            // For a folder request the path must already be a folder. Whether it is being saved to
            // does not matter.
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
            // Opening needs the file to exist already, while saving needs only its folder to
            // exist. For example, /tmp/new.txt passes for saving but not for opening.
            problem = request.saving ? "There is no folder at " + candidate.getParentDirectory().getFullPathName() + "."
                                     : "There is no file at " + candidate.getFullPathName() + ".";
            return false;
        }

        file = candidate;
        return true;
    }
}
