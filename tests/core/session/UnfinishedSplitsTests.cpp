#include "support/FolderContents.h"
#include "SessionTestSupport.h"
#include "core/session/UnfinishedSplits.h"
#include "core/platform/DiskNames.h"
#include "support/SplitNoteOfAGoneProcess.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    constexpr int sourceFrames = 4800;



    UnfinishedSplits settleFolder (const juce::File& folder)
    {
        return settleUnfinishedSplits (folder, listFolder (folder).files);
    }

    // Cue/Strings.wav was being split into Strings.wav and Brass.wav, its original kept as
    // Strings_splitted.wav, when the process ended.
    struct CutOffSplit
    {
        explicit CutOffSplit (const juce::File& root)
            : folder (root.getChildFile ("Cue")),
              note { folder.getChildFile ("Strings.wav"), folder.getChildFile ("Strings_splitted.wav"),
                     folder.getChildFile ("Brass.wav") }
        {
            writeShortWav (note.keptSource, 48000.0, 2, sourceFrames);
            original = bytesOf (note.keptSource);
        }

        juce::File folder;
        SplitNote note;
        juce::MemoryBlock original;
    };
}

// What the next import of its folder makes of a split that its process's end cut off: the
// original goes back to its name only when nothing is there; otherwise nothing moves, no file
// is deleted, and the sentence says where the original is and how to take the split back.
TEST (UnfinishedSplits, TheOriginalComesBackOnlyWhenThatLosesNothingElseItIsNamed)
{
    enum class Part { none, whole, cutShort, otherFile };

    struct Case
    {
        const char* name;
        Part first, second;
        bool putBack;
        const char* said;   // a part of the sentence; empty when nothing is said
        bool noteStays;
    };

    const Case cases[] = {
        { "parts missing", Part::none, Part::none, true, "; its original is back under its own name.", false },
        { "second part cut short", Part::none, Part::cutShort, true,
          "; its original is back under its own name. 'Brass.wav', which that split had begun, was left as it is.", false },
        { "first part cut short", Part::cutShort, Part::none, false, ". Its original is kept as 'Strings_splitted.wav'; "
          "'Strings.wav' beside it is not a whole part of it. To take the split back, move 'Strings.wav' out of the "
          "folder and rename 'Strings_splitted.wav' to 'Strings.wav'.", true },
        { "second part missing", Part::whole, Part::none, false,
          "'Strings.wav' holds its first part, but its second part, 'Brass.wav', is missing.", true },
        { "one part cut short", Part::whole, Part::cutShort, false,
          "'Strings.wav' holds its first part, but its second part, 'Brass.wav', is cut short.", true },
        { "original name taken", Part::otherFile, Part::whole, false, "'Strings.wav' beside it is not a whole part of it.", true },
        { "both parts whole", Part::whole, Part::whole, false, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        CutOffSplit split (temp.folder);

        const auto write = [] (const juce::File& file, Part part)
        {
            if (part == Part::whole)
                writeShortWav (file, 48000.0, 2, sourceFrames);
            else if (part == Part::cutShort)
                writeShortWav (file, 48000.0, 2, sourceFrames / 3);
            else if (part == Part::otherFile)
                writeTextFile (file, "another take of the composer's");
        };

        write (split.note.original, c.first);
        write (split.note.secondPart, c.second);
        const auto firstBefore = bytesOf (split.note.original);
        const auto secondBefore = bytesOf (split.note.secondPart);
        const auto noteFile = leaveSplitNoteOfAGoneProcess (split.note);
        ASSERT_TRUE (noteFile.existsAsFile());

        const auto found = settleFolder (split.folder);

        if (juce::String (c.said).isEmpty())
        {
            EXPECT_TRUE (found.sentences.isEmpty()) << found.sentences.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (found.sentences.size(), 1);
            EXPECT_TRUE (found.sentences[0].startsWith ("The split of 'Strings.wav' in " + split.folder.getFullPathName()
                                                         + " was cut off before it finished"))
                << found.sentences[0];
            EXPECT_TRUE (found.sentences[0].contains (c.said)) << found.sentences[0];
        }

        EXPECT_EQ (noteFile.existsAsFile(), c.noteStays);

        if (c.putBack)
        {
            ASSERT_EQ (found.putBack.size(), 1u);
            EXPECT_EQ (found.putBack[0].from, split.note.keptSource);
            EXPECT_EQ (found.putBack[0].to, split.note.original);
            EXPECT_FALSE (split.note.keptSource.exists());
            EXPECT_TRUE (bytesOf (split.note.original) == split.original);
        }
        else
        {
            EXPECT_TRUE (found.putBack.empty());
            EXPECT_EQ (found.stillKept, c.noteStays ? juce::Array<juce::File> { split.note.keptSource } : juce::Array<juce::File>());
            EXPECT_TRUE (bytesOf (split.note.keptSource) == split.original);
            EXPECT_TRUE (bytesOf (split.note.original) == firstBefore);
        }

        // Whatever the split had written is left as it was.
        EXPECT_TRUE (bytesOf (split.note.secondPart) == secondBefore);
        EXPECT_EQ (split.note.secondPart.existsAsFile(), c.second != Part::none);

        // A note left in place says the same at the next import, and nothing more moves.
        if (c.noteStays)
        {
            const auto again = settleFolder (split.folder);
            EXPECT_EQ (again.sentences, found.sentences);
            EXPECT_TRUE (again.putBack.empty());
        }
    }
}

// A note is acted on only when its split is surely over: one whose writer still runs (another
// window splitting now) is left alone with everything it names. One whose original is no longer
// kept aside, and one cut short while it was written (its split had moved nothing yet), go
// without a word.
TEST (UnfinishedSplits, ANoteIsActedOnOnlyOnceItsSplitIsSurelyOver)
{
    {
        SCOPED_TRACE ("a split under way");
        TempFolder temp;
        CutOffSplit split (temp.folder);
        juce::File noteFile;
        juce::String error;
        ASSERT_TRUE (writeSplitNote (split.note, noteFile, error)) << error;
        const auto before = entriesOf (split.folder);

        const auto found = settleFolder (split.folder);
        EXPECT_TRUE (found.sentences.isEmpty());
        EXPECT_TRUE (found.putBack.empty());
        EXPECT_EQ (entriesOf (split.folder), before);
        EXPECT_TRUE (isSplitNoteFile (noteFile));
        EXPECT_TRUE (noteFile.getFileName().startsWith (".Strings_splitted_temp")) << noteFile.getFileName();
    }

    {
        SCOPED_TRACE ("settled by hand");
        TempFolder temp;
        CutOffSplit split (temp.folder);
        const auto noteFile = leaveSplitNoteOfAGoneProcess (split.note);
        ASSERT_TRUE (split.note.keptSource.moveFileTo (split.folder.getChildFile ("Strings old.wav")));

        const auto found = settleFolder (split.folder);
        EXPECT_TRUE (found.sentences.isEmpty());
        EXPECT_FALSE (noteFile.exists());
        EXPECT_EQ (entriesOf (split.folder), juce::StringArray ({ "Strings old.wav" }));
    }

    {
        SCOPED_TRACE ("a note cut short, and one naming a file that is no kept original");
        TempFolder temp;
        CutOffSplit split (temp.folder);
        auto cutShort = leaveSplitNoteOfAGoneProcess (split.note);
        ASSERT_TRUE (cutShort.replaceWithText ("{\"take\": \"Stri"));
        cutShort.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));

        const auto strange = leaveSplitNoteOfAGoneProcess ({ split.note.original, split.folder.getChildFile ("Other.wav"),
                                                             split.note.secondPart });
        writeShortWav (split.folder.getChildFile ("Other.wav"));

        const auto found = settleFolder (split.folder);
        EXPECT_TRUE (found.sentences.isEmpty());
        EXPECT_TRUE (found.putBack.empty());
        EXPECT_FALSE (cutShort.exists());
        EXPECT_FALSE (strange.exists());
        EXPECT_EQ (entriesOf (split.folder), juce::StringArray ({ "Other.wav", "Strings_splitted.wav" }));
    }
}

// The import of the folder takes the take put back, and counts neither its original nor one
// left under its kept name as already split (their halves were not imported): the sentences
// come with the import's result instead. An original of a split that did finish still is.
TEST (UnfinishedSplits, TheImportOfTheFolderTakesTheTakePutBackAndNamesTheRest)
{
    TempFolder temp;
    CutOffSplit split (temp.folder);
    writeShortWav (split.folder.getChildFile ("Horns.wav"));
    leaveSplitNoteOfAGoneProcess (split.note);

    // Violins.wav holds its first part only; Tuba was split long ago.
    writeShortWav (split.folder.getChildFile ("Violins_splitted.wav"), 48000.0, 2, sourceFrames);
    writeShortWav (split.folder.getChildFile ("Violins.wav"), 48000.0, 2, sourceFrames);
    leaveSplitNoteOfAGoneProcess ({ split.folder.getChildFile ("Violins.wav"), split.folder.getChildFile ("Violins_splitted.wav"),
                                    split.folder.getChildFile ("Violas.wav") });
    writeShortWav (split.folder.getChildFile ("Tuba_splitted.wav"));

    Session session;
    const auto result = session.importFiles ({ split.folder.getFullPathName() }, false);

    EXPECT_EQ (result.imported, 3);
    EXPECT_EQ (result.alreadySplit, juce::StringArray ({ "Tuba_splitted.wav" }));
    EXPECT_TRUE (result.problems.isEmpty()) << result.problems.joinIntoString ("\n");
    ASSERT_EQ (result.unfinishedSplits.size(), 2);
    EXPECT_TRUE (result.unfinishedSplits.joinIntoString ("\n").contains ("; its original is back under its own name."));
    EXPECT_TRUE (result.unfinishedSplits.joinIntoString ("\n").contains ("'Violas.wav', is missing."));
    EXPECT_NE (trackIdOf (session, "Strings.wav"), juce::String());
    EXPECT_NE (trackIdOf (session, "Violins.wav"), juce::String());
    EXPECT_EQ (trackIdOf (session, "Violins_splitted.wav"), juce::String());
}
