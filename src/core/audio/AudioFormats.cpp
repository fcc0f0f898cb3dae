#include "core/audio/AudioFormats.h"

#include "core/audio/AudioFileReaders.h"
#include "core/platform/ReadsInFlight.h"

#include <mutex>

namespace korvid
{

namespace
{
/** A framework format whose readers are this system's exact ones; its writers stay the
    framework's. Memory-mapped readers would bypass them, so there are none. */
template <typename FrameworkFormat, AudioFileKind kind>
class ExactReadingFormat final : public FrameworkFormat
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        juce::String ignored;
        return openAudioStream (kind, stream, deleteStreamIfOpeningFails, ignored).release();
    }

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override
    {
        return nullptr;
    }

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream* stream) override
    {
        delete stream;
        return nullptr;
    }
};

struct OpenerSlot
{
    std::mutex mutex;
    std::shared_ptr<const AudioFileOpener> opener;
};

// Never destroyed: a read abandoned at the end of the program may still open its file.
OpenerSlot& openerSlot()
{
    static auto* const slot = new OpenerSlot();
    return *slot;
}

/** A file's stream whose every call that may wait on the disk is watched: a call for a file
    whose earlier call another thread still waits on queues behind it, and fails once that
    one has gone unanswered too long, as if the file had ended there. */
class WatchedStream final : public juce::InputStream
{
public:
    WatchedStream (std::unique_ptr<juce::InputStream> source, const juce::File& watchedFile)
        : inner (std::move (source)), file (watchedFile)
    {
    }

    juce::int64 getTotalLength() override
    {
        const ReadOfFile call (file);
        return call.mayGoOn() ? inner->getTotalLength() : 0;
    }

    bool isExhausted() override
    {
        const ReadOfFile call (file);
        return ! call.mayGoOn() || inner->isExhausted();
    }

    int read (void* destination, int bytes) override
    {
        const ReadOfFile call (file);
        return call.mayGoOn() ? inner->read (destination, bytes) : 0;
    }

    juce::int64 getPosition() override                 { return inner->getPosition(); }
    bool setPosition (juce::int64 position) override   { return inner->setPosition (position); }

private:
    std::unique_ptr<juce::InputStream> inner;
    const juce::File file;
};

/** Null when the file cannot be opened; `unanswered` tells when that is because an earlier
    call for it has gone unanswered too long. */
std::unique_ptr<juce::InputStream> openAudioFile (const juce::File& file, bool& unanswered)
{
    std::shared_ptr<const AudioFileOpener> opener;

    {
        auto& slot = openerSlot();
        const std::lock_guard<std::mutex> lock (slot.mutex);
        opener = slot.opener;
    }

    std::unique_ptr<juce::InputStream> stream;

    {
        const ReadOfFile call (file);
        unanswered = ! call.mayGoOn();

        if (unanswered)
            return nullptr;

        stream = opener != nullptr ? (*opener) (file) : file.createInputStream();
    }

    if (stream == nullptr)
        return nullptr;

    return std::make_unique<WatchedStream> (std::move (stream), file);
}

// The manager's formats, in the order they are registered.
constexpr AudioFileKind registeredKinds[] = { AudioFileKind::wav, AudioFileKind::aiff, AudioFileKind::flac };
} // namespace

juce::AudioFormatManager& audioFormatManager()
{
    struct SharedFormats : juce::AudioFormatManager
    {
        SharedFormats()
        {
            registerFormat (new ExactReadingFormat<juce::WavAudioFormat, AudioFileKind::wav>(), true);
            registerFormat (new ExactReadingFormat<juce::AiffAudioFormat, AudioFileKind::aiff>(), false);
            registerFormat (new ExactReadingFormat<juce::FlacAudioFormat, AudioFileKind::flac>(), false);
        }
    };

    // Never destroyed: a read abandoned at the end of the program may still be opening a file.
    static auto* const manager = new SharedFormats();
    return *manager;
}

std::unique_ptr<juce::AudioFormatReader> createBufferedReaderFor (const juce::File& file, juce::String& refusal)
{
    constexpr int readBufferBytes = 1 << 18;
    auto& manager = audioFormatManager();
    refusal.clear();

    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
    {
        if (! manager.getKnownFormat (i)->canHandleFile (file))
            continue;

        bool unanswered = false;
        auto fileStream = openAudioFile (file, unanswered);

        if (fileStream == nullptr)
        {
            if (! unanswered)
                continue;

            refusal = diskDoesNotAnswerSentence (file);
            return nullptr;
        }

        auto* buffered = new juce::BufferedInputStream (fileStream.release(), readBufferBytes, true);

        if (auto reader = openAudioStream (registeredKinds[i], buffered, true, refusal))
            return reader;

        // Its header broke off because the disk does not answer, not because it is damaged.
        if (isReadUnanswered (file))
        {
            refusal = diskDoesNotAnswerSentence (file);
            return nullptr;
        }

        if (refusal.isNotEmpty())
            return nullptr;
    }

    return nullptr;
}

void setAudioFileOpener (AudioFileOpener opener)
{
    auto shared = opener != nullptr ? std::make_shared<const AudioFileOpener> (std::move (opener)) : nullptr;
    auto& slot = openerSlot();
    const std::lock_guard<std::mutex> lock (slot.mutex);
    slot.opener = std::move (shared);
}

std::unique_ptr<juce::AudioFormatReader> createBufferedReaderFor (const juce::File& file)
{
    juce::String ignored;
    return createBufferedReaderFor (file, ignored);
}

juce::String audioFileWildcard()
{
    return "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac";
}

bool matchesAudioFileWildcard (const juce::File& file)
{
    return isAudioFileName (file.getFileName());
}

bool isAudioFileName (const juce::String& name)
{
    for (const auto& pattern : juce::StringArray::fromTokens (audioFileWildcard(), ";", {}))
        if (name.matchesWildcard (pattern, true))
            return true;

    return false;
}

} // namespace korvid
