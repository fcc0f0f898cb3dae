#include "core/platform/FolderLock.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace korvid
{

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A lock on the folder itself: no lock file is left among the user's files, and a lock
// taken on an open folder belongs to that opening, so two threads of one process exclude
// each other as two processes do.
FolderLock::FolderLock (const juce::File& folder, int timeoutMs)
{
    handle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (handle < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
        {
            state = State::held;
            return;
        }

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK)
            break;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            state = State::timedOut;
            break;
        }

        juce::Thread::sleep (2);
    }

    ::close (handle);
    handle = -1;
}

FolderLock::~FolderLock()
{
    if (handle >= 0)
        ::close (handle);
}
#else
// A named system lock, one per folder: letter case is ignored, as the volume does.
FolderLock::FolderLock (const juce::File& folder, int timeoutMs)
{
    const auto name = "Velvane-folder-"
                    + juce::String::toHexString (folder.getFullPathName().toLowerCase().hashCode64());
    namedLock = std::make_unique<juce::InterProcessLock> (name);

    if (namedLock->enter (timeoutMs))
    {
        state = State::held;
        return;
    }

    state = State::timedOut;
    namedLock.reset();
}

FolderLock::~FolderLock()
{
    if (namedLock != nullptr)
        namedLock->exit();
}
#endif

} // namespace korvid
