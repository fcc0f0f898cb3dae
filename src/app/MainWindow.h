#pragma once

#include "app/MainComponent.h"
#include "ui/WindowSizeLimits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace korvid::ui
{
    /** The one top-level window: native title bar, resizable between 1100 x 720 and
        8000 x 6000 (frame and title bar included, in the interface's pixels, so it grows on
        the screen with the interface size), owning the main component as its content. */
    class MainWindow : public juce::DocumentWindow,
                       private juce::Timer
    {
    public:
        static constexpr int minimumWidth = 1100;
        static constexpr int minimumHeight = 720;
        static constexpr int maximumWidth = 8000;
        static constexpr int maximumHeight = 6000;

        /** Puts the empty window on the desktop, not yet visible. */
        MainWindow();
        ~MainWindow() override;

        /** Takes the component as owned content at its own size, fits the window to the
            user area of its screen (shrunk to it, at least the minimum, centred; see
            fitOnScreen) and shows it. Once the window manager has told the frame it draws,
            the window is fitted again with the frame counted. */
        void showMainComponent (std::unique_ptr<MainComponent> component);

        MainComponent* getMainComponent() const noexcept { return content.getComponent(); }

        /** Lets the main component ask first (while a render runs), then quits. */
        void closeButtonPressed() override;

        /** Each tells the window manager the window's limits again (retellSizeLimits). */
        void moved() override;
        void resized() override;

    private:
        void timerCallback() override;

        juce::Component::SafePointer<MainComponent> content;
        WindowSizeLimits sizeLimits { { minimumWidth, minimumHeight }, { maximumWidth, maximumHeight } };
        int framePolls = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };
}
