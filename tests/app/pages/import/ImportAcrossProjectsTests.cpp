#include "app/ChoosersOnTheDesktop.h"
#include "app/ProjectSaving.h"
#include "app/ProjectOpening.h"
#include "app/pages/import/ImportPageTestSupport.h"

#include <signal.h>

// Imports asked for in one project whose answer comes after another project was opened.
namespace korvid::ui::importtest
{
    // Opening a project stops an import still running, or replaces the list it was meant for
    // before its takes came in: the takes are not added, and the user hears why.
    TEST_F (ImportPageTest, AnImportStillRunningWhenAnotherProjectIsOpenedIsDroppedAndSaid)
    {
        const auto project = root.getChildFile ("Empty.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;

        const auto dir = folder ("Cue");

        for (int i = 0; i < 40; ++i)
            writeTake (dir.getChildFile ("take " + juce::String (i) + ".wav"), 0.1);

        const struct
        {
            const char* label;
            int readForMs;   // how long the worker reads before the project is opened, the message loop held
        } cases[] = {
            { "opened at once", 0 },
            { "read before the open, come in after it", 500 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            dialogs->asked.clear();

            page->importPaths ({ dir });
            juce::Thread::sleep (c.readForMs);
            bool opened = false;
            state->openProject (project, [&] (bool ok, const juce::String&, const ProjectOpenNotes&) { opened = ok; });

            ASSERT_TRUE (pumpUntil ([&] { return opened && ! page->isImporting() && ! state->sessionJobs.isBusy(); }));
            pump();

            EXPECT_TRUE (state->session.getTracks().empty());
            EXPECT_TRUE (state->getRecentImportFolders().isEmpty());
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (lastQuestion()->title, "Nothing was imported");
            EXPECT_EQ (lastQuestion()->message, "Another project was opened while the takes were being imported. "
                                                "Add them to this one again if you want them there.");
            EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        }

        // In the project open now, the same import comes in.
        importPaths ({ dir });
        EXPECT_EQ (state->session.getTracks().size(), 40u);
        EXPECT_EQ (dialogs->asked.size(), 1u);
    }

    // An open that fails (a file that is no project, or one that is gone) leaves an import under
    // way alone: its takes come into the list, and nothing is said of another project.
    TEST_F (ImportPageTest, AnOpenThatFailsLeavesARunningImportAlone)
    {
        const auto dir = folder ("Cue");

        for (int i = 0; i < 300; ++i)
            writeTake (dir.getChildFile ("take " + juce::String (i) + ".wav"), 0.01);

        const auto notAProject = root.getChildFile ("list.vlpr");
        ASSERT_TRUE (notAProject.replaceWithText ("[1, 2, 3]"));
        const auto gone = root.getChildFile ("gone.vlpr");

        const struct
        {
            const char* label;
            juce::File file;
            juce::String error;
        } cases[] = {
            { "not a project", notAProject, "The file " + notAProject.getFullPathName() + " is not a Velvane project." },
            { "no longer there", gone, "There is no file at " + gone.getFullPathName() + "." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            state->session.clear();
            dialogs->asked.clear();

            // The worker holds the import back until the open has failed, so that it is sure to
            // be under way then, however fast the disk.
            auto failed = std::make_shared<std::atomic<bool>> (false);
            state->sessionJobs.start ("Waiting for the test.", [failed] (const CancelTest&) -> SessionJobs::Answer
            {
                for (int waited = 0; ! failed->load() && waited < 20000; waited += 5)
                    juce::Thread::sleep (5);

                return {};
            });

            page->importPaths ({ dir });
            bool done = false, opened = true;
            juce::String error;
            state->openProject (c.file, [&] (bool ok, const juce::String& sentence, const ProjectOpenNotes&)
            {
                done = true;
                opened = ok;
                error = sentence;
                failed->store (true);
            });

            ASSERT_TRUE (pumpUntil ([&] { return done; }));
            EXPECT_FALSE (opened);
            EXPECT_EQ (error, c.error);
            EXPECT_TRUE (page->isImporting());
            EXPECT_FALSE (state->isOpeningProject());

            waitForImports();
            pump();
            EXPECT_EQ (state->session.getTracks().size(), 300u);
            EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        }
    }

    using ImportChooserOnTheDesktopTest = pagetest::ChoosersOnTheDesktop<ImportPageTest>;

    // "Add files" leaves the window free. Pressed again in the same project, it brings its open
    // chooser forward; pressed again after another project was opened, it ends that chooser as
    // cancelled (nothing refused, nothing said) and asks for the project open now, whose list
    // takes what is picked.
    TEST_F (ImportChooserOnTheDesktopTest, AddFilesPressedAgainInAnotherProjectAsksForThatOne)
    {
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        ASSERT_TRUE (music.createDirectory());
        writeTake (music.getChildFile ("Horn 02.wav"), 0.5);

        const auto first = root.getChildFile ("First.vlpr");
        const auto second = root.getChildFile ("Second.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (*state, first, error)) << error;
        ASSERT_TRUE (test::saveProjectAndWait (*state, second, error)) << error;
        juce::StringArray missing;
        ASSERT_TRUE (test::openProjectAndWait (*state, first, error, missing)) << error;

        standIn.answerWith (testsupport::StandInChooser::Answer::wait);
        page->getAddFilesButton().triggerClick();
        ASSERT_TRUE (chooserStarted());
        const auto firstChooser = standIn.pid();

        page->getAddFilesButton().triggerClick();
        pump (300);
        EXPECT_EQ (testsupport::childProcessesNamed ("zenity"), std::vector<pid_t> { firstChooser });

        ASSERT_TRUE (test::openProjectAndWait (*state, second, error, missing)) << error;
        standIn.answerWith (testsupport::StandInChooser::Answer::pick, { "Horn 02.wav" });
        page->getAddFilesButton().triggerClick();

        ASSERT_TRUE (pumpUntil ([this] { return ! state->session.getTracks().empty() && ! page->isImporting(); },
                                10000 * test::sanitizerSlowdown));
        EXPECT_EQ (listedNames(), juce::StringArray ({ "Horn 02.wav" }));
        EXPECT_EQ (state->projectFile, second);
        EXPECT_EQ (::kill (firstChooser, 0), -1);
        pump (300);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_FALSE (testsupport::hasChildProcessNamed ("zenity"));
    }
}
