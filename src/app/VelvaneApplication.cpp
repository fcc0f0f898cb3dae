#include "app/VelvaneApplication.h"

#include "app/AppState.h"
#include "ui/CancelOpenDialogs.h"

namespace korvid::ui
{
    KorvidApplication::KorvidApplication() = default;
    KorvidApplication::~KorvidApplication() = default;

    const juce::String KorvidApplication::getApplicationName()    { return AppState::applicationName; }
    const juce::String KorvidApplication::getApplicationVersion() { return "0.95.0"; }
    bool KorvidApplication::moreThanOneInstanceAllowed()          { return true; }

    void KorvidApplication::initialise (const juce::String&)
    {
        // From the first window on: a close read off the display while it starts is handled.
        displayQueueDrain = std::make_unique<DisplayQueueDrain>();

        auto newLookAndFeel = std::make_unique<AppLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (newLookAndFeel.get());
        lookAndFeel = std::move (newLookAndFeel);

        auto window = std::make_unique<MainWindow>();
        window->showMainComponent (std::make_unique<MainComponent>());
        mainWindow = std::move (window);
    }

    void KorvidApplication::shutdown()
    {
        // Whatever is still open now is answered as cancelled; a desktop chooser must not outlive us.
        cancelOpenDialogs();

        // Every component goes while its look and feel is still alive and the default.
        mainWindow.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        displayQueueDrain.reset();
    }

    void KorvidApplication::systemRequestedQuit()
    {
        quitOnceDialogsAreClosed (maximumDialogRounds);
    }

    void KorvidApplication::quitOnceDialogsAreClosed (int roundsLeft)
    {
        // Boxes still open are answered as cancels, through the message loop, while everything
        // they may reach is there; an answer may open another box, which the next round ends.
        // An answer that keeps opening boxes is given up on rather than holding up the quit.
        if (cancelOpenDialogs() && roundsLeft > 0)
        {
            juce::MessageManager::callAsync ([roundsLeft] { quitOnceDialogsAreClosed (roundsLeft - 1); });
            return;
        }

        quit();
    }

    juce::JUCEApplicationBase* createVelvaneApplication()
    {
        return new KorvidApplication();
    }
}
