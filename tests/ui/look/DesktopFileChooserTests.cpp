#include "ui/DesktopFileChooser.h"

#include "core/platform/DiskNames.h"
#include "support/MessageLoop.h"
#include "ui/AlertReading.h"
#include "ui/JuceDialogs.h"
#include "ui/StandInChooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace korvid::ui
{
namespace
{
    using testsupport::StandInChooser;
    using Answer = StandInChooser::Answer;

    /** Only a failure's guard for a wait on the stand-in chooser (its start, its answer): load
        stretches those to seconds, never to minutes, and a test that fails still ends well
        within the runner's own time limit. */
    constexpr int chooserGuardMs = 120000 * test::sanitizerSlowdown;

    /** Where a chooser's answer lands, shared with the callback that gives it: a test that
        gave up on it returns, and its fixture's end then answers every open chooser as
        cancelled, so the callback must write into what lives on, never into a test's frame. */
    template <typename Value>
    struct Answered
    {
        std::shared_ptr<std::optional<Value>> value = std::make_shared<std::optional<Value>>();

        std::function<void (Value)> callback() const
        {
            return [into = value] (Value answer) { *into = std::move (answer); };
        }

        /** Runs the message loop until the answer has come. */
        bool arrives() const
        {
            return test::pumpMessagesUntil ([into = value] { return into->has_value(); }, chooserGuardMs);
        }
    };

    /** How often callbacks ran, shared with them as an answer is. */
    struct Count
    {
        std::shared_ptr<int> value = std::make_shared<int> (0);

        template <typename Value>
        std::function<void (Value)> callback() const
        {
            return [into = value] (Value) { ++*into; };
        }

        int operator*() const   { return *value; }
    };

    juce::AlertWindow* openAlertWindow (int timeoutMs = 2000)
    {
        juce::AlertWindow* window = nullptr;
        test::pumpMessagesUntil ([&]
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            window = dynamic_cast<juce::AlertWindow*> (modal);
            return window != nullptr;
        }, timeoutMs);
        return window;
    }

    /** The warning a chooser's answer brought, read and dismissed; empty when none came. */
    juce::String dismissWarning (int timeoutMs = 2000)
    {
        auto* window = openAlertWindow (timeoutMs);

        if (window == nullptr)
            return {};

        const auto text = window->getName() + ": " + testsupport::readableMessage (*window);
        window->exitModalState (0);
        test::pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
        return text;
    }

    void makeFileNamed (const juce::File& folder, const std::string& name)
    {
        std::ofstream out (diskPathOf (folder) / std::filesystem::path (name), std::ios::binary);
        out << "RIFF";
    }

    /** A folder of takes, some named with bytes that are not text, beside good ones and a
        folder whose own name is not text. */
    class TakesFolder
    {
    public:
        TakesFolder()
        {
            folder.createDirectory();

            for (const auto& name : goodNames)
                makeFileNamed (folder, name);

            for (const auto& [name, shown] : badNamesShown)
                makeFileNamed (folder, name);

            std::filesystem::create_directory (diskPathOf (folder) / std::filesystem::path (badFolderName));
        }

        ~TakesFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all (diskPathOf (folder), ignored);
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-chooser-takes-" + juce::Uuid().toString());

        const std::vector<std::string> goodNames { "Horn 02.wav", "Strings 01.wav" };
        const std::vector<std::pair<std::string, const char*>> badNamesShown {
            { "Horn \xE9 01.wav", "Horn \\xE9 01.wav" },
            { "Horn \xFF.wav", "Horn \\xFF.wav" },
            { "take \xE3\x81 01.wav", "take \\xE3\\x81 01.wav" },
            { "Strings \xC0\x80 01 with some more words after it.wav", "Strings \\xC0\\x80 01 with some more words after it.wav" },
            { "Strings\xC0\xAF" "01.wav", "Strings\\xC0\\xAF01.wav" },
            { "take \xED\xA0\xBC.wav", "take \\xED\\xA0\\xBC.wav" },
        };
        const std::string badFolderName { "Cue \xE9 folder" };
    };

    TEST (DesktopFileChooserTests, ArgumentsOpenTheChooserInTheFolderAskedWithAbsolutePaths)
    {
        const TakesFolder takes;
        const auto folder = takes.folder.getFullPathName().toStdString();
        const auto proposal = takes.folder.getChildFile ("Untitled.vlpr");

        FileRequest addFiles { false, false, "Add audio files", takes.folder, "*.wav;*.aif" };
        FileRequest addFolder { false, true, "Add a folder of audio files", takes.folder, {} };
        FileRequest saveProject { true, false, "Save the project", proposal, "*.vlpr" };
        FileRequest importPreset { false, false, "Import a preset", takes.folder, "*.json;*.JSON;*.Json" };

        const struct
        {
            const char* label;
            DesktopChooser chooser;
            FileRequest request;
            bool several;
            std::vector<std::string> arguments;
        } cases[] = {
            { "zenity, files", DesktopChooser::zenity, addFiles, true,
              { "zenity", "--file-selection", "--title=Add audio files", "--multiple", "--separator=//",
                "--file-filter=*.wav *.aif | *.[wW][aA][vV] *.[aA][iI][fF]", "--filename=" + folder + "/" } },
            { "zenity, a folder", DesktopChooser::zenity, addFolder, false,
              { "zenity", "--file-selection", "--title=Add a folder of audio files", "--directory", "--filename=" + folder + "/" } },
            { "zenity, saving", DesktopChooser::zenity, saveProject, false,
              { "zenity", "--file-selection", "--title=Save the project", "--save", "--confirm-overwrite",
                "--file-filter=*.vlpr | *.[vV][lL][pP][rR]", "--filename=" + folder + "/Untitled.vlpr" } },
            { "zenity, one pattern in three cases", DesktopChooser::zenity, importPreset, false,
              { "zenity", "--file-selection", "--title=Import a preset", "--file-filter=*.json | *.[jJ][sS][oO][nN]",
                "--filename=" + folder + "/" } },
            { "kdialog, files", DesktopChooser::kdialog, addFiles, true,
              { "kdialog", "--title=Add audio files", "--multiple", "--separate-output", "--getopenfilename",
                folder + "/", "*.wav *.aif|*.wav *.aif" } },
            { "kdialog, a folder", DesktopChooser::kdialog, addFolder, false,
              { "kdialog", "--title=Add a folder of audio files", "--getexistingdirectory", folder + "/" } },
            { "kdialog, saving", DesktopChooser::kdialog, saveProject, false,
              { "kdialog", "--title=Save the project", "--getsavefilename", folder + "/Untitled.vlpr", "*.vlpr|*.vlpr" } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (desktopChooserArguments (c.chooser, c.request, chooserStartFolder (c.request), c.several), c.arguments)
                << c.label;
    }

    TEST (DesktopFileChooserTests, FindsTheDesktopsChooserOnPath)
    {
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("velvane-chooser-path-" + juce::Uuid().toString());
        const auto both = root.getChildFile ("both");
        const auto onlyKdialog = root.getChildFile ("kde");
        const auto notRunnable = root.getChildFile ("plain");
        const auto folderNamedZenity = root.getChildFile ("folder");

        for (const auto& folder : { both, onlyKdialog, notRunnable, folderNamedZenity })
            ASSERT_TRUE (folder.createDirectory());

        for (const auto& [folder, program] : { std::pair (both, "zenity"), std::pair (both, "kdialog"),
                                               std::pair (onlyKdialog, "kdialog") })
        {
            ASSERT_TRUE (folder.getChildFile (program).replaceWithText ("#!/bin/sh\n"));
            ASSERT_TRUE (folder.getChildFile (program).setExecutePermission (true));
        }

        ASSERT_TRUE (notRunnable.getChildFile ("zenity").replaceWithText ("#!/bin/sh\n"));
        ASSERT_TRUE (folderNamedZenity.getChildFile ("zenity").createDirectory());

        const struct
        {
            const char* label;
            juce::String path;
            const char* kdeSession;
            DesktopChooser expected;
        } cases[] = {
            { "zenity and kdialog", both.getFullPathName(), "", DesktopChooser::zenity },
            { "zenity and kdialog in a KDE session", both.getFullPathName(), "TRUE", DesktopChooser::kdialog },
            { "kdialog alone", notRunnable.getFullPathName() + ":" + onlyKdialog.getFullPathName(), "", DesktopChooser::kdialog },
            { "neither", notRunnable.getFullPathName() + ":" + folderNamedZenity.getFullPathName(), "true", DesktopChooser::none },
            { "later on the path", "/nowhere:" + folderNamedZenity.getFullPathName() + ":" + both.getFullPathName(), "",
              DesktopChooser::zenity },
        };

        for (const auto& c : cases)
        {
            const test::ScopedEnvironmentVariable path ("PATH", c.path);
            const test::ScopedEnvironmentVariable kde ("KDE_FULL_SESSION", c.kdeSession);
            EXPECT_EQ (findDesktopChooser(), c.expected) << c.label;
        }

        root.deleteRecursively();
    }

    /** The real dialogs with the stand-in chooser first on PATH. */
    class ChooserOnTheDesktopTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            cancelOpenDesktopChoosers();
        }

        std::optional<juce::Array<juce::File>> chooseFiles (const FileRequest& request)
        {
            const Answered<juce::Array<juce::File>> answer;
            dialogs.chooseFiles (request, answer.callback());
            answer.arrives();
            return *answer.value;
        }

        std::optional<juce::File> chooseFile (const FileRequest& request)
        {
            const Answered<juce::File> answer;
            dialogs.chooseFile (request, answer.callback());
            answer.arrives();
            return *answer.value;
        }

        bool chooserStarted() const
        {
            return test::pumpMessagesUntil ([this] { return standIn.pid() > 0; }, chooserGuardMs);
        }

        juce::String warningFor (const std::string& bytesShown) const
        {
            return "That name cannot be used: '" + juce::File::addTrailingSeparator (takes.folder.getFullPathName())
                 + juce::String::fromUTF8 (bytesShown.c_str())
                 + "' is not valid text: rename the file or folder (for example with convmv) and choose it again.";
        }

        TakesFolder takes;
        StandInChooser standIn;
        JuceDialogs dialogs;
        const FileRequest addFiles { false, false, "Add audio files", takes.folder, "*.wav" };
        const FileRequest addFolder { false, true, "Add a folder of audio files", takes.folder, {} };
    };

    // The chooser browses a folder holding names that are not text: the good takes beside them
    // are chosen as they are, a name that is not text is refused with a sentence that shows
    // it escaped, and the folder itself can be chosen.
    TEST_F (ChooserOnTheDesktopTest, BrowsingAFolderOfNamesThatAreNotText)
    {
        const auto before = juce::File::getCurrentWorkingDirectory();

        standIn.answerWith (Answer::pick, takes.goodNames);
        auto files = chooseFiles (addFiles);
        ASSERT_TRUE (files.has_value());
        EXPECT_EQ (*files, juce::Array<juce::File> ({ takes.folder.getChildFile ("Horn 02.wav"),
                                                      takes.folder.getChildFile ("Strings 01.wav") }));
        EXPECT_EQ (dismissWarning (200), "");

        // The chooser opens in the folder by its absolute path, in the working directory it was given.
        const auto arguments = standIn.arguments();
        EXPECT_NE (std::find (arguments.begin(), arguments.end(), "--filename=" + takes.folder.getFullPathName().toStdString() + "/"),
                   arguments.end());

        EXPECT_EQ (standIn.workingDirectory(), before.getFullPathName());

        for (const auto& [bytes, shown] : takes.badNamesShown)
        {
            SCOPED_TRACE (shown);
            standIn.answerWith (Answer::pick, { bytes, "Horn 02.wav" });
            files = chooseFiles (addFiles);
            ASSERT_TRUE (files.has_value());
            EXPECT_EQ (*files, juce::Array<juce::File> ({ takes.folder.getChildFile ("Horn 02.wav") }));
            EXPECT_EQ (dismissWarning(), warningFor (shown));
        }

        // What zenity itself prints for a name it cannot show.
        standIn.answerWith (Answer::null);
        auto file = chooseFile (addFiles);
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (*file, juce::File());
        EXPECT_EQ (dismissWarning(), "That name cannot be used: The chosen name is not valid text: rename the file or "
                                     "folder (for example with convmv) and choose it again.");

        standIn.answerWith (Answer::openedFolder);
        file = chooseFile (addFolder);
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (*file, takes.folder);
        EXPECT_EQ (dismissWarning (200), "");

        standIn.answerWith (Answer::pick, { takes.badFolderName });
        file = chooseFile (addFolder);
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (*file, juce::File());
        EXPECT_EQ (dismissWarning(), warningFor ("Cue \\xE9 folder"));

        standIn.answerWith (Answer::cancel);
        file = chooseFile (addFolder);
        ASSERT_TRUE (file.has_value());
        EXPECT_EQ (*file, juce::File());
        EXPECT_EQ (dismissWarning (200), "");

        EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), before);
    }

    // Linux names may hold any byte but "/" and the zero byte. A take whose name begins with a
    // line break, one with a bar, and a folder whose name ends in a line break beside one
    // without it are chosen whole: nothing else is imported in their place, and nothing is
    // called a name that is not text.
    TEST_F (ChooserOnTheDesktopTest, NamesHoldingLineBreaksAndBarsAreChosenWhole)
    {
        for (const auto* name : { "\nBass 01.wav", "Horn | 2.wav" })
            makeFileNamed (takes.folder, name);

        for (const auto* name : { "Cue\n", "Cue" })
            ASSERT_TRUE (std::filesystem::create_directory (diskPathOf (takes.folder) / name));

        standIn.answerWith (Answer::pick, { "\nBass 01.wav", "Horn | 2.wav", "Horn 02.wav" });
        const auto files = chooseFiles (addFiles);
        ASSERT_TRUE (files.has_value());
        ASSERT_EQ (files->size(), 3);

        for (const auto* name : { "\nBass 01.wav", "Horn 02.wav", "Horn | 2.wav" })
            EXPECT_TRUE (files->contains (takes.folder.getChildFile (name))) << name;

        EXPECT_EQ (dismissWarning (200), "");

        for (const auto* name : { "Cue\n", "\nBass 01.wav" })
        {
            standIn.answerWith (Answer::pick, { name });
            const auto file = chooseFile (juce::String (name).endsWith (".wav") ? addFiles : addFolder);
            ASSERT_TRUE (file.has_value());
            EXPECT_EQ (file->getFullPathName(), takes.folder.getFullPathName() + "/" + name);
            EXPECT_EQ (dismissWarning (200), "");
        }
    }

    // kdialog prints one path a line, so a name holding a line break cannot come back whole:
    // the answer is refused with a sentence that says why, and nothing is chosen in its place.
    TEST (DesktopFileChooserTests, KdialogsAnswerCutAtALineBreakIsRefused)
    {
        const TakesFolder takes;
        StandInChooser standIn ("kdialog");
        const test::ScopedEnvironmentVariable kdeSession ("KDE_FULL_SESSION", "true");
        JuceDialogs dialogs;
        const struct EndOpenChoosers { ~EndOpenChoosers() { cancelOpenDesktopChoosers(); } } endOpenChoosers;
        makeFileNamed (takes.folder, "\nBass 01.wav");

        standIn.answerWith (StandInChooser::Answer::pick, { "\nBass 01.wav", "Horn 02.wav" });
        const Answered<juce::Array<juce::File>> answer;
        dialogs.chooseFiles ({ false, false, "Add audio files", takes.folder, "*.wav" }, answer.callback());
        ASSERT_TRUE (answer.arrives());
        EXPECT_TRUE ((*answer.value)->isEmpty());
        EXPECT_EQ (dismissWarning(), "That name cannot be used: A chosen name holds a line break, which the desktop's "
                                     "file chooser cannot pass on whole: rename the file or folder and choose it again.");
    }

    // A second press of the button whose chooser is still open starts no second chooser: the
    // open one answers, once.
    TEST_F (ChooserOnTheDesktopTest, ASecondRequestWhileTheSameChooserIsOpenStartsNoOther)
    {
        standIn.answerWith (Answer::wait);
        const Count answers, otherAnswers;
        dialogs.chooseFile (addFolder, answers.callback<juce::File>());
        ASSERT_TRUE (chooserStarted());
        const auto first = standIn.pid();

        dialogs.chooseFile (addFolder, otherAnswers.callback<juce::File>());
        test::pumpMessages (300);
        EXPECT_EQ (testsupport::childProcessesNamed ("zenity"), std::vector<pid_t> { first });

        // Another button's chooser opens beside it: another question, or the same one asked
        // by another component (a second format row's button).
        standIn.answerWith (Answer::wait);
        dialogs.chooseFiles (addFiles, otherAnswers.callback<juce::Array<juce::File>>());
        ASSERT_TRUE (chooserStarted());
        EXPECT_EQ (testsupport::childProcessesNamed ("zenity").size(), 2u);

        juce::Component secondRow;
        standIn.answerWith (Answer::wait);
        dialogs.setOwner (&secondRow);
        dialogs.chooseFile (addFolder, otherAnswers.callback<juce::File>());
        dialogs.setOwner (nullptr);
        ASSERT_TRUE (chooserStarted());
        EXPECT_EQ (testsupport::childProcessesNamed ("zenity").size(), 3u);

        EXPECT_TRUE (cancelOpenDesktopChoosers());
        test::pumpMessages (50);
        EXPECT_EQ (*answers, 1);
        EXPECT_EQ (*otherAnswers, 2);
    }

    // Pressed again when the page shows something else (another report, another project), the
    // button's open chooser would answer about what the page showed before: it ends, its caller
    // hearing a cancel, and a new one asks about what the page shows now.
    TEST_F (ChooserOnTheDesktopTest, ASecondRequestAboutAnotherSubjectEndsTheOpenOneAsCancelled)
    {
        auto aboutFirst = addFolder, aboutSecond = addFolder;
        aboutFirst.subject = "project 1";
        aboutSecond.subject = "project 2";

        standIn.answerWith (Answer::wait);
        const Answered<juce::File> firstAnswer, secondAnswer;
        dialogs.chooseFile (aboutFirst, firstAnswer.callback());
        ASSERT_TRUE (chooserStarted());
        const auto first = standIn.pid();

        standIn.answerWith (Answer::openedFolder);
        dialogs.chooseFile (aboutSecond, secondAnswer.callback());
        EXPECT_EQ (*firstAnswer.value, std::optional<juce::File> (juce::File()));
        EXPECT_EQ (::kill (first, 0), -1);

        ASSERT_TRUE (secondAnswer.arrives());
        EXPECT_EQ (**secondAnswer.value, takes.folder);
        EXPECT_NE (standIn.pid(), first);
        EXPECT_EQ (dismissWarning (200), "");
        EXPECT_FALSE (cancelOpenDesktopChoosers());
    }

    // A chooser still open when the program quits is ended, and its caller hears a cancel.
    TEST_F (ChooserOnTheDesktopTest, EndingTheChoosersStillOpenAnswersThemAsCancelled)
    {
        standIn.answerWith (Answer::wait);
        const Answered<juce::File> answer;
        dialogs.chooseFile (addFolder, answer.callback());
        ASSERT_TRUE (chooserStarted());
        const auto pid = standIn.pid();
        test::pumpMessages (100);
        EXPECT_FALSE (answer.value->has_value());

        EXPECT_TRUE (cancelOpenDesktopChoosers());
        EXPECT_EQ (*answer.value, std::optional<juce::File> (juce::File()));
        EXPECT_EQ (::kill (pid, 0), -1);
        EXPECT_FALSE (testsupport::hasChildProcessNamed ("zenity"));
        EXPECT_FALSE (cancelOpenDesktopChoosers());
    }
}
}
