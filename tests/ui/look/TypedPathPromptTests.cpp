/*
 * Tests the prompt that stands in for a desktop file chooser. The first test checks how a typed
 * path is judged against what was asked for. The second drives the prompt's loop: it proposes a
 * path, says what is wrong with one it cannot use, and asks again. The fixture makes a fresh
 * temporary folder holding one file and points HOME at it for the test, so "~" resolves there. The
 * helpers find the modal alert window, click its buttons by their text, and wait for the clicked
 * window to go before returning whatever is modal next, which lets each step of the flow be
 * checked in order.
 */
#include "ui/JuceDialogs.h"

#include "support/MessageLoop.h"
#include "support/ScopedEnvironmentVariable.h"
#include "ui/AlertReading.h"
#include "ui/StandInChooser.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    /** A folder holding one take, which is also the home folder for the test's life. */
    class TypedPathTest : public ::testing::Test
    {
    protected:
        // Writing the text creates take.wav, so the open and replace cases have a real file to
        // find. HOME is set only after the folder exists, so "~" in the cases points at it.
        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (take.replaceWithText ("RIFF"));
            home.emplace ("HOME", folder.getFullPathName());
        }

        void TearDown() override
        {
            // HOME is restored before the folder is removed, in the reverse order of SetUp.
            home.reset();
            folder.deleteRecursively();
        }

        juce::String path (const juce::String& relative = {}) const
        {
            // Joins with "/" so expected strings match what the prompt shows. An empty argument
            // gives the folder itself with no trailing slash: path() is the folder, and path
            // ("Cues") is the folder followed by "/Cues".
            return relative.isEmpty() ? folder.getFullPathName() : folder.getFullPathName() + "/" + relative;
        }

        // A new Uuid in the name gives each fixture instance its own folder, so runs neither share
        // files nor meet leftovers.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-typed-path-" + juce::Uuid().toString());
        juce::File take = folder.getChildFile ("take.wav");
        // Optional so the override can start in SetUp after the folder exists and end in TearDown
        // before the folder is deleted.
        std::optional<test::ScopedEnvironmentVariable> home;
    };

    // Pumps messages for up to 5000 ms until the topmost modal component (index 0) is an alert
    // window. On timeout it returns null, which the callers check with ASSERT_NE.
    juce::AlertWindow* waitForAlertWindow()
    {
        juce::AlertWindow* window = nullptr;
        test::pumpMessagesUntil ([&]
        {
            window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            return window != nullptr;
        }, 5000);
        return window;
    }

    // Looks only at direct children and needs the button text to match exactly. It returns false
    // when none matches, and typeAndClick then reports the label.
    bool clickButton (juce::AlertWindow& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            {
                button->triggerClick();
                return true;
            }
        }

        return false;
    }

    /** Types into the open prompt and clicks `button`; the window that is open next. */
    juce::AlertWindow* typeAndClick (juce::AlertWindow& prompt, const juce::String& typed, const juce::String& button)
    {
        // The text field is named "name". An alert without one, such as the replace question,
        // ignores the typed text.
        if (auto* field = prompt.getTextEditor ("name"))
            field->setText (typed);

        EXPECT_TRUE (clickButton (prompt, button)) << button;
        // The SafePointer turns null once the clicked window is deleted, so the wait ends after
        // the prompt has gone. Any window it opened is then at index 0, and null means the flow
        // has finished.
        juce::Component::SafePointer<juce::Component> old (&prompt);
        test::pumpMessagesUntil ([&] { return old == nullptr; }, 5000);
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    TEST_F (TypedPathTest, APathIsUsableOnlyForWhatWasAskedFor)
    {
        // The first two fields select saving and choosing a folder, as the four combinations below
        // show. The title comes next, then a start location and a pattern, which are set only
        // where a case needs them.
        const FileRequest folderRequest { false, true, "t", {}, {}, {} };
        const FileRequest openRequest { false, false, "t", {}, "*.wav", {} };
        const FileRequest saveRequest { true, false, "t", {}, "*.vlpr", {} };
        const FileRequest saveIntoFolder { true, true, "t", {}, {}, {} };
        // Relative paths, "~" followed by a user name, and empty text all share this one message.
        const juce::String notFull = "A full path starts with \"/\", or with \"~/\" for the home folder.";

        const struct
        {
            const char* label;
            FileRequest request;
            juce::String typed;
            juce::String file;
            juce::String problem;
        } cases[] = {
            { "a folder", folderRequest, path(), path(), {} },
            { "the home folder", folderRequest, "~", path(), {} },
            { "a file for a folder", folderRequest, path ("take.wav"), {}, "There is no folder at " + path ("take.wav") + "." },
            { "a missing folder", folderRequest, path ("Cues"), {}, "There is no folder at " + path ("Cues") + "." },
            { "a file", openRequest, path ("take.wav"), path ("take.wav"), {} },
            { "a file in the home folder", openRequest, "~/take.wav", path ("take.wav"), {} },
            { "a folder for a file", openRequest, path(), {}, path() + " is a folder: add the name of the file to it." },
            { "a missing file", openRequest, path ("take 2.wav"), {}, "There is no file at " + path ("take 2.wav") + "." },
            { "a relative path", openRequest, "take.wav", {}, notFull },
            { "someone else's home", openRequest, "~root/take.wav", {}, notFull },
            { "nothing", openRequest, "", {}, notFull },
            { "a new file", saveRequest, path ("Film.vlpr"), path ("Film.vlpr"), {} },
            { "a file that exists", saveRequest, path ("take.wav"), path ("take.wav"), {} },
            { "a new file in a missing folder", saveRequest, path ("Cues/Film.vlpr"), {},
              "There is no folder at " + path ("Cues") + "." },
            { "a folder to save as a file", saveRequest, path(), {}, path() + " is a folder: add the name of the file to it." },
            { "a folder to save into", saveIntoFolder, path(), path(), {} },
        };

        // file and problem start empty for each case, so the comparisons see exactly what
        // typedPathIsUsable set. For example, "the home folder" types "~" and expects path(),
        // because HOME points at the fixture folder.
        for (const auto& c : cases)
        {
            juce::File file;
            juce::String problem;
            EXPECT_EQ (typedPathIsUsable (c.request, c.typed, file, problem), c.problem.isEmpty()) << c.label;
            EXPECT_EQ (file.getFullPathName(), c.file) << c.label;
            EXPECT_EQ (problem, c.problem) << c.label;
        }
    }

    // Without a desktop chooser the prompt stands in for it: it proposes where the chooser
    // would have opened, says what is wrong with a path it cannot use and asks again, and
    // asks before a file is replaced, as a chooser does.
    TEST_F (TypedPathTest, WithoutADesktopChooserThePathIsTypedUntilItCanBeUsed)
    {
        // While this guard lives, chooseFile falls back to the typed prompt.
        const testsupport::NoDesktopChooser noChooser;
        JuceDialogs dialogs;
        std::optional<juce::File> chosen;

        dialogs.chooseFile ({ false, false, "Open a project", folder, "*.vlpr", {} }, [&] (juce::File file) { chosen = file; });
        auto* prompt = waitForAlertWindow();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getName(), "Open a project");
        ASSERT_NE (prompt->getTextEditor ("name"), nullptr);
        // When opening with a start folder, the prompt proposes that folder with a trailing "/" so
        // that the name is typed after it.
        EXPECT_EQ (prompt->getTextEditor ("name")->getText(), path() + "/");

        // The name is typed after the folder: nothing is selected, also once the focus arrives.
        test::pumpMessages (200);
        // Checked after pumping, so that focus arriving late has had its chance to select the
        // proposed text.
        EXPECT_EQ (prompt->getTextEditor ("name")->getHighlightedText(), "");
        EXPECT_EQ (prompt->getTextEditor ("name")->getCaretPosition(), (path() + "/").length());
        EXPECT_EQ (testsupport::readableMessage (*prompt),
                   "Type the full path of the file.\n\nNo file chooser of the desktop (zenity or kdialog) was found, so the "
                   "path is typed here.");

        // A relative name is refused, and the prompt comes back holding what was typed so it can
        // be corrected.
        prompt = typeAndClick (*prompt, "take.wav", "Open");
        ASSERT_NE (prompt, nullptr);
        EXPECT_TRUE (testsupport::readableMessage (*prompt).startsWith ("A full path starts with \"/\""));
        EXPECT_EQ (prompt->getTextEditor ("name")->getText(), "take.wav");

        prompt = typeAndClick (*prompt, path ("take 2.wav"), "Open");
        ASSERT_NE (prompt, nullptr);
        EXPECT_TRUE (testsupport::readableMessage (*prompt).startsWith ("There is no file at " + path ("take 2.wav") + ".\n\n"));
        EXPECT_FALSE (chosen.has_value());

        // A usable path closes the prompt, leaves nothing modal behind, and passes the file to the
        // callback.
        EXPECT_EQ (typeAndClick (*prompt, path ("take.wav"), "Open"), nullptr);
        EXPECT_EQ (chosen, std::optional<juce::File> (take));

        // Saving over a file asks first; "Cancel" goes back to the path typed.
        chosen.reset();
        dialogs.chooseFile ({ true, false, "Save the project", folder.getChildFile ("Untitled.vlpr"), "*.vlpr", {} },
                            [&] (juce::File file) { chosen = file; });
        prompt = waitForAlertWindow();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getTextEditor ("name")->getText(), path ("Untitled.vlpr"));

        // The first pass cancels the replace question and returns to the prompt with the path
        // kept. The second pass replaces, which closes everything, so after the loop prompt is
        // null and take.wav is chosen.
        for (const auto* answer : { "Cancel", "Replace" })
        {
            auto* question = typeAndClick (*prompt, path ("take.wav"), "Save");
            ASSERT_NE (question, nullptr);
            EXPECT_EQ (question->getName(), "Replace the existing file?");
            EXPECT_EQ (testsupport::readableMessage (*question), "\"take.wav\" already exists in " + path() + ". Saving replaces it.");
            // The question has no text field, so nothing is typed.
            prompt = typeAndClick (*question, {}, answer);

            if (juce::String (answer) == "Cancel")
            {
                ASSERT_NE (prompt, nullptr);
                EXPECT_EQ (prompt->getTextEditor ("name")->getText(), path ("take.wav"));
                EXPECT_FALSE (chosen.has_value());
            }
        }

        EXPECT_EQ (prompt, nullptr);
        EXPECT_EQ (chosen, std::optional<juce::File> (take));

        // A folder is proposed as it is, and several files come back as a list.
        chosen.reset();
        dialogs.chooseFile ({ false, true, "Choose the export folder", folder, {}, {} }, [&] (juce::File file) { chosen = file; });
        prompt = waitForAlertWindow();
        ASSERT_NE (prompt, nullptr);
        // A folder request proposes the folder without a trailing slash, and choosing it returns
        // the folder itself.
        EXPECT_EQ (prompt->getTextEditor ("name")->getText(), path());
        EXPECT_EQ (typeAndClick (*prompt, path(), "Choose"), nullptr);
        EXPECT_EQ (chosen, std::optional<juce::File> (folder));

        std::optional<juce::Array<juce::File>> several;
        dialogs.chooseFiles ({ false, false, "Add audio files", folder, "*.wav", {} }, [&] (juce::Array<juce::File> files) { several = files; });

        // Open delivers a one-file list. Cancel delivers an empty list rather than no call, so
        // several is set either way. After Open, a second request is made so the Cancel pass has a
        // prompt to answer.
        for (const auto* button : { "Open", "Cancel" })
        {
            several.reset();
            prompt = waitForAlertWindow();
            ASSERT_NE (prompt, nullptr);
            EXPECT_EQ (typeAndClick (*prompt, path ("take.wav"), button), nullptr);
            ASSERT_TRUE (several.has_value());
            EXPECT_EQ (*several, juce::String (button) == "Open" ? juce::Array<juce::File> ({ take }) : juce::Array<juce::File>());

            if (juce::String (button) == "Open")
                dialogs.chooseFiles ({ false, false, "Add audio files", folder, "*.wav", {} },
                                     [&] (juce::Array<juce::File> files) { several = files; });
        }
    }
}
}
