/*
 * Dims the whole window at 80% opacity and draws a bordered box centred on it, at most 560 by 190
 * pixels and shrunk to fit smaller windows. The box holds the wait sentence and the note stacked
 * from the top, with the button in its bottom-right corner. boxBounds is shared by paint and
 * resized, so the drawn box and the laid-out children always agree. Every key press is swallowed.
 */
#include "ui/WaitPanel.h"

#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/Palette.h"

namespace korvid::ui
{
    namespace
    {
        constexpr int inset = 20;
        constexpr int buttonWidth = 130;
        constexpr int buttonHeight = 30;
    }

    WaitPanel::WaitPanel (const juce::String& buttonText)
        : button (buttonText)
    {
        setWantsKeyboardFocus (true);

        waitLabel.setFont (strongFont());
        waitLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (waitLabel, 0);
        // A horizontal scale of 1 stops the label from squashing its text to fit.
        waitLabel.setMinimumHorizontalScale (1.0f);

        noteLabel.setFont (bodyFont());
        noteLabel.setJustificationType (juce::Justification::topLeft);
        setLabelTone (noteLabel, 1);
        noteLabel.setMinimumHorizontalScale (1.0f);

        addAndMakeVisible (waitLabel);
        addAndMakeVisible (noteLabel);
        addAndMakeVisible (button);
    }

    void WaitPanel::setTexts (const juce::String& waitText, const juce::String& note)
    {
        waitLabel.setText (waitText, juce::dontSendNotification);
        noteLabel.setText (note, juce::dontSendNotification);
    }

    juce::Rectangle<int> WaitPanel::boxBounds() const
    {
        // The box is clamped to the panel's own size, so a small window still shows all of it.
        return getLocalBounds().withSizeKeepingCentre (juce::jmin (boxWidth, getWidth()), juce::jmin (boxHeight, getHeight()));
    }

    void WaitPanel::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground.withAlpha (0.8f));

        const auto box = boxBounds();
        g.setColour (colours::panelBackground);
        g.fillRect (box);
        g.setColour (colours::outline);
        g.drawRect (box, 1);
    }

    void WaitPanel::resized()
    {
        auto area = boxBounds().reduced (inset);
        // The button is taken from the bottom first, so the labels share whatever height remains
        // above it.
        button.setBounds (area.removeFromBottom (buttonHeight).removeFromRight (buttonWidth));
        area.removeFromBottom (8);
        // Leaves the wait sentence room for about two and a half lines of its font; the note takes
        // the rest.
        waitLabel.setBounds (area.removeFromTop (juce::roundToInt (strongFont().getHeight() * 2.6f)));
        noteLabel.setBounds (area);
    }

    bool WaitPanel::keyPressed (const juce::KeyPress&)
    {
        // The pages underneath take no keys while the window waits; the button takes its own.
        return true;
    }
}
