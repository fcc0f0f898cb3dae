#include "ui/PreviewEngine.h"

#include "core/audio/AudioBuffers.h"
#include "core/audio/AudioFileInfo.h"
#include "core/audio/AudioMemoryBudget.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/AudioReading.h"
#include "core/audio/CancelTest.h"
#include "core/platform/DetachedThreads.h"

#include <cmath>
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

float largestMagnitude (const juce::AudioBuffer<double>& mix)
{
    double peak = 0.0;

    for (int channel = 0; channel < mix.getNumChannels(); ++channel)
        peak = juce::jmax (peak, (double) mix.getMagnitude (channel, 0, mix.getNumSamples()));

    return (float) peak;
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

    bool isStale (juce::uint64 loadGeneration) const   { return generation.load() != loadGeneration; }

    // In samples, from the device rate: 2 ms and 6 ms.
    int fadeLength() const                  { return lengthForRate (deviceRate, 0.002); }
    int crossfadeLengthForRate() const      { return juce::jmax (2, lengthForRate (deviceRate, 0.006)); }

    double playedSeconds() const  // call under bufferLock
    {
        const auto played = juce::jmax ((juce::int64) 0, position.load() - (juce::int64) outputLatency.load());
        return (double) played / usableRate (bufferRate);
    }

    void runLoad (const LoadRequest& request);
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

    {
        // Abandons a running load; it checks its generation before every block it reads and
        // inside each section that publishes, so nothing it loaded can start after this.
        const juce::ScopedLock sl (s.statusLock);
        ++s.generation;
        s.loading = false;
    }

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

    {
        // A load still running becomes stale here and publishes nothing more; it is not
        // waited for, so a read that hangs never holds up this one.
        const juce::ScopedLock sl (s.statusLock);
        request.generation = ++s.generation;
        s.status = "Loading...";
        s.loading = true;
    }

    s.progress = 0.0f;
    ++s.loadsRunning;

    const bool started = startDetachedThread ("Velvane preview loader", [shared = state, request]
    {
        shared->runLoad (request);
        --shared->loadsRunning;
    }, juce::Thread::Priority::low);

    if (! started)
    {
        --s.loadsRunning;
        s.finishWithFailure (request.generation, noLoaderSentence);
    }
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

    for (int i = 0; i < fileCount; ++i)
    {
        if (isStale (ownGeneration))
            return;

        AudioFileInfo info;
        juce::String ignored;

        if (probeAudioFile (files.getReference (i), info, ignored))
            longest = juce::jmax (longest, secondsOf (info));

        showProgress ((float) (i + 1) * 0.1f / share);
    }

    if (longest <= 0.0)
        return finishWithFailure (ownGeneration, {});

    const double windowStartSeconds = start < 0.0 ? 0.0 : juce::jmin (start, juce::jmax (longest - windowEndMargin, 0.0));
    const double windowLength = juce::jmin (longest - windowStartSeconds, maxWindowSeconds);

    // Read pass.
    juce::AudioBuffer<double> mix;
    juce::String errors;
    int filesRead = 0;

    for (int i = 0; i < fileCount; ++i)
    {
        if (isStale (ownGeneration))
            return;

        showProgress (0.1f + (float) i * 0.8f / share);

        const auto& file = files.getReference (i);
        juce::AudioBuffer<double> part;
        juce::String error;

        if (! readAudioRange (file, mixRate, windowStartSeconds, windowLength, part, error, shouldCancel))
        {
            if (isStale (ownGeneration))
                return;

            AudioFileInfo info;
            juce::String ignored;

            // A file that merely ends before the window has nothing to add.
            if (probeAudioFile (file, info, ignored) && secondsOf (info) <= windowStartSeconds)
                continue;

            appendError (errors, file.getFileName() + ": " + error);
            continue;
        }

        if (mix.getNumSamples() < part.getNumSamples() || mix.getNumChannels() < part.getNumChannels())
        {
            const int channels = juce::jmax (2, mix.getNumChannels(), part.getNumChannels());
            const int samples = juce::jmax (mix.getNumSamples(), part.getNumSamples());

            // The old mix, the grown one and the single-precision copy made at the end.
            const auto bytes = audioBufferBytes (mix.getNumChannels(), mix.getNumSamples(), (int) sizeof (double))
                             + audioBufferBytes (channels, samples, (int) sizeof (double))
                             + audioBufferBytes (channels, samples, (int) sizeof (float));

            if (! checkAudioMemoryBudget (bytes, error))
            {
                appendError (errors, file.getFileName() + ": " + error);
                continue;
            }

            juce::AudioBuffer<double> grown (channels, samples);
            grown.clear();
            mixBufferInto (grown, mix);
            mix = std::move (grown);
        }

        mixBufferInto (mix, part);
        ++filesRead;
    }

    if (isStale (ownGeneration))
        return;

    if (filesRead == 0 || mix.getNumSamples() == 0)
        return finishWithFailure (ownGeneration, errors);

    // The sum of several files may pass full scale: the whole window is scaled down instead.
    const float peak = largestMagnitude (mix);

    if (peak > 1.0f)
        mix.applyGain (1.0 / (double) peak);

    showProgress (0.9f);

    auto newOverview = makeWaveformOverview (mix, mixRate, overviewBuckets, shouldCancel);

    if (cursor == firstSoundCursor)
    {
        double offset = 0.0;

        if (! newOverview.minima.empty() && newOverview.lengthSeconds > 0.0)
            offset = newOverview.firstSoundPosition (firstSoundThreshold, firstSoundLeadIn) * newOverview.lengthSeconds;

        cursor = windowStartSeconds + offset;
    }

    auto newBuffer = std::make_shared<juce::AudioBuffer<float>>();
    newBuffer->makeCopyOf (mix);
    mix.setSize (0, 0);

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

    const juce::ScopedLock sl (statusLock);

    if (isStale (loadGeneration))
        return;

    loading = false;
    status = errorText.isNotEmpty() ? errorText : juce::String (nothingToPlaySentence);
}

void PreviewEngine::timerCallback()
{
    auto& s = *state;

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
