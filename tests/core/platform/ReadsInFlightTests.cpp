#include "core/platform/ReadsInFlight.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace korvid;

namespace
{
using Clock = std::chrono::steady_clock;

// Generous: only a failure ever waits this long.
constexpr int patienceMs = 60000;

/** A call for a file made on a thread of its own, held there until the test answers it, as a
    disk that does not answer holds a read. */
class HeldCall
{
public:
    explicit HeldCall (const juce::File& file, std::shared_ptr<const PatientWork> work = {})
        : thread ([this, file, work]
          {
              id = juce::Thread::getCurrentThreadId();
              const PatientReads reads (work);
              const ReadOfFile call (file);
              wentOn = call.mayGoOn();

              {
                  // A call this thread makes inside its own never waits behind it.
                  const ReadOfFile inside (file);
                  insideWentOn = inside.mayGoOn();
              }

              made.signal();
              answer.wait (-1);
          })
    {
        made.wait (-1);
    }

    ~HeldCall()
    {
        answer.signal();
        thread.join();
    }

    void answerIt()   { answer.signal(); }

    std::atomic<juce::Thread::ThreadID> id { nullptr };
    std::atomic<bool> wentOn { false }, insideWentOn { false };

private:
    juce::WaitableEvent made { true }, answer { true };
    std::thread thread;
};

/** A call made on a thread of its own that returns at once once it may: when it went on or
    was refused, and how long it waited. */
class QueuedCall
{
public:
    explicit QueuedCall (const juce::File& file, std::shared_ptr<const PatientWork> work = {})
        : started (Clock::now()),
          thread ([this, file, work]
          {
              const PatientReads reads (work);
              const ReadOfFile call (file);
              wentOn = call.mayGoOn();
              waitedMs = (int) std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - started).count();
              done.signal();
          })
    {
    }

    ~QueuedCall()   { thread.join(); }

    bool finished (int timeoutMs)   { return done.wait (timeoutMs); }

    const Clock::time_point started;
    std::atomic<bool> wentOn { false };
    std::atomic<int> waitedMs { -1 };

private:
    juce::WaitableEvent done { true };
    std::thread thread;
};

bool waitFor (const std::function<bool()>& condition)   { return test::waitUntil (condition, patienceMs); }

juce::File aFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velvane-reads-in-flight")
                                                                        .getChildFile (name);
}
} // namespace

// Two threads reading one file take turns: the later call waits behind the earlier one and
// goes on once it is answered; a call for another file, or one this same thread makes inside
// its own, never waits.
TEST (ReadsInFlight, ACallForAFileAnotherThreadIsReadingWaitsItsTurnAndGoesOnOnceItIsAnswered)
{
    const auto file = aFile ("take.wav"), other = aFile ("other.wav");
    auto held = std::make_unique<HeldCall> (file);
    ASSERT_TRUE (held->wentOn);
    EXPECT_TRUE (held->insideWentOn);

    QueuedCall behind (file);
    QueuedCall elsewhere (other);
    ASSERT_TRUE (elsewhere.finished (patienceMs));
    EXPECT_TRUE (elsewhere.wentOn) << "a call for another file went on at once";

    // Still waiting while the earlier call is under way and well within the limit.
    EXPECT_FALSE (behind.finished (200));
    EXPECT_FALSE (isReadUnanswered (file));

    held->answerIt();
    ASSERT_TRUE (behind.finished (patienceMs));
    EXPECT_TRUE (behind.wentOn);
    EXPECT_LT (behind.waitedMs.load(), unansweredReadMs);
    held.reset();
}

// A call that has gone unanswered past the limit is named, by file and by thread, and only
// then; every call for its file is refused from that moment, those waiting behind it and new
// ones at once, while other files are read as usual. Once it is answered, the file is read
// again.
TEST (ReadsInFlight, ACallUnansweredPastTheLimitIsNamedAndTheCallsForItsFileAreRefused)
{
    const auto file = aFile ("take.wav"), other = aFile ("other.wav");
    const auto before = Clock::now();
    auto held = std::make_unique<HeldCall> (file);
    QueuedCall behind (file);

    EXPECT_FALSE (isReadUnanswered (file));
    EXPECT_EQ (unansweredFileOfThread (held->id), juce::File());

    ASSERT_TRUE (waitFor ([&] { return isReadUnanswered (file); }));
    EXPECT_GE (Clock::now() - before, std::chrono::milliseconds (unansweredReadMs)) << "named before the limit";
    EXPECT_EQ (unansweredFileOfThread (held->id), file);
    EXPECT_EQ (unansweredFileOfThread (juce::Thread::getCurrentThreadId()), juce::File());
    EXPECT_EQ (firstUnansweredFile ({ other, file }), file);
    EXPECT_EQ (firstUnansweredFile ({ other }), juce::File());
    EXPECT_FALSE (isReadUnanswered (other));

    ASSERT_TRUE (behind.finished (patienceMs));
    EXPECT_FALSE (behind.wentOn) << "a call queued behind one that does not answer is refused";

    const auto asked = Clock::now();

    {
        const ReadOfFile again (file);
        EXPECT_FALSE (again.mayGoOn());
    }

    EXPECT_LT (Clock::now() - asked, std::chrono::milliseconds (unansweredReadMs)) << "refused at once";

    {
        const ReadOfFile another (other);
        EXPECT_TRUE (another.mayGoOn());
    }

    EXPECT_EQ (diskDoesNotAnswerSentence (file), "The disk holding 'take.wav' does not answer; try again once it does.");

    held->answerIt();
    held.reset();
    EXPECT_FALSE (isReadUnanswered (file));
    EXPECT_EQ (firstUnansweredFile ({ other, file }), juce::File());

    const ReadOfFile afterwards (file);
    EXPECT_TRUE (afterwards.mayGoOn());
}

// Work the composer started (a delivery, an import) reads on however long another thread's
// read of the file waits: queued behind one unanswered past the limit, it is not refused, it
// names the file it waits on, and it goes on once that one is answered. Only a cancel makes it
// give up. Its own call unanswered past the limit is named the same way.
TEST (ReadsInFlight, PatientWorkWaitsForTheDiskAndGivesUpOnlyOnceCancelled)
{
    const auto file = aFile ("take.wav"), own = aFile ("own.wav");
    auto held = std::make_unique<HeldCall> (file);

    const auto work = std::make_shared<PatientWork>();
    std::atomic<bool> cancel { false };
    const auto cancellable = std::make_shared<PatientWork> ([&cancel] { return cancel.load(); });
    QueuedCall patient (file, work);
    QueuedCall cancelled (file, cancellable);

    ASSERT_TRUE (waitFor ([&] { return isReadUnanswered (file); }));

    {
        const ReadOfFile quick (file);
        EXPECT_FALSE (quick.mayGoOn()) << "a quick read is still refused at once";
    }

    ASSERT_TRUE (waitFor ([&] { return work->fileWaitedOn() == file; }));
    EXPECT_EQ (cancellable->fileWaitedOn(), file);
    EXPECT_EQ (waitingForDiskSentence (file), "Waiting for the disk holding 'take.wav' to answer.");

    cancel = true;
    ASSERT_TRUE (cancelled.finished (patienceMs));
    EXPECT_FALSE (cancelled.wentOn) << "a cancelled one gives up";
    EXPECT_FALSE (patient.finished (0)) << "the other still waits";

    held->answerIt();
    ASSERT_TRUE (patient.finished (patienceMs));
    EXPECT_TRUE (patient.wentOn);
    EXPECT_EQ (work->fileWaitedOn(), juce::File());
    held.reset();

    // A patient read whose own call the disk leaves unanswered says so too; a thread's work
    // is its own, and goes with the scope that gave it.
    auto heldOwn = std::make_unique<HeldCall> (own, work);
    EXPECT_EQ (currentPatientWork(), nullptr);
    ASSERT_TRUE (waitFor ([&] { return work->fileWaitedOn() == own; }));
    heldOwn->answerIt();
    heldOwn.reset();
    EXPECT_EQ (work->fileWaitedOn(), juce::File());

    {
        const PatientReads outer (work);
        EXPECT_EQ (currentPatientWork(), work);

        {
            const PatientReads inner (nullptr);
            EXPECT_EQ (currentPatientWork(), nullptr);
        }

        EXPECT_EQ (currentPatientWork(), work);
    }

    EXPECT_EQ (currentPatientWork(), nullptr);
}
