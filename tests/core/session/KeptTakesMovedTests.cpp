#include "core/session/SessionTestSupport.h"
#include "core/storage/ProjectFile.h"

#include <gtest/gtest.h>

#include <functional>

// A project keeps aside what it saved for a folder that was away at the open. An import of
// takes that are, by what the project saved of them, that folder moved or renamed says so;
// another cue whose stems share their names (as a DAW names the stems of every cue) says
// nothing, and the away folder comes back as saved once it is back.
namespace korvid
{
namespace
{
    const juce::String away (" If it is only away (a drive not plugged in), it comes back as saved once it is back.");

    /** A take to write into a folder: its name, length and rate, and how long after the
        writing its modification time is set (0: left as written). */
    struct TakeToWrite
    {
        const char* name;
        int frames;
        double rate = 48000.0;
        int secondsLater = 0;
    };

    class KeptTakesMoved : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            test::writeShortWav (firstCue.getChildFile ("Violin.wav"), 48000.0, 2, 4800);
            test::writeShortWav (secondCue.getChildFile ("Bass.wav"), 48000.0, 2, 9600);
            test::writeShortWav (secondCue.getChildFile ("Piano.wav"), 48000.0, 2, 12000);

            session.setPreset (test::makeTestPreset ({ test::makeTestStem ("Strings", { "violin" }),
                                                       test::makeTestStem ("Bass", { "bass" }),
                                                       test::makeTestStem ("Keys", { "piano" }) }));
            session.importFiles ({ firstCue.getFullPathName(), secondCue.getFullPathName() }, true);
            ASSERT_EQ (session.getTracks().size(), 3u);

            // Placed by hand, away from what the matcher would choose, so "as saved" shows.
            session.assignTracks ({ test::trackIdOf (session, "Bass.wav") }, "stem-Keys", true);
            session.assignTracks ({ test::trackIdOf (session, "Piano.wav") }, "stem-Strings", false);
            ASSERT_TRUE (session.renameCue (cueIdForFolder (secondCue), "1M02 Chase"));
            saved = writeProjectFile (session, {}, true);
        }

        /** Opens the document into `target` as the program does, its folders looked at now:
            the list as the disk shows it, what it did not hold kept aside. */
        static void openAsTheProgramDoes (const juce::String& document, Session& target)
        {
            auto read = readProjectFile (document, false);
            ASSERT_TRUE (read.ok) << read.validation.toText();
            lookAtSavedFolders (read);

            SavedFoldersNotImported notImported;
            notImported.notShown = read.foldersNotShown;
            notImported.away = read.missingFolders;

            PreparedImport folders;

            if (! read.project.importedFolders.isEmpty())
                folders = prepareImport (makeProjectImportRequest (read.project, target.getMatcherSettings()));

            const auto takes = findSavedTakesOnDisk (read.project);
            foreseeKeptPart (folders, read.project, notImported, takes);

            juce::StringArray notFound;
            KeptPartSaid said;
            target.applyProject (read.project, folders, notFound);
            target.keepProjectPart (keptProjectPart (read.project, notImported, folders, takes, notFound, said));
        }

        static void writeTakes (const juce::File& folder, const std::vector<TakeToWrite>& takes)
        {
            for (const auto& take : takes)
            {
                const auto file = folder.getChildFile (take.name);
                test::writeShortWav (file, take.rate, 2, take.frames);

                if (take.secondsLater != 0)
                {
                    ASSERT_TRUE (file.setLastModificationTime (file.getLastModificationTime()
                                                               + juce::RelativeTime::seconds (take.secondsLater)));
                }
            }
        }

        /** 1M02 as the project saved it: its name, the bass locked to Keys, the piano on
            Strings by hand. */
        void expectSecondCueAsSaved (const Session& s) const
        {
            const auto* cue = s.findCue (cueIdForFolder (secondCue));
            ASSERT_NE (cue, nullptr);
            EXPECT_EQ (cue->name, "1M02 Chase");

            const auto trackOf = [&s] (const juce::File& file) -> const Track*
            {
                for (const auto& track : s.getTracks())
                    if (track.file == file)
                        return &track;

                return nullptr;
            };

            // 2M05 may hold takes of these names too.
            const auto* bass = trackOf (secondCue.getChildFile ("Bass.wav"));
            const auto* piano = trackOf (secondCue.getChildFile ("Piano.wav"));
            ASSERT_NE (bass, nullptr);
            ASSERT_NE (piano, nullptr);
            EXPECT_EQ (bass->stemId, "stem-Keys");
            EXPECT_EQ (bass->source, AssignmentSource::locked);
            EXPECT_EQ (piano->stemId, "stem-Strings");
            EXPECT_EQ (piano->source, AssignmentSource::manual);
            EXPECT_TRUE (s.getKeptProjectPart().isEmpty());
        }

        test::TempFolder temp;
        juce::File film = temp.folder.getChildFile ("Film");
        juce::File firstCue = film.getChildFile ("1M01");
        juce::File secondCue = film.getChildFile ("1M02");
        juce::File newCue = film.getChildFile ("2M05");
        juce::File shelf = temp.folder.getChildFile ("Drive unplugged");   // where 1M02 waits while away
        Session session;
        juce::String saved;
    };
}

// 2M05's stems share names with 1M02's, but they are other recordings (another length, another
// rate, or the same length exported later): the add says nothing of 1M02, everything it saved
// stays kept, and once the drive is back 1M02 comes back as saved, by an open or by adding it.
TEST_F (KeptTakesMoved, AnotherCuesStemsOfTheSameNamesAreNotTakenForTheFolderMoved)
{
    const struct
    {
        const char* label;
        std::vector<TakeToWrite> takes;
    } cases[] = {
        { "Brass and Piano, another recording of Piano", { { "Brass.wav", 9600 }, { "Piano.wav", 7200 } } },
        { "Bass and Harp, as a DAW names the stems of every cue", { { "Bass.wav", 14400 }, { "Harp.wav", 9600 } } },
        { "Bass of the same length at another rate", { { "Bass.wav", 9600, 44100.0 } } },
        { "Bass and Piano of the same lengths, exported an hour later",
          { { "Bass.wav", 9600, 48000.0, 3600 }, { "Piano.wav", 12000, 48000.0, 3600 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        shelf.createDirectory();
        ASSERT_TRUE (secondCue.moveFileTo (shelf.getChildFile ("1M02")));

        Session opened;
        openAsTheProgramDoes (saved, opened);
        ASSERT_EQ (opened.getKeptProjectPart().tracks.size(), 2u);
        ASSERT_EQ (opened.getKeptProjectPart().cues.size(), 1u);

        writeTakes (newCue, c.takes);
        const auto result = opened.importFiles ({ newCue.getFullPathName() }, true);
        EXPECT_EQ (result.imported, (int) c.takes.size());
        EXPECT_TRUE (result.keptTakesMoved.isEmpty()) << result.keptTakesMoved;
        EXPECT_FALSE (result.problems.joinIntoString (" ").contains ("1M02")) << result.problems.joinIntoString ("\n");
        EXPECT_EQ (opened.getKeptProjectPart().tracks.size(), 2u);
        EXPECT_EQ (opened.getKeptProjectPart().cues.size(), 1u);

        // Saved while away, the drive plugged back: as saved, by an open or by adding the folder.
        const auto savedAway = writeProjectFile (opened, {}, true);
        ASSERT_TRUE (shelf.getChildFile ("1M02").moveFileTo (secondCue));

        {
            SCOPED_TRACE ("opened again");
            Session back;
            openAsTheProgramDoes (savedAway, back);
            expectSecondCueAsSaved (back);
            EXPECT_EQ (back.getTracks().size(), 3u + c.takes.size());
        }

        {
            SCOPED_TRACE ("the folder added again");
            opened.importFiles ({ secondCue.getFullPathName() }, true);
            expectSecondCueAsSaved (opened);
        }

        ASSERT_TRUE (newCue.deleteRecursively());
    }
}

// 1M02 itself, renamed or moved (its takes as they were): the add says the takes look like the
// kept ones moved, what lets go of them if the folder was moved for good, and that a folder only
// away comes back by itself. A take is known again only by every field the project saved of it.
TEST_F (KeptTakesMoved, TheFolderItselfMovedIsSaidWithoutAPushToLetGo)
{
    const auto renamed = film.getChildFile ("1M02 take 2");
    const auto cause = " that was not found when the project was opened: " + secondCue.getFullPathName()
                     + ". Kept takes come back as saved only at their own place, so the project keeps ";
    const juce::String letGo (" beside what was just added, and a save keeps both. If that folder was moved for good, "
                              "choosing Let go of kept takes in the Menu lets go of what is kept for it");

    const struct
    {
        const char* label;
        juce::StringArray added;     // names of the renamed folder's takes added; empty for the folder
        int secondsLater;            // the takes' modification times moved on after the rename
        bool firstCueAwayToo;
        juce::String said;
    } cases[] = {
        { "the folder renamed", {}, 0, false,
          "Takes just added (Bass.wav, Piano.wav) look like 2 takes the project keeps aside, moved from a folder" + cause
              + "them" + letGo + "." + away },
        { "one take of it", { "Bass.wav" }, 0, false,
          "A take just added (Bass.wav) looks like one the project keeps aside, moved from a folder" + cause + "it"
              + letGo + "." + away },
        { "onto a disk that keeps times in two-second steps", {}, 2, false,
          "Takes just added (Bass.wav, Piano.wav) look like 2 takes the project keeps aside, moved from a folder" + cause
              + "them" + letGo + "." + away },
        { "touched since", {}, 3, false, {} },
        { "with another folder kept too", { "Piano.wav" }, 0, true,
          "A take just added (Piano.wav) looks like one the project keeps aside, moved from a folder" + cause + "it"
              + letGo + ", and also of what the project keeps for 1 other folder." + away },
    };

    const juce::StringArray names { "Bass.wav", "Piano.wav" };
    std::vector<juce::Time> writtenAt;

    for (const auto& name : names)
        writtenAt.push_back (secondCue.getChildFile (name).getLastModificationTime());

    shelf.createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (secondCue.moveFileTo (renamed));

        if (c.firstCueAwayToo)
        {
            ASSERT_TRUE (firstCue.moveFileTo (shelf.getChildFile ("1M01")));
        }

        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE (renamed.getChildFile (names[i]).setLastModificationTime (
                writtenAt[(size_t) i] + juce::RelativeTime::seconds (c.secondsLater)));

        Session opened;
        openAsTheProgramDoes (saved, opened);
        ASSERT_EQ (opened.getKeptProjectPart().tracks.size(), c.firstCueAwayToo ? 3u : 2u);

        juce::StringArray paths;

        for (const auto& name : c.added)
            paths.add (renamed.getChildFile (name).getFullPathName());

        const auto result = opened.importFiles (paths.isEmpty() ? juce::StringArray (renamed.getFullPathName()) : paths,
                                                true);
        EXPECT_EQ (result.keptTakesMoved, c.said);
        EXPECT_TRUE (result.problems.isEmpty()) << result.problems.joinIntoString ("\n");

        // Said or not, nothing is let go by the add.
        EXPECT_EQ (opened.getKeptProjectPart().tracks.size(), c.firstCueAwayToo ? 3u : 2u);

        ASSERT_TRUE (renamed.moveFileTo (secondCue));

        if (c.firstCueAwayToo)
        {
            ASSERT_TRUE (shelf.getChildFile ("1M01").moveFileTo (firstCue));
        }
    }
}

// A project saved before takes were saved with what tells them apart: it opens as before, its
// kept takes cannot be known again in a renamed folder (nothing is said), a save keeps them as
// they were, and they come back as saved once the folder is back. A save of the list writes the
// fields from then on.
TEST_F (KeptTakesMoved, AProjectSavedBeforeOpensAndSavesAsBefore)
{
    const auto older = juce::JSON::parse (saved);
    const juce::StringArray fields { "fileBytes", "lengthInFrames", "sampleRate", "channels", "modifiedUtcMs" };

    for (const auto& entry : *older["tracks"].getArray())
        for (const auto& field : fields)
        {
            ASSERT_TRUE (entry.getDynamicObject()->hasProperty (field)) << field;
            entry.getDynamicObject()->removeProperty (field);
        }

    const auto renamed = film.getChildFile ("1M02 take 2");
    ASSERT_TRUE (secondCue.moveFileTo (renamed));
    Session opened;
    openAsTheProgramDoes (juce::JSON::toString (older), opened);
    ASSERT_EQ (opened.getKeptProjectPart().tracks.size(), 2u);
    EXPECT_FALSE (opened.getKeptProjectPart().tracks[0].saved.identity.isComplete());

    const auto result = opened.importFiles ({ renamed.getFullPathName() }, true);
    EXPECT_EQ (result.imported, 2);
    EXPECT_TRUE (result.keptTakesMoved.isEmpty()) << result.keptTakesMoved;
    EXPECT_EQ (opened.getKeptProjectPart().tracks.size(), 2u);

    juce::StringArray addedIds;

    for (const auto& track : opened.getTracks())
        if (track.file.isAChildOf (renamed))
            addedIds.add (track.id);

    opened.removeTracks (addedIds);
    const auto savedAgain = juce::JSON::parse (writeProjectFile (opened, {}, true));

    for (const auto& entry : *savedAgain["tracks"].getArray())
    {
        const bool kept = juce::File (entry["path"].toString()).getParentDirectory() == secondCue;

        for (const auto& field : fields)
            EXPECT_EQ (entry.getDynamicObject()->hasProperty (field), ! kept) << entry["path"].toString() << " " << field;
    }

    ASSERT_TRUE (renamed.moveFileTo (secondCue));
    Session back;
    openAsTheProgramDoes (juce::JSON::toString (savedAgain), back);
    expectSecondCueAsSaved (back);
}

TEST (TakeIdentity, EveryFieldAgreesAndTheTimeWithinTwoSeconds)
{
    const TakeIdentity saved { 38444, 9600, 48000.0, 2, 1767225600000 };

    const auto changed = [&saved] (const std::function<void (TakeIdentity&)>& change)
    {
        auto other = saved;
        change (other);
        return other;
    };

    const struct
    {
        const char* label;
        TakeIdentity added;
        bool same;
    } cases[] = {
        { "all alike", saved, true },
        { "two seconds later", changed ([] (auto& t) { t.modifiedUtcMs += 2000; }), true },
        { "two seconds earlier", changed ([] (auto& t) { t.modifiedUtcMs -= 2000; }), true },
        { "past two seconds", changed ([] (auto& t) { t.modifiedUtcMs += 2001; }), false },
        { "another size", changed ([] (auto& t) { t.fileBytes += 4; }), false },
        { "another length", changed ([] (auto& t) { t.lengthInFrames += 1; }), false },
        { "another rate", changed ([] (auto& t) { t.sampleRate = 44100.0; }), false },
        { "another width", changed ([] (auto& t) { t.channels = 1; }), false },
        { "no time known", changed ([] (auto& t) { t.modifiedUtcMs = 0; }), false },
        { "nothing known", TakeIdentity(), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isSameRecording (saved, c.added), c.same) << c.label;
        EXPECT_EQ (isSameRecording (c.added, saved), c.same) << c.label;
    }

    EXPECT_FALSE (isSameRecording (TakeIdentity(), TakeIdentity()));
}

} // namespace korvid
