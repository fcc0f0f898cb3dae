#pragma once

#include "app/MainWindow.h"
#include "ui/DisplayQueueDrain.h"
#include "ui/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace korvid::ui
{
    /** The application object: owns the look and feel, the main window, and what hands the
        window events the display left queued. */
    class KorvidApplication final : public juce::JUCEApplication
    {
    public:
        KorvidApplication();
        ~KorvidApplication() override;

        const juce::String getApplicationName() override;
        const juce::String getApplicationVersion() override;
        bool moreThanOneInstanceAllowed() override;

        /** Starts handing on queued display events, builds the look and feel, then the window
            with the main component. The command line is ignored. */
        void initialise (const juce::String& commandLine) override;

        /** Deletes the window (and with it everything it owns) while the look and feel is
            still the default, then the look and feel; queued display events are handed on
            until the end. */
        void shutdown() override;

        /** Quits without a question: a request from the system is not questioned. Every box
            still open is first ended as if cancelled, its answer given, so the quit follows a
            moment later, through the message loop. */
        void systemRequestedQuit() override;

        MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    private:
        static constexpr int maximumDialogRounds = 16;
        static void quitOnceDialogsAreClosed (int roundsLeft);

        std::unique_ptr<DisplayQueueDrain> displayQueueDrain;
        std::unique_ptr<AppLookAndFeel> lookAndFeel;
        std::unique_ptr<MainWindow> mainWindow;
    };

    /** The factory the platform entry point installs. */
    juce::JUCEApplicationBase* createVelvaneApplication();
}
