#include "app/MainTestSupport.h"
#include "app/ProjectSaving.h"
#include "app/ProjectOpening.h"
#include "app/SessionWorkerPermissions.h"
#include "app/pages/import/ImportPage.h"
#include "app/pages/preset/PresetPage.h"
#include "app/pages/review/ReviewPage.h"

#include "core/model/BuiltInPresets.h"
#include "support/MessageLoop.h"
#include "support/UnlistableFolder.h"
#include "ui/PreviewTestAudio.h"

// A project comes back as the composer saved it, in the whole window: right after an open, or
// after "Add folder" took back a cue the project kept aside, Ctrl+Z takes no saved name, switch,
// hand assignment or lock back; and a lock saved on a stem the preset has lost since lands on no
// other stem. Folder permissions hold as for any user but root (see FolderPermissionsForRoot).
namespace korvid::ui
{
namespace
{
    class ProjectAsSavedTest : public maintest::MainComponentTest
    {
    protected:
        void SetUp() override
        {
            MainComponentTest::SetUp();
            build();
            session().setPreset (makeHybridOrchestraExamplePreset());
            writeTake (firstCue.getChildFile ("Violins.wav"));
            writeTake (secondCue.getChildFile ("Brass.wav"));
            writeTake (secondCue.getChildFile ("Piano.wav"));
            session().importFiles ({ firstCue.getFullPathName(), secondCue.getFullPathName() }, false);
            ASSERT_EQ (session().getTracks().size(), 3u);
        }

        Session& session() { return main->getAppState().session; }

        static void writeTake (const juce::File& file)
        {
            file.getParentDirectory().createDirectory();
            const auto samples = korvid::test::makeSignal (1, 4800, [] (int, int i) { return 0.25f * (float) ((i % 96) < 48); });
            ASSERT_TRUE (korvid::test::writeWav (file, samples, 48000.0));
        }

        juce::String stemId (const juce::String& name)
        {
            for (const auto& stem : session().getPreset().schema.stems)
                if (stem.displayName == name)
                    return stem.id;

            return {};
        }

        juce::String idOf (const juce::File& file)
        {
            for (const auto& track : session().getTracks())
                if (track.file == file)
                    return track.id;

            return {};
        }

        const Track* trackOf (const juce::File& file)
        {
            return session().findTrack (idOf (file));
        }

        /** The list as a save keeps it, in words: each cue's name, switch and trim, each take's
            stem and how it came there. */
        juce::String stateOf()
        {
            juce::StringArray lines;

            for (const auto& cue : session().getCues())
                lines.add (cue.folder.getFileName() + ": " + cue.name + (cue.included ? ", on" : ", off") + ", trim "
                           + juce::String (cue.trimStartSeconds));

            for (const auto& track : session().getTracks())
            {
                const auto* stem = session().getPreset().schema.findStem (track.stemId);
                lines.add (track.file.getFileName() + ": " + (stem != nullptr ? stem->displayName : juce::String ("no stem"))
                           + " " + toString (track.source));
            }

            return lines.joinIntoString ("\n");
        }

        bool pressCtrlZ()
        {
            return main->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
        }

        void save (const juce::File& project)
        {
            juce::String error;
            ASSERT_TRUE (test::saveProjectAndWait (main->getAppState(), project, error)) << error;
        }

        void openReadable (const juce::File& project)
        {
            juce::String error;
            ProjectOpenNotes notes;
            ASSERT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), project, error, notes)) << error;
        }

        /** Opens the project while the folder cannot be read at all, on the worker too. */
        void openWhileUnreadable (const juce::File& project, const juce::File& unreadable)
        {
            const korvid::test::SessionWorkerPermissions onWorker (main->getAppState().sessionJobs);
            const korvid::test::UnlistableFolder locked (unreadable, 0);
            ASSERT_TRUE (locked.isInForce());
            openReadable (project);
        }

        /** "Add folder..." of the Import page's folder menu, answered with this folder. */
        void addFolder (const juce::File& dir)
        {
            auto& page = *main->getImportPage();
            dialogs->files.push_back (dir);
            page.addFolderMenuItemChosen (ImportPage::chooseFolderId, main->getAppState().getRecentImportFolders());
            ASSERT_TRUE (korvid::test::pumpMessagesUntil ([&page] { return ! page.isImporting(); }));
            maintest::pump();
        }

        /** Copies of one short take named "<prefix><number>.wav", numbered from `first`. */
        static void writeCopies (const juce::File& dir, const juce::String& prefix, int first, int last)
        {
            const auto model = dir.getChildFile (prefix + juce::String (first) + ".wav");
            writeTake (model);

            for (int i = first + 1; i <= last; ++i)
                ASSERT_TRUE (model.copyFileTo (dir.getChildFile (prefix + juce::String (i) + ".wav")));
        }

        /** Opens the project from the window, as the menu does, and gives the box it showed. */
        juce::String openFromTheWindow (const juce::File& project)
        {
            dialogs->asked.clear();
            main->loadProjectFile (project);
            const auto opened = korvid::test::pumpMessagesUntil ([this]
            {
                return ! main->getAppState().isOpeningProject() && ! dialogs->asked.empty();
            });
            maintest::pump();
            return opened ? lastQuestion()->title + "\n" + lastQuestion()->message : juce::String ("(no box)");
        }

        /** Whether the Menu offers "Let go of kept takes...": nothing when it is not there. */
        std::optional<bool> letGoIsEnabled()
        {
            const auto menu = main->createMenu ({});

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().itemID == MainComponent::letGoOfKeptTakesId)
                    return it.getItem().isEnabled;

            return std::nullopt;
        }

        /** "Let go of kept takes..." chosen in the Menu, the question answered so. */
        void chooseLetGo (bool answer)
        {
            dialogs->asked.clear();
            dialogs->confirmations.push_back (answer);
            main->menuItemChosen (MainComponent::letGoOfKeptTakesId, {});
            maintest::pump();
        }

        /** The boxes asked for since the last clear, the chooser's left out. */
        juce::StringArray boxesShown() const
        {
            juce::StringArray boxes;

            for (const auto& asked : dialogs->asked)
                if (asked.kind != testing::ScriptedDialogs::Kind::file)
                    boxes.add (asked.title + "\n" + asked.message);

            return boxes;
        }

        /** The saved document's list of one kind ("tracks", "cues", "importedFolders"). */
        static juce::Array<juce::var> savedEntries (const juce::File& project, const char* kind)
        {
            const auto document = juce::JSON::parse (project.loadFileAsString());
            const auto* entries = document[kind].getArray();
            return entries != nullptr ? *entries : juce::Array<juce::var>();
        }

        korvid::test::TempAudioFolder audio;
        juce::File firstCue = audio.folder.getChildFile ("Film/1M01");
        juce::File secondCue = audio.folder.getChildFile ("Film/1M02");
    };

    TEST_F (ProjectAsSavedTest, UndoRightAfterAnOpenOrATakeBackTakesNoSavedWorkBack)
    {
        const auto second = cueIdForFolder (secondCue);
        ASSERT_TRUE (session().renameCue (second, "1M02 Alt"));
        session().setCueIncluded (second, false);
        session().setCueTrimStart (second, 2.0);
        session().assignTracks ({ idOf (secondCue.getChildFile ("Brass.wav")) }, stemId ("Percussion High"), true);
        session().assignTracks ({ idOf (secondCue.getChildFile ("Piano.wav")) }, stemId ("Drones"), false);
        const auto asSaved = stateOf();
        ASSERT_TRUE (asSaved.contains ("Brass.wav: Percussion High locked")) << asSaved;
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        // What was open before has a history of its own.
        session().assignTracks ({ idOf (firstCue.getChildFile ("Violins.wav")) }, stemId ("Drones"), true);
        ASSERT_TRUE (session().renameCue (cueIdForFolder (firstCue), "Earlier"));

        auto& review = *main->getReviewPage();
        main->showPage (Page::reviewPage);
        openReadable (project);
        EXPECT_EQ (stateOf(), asSaved);
        EXPECT_EQ (session().getUndoIndex(), 0);
        review.tick();
        EXPECT_FALSE (review.getUndoButton().isEnabled());
        EXPECT_FALSE (review.getRedoButton().isEnabled());

        for (int press = 1; press <= 5; ++press)
        {
            EXPECT_TRUE (pressCtrlZ());
            EXPECT_EQ (stateOf(), asSaved) << "Ctrl+Z " << press;
        }

        // 1M02 kept aside at the open, then added again: it comes back as saved, in its place,
        // and Ctrl+Z leaves it so.
        openWhileUnreadable (project, secondCue);
        ASSERT_EQ (session().getKeptProjectPart().cues.size(), 1u);
        addFolder (secondCue);
        EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
        EXPECT_EQ (stateOf(), asSaved);

        for (int press = 1; press <= 5; ++press)
        {
            EXPECT_TRUE (pressCtrlZ());
            EXPECT_EQ (stateOf(), asSaved) << "Ctrl+Z " << press;
        }

        // The composer's own edit after it is undone, back to the project as saved.
        session().assignTracks ({ idOf (secondCue.getChildFile ("Brass.wav")) }, stemId ("Piano"), false);
        EXPECT_NE (stateOf(), asSaved);
        review.tick();
        EXPECT_TRUE (review.getUndoButton().isEnabled());
        EXPECT_TRUE (pressCtrlZ());
        EXPECT_EQ (stateOf(), asSaved);
    }

    // The stem a locked take was saved on is deleted on the Preset page while the project keeps
    // the take aside: taken back by "Add folder", or saved and opened once its folder can be
    // read, the take is left as the deletion leaves a listed one, for review and unlocked, so
    // "Re-run auto assign" places it.
    TEST_F (ProjectAsSavedTest, AStemDeletedWhileItsLockedTakeIsKeptLeavesTheTakeForReview)
    {
        const auto brass = secondCue.getChildFile ("Brass.wav");
        session().assignTracks ({ idOf (brass) }, stemId ("Percussion High"), true);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        const auto deletePercussionHigh = [this]
        {
            auto& presetPage = *main->getPresetPage();
            const auto& stems = session().getPreset().schema.stems;
            const auto row = (int) std::distance (stems.begin(), std::find_if (stems.begin(), stems.end(), [] (const Stem& stem)
            {
                return stem.displayName == "Percussion High";
            }));
            ASSERT_LT (row, (int) stems.size());
            presetPage.getStemList().selectRow (row, true, true);
            dialogs->confirmations.push_back (true);
            presetPage.deleteStem();
            ASSERT_EQ (lastQuestion()->title, "Delete the stem 'Percussion High'?");
            ASSERT_EQ (stemId ("Percussion High"), "");
        };

        const auto expectLeftForReview = [this, &brass]
        {
            const auto* track = trackOf (brass);
            ASSERT_NE (track, nullptr);
            EXPECT_TRUE (track->stemId.isEmpty()) << track->stemId;
            EXPECT_EQ (track->source, AssignmentSource::none);
            EXPECT_EQ (track->reason, "The stem this track was assigned to no longer exists in the schema.");

            auto& review = *main->getReviewPage();
            main->showPage (Page::reviewPage);
            review.getRerunButton().triggerClick();
            maintest::pump();
            EXPECT_EQ (trackOf (brass)->stemId, stemId ("Brass"));
            EXPECT_EQ (trackOf (brass)->source, AssignmentSource::automatic);
        };

        {
            SCOPED_TRACE ("taken back by Add folder");
            openWhileUnreadable (project, secondCue);
            ASSERT_EQ (session().getKeptProjectPart().tracks.size(), 2u);
            deletePercussionHigh();
            addFolder (secondCue);
            expectLeftForReview();
        }

        {
            SCOPED_TRACE ("saved while kept, opened once readable");
            openWhileUnreadable (project, secondCue);
            deletePercussionHigh();
            const auto keptSave = home->folder.getChildFile ("Kept.vlpr");
            save (keptSave);
            openReadable (keptSave);
            expectLeftForReview();
        }
    }
    // A project opened while its folders are away (the drive holding the album not plugged in,
    // a cue folder renamed on the disk) keeps what it saved for them: the box names each with
    // what a save does and how to let go of it, a save writes it all back, and with the folders
    // back the project opens with every name, switch, trim, lock and hand assignment in place.
    // "Clear list", which the box names, lets go of it.
    TEST_F (ProjectAsSavedTest, WhatAProjectSavedForFoldersAwayOutlivesASave)
    {
        const auto thirdCue = audio.folder.getChildFile ("Film/1M03");
        writeTake (thirdCue.getChildFile ("Bass.wav"));
        session().importFiles ({ thirdCue.getFullPathName() }, false);
        const auto second = cueIdForFolder (secondCue);
        ASSERT_TRUE (session().renameCue (second, "1M02 Chase ALT"));
        session().setCueIncluded (second, false);
        session().setCueTrimStart (second, 1.5);
        session().assignTracks ({ idOf (thirdCue.getChildFile ("Bass.wav")) }, stemId ("Bass"), true);
        session().assignTracks ({ idOf (secondCue.getChildFile ("Piano.wav")) }, stemId ("Drones"), false);
        const auto asSaved = stateOf();
        ASSERT_TRUE (asSaved.contains ("Bass.wav: Bass locked")) << asSaved;
        ASSERT_TRUE (asSaved.contains ("Piano.wav: Drones manual")) << asSaved;
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        const auto film = audio.folder.getChildFile ("Film");
        const auto lineFor = [] (const juce::File& take) { return take.getFullPathName() + ": Its folder is not on the disk."; };
        const auto folderLine = [] (const juce::File& dir) { return dir.getFullPathName() + ": The folder is not on the disk."; };

        const struct
        {
            const char* label;
            juce::File away, movedTo;
            juce::StringArray lines;   // what the box names, in saved order
            juce::StringArray kept;    // the cues and takes the list lacks at the open
        } cases[] = {
            { "the album away", film, audio.folder.getChildFile ("Film moved"),
              { lineFor (firstCue.getChildFile ("Violins.wav")), lineFor (secondCue.getChildFile ("Brass.wav")),
                lineFor (secondCue.getChildFile ("Piano.wav")), lineFor (thirdCue.getChildFile ("Bass.wav")),
                folderLine (firstCue), folderLine (secondCue), folderLine (thirdCue) },
              { "1M01", "1M02", "1M03", "Violins.wav", "Brass.wav", "Piano.wav", "Bass.wav" } },
            { "one cue folder renamed", secondCue, audio.folder.getChildFile ("Film/1M02 old"),
              { lineFor (secondCue.getChildFile ("Brass.wav")), lineFor (secondCue.getChildFile ("Piano.wav")),
                folderLine (secondCue) },
              { "1M02", "Brass.wav", "Piano.wav" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            ASSERT_TRUE (c.away.moveFileTo (c.movedTo));
            const auto box = openFromTheWindow (project);
            juce::StringArray listed;

            for (const auto& line : juce::StringArray::fromLines (asSaved))
                if (! c.kept.contains (line.upToFirstOccurrenceOf (":", false, false)))
                    listed.add (line);

            EXPECT_EQ (stateOf(), listed.joinIntoString ("\n"));
            EXPECT_TRUE (box.startsWith ("Some folders were not found\nThese takes and folders are in the project, but "
                                         "they were not on the disk when it was opened")) << box;
            EXPECT_TRUE (box.contains ("a save keeps them too")) << box;
            EXPECT_TRUE (box.contains ("They come back so only at their own place")) << box;
            EXPECT_TRUE (box.contains ("Only if they are gone for good (a folder moved, renamed or deleted), let go of "
                                       "them: choose Let go of kept takes in the Menu, and save")) << box;
            EXPECT_TRUE (box.endsWith (":\n\n" + c.lines.joinIntoString ("\n"))) << box;

            // Saved while away, then opened with the folder back: the project as it was saved.
            save (project);
            ASSERT_TRUE (c.movedTo.moveFileTo (c.away));
            juce::String error;
            ProjectOpenNotes notes;
            ASSERT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), project, error, notes)) << error;
            EXPECT_TRUE (notes.isEmpty()) << notes.missingSources.joinIntoString ("\n") << notes.keptAway.joinIntoString ("\n");
            EXPECT_EQ (stateOf(), asSaved);
            EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
        }

        // Let go of through the box's way: the question says what goes, and a save holds none of it.
        ASSERT_TRUE (film.moveFileTo (audio.folder.getChildFile ("Film moved")));
        openFromTheWindow (project);
        ASSERT_EQ (session().getKeptProjectPart().cues.size(), 3u);
        auto& page = *main->getImportPage();
        main->showPage (Page::importPage);
        ASSERT_TRUE (page.getClearButton().isEnabled());
        dialogs->confirmations.push_back (true);
        page.getClearButton().triggerClick();
        maintest::pump();
        EXPECT_TRUE (lastQuestion()->message.contains ("in folders that were not found or could not be read when it "
                                                       "was opened")) << lastQuestion()->message;
        EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
        const auto cleared = home->folder.getChildFile ("Cleared.vlpr");
        save (cleared);
        const auto written = juce::JSON::parse (cleared.loadFileAsString());
        EXPECT_TRUE (written["tracks"].getArray()->isEmpty());
        EXPECT_TRUE (written["cues"].getArray()->isEmpty());
    }

    // A take gone from a folder that is there (deleted, renamed) is left out by a save: the box
    // says so beside its path, and the rest comes back as saved.
    TEST_F (ProjectAsSavedTest, ATakeGoneFromItsFolderIsNamedWithWhatASaveDoes)
    {
        const auto piano = secondCue.getChildFile ("Piano.wav");
        session().assignTracks ({ idOf (secondCue.getChildFile ("Brass.wav")) }, stemId ("Percussion High"), true);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);
        ASSERT_TRUE (piano.deleteFile());

        EXPECT_EQ (openFromTheWindow (project),
                   "Some sources were not found\nEverything else was restored. These are not where the project says "
                   "they are; a save now leaves them and their assignments out of the project:\n\n"
                       + piano.getFullPathName());
        EXPECT_EQ (trackOf (secondCue.getChildFile ("Brass.wav"))->source, AssignmentSource::locked);
        EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
    }

    // A hand-edited file that names a take a second time by another spelling ("/./", "//") opens
    // as the plain file does: readable, nothing is said; unreadable, each take is kept and named
    // once, and no spelling of it is named as left out by a save.
    TEST_F (ProjectAsSavedTest, ATakeSavedUnderTwoSpellingsIsKeptAndNamedOnce)
    {
        const auto brass = secondCue.getChildFile ("Brass.wav"), piano = secondCue.getChildFile ("Piano.wav");
        session().assignTracks ({ idOf (brass) }, stemId ("Percussion High"), true);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        const auto doc = juce::JSON::parse (project.loadFileAsString());
        const auto album = audio.folder.getChildFile ("Film").getFullPathName();

        for (const auto& [take, spelling] : { std::pair { brass, album + "/./1M02/./Brass.wav" },
                                              std::pair { piano, album + "//1M02//Piano.wav" } })
        {
            for (const auto& entry : *doc["tracks"].getArray())
            {
                if (entry["path"].toString() == take.getFullPathName())
                {
                    auto second = juce::JSON::parse (juce::JSON::toString (entry));
                    second.getDynamicObject()->setProperty ("path", spelling);
                    doc["tracks"].getArray()->add (second);
                    break;
                }
            }
        }

        ASSERT_EQ (doc["tracks"].getArray()->size(), 5);
        ASSERT_TRUE (project.replaceWithText (juce::JSON::toString (doc)));

        const auto open = [this, &project]
        {
            juce::String error;
            ProjectOpenNotes notes;
            EXPECT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), project, error, notes)) << error;
            return notes;
        };

        {
            SCOPED_TRACE ("readable");
            const auto notes = open();
            EXPECT_TRUE (notes.isEmpty()) << notes.missingSources.joinIntoString ("\n");
            EXPECT_EQ (trackOf (brass)->source, AssignmentSource::locked);
        }

        {
            SCOPED_TRACE ("unreadable");
            const korvid::test::SessionWorkerPermissions onWorker (main->getAppState().sessionJobs);
            const korvid::test::UnlistableFolder locked (secondCue, 0);
            ASSERT_TRUE (locked.isInForce());
            const auto notes = open();
            EXPECT_TRUE (notes.missingSources.isEmpty()) << notes.missingSources.joinIntoString ("\n");
            EXPECT_TRUE (notes.takesLeftOut.isEmpty()) << notes.takesLeftOut.joinIntoString ("\n");
            for (const auto& take : { brass, piano })
            {
                int named = 0;

                for (const auto& line : notes.keptNotShown)
                    named += line.startsWith (take.getFullPathName() + ":") ? 1 : 0;

                EXPECT_EQ (named, 1) << notes.keptNotShown.joinIntoString ("\n");
            }

            EXPECT_EQ (session().getKeptProjectPart().tracks.size(), 2u);
            save (project);
        }

        const auto notes = open();
        EXPECT_TRUE (notes.isEmpty()) << notes.missingSources.joinIntoString ("\n");
        EXPECT_EQ (trackOf (brass)->stemId, stemId ("Percussion High"));
        EXPECT_EQ (trackOf (brass)->source, AssignmentSource::locked);
        EXPECT_NE (trackOf (piano), nullptr);
    }

    // A project saved at the track limit whose folder gained two exports since: at the open the
    // takes it saved come first, the hand-locked ones among them, and the new files take only the
    // room left. The box names those left out.
    TEST_F (ProjectAsSavedTest, AnOpenAtTheLimitKeepsTheProjectsOwnTakesBeforeNewFiles)
    {
        const auto big = audio.folder.getChildFile ("Film/Big"), horns = audio.folder.getChildFile ("Film/Horns");
        writeCopies (big, "take ", 1, 2040);
        writeCopies (horns, "Horn ", 0, 7);
        session().clear();
        session().importFiles ({ big.getFullPathName(), horns.getFullPathName() }, false);
        ASSERT_EQ ((int) session().getTracks().size(), Session::maxTracks);

        const auto horn6 = horns.getChildFile ("Horn 6.wav"), horn7 = horns.getChildFile ("Horn 7.wav");
        session().assignTracks ({ idOf (horn6), idOf (horn7) }, stemId ("Percussion High"), true);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        // By name the new exports come before Horn 2 to Horn 7.
        writeCopies (horns, "Horn ", 10, 11);
        const auto box = openFromTheWindow (project);
        EXPECT_EQ ((int) session().getTracks().size(), Session::maxTracks);

        for (const auto& horn : { horn6, horn7 })
        {
            const auto* track = trackOf (horn);
            ASSERT_NE (track, nullptr) << horn.getFileName() << "\n" << box;
            EXPECT_EQ (track->stemId, stemId ("Percussion High"));
            EXPECT_EQ (track->source, AssignmentSource::locked);
        }

        EXPECT_EQ (idOf (horns.getChildFile ("Horn 10.wav")), "");
        EXPECT_EQ (idOf (horns.getChildFile ("Horn 11.wav")), "");
        EXPECT_EQ (box, "Some files could not be imported\nReading the project's folders also found:\n\n"
                        "Stopped at the limit of 2048 tracks. 2 takes were left out: Horns/Horn 10.wav, Horns/Horn 11.wav.");
    }

    // A cue folder renamed for good ("1M02" to "1M02 moved", as a composer tidying the album
    // does): the open keeps what the project saved for the old place and says it comes back only
    // there. "Let go of kept takes" in the Menu lets go of it alone, after a question that names
    // it; the list and its history stay as they are. The moved folder comes in as new takes,
    // before or after, and says so while the old place's are still kept; the save then writes
    // each take once, and the next open has nothing to say.
    TEST_F (ProjectAsSavedTest, AFolderMovedForGoodIsLetGoOfAloneAndTheListStays)
    {
        session().assignTracks ({ idOf (secondCue.getChildFile ("Brass.wav")) }, stemId ("Percussion High"), true);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);
        const auto moved = audio.folder.getChildFile ("Film/1M02 moved");

        const auto question = "The project keeps aside 2 takes, in a folder that was not found when it was opened. "
                              "Letting go takes them out of the project, with what it kept for them: cue names, switches "
                              "and trims, assignments and locks. The list stays as it is, and no save holds them after "
                              "that:\n\n" + secondCue.getFullPathName() + "\n\nThe files on disk are not affected.";

        for (const bool letGoFirst : { true, false })
        {
            SCOPED_TRACE (letGoFirst ? "let go, then the moved folder added" : "the moved folder added, then let go");
            ASSERT_TRUE (secondCue.moveFileTo (moved));
            const auto box = openFromTheWindow (project);
            EXPECT_TRUE (box.startsWith ("Some folders were not found\n")) << box;
            EXPECT_TRUE (box.contains ("They come back so only at their own place")) << box;
            ASSERT_EQ (session().getKeptProjectPart().tracks.size(), 2u);
            EXPECT_EQ (letGoIsEnabled(), std::optional<bool> (true));

            if (! letGoFirst)
            {
                dialogs->asked.clear();
                addFolder (moved);
                EXPECT_EQ (session().getTracks().size(), 3u);
                EXPECT_EQ (trackOf (moved.getChildFile ("Brass.wav"))->source, AssignmentSource::automatic);
                const auto boxes = boxesShown();
                ASSERT_EQ (boxes.size(), 1);
                EXPECT_TRUE (boxes[0].startsWith ("A folder the project keeps may have moved\nTakes just added "
                                                  "(Brass.wav, Piano.wav) look like 2 takes the project keeps aside, "
                                                  "moved from a folder that was not found when the project was opened: "
                                                  + secondCue.getFullPathName() + ".")) << boxes[0];
                EXPECT_EQ (session().getKeptProjectPart().tracks.size(), 2u);
            }

            const auto listed = stateOf();
            const auto undoIndex = session().getUndoIndex();

            // Cancelled: kept still.
            chooseLetGo (false);
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (session().getKeptProjectPart().tracks.size(), 2u);

            chooseLetGo (true);
            ASSERT_EQ (dialogs->asked.size(), 1u);
            const auto& asked = dialogs->asked[0];
            EXPECT_EQ (asked.kind, testing::ScriptedDialogs::Kind::confirmation);
            EXPECT_EQ (asked.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (asked.title, "Let go of the kept takes?");
            EXPECT_EQ (asked.message, question);
            EXPECT_EQ (asked.okText, "Let go");
            EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
            EXPECT_EQ (stateOf(), listed);
            EXPECT_EQ (session().getUndoIndex(), undoIndex);
            EXPECT_EQ (letGoIsEnabled(), std::optional<bool> (false));

            // What was kept is no step of the history: neither undo nor redo brings it back.
            session().undo();
            EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
            session().redo();
            EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
            EXPECT_EQ (stateOf(), listed);

            if (letGoFirst)
            {
                dialogs->asked.clear();
                addFolder (moved);
                EXPECT_EQ (session().getTracks().size(), 3u);
                EXPECT_TRUE (boxesShown().isEmpty()) << boxesShown().joinIntoString ("\n");
            }

            const auto tidied = home->folder.getChildFile ("Tidied.vlpr");
            save (tidied);
            EXPECT_EQ (savedEntries (tidied, "tracks").size(), 3);
            EXPECT_EQ (savedEntries (tidied, "cues").size(), 2);
            const auto folders = savedEntries (tidied, "importedFolders");
            EXPECT_TRUE (folders.contains (moved.getFullPathName()));
            EXPECT_FALSE (folders.contains (secondCue.getFullPathName()));

            juce::String error;
            ProjectOpenNotes notes;
            ASSERT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), tidied, error, notes)) << error;
            EXPECT_TRUE (notes.isEmpty()) << notes.keptAway.joinIntoString ("\n") << notes.takesNotInProject.joinIntoString ("\n");
            EXPECT_EQ (session().getTracks().size(), 3u);
            ASSERT_TRUE (moved.moveFileTo (secondCue));
        }
    }

    // At the track limit the moved folder cannot come in while the project keeps its old place's
    // takes: the import names the kept takes that hold the room, where they were, why, and how to
    // let go of them. Let go of, the moved folder comes in whole. Meanwhile an import under way
    // keeps what is kept: it was asked for with it counted.
    TEST_F (ProjectAsSavedTest, AtTheLimitTheKeptTakesThatHoldTheRoomAreNamed)
    {
        const auto big = audio.folder.getChildFile ("Film/Big");
        writeCopies (big, "take ", 1, 2045);
        session().importFiles ({ big.getFullPathName() }, false);
        ASSERT_EQ ((int) session().getTracks().size(), Session::maxTracks);
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);

        const auto moved = audio.folder.getChildFile ("Film/1M02 moved");
        ASSERT_TRUE (secondCue.moveFileTo (moved));
        openFromTheWindow (project);
        ASSERT_EQ (session().getTracks().size(), 2046u);
        ASSERT_EQ (session().getKeptProjectPart().tracks.size(), 2u);

        dialogs->asked.clear();
        addFolder (moved);
        EXPECT_EQ (session().getTracks().size(), 2046u);
        EXPECT_EQ (boxesShown(), juce::StringArray ("Some files could not be imported\n0 imported\n\nStopped at the limit "
                                                    "of 2048 tracks: the list holds 2046 and the project keeps 2 more aside, "
                                                    "in a folder that was not found when it was opened: "
                                                    + secondCue.getFullPathName() + ". 2 takes were left out: 1M02 "
                                                    "moved/Brass.wav, 1M02 moved/Piano.wav. To let go of what the project "
                                                    "keeps aside and keep the list as it is, choose Let go of kept takes in "
                                                    "the Menu."));

        auto& page = *main->getImportPage();
        page.importPaths ({ moved });
        chooseLetGo (true);
        dialogs->confirmations.clear();
        ASSERT_FALSE (boxesShown().isEmpty());
        EXPECT_EQ (boxesShown()[0], "The kept takes were not let go\nKept takes cannot be let go while takes are being "
                                    "imported. Choose Let go of kept takes again once they are in the list.");
        ASSERT_TRUE (korvid::test::pumpMessagesUntil ([&page] { return ! page.isImporting(); }));
        EXPECT_EQ (session().getKeptProjectPart().tracks.size(), 2u);

        chooseLetGo (true);
        EXPECT_TRUE (session().getKeptProjectPart().isEmpty());
        dialogs->asked.clear();
        addFolder (moved);
        EXPECT_TRUE (boxesShown().isEmpty()) << boxesShown().joinIntoString ("\n");
        EXPECT_EQ ((int) session().getTracks().size(), Session::maxTracks);
        EXPECT_NE (idOf (moved.getChildFile ("Brass.wav")), "");

        save (project);
        EXPECT_EQ (savedEntries (project, "tracks").size(), Session::maxTracks);
    }

    // A hand-edited file that names a cue's folder by another spelling than its takes ("//" and a
    // trailing "//", "/./"), through a link to the album, while the folder cannot be read: a save
    // writes the folder once, and an open lists it, and says it could not, once, even when the
    // file names it twice. Readable again, the cue comes back as saved.
    TEST_F (ProjectAsSavedTest, AKeptCueUnderAnotherSpellingIsWrittenAndSaidOnce)
    {
        const auto link = audio.folder.getChildFile ("FilmLink");
        ASSERT_TRUE (audio.folder.getChildFile ("Film").createSymbolicLink (link, true));
        const auto linked = link.getChildFile ("1M02");
        session().clear();
        session().importFiles ({ link.getChildFile ("1M01").getFullPathName(), linked.getFullPathName() }, false);
        ASSERT_EQ (session().getTracks().size(), 3u);
        ASSERT_TRUE (session().renameCue (cueIdForFolder (linked), "1M02 Chase"));
        const auto project = home->folder.getChildFile ("Film.vlpr");
        save (project);
        const auto asSaved = project.loadFileAsString();

        const struct
        {
            const char* label;
            juce::String spelling;
            bool foldersNamedTwice;   // the file's folder list names it by that spelling too
        } cases[] = {
            { "\"//\" and a trailing \"//\"", link.getFullPathName() + "//1M02//", false },
            { "\"/./\"", link.getFullPathName() + "/./1M02", false },
            { "named twice in the folder list", link.getFullPathName() + "//1M02//", true },
        };

        const auto countOf = [] (const juce::StringArray& lines, const juce::String& part)
        {
            int count = 0;

            for (const auto& line : lines)
                count += line.contains (part) ? 1 : 0;

            return count;
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            auto document = juce::JSON::parse (asSaved);

            for (auto& cue : *document["cues"].getArray())
                if (juce::File (cue["folder"].toString()) == linked)
                    cue.getDynamicObject()->setProperty ("folder", c.spelling);

            if (c.foldersNamedTwice)
                document["importedFolders"].getArray()->add (c.spelling);

            ASSERT_TRUE (project.replaceWithText (juce::JSON::toString (document)));

            const auto openUnreadable = [&] (const juce::File& file)
            {
                const korvid::test::SessionWorkerPermissions onWorker (main->getAppState().sessionJobs);
                const korvid::test::UnlistableFolder locked (secondCue, 0);
                EXPECT_TRUE (locked.isInForce());
                juce::String error;
                ProjectOpenNotes notes;
                EXPECT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), file, error, notes)) << error;
                return notes;
            };

            const auto notListed = "'" + linked.getFullPathName() + "' could not be listed: permission denied";
            auto notes = openUnreadable (project);
            EXPECT_EQ (countOf (notes.importProblems, notListed), 1) << notes.importProblems.joinIntoString ("\n");
            EXPECT_EQ (session().getKeptProjectPart().tracks.size(), 2u);

            const auto kept = home->folder.getChildFile ("Kept.vlpr");
            save (kept);
            int named = 0;

            for (const auto& folder : savedEntries (kept, "importedFolders"))
                named += juce::File (folder.toString()) == linked ? 1 : 0;

            EXPECT_EQ (named, 1);

            notes = openUnreadable (kept);
            EXPECT_EQ (countOf (notes.importProblems, notListed), 1) << notes.importProblems.joinIntoString ("\n");
            EXPECT_EQ (notes.keptNotShown.size(), 2) << notes.keptNotShown.joinIntoString ("\n");

            juce::String error;
            ASSERT_TRUE (korvid::test::openProjectAndWait (main->getAppState(), kept, error, notes)) << error;
            EXPECT_TRUE (notes.isEmpty()) << notes.importProblems.joinIntoString ("\n");
            EXPECT_EQ (session().findCue (cueIdForFolder (linked))->name, "1M02 Chase");
        }
    }
}
}
