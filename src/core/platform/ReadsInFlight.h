#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace korvid
{

/** How long a call to the disk may go unanswered before the disk counts as one that does not
    answer. Until then a read is only slow, and work that is merely finishing never counts as
    waiting, however much of it there is. */
inline constexpr int unansweredReadMs = 3000;

/** One call that may wait on the disk for a file (an open, a read, a look at its size), for as
    long as this lives, on the thread that made it. Every read of audio goes through one, so
    what waits on the disk is known by file and by thread without touching the disk again.

    A call for a file that a call of another thread is still making queues behind it instead of
    waiting on the same disk as well: it goes on once that one has been answered, and is
    refused (`mayGoOn` false; make no call) once that one has gone unanswered past the limit,
    unless it is a call of patient work (PatientReads): that waits for the one ahead however
    long it takes, and is refused only once its work was cancelled. */
class PatientWork;

class ReadOfFile
{
public:
    explicit ReadOfFile (const juce::File& file);
    ~ReadOfFile();

    bool mayGoOn() const noexcept   { return allowed; }

private:
    juce::uint64 ticket = 0;
    bool allowed = false;
    std::shared_ptr<const PatientWork> work;   // kept while its call is listed

    JUCE_DECLARE_NON_COPYABLE (ReadOfFile)
};

/** Work the composer started and may cancel (a delivery's render, an import, a project's open
    and its scan, a split). Its reads wait for their disk as long as it takes: one queued behind
    another thread's read of the same file waits for that one to be answered however long it
    waits, instead of being refused, and gives up only once the work is cancelled. The quick
    refusal stays for what the composer clicks and can click again (auditions, waveforms,
    spectrograms). One is shared by every thread of a piece of work (PatientReads). */
class PatientWork
{
public:
    /** `cancelled` (may be empty) is asked, on the reading thread and under no lock of the
        watch, while a read of this work queues. */
    explicit PatientWork (std::function<bool()> cancelled = {});

    bool isCancelled() const;

    /** The file a read of this work has waited on past the limit: its own call to the disk,
        or the call of another thread it queues behind; none while none has. Touches no disk:
        the message thread may ask, to say what the work waits on. */
    juce::File fileWaitedOn() const;

private:
    std::function<bool()> cancelTest;

    JUCE_DECLARE_NON_COPYABLE (PatientWork)
};

/** Makes the reads of the calling thread reads of `work` while this lives (none: quick reads
    again); the thread's earlier work comes back after it. */
class PatientReads
{
public:
    explicit PatientReads (std::shared_ptr<const PatientWork> work);
    ~PatientReads();

private:
    std::shared_ptr<const PatientWork> previous;

    JUCE_DECLARE_NON_COPYABLE (PatientReads)
};

/** Lets the quick reads of the calling thread give up, while this lives, once `cancelled`
    (asked on that thread, under no lock of the watch) says their work is stale: one queued
    behind another thread's call for its file is refused then (`mayGoOn` false), instead of
    waiting on a call that is not its own. Worker threads run every job under one. */
class QuickReadsGiveUpWhen
{
public:
    explicit QuickReadsGiveUpWhen (std::function<bool()> cancelled);
    ~QuickReadsGiveUpWhen();

private:
    std::function<bool()> test;
    const std::function<bool()>* previous;

    JUCE_DECLARE_NON_COPYABLE (QuickReadsGiveUpWhen)
};

/** The work the calling thread's reads belong to now; null while they are quick reads. Work
    handed on to another thread takes it along, so that it reads as its giver does. */
std::shared_ptr<const PatientWork> currentPatientWork();

/** True while a call for the file has gone unanswered past the limit. Touches no disk: any
    thread may ask, the message thread included. */
bool isReadUnanswered (const juce::File& file);

/** The first of the files for which a call has gone unanswered past the limit; none when none. */
juce::File firstUnansweredFile (const juce::Array<juce::File>& files);

/** The file for which a call of that thread has gone unanswered past the limit, or for which
    a patient call of it queues behind such a call; none while the thread has no such call. */
juce::File unansweredFileOfThread (juce::Thread::ThreadID thread);

/** The file for which a call of that thread has been at the disk for `atLeastMs` or longer;
    none while it has no such call. Only its own calls count, not one queued behind another. */
juce::File fileOfASlowCallOfThread (juce::Thread::ThreadID thread, int atLeastMs);

/** "The disk holding '<file name>' does not answer; try again once it does." */
juce::String diskDoesNotAnswerSentence (const juce::File& file);

/** "Waiting for the disk holding '<file name>' to answer." */
juce::String waitingForDiskSentence (const juce::File& file);

} // namespace korvid
