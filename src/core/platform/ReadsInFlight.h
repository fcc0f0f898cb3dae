#pragma once

#include <juce_core/juce_core.h>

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
    refused (`mayGoOn` false; make no call) once that one has gone unanswered past the limit. */
class ReadOfFile
{
public:
    explicit ReadOfFile (const juce::File& file);
    ~ReadOfFile();

    bool mayGoOn() const noexcept   { return allowed; }

private:
    juce::uint64 ticket = 0;
    bool allowed = false;

    JUCE_DECLARE_NON_COPYABLE (ReadOfFile)
};

/** True while a call for the file has gone unanswered past the limit. Touches no disk: any
    thread may ask, the message thread included. */
bool isReadUnanswered (const juce::File& file);

/** The first of the files for which a call has gone unanswered past the limit; none when none. */
juce::File firstUnansweredFile (const juce::Array<juce::File>& files);

/** The file for which a call of that thread has gone unanswered past the limit; none while
    the thread has no such call. */
juce::File unansweredFileOfThread (juce::Thread::ThreadID thread);

/** "The disk holding '<file name>' does not answer; try again once it does." */
juce::String diskDoesNotAnswerSentence (const juce::File& file);

} // namespace korvid
