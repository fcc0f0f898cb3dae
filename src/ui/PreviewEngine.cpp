#include "ui/PreviewEngine.h"

#include "core/audio/AudioBuffers.h"
#include "core/audio/AudioFileInfo.h"
#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReading.h"
#include "core/audio/CancelTest.h"
#include "core/audio/Resampler.h"
#include "core/platform/ReadsInFlight.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>
#include <utility>

namespace korvid::ui
{

namespace
{
constexpr double fallbackRate = 48000.0;
constexpr double windowEndMargin = 0.05;     // a start past the end still gets this much of the take
constexpr float firstSoundThreshold = 0.005f; // of the peak
constexpr double firstSoundLeadIn = 0.05;    // seconds before the first sound

const char* const noDeviceSentence = "No audio output device is available.";
const char* const nothingToPlaySentence = "Nothing to play.";
const char* const noLoaderSentence = "The audition could not be started: no thread was left to load it.";

double usableRate (double rate)
{
    return rate > 0.0 ? rate : fallbackRate;
}

/** Non-finite numbers from callers count as the fallback. */
double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

double clampedFraction (double fraction)
{
    return juce::jlimit (0.0, 1.0, finiteOr (fraction, 0.0));
}

int lengthForRate (double rate, double seconds)
{
    return juce::jlimit (8, 8192, (int) (usableRate (rate) * seconds));
}

/** The share of a fade already passed at sample j of the block, rising from 0 to 1. */
float ramp (int remaining, int length, int j)
{
    const int last = juce::jmax (length - 1, 1);
    return (float) juce::jlimit (0, last, j + length - remaining) / (float) last;
}

double secondsOf (const AudioFileInfo& info)
{
    return info.sampleRate > 0.0 ? (double) info.lengthInSamples / info.sampleRate : 0.0;
}

void appendError (juce::String& errors, const juce::String& entry)
{
    if (errors.isNotEmpty())
        errors << "; ";

    errors << entry;
}

float largestMagnitude (const juce::AudioBuffer<float>& mix)
{
    float peak = 0.0f;

    for (int channel = 0; channel < mix.getNumChannels(); ++channel)
        peak = juce::jmax (peak, mix.getMagnitude (channel, 0, mix.getNumSamples()));

    return peak;
}

bool atTheFileRate (double mixRate, double fileRate)
{
    return std::abs (mixRate - fileRate) <= 0.5;
}

/** Adds `count` frames of `source` into `destination` from frame `at` on, as mixBufferInto
    adds a buffer: a one-channel source into every channel, otherwise channel by channel. */
template <typename Sample>
void addFrames (juce::AudioBuffer<float>& destination, int at, const juce::AudioBuffer<Sample>& source, int count)
{
    const int sourceChannels = source.getNumChannels();
    count = juce::jmin (count, destination.getNumSamples() - at, source.getNumSamples());

    if (count < 1 || sourceChannels == 0)
        return;

    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
    {
        if (sourceChannels != 1 && channel >= sourceChannels)
            break;

        const Sample* in = source.getReadPointer (sourceChannels == 1 ? 0 : channel);
        float* out = destination.getWritePointer (channel, at);

        for (int i = 0; i < count; ++i)
            out[i] += (float) in[i];
    }
}
} // namespace

//==============================================================================
struct PreviewEngine::State
{
    using SharedBuffer = std::shared_ptr<const juce::AudioBuffer<float>>;

    struct LoadRequest
    {
        juce::Array<juce::File> files;
        double rate = fallbackRate;
        double start = 0.0;
        double cursor = 0.0;
        bool autoplay = true;
        juce::uint64 generation = 0;
    };

    std::atomic<bool> playing { false };
    std::atomic<bool> loading { false };
    std::atomic<float> progress { 0.0f };

    // Every load and every stop begins a new generation, under statusLock; a load whose
    // generation has passed is stale and publishes nothing.
    std::atomic<juce::uint64> generation { 0 };

    // Loads not yet ended, current or stale.
    std::atomic<int> loadsRunning { 0 };

    /** What a load holds while it reads: the window it mixes the files into and, for a file
        at another rate, that file's range at its own rate. The engine takes it back from a
        load that goes stale, so a load left waiting on a disk that does not answer holds
        only the block it reads; the load holds it only while it adds a block. */
    struct LoadMemory
    {
        LoadMemory (juce::uint64 loadGeneration, std::atomic<juce::int64>& heldBytes)
            : generation (loadGeneration), counter (heldBytes)
        {
        }

        ~LoadMemory()   { counter -= counted; }

        /** Recounts the bytes of both buffers after either was sized. */
        void recount()
        {
            const auto bytes = audioBufferBytes (window.getNumChannels(), window.getNumSamples(), (int) sizeof (float))
                             + audioBufferBytes (atFileRate.getNumChannels(), atFileRate.getNumSamples(), (int) sizeof (double));
            counter += bytes - counted;
            counted = bytes;
        }

        const juce::uint64 generation;
        juce::AudioBuffer<float> window;
        juce::AudioBuffer<double> atFileRate;
        int filled = 0;   // frames of the window that files have reached

    private:
        std::atomic<juce::int64>& counter;
        juce::int64 counted = 0;

        JUCE_DECLARE_NON_COPYABLE (LoadMemory)
    };

    // The current load's memory; empty once it is stale or has published. Replaced under
    // statusLock with the generation, so a stale load never puts its memory back; the
    // pointer itself is handed over under its own lock, which the audio callback never takes.
    mutable std::mutex loadMemoryLock;
    std::shared_ptr<LoadMemory> loadMemory;
    std::atomic<juce::int64> bytesHeldByLoads { 0 };

    juce::SpinLock bufferLock;
    SharedBuffer buffer;
    double bufferRate = fallbackRate;
    double windowStart = 0.0;
    double totalSeconds = 0.0;

    juce::CriticalSection overviewLock;
    WaveformOverview overview;
    juce::String overviewKey;

    std::atomic<juce::int64> position { 0 };
    std::atomic<double> deviceRate { fallbackRate };
    std::atomic<int> outputLatency { 0 };
    std::atomic<juce::int64> pendingSeek { -1 };
    std::atomic<int> fadeInRemaining { 0 }, fadeInLength { 1 };
    std::atomic<int> fadeOutRemaining { 0 }, fadeOutLength { 1 };

    // Touched only under bufferLock: by the audio callback, and reset by a publish.
    juce::int64 crossfadeFrom = 0;
    int crossfadeRemaining = 0;
    int crossfadeLength = 1;

    juce::CriticalSection statusLock;
    juce::String label;
    juce::String key;
    juce::String status;
    bool failed = false;   // the status says why the audition of the key does not play

    bool isStale (juce::uint64 loadGeneration) const   { return generation.load() != loadGeneration; }

    /** The load's memory while it is current; null once it is stale. */
    std::shared_ptr<LoadMemory> memoryOf (juce::uint64 loadGeneration) const
    {
        const std::lock_guard<std::mutex> lock (loadMemoryLock);
        return loadMemory != nullptr && loadMemory->generation == loadGeneration ? loadMemory : nullptr;
    }

    void setLoadMemory (std::shared_ptr<LoadMemory> memory)
    {
        const std::lock_guard<std::mutex> lock (loadMemoryLock);
        loadMemory = std::move (memory);
    }

    /** Makes every load stale and takes back the memory of the one that was current, to be
        released by the caller outside the lock. Call under statusLock. */
    std::shared_ptr<LoadMemory> abandonLoads()
    {
        ++generation;
        const std::lock_guard<std::mutex> lock (loadMemoryLock);
        return std::exchange (loadMemory, nullptr);
    }

    /** Ends the current load with a sentence: it is abandoned, and what it holds is given
        back. Message thread. */
    void refuseCurrentLoad (const juce::String& sentence)
    {
        std::shared_ptr<LoadMemory> abandoned;

        {
            const juce::ScopedLock sl (statusLock);
            abandoned = abandonLoads();
            loading = false;
            failed = true;
            status = sentence;
        }

        // What still plays fades out, as at a stop.
        const juce::SpinLock::ScopedLockType sl (bufferLock);
        pendingSeek = -1;

        if (playing && fadeOutRemaining <= 0)
        {
            fadeInRemaining = 0;
            fadeOutLength = fadeLength();
            fadeOutRemaining = fadeOutLength.load();
        }
    }

    // In samples, from the device rate: 2 ms and 6 ms.
    int fadeLength() const                  { return lengthForRate (deviceRate, 0.002); }
    int crossfadeLengthForRate() const      { return juce::jmax (2, lengthForRate (deviceRate, 0.006)); }

    double playedSeconds() const  // call under bufferLock
    {
        const auto played = juce::jmax ((juce::int64) 0, position.load() - (juce::int64) outputLatency.load());
        return (double) played / usableRate (bufferRate);
    }

    void runLoad (const LoadRequest& request);
    bool addFileToWindow (const juce::File& file, double mixRate, double startSeconds, double lengthSeconds,
                          juce::uint64 loadGeneration, juce::String& error, const CancelTest& shouldCancel);
    void finishWithFailure (juce::uint64 loadGeneration, const juce::String& errorText);
    void renderBlock (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output,
                      int startSample, int numSamples);
};

//==============================================================================
PreviewEngine::PreviewEngine (OutputMode mode)
    : state (std::make_shared<State>()),
      playing (state->playing),
      loading (state->loading),
      progress (state->progress),
      outputMode (mode)
{
    switch (outputMode)
    {
        case OutputMode::defaultDevice:
            openDefaultDevice();
            break;

        case OutputMode::drivenByCaller:
            deviceOpen = true;
            break;

        case OutputMode::none:
            deviceError = noDeviceSentence;
            break;
    }

    if (deviceOpen)
        startTimer (idleTimerIntervalMs);
}

PreviewEngine::~PreviewEngine()
{
    stopTimer();

    // A load stops at its next block, or whenever the disk answers; it holds the state, not
    // the engine, so it is not waited for.
    stop();

    if (outputMode == OutputMode::defaultDevice && deviceOpen)
    {
        deviceManager.removeAudioCallback (&player);
        player.setSource (nullptr);
    }
}

void PreviewEngine::openDefaultDevice()
{
    auto error = deviceManager.initialiseWithDefaultDevices (0, 2);

    // Without any output device the manager may report no error and still open nothing.
    if (error.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        error = noDeviceSentence;

    if (error.isNotEmpty())
    {
        deviceError = error;
        return;
    }

    deviceOpen = true;
    player.setSource (this);
    deviceManager.addAudioCallback (&player);
}

//==============================================================================
void PreviewEngine::play (const juce::Array<juce::File>& files, double sampleRate, const juce::String& newLabel,
                          const juce::String& newKey, double startSeconds, double cursorSeconds)
{
    stop();

    if (files.isEmpty() || ! deviceOpen)
        return;

    requestFiles = files;
    requestRate = usableRate (finiteOr (sampleRate, 0.0));

    {
        const juce::ScopedLock sl (state->statusLock);
        state->label = newLabel;
        state->key = newKey;
    }

    if (auto* device = deviceManager.getCurrentAudioDevice())
        state->outputLatency = device->getOutputLatencyInSamples();

    load (juce::jmax (finiteOr (startSeconds, 0.0), 0.0), true, finiteOr (cursorSeconds, -1.0));
}

void PreviewEngine::playOrStop (const juce::Array<juce::File>& files, double sampleRate, const juce::String& newLabel,
                                const juce::String& newKey, double startSeconds, double cursorSeconds)
{
    if (isCurrent (newKey))
        stop();
    else
        play (files, sampleRate, newLabel, newKey, startSeconds, cursorSeconds);
}

void PreviewEngine::stop()
{
    auto& s = *state;

    std::shared_ptr<State::LoadMemory> abandoned;

    {
        // Abandons a running load; it checks its generation before every block it reads and
        // inside each section that publishes, so nothing it loaded can start after this.
        const juce::ScopedLock sl (s.statusLock);
        abandoned = s.abandonLoads();
        s.loading = false;
        s.failed = false;
    }

    // Its window goes now, not when its read comes back from the disk. The thread is left to
    // the read, and a new load gets one of its own.
    abandoned.reset();
    loaders.cancelAll();

    {
        const juce::SpinLock::ScopedLockType sl (s.bufferLock);
        s.pendingSeek = -1;

        if (s.playing)
        {
            s.fadeInRemaining = 0;

            // A fade-out already under way keeps going instead of jumping back to full level.
            if (s.fadeOutRemaining <= 0)
            {
                const int length = s.fadeLength();
                s.fadeOutLength = length;
                s.fadeOutRemaining = length;
            }
        }
        else
        {
            s.position = 0;
        }
    }

    {
        const juce::ScopedLock sl (s.overviewLock);
        s.overviewKey.clear();
    }

    const juce::ScopedLock sl (s.statusLock);
    s.status.clear();
    s.key.clear();
}

void PreviewEngine::seekTo (double fractionOfTake)
{
    auto& s = *state;
    double target = 0.0;
    bool wasPlaying = false;

    {
        const juce::SpinLock::ScopedLockType sl (s.bufferLock);

        if (s.buffer == nullptr || s.totalSeconds <= 0.0)
            return;

        wasPlaying = s.playing;
        target = s.totalSeconds * clampedFraction (fractionOfTake);

        const double rate = usableRate (s.bufferRate);
        const auto samples = (juce::int64) s.buffer->getNumSamples();
        const double offset = target - s.windowStart;

        if (offset >= 0.0 && offset < (double) samples / rate)
        {
            const auto sample = juce::jlimit ((juce::int64) 0, samples - 1, (juce::int64) (rate * offset));

            if (wasPlaying)
                s.pendingSeek = sample;
            else
                s.position = sample;

            return;
        }
    }

    // Outside the window: the current one plays on until the new one is published.
    load (juce::jmax (target - seekLeadSeconds, 0.0), wasPlaying, target);
}

void PreviewEngine::seekInWindow (double fractionOfWindow)
{
    auto& s = *state;

    {
        const juce::ScopedLock sl (s.overviewLock);

        if (s.overviewKey.isEmpty())
            return;
    }

    const juce::SpinLock::ScopedLockType sl (s.bufferLock);

    if (s.buffer == nullptr || s.buffer->getNumSamples() <= 0)
        return;

    const auto samples = (juce::int64) s.buffer->getNumSamples();
    const auto sample = juce::jlimit ((juce::int64) 0, samples - 1,
                                      (juce::int64) (clampedFraction (fractionOfWindow) * (double) samples));

    if (s.playing)
        s.pendingSeek = sample;
    else
        s.position = sample;
}

bool PreviewEngine::isCurrent (const juce::String& candidate) const
{
    auto& s = *state;

    {
        const juce::ScopedLock sl (s.statusLock);

        if (s.key.isEmpty() || candidate != s.key)
            return false;
    }

    if (s.playing || s.loading)
        return true;

    const juce::SpinLock::ScopedLockType sl (s.bufferLock);
    return s.buffer != nullptr;
}

bool PreviewEngine::isLoaderRunning() const
{
    return state->loadsRunning.load() > 0;
}

juce::int64 PreviewEngine::getBytesHeldByLoads() const
{
    return state->bytesHeldByLoads.load();
}

juce::String PreviewEngine::getFailure (const juce::String& candidate) const
{
    const juce::ScopedLock sl (state->statusLock);
    return state->failed && candidate.isNotEmpty() && candidate == state->key ? state->status : juce::String();
}

juce::String PreviewEngine::getStatus() const
{
    const juce::ScopedLock sl (state->statusLock);
    return state->status;
}

juce::String PreviewEngine::getCurrentKey() const
{
    const juce::ScopedLock sl (state->statusLock);
    return state->key;
}

juce::String PreviewEngine::getOverviewKey() const
{
    const juce::ScopedLock sl (state->overviewLock);
    return state->overviewKey;
}

WaveformOverview PreviewEngine::getOverview() const
{
    const juce::ScopedLock sl (state->overviewLock);
    return state->overview;
}

double PreviewEngine::getTotalSeconds() const
{
    const juce::SpinLock::ScopedLockType sl (state->bufferLock);
    return state->totalSeconds;
}

PreviewEngine::WindowInfo PreviewEngine::getWindow() const
{
    auto& s = *state;
    const juce::SpinLock::ScopedLockType sl (s.bufferLock);
    WindowInfo info;
    info.startSeconds = s.windowStart;
    info.lengthSeconds = s.buffer != nullptr ? (double) s.buffer->getNumSamples() / usableRate (s.bufferRate) : 0.0;
    info.totalSeconds = s.totalSeconds;
    return info;
}

double PreviewEngine::getPlayFraction() const
{
    auto& s = *state;
    const juce::SpinLock::ScopedLockType sl (s.bufferLock);

    if (s.buffer == nullptr || s.totalSeconds <= 0.0)
        return -1.0;

    return juce::jlimit (0.0, 1.0, (s.playedSeconds() + s.windowStart) / s.totalSeconds);
}

double PreviewEngine::getPositionSeconds() const
{
    auto& s = *state;
    const juce::SpinLock::ScopedLockType sl (s.bufferLock);

    if (s.buffer == nullptr)
        return 0.0;

    return s.playedSeconds() + s.windowStart;
}

double PreviewEngine::getBufferFraction() const
{
    auto& s = *state;
    const juce::SpinLock::ScopedLockType sl (s.bufferLock);

    if (s.buffer == nullptr || s.buffer->getNumSamples() <= 0)
        return -1.0;

    const auto played = juce::jmax ((juce::int64) 0, s.position.load() - (juce::int64) s.outputLatency.load());
    return juce::jlimit (0.0, 1.0, (double) played / (double) s.buffer->getNumSamples());
}

//==============================================================================
void PreviewEngine::load (double startSeconds, bool autoplay, double cursorSeconds)
{
    auto& s = *state;
    const double start = juce::jmax (startSeconds, 0.0);
    double cursor = start;

    if (cursorSeconds == firstSoundCursor)
        cursor = firstSoundCursor;
    else if (cursorSeconds >= 0.0)
        cursor = juce::jmax (cursorSeconds, start);

    State::LoadRequest request;
    request.files = requestFiles;
    request.rate = requestRate;
    request.start = start;
    request.cursor = cursor;
    request.autoplay = autoplay;

    std::shared_ptr<State::LoadMemory> abandoned;

    {
        // A load still running becomes stale here and publishes nothing more; it is not
        // waited for, so a read that hangs never holds up this one.
        const juce::ScopedLock sl (s.statusLock);
        abandoned = s.abandonLoads();
        request.generation = s.generation.load();
        s.status = "Loading...";
        s.loading = true;
        s.failed = false;
    }

    abandoned.reset();
    s.progress = 0.0f;

    // A stale load ends at its next block and the new one takes its place then; one whose
    // read goes unanswered is left its thread, and the new one gets another.
    loaders.cancelAll();

    // A file of the take that the disk does not answer for would only hold one more thread.
    if (const auto unanswered = firstUnansweredFile (request.files); unanswered != juce::File())
    {
        s.refuseCurrentLoad (diskDoesNotAnswerSentence (unanswered));
        return;
    }

    ++s.loadsRunning;

    // Counted out when the job goes, whether it ran or was dropped before it started.
    struct Running
    {
        std::shared_ptr<State> shared;

        ~Running()   { --shared->loadsRunning; }
    };

    const std::shared_ptr<Running> running (new Running { state });

    const bool started = loaders.add ([running, request] (const WorkerPool::StopTest&)
    {
        running->shared->runLoad (request);
    });

    if (! started)
        s.finishWithFailure (request.generation, noLoaderSentence);
}

bool PreviewEngine::State::addFileToWindow (const juce::File& file, double mixRate, double startSeconds,
                                            double lengthSeconds, juce::uint64 loadGeneration, juce::String& error,
                                            const CancelTest& shouldCancel)
{
    bool converts = false;
    AudioRange opened;

    // A file at another rate is kept whole at its own rate first, then converted: in the
    // load's memory, so that it too goes back when the load goes stale.
    const auto keepRange = [&] (const AudioRange& range)
    {
        opened = range;
        converts = ! atTheFileRate (mixRate, range.sampleRate);

        if (! converts)
            return true;

        const auto memory = memoryOf (loadGeneration);

        if (memory == nullptr)
            return false;

        const auto bytes = audioBufferBytes (memory->window.getNumChannels(), memory->window.getNumSamples(), (int) sizeof (float))
                         + audioBufferBytes (range.numChannels, range.frames, (int) sizeof (double));

        if (! checkAudioMemoryBudget (bytes, error))
            return false;

        memory->atFileRate.setSize (range.numChannels, (int) range.frames, false, false, false);
        memory->recount();
        return true;
    };

    const auto addBlock = [&] (const juce::AudioBuffer<float>& block, juce::int64 firstFrame, int count)
    {
        const auto memory = memoryOf (loadGeneration);

        if (memory == nullptr)
            return false;

        if (converts)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                const float* in = block.getReadPointer (channel);
                double* out = memory->atFileRate.getWritePointer (channel, (int) firstFrame);

                for (int i = 0; i < count; ++i)
                    out[i] = (double) in[i];
            }

            return true;
        }

        const int at = (int) juce::jmin (firstFrame, (juce::int64) memory->window.getNumSamples());
        addFrames (memory->window, at, block, count);
        memory->filled = juce::jmax (memory->filled, juce::jmin (at + count, memory->window.getNumSamples()));
        return true;
    };

    const bool read = readAudioRangeInBlocks (file, startSeconds, lengthSeconds, error, keepRange, addBlock, shouldCancel);
    const auto memory = memoryOf (loadGeneration);

    if (memory == nullptr || ! read || ! converts)
    {
        if (memory != nullptr && converts)
        {
            memory->atFileRate.setSize (0, 0);
            memory->recount();
        }

        return read && memory != nullptr;
    }

    // Converted a block at a time, each the same as a whole conversion's.
    const auto resampler = makeAudioResampler (opened.sampleRate, mixRate);
    const auto sourceFrames = (int) opened.frames;
    const auto frames = (int) juce::jmin (resampledLength (opened.frames, opened.sampleRate, mixRate),
                                          (juce::int64) memory->window.getNumSamples());
    juce::AudioBuffer<double> block (opened.numChannels, juce::jmax (1, juce::jmin (frames, 65536)));
    bool converted = true;

    for (int done = 0; done < frames && converted;)
    {
        const int count = juce::jmin (block.getNumSamples(), frames - done);

        for (int channel = 0; channel < opened.numChannels && converted; ++channel)
            converted = resampler.process (memory->atFileRate.getReadPointer (channel), sourceFrames,
                                           block.getWritePointer (channel), count, shouldCancel, done);

        if (converted)
            addFrames (memory->window, done, block, count);

        done += count;
    }

    memory->atFileRate.setSize (0, 0);
    memory->recount();

    if (! converted)
    {
        error = "The audio could not be converted to the requested sample rate.";
        return false;
    }

    memory->filled = juce::jmax (memory->filled, frames);
    return true;
}

void PreviewEngine::State::runLoad (const LoadRequest& request)
{
    const auto& files = request.files;
    const auto rate = request.rate;
    const auto start = request.start;
    const auto autoplay = request.autoplay;
    const auto ownGeneration = request.generation;
    auto cursor = request.cursor;

    const double mixRate = deviceRate > 0.0 ? deviceRate.load() : rate;
    const CancelTest shouldCancel = [this, ownGeneration] { return isStale (ownGeneration); };

    // A stale load that comes back from the disk must not move the bar of the one after it.
    const auto showProgress = [this, ownGeneration] (float fraction)
    {
        if (! isStale (ownGeneration))
            progress = fraction;
    };

    const int fileCount = files.size();
    const auto share = (float) juce::jmax (fileCount, 1);

    if (files.isEmpty())
        return finishWithFailure (ownGeneration, {});

    // Probe pass: the take is as long as its longest file.
    double longest = 0.0;
    std::vector<AudioFileInfo> probed;

    for (int i = 0; i < fileCount; ++i)
    {
        if (isStale (ownGeneration))
            return;

        AudioFileInfo info;
        juce::String ignored;

        if (probeAudioFile (files.getReference (i), info, ignored))
        {
            longest = juce::jmax (longest, secondsOf (info));
            probed.push_back (info);
        }
        else if (isReadUnanswered (files.getReference (i)))
        {
            return finishWithFailure (ownGeneration, diskDoesNotAnswerSentence (files.getReference (i)));
        }

        showProgress ((float) (i + 1) * 0.1f / share);
    }

    if (longest <= 0.0)
        return finishWithFailure (ownGeneration, {});

    const double windowStartSeconds = start < 0.0 ? 0.0 : juce::jmin (start, juce::jmax (longest - windowEndMargin, 0.0));
    const double windowLength = juce::jmin (longest - windowStartSeconds, maxWindowSeconds);

    // The window is as long as the longest range and as wide as the widest file, at least
    // stereo; the files are added into it as they are read.
    int channels = 2;
    juce::int64 windowFrames = 0;

    for (const auto& info : probed)
    {
        AudioRange range;
        juce::String ignored;

        if (! findAudioRange (info.sampleRate, info.lengthInSamples, windowStartSeconds, windowLength, range, ignored))
            continue;

        channels = juce::jmax (channels, info.numChannels);
        windowFrames = juce::jmax (windowFrames, atTheFileRate (mixRate, info.sampleRate)
                                                     ? range.frames
                                                     : resampledLength (range.frames, info.sampleRate, mixRate));
    }

    juce::String errors;

    {
        juce::String error;

        if (! checkAudioMemoryBudget (audioBufferBytes (channels, windowFrames, (int) sizeof (float)), error))
            return finishWithFailure (ownGeneration, error);

        auto memory = std::make_shared<LoadMemory> (ownGeneration, bytesHeldByLoads);
        memory->window.setSize (channels, (int) juce::jmin (windowFrames, (juce::int64) std::numeric_limits<int>::max()));
        memory->window.clear();
        memory->recount();

        const juce::ScopedLock sl (statusLock);

        if (isStale (ownGeneration))
            return;

        setLoadMemory (std::move (memory));
    }

    // Read pass.
    int filesRead = 0;

    for (int i = 0; i < fileCount; ++i)
    {
        if (isStale (ownGeneration))
            return;

        showProgress (0.1f + (float) i * 0.8f / share);

        const auto& file = files.getReference (i);
        juce::String error;

        if (! addFileToWindow (file, mixRate, windowStartSeconds, windowLength, ownGeneration, error, shouldCancel))
        {
            if (isStale (ownGeneration))
                return;

            // The take does not play in part while one of its files waits on its disk.
            if (isReadUnanswered (file))
                return finishWithFailure (ownGeneration, diskDoesNotAnswerSentence (file));

            AudioFileInfo info;
            juce::String ignored;

            // A file that merely ends before the window has nothing to add.
            if (probeAudioFile (file, info, ignored) && secondsOf (info) <= windowStartSeconds)
                continue;

            appendError (errors, file.getFileName() + ": " + error);
            continue;
        }

        ++filesRead;
    }

    auto memory = memoryOf (ownGeneration);

    if (memory == nullptr)
        return;

    if (filesRead == 0 || memory->filled == 0)
    {
        memory.reset();
        return finishWithFailure (ownGeneration, errors);
    }

    // Taken out of the load's memory: from here on it is the window to publish.
    auto newBuffer = std::make_shared<juce::AudioBuffer<float>> (std::move (memory->window));
    newBuffer->setSize (newBuffer->getNumChannels(), memory->filled, true, false, true);
    memory->window = {};
    memory->recount();
    memory.reset();

    {
        const juce::ScopedLock sl (statusLock);

        if (isStale (ownGeneration))
            return;

        setLoadMemory (nullptr);
    }

    // The sum of several files may pass full scale: the whole window is scaled down instead.
    const float peak = largestMagnitude (*newBuffer);

    if (peak > 1.0f)
        newBuffer->applyGain (1.0f / peak);

    showProgress (0.9f);

    auto newOverview = makeWaveformOverview (*newBuffer, mixRate, overviewBuckets, shouldCancel);

    if (cursor == firstSoundCursor)
    {
        double offset = 0.0;

        if (! newOverview.minima.empty() && newOverview.lengthSeconds > 0.0)
            offset = newOverview.firstSoundPosition (firstSoundThreshold, firstSoundLeadIn) * newOverview.lengthSeconds;

        cursor = windowStartSeconds + offset;
    }

    if (isStale (ownGeneration))
        return;

    showProgress (1.0f);

    juce::String currentKey;

    {
        const juce::ScopedLock sl (statusLock);
        currentKey = key;
    }

    const auto samples = (juce::int64) newBuffer->getNumSamples();
    const auto startSample = juce::jlimit ((juce::int64) 0, samples - 1,
                                           (juce::int64) (juce::jmax (cursor - windowStartSeconds, 0.0) * mixRate));
    const int fade = fadeLength();
    SharedBuffer previous;

    {
        // Everything the audio callback reads changes in this one section, so it never
        // plays the new window at the old position or with the old fades.
        const juce::SpinLock::ScopedLockType sl (bufferLock);

        if (isStale (ownGeneration))
            return;

        previous = std::exchange (buffer, SharedBuffer (newBuffer));
        bufferRate = mixRate;
        windowStart = windowStartSeconds;
        totalSeconds = longest;
        position = startSample;
        pendingSeek = -1;
        crossfadeRemaining = 0;
        fadeOutRemaining = 0;
        fadeInLength = fade;
        fadeInRemaining = autoplay ? fade : 0;
        playing = autoplay;
    }

    // The old window is released here, never on the audio thread.
    previous.reset();

    {
        const juce::ScopedLock sl (overviewLock);

        if (isStale (ownGeneration))
            return;

        overview = std::move (newOverview);
        overviewKey = currentKey;
    }

    const juce::ScopedLock sl (statusLock);

    // A newer load sets the flag under this same lock, so a stale one never clears it.
    if (isStale (ownGeneration))
        return;

    if (errors.isNotEmpty())
        status = "Playing (" + juce::String (filesRead) + " file(s); " + errors + ")";
    else
        status = autoplay ? "Playing" : "Ready";

    // Only now, so that a page seeing the load finished also finds its overview and status.
    loading = false;
}

void PreviewEngine::State::finishWithFailure (juce::uint64 loadGeneration, const juce::String& errorText)
{
    {
        const juce::SpinLock::ScopedLockType sl (bufferLock);

        // A stop or a newer load owns the state now.
        if (isStale (loadGeneration))
            return;

        playing = false;
    }

    std::shared_ptr<LoadMemory> released;
    const juce::ScopedLock sl (statusLock);

    if (isStale (loadGeneration))
        return;

    loading = false;
    failed = true;
    status = errorText.isNotEmpty() ? errorText : juce::String (nothingToPlaySentence);

    // A load that failed holds nothing more.
    const std::lock_guard<std::mutex> lock (loadMemoryLock);

    if (loadMemory != nullptr && loadMemory->generation == loadGeneration)
        released = std::exchange (loadMemory, nullptr);
}

void PreviewEngine::timerCallback()
{
    auto& s = *state;

    // A load whose read has gone unanswered too long says so and is abandoned; its thread is
    // left to the read.
    if (s.loading)
    {
        if (const auto unanswered = loaders.getUnansweredFile(); unanswered != juce::File())
        {
            s.refuseCurrentLoad (diskDoesNotAnswerSentence (unanswered));
            loaders.cancelAll();
        }
    }

    if (s.playing || s.loading || s.fadeOutRemaining > 0)
        return;

    {
        const juce::ScopedLock sl (s.statusLock);

        if (s.key.isNotEmpty())
            return;
    }

    // Stopped: free the window's memory.
    State::SharedBuffer previous;

    {
        const juce::SpinLock::ScopedLockType sl (s.bufferLock);

        if (s.playing || s.loading)
            return;

        previous = std::move (s.buffer);
        s.buffer.reset();
        s.windowStart = 0.0;
        s.totalSeconds = 0.0;
        s.position = 0;
    }
}

//==============================================================================
void PreviewEngine::prepareToPlay (int, double sampleRate)
{
    state->deviceRate = sampleRate;
}

void PreviewEngine::releaseResources()
{
    // The device stopped calling back: nothing can play any more.
    state->playing = false;
    state->fadeOutRemaining = 0;
}

void PreviewEngine::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr)
        return;

    info.clearActiveBufferRegion();

    auto& s = *state;

    if (! s.playing)
        return;

    const juce::SpinLock::ScopedTryLockType sl (s.bufferLock);

    if (! sl.isLocked() || s.buffer == nullptr)
        return;

    s.renderBlock (*s.buffer, *info.buffer, info.startSample, info.numSamples);
}

void PreviewEngine::State::renderBlock (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& output,
                                 int startSample, int numSamples)
{
    const auto n = (juce::int64) source.getNumSamples();
    auto pos = position.load();
    const auto seek = pendingSeek.exchange (-1);

    if (seek >= 0 && n > 0)
    {
        crossfadeFrom = pos;
        crossfadeLength = crossfadeLengthForRate();
        crossfadeRemaining = crossfadeLength;
        pos = juce::jlimit ((juce::int64) 0, n - 1, seek);
        position = pos;
    }

    // The end of the window ends playback; nothing loops and nothing further is loaded.
    if (pos >= n || source.getNumChannels() == 0)
    {
        playing = false;
        crossfadeRemaining = 0;
        return;
    }

    const int count = (int) juce::jmin (n - pos, (juce::int64) juce::jmax (numSamples, 0));
    const int fadeIn = fadeInRemaining;
    const int fadeInLen = juce::jmax (2, fadeInLength.load());
    const int fadeOut = fadeOutRemaining;
    const int fadeOutLen = juce::jmax (2, fadeOutLength.load());
    const int crossRemaining = crossfadeRemaining;
    const int crossLen = juce::jmax (2, crossfadeLength);
    const juce::int64 crossStart = crossfadeFrom + (crossLen - crossRemaining);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const float* in = source.getReadPointer (juce::jmin (channel, source.getNumChannels() - 1));
        float* out = output.getWritePointer (channel, startSample);

        for (int j = 0; j < count; ++j)
        {
            float value = in[pos + j];

            if (crossRemaining > 0)
            {
                const float r = ramp (crossRemaining, crossLen, j);
                const auto oldIndex = crossStart + j;
                const float old = (oldIndex >= 0 && oldIndex < n) ? in[oldIndex] : 0.0f;
                value = (1.0f - r) * old + r * value;
            }

            if (fadeIn > 0)
                value *= ramp (fadeIn, fadeInLen, j);

            if (fadeOut > 0)
                value *= j < fadeOut ? 1.0f - ramp (fadeOut, fadeOutLen, j) : 0.0f;

            out[j] = value;
        }
    }

    crossfadeRemaining = juce::jmax (0, crossRemaining - count);
    fadeInRemaining = juce::jmax (0, fadeIn - count);

    if (fadeOut > 0)
    {
        const int left = juce::jmax (0, fadeOut - count);
        fadeOutRemaining = left;

        if (left == 0)
        {
            playing = false;
            crossfadeRemaining = 0;
        }
    }

    position = pos + count;
}

} // namespace korvid::ui
