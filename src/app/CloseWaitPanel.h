#pragma once

#include "app/DocumentSaves.h"
#include "app/SessionJobs.h"
#include "ui/WaitPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace korvid::ui
{
    /** What the window shows while its close waits for work that changes files (a split
        putting its take back, a document being saved): the work's own sentence and a button to
        quit without it. It covers the whole window, so nothing else is started meanwhile, and
        never holds up the message thread. `onEnd` runs once, on the message thread: when no
        such work is left (false), or when the button was pressed (true; then the jobs no longer
        wait for that work at the end, and a save cut off keeps its file as it was). */
    class CloseWaitPanel : public WaitPanel,
                           private SessionJobs::Listener,
                           private DocumentSaves::Listener
    {
    public:
        CloseWaitPanel (SessionJobs& jobs, DocumentSaves& saves, std::function<void (bool quitAnyway)> onEnd);
        ~CloseWaitPanel() override;

        juce::TextButton& getQuitButton() noexcept        { return getButton(); }

    private:
        void sessionJobsChanged() override;
        void documentSavesChanged() override;
        /** Shows what is waited for now; false when nothing is. */
        bool showWhatIsWaitedFor();
        void end (bool quitAnyway);

        SessionJobs& sessionJobs;
        DocumentSaves& documentSaves;
        std::function<void (bool)> whenEnded;
        bool ended = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseWaitPanel)
    };
}
