#pragma once

#include "core/platform/ChooserAnswer.h"
#include "ui/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

namespace korvid::ui
{
    /** The desktop's own file chooser, run as a program of its own. It browses the disk in
        its own process, whatever the names there; its answer is read here as bytes and
        checked (readChooserAnswer) before any text is made of it. The framework's own browser
        makes text of every name it lists, unchecked, so it is never used where names are
        bytes. */
    enum class DesktopChooser : int
    {
        none,
        zenity,
        kdialog
    };

    /** The chooser this desktop offers: kdialog in a KDE session or where zenity is missing,
        else zenity; none when neither is on PATH. */
    DesktopChooser findDesktopChooser();

    /** The arguments that open `chooser` for the request in `start` (a folder to open, or the
        file a save proposes); `several` takes one or more files. The paths are absolute, so
        the chooser needs no working directory of its own. */
    std::vector<std::string> desktopChooserArguments (DesktopChooser chooser, const FileRequest& request,
                                                      const juce::File& start, bool several);

    /** How the chooser frames the paths it prints for a request of one (`several` false) or
        more files. */
    ChooserFraming desktopChooserFraming (DesktopChooser chooser, bool several);

    /** Opens the chooser for the request, held in front of the window of `owner` (may be null:
        the active window), which stays free. `onAnswer` runs later on the message thread with
        what was chosen: nothing when it was cancelled, or closed by cancelOpenDesktopChoosers().
        While a chooser of the same title asked for by the same `owner` is still open (the same
        button pressed again) about the same subject, that one is brought to the front instead
        and `onAnswer` is never called: the open one answers. One open about another subject
        (the page shows another report or project now) is ended and answers as if cancelled,
        and a new one opens for this request.
        False when it could not be started; then `onAnswer` is never called. */
    bool openDesktopChooser (DesktopChooser chooser, const FileRequest& request, bool several,
                             juce::Component* owner, std::function<void (ChooserAnswer)> onAnswer);

    /** Ends every desktop chooser still open, each answering as if cancelled (their answers
        run before this returns). True when there was one. Message thread. */
    bool cancelOpenDesktopChoosers();
}
