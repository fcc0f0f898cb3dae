#include "support/FolderContents.h"
#include "app/ProjectSaving.h"
#include "app/MainTestSupport.h"
#include "core/platform/DiskNames.h"
#include "support/MessageLoop.h"
#include "support/SlowDisk.h"
#include "ui/PreviewTestAudio.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// What the window does while work it cannot hurry is under way: a close leaves reading work
// behind and waits only for files being moved, saying so; the steps and "Save project" say
// why they wait while a project opens.
namespace korvid::ui
{
namespace
{
    using maintest::MainComponentTest;
    using test::bytesOf;
    using test::entriesOf;

    constexpr int generousMs = 30000 * test::sanitizerSlowdown;

    juce::File writeTake (const juce::File& folder, const juce::String& name, int frames = 48000 * 3)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        const auto samples = test::makeSignal (2, frames, [] (int, int i) { return 0.25f * std::sin ((float) i * 0.01f); });
        EXPECT_TRUE (test::writeWav (file, samples, 48000.0));
        return file;
    }



    bool waitOnThisThread (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (generousMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

    juce::String idOf (const AppState& state, const juce::File& file)
    {
        for (const auto& track : state.session.getTracks())
            if (track.file == file)
                return track.id;

        return {};
    }

    class MainComponentWaitsTest : public MainComponentTest
    {
    protected:
        /** Strings.wav listed and shown on the Import page, its split begun and held, as a
            split on a disk that stopped answering is, whatever stop is asked, until `release`.
            False when the split did not get that far. */
        bool startHeldSplit (const juce::File& take)
        {
            auto& state = main->getAppState();
            state.session.importFiles ({ take.getParentDirectory().getFullPathName() }, false);
            auto* importPage = main->getImportPage();
            importPage->selectTracks ({ idOf (state, take) });

            importPage->splitStep = [held = held] (const TrackSplitRequest& request, const CancelTest&)
            {
                held->reached = true;

                while (! held->release.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));

                return splitTrackFile (request, {});
            };

            importPage->splitTrackAt (1.0, "Brass");
            return waitOnThisThread ([this] { return held->reached.load(); });
        }

        struct Held
        {
            std::atomic<bool> reached { false };
            std::atomic<bool> release { false };
        };

        std::shared_ptr<Held> held = std::make_shared<Held>();
    };
}

// A close while an import or a project reads takes from a disk that does not answer goes on
// at once: the reads are left behind, nothing is shown, and nothing waits for them.
TEST_F (MainComponentWaitsTest, ACloseDuringWorkThatOnlyReadsEndsAtOnce)
{
    for (const bool openingProject : { false, true })
    {
        SCOPED_TRACE (openingProject ? "a project opening" : "an import");
        auto& main = build();
        auto& state = main.getAppState();
        test::TempAudioFolder audio;
        const auto cue = audio.folder.getChildFile ("1M01");
        writeTake (cue, "Strings.wav", 4800);
        const auto project = audio.folder.getChildFile ("Cue.vlpr");

        if (openingProject)
        {
            state.session.importFiles ({ cue.getFullPathName() }, false);
            juce::String error;
            ASSERT_TRUE (test::saveProjectAndWait (state, project, error)) << error;
        }

        auto disk = std::make_unique<test::SlowDisk> (cue);

        if (openingProject)
            main.loadProjectFile (project);
        else
            main.getImportPage()->importPaths ({ cue });

        // An open's document is judged first, and its answer starts the reading of the takes.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return disk->readsStarted() > 0; }, generousMs));
        ASSERT_TRUE (state.sessionJobs.isBusy());
        EXPECT_EQ (state.isOpeningProject(), openingProject);

        int closed = 0;
        main.requestClose ([&closed] { ++closed; });
        ASSERT_TRUE (test::pumpMessagesUntil ([&closed] { return closed > 0; }, generousMs));

        EXPECT_EQ (closed, 1);
        EXPECT_EQ (main.getCloseWaitPanel(), nullptr);
        EXPECT_EQ (disk->readsServed(), 0);

        // The window goes while the read still waits for the disk; it used to wait 30 s for it.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        this->main.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 12000.0 * test::sanitizerSlowdown);
        EXPECT_EQ (disk->readsServed(), 0);
        disk.reset();
    }
}

// A close while a split moves its take waits for it, without holding up the window: the window
// says what it waits for and offers to quit anyway; once the split has put the take back, the
// close goes on by itself.
TEST_F (MainComponentWaitsTest, ACloseDuringASplitWaitsSaysWhatForAndGoesOnOnceItEnds)
{
    auto& main = build();
    test::TempAudioFolder audio;
    const auto take = writeTake (audio.folder.getChildFile ("1M01"), "Strings.wav");
    const auto before = bytesOf (take);
    ASSERT_TRUE (startHeldSplit (take));

    int closed = 0;
    main.requestClose ([&closed] { ++closed; });

    auto* panel = main.getCloseWaitPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), main.getLocalBounds());
    EXPECT_EQ (panel->getWaitLabel().getText(), "Waiting for the split of 'Strings.wav' to finish.");
    EXPECT_EQ (panel->getNoteLabel().getText(),
               "Velvane closes by itself once it is done. Quitting anyway leaves the files as they are now: the next "
               "import of their folder puts back or names what was left half-way.");
    EXPECT_EQ (panel->getQuitButton().getButtonText(), "Quit anyway");
    EXPECT_TRUE (panel->getQuitButton().isEnabled());

    // The message loop goes on meanwhile; a second close changes nothing.
    test::pumpMessages (200);
    main.requestClose ([&closed] { ++closed; });
    test::pumpMessages (50);
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (main.getCloseWaitPanel(), panel);

    held->release = true;
    ASSERT_TRUE (test::pumpMessagesUntil ([&closed] { return closed > 0; }, generousMs));
    EXPECT_EQ (closed, 1);
    EXPECT_EQ (main.getCloseWaitPanel(), nullptr);

    // The close stopped the split: its take is back, byte for byte, and nothing else is left.
    EXPECT_EQ (entriesOf (take.getParentDirectory()), juce::StringArray ({ "Strings.wav" }));
    EXPECT_TRUE (bytesOf (take) == before);
}

// "Quit anyway" closes at once, and the end of the program does not wait for the split either;
// the split, left to itself, still ends its own work.
TEST_F (MainComponentWaitsTest, QuitAnywayClosesWithoutWaitingForTheSplit)
{
    auto& main = build();
    test::TempAudioFolder audio;
    const auto take = writeTake (audio.folder.getChildFile ("1M01"), "Strings.wav");
    const auto before = bytesOf (take);
    ASSERT_TRUE (startHeldSplit (take));

    int closed = 0;
    main.requestClose ([&closed] { ++closed; });
    ASSERT_NE (main.getCloseWaitPanel(), nullptr);

    main.getCloseWaitPanel()->getQuitButton().triggerClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([&closed] { return closed > 0; }, generousMs));
    EXPECT_EQ (main.getCloseWaitPanel(), nullptr);

    // Were the end to wait for the split, it would wait here until the split's 30 s were up.
    this->main.reset();
    EXPECT_FALSE (held->release.load());
    EXPECT_FALSE (take.exists()) << "the split is still under way";

    held->release = true;
    ASSERT_TRUE (waitOnThisThread ([&] { return entriesOf (take.getParentDirectory()) == juce::StringArray ({ "Strings.wav" }); }));
    EXPECT_TRUE (bytesOf (take) == before);
}

// While a project opens from a slow disk, a click on a step that waits for its tracks, and
// "Save project", say that the project is being opened instead of doing nothing.
TEST_F (MainComponentWaitsTest, WhileAProjectOpensTheStepsAndSaveSayWhyTheyWait)
{
    auto& main = build();
    auto& state = main.getAppState();
    test::TempAudioFolder audio;
    const auto cue = audio.folder.getChildFile ("1M01");
    writeTake (cue, "Strings.wav", 4800);
    const auto project = audio.folder.getChildFile ("Film score.vlpr");
    state.session.importFiles ({ cue.getFullPathName() }, false);
    juce::String error;
    ASSERT_TRUE (test::saveProjectAndWait (state, project, error)) << error;
    state.session.removeTracks ({ idOf (state, cue.getChildFile ("Strings.wav")) });
    main.refreshStatus();

    test::SlowDisk disk (cue);
    main.loadProjectFile (project);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return disk.readsStarted() > 0; }, generousMs));
    ASSERT_TRUE (state.isOpeningProject());

    auto& steps = main.getStepBar();
    const int column = steps.getWidth() / pageCount;

    struct Case
    {
        Page page;
        const char* said;   // empty: nothing is said
    };

    const Case cases[] = {
        { Page::reviewPage, "Step 3 cannot be entered while the project 'Film score' is being opened. Step 3 opens once "
                            "the project's tracks are in the list." },
        { Page::exportPage, "Step 4 cannot be entered while the project 'Film score' is being opened. Step 4 opens once "
                            "the project's tracks are in the list." },
        { Page::reportPage, "" },   // it waits for a render, which no open brings
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.page);
        dialogs->asked.clear();
        ASSERT_FALSE (steps.isStepEnabled ((int) c.page));
        steps.mouseUp (testsupport::mouseEventAt (steps, column * (int) c.page + column / 2, steps.getHeight() / 2));

        EXPECT_EQ (main.getCurrentPage(), Page::importPage);

        if (juce::String (c.said).isEmpty())
        {
            EXPECT_TRUE (dialogs->asked.empty());
            continue;
        }

        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (dialogs->asked[0].icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (dialogs->asked[0].title, "The project is still being opened");
        EXPECT_EQ (dialogs->asked[0].message, c.said);
    }

    // "Save project" is offered, and says why it must wait; nothing is written.
    const auto menu = main.createMenu ({});
    bool saveOffered = false;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == MainComponent::saveProjectId)
            saveOffered = it.getItem().isEnabled;

    EXPECT_TRUE (saveOffered);
    const auto savedBefore = bytesOf (project);
    dialogs->asked.clear();
    main.menuItemChosen (MainComponent::saveProjectId, {});
    ASSERT_EQ (dialogs->asked.size(), 1u);
    EXPECT_EQ (dialogs->asked[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (dialogs->asked[0].title, "The project was not saved");
    EXPECT_EQ (dialogs->asked[0].message, "The project cannot be saved while the project 'Film score' is being opened. "
                                          "Save it once its tracks are in the list.");
    EXPECT_TRUE (bytesOf (project) == savedBefore);

    // Once the disk answers the open ends, and the steps open as they always do.
    disk.release();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! state.isOpeningProject(); }, generousMs));
    dialogs->asked.clear();
    steps.mouseUp (testsupport::mouseEventAt (steps, column * 2 + column / 2, steps.getHeight() / 2));
    EXPECT_EQ (main.getCurrentPage(), Page::reviewPage);
    EXPECT_TRUE (dialogs->asked.empty());
}
}
