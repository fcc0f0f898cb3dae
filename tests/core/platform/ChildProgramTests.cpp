#include "core/platform/ChildProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace korvid;

namespace
{
    // Polls as the message thread does, until the program has ended or the time is up.
    bool pollUntilEnded (ChildProgram& program, int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! program.poll())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    class ChildProgramTests : public ::testing::Test
    {
    protected:
        void TearDown() override   { folder.deleteRecursively(); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-child-program-" + juce::Uuid().toString());
    };
} // namespace

// What a program prints is kept as the bytes it was, whatever they are, and however much.
TEST_F (ChildProgramTests, KeepsWhatTheProgramPrintsAsBytes)
{
    const struct
    {
        const char* label;
        std::vector<std::string> arguments;
        std::string printed;
        int status;
    } cases[] = {
        { "a name that is not text", { "printf", "/a/Horn \\351 01.wav\\n/a/Strings \\300\\200.wav\\n" },
          "/a/Horn \xE9 01.wav\n/a/Strings \xC0\x80.wav\n", 0 },
        { "nothing, and a status", { "sh", "-c", "exit 3" }, "", 3 },
        { "its input is empty", { "cat" }, "", 0 },
        { "more than a pipe holds", { "head", "-c", "300000", "/dev/zero" }, std::string (300000, '\0'), 0 },
    };

    for (const auto& c : cases)
    {
        ChildProgram program;
        ASSERT_TRUE (program.start (c.arguments)) << c.label;
        ASSERT_TRUE (pollUntilEnded (program)) << c.label;
        EXPECT_EQ (program.output(), c.printed) << c.label;
        EXPECT_EQ (program.exitStatus(), c.status) << c.label;
    }
}

TEST_F (ChildProgramTests, GetsTheEnvironmentWithTheChangesAndTheWorkingDirectoryAsItIs)
{
    const auto before = juce::File::getCurrentWorkingDirectory();
    setenv ("VELVANE_CHILD_KEPT", "kept", 1);
    setenv ("WINDOWID", "1", 1);

    ChildProgram program;
    ASSERT_TRUE (program.start ({ "sh", "-c", "printf '%s %s %s' \"$WINDOWID\" \"$VELVANE_CHILD_KEPT\" \"$(pwd)\"" },
                                { "WINDOWID=4194311" }));
    ASSERT_TRUE (pollUntilEnded (program));
    unsetenv ("VELVANE_CHILD_KEPT");
    unsetenv ("WINDOWID");

    EXPECT_EQ (program.output(), "4194311 kept " + before.getFullPathName().toStdString());
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), before);
}

// A file this process holds open for writing is not held by the program too.
TEST_F (ChildProgramTests, InheritsOnlyItsOwnStreams)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto held = folder.getChildFile ("Cue_01_Drums.wav.part");
    const int heldFile = ::open (held.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE (heldFile, 0);

    ChildProgram program;
    const bool started = program.start ({ "ls", "-l", "/proc/self/fd" });
    ::close (heldFile);
    ASSERT_TRUE (started);
    ASSERT_TRUE (pollUntilEnded (program));
    EXPECT_EQ (program.output().find (held.getFileName().toStdString()), std::string::npos) << program.output();
}

TEST_F (ChildProgramTests, AProgramThatIsNotThereIsNotStarted)
{
    ChildProgram program;
    EXPECT_FALSE (program.start ({ "velvane-no-such-program" }));
    EXPECT_FALSE (program.isStarted());
    EXPECT_TRUE (program.poll());
}

// Ending one that would run for ever takes a moment, also when it will not go when asked,
// and leaves no process behind.
TEST_F (ChildProgramTests, EndingStopsAProgramThatStillRuns)
{
    ASSERT_TRUE (folder.createDirectory());

    for (const auto* script : { "echo $$ > \"$0\"; exec sleep 30",
                                "echo $$ > \"$0\"; trap '' TERM; while :; do sleep 0.05; done" })
    {
        const auto pidFile = folder.getChildFile ("pid");
        pidFile.deleteFile();

        ChildProgram program;
        ASSERT_TRUE (program.start ({ "sh", "-c", script, pidFile.getFullPathName().toStdString() }));

        for (int i = 0; i < 1000 && pidFile.loadFileAsString().trim().getIntValue() <= 0; ++i)
            juce::Thread::sleep (5);

        const auto pid = (pid_t) pidFile.loadFileAsString().trim().getIntValue();
        ASSERT_GT (pid, 0) << script;
        EXPECT_FALSE (program.poll()) << script;

        const auto started = std::chrono::steady_clock::now();
        program.end();
        // Ended by force when it ignores the request, never waited for; the bound only catches a hang.
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (20)) << script;
        EXPECT_TRUE (program.poll()) << script;
        EXPECT_EQ (::kill (pid, 0), -1) << script;
        EXPECT_EQ (errno, ESRCH) << script;
    }
}
