/*
 * Holds the window's close while file-changing session jobs or document saves run, and shows the
 * sentence for whichever is waited on. Each change from either source runs `showWhatIsWaitedFor`
 * again. Once nothing is left, the panel ends with false. The quit button drops the file work and
 * ends with true. Ending happens only once and is posted to the message thread, so the owner may
 * delete the panel in its callback.
 */
#include "app/CloseWaitPanel.h"

#include "app/AppState.h"

#include <utility>

namespace korvid::ui
{
    CloseWaitPanel::CloseWaitPanel (SessionJobs& jobs, DocumentSaves& saves, std::function<void (bool)> onEnd)
        : WaitPanel ("Quit anyway"), sessionJobs (jobs), documentSaves (saves), whenEnded (std::move (onEnd))
    {
        // The result is ignored here, because the constructor never ends the panel. The caller
        // creates it only while something is waited for.
        showWhatIsWaitedFor();

        getButton().onClick = [this]
        {
            // The jobs are told to skip their file work before ending, so the close that follows
            // does not wait on it.
            sessionJobs.quitWithoutFileWork();
            end (true);
        };

        sessionJobs.listeners.add (this);
        documentSaves.listeners.add (this);
    }

    CloseWaitPanel::~CloseWaitPanel()
    {
        documentSaves.listeners.remove (this);
        sessionJobs.listeners.remove (this);
    }

    bool CloseWaitPanel::showWhatIsWaitedFor()
    {
        const auto appName = juce::String (AppState::applicationName);
        juce::String waitText, note;

        // File work is named ahead of a save; only one sentence is shown at a time.
        if (const auto fileWork = sessionJobs.changingFilesWaitText(); fileWork.isNotEmpty())
        {
            waitText = fileWork;
            note = appName + " closes by itself once it is done. Quitting anyway leaves the files as they are now: the "
                             "next import of their folder puts back or names what was left half-way.";
        }
        else if (documentSaves.isSaving())
        {
            waitText = documentSaves.waitText();
            note = appName + " closes by itself once the disk has taken it. Quitting anyway leaves the disk as it "
                             "was before this save: a file saved before keeps what it held, and a new one is not made.";
        }

        // Neither source has anything left, so the texts stay as they were and the caller ends the
        // panel.
        if (waitText.isEmpty())
            return false;

        setTexts (waitText, note);
        return true;
    }

    void CloseWaitPanel::sessionJobsChanged()
    {
        if (! showWhatIsWaitedFor())
            end (false);
    }

    void CloseWaitPanel::documentSavesChanged()
    {
        if (! showWhatIsWaitedFor())
            end (false);
    }

    void CloseWaitPanel::end (bool quitAnyway)
    {
        // A press of the button followed by a change notice, or two notices, still call back only
        // once.
        if (std::exchange (ended, true))
            return;

        // Posted: whoever owns the panel may take it away in answer.
        juce::Component::SafePointer<CloseWaitPanel> safeThis (this);
        juce::MessageManager::callAsync ([safeThis, quitAnyway]
        {
            // A copy: the call may delete the panel, and with it its own callback.
            if (auto* self = safeThis.getComponent(); self != nullptr && self->whenEnded != nullptr)
                if (const auto callback = self->whenEnded)
                    callback (quitAnyway);
        });
    }
}
