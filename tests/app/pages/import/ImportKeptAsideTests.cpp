#include "app/ProjectOpening.h"
#include "app/ProjectSaving.h"
#include "core/audio/AudioProbe.h"
#include "app/SessionWorkerPermissions.h"
#include "app/pages/import/ImportPageTestSupport.h"
#include "support/UnlistableFolder.h"

// What an opened project keeps aside because the disk would not show it, as the Import page
// meets it: an import that reaches it again takes it back, and "Clear list" lets it go. Folder
// permissions hold as for any user but root (see FolderPermissionsForRoot).
namespace korvid::ui::importtest
{
    namespace
    {
        class ImportKeptAsideTest : public ImportPageTest
        {
        protected:
            void SetUp() override
            {
                ImportPageTest::SetUp();
                useStems ({ "Strings", "Bass", "Keys" });
                firstCue = folder ("Film/1M01");
                secondCue = folder ("Film/1M02");
                film = firstCue.getParentDirectory();
            }

            juce::String stemId (const juce::String& name) const
            {
                for (const auto& stem : state->session.getPreset().schema.stems)
                    if (stem.displayName == name)
                        return stem.id;

                return {};
            }

            /** Opens the project while the folder cannot be read at all, on the worker too. */
            void openWhileUnreadable (const juce::File& project, const juce::File& unreadable, ProjectOpenNotes& notes)
            {
                const test::SessionWorkerPermissions onWorker (state->sessionJobs);
                const test::UnlistableFolder locked (unreadable, 0);
                ASSERT_TRUE (locked.isInForce());
                juce::String error;
                ASSERT_TRUE (test::openProjectAndWait (*state, project, error, notes)) << error;
            }

            void save (const juce::File& project)
            {
                juce::String error;
                ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;
            }

            /** Opens the project with every folder readable. */
            void openReadable (const juce::File& project, ProjectOpenNotes& notes)
            {
                juce::String error;
                ASSERT_TRUE (test::openProjectAndWait (*state, project, error, notes)) << error;
            }

            /** Copies of one short take, so that a folder of thousands is quick to lay out. */
            void writeCopies (const juce::File& dir, const juce::String& prefix, int count)
            {
                const auto first = writeTake (dir.getChildFile (prefix + "-0001.wav"), 0.01);

                for (int i = 2; i <= count; ++i)
                {
                    const auto name = prefix + "-" + juce::String (i).paddedLeft ('0', 4) + ".wav";
                    ASSERT_TRUE (first.copyFileTo (dir.getChildFile (name)));
                }
            }

            /** "Add files" answered with these files, as the page's chooser hands them on. */
            void addFilesThroughChooser (const juce::Array<juce::File>& files)
            {
                dialogs->fileLists.push_back (files);
                page->getAddFilesButton().triggerClick();
                pump();
                waitForImports();
            }

            /** "Add folder..." of the folder menu answered with this folder. */
            void addFolderThroughChooser (const juce::File& dir)
            {
                dialogs->files.push_back (dir);
                page->addFolderMenuItemChosen (ImportPage::chooseFolderId, state->getRecentImportFolders());
                waitForImports();
            }

            juce::StringArray cueNames() const
            {
                juce::StringArray names;

                for (const auto& cue : state->session.getCues())
                    names.add (cue.name);

                return names;
            }

            juce::StringArray keptTakePaths() const
            {
                juce::StringArray paths;

                for (const auto& take : state->session.getKeptProjectPart().tracks)
                    paths.add (take.saved.path);

                return paths;
            }

            juce::File film, firstCue, secondCue;
        };
    }

    // A cue folder that could not be read at the open, made readable and added again (by its own
    // path, or through a link to its parent folder): the list holds its takes again as the
    // project saved them (the cue's name, the take's lock), and what the user does with them
    // from then on is what a save keeps. A take removed stays removed from the project: the next
    // open brings it back only as a new take of its folder, not locked to the stem the project
    // kept for it.
    TEST_F (ImportKeptAsideTest, AFolderAddedAgainTakesBackWhatTheProjectKeptAside)
    {
        writeTake (firstCue.getChildFile ("violin.wav"), 0.2);
        writeTake (secondCue.getChildFile ("bass.wav"), 0.2);
        writeTake (secondCue.getChildFile ("piano.wav"), 0.2);
        importPaths ({ firstCue, secondCue });
        ASSERT_EQ (state->session.getTracks().size(), 3u);

        state->session.assignTracks ({ idOf (secondCue.getChildFile ("bass.wav")) }, stemId ("Keys"), true);
        ASSERT_TRUE (state->session.renameCue (cueIdForFolder (secondCue), "1M02 Chase"));
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        const auto linkToFilm = root.getChildFile ("Film link");
        ASSERT_TRUE (film.createSymbolicLink (linkToFilm, true));

        const struct
        {
            const char* label;
            juce::File added, bass;
        } cases[] = {
            { "its own path", secondCue, secondCue.getChildFile ("bass.wav") },
            { "through a link to its parent", linkToFilm.getChildFile ("1M02"), linkToFilm.getChildFile ("1M02/bass.wav") },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            ProjectOpenNotes notes;
            openWhileUnreadable (project, secondCue, notes);
            EXPECT_EQ (notes.keptNotShown.size(), 2);
            ASSERT_EQ (listedNames(), juce::StringArray ("violin.wav"));
            ASSERT_EQ (state->session.getKeptProjectPart().tracks.size(), 2u);

            importPaths ({ c.added });
            EXPECT_EQ (state->session.getTracks().size(), 3u);
            EXPECT_TRUE (state->session.getKeptProjectPart().isEmpty());

            if (const auto* back = track (idOf (c.bass)); back != nullptr)
            {
                EXPECT_EQ (back->stemId, stemId ("Keys"));
                EXPECT_EQ (back->source, AssignmentSource::locked);
                EXPECT_EQ (state->session.findCue (back->cueId)->name, "1M02 Chase");
            }
            else
            {
                ADD_FAILURE() << "bass.wav is not listed again";
            }

            page->selectTracks ({ idOf (c.bass) });
            page->removeSelectedTracks();
            ASSERT_EQ (idOf (c.bass), "");

            const auto savedAgain = root.getChildFile ("Film again.vlpr");
            save (savedAgain);
            juce::String error;
            ASSERT_TRUE (test::openProjectAndWait (*state, savedAgain, error, notes)) << error;

            const auto* bass = track (idOf (c.bass));
            ASSERT_NE (bass, nullptr);
            EXPECT_NE (bass->source, AssignmentSource::locked);
            EXPECT_TRUE (bass->stemId.isEmpty());
            EXPECT_EQ (notes.takesNotInProject, juce::StringArray (c.bass.getFullPathName()));
            EXPECT_EQ (state->session.findCue (bass->cueId)->name, "1M02 Chase");
        }
    }

    // A project whose only cue could not be read opens as an empty list that keeps its takes
    // aside. "Clear list" can let them go, after a question that names them; then nothing of
    // that project rides into the next save, a "Save project as" under a new name either.
    TEST_F (ImportKeptAsideTest, ClearListLetsGoOfWhatTheProjectKeepsAside)
    {
        writeTake (secondCue.getChildFile ("bass.wav"), 0.2);
        writeTake (secondCue.getChildFile ("piano.wav"), 0.2);
        importPaths ({ secondCue });
        state->session.assignTracks ({ idOf (secondCue.getChildFile ("bass.wav")) }, stemId ("Keys"), true);
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        ProjectOpenNotes notes;
        openWhileUnreadable (project, secondCue, notes);
        ASSERT_TRUE (state->session.getTracks().empty());
        pump();
        EXPECT_TRUE (page->getClearButton().isEnabled());
        EXPECT_FALSE (page->getRemoveButton().isEnabled());

        const auto question = "The project keeps aside 2 takes, in a folder that was not found or could not be read "
                              "when it was opened. Clearing the list lets them go, and no save holds them after that:\n\n"
                            + secondCue.getFullPathName() + "\n\nThe files on disk are not affected.";

        // Cancelled: kept still.
        dialogs->asked.clear();
        page->getClearButton().triggerClick();
        pump();
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (lastQuestion()->title, "Clear the track list?");
        EXPECT_EQ (lastQuestion()->message, question);
        EXPECT_EQ (state->session.getKeptProjectPart().tracks.size(), 2u);

        dialogs->confirmations.push_back (true);
        page->getClearButton().triggerClick();
        pump();
        EXPECT_TRUE (state->session.getKeptProjectPart().isEmpty());
        EXPECT_FALSE (page->getClearButton().isEnabled());

        // Other cues, saved under a new name: the old project's takes are not among them.
        writeTake (firstCue.getChildFile ("violin.wav"), 0.2);
        importPaths ({ firstCue });
        const auto other = root.getChildFile ("Other.vlpr");
        save (other);
        EXPECT_FALSE (other.loadFileAsString().contains (secondCue.getFullPathName()));

        juce::String error;
        ASSERT_TRUE (test::openProjectAndWait (*state, other, error, notes)) << error;
        EXPECT_EQ (listedNames(), juce::StringArray ("violin.wav"));
        EXPECT_TRUE (notes.isEmpty());

        // With a list of its own, the question names what goes with it.
        openWhileUnreadable (project, secondCue, notes);
        importPaths ({ firstCue });
        dialogs->asked.clear();
        page->getClearButton().triggerClick();
        pump();
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (lastQuestion()->message, "This removes every track from the list. The project also keeps aside 2 "
                                            "takes, in a folder that was not found or could not be read when it was "
                                            "opened. Clearing "
                                            "the list lets them go, and no save holds them after that:\n\n"
                                                + secondCue.getFullPathName() + "\n\nThe files on disk are not affected.");
    }

    // A project at the track limit, opened while one of its folders could not be read: the list
    // holds what the disk showed and leaves room for the takes the project keeps aside. A folder
    // added then stops at the limit and the box says why; the save still holds every take, and
    // an open once the folder can be read lists them all, the lock with them. A folder that has
    // grown since the save takes no room from what is kept while it cannot be read; once it can,
    // the saved takes come first and the new ones are named as left out.
    TEST_F (ImportKeptAsideTest, WhatTheProjectKeepsAsideCountsTowardTheTrackLimit)
    {
        const auto big = folder ("Film/Big"), locked = folder ("Film/Locked"), later = folder ("Film/Later");
        writeCopies (big, "take", 2040);
        writeCopies (locked, "horn", 8);
        writeCopies (later, "extra", 8);
        importPaths ({ big, locked });
        ASSERT_EQ ((int) state->session.getTracks().size(), Session::maxTracks);

        const auto horn = locked.getChildFile ("horn-0001.wav");
        state->session.assignTracks ({ idOf (horn) }, stemId ("Keys"), true);
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        ProjectOpenNotes notes;
        openWhileUnreadable (project, locked, notes);
        ASSERT_EQ (state->session.getTracks().size(), 2040u);
        ASSERT_EQ (state->session.getKeptProjectPart().tracks.size(), 8u);

        dialogs->asked.clear();
        addFolderThroughChooser (later);
        ASSERT_EQ (dialogs->asked.size(), 2u);
        EXPECT_EQ (dialogs->asked[0].title, "Add a folder of audio files");
        const auto& box = dialogs->asked[1];
        EXPECT_EQ (box.kind, testing::ScriptedDialogs::Kind::message);
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (box.title, "Some files could not be imported");
        EXPECT_EQ (box.message, "0 imported\n\nStopped at the limit of 2048 tracks: the list holds 2040 and the project "
                                "keeps 8 more aside, in a folder that could not be read when it was opened: "
                                + locked.getFullPathName() + ". 8 takes were "
                                "left out: Later/extra-0001.wav, Later/extra-0002.wav, Later/extra-0003.wav, "
                                "Later/extra-0004.wav, Later/extra-0005.wav, Later/extra-0006.wav, Later/extra-0007.wav, "
                                "Later/extra-0008.wav. To let go of what the project keeps aside and keep the list as it "
                                "is, choose Let go of kept takes in the Menu.");
        EXPECT_EQ (state->session.getTracks().size(), 2040u);
        EXPECT_EQ (idOf (later.getChildFile ("extra-0001.wav")), "");
        EXPECT_EQ (state->session.getKeptProjectPart().tracks.size(), 8u);
        save (project);

        openReadable (project, notes);
        EXPECT_TRUE (notes.isEmpty()) << notes.takesLeftOut.joinIntoString ("\n") << notes.importProblems.joinIntoString ("\n");
        EXPECT_EQ ((int) state->session.getTracks().size(), Session::maxTracks);
        EXPECT_TRUE (state->session.getKeptProjectPart().isEmpty());

        for (int i = 1; i <= 8; ++i)
            EXPECT_NE (idOf (locked.getChildFile ("horn-000" + juce::String (i) + ".wav")), "") << i;

        if (const auto* back = track (idOf (horn)); back != nullptr)
        {
            EXPECT_EQ (back->stemId, stemId ("Keys"));
            EXPECT_EQ (back->source, AssignmentSource::locked);
        }
        else
        {
            ADD_FAILURE() << "the locked horn is not listed again";
        }

        // Big holds 8 takes more than the project saved.
        writeCopies (big, "zz-new", 8);
        openWhileUnreadable (project, locked, notes);
        EXPECT_EQ (state->session.getTracks().size(), 2040u);
        EXPECT_EQ (state->session.getKeptProjectPart().tracks.size(), 8u);

        const auto grown = root.getChildFile ("Film grown.vlpr");
        save (grown);
        openReadable (grown, notes);
        EXPECT_EQ ((int) state->session.getTracks().size(), Session::maxTracks);

        // The saved takes come first: every horn is listed, and the new takes are named as left out.
        EXPECT_TRUE (notes.takesLeftOut.isEmpty()) << notes.takesLeftOut.joinIntoString ("\n");

        for (int i = 1; i <= 8; ++i)
        {
            const auto take = locked.getChildFile ("horn-000" + juce::String (i) + ".wav");
            EXPECT_NE (idOf (take), "") << take.getFullPathName();
            EXPECT_EQ (idOf (big.getChildFile ("zz-new-000" + juce::String (i) + ".wav")), "");
        }

        EXPECT_TRUE (notes.importProblems.joinIntoString ("\n").startsWith (
                         "Stopped at the limit of 2048 tracks. 8 takes were left out: Big/zz-new-0001.wav, "))
            << notes.importProblems.joinIntoString ("\n");
    }

    // A kept cue or take that the list reaches again, through the page's choosers, comes back as
    // the project saved it: the cue's name and switch, the take's lock. What was not reached
    // stays kept, and a save and an open once the folder can be read give it all back in order.
    TEST_F (ImportKeptAsideTest, WhatTheListReachesAgainComesBackAsSaved)
    {
        const auto violin = writeTake (firstCue.getChildFile ("violin.wav"), 0.2);
        const auto bass = writeTake (secondCue.getChildFile ("bass.wav"), 0.2);
        const auto piano = writeTake (secondCue.getChildFile ("piano.wav"), 0.2);
        importPaths ({ firstCue, secondCue });
        ASSERT_EQ (state->session.getTracks().size(), 3u);

        const auto chase = cueIdForFolder (secondCue);
        ASSERT_TRUE (state->session.renameCue (chase, "1M02 Chase ALT"));
        state->session.setCueIncluded (chase, false);
        state->session.assignTracks ({ idOf (bass) }, stemId ("Keys"), true);
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        const auto expectCueAsSaved = [this, &chase]
        {
            const auto* cue = state->session.findCue (chase);
            ASSERT_NE (cue, nullptr);
            EXPECT_EQ (cue->name, "1M02 Chase ALT");
            EXPECT_FALSE (cue->included);
        };

        const auto expectBassAsSaved = [this, &bass]
        {
            const auto* listed = track (idOf (bass));
            ASSERT_NE (listed, nullptr);
            EXPECT_EQ (listed->stemId, stemId ("Keys"));
            EXPECT_EQ (listed->source, AssignmentSource::locked);
        };

        const struct
        {
            const char* label;
            juce::Array<juce::File> files;   // through "Add files", or else
            juce::File folder;               // through "Add folder..."
            juce::File keptStill;
        } cases[] = {
            { "piano alone, through Add files", { piano }, {}, bass },
            { "bass alone, through Add files", { bass }, {}, piano },
            { "the folder again, through Add folder", {}, secondCue, {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            ProjectOpenNotes notes;
            openWhileUnreadable (project, secondCue, notes);
            ASSERT_EQ (listedNames(), juce::StringArray ("violin.wav"));

            dialogs->asked.clear();

            if (c.files.isEmpty())
                addFolderThroughChooser (c.folder);
            else
                addFilesThroughChooser (c.files);

            // The chooser's question and no box after it: nothing went wrong.
            EXPECT_EQ (dialogs->asked.size(), 1u) << lastQuestion()->message;
            EXPECT_EQ (state->session.getTracks().size(), c.keptStill == juce::File() ? 3u : 2u);
            expectCueAsSaved();
            EXPECT_TRUE (state->session.getKeptProjectPart().cues.empty());

            if (c.keptStill != bass)
                expectBassAsSaved();

            if (c.keptStill != juce::File())
            {
                EXPECT_EQ (idOf (c.keptStill), "");
            }

            EXPECT_EQ (keptTakePaths(), c.keptStill == juce::File() ? juce::StringArray()
                                                                     : juce::StringArray (c.keptStill.getFullPathName()));

            const auto savedAgain = root.getChildFile ("Film again.vlpr");
            save (savedAgain);
            openReadable (savedAgain, notes);
            EXPECT_TRUE (notes.isEmpty()) << notes.takesNotInProject.joinIntoString ("\n");
            EXPECT_EQ (state->session.getTracks().size(), 3u);
            EXPECT_EQ (cueNames(), juce::StringArray ({ "1M01", "1M02 Chase ALT" }));
            expectCueAsSaved();
            expectBassAsSaved();
            EXPECT_NE (idOf (violin), "");
            EXPECT_NE (idOf (piano), "");
        }

        // Bass taken back alone, then removed from the list: the cue's settings stay with the
        // piano the project still keeps, and a save writes them.
        ProjectOpenNotes notes;
        openWhileUnreadable (project, secondCue, notes);
        addFilesThroughChooser ({ bass });
        ASSERT_NE (idOf (bass), "");
        page->selectTracks ({ idOf (bass) });
        page->removeSelectedTracks();
        ASSERT_EQ (idOf (bass), "");
        EXPECT_EQ (cueNames(), juce::StringArray ("1M01"));
        ASSERT_EQ (state->session.getKeptProjectPart().cues.size(), 1u);
        EXPECT_EQ (state->session.getKeptProjectPart().cues[0].saved.name, "1M02 Chase ALT");
        EXPECT_EQ (keptTakePaths(), juce::StringArray (piano.getFullPathName()));

        const auto afterRemoval = root.getChildFile ("Film without bass.vlpr");
        save (afterRemoval);
        openReadable (afterRemoval, notes);
        EXPECT_EQ (cueNames(), juce::StringArray ({ "1M01", "1M02 Chase ALT" }));
        expectCueAsSaved();
        EXPECT_NE (idOf (piano), "");

        // Removed, so the project no longer holds it: its folder brings it in as a new take.
        const auto* newBass = track (idOf (bass));
        ASSERT_NE (newBass, nullptr);
        EXPECT_NE (newBass->source, AssignmentSource::locked);
        EXPECT_EQ (notes.takesNotInProject, juce::StringArray (bass.getFullPathName()));
    }

    // A kept cue goes back beside the cues saved around it, whichever of them the list let go
    // of meanwhile: the project reopens in the order it was saved in.
    TEST_F (ImportKeptAsideTest, AKeptCueReopensInItsSavedPlace)
    {
        const auto thirdCue = folder ("Film/1M03");
        const auto violin = writeTake (firstCue.getChildFile ("violin.wav"), 0.2);
        writeTake (secondCue.getChildFile ("bass.wav"), 0.2);
        const auto cello = writeTake (thirdCue.getChildFile ("cello.wav"), 0.2);
        importPaths ({ firstCue, secondCue, thirdCue });
        ASSERT_EQ (cueNames(), juce::StringArray ({ "1M01", "1M02", "1M03" }));
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        const struct
        {
            const char* label;
            juce::File removed;
            juce::StringArray order;
        } cases[] = {
            { "the first cue removed", violin, { "1M02", "1M03" } },
            { "the last cue removed", cello, { "1M01", "1M02" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            ProjectOpenNotes notes;
            openWhileUnreadable (project, secondCue, notes);
            ASSERT_EQ (cueNames(), juce::StringArray ({ "1M01", "1M03" }));

            page->selectTracks ({ idOf (c.removed) });
            page->removeSelectedTracks();
            ASSERT_EQ (idOf (c.removed), "");

            const auto savedAgain = root.getChildFile ("Film again.vlpr");
            save (savedAgain);
            openReadable (savedAgain, notes);
            EXPECT_EQ (cueNames(), c.order);
        }
    }

    // A kept folder's name may hold any line break the disk allows: the open's box and the
    // question before "Clear list" keep each folder on a line of its own, the break shown as its
    // escape, and no cue may be renamed to hold one.
    TEST_F (ImportKeptAsideTest, ALineBreakInAKeptFolderNameStaysOnItsLine)
    {
        const struct
        {
            const char* label;
            juce::juce_wchar lineBreak;
            const char* escape;
        } cases[] = {
            { "line feed", 0x0a, "\\x0A" },
            { "next line", 0x85, "\\x85" },
            { "line separator", 0x2028, "\\u2028" },
            { "paragraph separator", 0x2029, "\\u2029" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            const auto lineBreak = juce::String::charToString (c.lineBreak);
            const auto cue = film.getChildFile ("Night" + lineBreak + "Drive");
            ASSERT_TRUE (cue.createDirectory());
            writeTake (cue.getChildFile ("bass.wav"), 0.2);

            // Beside it, a cue with a take that is no audio file and one that will be gone.
            const auto other = film.getChildFile ("Day" + lineBreak + "Drive");
            const auto bad = other.getChildFile ("Bad" + lineBreak + "take.wav");
            ASSERT_TRUE (other.createDirectory());
            ASSERT_TRUE (bad.replaceWithText ("not audio"));
            const auto gone = writeTake (other.getChildFile ("Gone" + lineBreak + "take.wav"), 0.2);

            state->session.clear();
            dialogs->asked.clear();
            importPaths ({ cue, other });
            ASSERT_EQ (state->session.getTracks().size(), 3u);
            EXPECT_FALSE (state->session.renameCue (cueIdForFolder (cue), "Night" + lineBreak + "Drive Final"));

            // The import's own sentence names the take on its line.
            ASSERT_FALSE (dialogs->asked.empty());
            const auto importBox = lastQuestion()->message;
            EXPECT_TRUE (importBox.contains ("\nBad" + juce::String (c.escape) + "take.wav: Not a readable audio file"))
                << importBox;
            EXPECT_FALSE (importBox.contains ("Bad" + lineBreak)) << importBox;

            const auto project = root.getChildFile ("Night.vlpr");
            save (project);
            ASSERT_TRUE (gone.deleteFile());
            ProjectOpenNotes notes;
            openWhileUnreadable (project, cue, notes);
            ASSERT_EQ (state->session.getKeptProjectPart().tracks.size(), 1u);

            const auto shownFolder = film.getFullPathName() + "/Night" + c.escape + "Drive";
            ASSERT_EQ (notes.keptNotShown.size(), 1);
            EXPECT_EQ (notes.keptNotShown[0], shownFolder + "/bass.wav: Its folder cannot be read (permission denied).");

            // The open's box: the kept take, the gone one, and the import's sentences of both
            // folders, each name on its line.
            const auto openBox = describeProjectOpen (notes);
            ASSERT_TRUE (openBox.has_value());

            for (const auto& line : { shownFolder + "/bass.wav: Its folder cannot be read",
                                      film.getFullPathName() + "/Day" + c.escape + "Drive/Gone" + c.escape + "take.wav",
                                      "Bad" + juce::String (c.escape) + "take.wav: Not a readable audio file",
                                      "'" + shownFolder + "' could not be listed: permission denied" })
                EXPECT_TRUE (openBox->text.contains ("\n" + line)) << line << "\n" << openBox->text;

            for (const auto* name : { "Night", "Day", "Bad", "Gone" })
                EXPECT_FALSE (openBox->text.contains (name + lineBreak)) << openBox->text;

            dialogs->asked.clear();
            dialogs->confirmations.push_back (false);
            page->getClearButton().triggerClick();
            pump();
            ASSERT_EQ (dialogs->asked.size(), 1u);
            const auto question = lastQuestion()->message;
            EXPECT_TRUE (question.contains (":\n\n" + shownFolder + "\n\nThe files on disk")) << question;
            EXPECT_FALSE (question.contains ("Night" + lineBreak)) << question;
        }
    }

    // Kept takes come back as saved only at their own place: a folder moved or renamed since the
    // save, added again, comes in as new takes while the project still keeps the same takes. The
    // import's box says the takes just added look like the kept ones moved, by every field the
    // project saved of each (never the name alone), naming each cause as the open's box does, what
    // lets go of them if the folder was moved for good and that one only away comes back by itself.
    // Other recordings of the same names, and takes saved without those fields, say nothing.
    TEST_F (ImportKeptAsideTest, TakesThatAreKeptOnesMovedAreSaidAndOthersOfTheirNamesAreNot)
    {
        const auto moved = folder ("Film/1M02 moved");
        const auto movedBass = writeTake (moved.getChildFile ("bass.wav"), 0.2);
        const auto movedPiano = writeTake (moved.getChildFile ("piano.wav"), 0.3);
        const auto withBadTake = folder ("Film/1M02 copy");
        const auto copiedBass = withBadTake.getChildFile ("bass.wav");
        ASSERT_TRUE (movedBass.copyFileTo (copiedBass));
        ASSERT_TRUE (copiedBass.setLastModificationTime (movedBass.getLastModificationTime()));
        ASSERT_TRUE (withBadTake.getChildFile ("piano.wav").replaceWithText ("not audio"));
        const auto otherCue = folder ("Film/2M05");
        writeTake (otherCue.getChildFile ("bass.wav"), 0.5);
        writeTake (otherCue.getChildFile ("piano.wav"), 0.6);
        const auto other = folder ("Film/1M05");
        writeTake (other.getChildFile ("horn.wav"), 0.2);

        const auto identityOfFile = [] (const juce::File& file)
        {
            AudioFileInfo info;
            juce::String error;
            EXPECT_TRUE (probeAudioFile (file, info, error)) << error;
            return TakeIdentity { info.fileBytes, info.lengthInSamples, info.sampleRate, info.numChannels,
                                  info.modifiedUtcMs };
        };

        // Where the takes were saved: a folder gone from the disk, and one of another user.
        const auto gone = film.getChildFile ("1M02 as saved");
        const juce::String shared ("/Shared/1M02");
        const juce::String away (keptNotOnTheDisk), denied ("permission denied");
        const auto keptTake = [] (const juce::String& path, const juce::String& why, const TakeIdentity& identity)
        {
            KeptProjectPart::KeptTake take;
            take.saved.path = path;
            take.saved.identity = identity;
            take.why = why;
            return take;
        };

        const auto bassGone = keptTake (gone.getChildFile ("bass.wav").getFullPathName(), away, identityOfFile (movedBass));
        const auto pianoGone = keptTake (gone.getChildFile ("piano.wav").getFullPathName(), away, identityOfFile (movedPiano));
        const auto bassShared = keptTake (shared + "/bass.wav", denied, identityOfFile (movedBass));
        const auto bassSavedBefore = keptTake (bassGone.saved.path, away, {});
        const auto pianoSavedBefore = keptTake (pianoGone.saved.path, away, {});

        const juce::String keep (". Kept takes come back as saved only at their own place, so the project keeps ");
        const juce::String aside (" beside what was just added, and a save keeps both. ");
        const juce::String thatFolder ("If that folder was moved for good, choosing Let go of kept takes in the Menu lets go "
                                       "of what is kept for it. ");
        const juce::String onlyAway ("If it is only away (a drive not plugged in), it comes back as saved once it is back.");
        const juce::String title ("A folder the project keeps may have moved");

        const struct
        {
            const char* label;
            std::vector<KeptProjectPart::KeptTake> kept;
            juce::File added;
            juce::String title;       // empty: no box
            juce::String note;
        } cases[] = {
            { "the folder moved", { bassGone, pianoGone }, moved, title,
              "Takes just added (bass.wav, piano.wav) look like 2 takes the project keeps aside, moved from a folder "
              "that was not found when the project was opened: " + gone.getFullPathName() + keep + "them" + aside
              + thatFolder + onlyAway },
            { "one take, its folder unreadable", { bassShared }, moved, title,
              "A take just added (bass.wav) looks like one the project keeps aside, moved from a folder that could not "
              "be read when the project was opened: " + shared + keep + "it" + aside + thatFolder
              + "If it only could not be read, it comes back as saved once it can be read." },
            { "one take kept in two places, both causes", { bassGone, bassShared }, moved, title,
              "Takes just added (bass.wav) look like 2 takes the project keeps aside, moved from 2 folders that were "
              "not found or could not be read when the project was opened: " + gone.getFullPathName() + ", " + shared
              + keep + "them" + aside + "If those folders were moved for good, choosing Let go of kept takes in the Menu "
              "lets go of what is kept for them. If they are only away (a drive not plugged in) or could not be read, "
              "they come back as saved once they are back and can be read." },
            { "a copy beside a take that could not be read", { bassGone, pianoGone }, withBadTake,
              "Some files could not be imported",
              "A take just added (bass.wav) looks like one the project keeps aside, moved from a folder that was not "
              "found when the project was opened: " + gone.getFullPathName() + keep + "it" + aside + thatFolder
              + onlyAway },
            { "other recordings of the same names", { bassGone, pianoGone }, otherCue, {}, {} },
            { "takes saved before they were told apart", { bassSavedBefore, pianoSavedBefore }, moved, {}, {} },
            { "no name shared", { bassGone, pianoGone }, other, {}, {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            state->session.clear();
            KeptProjectPart kept;
            kept.tracks = c.kept;
            state->session.keepProjectPart (kept);

            dialogs->asked.clear();
            addFolderThroughChooser (c.added);
            EXPECT_FALSE (state->session.getTracks().empty());
            EXPECT_EQ (state->session.getKeptProjectPart().tracks.size(), c.kept.size());

            if (c.title.isEmpty())
            {
                EXPECT_EQ (dialogs->asked.size(), 1u) << lastQuestion()->message;
                continue;
            }

            ASSERT_EQ (dialogs->asked.size(), 2u);
            const auto& box = dialogs->asked[1];
            EXPECT_EQ (box.kind, testing::ScriptedDialogs::Kind::message);
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (box.title, c.title);
            EXPECT_TRUE (box.message == c.note || box.message.endsWith ("\n\n" + c.note)) << box.message;
            EXPECT_EQ (box.message == c.note, c.title == title) << box.message;
        }
    }

    // The drive of 1M02 unplugged, the project opened, and 2M05 added, whose stems share names with
    // 1M02's as a DAW names them: nothing is said of 1M02, and once the drive is back the project
    // gives 1M02 back as saved (its name, the lock, the hand assignment). 1M02 itself renamed is
    // said, and the words leave a folder that is only away alone.
    TEST_F (ImportKeptAsideTest, AnotherCueOfTheSameStemNamesLeavesTheAwayFolderAlone)
    {
        writeTake (firstCue.getChildFile ("Violin.wav"), 0.2);
        const auto bass = writeTake (secondCue.getChildFile ("Bass.wav"), 0.2);
        const auto piano = writeTake (secondCue.getChildFile ("Piano.wav"), 0.3);
        importPaths ({ firstCue, secondCue });
        ASSERT_EQ (state->session.getTracks().size(), 3u);

        state->session.assignTracks ({ idOf (bass) }, stemId ("Keys"), true);
        state->session.assignTracks ({ idOf (piano) }, stemId ("Strings"), false);
        ASSERT_TRUE (state->session.renameCue (cueIdForFolder (secondCue), "1M02 Chase"));
        const auto project = root.getChildFile ("Film.vlpr");
        save (project);

        const auto expectAsSaved = [&]
        {
            EXPECT_EQ (state->session.findCue (cueIdForFolder (secondCue))->name, "1M02 Chase");
            const auto* bassTrack = track (idOf (bass));
            const auto* pianoTrack = track (idOf (piano));
            ASSERT_NE (bassTrack, nullptr);
            ASSERT_NE (pianoTrack, nullptr);
            EXPECT_EQ (bassTrack->stemId, stemId ("Keys"));
            EXPECT_EQ (bassTrack->source, AssignmentSource::locked);
            EXPECT_EQ (pianoTrack->stemId, stemId ("Strings"));
            EXPECT_EQ (pianoTrack->source, AssignmentSource::manual);
        };

        const auto unplugged = root.getChildFile ("Drive").getChildFile ("1M02");
        ASSERT_TRUE (unplugged.getParentDirectory().createDirectory());
        ASSERT_TRUE (secondCue.moveFileTo (unplugged));
        ProjectOpenNotes notes;
        openReadable (project, notes);
        ASSERT_FALSE (notes.keptAway.isEmpty());
        ASSERT_EQ (keptTakePaths().size(), 2);

        const auto newCue = folder ("Film/2M05");
        writeTake (newCue.getChildFile ("Brass.wav"), 0.2);
        writeTake (newCue.getChildFile ("Piano.wav"), 0.5);
        dialogs->asked.clear();
        addFolderThroughChooser (newCue);
        EXPECT_EQ (dialogs->asked.size(), 1u) << lastQuestion()->message;
        EXPECT_EQ (state->session.getTracks().size(), 3u);
        EXPECT_EQ (keptTakePaths().size(), 2);
        save (project);

        ASSERT_TRUE (unplugged.moveFileTo (secondCue));
        openReadable (project, notes);
        EXPECT_TRUE (notes.isEmpty()) << notes.takesNotInProject.joinIntoString ("\n");
        EXPECT_EQ (state->session.getTracks().size(), 5u);
        expectAsSaved();

        // 1M02 renamed for good: the add says so, and how a folder only away comes back.
        const auto renamed = film.getChildFile ("1M02 take 2");
        ASSERT_TRUE (secondCue.moveFileTo (renamed));
        openReadable (project, notes);
        dialogs->asked.clear();
        addFolderThroughChooser (renamed);
        ASSERT_EQ (dialogs->asked.size(), 2u);
        EXPECT_EQ (dialogs->asked[1].title, "A folder the project keeps may have moved");
        EXPECT_EQ (dialogs->asked[1].message,
                   "Takes just added (Bass.wav, Piano.wav) look like 2 takes the project keeps aside, moved from a folder "
                   "that was not found when the project was opened: " + secondCue.getFullPathName() + ". Kept takes come "
                   "back as saved only at their own place, so the project keeps them beside what was just added, and a "
                   "save keeps both. If that folder was moved for good, choosing Let go of kept takes in the Menu lets go "
                   "of what is kept for it. If it is only away (a drive not plugged in), it comes back as saved once it "
                   "is back.");
        EXPECT_EQ (keptTakePaths().size(), 2);

        // Only renamed for a while: back, and as saved.
        ASSERT_TRUE (renamed.moveFileTo (secondCue));
        openReadable (project, notes);
        expectAsSaved();
    }
}
