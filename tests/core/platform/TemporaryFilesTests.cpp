/*
 * Tests how temporary file names carry their writer's identity (process id, process start, marks
 * of machine and boot) and how that identity decides whether a file is a leftover to delete.
 * temporaryFileFor builds a hidden name from the target's stem and extension;
 * temporaryFileWriterOf and temporaryFileNamePart parse it back and reject every other form.
 * isTemporaryFileWriterRunning, isLeftoverTemporaryFile and the leftover removers are checked
 * against this process, ended processes, other boots and other machines, with a file's age
 * deciding where identities cannot be compared. Further tests cover names that are not text, the
 * write check and concurrent name drawing.
 */
#include "core/platform/TemporaryFiles.h"

#include "core/audio/AudioFormats.h"
#include "core/model/PathGuards.h"
#include "core/model/Types.h"
#include "core/platform/SafeFileWriter.h"
#include "core/storage/ScratchFolder.h"
#include "support/EndedWriter.h"
#include "support/NamesThatAreNotText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

using namespace korvid;

namespace
{
    // Copies this process's identity but sets a fixed process id, a zero start time and fixed
    // marks of machine and boot, giving a writer that this process is not.
    TemporaryFileWriter otherMachineWriter()
    {
        auto writer = thisTemporaryFileWriter();
        writer.processId = 77;
        writer.processStart = 0;
        writer.machine = "0a1b2c3d4e5f6071";
        writer.boot = "8192a3b4c5d6e7f8";
        return writer;
    }

    /** This process, and one of its machine and boot that has ended, on fixed marks of
        machine and boot, so that nothing depends on what the test machine tells. */
    struct WritersOfOneBoot
    {
        TemporaryFileWriter self = thisTemporaryFileWriter();
        TemporaryFileWriter ended = test::endedTemporaryFileWriter();

        WritersOfOneBoot()
        {
            self.machine = ended.machine = "1111111111111111";
            self.boot = ended.boot = "2222222222222222";
        }
    };
}

TEST (TemporaryFiles, ANameCarriesItsWriterAndKeepsTheTargetsExtension)
{
    test::ScratchFolder temp;

    // Rows cover a name with one dot, two dots where only the last part counts as extension, "-w"
    // inside the stem and inside the extension, and no extension; each is built for a chosen
    // writer and must parse back to it.
    const struct
    {
        const char* target;
        TemporaryFileWriter writer;
        const char* starts;
        const char* extension;
    } cases[] {
        { "Delivery.vlpr", thisTemporaryFileWriter(), ".Delivery_temp", ".vlpr" },
        { "Strings.korvid.json", otherMachineWriter(), ".Strings.korvid_temp", ".json" },
        { "Mix-w2.wav", otherMachineWriter(), ".Mix-w2_temp", ".wav" },
        { "Mix.take-w2", otherMachineWriter(), ".Mix_temp", ".take-w2" },
        { "notes", thisTemporaryFileWriter(), ".notes_temp", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        const auto file = temporaryFileFor (temp.file (c.target), c.writer);

        EXPECT_EQ (file.getParentDirectory(), temp.folder);
        // Only the two ends are compared because the random part and the writer marks between them
        // differ from call to call.
        EXPECT_TRUE (file.getFileName().startsWith (c.starts)) << file.getFileName();
        EXPECT_TRUE (file.getFileName().endsWith (c.extension)) << file.getFileName();

        TemporaryFileWriter named;
        ASSERT_TRUE (temporaryFileWriterOf (file, named)) << file.getFileName();
        EXPECT_TRUE (named == c.writer);

        // The target's name comes back whole from a short one.
        juce::String namePart;
        // Starts true so the check below proves a whole name sets it false.
        bool mayBeCutShort = true;
        ASSERT_TRUE (temporaryFileNamePart (file, namePart, mayBeCutShort));
        EXPECT_EQ (namePart, temp.file (c.target).getFileNameWithoutExtension());
        EXPECT_FALSE (mayBeCutShort);
    }

    // However long the target's name, in whatever letters, the temporary name stays a name
    // the disk takes (255 bytes).
    const struct { juce::String letter; int count; } longNames[] {
        { "n", 230 },
        { juce::CharPointer_UTF8 ("\xc3\xa9"), 120 },           // two bytes each
        { juce::CharPointer_UTF8 ("\xe6\x9b\xb2"), 80 },        // three bytes each
    };

    // 230 one-byte letters, 120 two-byte ones and 80 three-byte ones make stems of 230, 240 and
    // 240 bytes; adding the dot, the marks and ".wav" would pass 255, so the stem must be
    // shortened while the file stays creatable.
    for (const auto& [letter, count] : longNames)
    {
        const auto target = temp.file (juce::String::repeatedString (letter, count) + ".wav");
        const auto longName = temporaryFileFor (target);
        SCOPED_TRACE (longName.getFileName());

        EXPECT_LE ((int) longName.getFileName().getNumBytesAsUTF8(), 255);
        EXPECT_TRUE (longName.getFileName().startsWith ("." + letter));
        EXPECT_TRUE (longName.create().wasOk());

        TemporaryFileWriter named;
        EXPECT_TRUE (temporaryFileWriterOf (longName, named));

        // Cut short, and said to be.
        juce::String namePart;
        // Starts false so the check below proves a shortened name sets it true; the part returned
        // is then a strict prefix of the real stem.
        bool mayBeCutShort = false;
        ASSERT_TRUE (temporaryFileNamePart (longName, namePart, mayBeCutShort));
        EXPECT_TRUE (mayBeCutShort);
        EXPECT_LT (namePart.length(), target.getFileNameWithoutExtension().length());
        EXPECT_TRUE (target.getFileNameWithoutExtension().startsWith (namePart));
    }
}

TEST (TemporaryFiles, OtherNamesNameNoWriter)
{
    // Each name breaks the parsed form somewhere: no leading dot, no "_temp" or no writer part, a
    // non-hex random part, a process id with a letter or none, a mark one digit short or long, a
    // separator other than "b", capital hex, a suffix after the extension, or no extension at all.
    // Both parsers must reject every one.
    for (const auto* name : { ".DS_Store", "Bass.wav", ".Bass_temp3fa9c01e.wav", "Bass_temp3fa9c01e-w12s34m0a1b2c3d.wav",
                              ".Bass_temp3fa9c01e-w12s34m0a1b2c3.wav", ".Bass_temp3fa9c01e-w12s34m0a1b2c3dx.wav",
                              ".Bass_tempxyz-w12s34m0a1b2c3d.wav", ".Bass-w12s34m0a1b2c3d.wav", ".Bass_temp3f-w1x2s3m0a1b2c3d.wav",
                              ".Bass_temp3f-ws34m0a1b2c3d.wav",
                              // the present form: 16 digits of machine, "b", 16 digits of boot
                              ".Bass_temp3f-w12s34m0a1b2c3d4e5f6071b8192a3b4c5d6e7f.wav",
                              ".Bass_temp3f-w12s34m0a1b2c3d4e5f607b8192a3b4c5d6e7f8.wav",
                              ".Bass_temp3f-w12s34m0a1b2c3d4e5f6071x8192a3b4c5d6e7f8.wav",
                              ".Bass_temp3f-w12s34m0A1B2C3D4E5F6071b8192a3b4c5d6e7f8.wav",
                              ".Bass_temp3f-w12s34m0a1b2c3d4e5f6071b8192a3b4c5d6e7f8.wav.bak",
                              ".Bass_temp3f-w12s34m0a1b2c3d4e5f6071b",
                              ".velvane-rename.tmp" })
    {
        TemporaryFileWriter writer;
        EXPECT_FALSE (temporaryFileWriterOf (juce::File ("/tmp").getChildFile (name), writer)) << name;

        juce::String namePart;
        bool mayBeCutShort = false;
        EXPECT_FALSE (temporaryFileNamePart (juce::File ("/tmp").getChildFile (name), namePart, mayBeCutShort)) << name;
    }
}

#if JUCE_LINUX
TEST (TemporaryFiles, ThisWriterIsMarkedWithAHashOfItsMachineAndBoot)
{
    // The raw identities are read only to prove none of them shows in the marks; where either file
    // is missing or empty the test is skipped.
    const auto machineId = juce::File ("/etc/machine-id").loadFileAsString().trim();
    const auto bootId = juce::File ("/proc/sys/kernel/random/boot_id").loadFileAsString().trim();

    if (machineId.isEmpty() || bootId.isEmpty())
        GTEST_SKIP() << "this machine does not tell its identity";

    const auto& self = thisTemporaryFileWriter();
    const auto zeros = juce::String::repeatedString ("0", 16);

    // Each mark must be 16 lowercase hex digits and not all zeros, the value the other tests use
    // for an identity that is not known.
    for (const auto& mark : { self.machine, self.boot })
    {
        EXPECT_EQ (mark.length(), 16) << mark;
        EXPECT_TRUE (mark.containsOnly ("0123456789abcdef")) << mark;
        EXPECT_NE (mark, zeros);
        // The machine id is confidential: none of it shows in names others can see.
        EXPECT_FALSE (machineId.contains (mark) || bootId.removeCharacters ("-").contains (mark)) << mark;
    }

    EXPECT_NE (self.machine, self.boot);
    EXPECT_EQ (self.processId, (juce::int64) getpid());
    // A real process has a positive start time, unlike the zero given to the fixed writer above.
    EXPECT_GT (self.processStart, 0);
}

// Every row is a leftover name in one shared delivery folder, with its fate when this
// machine knows its identity and when it does not (then only the day counts).
TEST (TemporaryFiles, ALeftoverGoesOnlyWhenItsWriterIsSurelyGone)
{
    test::ScratchFolder temp;
    const auto target = temp.file ("PRJ_Intro_01_Drums.wav");

    // Because self and ended share fixed marks, every row's outcome holds on any test machine.
    const WritersOfOneBoot writers;
    const auto& self = writers.self;
    const auto& ended = writers.ended;

    // Zero marks stand for a machine that cannot tell its identity; then only a file's age
    // decides, which is what each row's last column records.
    auto unknownSelf = self;
    unknownSelf.machine = juce::String::repeatedString ("0", 16);
    unknownSelf.boot = unknownSelf.machine;

    auto earlierProcess = self;   // an earlier process that had this id
    // Same process id, another start time: the id now belongs to a later process, so the one that
    // wrote the name is gone.
    earlierProcess.processStart += 1;

    // Same machine, another boot: that boot's process ids cannot be looked up, so such a file goes
    // only once it is over a day old.
    auto otherBoot = ended;
    otherBoot.boot = "3333333333333333";

    // Another machine of the same host name: the process id means nothing here.
    auto otherMachine = ended;
    otherMachine.machine = "4444444444444444";
    otherMachine.boot = "5555555555555555";

    // The previous version marked the machine with 32 bits of a hash of the host name, so a
    // machine with this host name wrote exactly this mark.
    const auto previousMark = juce::String::toHexString ((juce::uint32) (juce::uint64) (
                                  juce::SystemStats::getComputerName() + "|"
                                  + juce::File ("/proc/self/ns/pid").getNativeLinkedTarget()).hashCode64())
                                  .paddedLeft ('0', 8);
    // Uses ended's process id and start but an eight-digit mark (the low 32 bits of a hash of the
    // host name, a bar and the pid namespace link) in place of the machine and boot marks; such a
    // name is kept under a day and removed after one, whatever its process id.
    const auto previousName = [&] (const char* random)
    {
        return ".PRJ_Intro_01_Drums_temp" + juce::String (random) + "-w" + juce::String (ended.processId) + "s"
             + juce::String (ended.processStart) + "m" + previousMark + ".wav";
    };

    const auto nameFor = [&] (const juce::File& file, const TemporaryFileWriter& writer)
    {
        return temporaryFileFor (file, writer).getFileName();
    };

    // 23 hours is under a day and 25 over it, leaving an hour either side so the run's own timing
    // cannot tip a row.
    const auto justNow = juce::RelativeTime();
    const auto almostADay = juce::RelativeTime::hours (23);
    const auto overADay = juce::RelativeTime::hours (25);

    // Names with an extension never written, a suffix such as ".bak", or any form other than a
    // marked temporary name stay at every age and with either identity.
    const struct
    {
        const char* what;
        juce::String name;
        juce::RelativeTime age;
        bool removed;
        bool removedWhenUnknown;
    } cases[] {
        { "this machine and boot, process ended", nameFor (target, ended), justNow, true, false },
        { "this machine and boot, id taken by a later process", nameFor (target, earlierProcess), justNow, true, false },
        { "this machine and boot, extension in capitals", nameFor (temp.file ("Mix.WAV"), ended), justNow, true, false },
        { "this machine, another boot", nameFor (target, otherBoot), almostADay, false, false },
        { "this machine, another boot, a day old", nameFor (target, otherBoot), overADay, true, true },
        { "another machine of this host name", nameFor (target, otherMachine), almostADay, false, false },
        { "another machine, a day old", nameFor (target, otherMachine), overADay, true, true },
        { "a live writer", nameFor (target, self), justNow, false, false },
        { "a live writer of this machine, untouched for a day", nameFor (temp.file ("Slow.vlpr"), self), overADay, false, true },
        { "previous version, this host name", previousName ("3fa9c01e"), almostADay, false, false },
        { "previous version, a day old", previousName ("3fa9c01f"), overADay, true, true },
        { "renamed by the user", nameFor (target, ended) + ".bak", overADay, false, false },
        { "an extension never written", nameFor (temp.file ("Take.mp3"), ended), overADay, false, false },
        { "the user's own report name", nameFor (temp.file ("notes.log"), ended), overADay, false, false },
        { "a write check, process ended", nameFor (temp.file ("velvane-write-check"), ended), justNow, true, false },
        { "a write check of another machine", nameFor (temp.file ("velvane-write-check"), otherMachine), almostADay, false, false },
        { "previous version's write check", ".velvane-write-check-" + juce::String::repeatedString ("ab", 16), almostADay, false, false },
        { "previous version's write check, a day old", ".velvane-write-check-" + juce::String::repeatedString ("cd", 16), overADay, true, true },
        { "a file moved aside for a rename", ".velvane-rename.tmp", overADay, false, false },
        { "the framework's temporary name", ".PRJ_Intro_01_Drums_temp3fa9c01e.wav", overADay, false, false },
        { "a hidden file", ".DS_Store", overADay, false, false },
        { "a delivered file", "PRJ_Intro_01_Drums.wav", overADay, false, false },
    };

    // One moment for all rows, so each age is an exact offset from the same time.
    const auto now = juce::Time::getCurrentTime();

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithText ("x")) << c.what;
        ASSERT_TRUE (file.setLastModificationTime (now - c.age)) << c.what;
    }

    juce::StringArray kept;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + ": " + c.name);
        const auto file = temp.file (c.name);
        // Each file is judged with both identities before anything is removed, since removing
        // files would change what the later calls see.
        EXPECT_EQ (isLeftoverTemporaryFile (file, self), c.removed);
        EXPECT_EQ (isLeftoverTemporaryFile (file, unknownSelf), c.removedWhenUnknown);

        if (! c.removed)
            kept.add (c.name);
    }

    // The count returned is the number of files deleted, and the remaining names must be exactly
    // the rows not removed with self.
    EXPECT_EQ (removeLeftoverTemporaryFiles (temp.folder, self), (int) std::size (cases) - kept.size());
    kept.sort (false);
    EXPECT_EQ (temp.entryNames(), kept);
}

#if ! JUCE_WINDOWS
// A name that is not text can be no leftover of this program's: it stays, and so does
// everything else but the leftover beside it.
TEST (TemporaryFiles, LeftoversGoFromAFolderHoldingNamesThatAreNotText)
{
    test::ScratchFolder temp;
    const WritersOfOneBoot writers;
    const auto& self = writers.self;
    const auto& ended = writers.ended;
    const auto leftover = temporaryFileFor (temp.file ("Take.wav"), ended);
    ASSERT_TRUE (leftover.replaceWithText ("x"));
    juce::StringArray kept;

    for (const auto& name : test::bytesThatAreNotText())
    {
        // A leftover's very name with the bytes in it, and a take of such a name.
        const auto like = "." + name.bytes + leftover.getFileName().substring (1).toStdString();
        // The bytes sit right after the leading dot of the leftover's own name, so the name would
        // match the leftover form but for them.
        ASSERT_TRUE (test::writeToDiskName (temp.folder, like, "x"));
        ASSERT_TRUE (test::writeToDiskName (temp.folder, "Take " + name.bytes + ".wav", "x"));
        // kept holds each such name as the listing shows it, with the shown form in place of the
        // bytes.
        kept.add ("." + juce::String (name.shown) + leftover.getFileName().substring (1));
        kept.add ("Take " + juce::String (name.shown) + ".wav");
    }

    // Exactly one file goes, the real leftover; names that are not text stop neither the scan nor
    // the removal.
    EXPECT_EQ (removeLeftoverTemporaryFiles (temp.folder, self), 1);
    kept.sort (false);
    EXPECT_EQ (temp.entryNames(), kept);
}
#endif

TEST (TemporaryFiles, WritersOfThisMachineAreLookedUpAndOthersCountAsRunning)
{
    auto ended = test::endedTemporaryFileWriter();
    auto earlierProcess = thisTemporaryFileWriter();
    earlierProcess.processStart += 1;

    auto otherBoot = ended;
    // Only the first digit of ended's boot mark changes, to "4" if it was "3" and to "3"
    // otherwise, so otherBoot always names another boot of the same machine.
    otherBoot.boot = otherBoot.boot.replaceSection (0, 1, otherBoot.boot.startsWith ("3") ? "4" : "3");

    const auto zeros = juce::String::repeatedString ("0", 16);
    auto unknownSelf = thisTemporaryFileWriter();
    unknownSelf.machine = zeros;
    unknownSelf.boot = zeros;
    auto endedOfUnknown = ended;
    endedOfUnknown.machine = zeros;
    endedOfUnknown.boot = zeros;

    // The ended and earlier-process checks need this machine's identity; where either mark is all
    // zeros they are skipped, since writers then count as running.
    if (thisTemporaryFileWriter().machine != zeros && thisTemporaryFileWriter().boot != zeros)
    {
        EXPECT_FALSE (isTemporaryFileWriterRunning (ended));
        EXPECT_FALSE (isTemporaryFileWriterRunning (earlierProcess));
    }

    EXPECT_TRUE (isTemporaryFileWriterRunning (thisTemporaryFileWriter()));
    // A process id of another boot or another machine cannot be looked up here, so such writers
    // count as running and their files stay.
    EXPECT_TRUE (isTemporaryFileWriterRunning (otherBoot)) << "a process id of another boot names nothing here";
    EXPECT_TRUE (isTemporaryFileWriterRunning (otherMachineWriter()));
    // The two-argument form compares against unknownSelf instead of this process; zero marks on
    // both sides are not taken as the same machine.
    EXPECT_TRUE (isTemporaryFileWriterRunning (endedOfUnknown, unknownSelf)) << "an unknown machine is no machine to compare";
}

TEST (TemporaryFiles, AFileBeingWrittenThroughTheSafeWriterStays)
{
    test::ScratchFolder temp;
    const auto leftover = temporaryFileFor (temp.file ("Bass.wav"), test::endedTemporaryFileWriter());
    ASSERT_TRUE (leftover.replaceWithText ("x"));

    // inProgress holds an open stream with flushed bytes, so its temporary file is on disk and
    // names this process as its writer.
    SafeFileWriter inProgress (temp.file ("Mix.wav"));
    auto stream = inProgress.createOutputStream();
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (stream->write ("partial", 7));
    stream->flush();

    // With this boot known only the ended writer's file goes; with an unknown boot nothing goes,
    // as both files are fresh. inProgress's file stays either way.
    const auto known = thisTemporaryFileWriter().boot != juce::String::repeatedString ("0", 16);
    EXPECT_EQ (removeLeftoverTemporaryFiles (temp.folder), known ? 1 : 0);
    EXPECT_EQ (leftover.exists(), ! known);
    EXPECT_TRUE (inProgress.temporaryFile().existsAsFile());
}
#endif

TEST (TemporaryFiles, TheWriteCheckLeavesNothingAndIsMarkedLikeEveryTemporaryFile)
{
    test::ScratchFolder temp;

    // The write check's probe name carries this process as writer like any other temporary name.
    const auto probe = writeCheckFileIn (temp.folder);
    TemporaryFileWriter named;
    ASSERT_TRUE (temporaryFileWriterOf (probe, named)) << probe.getFileName();
    EXPECT_TRUE (named == thisTemporaryFileWriter());
    EXPECT_TRUE (probe.getFileName().startsWith (".velvane-write-check_temp")) << probe.getFileName();

    juce::String error;
    // checkOutputFolder succeeds on a writable folder and removes whatever it wrote, so the folder
    // stays empty.
    EXPECT_TRUE (checkOutputFolder (temp.folder, error)) << error;
    EXPECT_TRUE (temp.entryNames().isEmpty()) << temp.entryNames().joinIntoString (", ");
}

TEST (TemporaryFiles, EveryExtensionVelvaneWritesIsListed)
{
    const auto& listed = extensionsVelvaneWrites();

    // Codec extensions, every extension the import wildcard names and each fixed document
    // extension must be listed; the leftover test keeps files with an extension not written, such
    // as .mp3, at any age.
    for (const auto codec : { Codec::wav, Codec::aiff, Codec::flac })
        EXPECT_TRUE (listed.contains (codecExtension (codec))) << codecExtension (codec);

    // A split take's parts keep its extension, which is any the import takes.
    for (const auto& pattern : juce::StringArray::fromTokens (audioFileWildcard(), ";", {}))
        EXPECT_TRUE (listed.contains (pattern.fromFirstOccurrenceOf ("*", false, false))) << pattern;

    for (const auto* extension : { ".vlpr", ".json", ".html", ".txt", ".settings" })
        EXPECT_TRUE (listed.contains (extension)) << extension;
}

// Render workers draw names for the same folder at once: each from its own source.
TEST (TemporaryFiles, ThreadsDrawingNamesAtOnceGetDistinctNames)
{
    // The folder does not exist; only names are drawn here, and nothing is created.
    const auto target = juce::File ("/tmp").getChildFile ("velvane-no-such-folder").getChildFile ("Mix.wav");
    constexpr int threads = 16;
    constexpr int namesEach = 500;

    std::vector<juce::StringArray> drawn ((size_t) threads);
    std::atomic<bool> go { false };
    std::vector<std::thread> workers;

    // Each thread fills its own list, so the lists need no lock; all spin on go so they draw at
    // the same moment.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            while (! go.load())
                std::this_thread::yield();

            for (int i = 0; i < namesEach; ++i)
                drawn[(size_t) t].add (temporaryFileFor (target).getFileName());
        });

    go = true;

    for (auto& worker : workers)
        worker.join();

    std::set<juce::String> names;

    for (const auto& list : drawn)
        for (const auto& name : list)
            names.insert (name);

    // 16 threads drawing 500 names each give 8000 names, and the set must hold all 8000, so no
    // draw, in one thread or across threads, repeated a name.
    EXPECT_EQ ((int) names.size(), threads * namesEach);
}

#if ! JUCE_WINDOWS
// After a save of one file, only what earlier saves of that same file left when their process
// ended goes: a save still running elsewhere keeps its file, and so does every other file.
TEST (TemporaryFiles, TheLeftoversOfOneTargetGoAndNothingElse)
{
    test::ScratchFolder temp;
    const WritersOfOneBoot writers;
    const auto& self = writers.self;
    const auto& ended = writers.ended;

    const auto target = temp.file ("Film.vlpr");
    // 30 repeats of "Score " and "Final" make a 185-character stem, long enough that its temporary
    // name is shortened.
    const auto longTarget = temp.file (juce::String::repeatedString ("Score ", 30) + "Final.vlpr");

    const struct
    {
        const char* what;
        juce::File file;
        bool removed;
    } cases[] {
        { "the target's, its writer gone", temporaryFileFor (target, ended), true },
        { "the target's, its extension in capitals", temporaryFileFor (temp.file ("Film.VLPR"), ended), true },
        { "the target's, its writer still running", temporaryFileFor (target, self), false },
        { "another file's", temporaryFileFor (temp.file ("Film 2.vlpr"), ended), false },
        { "a file of the same name and another extension", temporaryFileFor (temp.file ("Film.txt"), ended), false },
        { "a long name's, cut short", temporaryFileFor (longTarget, ended), false },
        { "the target itself", target, false },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (c.file.replaceWithText ("x")) << c.what;

    // Two go: the ended writer's files for Film.vlpr in either case of extension. A running
    // writer's file, another stem's, another extension's, the long target's and the target itself
    // stay.
    EXPECT_EQ (removeLeftoverTemporaryFilesOf (target, self), 2);

    for (const auto& c : cases)
        EXPECT_EQ (c.file.exists(), ! c.removed) << c.what;

    // The cut name is its target's too.
    EXPECT_EQ (removeLeftoverTemporaryFilesOf (longTarget, self), 1);
    // The shortened name goes once the call names its own target, whose stem begins with the
    // shortened part.
    EXPECT_FALSE (cases[5].file.exists());
}
#endif
