#include "app/MainTestSupport.h"
#include "app/ProjectSaving.h"
#include "app/pages/report/ReportSharing.h"
#include "core/platform/SafeFileWriter.h"
#include "core/platform/TemporaryFiles.h"
#include "support/FolderContents.h"
#include "support/MessageLoop.h"
#include "support/SlowWrites.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

// A composer keeps the project and the delivery on a share that stops taking writes, and saves
// there: the window goes on answering and says where it saves, a close waits for the save and
// ends by itself once the disk has taken it, and quitting anyway keeps the old file whole and
// leaves nothing that trips the next save.
namespace korvid::ui
{
namespace
{
    using maintest::MainComponentTest;
    using testing::ScriptedDialogs;

    constexpr int secondsPerWrite = 8;
    constexpr double longestAllowedPassMs = 2500.0;
    constexpr int generousMs = 60000 * test::sanitizerSlowdown;
    const juce::String theChange ("After the change");

    /** The longest time between two ticks of a 50 ms timer: how long the message loop was
        away at most while this lived. */
    class LoopGaps : private juce::Timer
    {
    public:
        LoopGaps()             { startTimer (50); }
        ~LoopGaps() override   { stopTimer(); }

        double longestMs() const noexcept { return longest; }

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longest = juce::jmax (longest, now - last);
            last = now;
        }

        double last = juce::Time::getMillisecondCounterHiRes();
        double longest = 0.0;
    };

    BatchReport reportWithCue (const juce::String& cueName)
    {
        BatchReport report;
        CueReport cue;
        cue.completed = true;
        cue.cueName = cueName;
        cue.cueId = "cue-1";
        cue.sampleRate = 48000.0;
        cue.channels = 2;
        cue.lengthFrames = 48000;
        report.cues.push_back (cue);
        return report;
    }

    void changeTheProject (AppState& state)
    {
        auto preset = state.session.getPreset();
        preset.metadata.project = theChange;
        state.session.setPreset (preset);
    }

    /** One way the composer saves a document to a place of their choice. */
    struct SaveKind
    {
        const char* name;
        const char* what;        // as the window names it: "the project"
        const char* fileName;    // in the share
        /** Before the share stops answering: what the file held before, and the change. */
        std::function<void (MainComponent&, const juce::File& target)> prepare;
        /** The composer's save, the chooser answering `target`. */
        std::function<void (MainComponent&, ScriptedDialogs&, const juce::File& target)> save;
    };

    // Named in the test's output by its name alone.
    void PrintTo (const SaveKind& kind, std::ostream* out)
    {
        *out << kind.name;
    }

    const juce::String oldText ("the old file");

    const SaveKind saveKinds[] = {
        { "SaveProject", "the project", "Film.vlpr",
          [] (MainComponent& main, const juce::File& target)
          {
              juce::String error;
              EXPECT_TRUE (test::saveProjectAndWait (main.getAppState(), target, error)) << error;
              changeTheProject (main.getAppState());
          },
          [] (MainComponent& main, ScriptedDialogs&, const juce::File&) { main.saveProject (false); } },

        { "SaveProjectAs", "the project", "Film v2.vlpr",
          [] (MainComponent& main, const juce::File& target)
          {
              juce::String error;
              EXPECT_TRUE (test::saveProjectAndWait (main.getAppState(), target.getSiblingFile ("Film.vlpr"), error)) << error;
              EXPECT_TRUE (target.replaceWithText (oldText));
              changeTheProject (main.getAppState());
          },
          [] (MainComponent& main, ScriptedDialogs& dialogs, const juce::File& target)
          {
              dialogs.files.push_back (target);
              main.saveProject (true);
          } },

        { "SaveText", "the report", "Velvane report.txt",
          [] (MainComponent& main, const juce::File& target)
          {
              EXPECT_TRUE (target.replaceWithText (oldText));
              main.getAppState().setLastReport (reportWithCue (theChange));
          },
          [] (MainComponent& main, ScriptedDialogs& dialogs, const juce::File& target)
          {
              dialogs.files.push_back (target);
              main.getReportPage()->saveText();
          } },

        { "SaveHtml", "the report", "Velvane report.html",
          [] (MainComponent& main, const juce::File& target)
          {
              EXPECT_TRUE (target.replaceWithText (oldText));
              main.getAppState().setLastReport (reportWithCue (theChange));
          },
          [] (MainComponent& main, ScriptedDialogs& dialogs, const juce::File& target)
          {
              dialogs.files.push_back (target);
              main.getReportPage()->saveHtml();
          } },

        { "ExportPreset", "the preset", "Delivery.korvid.json",
          [] (MainComponent& main, const juce::File& target)
          {
              EXPECT_TRUE (target.replaceWithText (oldText));
              EXPECT_NE (main.getAppState().presetStore->findEntry (main.getAppState().presetId), nullptr);
          },
          [] (MainComponent& main, ScriptedDialogs& dialogs, const juce::File& target)
          {
              dialogs.files.push_back (target);
              main.getPresetPage()->exportPreset();
          } },
    };

    /** What the saved file must hold: the change, or for the preset the library's document. */
    bool holdsTheSave (const SaveKind& kind, MainComponent& main, const juce::File& target)
    {
        const auto text = target.loadFileAsString();

        if (juce::String (kind.name) == "ExportPreset")
        {
            juce::String document, error;
            return main.getAppState().presetStore->makeExportDocument (main.getAppState().presetId, target, document, error)
                && text == document.removeCharacters ("\r");
        }

        return text.contains (theChange);
    }

    std::string kindName (const ::testing::TestParamInfo<SaveKind>& info)
    {
        return info.param.name;
    }

    class SaveToAHangingShareTest : public MainComponentTest,
                                    public ::testing::WithParamInterface<SaveKind>
    {
    };
}

// Every write to the share waits 8 s. The window says it is saving and where, and answers
// throughout; the project file, the recent list and the status change only once the write has
// gone through, and the status then says it is saved. A close meanwhile says what it waits
// for and ends by itself once the save has ended, the file then holding the change.
TEST_P (SaveToAHangingShareTest, TheWindowAnswersWhileItSavesAndACloseWaitsForTheSave)
{
    const auto& kind = GetParam();
    auto& main = build();
    auto& state = main.getAppState();
    const auto share = home->folder.getChildFile ("share");
    ASSERT_TRUE (share.createDirectory());
    const auto target = share.getChildFile (kind.fileName);

    kind.prepare (main, target);
    const auto before = target.loadFileAsString();
    const auto projectFileBefore = state.projectFile;
    test::pumpMessages (100);

    test::SlowWrites slowShare (share, secondsPerWrite * 1000);
    LoopGaps gaps;
    kind.save (main, *dialogs, target);

    // Said at once, with where; the file and the project's state stay as they were meanwhile.
    const auto saying = "Saving " + juce::String (kind.what) + " to '" + target.getFullPathName() + "'...";
    EXPECT_EQ (main.getStatusLabel().getText(), saying);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return slowShare.writesStarted() > 0; }, generousMs));
    test::pumpMessages (500);
    EXPECT_EQ (main.getStatusLabel().getText(), saying);
    EXPECT_EQ (target.loadFileAsString(), before);
    EXPECT_EQ (state.projectFile, projectFileBefore);

    int closed = 0;
    bool heldTheSaveAtClose = false;
    main.requestClose ([&] { ++closed; heldTheSaveAtClose = holdsTheSave (kind, main, target); });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return main.getCloseWaitPanel() != nullptr; }, generousMs));
    EXPECT_EQ (main.getCloseWaitPanel()->getWaitLabel().getText(),
               "Waiting for " + juce::String (kind.what) + " to be saved to '" + target.getFileName() + "'.");
    EXPECT_EQ (closed, 0);

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return closed > 0; }, generousMs));
    EXPECT_TRUE (heldTheSaveAtClose);
    EXPECT_GE (slowShare.writesServed(), 1);
    EXPECT_LT (gaps.longestMs(), longestAllowedPassMs);

    EXPECT_EQ (main.getCloseWaitPanel(), nullptr);
    EXPECT_FALSE (state.documentSaves.isSaving());
    EXPECT_EQ (main.getStatusLabel().getText(), "Saved " + juce::String (kind.what) + " to '" + target.getFullPathName() + "'.")
        << "a save that waited ends said";
    EXPECT_TRUE (test::hiddenFilesIn (share).isEmpty());
    EXPECT_TRUE (dialogs->asked.empty() || dialogs->asked.back().kind == ScriptedDialogs::Kind::file) << "no failure said";

    if (juce::String (kind.what) == "the project")
    {
        EXPECT_EQ (state.projectFile, target);
        EXPECT_EQ (state.getRecentProjects().getFirst(), target);
    }
}

INSTANTIATE_TEST_SUITE_P (EverySave, SaveToAHangingShareTest, ::testing::ValuesIn (saveKinds), kindName);

// A save that fails while the close waits for it is said, and the window stays open: closing
// then would lose what the composer meant to keep.
TEST_F (MainComponentTest, ASaveThatFailsWhileTheCloseWaitsKeepsTheWindowOpen)
{
    auto& main = build();
    auto& state = main.getAppState();
    const auto share = home->folder.getChildFile ("share");
    ASSERT_TRUE (share.createDirectory());
    const auto target = share.getChildFile ("Film.vlpr");

    // A folder where the file should go: it can never be replaced.
    ASSERT_TRUE (target.getChildFile ("inside.txt").create().wasOk());
    test::SlowWrites slowShare (share);
    dialogs->files.push_back (target);
    main.saveProject (true);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return slowShare.writesStarted() > 0; }, generousMs));

    int closed = 0;
    main.requestClose ([&closed] { ++closed; });
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return main.getCloseWaitPanel() != nullptr; }, generousMs));
    slowShare.release();

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return main.getCloseWaitPanel() == nullptr; }, generousMs));
    test::pumpMessages (300);
    EXPECT_EQ (closed, 0);
    ASSERT_FALSE (dialogs->asked.empty());
    EXPECT_EQ (dialogs->asked.back().title, "The project was not saved");
    EXPECT_EQ (dialogs->asked.back().message, "Could not replace '" + target.getFullPathName() + "'.");
    EXPECT_EQ (state.projectFile, juce::File());

    // The next close goes as usual.
    main.requestClose ([&closed] { ++closed; });
    EXPECT_TRUE (test::pumpMessagesUntil ([&closed] { return closed > 0; }, generousMs));
}

namespace
{
    MainComponent* mainComponentOf (KorvidApplication& application)
    {
        auto* window = application.getMainWindow();
        return window != nullptr ? window->getMainComponent() : nullptr;
    }

    /** The program saves to a share that has stopped taking writes, and is closed; the window
        says what it waits for and "Quit anyway" is pressed. Exits with 0 when the program
        ended with the save still waiting. */
    [[noreturn]] void quitAnywayWhileSaving (bool project, const juce::File& target)
    {
        auto application = maintest::startProgramHere (90);
        maintest::pump (200);
        auto* main = mainComponentOf (*application);

        if (main == nullptr)
            std::_Exit (4);

        auto& state = main->getAppState();
        state.projectFile = target;
        changeTheProject (state);

        // Never let go: the process ends with the write waiting.
        auto* share = new test::SlowWrites (target.getParentDirectory());

        if (project)
            main->saveProject (false);
        else
            saveReportDocument (state, target, reportWithCue (theChange).toText(), false, nullptr);

        if (! test::pumpMessagesUntil ([&] { return share->writesStarted() > 0; }, 30000 * test::sanitizerSlowdown))
            std::_Exit (5);

        application->getMainWindow()->getPeer()->handleUserClosingWindow();

        if (! test::pumpMessagesUntil ([&] { return main->getCloseWaitPanel() != nullptr; }, 30000 * test::sanitizerSlowdown))
            std::_Exit (6);

        const auto what = project ? "the project" : "the report";

        if (main->getCloseWaitPanel()->getWaitLabel().getText()
            != "Waiting for " + juce::String (what) + " to be saved to '" + target.getFileName() + "'.")
            std::_Exit (7);

        main->getCloseWaitPanel()->getQuitButton().triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoop();
        application->shutdown();
        application.reset();
        juce::DeletedAtShutdown::deleteAll();
        std::exit (0);
    }

    class QuitAnywayWhileSavingTest : public MainComponentTest,
                                      public ::testing::WithParamInterface<bool>
    {
    };
}

// The composer quits anyway while the save waits: the program ends, the file keeps what it
// held, and what the cut-off save left beside it trips nothing. The next save writes the file
// and clears that leftover away, while the file of a save still running beside it stays.
TEST_P (QuitAnywayWhileSavingTest, TheOldFileStaysWholeAndTheNextSaveGoesThrough)
{
    const bool project = GetParam();

    // The child runs this test again from the start: the folder is the parent's, handed down.
    constexpr const char* folderVariable = "VELVANE_TEST_HANGING_SHARE";
    juce::File share;

    if (const char* given = std::getenv (folderVariable))
    {
        share = juce::File (given);
    }
    else
    {
        share = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velvane-hanging-share-" + juce::Uuid().toString());
        ASSERT_TRUE (share.createDirectory());
        setenv (folderVariable, share.getFullPathName().toRawUTF8(), 1);
    }

    const juce::ScopeGuard clearUp { [share] { share.deleteRecursively(); } };
    const auto target = share.getChildFile (project ? "Film.vlpr" : "Velvane report.txt");

    if (! target.existsAsFile())
    {
        if (project)
        {
            auto& main = build();
            juce::String error;
            ASSERT_TRUE (test::saveProjectAndWait (main.getAppState(), target, error)) << error;
            this->main.reset();
        }
        else
        {
            ASSERT_TRUE (target.replaceWithText (oldText));
        }
    }

    const auto before = target.loadFileAsString();

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (quitAnywayWhileSaving (project, target), ::testing::ExitedWithCode (0), "");
    unsetenv (folderVariable);

    // The old file, whole, and the cut-off save's temporary file of a process that has gone.
    EXPECT_EQ (target.loadFileAsString(), before);
    const auto left = test::hiddenFilesIn (share);
    ASSERT_EQ (left.size(), 1) << left.joinIntoString (", ").toStdString();
    const auto leftover = share.getChildFile (left[0]);
    TemporaryFileWriter writer;
    ASSERT_TRUE (temporaryFileWriterOf (leftover, writer));
    EXPECT_FALSE (isTemporaryFileWriterRunning (writer));

    // A save still under way beside it, of this process.
    SafeFileWriter stillRunning (target);
    auto stream = stillRunning.createOutputStream();
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (stream->write ("partial", 7));
    stream->flush();

    auto& main = build();
    auto& state = main.getAppState();
    dialogs->files.push_back (target);

    if (project)
    {
        changeTheProject (state);
        main.saveProject (true);
    }
    else
    {
        state.setLastReport (reportWithCue (theChange));
        main.getReportPage()->saveText();
    }

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! state.documentSaves.isSaving(); }, generousMs));
    EXPECT_TRUE (target.loadFileAsString().contains (theChange));
    EXPECT_EQ (dialogs->asked.size(), 1u) << "no failure said";
    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (stillRunning.temporaryFile().existsAsFile());
    EXPECT_EQ (test::hiddenFilesIn (share), juce::StringArray { stillRunning.temporaryFile().getFileName() });
}

INSTANTIATE_TEST_SUITE_P (ProjectAndReport, QuitAnywayWhileSavingTest, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Project" : "ReportText"; });
}
