#include "support/FolderContents.h"
#include "SessionTestSupport.h"
#include "core/audio/TrackSplit.h"
#include "core/model/PathGuards.h"
#include "core/session/UnfinishedSplits.h"
#include "core/platform/DiskNames.h"
#include "support/EndedWriter.h"
#include "support/SplitNoteOfAGoneProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace korvid;
using namespace korvid::test;

namespace
{
    constexpr int sourceFrames = 4800;

    UnfinishedSplits settleFolder (const juce::File& folder)
    {
        return settleUnfinishedSplits (folder, listFolder (folder).files);
    }

    juce::String utf8 (const char* text)
    {
        return juce::String::fromUTF8 (text);
    }

    /** Names a take can have: beyond the Basic Multilingual Plane (an emoji, a musical symbol,
        a CJK Extension B character), and with a backslash, which is no separator here. */
    juce::StringArray takeNamesOfEveryKind()
    {
        return { "Strings.wav", utf8 ("\xf0\x9f\x8e\xbb Violin.wav"), utf8 ("\xf0\x9d\x84\x9e Strings.wav"),
                 utf8 ("\xf0\xa0\x80\x8b Take.wav"), "Str\\ings.wav" };
    }

    /** The entries of the folder that are not hidden, sorted. */
    juce::StringArray visibleEntriesOf (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& name : entriesOf (folder))
            if (! name.startsWithChar ('.'))
                names.add (name);

        return names;
    }

    /** Another recording of the same length, rate and channels as a kept original. */
    void writeOtherTake (const juce::File& file, int frames = sourceFrames)
    {
        writeAudioFile (file, makeSine (2, frames, 660.0, 48000.0), 48000.0, 16);
    }

    // Cue/Strings.wav was being split into Strings.wav and Brass.wav, its original kept as
    // Strings_splitted.wav, when the process ended; or a take of another name the same way, its
    // second part named as the split prompt proposes.
    struct CutOffSplit
    {
        explicit CutOffSplit (const juce::File& root, const juce::String& take = "Strings.wav",
                              const juce::String& second = "Brass.wav")
            : folder (root.getChildFile ("Cue")),
              note { fileInFolder (folder, take),
                     fileInFolder (folder, take.upToLastOccurrenceOf (".", false, false) + "_splitted"
                                               + take.fromLastOccurrenceOf (".", true, false)),
                     fileInFolder (folder, second) }
        {
            writeShortWav (note.keptSource, 48000.0, 2, sourceFrames);
            original = bytesOf (note.keptSource);
        }

        /** Writes both parts as the split writes them, cut half-way. */
        bool writeParts() const
        {
            TrackSplitRequest request;
            request.source = note.keptSource;
            request.splitSeconds = 0.05;
            request.firstPart = note.original;
            request.secondPart = note.secondPart;
            return splitTrackFile (request).ok;
        }

        juce::File folder;
        SplitNote note;
        std::string original;
    };
}

// What the next import of its folder makes of a split that its process's end cut off: the
// original goes back to its name when only what the split wrote is there, and what it wrote
// goes with it; otherwise nothing moves, no file is deleted, and the sentence says where the
// original is and how to take the split back.
TEST (UnfinishedSplits, TheOriginalComesBackOnlyWhenThatLosesNothingElseItIsNamed)
{
    // `written` is what the split writes; `otherTake` another recording of the original's
    // length, rate and channels.
    enum class Part { none, written, otherTake, cutShort, otherFile };

    struct Case
    {
        const char* name;
        Part first, second;
        bool putBack;
        const char* said;   // a part of the sentence; empty when nothing is said
        juce::StringArray after;   // the folder's entries but the note
    };

    const char* const back = "; its original is back under its own name.";
    const char* const secondLeft = "; its original is back under its own name. 'Brass.wav', which that split had begun, "
                                   "was left as it is.";
    const Case cases[] = {
        { "parts missing", Part::none, Part::none, true, back, { "Strings.wav" } },
        { "second part cut short", Part::none, Part::cutShort, true, secondLeft, { "Brass.wav", "Strings.wav" } },
        { "second part written, first not yet", Part::none, Part::written, true, back, { "Strings.wav" } },
        { "second part's name holds another take", Part::none, Part::otherTake, true, secondLeft,
          { "Brass.wav", "Strings.wav" } },
        { "first part written, second missing", Part::written, Part::none, true, back, { "Strings.wav" } },
        { "first part written, second cut short", Part::written, Part::cutShort, true, secondLeft,
          { "Brass.wav", "Strings.wav" } },
        { "first part cut short", Part::cutShort, Part::none, false, ". Its original is kept as 'Strings_splitted.wav'; "
          "'Strings.wav' beside it is not a whole part of it. To take the split back, move 'Strings.wav' out of the "
          "folder and rename 'Strings_splitted.wav' to 'Strings.wav'.", { "Strings.wav", "Strings_splitted.wav" } },
        { "another take at its name, second missing", Part::otherTake, Part::none, false,
          "'Strings.wav' holds its first part, but its second part, 'Brass.wav', is missing.",
          { "Strings.wav", "Strings_splitted.wav" } },
        { "another take at its name, second cut short", Part::otherTake, Part::cutShort, false,
          "'Strings.wav' holds its first part, but its second part, 'Brass.wav', is cut short.",
          { "Brass.wav", "Strings.wav", "Strings_splitted.wav" } },
        { "another file at its name", Part::otherFile, Part::written, false, "'Strings.wav' beside it is not a whole part of it.",
          { "Brass.wav", "Strings.wav", "Strings_splitted.wav" } },
        { "both parts whole", Part::written, Part::written, false, "", { "Brass.wav", "Strings.wav", "Strings_splitted.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        CutOffSplit split (temp.folder);

        if (c.first == Part::written || c.second == Part::written)
        {
            ASSERT_TRUE (split.writeParts());
        }

        const auto write = [] (const juce::File& file, Part part)
        {
            if (part != Part::written)
                file.deleteFile();

            if (part == Part::otherTake)
                writeOtherTake (file);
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

        const bool noteStays = ! c.putBack && juce::String (c.said).isNotEmpty();
        EXPECT_EQ (noteFile.existsAsFile(), noteStays);
        EXPECT_EQ (visibleEntriesOf (split.folder), c.after);
        EXPECT_EQ (entriesOf (split.folder).size(), c.after.size() + (noteStays ? 1 : 0));

        if (c.putBack)
        {
            ASSERT_EQ (found.putBack.size(), 1u);
            EXPECT_EQ (found.putBack[0].from, split.note.keptSource);
            EXPECT_EQ (found.putBack[0].to, split.note.original);
            EXPECT_TRUE (bytesOf (split.note.original) == split.original);
            EXPECT_TRUE (found.stillKept.isEmpty());
        }
        else
        {
            EXPECT_TRUE (found.putBack.empty());
            EXPECT_EQ (found.stillKept, noteStays ? juce::Array<juce::File> { split.note.keptSource } : juce::Array<juce::File>());
            EXPECT_TRUE (bytesOf (split.note.keptSource) == split.original);
            EXPECT_TRUE (bytesOf (split.note.original) == firstBefore);
        }

        // What the split wrote went, and is said to have gone; anything else is as it was.
        EXPECT_EQ (found.removed.contains (split.note.secondPart), c.putBack && c.second == Part::written);
        EXPECT_EQ (found.removed.contains (split.note.original), c.putBack && c.first == Part::written);

        if (split.note.secondPart.exists())
        {
            EXPECT_TRUE (bytesOf (split.note.secondPart) == secondBefore);
        }

        // A note left in place says the same at the next import, and nothing more moves.
        if (noteStays)
        {
            const auto again = settleFolder (split.folder);
            EXPECT_EQ (again.sentences, found.sentences);
            EXPECT_TRUE (again.putBack.empty());
            EXPECT_TRUE (again.removed.isEmpty());
        }
    }
}

// The process can end at any point of a split, whatever the take is called: the next "Add
// folder" leaves only the take, with its own bytes, as long as the split had not finished,
// and both parts beside the kept original once it had; it imports nothing else, and never
// a part the split had not named.
TEST (UnfinishedSplits, ASplitCutOffAnywhereLeavesTheTakeWholeWhateverItIsCalled)
{
    enum class Stage
    {
        noteBeingWritten,     // the note's own temporary file, cut short; nothing moved yet
        noteWritten,          // the take still under its name
        originalMoved,        // kept aside, no part begun
        partsBegun,           // both parts' temporary files made, nothing in them
        partsHalfWritten,     // both parts' temporary files hold their first half
        firstNamed,           // the first part has the take's name, the second is whole but unnamed
        beingTakenBack,       // withdrawn after both parts were named: the second has gone, the first not yet
        secondNamed,          // both parts named, the note not yet removed: the split had finished
        noteRemoved,          // the split ended as it should
    };

    const struct
    {
        const char* name;
        Stage stage;
        bool finished;
        bool said;
    } stages[] = {
        { "note being written", Stage::noteBeingWritten, false, false },
        { "note written", Stage::noteWritten, false, false },
        { "original moved", Stage::originalMoved, false, true },
        { "parts begun", Stage::partsBegun, false, true },
        { "parts half written", Stage::partsHalfWritten, false, true },
        { "first part named", Stage::firstNamed, false, true },
        { "being taken back", Stage::beingTakenBack, false, true },
        { "second part named", Stage::secondNamed, true, false },
        { "note removed", Stage::noteRemoved, true, false },
    };

    for (const auto& take : takeNamesOfEveryKind())
    {
        for (const auto& s : stages)
        {
            SCOPED_TRACE (take + ", " + s.name);
            TempFolder temp;
            const auto second = take.upToLastOccurrenceOf (".", false, false) + " 2.wav";
            CutOffSplit split (temp.folder, take, second);
            const auto& note = split.note;
            const auto gone = goneSplitWriter();

            // Both parts as the split writes them, to be laid out as far as it had come.
            ASSERT_TRUE (split.writeParts());
            const auto firstBytes = bytesOf (note.original);
            const auto secondBytes = bytesOf (note.secondPart);

            const auto leaveUnnamed = [&] (const juce::File& part, const std::string& bytes, size_t size)
            {
                part.deleteFile();
                const auto unnamed = temporaryFileFor (part, gone);
                ASSERT_TRUE (unnamed.create().wasOk());
                ASSERT_TRUE (size == 0 || unnamed.appendData (bytes.data(), size));
            };

            switch (s.stage)
            {
                case Stage::noteBeingWritten:
                case Stage::noteWritten:
                    note.original.deleteFile();
                    note.secondPart.deleteFile();
                    ASSERT_TRUE (note.keptSource.moveFileTo (note.original));
                    break;
                case Stage::originalMoved:
                    note.original.deleteFile();
                    note.secondPart.deleteFile();
                    break;
                case Stage::partsBegun:
                    leaveUnnamed (note.original, firstBytes, 0);
                    leaveUnnamed (note.secondPart, secondBytes, 0);
                    break;
                case Stage::partsHalfWritten:
                    leaveUnnamed (note.original, firstBytes, firstBytes.size() / 2);
                    leaveUnnamed (note.secondPart, secondBytes, secondBytes.size() / 2);
                    break;
                case Stage::firstNamed:
                    leaveUnnamed (note.secondPart, secondBytes, secondBytes.size());
                    break;
                case Stage::beingTakenBack:
                    note.secondPart.deleteFile();
                    break;
                case Stage::secondNamed:
                case Stage::noteRemoved:
                    break;
            }

            if (s.stage == Stage::noteBeingWritten)
            {
                const auto unnamedNote = temporaryFileFor (splitNoteFileOf (note, gone), gone);
                ASSERT_TRUE (unnamedNote.replaceWithText ("{\"take\": \"" + take.substring (0, 3)));
            }
            else if (s.stage != Stage::noteRemoved)
            {
                ASSERT_TRUE (leaveSplitNoteOfAGoneProcess (note).existsAsFile());
            }

            Session session;
            const auto result = session.importFiles ({ split.folder.getFullPathName() }, false);

            EXPECT_TRUE (result.problems.isEmpty()) << result.problems.joinIntoString ("\n");
            EXPECT_EQ (result.unreadable, 0);
            EXPECT_EQ (result.unfinishedSplits.size(), s.said ? 1 : 0) << result.unfinishedSplits.joinIntoString ("\n");

            if (s.said)
            {
                EXPECT_EQ (result.unfinishedSplits[0], "The split of '" + take + "' in " + split.folder.getFullPathName()
                                                           + " was cut off before it finished; its original is back under its own name.");
            }

            if (s.finished)
            {
                EXPECT_EQ (result.imported, 2);
                EXPECT_EQ (result.alreadySplit, juce::StringArray ({ note.keptSource.getFileName() }));
                juce::StringArray expected { take, second, note.keptSource.getFileName() };
                expected.sort (false);
                EXPECT_EQ (entriesOf (split.folder), expected);
                EXPECT_TRUE (bytesOf (note.keptSource) == split.original);
                EXPECT_TRUE (bytesOf (note.original) == firstBytes);
                EXPECT_TRUE (bytesOf (note.secondPart) == secondBytes);
            }
            else
            {
                EXPECT_EQ (result.imported, 1);
                EXPECT_TRUE (result.alreadySplit.isEmpty()) << result.alreadySplit.joinIntoString (", ");
                EXPECT_EQ (entriesOf (split.folder), juce::StringArray ({ take }));
                EXPECT_TRUE (bytesOf (note.original) == split.original);
            }

            ASSERT_EQ (session.getTracks().size(), s.finished ? 2u : 1u);
            EXPECT_NE (trackIdOf (session, take), juce::String());
            EXPECT_TRUE (session.getTracks().front().error.isEmpty()) << session.getTracks().front().error;
        }
    }
}

// A note that cannot be read is never taken at its word, nor ever dropped without a word: the
// original its own name points to is named, with how to take the split back, at every import
// until that is done; then the note goes.
TEST (UnfinishedSplits, ANoteThatCannotBeReadNamesTheKeptTakeUntilItIsSettled)
{
    struct Case
    {
        const char* name;
        std::function<std::string (const std::string& note)> change;
        bool firstPartThere;
    };

    const auto replacing = [] (const char* from, const char* to)
    {
        return [from, to] (const std::string& bytes)
        {
            auto changed = bytes;
            const auto at = changed.find (from);
            EXPECT_NE (at, std::string::npos) << from << " in " << bytes;
            return at == std::string::npos ? bytes : changed.replace (at, std::strlen (from), to);
        };
    };

    const Case cases[] = {
        { "a byte of the kept name changed", replacing ("_splitted", "_splitten"), false },
        { "a byte of the take's name changed", replacing ("\"take\": \"S", "\"take\": \"T"), true },
        { "a byte that is no text", replacing ("Brass", "Br\xff" "ss"), false },
        { "empty", [] (const std::string&) { return std::string(); }, false },
        { "cut short", [] (const std::string& bytes) { return bytes.substr (0, bytes.size() / 2); }, true },
        { "not JSON", [] (const std::string&) { return std::string ("take = Strings.wav"); }, false },
        { "edited by hand to name another take", replacing ("\"take\": \"Strings.wav\"", "\"take\": \"Horns.wav\""), false },
        { "nested deeper than a note goes", [] (const std::string&) { return std::string (20000, '['); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        CutOffSplit split (temp.folder);
        writeShortWav (split.folder.getChildFile ("Horns.wav"));

        if (c.firstPartThere)
        {
            ASSERT_TRUE (split.writeParts());
            split.note.secondPart.deleteFile();
        }

        const auto noteFile = leaveSplitNoteOfAGoneProcess (split.note);
        const auto written = bytesOf (noteFile);
        const auto changed = c.change (written);
        ASSERT_TRUE (changed != written || written.empty());
        ASSERT_TRUE (changeSplitNote (noteFile, changed));
        const auto firstBefore = bytesOf (split.note.original);

        const auto said = "The split of 'Strings.wav' in " + split.folder.getFullPathName()
                        + " was cut off before it finished, and the note it left cannot be read. Its original is kept as "
                          "'Strings_splitted.wav'; to take the split back, "
                        + (c.firstPartThere ? "move 'Strings.wav' out of the folder and " : "")
                        + "rename 'Strings_splitted.wav' to 'Strings.wav'.";

        // Said at every import until it is settled; the kept take is neither imported nor
        // counted as split, and nothing moves.
        for (int import = 0; import < 2; ++import)
        {
            Session session;
            const auto result = session.importFiles ({ split.folder.getFullPathName() }, false);

            EXPECT_EQ (result.unfinishedSplits, juce::StringArray ({ said }));
            EXPECT_TRUE (result.alreadySplit.isEmpty()) << result.alreadySplit.joinIntoString (", ");
            EXPECT_EQ (result.imported, c.firstPartThere ? 2 : 1);
            EXPECT_EQ (trackIdOf (session, "Strings_splitted.wav"), juce::String());
            EXPECT_TRUE (noteFile.existsAsFile());
            EXPECT_TRUE (bytesOf (split.note.keptSource) == split.original);
            EXPECT_TRUE (bytesOf (split.note.original) == firstBefore);
            EXPECT_TRUE (bytesOf (noteFile) == changed);
        }

        // Settled by hand: the note goes without a word, and the take comes in.
        split.note.original.deleteFile();
        ASSERT_TRUE (split.note.keptSource.moveFileTo (split.note.original));

        Session session;
        const auto result = session.importFiles ({ split.folder.getFullPathName() }, false);
        EXPECT_TRUE (result.unfinishedSplits.isEmpty()) << result.unfinishedSplits.joinIntoString ("\n");
        EXPECT_EQ (result.imported, 2);
        EXPECT_FALSE (noteFile.exists());
        EXPECT_EQ (entriesOf (split.folder), juce::StringArray ({ "Horns.wav", "Strings.wav" }));
    }

    // The kept original of a take of any name is found by the note's own name.
    for (const auto& take : takeNamesOfEveryKind())
    {
        SCOPED_TRACE (take);
        TempFolder temp;
        CutOffSplit split (temp.folder, take);
        ASSERT_TRUE (changeSplitNote (leaveSplitNoteOfAGoneProcess (split.note), "not a note"));

        const auto found = settleFolder (split.folder);
        ASSERT_EQ (found.sentences.size(), 1);
        EXPECT_TRUE (found.sentences[0].endsWith ("to take the split back, rename '" + split.note.keptSource.getFileName()
                                                  + "' to '" + take + "'."))
            << found.sentences[0];
        EXPECT_EQ (found.stillKept, juce::Array<juce::File> { split.note.keptSource });
    }
}

// A note is acted on only when its split is surely over: one whose writer still runs (another
// window splitting now) is left alone with everything it names. One whose original is no longer
// kept aside, one cut short while it was written (its split had moved nothing yet), and one
// that points to no kept original go without a word.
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
        SCOPED_TRACE ("a note cut short while it was written, and one naming a file that is no kept original");
        TempFolder temp;
        CutOffSplit split (temp.folder);
        ASSERT_TRUE (split.note.keptSource.moveFileTo (split.note.original));

        const auto cutShort = temporaryFileFor (splitNoteFileOf (split.note, goneSplitWriter()), goneSplitWriter());
        ASSERT_TRUE (cutShort.replaceWithText ("{\"take\": \"Stri"));
        EXPECT_TRUE (isSplitNoteFile (cutShort));

        const auto strange = leaveSplitNoteOfAGoneProcess ({ split.note.original, split.folder.getChildFile ("Other.wav"),
                                                             split.note.secondPart });
        writeShortWav (split.folder.getChildFile ("Other.wav"));

        const auto found = settleFolder (split.folder);
        EXPECT_TRUE (found.sentences.isEmpty());
        EXPECT_TRUE (found.putBack.empty());
        EXPECT_FALSE (cutShort.exists());
        EXPECT_FALSE (strange.exists());
        EXPECT_EQ (entriesOf (split.folder), juce::StringArray ({ "Other.wav", "Strings.wav" }));
    }
}

// What a writer of ours began beside its target and never named is never a take, whoever wrote
// it: it goes once its writer has surely gone, and stays, unlisted, while that writer may run.
TEST (UnfinishedSplits, AudioAWriterOfOursLeftUnnamedIsNeverATakeAndGoesOnceItsWriterHasGone)
{
    TempFolder temp;
    const auto folder = temp.folder.getChildFile ("Cue");
    const auto take = folder.getChildFile ("Strings.wav");
    writeShortWav (take);
    const auto takeBytes = bytesOf (take);

    auto otherMachine = thisTemporaryFileWriter();
    otherMachine.machine = "0a1b2c3d4e5f6071";
    otherMachine.boot = "8192a3b4c5d6e7f8";
    otherMachine.processId = 77;

    const auto leave = [&] (const juce::String& target, const TemporaryFileWriter& writer, bool withAudio)
    {
        const auto file = temporaryFileFor (folder.getChildFile (target), writer);

        if (withAudio)
            EXPECT_TRUE (take.copyFileTo (file));
        else
            EXPECT_TRUE (file.create().wasOk());

        return file;
    };

    const juce::File gone[] = {
        leave ("Strings.wav", endedTemporaryFileWriter(), false),
        leave ("Brass.wav", endedTemporaryFileWriter(), true),
        leave ("Horns.flac", goneSplitWriter(), true),
    };
    const juce::File running[] = {
        leave ("Violins.wav", thisTemporaryFileWriter(), true),   // another window's split, under way
        leave ("Tuba.aif", otherMachine, false),                  // another machine's, as far as can be told
    };

    Session session;
    const auto result = session.importFiles ({ folder.getFullPathName() }, false);

    EXPECT_EQ (result.imported, 1);
    EXPECT_EQ (result.unreadable, 0);
    EXPECT_TRUE (result.problems.isEmpty()) << result.problems.joinIntoString ("\n");
    EXPECT_TRUE (result.unfinishedSplits.isEmpty()) << result.unfinishedSplits.joinIntoString ("\n");
    ASSERT_EQ (session.getTracks().size(), 1u);
    EXPECT_EQ (session.getTracks().front().file, take);
    EXPECT_TRUE (bytesOf (take) == takeBytes);

    for (const auto& file : gone)
        EXPECT_FALSE (file.exists()) << file.getFileName();

    for (const auto& file : running)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();

    // Dropped on the window one by one, they are no takes either.
    juce::StringArray paths;

    for (const auto& file : running)
        paths.add (file.getFullPathName());

    Session dropped;
    EXPECT_EQ (dropped.importFiles (paths, false).imported, 0);
    EXPECT_TRUE (dropped.getTracks().empty());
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

    // Violins.wav is another recording of its length; Tuba was split long ago.
    writeShortWav (split.folder.getChildFile ("Violins_splitted.wav"), 48000.0, 2, sourceFrames);
    writeOtherTake (split.folder.getChildFile ("Violins.wav"));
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
