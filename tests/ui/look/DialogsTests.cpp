/*
 * Drives the app's real dialog boxes and checks each answer the caller receives. The tests find
 * the box as the topmost modal AlertWindow, then press its buttons or send keys through the
 * window's peer, and pump the message loop until the answer comes back. Each case calls
 * waitForNoModalWindow before checking or opening the next box, so a box that is still closing is
 * never taken for the new one. The scripted dialogs answer from queued replies and record every
 * question they are asked. chooserStartFolder is checked against a temporary folder tree.
 */
#include "ui/JuceDialogs.h"

#include "support/MessageLoop.h"
#include "ui/AlertReading.h"
#include "ui/DisplayKeys.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvid::ui
{
namespace
{
    // The tests run on the message thread, so anything queued there, such as a box opening, a
    // focus change or an answer callback, happens only while this runs the dispatch loop for the
    // given time.
    void pumpMessages (int milliseconds = 50)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Polls for up to about 400 ms, in 40 rounds of 10 ms, until the topmost modal component is an
    // AlertWindow. It returns nullptr if none shows up, and each caller turns that into a failed
    // assertion.
    juce::AlertWindow* currentAlertWindow()
    {
        for (int i = 0; i < 40; ++i)
        {
            // Index 0 is the most recently shown modal component. If that component is not an
            // AlertWindow, this round finds nothing and the loop keeps waiting.
            if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
                if (auto* window = dynamic_cast<juce::AlertWindow*> (modal))
                    return window;

            pumpMessages (10);
        }

        return nullptr;
    }

    // Looks only at the window's direct children and returns the first Button whose text matches
    // exactly. A button nested deeper is not found, and the result is nullptr.
    juce::Button* buttonOf (juce::AlertWindow& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    // Reports whether the button was found, so a missing button fails the ASSERT instead of being
    // clicked through a null pointer. The click's effects reach the caller only once messages are
    // pumped.
    bool clickButton (juce::AlertWindow& window, const juce::String& text)
    {
        auto* button = buttonOf (window, text);

        if (button != nullptr)
            button->triggerClick();

        return button != nullptr;
    }

    /** Whether the field has the keyboard focus, once the box's window has the display's:
        a window manager gives it only after mapping the window, a moment after it opened. */
    bool waitForFocus (juce::Component& field)
    {
        // Waits for up to about two seconds, in 200 rounds of 10 ms, and stops as soon as focus
        // arrives. Passing false asks about the field itself, not about any of its children.
        for (int i = 0; i < 200 && ! field.hasKeyboardFocus (false); ++i)
            pumpMessages (10);

        return field.hasKeyboardFocus (false);
    }

    // Waits for up to about 400 ms for every modal component to go. Without it, the answer might
    // not have arrived yet, and the next case's currentAlertWindow could pick up the box that is
    // still closing.
    void waitForNoModalWindow()
    {
        for (int i = 0; i < 40 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; ++i)
            pumpMessages (10);
    }

    // The real boxes, driven through their buttons: each answer must reach the caller
    // as the button the user chose, whatever index the framework reports.
    TEST (JuceDialogsTests, ButtonsGiveTheAnswersTheCallerExpects)
    {
        JuceDialogs dialogs;

        // Replace must give true and Keep must give false. Each case opens a fresh box from the
        // same JuceDialogs object.
        struct Case { const char* button; bool expected; };
        for (const auto& c : { Case { "Replace", true }, Case { "Keep", false } })
        {
            SCOPED_TRACE (c.button);
            // The answer stays empty until the callback runs, so a callback that never came
            // compares unequal to both true and false.
            std::optional<bool> answer;
            dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Replace it?", "It exists.", "Replace", "Keep",
                             [&] (bool ok) { answer = ok; });

            auto* window = currentAlertWindow();
            ASSERT_NE (window, nullptr);
            // The title given to confirm becomes the window's component name.
            EXPECT_EQ (window->getName(), "Replace it?");
            ASSERT_TRUE (clickButton (*window, c.button));
            waitForNoModalWindow();
            EXPECT_EQ (answer, std::optional<bool> (c.expected));
        }

        struct TextCase { const char* button; std::optional<juce::String> expected; };
        // OK must hand back the edited text exactly, double space included, while Cancel must hand
        // back nullopt.
        for (const auto& c : { TextCase { "OK", juce::String ("Brass  2") }, TextCase { "Cancel", std::nullopt } })
        {
            SCOPED_TRACE (c.button);
            // called tells a callback that gave nullopt apart from no callback at all.
            bool called = false;
            std::optional<juce::String> answer;
            dialogs.askForText ("Rename", "A new name:", "Brass", [&] (std::optional<juce::String> text)
            {
                called = true;
                answer = std::move (text);
            });

            auto* window = currentAlertWindow();
            ASSERT_NE (window, nullptr);
            // The field is looked up by the name "name" on the box.
            auto* editor = window->getTextEditor ("name");
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getText(), "Brass");
            // What is typed goes into the field, replacing the proposal.
            EXPECT_TRUE (waitForFocus (*editor));
            EXPECT_EQ (editor->getHighlightedText(), "Brass");
            // The text is set directly rather than typed. Only the answer path is under test here;
            // typing is covered by the Tab test.
            editor->setText ("Brass  2");
            ASSERT_TRUE (clickButton (*window, c.button));
            waitForNoModalWindow();
            EXPECT_TRUE (called);
            EXPECT_EQ (answer, c.expected);
        }

        bool closed = false;
        // A message box has the single button OK, and its callback takes no argument.
        dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "The project was not saved", "No room.",
                             [&] { closed = true; });
        auto* window = currentAlertWindow();
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (clickButton (*window, "OK"));
        waitForNoModalWindow();
        EXPECT_TRUE (closed);
    }

    // The prompt with several fields: labelled editors in the given order, their texts
    // back in that order on the first button, nothing on the second.
    TEST (JuceDialogsTests, PromptWithSeveralFieldsGivesEveryTextInOrder)
    {
        JuceDialogs dialogs;
        // Each field is given as the name its editor is found by, then its label, then its initial
        // text. The second field starts empty.
        const std::vector<PromptField> fields { { "name", "Name", "Instrumental" }, { "code", "Short code (optional)", {} } };

        struct Case { const char* button; bool expectTexts; };
        for (const auto& c : { Case { "Rename", true }, Case { "Cancel", false } })
        {
            SCOPED_TRACE (c.button);
            bool called = false;
            std::optional<juce::StringArray> answer;
            dialogs.askForFields ("Rename the alternative mix", "This name is what the file is called.", fields,
                                  [&] (std::optional<juce::StringArray> texts)
                                  {
                                      called = true;
                                      answer = std::move (texts);
                                  },
                                  { "Rename", "Cancel", {} });

            auto* window = currentAlertWindow();
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), "Rename the alternative mix");
            auto* name = window->getTextEditor ("name");
            auto* code = window->getTextEditor ("code");
            ASSERT_NE (name, nullptr);
            ASSERT_NE (code, nullptr);
            EXPECT_EQ (name->getText(), "Instrumental");
            EXPECT_TRUE (code->getText().isEmpty());
            EXPECT_TRUE (waitForFocus (*name));
            // The spaces around " INS " must come back untouched in the answer.
            code->setText (" INS ");
            ASSERT_TRUE (clickButton (*window, c.button));
            waitForNoModalWindow();
            EXPECT_TRUE (called);

            // Only the first button gives the texts, in field order. The second gives no value,
            // yet the callback must still have been called.
            if (c.expectTexts)
                EXPECT_EQ (answer, std::optional<juce::StringArray> (juce::StringArray { "Instrumental", " INS " }));
            else
                EXPECT_FALSE (answer.has_value());
        }
    }

    // In a prompt with several fields Tab goes field by field from the top, then to the
    // buttons and round again, Shift+Tab the other way, so that what is typed after each Tab
    // lands in the next field; the first field takes the keys when the prompt opens.
    TEST (JuceDialogsTests, TabGoesThroughAPromptsFieldsInOrderThenItsButtons)
    {
        // Installs the app's look and feel for the scope of this test.
        testsupport::ScopedAppLookAndFeel look;
        JuceDialogs dialogs;
        std::optional<juce::StringArray> answer;
        dialogs.askForFields ("New stem template", "A name, and the words that find it. Keywords are separated by commas.",
                              { { "name", "Name", {} }, { "code", "Short code", {} },
                                { "keywords", "Keywords", {} }, { "excludes", "Never match", {} } },
                              [&] (std::optional<juce::StringArray> texts) { answer = std::move (texts); },
                              { "Save", "Cancel", {} });

        auto* window = currentAlertWindow();
        ASSERT_NE (window, nullptr);
        // This is the expected focus order: the four editors from top to bottom, then Save, then
        // Cancel. focused() reports a position in this list.
        const std::vector<juce::Component*> inOrder { window->getTextEditor ("name"), window->getTextEditor ("code"),
                                                      window->getTextEditor ("keywords"), window->getTextEditor ("excludes"),
                                                      buttonOf (*window, "Save"), buttonOf (*window, "Cancel") };

        for (auto* part : inOrder)
            ASSERT_NE (part, nullptr);

        ASSERT_TRUE (waitForFocus (*inOrder[0])) << "the first field takes the keys when the prompt opens";
        // Keys are sent through the window's peer, as the display delivers them, rather than being
        // handed to components directly.
        auto& peer = *window->getPeer();

        // Each key is followed by 50 ms of pumping, so focus has moved before the next check.
        const auto press = [&] (const char* key, juce::ModifierKeys modifiers = {})
        {
            EXPECT_TRUE (testsupport::pressKeyOnDisplay (peer, key, modifiers)) << key;
            pumpMessages (50);
        };

        const auto focused = [&]
        {
            // Returns the position of the part that has focus, or 6, the list's size, when none of
            // them has it.
            const auto at = std::find_if (inOrder.begin(), inOrder.end(), [] (auto* part) { return part->hasKeyboardFocus (false); });
            return (int) std::distance (inOrder.begin(), at);
        };

        // As the user types: a name, Tab, a short code, Tab, keywords, Tab, words never to match.
        const juce::StringArray typed { "Low brass", "LB2", "tuba", "synth" };

        // A Tab comes before every field but the first. Field 0 must already have the keys when
        // the prompt opens.
        for (int field = 0; field < typed.size(); ++field)
        {
            if (field > 0)
                press ("Tab");

            EXPECT_EQ (focused(), field) << "Tab " << field;
            EXPECT_TRUE (testsupport::typeOnDisplay (peer, typed[field]));
            pumpMessages (50);
        }

        // From the last field, at position 3, Tab goes to Save (4), then Cancel (5), then wraps
        // round to the name field (0).
        for (const int next : { 4, 5, 0 })
        {
            press ("Tab");
            EXPECT_EQ (focused(), next) << "then the buttons, then round to the first field";
        }

        // From the name field, Shift+Tab wraps back to Cancel (5) and walks down one step at a
        // time to 0.
        for (const int previous : { 5, 4, 3, 2, 1, 0 })
        {
            press ("Tab", juce::ModifierKeys::shiftModifier);
            EXPECT_EQ (focused(), previous) << "Shift+Tab goes back";
        }

        // Return, pressed while the name field has focus, answers as Save. The texts must come
        // back in field order, exactly as typed.
        press ("Return");
        // The answer comes asynchronously, so this waits up to 5000 ms for the callback.
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return answer.has_value(); }, 5000));
        waitForNoModalWindow();
        EXPECT_EQ (answer, std::optional<juce::StringArray> (typed));
    }

    // Past 2048 characters and taller than the screen, the text is shown whole in a scrolling
    // area inside the box, which stays on the screen. The OK button has the keys first; in the
    // area the keys that move through a text scroll it, Tab moves on and Return still answers.
    TEST (JuceDialogsTests, ALongMessageIsShownWholeAndItsButtonKeepsTheKeys)
    {
        testsupport::ScopedAppLookAndFeel look;
        JuceDialogs dialogs;
        juce::StringArray paths;

        // Each of the 40 paths is about 175 characters long: a 21-character folder, nine repeats
        // of a 16-character piece, "Take ", a number and ".wav". That makes some 7000 characters
        // in all, well past 2048 and taller than a screen.
        for (int i = 0; i < 40; ++i)
            paths.add ("/home/composer/Music/" + juce::String::repeatedString ("Film_score_reel_", 9) + "Take "
                       + juce::String (i) + ".wav");

        const auto message = "Everything else was restored. These are not where the project says they are:\n\n"
                           + paths.joinIntoString ("\n");
        bool closed = false;
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Some sources were not found", message,
                             [&] { closed = true; });

        auto* window = currentAlertWindow();
        ASSERT_NE (window, nullptr);
        // messageAreaOf finds the scrolling text area. It must hold the whole message, not a
        // cut-down copy.
        auto* area = testsupport::messageAreaOf (*window);
        ASSERT_NE (area, nullptr);
        EXPECT_EQ (area->getText(), message);
        // The whole box must lie inside its monitor's area, and the failure message prints both
        // rectangles.
        EXPECT_TRUE (window->getParentMonitorArea().contains (window->getScreenBounds()))
            << window->getScreenBounds().toString() << " on " << window->getParentMonitorArea().toString();

        auto* ok = buttonOf (*window, "OK");
        ASSERT_NE (ok, nullptr);
        EXPECT_TRUE (window->getLocalBounds().contains (ok->getBounds()));
        // The text area ends at or above the top of the OK button, so the two never overlap.
        EXPECT_LE (area->getBottom(), ok->getY());
        // The OK button must have the keys before the text area is given focus.
        EXPECT_TRUE (waitForFocus (*ok));

        area->grabKeyboardFocus();
        ASSERT_TRUE (waitForFocus (*area));
        // Keys as the keyboard gives them, through the display. The scroll bar tells its view
        // a moment later.
        const auto pressed = [&] (const char* key, bool withControl = false)
        {
            const auto modifiers = withControl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys::noModifiers;
            EXPECT_TRUE (testsupport::pressKeyOnDisplay (*window->getPeer(), key, modifiers)) << key;
            pumpMessages (100);
        };

        const auto scrolledBy = [&] (const char* key, bool withControl = false)
        {
            pressed (key, withControl);
            return area->getViewPositionY();
        };

        // This is the largest scroll offset. With a text 3000 pixels high in a 600-pixel view, it
        // is 3000 − 600 = 2400.
        const int lastLineShown = area->getTextHeight() - area->getViewHeight();
        EXPECT_GT (scrolledBy ("Down"), 0) << "Down scrolls the text";
        EXPECT_EQ (scrolledBy ("Home"), 0);
        EXPECT_EQ (scrolledBy ("End"), lastLineShown) << "End shows the last line";
        EXPECT_EQ (scrolledBy ("Home", true), 0) << "Control+Home goes back to the first line";
        EXPECT_EQ (scrolledBy ("End", true), lastLineShown) << "Control+End shows the last line";
        // No scrolling key may answer the box.
        EXPECT_FALSE (closed);

        pressed ("Tab");
        EXPECT_FALSE (area->hasKeyboardFocus (false)) << "Tab leaves the text for the button";

        area->grabKeyboardFocus();
        ASSERT_TRUE (waitForFocus (*area));
        // Return is pressed with focus back in the text area, not on the button.
        pressed ("Return");
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return closed; }, 5000))
            << "Return answers with the button, the text takes no line break";
        waitForNoModalWindow();
    }

    // A prompt that names a folder with a long path shows every character of it, with its field
    // under it taking the keys and Return answering with what was typed.
    TEST (JuceDialogsTests, APromptNamingALongPathShowsItWholeAndItsFieldTakesTheKeys)
    {
        testsupport::ScopedAppLookAndFeel look;
        JuceDialogs dialogs;
        // With 180 repeats of a 16-character piece, the folder path comes to 2906 characters.
        const auto folder = "/home/composer/Music/" + juce::String::repeatedString ("Film_score_reel_", 180) + "Stems";

        // The first case keeps only the first 300 characters of the path, and the second shows all
        // of it.
        for (const auto& message : { "It is renamed on disk, in this folder:\n" + folder.substring (0, 300),
                                     "It is renamed on disk, in this folder:\n" + folder })
        {
            SCOPED_TRACE (message.length());
            std::optional<juce::String> answer;
            dialogs.askForText ("Rename this file", message, "Brass", [&] (std::optional<juce::String> text) { answer = text; });

            auto* window = currentAlertWindow();
            ASSERT_NE (window, nullptr);
            // Line breaks that the box adds while wrapping are ignored. Every other character of
            // the message must be shown.
            EXPECT_TRUE (testsupport::sameUpToLineBreaks (message, testsupport::readableMessage (*window)))
                << testsupport::readableMessage (*window);
            EXPECT_TRUE (window->getParentMonitorArea().contains (window->getScreenBounds()));

            auto* editor = window->getTextEditor ("name");
            ASSERT_NE (editor, nullptr);

            // If the message is shown in a scrolling area, that area must end above the field.
            if (auto* area = testsupport::messageAreaOf (*window))
            {
                EXPECT_LE (area->getBottom(), editor->getY());
            }

            // The field must end at or above the top of the OK button.
            EXPECT_LE (editor->getBottom(), buttonOf (*window, "OK")->getY());
            ASSERT_TRUE (waitForFocus (*editor));
            editor->setText ("Brass 2");
            EXPECT_TRUE (testsupport::pressKeyOnDisplay (*window->getPeer(), "Return"));
            // The box answers once it has gone, a moment after its modal state ends.
            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return answer.has_value(); }, 5000));
            waitForNoModalWindow();
            EXPECT_EQ (answer, std::optional<juce::String> ("Brass 2"));
        }
    }

    TEST (ScriptedDialogsTests, FieldPromptsAreRecordedAndAnsweredFromTheirQueue)
    {
        testing::ScriptedDialogs dialogs;
        // Only one answer is queued. The second prompt finds the queue empty and is answered with
        // nullopt.
        dialogs.fieldTexts = { juce::StringArray { "Brass", "BRS" } };
        std::vector<std::optional<juce::StringArray>> answers;

        for (int i = 0; i < 2; ++i)
            dialogs.askForFields ("New stem template", "Words.", { { "name", "Name", {} }, { "code", "Short code", {} } },
                                  [&] (std::optional<juce::StringArray> texts) { answers.push_back (std::move (texts)); },
                                  { "Save", "Cancel", {} });

        // Both answers are already present right after the calls, so each callback ran before
        // askForFields returned.
        ASSERT_EQ (answers.size(), 2u);
        EXPECT_EQ (answers[0], std::optional<juce::StringArray> (juce::StringArray { "Brass", "BRS" }));
        EXPECT_FALSE (answers[1].has_value());
        // Every prompt is recorded, with its kind, its first button's text as okText, and its
        // fields.
        ASSERT_EQ (dialogs.asked.size(), 2u);
        EXPECT_EQ (dialogs.asked[0].kind, testing::ScriptedDialogs::Kind::fields);
        EXPECT_EQ (dialogs.asked[0].okText, "Save");
        ASSERT_EQ (dialogs.asked[0].fields.size(), 2u);
        EXPECT_EQ (dialogs.asked[0].fields[1].label, "Short code");
    }

    TEST (ScriptedDialogsTests, AnswersInOrderRecordsQuestionsAndCanHoldAnswersBack)
    {
        testing::ScriptedDialogs dialogs;
        dialogs.confirmations = { true, false };
        dialogs.texts = { juce::String ("Strings") };
        dialogs.files = { juce::File ("/tmp/a.vlpr") };

        std::vector<juce::String> answers;
        const auto note = [&] (const juce::String& text) { answers.push_back (text); };

        dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Q1", "M1", "Yes", "No", [&] (bool b) { note (b ? "yes" : "no"); });
        dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Q2", "M2", "Yes", "No", [&] (bool b) { note (b ? "yes" : "no"); });
        dialogs.confirm (juce::MessageBoxIconType::QuestionIcon, "Q3", "M3", "Yes", "No", [&] (bool b) { note (b ? "yes" : "no"); });
        dialogs.askForText ("T", "Name:", "Old", [&] (std::optional<juce::String> t) { note (t.value_or ("<none>")); });
        dialogs.askForText ("T", "Name:", "Old", [&] (std::optional<juce::String> t) { note (t.value_or ("<none>")); });
        // The first flag asks for saving, which asked[5].fileRequest.saving reads back, and
        // "*.vlpr" is the pattern. The second flag picks a folder, going by the chooser cases
        // below.
        dialogs.chooseFile ({ true, false, "Save the project", {}, "*.vlpr" }, [&] (juce::File f) { note (f.getFullPathName()); });
        dialogs.chooseFile ({}, [&] (juce::File f) { note (f == juce::File() ? "<none>" : f.getFullPathName()); });

        const std::vector<juce::String> expected { "yes", "no", "no", "Strings", "<none>", "/tmp/a.vlpr", "<none>" };
        EXPECT_EQ (answers, expected);
        // The records run in call order: 0 to 2 are the confirmations, 3 and 4 the text prompts,
        // and 5 and 6 the file choices.
        ASSERT_EQ (dialogs.asked.size(), 7u);
        EXPECT_EQ (dialogs.asked[2].title, "Q3");
        EXPECT_EQ (dialogs.asked[3].initialText, "Old");
        EXPECT_TRUE (dialogs.asked[5].fileRequest.saving);
        EXPECT_EQ (dialogs.asked[5].fileRequest.pattern, "*.vlpr");

        // With answerAtOnce off, the callback is held as pending and runs only when answerPending
        // is called.
        dialogs.answerAtOnce = false;
        bool closed = false;
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Done", "All written.", [&] { closed = true; });
        EXPECT_FALSE (closed);
        EXPECT_EQ (dialogs.pendingCount(), 1);
        dialogs.answerPending();
        EXPECT_TRUE (closed);
        EXPECT_EQ (dialogs.pendingCount(), 0);
    }
}

    TEST (JuceDialogsTests, ChoosersOpenInTheNearestFolderThatExists)
    {
        // A unique name under the temp directory keeps separate runs from sharing a tree.
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("velvane-chooser-start-" + juce::Uuid().toString());
        ASSERT_TRUE (root.getChildFile ("Sessions").createDirectory());
        const auto existing = root.getChildFile ("Sessions");
        // Neither Music nor Deeper is created, so the missing folder lies two levels below the
        // existing one.
        const auto missing = existing.getChildFile ("Music").getChildFile ("Deeper");

        struct Case
        {
            const char* name;
            FileRequest request;
            juce::File expected;
        };

        // A missing folder falls back to its nearest existing ancestor. A file to save keeps its
        // name but moves into that ancestor. A request with no start file gives an empty File.
        const Case cases[] = {
            { "an existing folder", { false, true, "t", existing, {} }, existing },
            { "a missing folder", { false, true, "t", missing, {} }, existing },
            { "a missing folder for files", { false, false, "t", missing, "*.wav" }, existing },
            { "a new file to save in an existing folder", { true, false, "t", existing.getChildFile ("new.vlpr"), {} },
              existing.getChildFile ("new.vlpr") },
            { "a new file to save in a missing folder", { true, false, "t", missing.getChildFile ("Film.korvid.json"), "*.json" },
              existing.getChildFile ("Film.korvid.json") },
            { "a folder to save into that is missing", { true, true, "t", missing, {} }, existing },
            { "nothing asked for", { false, false, "t", {}, {} }, juce::File() },
        };

        for (const auto& c : cases)
            EXPECT_EQ (chooserStartFolder (c.request), c.expected) << c.name;

        // Removes the whole temporary tree.
        root.deleteRecursively();
    }
}
