#include "ui/CancelOpenDialogs.h"

#include "support/MessageLoop.h"
#include "ui/DesktopFileChooser.h"
#include "ui/JuceDialogs.h"
#include "ui/StandInChooser.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    int openModalCount()
    {
        // Counts the components JUCE holds modal, which is how the test sees the program's own
        // boxes.
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }

    // As the program quits: every chooser, prompt, message box and menu still open is answered
    // as a cancel, and a desktop chooser's program is gone.
    TEST (CancelOpenDialogsTests, EveryOpenBoxAndChooserIsAnsweredAsCancelled)
    {
        testsupport::StandInChooser standIn;
        standIn.answerWith (testsupport::StandInChooser::Answer::wait);
        JuceDialogs dialogs;
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

        std::optional<juce::File> desktopChoice;
        dialogs.chooseFile ({ false, true, "Add a folder of audio files", folder, {}, {} }, [&] (juce::File f) { desktopChoice = f; });
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return standIn.pid() > 0; }, 120000 * test::sanitizerSlowdown));
        const auto pid = standIn.pid();

        std::optional<juce::File> typedChoice;
        {
            // While noChooser lives, chooseFile uses the program's own chooser, so this request
            // becomes a modal component, not a process.
            const testsupport::NoDesktopChooser noChooser;
            dialogs.chooseFile ({ false, false, "Open a project", folder, "*.vlpr", {} }, [&] (juce::File f) { typedChoice = f; });
        }

        bool messageClosed = false;
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "The stem was not split", "The disk is full.",
                             [&] { messageClosed = true; });

        // A "no" that asks something else: that question is ended too.
        std::optional<bool> confirmed;
        // The outer optional is set when the prompt answers; an empty inner one means it was
        // cancelled.
        std::optional<std::optional<juce::String>> askedAfter;
        dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Clear the track list?", "Everything goes.", "OK", "Cancel",
                         [&] (bool ok)
                         {
                             confirmed = ok;
                             dialogs.askForText ("Rename", "A new name:", "Brass",
                                                 [&] (std::optional<juce::String> text) { askedAfter = text; });
                         });

        std::optional<int> menuResult;
        juce::PopupMenu menu;
        menu.addItem (1, "Unassigned");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 2, 2 }),
                            [&] (int result) { menuResult = result; });

        // Four modal components are expected: the typed chooser, the message box, the confirm and
        // the menu.
        ASSERT_TRUE (test::pumpMessagesUntil ([] { return openModalCount() == 4; }, 60000 * test::sanitizerSlowdown));
        EXPECT_FALSE (desktopChoice || typedChoice || messageClosed || confirmed || menuResult);

        // The desktop chooser answers at once, the program's own boxes through the message loop.
        EXPECT_TRUE (cancelOpenDialogs());
        EXPECT_EQ (desktopChoice, std::optional<juce::File> (juce::File()));
        EXPECT_FALSE (testsupport::hasChildProcessNamed ("zenity"));
        // The confirm's callback runs while messages are pumped and opens the rename prompt, which
        // leaves one modal component.
        test::pumpMessagesUntil ([&] { return askedAfter.has_value() || openModalCount() == 1; }, 60000 * test::sanitizerSlowdown);

        // The prompt the "no" opened is ended by the next round, as the application's quit does.
        EXPECT_EQ (openModalCount(), 1);
        EXPECT_TRUE (cancelOpenDialogs());
        test::pumpMessagesUntil ([&] { return askedAfter.has_value(); }, 60000 * test::sanitizerSlowdown);
        // False here means nothing was left open to end.
        EXPECT_FALSE (cancelOpenDialogs());

        EXPECT_EQ (desktopChoice, std::optional<juce::File> (juce::File()));
        EXPECT_EQ (typedChoice, std::optional<juce::File> (juce::File()));
        EXPECT_TRUE (messageClosed);
        EXPECT_EQ (confirmed, std::optional<bool> (false));
        ASSERT_TRUE (askedAfter.has_value());
        EXPECT_FALSE (askedAfter->has_value());
        EXPECT_EQ (menuResult, std::optional<int> (0));
        EXPECT_EQ (openModalCount(), 0);
        // Signal 0 only checks whether the process exists; -1 means it has ended.
        EXPECT_EQ (::kill (pid, 0), -1);
    }
}
}
