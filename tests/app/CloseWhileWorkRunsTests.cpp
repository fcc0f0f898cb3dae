#include "support/FolderContents.h"
#include "app/ProjectSaving.h"
#include "app/MainTestSupport.h"
#include "app/VelvaneApplication.h"
#include "app/pages/import/ImportPage.h"
#include "core/model/PathGuards.h"
#include "core/platform/DiskNames.h"
#include "support/MessageLoop.h"
#include "support/SlowDisk.h"
#include "ui/PreviewTestAudio.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// The program closed while the session's worker waits: in a process of its own, as the
// program runs, ended as a program ends.
namespace korvid::ui
{
namespace
{
    using maintest::MainComponentTest;
    using test::bytesOf;
    using test::entriesOf;

    // The close used to wait 30 s for any job; what it may take now is shutting the window down.
    constexpr double closeLimitMs = 12000.0 * test::sanitizerSlowdown;

    juce::File writeTake (const juce::File& folder, const juce::String& name)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        const auto samples = test::makeSignal (2, 48000 * 3, [] (int, int i) { return 0.25f * std::sin ((float) i * 0.01f); });
        EXPECT_TRUE (test::writeWav (file, samples, 48000.0));
        return file;
    }



    MainComponent* mainComponentOf (KorvidApplication& application)
    {
        auto* window = application.getMainWindow();
        return window != nullptr ? window->getMainComponent() : nullptr;
    }

    /** Closes the window with its close button as the user does, runs the message loop until
        the program quits and shuts the application down. The milliseconds it took. */
    double closeAndShutDown (std::unique_ptr<KorvidApplication>& application)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        application->getMainWindow()->getPeer()->handleUserClosingWindow();
        juce::MessageManager::getInstance()->runDispatchLoop();
        application->shutdown();
        application.reset();
        juce::DeletedAtShutdown::deleteAll();
        return juce::Time::getMillisecondCounterHiRes() - started;
    }

    /** The program opens a project of the cue's folder from a disk whose every read waits for
        ever, and is closed while the open waits. Exits with 0 when the close ended in time,
        the reads still waiting. */
    [[noreturn]] void closeWhileAProjectOpens (const juce::File& cue, const juce::File& project)
    {
        auto application = maintest::startProgramHere (90);
        maintest::pump (200);
        auto* main = mainComponentOf (*application);

        if (main == nullptr)
            std::_Exit (4);

        auto& state = main->getAppState();
        state.session.importFiles ({ cue.getFullPathName() }, false);
        juce::String error;

        if (! test::saveProjectAndWait (state, project, error))
            std::_Exit (5);

        // Never destroyed: the reads still wait for it when the process ends.
        auto* disk = new test::SlowDisk (cue);
        main->loadProjectFile (project);

        if (! test::pumpMessagesUntil ([&] { return disk->readsStarted() > 0 && state.isOpeningProject(); },
                                       30000 * test::sanitizerSlowdown))
            std::_Exit (6);

        const auto took = closeAndShutDown (application);

        if (took > closeLimitMs)
            std::_Exit (7);

        if (disk->readsServed() > 0)
            std::_Exit (8);

        std::exit (0);
    }

    /** The program splits the take, which stops answering once both parts have begun; the
        window is closed, says what it waits for, and "Quit anyway" is pressed. Exits with 0
        when the program ended with the split still under way. */
    [[noreturn]] void quitAnywayDuringASplit (const juce::File& take)
    {
        auto application = maintest::startProgramHere (90);
        maintest::pump (200);
        auto* main = mainComponentOf (*application);

        if (main == nullptr)
            std::_Exit (4);

        auto& state = main->getAppState();
        state.session.importFiles ({ take.getParentDirectory().getFullPathName() }, false);

        if (state.session.getTracks().size() != 1)
            std::_Exit (5);

        auto* importPage = main->getImportPage();
        importPage->selectTracks ({ state.session.getTracks().front().id });

        // The split itself, its parts begun and a block written to each; then it never lets go,
        // and the process ends with it waiting.
        auto* reached = new std::atomic<bool> (false);
        importPage->splitStep = [reached] (const TrackSplitRequest& request, const CancelTest&) -> TrackSplitResult
        {
            int blocksAsked = 0;

            return splitTrackFile (request, [reached, &blocksAsked]
            {
                if (++blocksAsked < 2)
                    return false;

                *reached = true;

                for (;;)
                    std::this_thread::sleep_for (std::chrono::seconds (1));
            });
        };

        importPage->splitTrackAt (1.0, "Brass");

        if (! test::pumpMessagesUntil ([&] { return reached->load(); }, 30000 * test::sanitizerSlowdown))
            std::_Exit (6);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        application->getMainWindow()->getPeer()->handleUserClosingWindow();

        if (! test::pumpMessagesUntil ([&] { return main->getCloseWaitPanel() != nullptr; }, 30000 * test::sanitizerSlowdown))
            std::_Exit (7);

        if (main->getCloseWaitPanel()->getWaitLabel().getText() != "Waiting for the split of '" + take.getFileName() + "' to finish.")
            std::_Exit (8);

        // It waits: the window is still there a moment later.
        maintest::pump (300);

        if (mainComponentOf (*application) != main || main->getCloseWaitPanel() == nullptr)
            std::_Exit (9);

        main->getCloseWaitPanel()->getQuitButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoop();
        application->shutdown();
        application.reset();
        juce::DeletedAtShutdown::deleteAll();

        if (juce::Time::getMillisecondCounterHiRes() - started > closeLimitMs + 300.0)
            std::_Exit (10);

        std::exit (0);
    }
}

// The composer closes Velvane while a project opens from a share that stopped answering: the
// program ends at once with status 0, the reads left behind.
TEST (CloseWhileWorkRuns, AProjectOpeningFromAHangingDiskDoesNotHoldTheCloseUp)
{
    maintest::ScopedHome home;
    const auto cue = home.folder.getChildFile ("Music").getChildFile ("1M01");
    writeTake (cue, "Strings.wav");

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (closeWhileAProjectOpens (cue, home.folder.getChildFile ("Score.vlpr")), ::testing::ExitedWithCode (0), "");
}

namespace
{
    /** Names a take can have: beyond the Basic Multilingual Plane (an emoji, a musical
        symbol), and with a backslash, which is no separator here. */
    struct TakeName
    {
        const char* label;
        const char* utf8;
    };

    void PrintTo (const TakeName& name, std::ostream* out)   { *out << name.label; }

    class QuitAnywayDuringASplitTest : public MainComponentTest, public ::testing::WithParamInterface<TakeName>
    {
    };
}

    // The composer quits anyway while a split waits for the disk, its parts begun: the program
    // ends, and the next "Add folder" finds the split it cut off, puts the take back with its
    // bytes, says so, takes nothing else, and leaves nothing else in the folder, whatever the
    // take is called.
    TEST_P (QuitAnywayDuringASplitTest, EndsTheProgramAndTheNextImportPutsTheTakeBackAlone)
    {
        const auto name = juce::String::fromUTF8 (GetParam().utf8);

        // The child runs this test again from the start: the folder is the parent's, handed down.
        constexpr const char* folderVariable = "VELVANE_TEST_CUT_OFF_SPLIT_FOLDER";
        juce::File cue;

        if (const char* given = std::getenv (folderVariable))
        {
            cue = juce::File (given);
        }
        else
        {
            cue = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("velvane-cut-off-split-" + juce::Uuid().toString()).getChildFile ("1M01");
            writeTake (cue, name);
            setenv (folderVariable, cue.getFullPathName().toRawUTF8(), 1);
        }

        const auto take = fileInFolder (cue, name);
        const auto kept = fileInFolder (cue, take.getFileNameWithoutExtension() + "_splitted.wav");
        const auto before = bytesOf (take);

        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (quitAnywayDuringASplit (take), ::testing::ExitedWithCode (0), "");
        unsetenv (folderVariable);

        // The process ended with the take under its kept name, the split's note beside it and
        // both parts begun under hidden names.
        EXPECT_FALSE (take.exists());
        EXPECT_TRUE (kept.existsAsFile());
        EXPECT_EQ (entriesOf (cue).size(), 4) << entriesOf (cue).joinIntoString (", ");

        auto& main = build();
        auto& state = main.getAppState();
        auto* importPage = main.getImportPage();
        importPage->importPaths ({ cue });
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! importPage->isImporting(); }, 30000 * test::sanitizerSlowdown));

        ASSERT_EQ (dialogs->asked.size(), 1u);
        const auto& said = dialogs->asked.back();
        EXPECT_EQ (said.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (said.title, "A split had not finished");
        EXPECT_EQ (said.message, "The split of '" + name + "' in " + cue.getFullPathName()
                                     + " was cut off before it finished; its original is back under its own name.");
        ASSERT_EQ (state.session.getTracks().size(), 1u);
        EXPECT_EQ (state.session.getTracks().front().file, take);
        EXPECT_TRUE (state.session.getTracks().front().error.isEmpty());
        EXPECT_EQ (entriesOf (cue), juce::StringArray ({ name }));
        EXPECT_TRUE (bytesOf (take) == before);

        cue.getParentDirectory().deleteRecursively();
    }

    const TakeName takeNames[] = {
        { "Plain", "Strings.wav" },
        { "Emoji", "\xf0\x9f\x8e\xbb Violin.wav" },
        { "MusicalSymbol", "\xf0\x9d\x84\x9e Strings.wav" },
        { "Backslash", "Str\\ings.wav" },
    };

    INSTANTIATE_TEST_SUITE_P (EveryName, QuitAnywayDuringASplitTest, ::testing::ValuesIn (takeNames),
                              [] (const ::testing::TestParamInfo<TakeName>& info) { return std::string (info.param.label); });
}
