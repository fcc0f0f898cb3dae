#pragma once

#include "core/platform/SafeFileWriter.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace korvid::ui
{
    /** Writes the documents the composer saves to a place of their choice (projects, reports,
        exported presets) on worker threads, so that a disk that stops answering never holds
        up the window. The caller makes the text on the message thread; only the write waits
        on the disk.

        Saves of one file run one after another, in the order they were asked for (a file is
        the same file when its path is the same); saves of different files run side by side,
        each on a thread of its own, so that however many wait on a disk that does not answer,
        a save elsewhere is written at once.
        A save once asked for goes to its end: the file then holds the whole new text, or
        keeps what it held. Message thread only. */
    class DocumentSaves
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            /** A save was asked for or has ended. */
            virtual void documentSavesChanged() = 0;
        };

        struct Document
        {
            juce::File target;
            juce::String text;
            LineEnds lineEnds = LineEnds::lineFeed;
            juce::String what;   // what is saved, as a sentence names it: "the project"
        };

        /** How a save ended, on the message thread: `ok`, or one sentence for the user. */
        using Ended = std::function<void (bool ok, const juce::String& error)>;

        DocumentSaves();

        /** Drops the saves that have not begun. One being written ends on its own and then
            replaces nothing: the file keeps what it held. Waits for nothing. */
        ~DocumentSaves();

        /** Queues the save. `whenEnded` runs once it has ended, before the listeners hear
            of it. */
        void save (Document document, Ended whenEnded);

        /** A save was asked for and has not ended (begun or waiting behind another). */
        bool isSaving() const noexcept     { return ! saves.empty(); }

        /** The same for the saves of one file. */
        bool isSaving (const juce::File& target) const;

        /** Runs `then` once no save of `target` is left: with `ok` when the last of them ended
            well (the file holds its text), else with that save's sentence (the file holds what
            it held before). At once, inside this call, when none is left now. Dropped when this
            object goes first. For whoever reads back a file that a save may still be writing. */
        void whenSaved (const juce::File& target, Ended then);

        /** "Saving the project to '/path/Film.vlpr'..." for the oldest save; empty when none. */
        juce::String savingText() const;

        /** "Waiting for the project to be saved to 'Film.vlpr'." for the oldest save, with how
            many more wait behind it; empty when none. */
        juce::String waitText() const;

        /** "Saved the project to '/path/Film.vlpr'." for a while after the last save ended
            well, so that a save that waited on its disk, or one that landed while others still
            wait, does not end unseen; empty after a failure (which its asker tells), once
            another save was asked for, and once the while is over. */
        juce::String savedText() const;

        /** How long `savedText` stays. */
        static constexpr juce::uint32 savedTextShownMs = 5000;

        /** How many saves have ended without success so far. */
        int failureCount() const noexcept  { return failures; }

        juce::ListenerList<Listener> listeners;

    private:
        struct Save
        {
            int number = 0;
            Document document;
            Ended whenEnded;
            bool begun = false;
        };

        void beginWhatMayBegin();
        void begin (Save& save);
        void ended (int number, bool ok, const juce::String& error);

        struct Reader
        {
            juce::File target;
            Ended then;
        };

        std::vector<Save> saves;   // in the order they were asked for
        std::vector<Reader> readers;   // waiting for the saves of their file to end
        int lastNumber = 0;
        int failures = 0;
        juce::String lastSaved;   // the sentence for the last save that ended well
        juce::uint32 lastSavedAt = 0;
        std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>> (false);

        JUCE_DECLARE_WEAK_REFERENCEABLE (DocumentSaves)
        JUCE_DECLARE_NON_COPYABLE (DocumentSaves)
    };
}
