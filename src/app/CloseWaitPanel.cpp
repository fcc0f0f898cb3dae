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

    CloseWaitPanel::CloseWaitPanel (SessionJobs& jobs, DocumentSaves& saves, std::function<void (bool)> onEnd)
        : sessionJobs (jobs), documentSaves (saves), whenEnded (std::move (onEnd))
    {
        setWantsKeyboardFocus (true);

        waitLabel.setFont (strongFont());
        waitLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (waitLabel, 0);
        waitLabel.setMinimumHorizontalScale (1.0f);

        noteLabel.setFont (bodyFont());
        noteLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (noteLabel, 1);
        noteLabel.setMinimumHorizontalScale (1.0f);
        showWhatIsWaitedFor();

        quitButton.onClick = [this]
        {
            sessionJobs.quitWithoutFileWork();
            end (true);
        };

        addAndMakeVisible (waitLabel);
        addAndMakeVisible (noteLabel);
        addAndMakeVisible (quitButton);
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

        if (waitText.isEmpty())
            return false;

        waitLabel.setText (waitText, juce::dontSendNotification);
        noteLabel.setText (note, juce::dontSendNotification);
        return true;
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
