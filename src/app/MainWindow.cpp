#include "app/MainWindow.h"

#include "app/AppState.h"
#include "ui/Palette.h"
#include "ui/WindowManagerCatchUp.h"
#include "ui/WindowPlacement.h"

namespace korvid::ui
{
    namespace
    {
        // How often the window looks for the frame the window manager draws, and how many
        // times at most: without a window manager none is ever told.
        constexpr int framePollMilliseconds = 50;
        constexpr int maxFramePolls = 200;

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
        {
            fitOnScreen (*this, true);
            stopTimer();
            return;
        }

        // The window manager may have told the frame in a notice JUCE has taken in but not
        // read: without this the window could stay where it was first put, past the screen's
        // edges, once the polls ran out.
        wakeEventReading (*this);

        if (++framePolls >= maxFramePolls)
            stopTimer();
    }

    // JUCE puts the window's place and size in the hints it holds the window manager to each
    // time it moves or sizes it, and puts the limits back only once it has read the display's
    // answer, which can wait long: the window could be dragged below its minimum meanwhile.
    void MainWindow::moved()
    {
        juce::DocumentWindow::moved();
        retellSizeLimits (*this);
    }

    void MainWindow::resized()
    {
        juce::DocumentWindow::resized();
        retellSizeLimits (*this);
    }

    void MainWindow::closeButtonPressed()
    {
        if (auto* mainComponent = content.getComponent())
            mainComponent->requestClose ([] { quitApplication(); });
        else
            quitApplication();
    }
}
