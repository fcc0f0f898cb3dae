#pragma once

#include "core/audio/WaveformOverview.h"
#include "core/platform/WorkerPool.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace korvid::ui
{

/** The application's one audio player. Pages hand it a list of audio files under a key
    that names what is auditioned; a loader thread mixes them into one window of at most
    300 seconds, and the audio callback plays that window with short fades and crossfaded
    seeks.

    Public operations run on the message thread. Loads run on a worker ("Velvane preview
    loader") that nobody waits for: a newer load or a stop makes a load stale, and a stale
    load stops at its next block and publishes nothing; the next load waits for that. A read
    that hangs on a slow disk holds up the end of the program not at all, and the next
    audition for half a second at most (WorkerPool.h): then the stale load is left its
    thread, and ends whenever the disk answers, holding the engine's shared state, never the
    engine. Its window is taken back the moment it goes stale, so it holds no more than the
    block it waits for.

    Only a read unanswered past its limit (ReadsInFlight.h) counts as waiting. An audition of
    a take one of whose files such a read waits for is refused at once, saying that the disk
    holding that file does not answer; a load whose own read goes unanswered says the same and is
    abandoned; a take none of whose files waits plays, whatever waits elsewhere.

    A load publishes a new window, together with its play position and fades, in one section
    under the spin lock; the audio callback only ever tries that lock and plays silence when
    it is busy, so it never sees a new window at an old position. */
class PreviewEngine : public juce::AudioSource,
                      private juce::Timer
{
    struct State;                    // what the loads share with the engine
    std::shared_ptr<State> state;    // first: the public flags below refer into it

public:
    /** Where the sound goes. */
    enum class OutputMode : int
    {
        defaultDevice,   // opens the default output device: no inputs, two outputs
        drivenByCaller,  // no device: the owner calls prepareToPlay and getNextAudioBlock itself
        none             // no device at all, exactly as when none could be opened
    };

    struct WindowInfo
    {
        double startSeconds = 0.0;   // of the take, where the loaded window starts
        double lengthSeconds = 0.0;  // of the loaded window; 0 without one
        double totalSeconds = 0.0;   // the take: the longest requested file
    };

    static constexpr int overviewBuckets = 700;
    static constexpr double maxWindowSeconds = 300.0;
    static constexpr double seekLeadSeconds = 75.0;        // a window loaded for a seek starts this far before it
    static constexpr double firstSoundCursor = -2.0;       // a cursor that means: start at the first sound
    static constexpr int idleTimerIntervalMs = 500;

    explicit PreviewEngine (OutputMode mode = OutputMode::defaultDevice);

    /** Makes every load stale without waiting for it. */
    ~PreviewEngine() override;

    //==============================================================================
    /** Stops what plays, then loads the files, mixed, and plays them from `startSeconds`
        under `key`. A rate of 0 or less counts as 48000; a cursor below 0 means the
        window start, -2 the first sound. Does nothing more without files or without an
        open device. Never waits for an earlier load. */
    void play (const juce::Array<juce::File>& files, double sampleRate, const juce::String& label,
               const juce::String& key, double startSeconds = 0.0, double cursorSeconds = -1.0);

    /** Stops when `key` is current; otherwise exactly as `play`. */
    void playOrStop (const juce::Array<juce::File>& files, double sampleRate, const juce::String& label,
                     const juce::String& key, double startSeconds = 0.0, double cursorSeconds = -1.0);

    /** Ends playback with a short fade-out and abandons a running load; forgets the key,
        the overview key and the status. The window is released at the next timer tick. */
    void stop();

    /** A fraction 0..1 of the whole take; loads a new window around the target when it lies
        outside the loaded one, keeping the play state. */
    void seekTo (double fractionOfTake);

    /** A fraction 0..1 of the loaded window. */
    void seekInWindow (double fractionOfWindow);

    /** True when `key` is the current non-empty key and the engine is loading, playing or
        still holds the window it loaded for it. */
    bool isCurrent (const juce::String& key) const;

    /** True while any load of this engine, current or abandoned, has not ended yet. */
    bool isLoaderRunning() const;

    /** Bytes the loads of this engine hold in windows they have not published yet: the
        current load's only, since a stale one gives its window back. */
    juce::int64 getBytesHeldByLoads() const;

    /** The sentence saying why the audition of `key` does not play, while `key` is current
        and its load failed or was refused; empty otherwise. */
    juce::String getFailure (const juce::String& key) const;

    juce::String getStatus() const;
    juce::String getCurrentKey() const;
    juce::String getOverviewKey() const;
    WaveformOverview getOverview() const;

    double getTotalSeconds() const;
    WindowInfo getWindow() const;
    double getPlayFraction() const;     // of the take, 0..1; -1 when nothing is loaded
    double getPositionSeconds() const;  // of the take; 0 when nothing is loaded
    double getBufferFraction() const;   // of the window, 0..1; -1 when nothing is loaded

    //==============================================================================
    // juce::AudioSource: called by the device (or the owner, when driven by the caller).
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    //==============================================================================
    bool deviceOpen = false;  // only then can anything play; pages test it before auditioning
    juce::String deviceError; // a sentence saying why there is no output (empty when open)

    std::atomic<bool>& playing;
    std::atomic<bool>& loading;
    std::atomic<float>& progress;

private:
    void timerCallback() override;

    void openDefaultDevice();
    void load (double startSeconds, bool autoplay, double cursorSeconds);

    const OutputMode outputMode;

    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer player;

    // One load at a time. One whose read goes unanswered keeps a thread of its own; every
    // other load of its file is refused, so such threads are as many as files that wait.
    WorkerPool loaders { "Velvane preview loader", 1, juce::Thread::Priority::low, WorkerPool::oneThreadPerUnansweredFile };

    // What `play` asked for; a seek loads another window of the same files. Message thread only.
    juce::Array<juce::File> requestFiles;
    double requestRate = 48000.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewEngine)
};

} // namespace korvid::ui
