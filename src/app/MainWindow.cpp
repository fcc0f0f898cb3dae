#include "app/MainWindow.h"

#include "app/AppState.h"
#include "ui/Palette.h"
#include "ui/WindowPlacement.h"

namespace korvid::ui
{
    namespace
    {
        // How long the window waits, at most, to learn the frame the window manager draws.
        constexpr int framePollMilliseconds = 50;
        constexpr int maxFramePolls = 100;

        void quitApplication()
        {
            if (auto* application = juce::JUCEApplication::getInstance())
                application->systemRequestedQuit();
        }
    }

    MainWindow::MainWindow()
        : juce::DocumentWindow (AppState::applicationName, colours::windowBackground, juce::DocumentWindow::allButtons, false)
    {
        // Put on the desktop only once its title bar and limits are set: JUCE brings a window
        // on the desktop to the front, shown at its first tiny size, whenever one of them
        // changes, and the empty window would stay on the screen while the pages are built.
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        setConstrainer (&sizeLimits);
        addToDesktop();

        // The display's focus can reach the window well after a field inside took the
        // keyboard focus (the field's own grab asks for it). JUCE then gives the focus to the
        // window itself when nothing it remembers from the last focus loss is still there,
        // which closes an in-place editor. A window that does not take the focus itself
        // leaves it with whatever has it inside, or hands it to the main component.
        setWantsKeyboardFocus (false);
    }

    MainWindow::~MainWindow()
    {
        stopTimer();
        setConstrainer (nullptr);
        content = nullptr;
    }

    void MainWindow::showMainComponent (std::unique_ptr<MainComponent> component)
    {
        content = component.get();
        setContentOwned (component.release(), true);
        sizeLimits.followInterfaceScale();
        fitOnScreen (*this, true);
        setVisible (true);

        // The window manager tells the frame it draws only once the window is shown.
        framePolls = 0;
        startTimer (framePollMilliseconds);
    }

    void MainWindow::timerCallback()
    {
        auto* peer = getPeer();
        const bool framed = peer != nullptr && static_cast<bool> (peer->getFrameSizeIfPresent());

        if (framed)
            fitOnScreen (*this, true);

        if (framed || ++framePolls >= maxFramePolls)
            stopTimer();
    }

    void MainWindow::closeButtonPressed()
    {
        if (auto* mainComponent = content.getComponent())
            mainComponent->requestClose ([] { quitApplication(); });
        else
            quitApplication();
    }
}
