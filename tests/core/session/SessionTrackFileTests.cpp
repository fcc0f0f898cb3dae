#include "SessionTestSupport.h"

#include "core/model/PathGuards.h"
#include "core/platform/FileIdentity.h"
#include "support/UnsearchableFolder.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // Other.wav is imported; Take.wav and a folder named Dir.wav stand beside it.
    struct RenameFixture
    {
        RenameFixture()
        {
            writeShortWav (cue().getChildFile ("Other.wav"));
            writeTextFile (cue().getChildFile ("Take.wav"), "someone else's take");
            cue().getChildFile ("Dir.wav").createDirectory();
            session.importFiles ({ cue().getChildFile ("Other.wav").getFullPathName() }, false);
            trackId = trackIds (session)[0];
        }

        juce::File cue() const { return temp.file ("Cue"); }
        juce::File trackFile() const { return session.findTrack (trackId)->file; }

        TempFolder temp;
        Session session;
        juce::String trackId;
    };
} // namespace

TEST (SessionTrackFile, RefusedRenamesChangeNothingAndNeverReplaceAnotherFile)
{
    const struct
    {
        const char* label;
        const char* newName;
        const char* error;
    } cases[] = {
        { "nothing usable", " ..//.. ", "That name has nothing in it that can be used for a file name." },
        { "another file", "Take", "There is already a file called 'Take.wav' in that folder." },
        { "another file in other letter case", "take", "There is already a file called 'take.wav' in that folder." },
        { "a folder", "DIR", "There is already a file called 'DIR.wav' in that folder." },
        // Imports skip these, a project's reopening too: the take would drop out of the list.
        { "a name imports skip", "Other_splitted",
          "Names ending in _splitted mark files that were split before. Choose another name." },
        { "a numbered one in other letter case", "Other_SPLITTED2",
          "Names ending in _splitted mark files that were split before. Choose another name." },
    };

    for (const auto& c : cases)
    {
        RenameFixture fixture;
        RecordingListener listener (fixture.session);
        juce::String error;

        EXPECT_FALSE (fixture.session.renameTrackFile (fixture.trackId, c.newName, error)) << c.label;
        EXPECT_EQ (error, c.error) << c.label;
        EXPECT_EQ (fixture.trackFile().getFileName(), "Other.wav") << c.label;
        EXPECT_TRUE (fixture.trackFile().existsAsFile()) << c.label;
        EXPECT_EQ (fixture.cue().getChildFile ("Take.wav").loadFileAsString(), "someone else's take") << c.label;
        EXPECT_EQ (fixture.cue().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 3) << c.label;
        EXPECT_EQ (listener.take(), "") << c.label;
    }
}

TEST (SessionTrackFile, RefusesUnknownTracksMissingFilesAndOverlongPaths)
{
    RenameFixture fixture;
    auto& session = fixture.session;
    juce::String error;

    EXPECT_FALSE (session.renameTrackFile ("no-such-track", "Name", error));
    EXPECT_EQ (error, "That track is no longer in the list.");

    // A deep folder and the longest name the cleaning keeps (120 characters) pass 240.
    const auto deep = fixture.temp.file (juce::String::repeatedString ("d", 100)).getChildFile ("Cue");
    writeShortWav (deep.getChildFile ("Short.wav"));
    session.importFiles ({ deep.getChildFile ("Short.wav").getFullPathName() }, false);
    ASSERT_GT (deep.getFullPathName().length() + 1 + 120 + 4, maxPathLength);

    EXPECT_FALSE (session.renameTrackFile (trackIdOf (session, "Short.wav"),
                                           juce::String::repeatedString ("n", 300), error));
    EXPECT_EQ (error, "That name makes the path too long for this system.");
    EXPECT_TRUE (deep.getChildFile ("Short.wav").existsAsFile());

    fixture.trackFile().moveFileTo (fixture.cue().getChildFile ("Moved.wav"));
    EXPECT_FALSE (session.renameTrackFile (fixture.trackId, "Name", error));
    EXPECT_EQ (error, "That file is not where it was imported from. It may have been moved or renamed since it "
                      "was added to the list.");
}

// The file system holds 255 bytes in a name, where a katakana takes 3 and a character beyond
// the Basic Multilingual Plane 4: the disk itself would refuse such a rename, for no reason the
// user could tell.
TEST (SessionTrackFile, ANameLongerThanTheDiskHoldsIsRefusedSayingByHowMuch)
{
    const auto katakana = [] (int count) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), count); };
    const auto gClefs = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e"), 120);

    const struct
    {
        const char* label;
        juce::String newName;
        juce::String error;   // empty: renamed
    } cases[] = {
        { "120 G clefs", gClefs,
          "That name is too long for this system: with its extension it takes 484 bytes, 229 more than the 255 a "
          "file name can hold." },
        { "one byte over", katakana (84),
          "That name is too long for this system: with its extension it takes 256 bytes, 1 more than the 255 a "
          "file name can hold." },
        { "just within", katakana (83), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        RenameFixture fixture;
        RecordingListener listener (fixture.session);
        juce::String error;

        EXPECT_EQ (fixture.session.renameTrackFile (fixture.trackId, c.newName, error), c.error.isEmpty());
        EXPECT_EQ (error, c.error);
        const auto expected = c.error.isEmpty() ? c.newName + ".wav" : juce::String ("Other.wav");
        EXPECT_EQ (fixture.trackFile().getFileName(), expected);
        EXPECT_TRUE (fixture.trackFile().existsAsFile());
        EXPECT_EQ (listener.take(), c.error.isEmpty() ? "T" : "");
    }
}

TEST (SessionTrackFile, RenamesInPlaceKeepingTheExtension)
{
    RenameFixture fixture;
    auto& session = fixture.session;
    RecordingListener listener (session);
    const int depth = session.getUndoDepth();
    juce::String error;

    // The current name: nothing happens.
    EXPECT_TRUE (session.renameTrackFile (fixture.trackId, " Other ", error));
    EXPECT_EQ (listener.take(), "");

    // Letter case alone renames the file itself.
    EXPECT_TRUE (session.renameTrackFile (fixture.trackId, "OTHER", error)) << error;
    EXPECT_EQ (fixture.trackFile().getFileName(), "OTHER.wav");
    EXPECT_TRUE (fixture.trackFile().existsAsFile());
    EXPECT_EQ (listener.take(), "T");

    EXPECT_TRUE (session.renameTrackFile (fixture.trackId, "Cello: take 2", error)) << error;
    EXPECT_EQ (fixture.trackFile(), fixture.cue().getChildFile ("Cello- take 2.wav"));
    EXPECT_TRUE (fixture.trackFile().existsAsFile());
    EXPECT_FALSE (fixture.cue().getChildFile ("OTHER.wav").exists());
    EXPECT_EQ (listener.take(), "T");

    // A leading "~" is part of the name, not the way to a home folder.
    EXPECT_TRUE (session.renameTrackFile (fixture.trackId, "~Cello", error)) << error;
    EXPECT_EQ (fixture.trackFile().getFullPathName(), fixture.cue().getFullPathName() + "/~Cello.wav");
    EXPECT_TRUE (fixture.trackFile().existsAsFile());
    EXPECT_EQ (listener.take(), "T");
    EXPECT_EQ (session.getUndoDepth(), depth);
}

// A take gone from the disk still names its track's file: taking its name would leave two
// tracks reading one file, and the render would deliver that audio twice.
TEST (SessionTrackFile, ANameAnotherTrackUsesIsRefusedEvenWhenItsFileIsGone)
{
    RenameFixture fixture;
    auto& session = fixture.session;
    const auto gone = fixture.cue().getChildFile ("Gone.wav");
    writeShortWav (gone);
    session.importFiles ({ gone.getFullPathName() }, false);
    ASSERT_TRUE (gone.deleteFile());

    for (const auto* name : { "Gone", "GONE" })
    {
        juce::String error;
        EXPECT_FALSE (session.renameTrackFile (fixture.trackId, name, error)) << name;
        EXPECT_EQ (error, "Another track in the list already uses the name '" + juce::String (name) + ".wav'.");
        EXPECT_EQ (fixture.trackFile().getFileName(), "Other.wav");
        EXPECT_FALSE (gone.exists());
    }
}

// Through a linked folder, another path names the same files: a rename there must still see
// the listed take whose file is gone, or two tracks would end up reading one file.
TEST (SessionTrackFile, ANameTakenThroughALinkIsRefusedToo)
{
    RenameFixture fixture;
    auto& session = fixture.session;
    const auto linked = fixture.temp.file ("Linked");
    ASSERT_TRUE (fixture.cue().createSymbolicLink (linked, true));

    const auto gone = fixture.cue().getChildFile ("Gone.wav");
    writeShortWav (gone);
    writeShortWav (fixture.cue().getChildFile ("Brass.wav"));
    session.importFiles ({ gone.getFullPathName(), linked.getChildFile ("Brass.wav").getFullPathName() }, false);
    ASSERT_EQ (session.getTracks().size(), 3u);
    ASSERT_TRUE (gone.deleteFile());

    const auto brass = trackIdOf (session, "Brass.wav");
    juce::String error;
    EXPECT_FALSE (session.renameTrackFile (brass, "gone", error));
    EXPECT_EQ (error, "Another track in the list already uses the name 'gone.wav'.");
    EXPECT_EQ (session.findTrack (brass)->file, linked.getChildFile ("Brass.wav"));
    EXPECT_TRUE (fixture.cue().getChildFile ("Brass.wav").existsAsFile());

    EXPECT_TRUE (session.isFileOfAnotherTrack (linked.getChildFile ("Other.wav")));
    EXPECT_FALSE (session.isFileOfAnotherTrack (linked.getChildFile ("Other.wav"), fixture.trackId));
}

namespace
{
    bool pointLink (const juce::File& link, const juce::File& target)
    {
        return juce::File::createSymbolicLink (link, target.getFullPathName(), true);
    }

    // Two take folders, F and G, and a folder link L that first points to G.
    struct LinkedFolders
    {
        LinkedFolders() { pointLink (linked, g); }

        TempFolder temp;
        const juce::File f = temp.file ("F"), g = temp.file ("G"), linked = temp.file ("L");
    };
} // namespace

// A link whose target is not there yet reads that name as soon as a file takes it: renaming
// another take onto it would leave two tracks reading one file.
TEST (SessionTrackFile, ANameALinkLeadsToIsTakenBeforeAnyFileHasIt)
{
    TempFolder temp;
    const auto folder = temp.file ("F");
    writeShortWav (folder.getChildFile ("Horns.wav"));
    ASSERT_TRUE (juce::File::createSymbolicLink (folder.getChildFile ("Current.wav"), "Take 3.wav", false));

    Session session;
    const auto imported = session.importFiles ({ folder.getFullPathName() }, false);
    ASSERT_EQ (imported.summaryText(), "1 imported, 1 could not be read");
    const auto horns = trackIdOf (session, "Horns.wav");

    for (const auto* name : { "Take 3", "TAKE 3" })
    {
        juce::String error;
        EXPECT_FALSE (session.renameTrackFile (horns, name, error)) << name;
        EXPECT_EQ (error, "Another track in the list already uses the name '" + juce::String (name) + ".wav'.");
        EXPECT_EQ (session.findTrack (horns)->file, folder.getChildFile ("Horns.wav"));
        EXPECT_TRUE (folder.getChildFile ("Horns.wav").existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("Take 3.wav").exists());
    }
}

// A linked folder re-pointed while the list is open: its tracks read where it points now, so
// the names they held before are free and the names they reach now are taken.
TEST (SessionTrackFile, ALinkedFolderIsReadWhereItPointsWhenTheNameIsChecked)
{
    LinkedFolders folders;
    const auto& [temp, f, g, linked] = folders;

    for (const auto* name : { "Horns.wav", "Strings.wav", "Cello.wav" })
        writeShortWav (f.getChildFile (name));

    writeShortWav (g.getChildFile ("Brass.wav"));
    ASSERT_TRUE (pointLink (linked, f));

    Session session;
    session.importFiles ({ f.getChildFile ("Horns.wav").getFullPathName(), linked.getChildFile ("Strings.wav").getFullPathName(),
                           linked.getChildFile ("Cello.wav").getFullPathName(), g.getChildFile ("Brass.wav").getFullPathName() },
                         false);
    ASSERT_EQ (session.getTracks().size(), 4u);

    // The strings move to G and the link follows them; F's cello stays, read by no track now.
    ASSERT_TRUE (f.getChildFile ("Strings.wav").moveFileTo (g.getChildFile ("Strings.wav")));
    ASSERT_TRUE (pointLink (linked, g));

    const struct
    {
        const char* label;
        const char* fileName;
        const char* newName;
        const char* error;   // empty: renamed
    } cases[] = {
        { "a name no track reads any more", "Horns.wav", "Strings", "" },
        { "a name a track reaches through the link now", "Brass.wav", "Cello",
          "Another track in the list already uses the name 'Cello.wav'." },
    };

    for (const auto& c : cases)
    {
        const auto id = trackIdOf (session, c.fileName);
        const auto before = session.findTrack (id)->file;
        juce::String error;
        EXPECT_EQ (session.renameTrackFile (id, c.newName, error), juce::String (c.error).isEmpty()) << c.label;
        EXPECT_EQ (error, c.error) << c.label;

        const auto expected = juce::String (c.error).isEmpty() ? before.getSiblingFile (c.newName + juce::String (".wav"))
                                                                : before;
        EXPECT_EQ (session.findTrack (id)->file, expected) << c.label;
        EXPECT_TRUE (expected.existsAsFile()) << c.label;
    }

    EXPECT_FALSE (g.getChildFile ("Cello.wav").exists());
    EXPECT_TRUE (f.getChildFile ("Cello.wav").existsAsFile());
}

// Tracks that read one file by several paths: its own change of letter case is no clash with
// them, and each follows it where its own path can (a linked folder); a link to the old name
// itself is left pointing there, and still holds that name.
TEST (SessionTrackFile, TracksReadingTheRenamedFileFollowIt)
{
    LinkedFolders folders;
    const auto& [temp, f, g, linked] = folders;
    const auto horn = temp.file ("Loose").getChildFile ("Horn.wav");

    for (const auto* name : { "Mix.wav", "Brass.wav" })
        writeShortWav (f.getChildFile (name));

    for (const auto* name : { "Mix.wav", "Horn.wav" })
        writeShortWav (g.getChildFile (name));

    ASSERT_TRUE (horn.getParentDirectory().createDirectory());
    ASSERT_TRUE (pointLink (horn, g.getChildFile ("Horn.wav")));

    Session session;
    session.importFiles ({ f.getFullPathName(), linked.getChildFile ("Mix.wav").getFullPathName(), horn.getFullPathName() },
                         false);
    ASSERT_EQ (session.getTracks().size(), 4u);
    // In name order: F's brass and mix, then the mix through the folder link, then the horn.
    const auto direct = session.getTracks()[1].id;
    const auto throughFolder = session.getTracks()[2].id;
    const auto throughFileLink = session.getTracks()[3].id;
    ASSERT_EQ (session.findTrack (direct)->file, f.getChildFile ("Mix.wav"));
    ASSERT_EQ (session.findTrack (throughFolder)->file, linked.getChildFile ("Mix.wav"));

    // Both links now lead to F's mix: three tracks read it.
    ASSERT_TRUE (pointLink (linked, f));
    ASSERT_TRUE (pointLink (horn, f.getChildFile ("Mix.wav")));
    ASSERT_TRUE (g.deleteRecursively());
    EXPECT_EQ (session.tracksReadingFile (f.getChildFile ("Mix.wav")).joinIntoString ("|"),
               direct + "|" + throughFolder + "|" + throughFileLink);

    RecordingListener listener (session);
    juce::String error;
    EXPECT_TRUE (session.renameTrackFile (direct, "MIX", error)) << error;
    EXPECT_EQ (listener.take(), "T");
    EXPECT_EQ (session.findTrack (direct)->file, f.getChildFile ("MIX.wav"));
    EXPECT_EQ (session.findTrack (throughFolder)->file, linked.getChildFile ("MIX.wav"));
    EXPECT_EQ (session.findTrack (throughFileLink)->file, horn);
    EXPECT_TRUE (linked.getChildFile ("MIX.wav").existsAsFile());

    EXPECT_TRUE (session.renameTrackFile (throughFolder, "Full mix", error)) << error;
    EXPECT_EQ (session.findTrack (direct)->file, f.getChildFile ("Full mix.wav"));
    EXPECT_EQ (session.findTrack (throughFolder)->file, linked.getChildFile ("Full mix.wav"));
    EXPECT_EQ (session.findTrack (throughFileLink)->file, horn);

    // The link to the file still leads to its first name: a take renamed onto it would be
    // read twice.
    EXPECT_FALSE (session.renameTrackFile (trackIdOf (session, "Brass.wav"), "Mix", error));
    EXPECT_EQ (error, "Another track in the list already uses the name 'Mix.wav'.");
    EXPECT_TRUE (f.getChildFile ("Brass.wav").existsAsFile());
}

// D/Current.wav is a listed link to E/Take 3.wav, which is not there yet. While D cannot be
// searched, that link cannot be read: a rename of another take onto "Take 3" would leave two
// tracks reading one file once D can be searched again, so no name is given that cannot be
// told apart. A folder that is not there at all hides nothing.
TEST (SessionTrackFile, WhileAFolderOnTheWayToATakeCannotBeReadNoNameIsGiven)
{
    TempFolder temp;
    const auto d = temp.file ("D"), e = temp.file ("E");
    writeShortWav (e.getChildFile ("Horns.wav"));
    ASSERT_TRUE (d.createDirectory());
    ASSERT_TRUE (juce::File::createSymbolicLink (d.getChildFile ("Current.wav"), "../E/Take 3.wav", false));

    Session session;
    session.importFiles ({ d.getFullPathName(), e.getChildFile ("Horns.wav").getFullPathName() }, false);
    ASSERT_EQ (session.getTracks().size(), 2u);
    const auto horns = trackIdOf (session, "Horns.wav");
    const auto cannotTell = [&] (const juce::String& fileName)
    {
        return "The folder '" + fileWithLinksResolved (d).getFullPathName() + "' on the way to a listed take cannot be "
               "read, so whether that take already uses the name '" + fileName + "' cannot be told. Try again once "
               "the folder can be read.";
    };

    {
        UnsearchableFolder noSearch (d);
        ASSERT_TRUE (noSearch.isInForce());

        for (const auto* name : { "Take 3", "Brass" })
        {
            SCOPED_TRACE (name);
            juce::String error;
            EXPECT_FALSE (session.renameTrackFile (horns, name, error));
            EXPECT_EQ (error, cannotTell (juce::String (name) + ".wav"));
            EXPECT_EQ (session.findTrack (horns)->file, e.getChildFile ("Horns.wav"));
            EXPECT_TRUE (e.getChildFile ("Horns.wav").existsAsFile());
        }
    }

    juce::String error;
    EXPECT_FALSE (session.renameTrackFile (horns, "Take 3", error));
    EXPECT_EQ (error, "Another track in the list already uses the name 'Take 3.wav'.");

    ASSERT_TRUE (d.deleteRecursively());
    EXPECT_TRUE (session.renameTrackFile (horns, "Take 3", error)) << error;
    EXPECT_TRUE (e.getChildFile ("Take 3.wav").existsAsFile());
}
