#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    /** What the window shows while it waits for work that must end first (a save the close or
        an open waits for, a split putting its take back): a sentence saying what it waits for,
        a note, and one button that stops waiting. It covers the whole window, so that nothing
        underneath is started meanwhile, takes the keys that would reach the pages, and never
        holds up the message thread. */
    class WaitPanel : public juce::Component
    {
    public:
        static constexpr int boxWidth = 560;
        static constexpr int boxHeight = 190;

        explicit WaitPanel (const juce::String& buttonText);

        void setTexts (const juce::String& waitText, const juce::String& note);

        const juce::Label& getWaitLabel() const noexcept  { return waitLabel; }
        const juce::Label& getNoteLabel() const noexcept  { return noteLabel; }
        juce::TextButton& getButton() noexcept            { return button; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        juce::Rectangle<int> boxBounds() const;

        juce::Label waitLabel;
        juce::Label noteLabel;
        juce::TextButton button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaitPanel)
    };
}
