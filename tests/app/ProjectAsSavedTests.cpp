#include "app/MainTestSupport.h"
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
            ASSERT_TRUE (main->getAppState().saveProject (project, error)) << error;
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
            EXPECT_TRUE (box.contains ("To let go of them, click Clear list on the Import page")) << box;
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
}
}
