#include "app/ProjectOpening.h"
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
                ASSERT_TRUE (state->saveProject (project, error)) << error;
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

        const auto question = "The project keeps aside 2 takes, in a folder that could not be read when it was "
                              "opened. Clearing the list lets them go, and no save holds them after that:\n\n"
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
                                            "takes, in a folder that could not be read when it was opened. Clearing "
                                            "the list lets them go, and no save holds them after that:\n\n"
                                                + secondCue.getFullPathName() + "\n\nThe files on disk are not affected.");
    }
}
