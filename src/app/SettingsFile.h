#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace korvid::ui
{
    /** The settings file, written only through the checked text writer: a save that is cut
        short (a full disk, a file-size limit) leaves the file as it was, and the change
        stays pending for the next save. The framework's own writer never runs: it is told
        not to save, and its delayed save is replaced by this class's own.

        Several windows of the program share the file, each with its own copy of the
        settings. A save writes the values this window changed (set, changed or removed since
        it last read or wrote the file) over the file as it stands, under a lock on its folder,
        and takes in what another window wrote there meanwhile; so each keeps the other's
        changes, also when both save at the same moment.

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

        /** An empty `file` keeps the settings for this run only. */
        SettingsFile (const juce::File& file, Options options);

        /** Writes a pending change. */
        ~SettingsFile() override;

        /** Writes the file when something changed since the last save; true when nothing
            needed writing or the write succeeded. */
        bool saveIfNeeded();

        /** Writes the file now; false, with the file as it was, when that failed. */
        bool save();

        /** For a change that reads a value and writes it back (a list that grows): takes in
            the file as it stands first, then runs `change` and saves, all under the lock, so
            another window's change to the same value is kept too. `change` runs (on the
            settings in memory) also when the file cannot be written. */
        bool saveChange (const std::function<void()>& change);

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

        /** The values as the file held them when this window last read or wrote it. */
        juce::StringPairArray lastSynced;

        DelayedSave delayedSave { *this };

        bool takeInFileAsItStands();

        JUCE_DECLARE_NON_COPYABLE (SettingsFile)
    };
}
