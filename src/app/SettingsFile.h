#pragma once

#include "ui/FolderLockWait.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <vector>

namespace korvid::ui
{
    /** The settings file, read and written only through the checked text reader and writer:
        a save that is cut short (a full disk, a file-size limit) leaves the file as it was,
        and the change stays pending for the next save. The framework's own reader and writer
        never run: they are given no file, and its delayed save is replaced by this class's own.

        Several windows of the program share the file, each with its own copy of the
        settings. A save writes the values this window changed (set, changed or removed since
        it last read or wrote the file) over the file as it stands, read again under the lock
        on its folder, and takes in what another window wrote there meanwhile; so each keeps
        the other's changes, also when both save at the same moment. Nothing is written, moved
        or set aside without that lock (where the folder keeps no locks, there is none to have).

        The lock is never waited for: a save is made at once when the lock is free, else about
        once a frame it is tried again, for at most FolderLock::defaultTimeoutMs; a save that
        cannot have it by then keeps its values for the next save.

        A file is read without the lock when opened (another window replaces it in one step);
        one that cannot be read then is only called unreadable once it was read again under
        the lock (lookUnderLock), and is then kept aside and said through onUnreadableFile.

        A change is written `saveDelayMs` after the last one, or by the next save, or when
        the file is destroyed. saveIfNeeded and save hide the framework's functions of the
        same name; called through a juce::PropertiesFile reference they write nothing.
        Message thread only. */
    class SettingsFile : public juce::PropertiesFile
    {
    public:
        static constexpr int saveDelayMs = 3000;

        /** The largest settings file that is read. Settings take a few kilobytes; a larger
            file is damaged. */
        static constexpr juce::int64 maxFileBytes = 1024 * 1024;

        /** How long the save made as the file is destroyed may wait for another window: a
            frame or two. */
        static constexpr int closingWaitMs = 30;

        enum class SaveEnd : int
        {
            written,    // everything this window changed is in the file
            failed,     // the file could not be written: the values wait for the next save
            lockBusy    // another window held the lock too long: the values wait for the next save
        };

        /** A file that could not be read under the lock. */
        struct UnreadableFile
        {
            juce::String problem;       // one sentence
            juce::File keptAs;          // empty when it could not be moved, and stays where it is
            bool neverRead = false;     // this window has run on the defaults so far
            bool savedInItsPlace = false;   // this window's settings were written under its name
        };

        /** An empty `file` keeps the settings for this run only. */
        SettingsFile (const juce::File& file, Options options);

        /** Writes a pending change, when the lock can be had within closingWaitMs. */
        ~SettingsFile() override;

        const juce::File& getFile() const noexcept   { return settingsFile; }

        /** Whether these settings hold the file's: it was read, or was absent or empty. */
        bool hasReadFile() const noexcept   { return fileRead; }

        /** Writes the file when something changed since the last save; true when nothing
            needed writing or it was written now. */
        bool saveIfNeeded();

        /** Writes the file; true when it was written now, false when that failed (the file
            is as it was) or waits for the lock. */
        bool save();

        /** For a change that reads a value and writes it back (a list that grows): takes in
            the file as it stands first, then runs `change` and saves, all under the lock, so
            another window's change to the same value is kept too. `change` also runs at once
            on the settings in memory when the lock is not free or the file cannot be written,
            and once more on the file's values when the save is made. True as save. */
        bool saveChange (const std::function<void()>& change);

        /** When the file could not be read at opening: reads it again under the lock, now or
            as soon as that is free; takes its values when it reads now, else keeps it aside. */
        void lookUnderLock();

        /** A save (or look) is waiting for the lock. */
        bool isWaitingForLock() const noexcept   { return lockWait.isWaiting(); }

        /** Runs `done` once the save under way has ended, or at once with how the last one
            ended when none is waiting. Dropped when the file goes first. */
        void whenSaved (std::function<void (SaveEnd)> done);

        /** Told on the message thread whenever the file was read under the lock and could
            not be read. */
        std::function<void (const UnreadableFile&)> onUnreadableFile;

        /** Reads a settings file as the framework would: true with its properties when it is
            absent or empty, or a properties document of at most maxFileBytes that passes the
            XML screen; false with one sentence in `problem` otherwise. */
        static bool readFile (const juce::File& file, juce::StringPairArray& properties, juce::String& problem);

    protected:
        void propertyChanged() override;

    private:
        struct DelayedSave : juce::Timer
        {
            explicit DelayedSave (SettingsFile& ownerToSave) : owner (ownerToSave) {}
            void timerCallback() override;
            SettingsFile& owner;
        };

        /** What this window changed between two moments (values set, keys removed), then
            a change that reads a value and writes it back, made again on the file's values. */
        struct Edit
        {
            juce::StringPairArray set;
            juce::StringArray removed;
            std::function<void()> change;
        };

        const juce::File settingsFile;

        /** The values as the file held them when this window last read or wrote it. */
        juce::StringPairArray lastSynced;

        /** The values right after the last queued change ran; lastSynced when none is queued. */
        juce::StringPairArray baseline;

        /** Changes made while the lock was not free, in order. */
        std::vector<Edit> queued;

        bool fileRead = false;
        bool saveRequested = false;
        bool saidUnmovable = false;
        std::optional<UnreadableFile> setAsideToTell;   // said once the save that found it has ended
        SaveEnd lastEnd = SaveEnd::written;
        std::vector<std::function<void (SaveEnd)>> waiters;

        DelayedSave delayedSave { *this };
        FolderLockWait lockWait;

        bool isWritable() const;
        bool startSave (const std::function<void()>& change);
        void waitForLock();
        SaveEnd saveUnderLock (const std::function<void()>& change);
        SaveEnd endSave (SaveEnd end);
        Edit changesSince (const juce::StringPairArray& before);
        void queueChange (const std::function<void()>& change);
        bool takeInFileAsItStands();
        void tellSetAside (bool savedInItsPlace);

        JUCE_DECLARE_NON_COPYABLE (SettingsFile)
    };
}
