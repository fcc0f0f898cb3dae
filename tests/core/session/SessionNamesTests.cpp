#include "SessionTestSupport.h"

#include "core/platform/DiskNames.h"
#include "core/storage/ProjectFile.h"
#include "support/NamesThatAreNotText.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // A tree of takes as an old archive unpacks, beside names that are text:
    //   Album/
    //     Cue A/   Good.wav  Other.wav  "Horn <bytes> 01.wav" and "notes <bytes>.txt" for each
    //     "Cue <bytes>"/   Take.wav, for each
    //     Cue B/   Deep.wav
    class SessionNames : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            writeShortWav (cueA().getChildFile ("Good.wav"));
            writeShortWav (cueA().getChildFile ("Other.wav"));
            writeShortWav (album().getChildFile ("Cue B").getChildFile ("Deep.wav"));
            takeBytes = contentOfDiskName (cueA(), "Good.wav");

            for (const auto& name : bytesThatAreNotText())
            {
                ASSERT_TRUE (copyToDiskName (cueA().getChildFile ("Good.wav"), cueA(), takeName (name)));
                ASSERT_TRUE (writeToDiskName (cueA(), "notes " + name.bytes + ".txt", "not audio"));
                ASSERT_TRUE (copyToDiskPath (cueA().getChildFile ("Good.wav"), diskPathBelow (album(), cueName (name)) / "Take.wav"));
            }

            session.setPreset (makeTestPreset ({ makeTestStem ("Strings", { "zzstrings" }) }));
        }

        static std::string takeName (const BytesThatAreNotText& name)   { return "Horn " + name.bytes + " 01.wav"; }
        static std::string cueName (const BytesThatAreNotText& name)    { return "Cue " + name.bytes; }

        // What an import of the album says of them: the cue folders (met first, as the album's
        // own), then the takes of Cue A below their cue's folder, each group in name order. A project holds the cue
        // folders themselves, so its rescan meets the takes alone.
        static juce::String sentenceFor (bool album)
        {
            juce::StringArray folders, takes;

            for (const auto& name : bytesThatAreNotText())
            {
                folders.add ("Cue " + juce::String (name.shown) + "/");
                takes.add ("Cue A/Horn " + juce::String (name.shown) + " 01.wav");
            }

            folders.sort (true);
            takes.sort (true);

            if (! album)
                return "These names are not valid text; rename the files (for example with convmv) "
                       "and import them again:\n" + takes.joinIntoString ("\n");

            return "These names are not valid text; rename the files and folders (for example with convmv) "
                   "and import them again:\n" + folders.joinIntoString ("\n") + "\n" + takes.joinIntoString ("\n");
        }

        juce::File album() const   { return temp.file ("Album"); }
        juce::File cueA() const    { return album().getChildFile ("Cue A"); }

        static juce::String listed (const Session& s)
        {
            juce::StringArray names;

            for (const auto& track : s.getTracks())
                names.add (s.findCue (track.cueId)->name + "/" + track.file.getFileName());

            return names.joinIntoString ("|");
        }

        // Every name the tree held is still there, untouched.
        void expectTheTreeAsItWas() const
        {
            for (const auto& name : bytesThatAreNotText())
            {
                EXPECT_TRUE (contentOfDiskName (cueA(), takeName (name)) == takeBytes) << name.label;
                EXPECT_EQ (contentOfDiskName (cueA(), "notes " + name.bytes + ".txt"), "not audio") << name.label;
                EXPECT_TRUE (diskNameExists (album(), cueName (name) + "/Take.wav")) << name.label;
            }
        }

        TempFolder temp;
        Session session;
        std::string takeBytes;   // what every take of the tree holds
    };
} // namespace

TEST_F (SessionNames, AnImportListsEveryTakeWhoseNameIsTextAndNamesTheRestInOneSentence)
{
    const auto result = session.importFiles ({ album().getFullPathName() }, true);

    EXPECT_EQ (listed (session), "Cue A/Good.wav|Cue A/Other.wav|Cue B/Deep.wav");
    EXPECT_EQ (result.imported, 3);
    EXPECT_EQ (result.unreadable, 0);
    ASSERT_EQ (result.problems.size(), 1) << result.problems.joinIntoString ("\n");
    EXPECT_EQ (result.problems[0], sentenceFor (true));

    // Listed under the names the disk holds, byte for byte.
    for (const auto& track : session.getTracks())
        EXPECT_TRUE (track.file.existsAsFile()) << track.file.getFullPathName();

    // Each kind of name alone: one take, one cue folder, and a path given as the framework
    // makes it of a drop's bytes, undecoded.
    for (const auto& name : bytesThatAreNotText())
    {
        SCOPED_TRACE (name.label);
        const auto shown = juce::String (name.shown);
        const auto folder = temp.file ("Alone");
        removeFolderTree (folder);
        writeShortWav (folder.getChildFile ("Good.wav"));
        ASSERT_TRUE (copyToDiskName (folder.getChildFile ("Good.wav"), folder, takeName (name)));

        Session alone;
        auto one = alone.importFiles ({ folder.getFullPathName() }, true);
        EXPECT_EQ (listed (alone), "Alone/Good.wav");
        EXPECT_EQ (one.problems.joinIntoString ("\n"),
                   "Alone/Horn " + shown + " 01.wav: The name is not valid text; rename the file (for example with convmv) "
                   "and import it again.");

        const auto cueFolder = diskPathOf (album()).native() + "/" + cueName (name);
        const auto given = juce::String::fromUTF8 (cueFolder.data(), (int) cueFolder.size());
        one = alone.importFiles ({ given }, true);
        EXPECT_EQ (listed (alone), "Alone/Good.wav");
        EXPECT_EQ (one.problems.joinIntoString ("\n"),
                   album().getFullPathName() + "/Cue " + shown + ": The name is not valid text; rename the folder (for example with convmv) "
                   "and import it again.");
    }

    expectTheTreeAsItWas();
}

TEST_F (SessionNames, AReopenedProjectListsTheSameTakesWithTheirLocksAndMissesNothing)
{
    session.importFiles ({ album().getFullPathName() }, true);
    session.assignTracks ({ trackIdOf (session, "Good.wav") }, "stem-Strings", true);
    session.assignTracks ({ trackIdOf (session, "Deep.wav") }, "stem-Strings", false);

    const auto loaded = readProjectFile (writeProjectFile (session, {}, true));
    ASSERT_TRUE (loaded.ok) << loaded.validation.toText();
    EXPECT_TRUE (loaded.missingFolders.isEmpty()) << loaded.missingFolders.joinIntoString ("\n");

    // The rescan of the project's folders walks the same folders, past the same names.
    const auto folders = prepareImport (makeProjectImportRequest (loaded.project, session.getMatcherSettings()));
    Session reopened;
    juce::StringArray missing;
    reopened.applyProject (loaded.project, folders, missing);

    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");
    EXPECT_TRUE (reopened.takesNotInProject (loaded.project, folders).isEmpty());
    EXPECT_EQ (listed (reopened), listed (session));
    EXPECT_EQ (folders.scanned.problems.joinIntoString ("\n"), sentenceFor (false));

    const auto* good = reopened.findTrack (trackIdOf (reopened, "Good.wav"));
    const auto* deep = reopened.findTrack (trackIdOf (reopened, "Deep.wav"));
    ASSERT_TRUE (good != nullptr && deep != nullptr);
    EXPECT_EQ (good->source, AssignmentSource::locked);
    EXPECT_EQ (good->stemId, "stem-Strings");
    EXPECT_EQ (deep->source, AssignmentSource::manual);
    expectTheTreeAsItWas();
}

TEST_F (SessionNames, ARenameBesideSuchNamesTellsTakenNamesAndLeavesTheRestAlone)
{
    session.importFiles ({ album().getFullPathName() }, true);
    juce::String error;

    ASSERT_TRUE (session.renameTrackFile (trackIdOf (session, "Good.wav"), "Better", error)) << error;
    EXPECT_TRUE (cueA().getChildFile ("Better.wav").existsAsFile());
    EXPECT_FALSE (cueA().getChildFile ("Good.wav").exists());

    // The folder is read to find the name in other letter case, past every name that is not text.
    EXPECT_FALSE (session.renameTrackFile (trackIdOf (session, "Other.wav"), "better", error));
    EXPECT_EQ (error, "There is already a file called 'better.wav' in that folder.");
    EXPECT_TRUE (cueA().getChildFile ("Other.wav").existsAsFile());

    ASSERT_TRUE (session.renameTrackFile (trackIdOf (session, "Better.wav"), "Good", error)) << error;
    expectTheTreeAsItWas();
}
