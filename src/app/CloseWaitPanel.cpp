#include "app/CloseWaitPanel.h"

#include "app/AppState.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/Palette.h"

#include <utility>

namespace korvid::ui
{
    namespace
    {
        constexpr int inset = 20;
        constexpr int buttonWidth = 130;
        constexpr int buttonHeight = 30;
    }

    CloseWaitPanel::CloseWaitPanel (SessionJobs& jobs, std::function<void()> onEnd)
        : sessionJobs (jobs), whenEnded (std::move (onEnd))
    {
        setWantsKeyboardFocus (true);

        waitLabel.setFont (strongFont());
        waitLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (waitLabel, 0);
        waitLabel.setText (sessionJobs.changingFilesWaitText(), juce::dontSendNotification);
        waitLabel.setMinimumHorizontalScale (1.0f);

        noteLabel.setFont (bodyFont());
        noteLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (noteLabel, 1);
        noteLabel.setMinimumHorizontalScale (1.0f);
        noteLabel.setText (juce::String (AppState::applicationName)
                               + " closes by itself once it is done. Quitting anyway leaves the files as they are "
                                 "now: the next import of their folder puts back or names what was left half-way.",
                           juce::dontSendNotification);

        quitButton.onClick = [this]
        {
            sessionJobs.quitWithoutFileWork();
            end();
        };

        addAndMakeVisible (waitLabel);
        addAndMakeVisible (noteLabel);
        addAndMakeVisible (quitButton);
        sessionJobs.listeners.add (this);
    }

    CloseWaitPanel::~CloseWaitPanel()
    {
        sessionJobs.listeners.remove (this);
    }

    juce::Rectangle<int> CloseWaitPanel::boxBounds() const
    {
        return getLocalBounds().withSizeKeepingCentre (juce::jmin (boxWidth, getWidth()), juce::jmin (boxHeight, getHeight()));
    }

    void CloseWaitPanel::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground.withAlpha (0.8f));

        const auto box = boxBounds();
        g.setColour (colours::panelBackground);
        g.fillRect (box);
        g.setColour (colours::outline);
        g.drawRect (box, 1);
    }

    void CloseWaitPanel::resized()
    {
        auto area = boxBounds().reduced (inset);
        quitButton.setBounds (area.removeFromBottom (buttonHeight).removeFromRight (buttonWidth));
        area.removeFromBottom (8);
        waitLabel.setBounds (area.removeFromTop (juce::roundToInt (strongFont().getHeight() * 2.6f)));
        noteLabel.setBounds (area);
    }

    bool CloseWaitPanel::keyPressed (const juce::KeyPress&)
    {
        // The pages underneath take no keys while the window closes; the button takes its own.
        return true;
    }

    void CloseWaitPanel::sessionJobsChanged()
    {
        if (const auto text = sessionJobs.changingFilesWaitText(); text.isNotEmpty())
        {
            waitLabel.setText (text, juce::dontSendNotification);
            return;
        }

        end();
    }

    void CloseWaitPanel::end()
    {
        if (std::exchange (ended, true))
            return;

        // Posted: whoever owns the panel may take it away in answer.
        juce::Component::SafePointer<CloseWaitPanel> safeThis (this);
        juce::MessageManager::callAsync ([safeThis]
        {
            // A copy: the call may delete the panel, and with it its own callback.
            if (auto* self = safeThis.getComponent(); self != nullptr && self->whenEnded != nullptr)
                if (const auto callback = self->whenEnded)
                    callback();
        });
    }
}
