#include "app/MainTestSupport.h"
#include "app/ProjectSaving.h"
#include "support/MessageLoop.h"
#include "support/SlowWrites.h"
#include "ui/PreviewTestAudio.h"

// A composer saves the project to a share that stops taking writes, and opens that same file
// before the share has answered (Open recent, or the chooser). The open reads the file only
// once the save has landed, so what the window shows is never older than what its file holds.
namespace korvid::ui
{
namespace
{
    using maintest::MainComponentTest;

    constexpr int generousMs = 60000 * test::sanitizerSlowdown;
    const juce::String renamed ("Main Title");

    class OpenWhileSavingTest : public MainComponentTest
    {
    protected:
        /** A window holding a cue of one take, saved to "Film.vlpr" on the share, then the cue
            renamed. */
        AppState& prepare()
        {
            auto& state = build().getAppState();
            share = home->folder.getChildFile ("share");
            const auto cueFolder = home->folder.getChildFile ("Takes").getChildFile ("1M01");
            EXPECT_TRUE (share.createDirectory() && cueFolder.createDirectory());
            EXPECT_TRUE (test::writeWav (cueFolder.getChildFile ("Strings.wav"), test::makeConstant (1, 4800, 0.25f), 48000.0, 16));
            state.session.importFiles ({ cueFolder.getFullPathName() }, false);
            EXPECT_EQ (state.session.getCues().size(), 1u);

            film = share.getChildFile ("Film.vlpr");
            juce::String error;
            EXPECT_TRUE (test::saveProjectAndWait (state, film, error)) << error;
            EXPECT_TRUE (state.session.renameCue (cueId(), renamed));
            return state;
        }

        juce::String cueId() const
        {
            const auto& cues = main->getAppState().session.getCues();
            return cues.empty() ? juce::String() : cues.front().id;
        }

        juce::String cueName() const
        {
            const auto& cues = main->getAppState().session.getCues();
            return cues.empty() ? juce::String() : cues.front().name;
        }

        /** Save project, held on the share, then the same project opened. */
        void saveThenOpenWhileTheShareHangs (test::SlowWrites& slowShare)
        {
            main->saveProject (false);
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return slowShare.writesStarted() > 0; }, generousMs));
            main->loadProjectFile (film);
            ASSERT_TRUE (test::pumpMessagesUntil ([this] { return main->getOpenWaitPanel() != nullptr; }, generousMs));
            EXPECT_EQ (main->getOpenWaitPanel()->getWaitLabel().getText(),
                       "Waiting for the project to be saved to 'Film.vlpr' before opening it.");
            EXPECT_TRUE (main->getAppState().isOpeningProject());
        }

        bool openEnded()
        {
            return test::pumpMessagesUntil ([this] { return ! main->getAppState().isOpeningProject(); }, generousMs);
        }

        juce::File share, film;
    };
}

// The share answers: the save lands, then the open reads what it wrote, and the next save
// writes the renamed cue again. Neither the file nor the window lose the change.
TEST_F (OpenWhileSavingTest, AnOpenWaitsForTheSaveOfItsFileAndReadsWhatItWrote)
{
    auto& state = prepare();
    {
        test::SlowWrites slowShare (share);
        saveThenOpenWhileTheShareHangs (slowShare);

        test::pumpMessages (300);
        EXPECT_NE (main->getOpenWaitPanel(), nullptr) << "still waiting while the share hangs";
        EXPECT_EQ (slowShare.writesServed(), 0);

        slowShare.release();
        ASSERT_TRUE (openEnded());
    }

    EXPECT_EQ (main->getOpenWaitPanel(), nullptr);
    EXPECT_EQ (cueName(), renamed) << "the window shows what the save wrote";
    EXPECT_EQ (state.projectFile, film);
    EXPECT_TRUE (film.loadFileAsString().contains (renamed));

    main->saveProject (false);
    ASSERT_TRUE (savesEnded());
    EXPECT_TRUE (film.loadFileAsString().contains (renamed));
    EXPECT_EQ (cueName(), renamed);
    EXPECT_EQ (lastQuestion(), nullptr) << "nothing went wrong to be said";
}

// The composer gives the open up while the share hangs, or the save fails: the window keeps
// the project as it is, with its change, and a failed save refuses the open with a sentence.
TEST_F (OpenWhileSavingTest, AnOpenGivenUpOrWhoseSaveFailedLeavesTheWindowAsItIs)
{
    for (const bool saveFails : { false, true })
    {
        SCOPED_TRACE (saveFails ? "the save fails" : "the open is given up");
        auto& state = prepare();
        const auto before = film.loadFileAsString();

        if (saveFails)
        {
            // The save is written beside the file, and can never replace it: a folder stands
            // in its place once the save has begun.
            test::SlowWrites slowShare (share);
            saveThenOpenWhileTheShareHangs (slowShare);
            ASSERT_TRUE (film.moveFileTo (share.getChildFile ("Film moved.vlpr")));
            ASSERT_TRUE (film.getChildFile ("inside.txt").create().wasOk());
            slowShare.release();
            ASSERT_TRUE (openEnded());

            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The project was not opened");
            EXPECT_EQ (lastQuestion()->message,
                       "The save of the project to 'Film.vlpr' did not succeed, so the file does not hold the project as "
                       "the window shows it. The window keeps it as it is: save it again, then open the file.");
        }
        else
        {
            test::SlowWrites slowShare (share);
            saveThenOpenWhileTheShareHangs (slowShare);
            main->getOpenWaitPanel()->getButton().triggerClick();
            ASSERT_TRUE (test::pumpMessagesUntil ([this] { return main->getOpenWaitPanel() == nullptr; }, generousMs));
            EXPECT_FALSE (state.isOpeningProject());
            slowShare.release();
            ASSERT_TRUE (savesEnded());
            test::pumpMessages (300);
            EXPECT_TRUE (film.loadFileAsString().contains (renamed)) << "the save went on";
            EXPECT_NE (film.loadFileAsString(), before);
        }

        EXPECT_EQ (main->getOpenWaitPanel(), nullptr);
        EXPECT_FALSE (state.isOpeningProject());
        EXPECT_EQ (cueName(), renamed) << "the window keeps its change";
        main.reset();
        home = std::make_unique<maintest::ScopedHome>();
    }
}

// An exported preset read back by Import preset while its save still waits on the share is
// refused with a sentence: the file does not hold it yet.
TEST_F (OpenWhileSavingTest, APresetStillBeingExportedIsNotImportedFromTheFileItIsWritten)
{
    auto& main = build();
    auto& state = main.getAppState();
    const auto folder = home->folder.getChildFile ("share");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Delivery.korvid.json");
    ASSERT_NE (state.presetStore->findEntry (state.presetId), nullptr);

    test::SlowWrites slowShare (folder);
    dialogs->files.push_back (target);
    main.getPresetPage()->exportPreset();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return slowShare.writesStarted() > 0; }, generousMs));

    dialogs->files.push_back (target);
    main.getPresetPage()->importPreset();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return lastQuestion() != nullptr && lastQuestion()->title.startsWith ("The preset"); },
                                          generousMs));
    EXPECT_EQ (lastQuestion()->title, "The preset was not imported");
    EXPECT_EQ (lastQuestion()->message,
               "The preset is still being saved to 'Delivery.korvid.json'; import it once that save has ended.");

    slowShare.release();
    ASSERT_TRUE (savesEnded());
}
}
