/*
 * Tests writeFileSafely and SafeFileWriter in scratch folders, checking the exact bytes that reach
 * the target and the names left in its folder after each call. Text writes turn line ends into the
 * asked form, while bytes sent through createOutputStream arrive unchanged. In both cases the
 * target changes only on commit or commitAsNewFile, and the hidden temporary file beside it goes
 * when the writer is destroyed uncommitted. Error cases check the exact message and that the old
 * target and the folder listing are as before.
 */
#include "core/platform/SafeFileWriter.h"

#include "core/platform/TemporaryFiles.h"
#include "core/storage/ScratchFolder.h"
#include "support/FileSizeCap.h"
#include "support/SlowWrites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace korvid;

namespace
{
    // As a std::string: juce::MemoryBlock compares empty blocks through memcmp on null.
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        // The explicit size keeps zero bytes inside the data, which the binary test relies on.
        return block.isEmpty() ? std::string() : std::string ((const char*) block.getData(), block.getSize());
    }

    // Writes the bytes through the writer's stream and closes it.
    void writeThrough (SafeFileWriter& writer, const std::string& bytes)
    {
        // The stream is a local, so it is destroyed when this helper returns, before the caller
        // commits; an ASSERT here returns only from this helper, not from the calling test.
        auto stream = writer.createOutputStream();
        ASSERT_NE (stream, nullptr);
        ASSERT_TRUE (stream->write (bytes.data(), bytes.size()));
    }

    // A file in a fresh sub-folder whose full path has exactly `length` characters.
    juce::File fileWithPathLength (const juce::File& base, int length)
    {
        const auto folder = base.getChildFile ("sub");
        // Subtracts the folder path, one separator and the five characters of ".json": with a
        // 30-character folder path and length 240, the name gets 204 "n"s and the full path 30 + 1
        // + 204 + 5 = 240.
        const auto nameLength = length - folder.getFullPathName().length() - 1 - 5;
        return folder.getChildFile (juce::String::repeatedString ("n", nameLength) + ".json");
    }
} // namespace

TEST (SafeFileWriter, WritesTextWithTheAskedLineEndsAndReplacesTheTarget)
{
    // One row per conversion: the input text, the exact bytes expected on disk, and the line ends
    // asked for, which default to plain line feeds.
    struct Case
    {
        const char* name;
        juce::String text;
        const char* expected;
        LineEnds lineEnds = LineEnds::lineFeed;
    };

    // With line feeds asked, each CR LF becomes LF and a lone CR is dropped, so "x\ry" becomes
    // "xy"; with CR LF asked, a lone LF gains a CR, an existing CR LF stays single, and a lone CR
    // is still dropped, so "a\rb\n" becomes "ab\r\n". The non-ASCII row expects exactly its UTF-8
    // bytes, so no byte order mark is written before them.
    const Case cases[] {
        { "crlf", "{\r\n  \"a\": 1\r\n}\r\n", "{\n  \"a\": 1\n}\n" },
        { "lone cr", "x\ry", "xy" },
        { "empty", "", "" },
        { "utf8 without bom", juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9"), "\xc3\x89t\xc3\xa9" },
        { "crlf asked, lf given", "a\nb\n", "a\r\nb\r\n", LineEnds::carriageReturnLineFeed },
        { "crlf asked, crlf given", "a\r\nb", "a\r\nb", LineEnds::carriageReturnLineFeed },
        { "crlf asked, lone cr", "a\rb\n", "ab\r\n", LineEnds::carriageReturnLineFeed },
    };

    test::ScratchFolder temp;
    const auto target = temp.file ("Delivery.vlpr");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row starts from existing content, so every row must replace a file rather than only
        // create one.
        ASSERT_TRUE (target.replaceWithText ("old content"));

        // Pre-filled so the check below proves a successful write empties the error string rather
        // than leaving it untouched.
        juce::String error ("left over from before");
        ASSERT_TRUE (writeFileSafely (target, c.text, error, c.lineEnds));

        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (bytesOf (target), std::string (c.expected));
        // Only the target remains in the folder, so no temporary file outlives a successful write.
        EXPECT_EQ (temp.entryNames(), juce::StringArray ("Delivery.vlpr"));
    }
}

TEST (SafeFileWriter, CreatesMissingFoldersAndHonoursThePathLimit)
{
    test::ScratchFolder temp;
    juce::String error;

    // Neither "a" nor "b" exists yet, so this write must create both folders.
    const auto nested = temp.file ("a").getChildFile ("b").getChildFile ("doc.json");
    ASSERT_TRUE (writeFileSafely (nested, "x", error)) << error;
    EXPECT_EQ (nested.loadFileAsString(), "x");

    // At exactly 240 characters the write succeeds, and one more character is refused below, which
    // places the limit between the two.
    const auto longest = fileWithPathLength (temp.folder, 240);
    ASSERT_EQ (longest.getFullPathName().length(), 240);
    EXPECT_TRUE (writeFileSafely (longest, "fits", error)) << error;
    EXPECT_EQ (longest.loadFileAsString(), "fits");

    // Removing the sub-folder made for the 240-character file lets the last check show that the
    // refused write did not create it again.
    temp.file ("sub").deleteRecursively();
    const auto tooLong = fileWithPathLength (temp.folder, 241);
    ASSERT_EQ (tooLong.getFullPathName().length(), 241);
    EXPECT_FALSE (writeFileSafely (tooLong, "no", error));
    EXPECT_EQ (error, "The destination path is too long.");
    EXPECT_FALSE (temp.file ("sub").exists()) << "a refused path must not leave folders behind";
}

TEST (SafeFileWriter, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    test::ScratchFolder temp;

    // A regular file where a folder must be.
    const auto blocker = temp.file ("blocker.txt");
    ASSERT_TRUE (blocker.replaceWithText ("keep me"));

    // A folder with content where the file should go: it can never be replaced.
    const auto occupied = temp.file ("occupied.json");
    // Creating the inner file also creates occupied.json as its folder, so the target path is a
    // folder holding one file.
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").create().wasOk());
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").replaceWithText ("inner"));

    struct Case
    {
        const char* name;
        juce::File target;
        juce::String expectedStart;
    };

    // Each row pairs an unwritable target with the start of its message: an empty File, a path
    // needing a folder where a file stands (the system's reason follows the colon, so only the
    // prefix is compared), a non-empty folder in the target's place, and a 300-character path.
    const Case cases[] {
        { "no target", juce::File(), "No destination file was given." },
        { "file in the way of a folder", blocker.getChildFile ("doc.json"),
          "Could not create '" + blocker.getFullPathName() + "': " },
        { "non-empty folder as the target", occupied, "Could not replace '" + occupied.getFullPathName() + "'." },
        { "path too long", fileWithPathLength (temp.folder, 300), "The destination path is too long." },
    };

    // Taken once before the loop, so every row must leave the listing exactly as it was, with no
    // temporary file or created folder after a failure.
    const auto before = temp.entryNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String error;
        EXPECT_FALSE (writeFileSafely (c.target, "new", error));
        EXPECT_TRUE (error.startsWith (c.expectedStart)) << error;

        EXPECT_EQ (temp.entryNames(), before);
        // Both files made above keep their text after every failed attempt.
        EXPECT_EQ (blocker.loadFileAsString(), "keep me");
        EXPECT_EQ (occupied.getChildFile ("inside.txt").loadFileAsString(), "inner");
    }
}

TEST (SafeFileWriter, TemporaryFileIsHiddenBesideTheTargetAndGoesAwayUnlessCommitted)
{
    test::ScratchFolder temp;
    const auto target = temp.file ("Delivery.vlpr");
    ASSERT_TRUE (target.replaceWithText ("old"));

    {
        // The writer lives only in this block, so its destruction without a commit happens before
        // the checks at the end.
        SafeFileWriter writer (target);
        ASSERT_NE (writer.temporary, nullptr);

        // The temporary file sits in the target's own folder; its name is the dot, the target's
        // stem and "_temp", and it keeps the target's extension.
        const auto tempFile = writer.temporaryFile();
        EXPECT_EQ (tempFile.getParentDirectory(), temp.folder);
        EXPECT_TRUE (tempFile.getFileName().startsWith (".Delivery_temp"));
        EXPECT_EQ (tempFile.getFileExtension(), ".vlpr");

        // Its name says who writes it, so a leftover can be told from a file in progress.
        TemporaryFileWriter named;
        // temporaryFileWriterOf reads the writer's identity back out of the file name; it must
        // parse and equal this process's identity.
        ASSERT_TRUE (temporaryFileWriterOf (tempFile, named)) << tempFile.getFileName();
        EXPECT_TRUE (named == thisTemporaryFileWriter());

        auto stream = writer.createOutputStream();
        ASSERT_NE (stream, nullptr);
        // Bytes are written and the stream closed, but nothing is committed.
        stream->writeText ("abandoned", false, false, nullptr);
        stream.reset();
        EXPECT_TRUE (tempFile.existsAsFile());
    }

    // Leaving the block destroyed the uncommitted writer: the target keeps "old" and its temporary
    // file is gone.
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("Delivery.vlpr"));
}

TEST (SafeFileWriter, CommitReportsWhatIsMissing)
{
    test::ScratchFolder temp;

    {
        // No stream was ever created, so commit fails, says why in writer.error, and leaves
        // committed false.
        SafeFileWriter writer (temp.file ("never-opened.json"));
        EXPECT_FALSE (writer.commit());
        EXPECT_EQ (writer.error, "Nothing was written to the temporary file.");
        EXPECT_FALSE (writer.committed);
    }

    {
        // An empty File yields no temporary, commit keeps the message set on construction instead
        // of the nothing-written one, and createOutputStream returns null.
        SafeFileWriter writer { juce::File() };
        EXPECT_EQ (writer.temporary, nullptr);
        EXPECT_EQ (writer.temporaryFile(), juce::File());
        EXPECT_FALSE (writer.commit());
        EXPECT_EQ (writer.error, "No destination file was given.") << "the first sentence is kept";
        EXPECT_EQ (writer.createOutputStream(), nullptr);
    }

    // Neither writer left any entry, not even one for "never-opened.json".
    EXPECT_TRUE (temp.entryNames().isEmpty());
}

TEST (SafeFileWriter, WritesBinaryBytesUnchanged)
{
    // The encoder writes audio through the same guard: no byte may be altered.
    test::ScratchFolder temp;
    const auto target = temp.file ("take.wav");

    // 70000 groups of four bytes, a CR, an LF, a zero byte and a 0xFF byte, give 280000 bytes; the
    // explicit length 4 in append keeps the zero byte at which a plain C string would end.
    std::string bytes;

    for (int i = 0; i < 70000; ++i)
        bytes.append ("\r\n\0\xff", 4);

    SafeFileWriter writer (target);
    writeThrough (writer, bytes);

    // Closing the stream inside writeThrough has not created the target; only commit moves the
    // bytes into place.
    EXPECT_FALSE (target.exists()) << "the target appears only on commit";
    ASSERT_TRUE (writer.commit()) << writer.error;
    EXPECT_TRUE (writer.committed);
    EXPECT_EQ (bytesOf (target), bytes);
    EXPECT_EQ (temp.entryNames(), juce::StringArray ("take.wav"));
}

TEST (SafeFileWriter, ANewNameIsTakenOnlyWhenNoFileHasIt)
{
    test::ScratchFolder temp;
    // The planned name is what the writer was built for; commitAsNewFile may place the bytes under
    // another name instead.
    const auto planned = temp.file ("Mix.wav");
    const auto taken = temp.file ("Mix-2.wav");
    ASSERT_TRUE (taken.replaceWithText ("another run's"));

    SafeFileWriter writer (planned);
    writeThrough (writer, "ours");

    // Mix-2.wav already exists, so the commit refuses it rather than overwriting: that file keeps
    // its text and the temporary file stays for another try.
    EXPECT_EQ (writer.commitAsNewFile (taken), SafeFileWriter::NewName::taken);
    EXPECT_EQ (taken.loadFileAsString(), "another run's");
    EXPECT_FALSE (writer.committed);
    EXPECT_TRUE (writer.temporaryFile().existsAsFile()) << "kept for the next name";

    const auto free = temp.file ("Mix-3.wav");
    // A name no file has is claimed: committed turns true and writer.target now names Mix-3.wav,
    // while the planned Mix.wav is never created.
    ASSERT_EQ (writer.commitAsNewFile (free), SafeFileWriter::NewName::claimed) << writer.error;
    EXPECT_TRUE (writer.committed);
    EXPECT_EQ (writer.target, free);
    EXPECT_EQ (free.loadFileAsString(), "ours");
    EXPECT_EQ (temp.entryNames(), juce::StringArray ({ "Mix-2.wav", "Mix-3.wav" }));
}

#if ! JUCE_WINDOWS
// A disk that fills while the text is written, also during the last buffer or the final
// flush, never replaces the old file with a short one.
TEST (SafeFileWriter, ATextCutShortKeepsTheOldFileAndSaysSo)
{
    // textBytes is the size of the text, capBytes the largest file size FileSizeCap allows while
    // the write runs.
    struct Case
    {
        const char* name;
        int textBytes;
        int capBytes;
        const char* error;
    };

    // Expected whenever some bytes were taken before the write fell short; with a cap of 0 the
    // very first write is refused and the system's own message is passed on instead.
    const char* const diskFull = "Writing failed, the disk may be full.";

    // A write cut short says nothing more; one refused outright gives the system's text.
    const Case cases[] {
        { "small text, cut in its only buffer", 3000, 2990, diskFull },
        { "long text, cut in its last buffer", 40000, 39900, diskFull },
        { "long text, cut in an early buffer", 40000, 10000, diskFull },
        { "nothing fits", 3000, 0, "File too large" },
    };

    // Each row gets a fresh scratch folder and target, so nothing one row leaves can reach the
    // next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ScratchFolder temp;
        const auto target = temp.file ("Session.vlpr");
        ASSERT_TRUE (target.replaceWithText ("old content"));

        // textBytes - 1 letters and a newline make exactly textBytes bytes, so the size check at
        // the end compares against textBytes directly, for example 3000.
        const auto text = juce::String::repeatedString ("x", c.textBytes - 1) + "\n";
        juce::String error;
        bool written = true;

        {
            // The cap lives only in this block, so the retry below runs without it.
            const test::FileSizeCap cap (c.capBytes);
            written = writeFileSafely (target, text, error);
        }

        EXPECT_FALSE (written);
        EXPECT_EQ (error, c.error);
        // The old target survives and the folder holds only it, so the partial temporary file was
        // removed.
        EXPECT_EQ (target.loadFileAsString(), "old content");
        EXPECT_EQ (temp.entryNames(), juce::StringArray ("Session.vlpr"));

        // With the cap gone the same text writes whole, so the failure came from the cap and left
        // nothing that blocks the next save.
        ASSERT_TRUE (writeFileSafely (target, text, error)) << "with room again: " << error;
        EXPECT_EQ (target.getSize(), (juce::int64) c.textBytes);
    }
}

TEST (SafeFileWriter, AShortTemporaryFileIsNeverCommitted)
{
    // Whatever the stream was told, a temporary file shorter than what was written to it
    // (cut by something outside the stream) replaces nothing.
    test::ScratchFolder temp;
    const auto target = temp.file ("take.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Ten bytes go through the stream; the temporary file is then overwritten on disk with five
    // bytes, outside the writer.
    SafeFileWriter writer (target);
    writeThrough (writer, "0123456789");

    ASSERT_TRUE (writer.temporaryFile().replaceWithText ("01234"));
    // The file on disk is shorter than the ten bytes the stream accepted, so commit refuses it
    // with the disk-full message.
    EXPECT_FALSE (writer.commit());
    EXPECT_EQ (writer.error, "Writing failed, the disk may be full.");
    // commitAsNewFile refuses the short file too, returning failed and creating nothing under the
    // new name.
    EXPECT_EQ (writer.commitAsNewFile (temp.file ("other.wav")), SafeFileWriter::NewName::failed);
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_FALSE (temp.file ("other.wav").exists());
}
#endif

// A disk that stops taking writes holds the write where it waits; the target keeps its old
// text meanwhile. Once the disk answers, the write ends whole, unless its owner gave it up
// while it waited: then the target stays as it was and nothing is left beside it.
TEST (SafeFileWriter, AWriteHeldByTheDiskEndsWholeOrReplacesNothingWhenAbandoned)
{
    // Runs once waiting for the held write to finish and once giving it up while it is held.
    for (const bool abandon : { false, true })
    {
        SCOPED_TRACE (abandon ? "abandoned" : "waited for");
        test::ScratchFolder temp;
        const auto share = temp.file ("share");
        const auto target = share.getChildFile ("Film.vlpr");
        ASSERT_TRUE (share.createDirectory());
        ASSERT_TRUE (target.replaceWithText ("old"));

        test::SlowWrites disk (share);
        std::atomic<bool> givenUp { false };
        std::atomic<bool> done { false };
        bool ok = false;
        juce::String error;

        // The write runs on its own thread because it blocks inside the held write; its abandon
        // callback reads givenUp, which the test sets before releasing the disk.
        std::thread writer ([&]
        {
            ok = writeFileSafely (target, "new", error, LineEnds::lineFeed, [&givenUp] { return givenUp.load(); });
            done = true;
        });

        // Waits until the writer thread is held inside a write in share, so the checks that follow
        // see the save in progress.
        ASSERT_TRUE (disk.waitForAWaitingWrite (20000));

        // Elsewhere writes go on as usual.
        juce::String otherError;
        // This file lies outside share, so its write is not held.
        EXPECT_TRUE (writeFileSafely (temp.file ("local.txt"), "local", otherError)) << otherError;
        EXPECT_EQ (temp.file ("local.txt").loadFileAsString(), "local");

        EXPECT_FALSE (done.load());
        EXPECT_EQ (target.loadFileAsString(), "old");
        // Leaving out hidden files only the target is counted; counting them there are two, so the
        // temporary file exists beside the target during the save.
        EXPECT_EQ (share.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), 1);
        EXPECT_EQ (share.getNumberOfChildFiles (juce::File::findFiles), 2) << "the temporary file beside it";

        // Set before release so the callback gives its final answer as soon as the write resumes;
        // the join means ok and error are read only after the thread has finished writing them.
        givenUp = abandon;
        disk.release();
        writer.join();

        EXPECT_EQ (ok, ! abandon) << error;
        EXPECT_EQ (error, abandon ? juce::String ("The save was abandoned.") : juce::String());
        EXPECT_EQ (target.loadFileAsString(), abandon ? "old" : "new");
        // In both runs only the target remains, so the temporary file goes whether the write was
        // committed or abandoned.
        EXPECT_EQ (share.getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}
