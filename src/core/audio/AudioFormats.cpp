#include "core/audio/AudioFormats.h"

#include "core/audio/AudioFileReaders.h"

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

std::unique_ptr<juce::InputStream> openAudioFile (const juce::File& file)
{
    std::shared_ptr<const AudioFileOpener> opener;

    {
        auto& slot = openerSlot();
        const std::lock_guard<std::mutex> lock (slot.mutex);
        opener = slot.opener;
    }

    if (opener != nullptr)
        return (*opener) (file);

    return file.createInputStream();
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

        auto fileStream = openAudioFile (file);

        if (fileStream == nullptr)
            continue;

        auto* buffered = new juce::BufferedInputStream (fileStream.release(), readBufferBytes, true);

        if (auto reader = openAudioStream (registeredKinds[i], buffered, true, refusal))
            return reader;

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
