#include "app/SettingsFile.h"

#include "core/platform/FolderLock.h"
#include "core/platform/SafeFileWriter.h"
#include "core/storage/DocumentReading.h"
#include "core/storage/SettingsDocument.h"

namespace korvid::ui
{
    namespace
    {
        juce::PropertiesFile::Options withoutFrameworkSaves (juce::PropertiesFile::Options options)
        {
            // Its writer does not notice a write that stops short, and would then put the
            // short file in place of the settings.
            options.doNotSave = true;
            options.millisecondsBeforeSaving = -1;
            return options;
        }
    }

    SettingsFile::SettingsFile (const juce::File& file, Options options)
        : juce::PropertiesFile (file, withoutFrameworkSaves (options)),
          lastSynced (getAllProperties())
    {
    }

    SettingsFile::~SettingsFile()
    {
        delayedSave.stopTimer();
        saveIfNeeded();
    }

    bool SettingsFile::readFile (const juce::File& file, juce::StringPairArray& properties, juce::String& problem)
    {
        properties.clear();

        // Nothing there, or nothing in it: nothing to lose.
        if (! file.existsAsFile() || file.getSize() == 0)
            return true;

        juce::String text;

        switch (readDocumentText (file, maxFileBytes, text))
        {
            case DocumentRead::unreadable:
                problem = "The file could not be opened for reading.";
                return false;

            case DocumentRead::tooLarge:
                problem = "The file is larger than the " + juce::String (maxFileBytes / 1024) + " kB limit.";
                return false;

            case DocumentRead::ok:
                break;
        }

        return readSettingsDocument (text, properties, problem);
    }

    bool SettingsFile::saveIfNeeded()
    {
        return ! needsToBeSaved() || save();
    }

    bool SettingsFile::save()
    {
        return saveChange ({});
    }

    bool SettingsFile::saveChange (const std::function<void()>& change)
    {
        delayedSave.stopTimer();
        const auto& file = getFile();
        bool writable = file != juce::File() && ! file.isDirectory();

        // A window kept waiting this long goes on without the lock: a change held only in
        // memory would be lost at the exit.
        std::unique_ptr<FolderLock> lock;

        if (writable)
        {
            file.getParentDirectory().createDirectory();
            lock = std::make_unique<FolderLock> (file.getParentDirectory(), FolderLock::defaultTimeoutMs);
            writable = takeInFileAsItStands();
        }

        if (change != nullptr)
            change();

        if (! writable)
            return false;

        juce::StringPairArray written;
        juce::String text;

        {
            const juce::ScopedLock sl (getLock());
            written = getAllProperties();
            text = settingsDocumentText (written);
        }

        // A failed save says nothing: the file keeps its former settings, and the change
        // is written by the next save.
        juce::String error;

        if (! writeFileSafely (file, text, error, LineEnds::carriageReturnLineFeed))
            return false;

        lastSynced = written;
        delayedSave.stopTimer();
        setNeedsToBeSaved (false);
        return true;
    }

    // This window's changes since it last read or wrote the file, put over the file as it
    // stands: what another window wrote there and this one did not change is taken in. False
    // when the file cannot be read and cannot be moved aside either: it is never written over.
    bool SettingsFile::takeInFileAsItStands()
    {
        const auto& file = getFile();
        auto onDisk = lastSynced;   // same key comparison as the settings
        juce::String problem;

        if (! file.existsAsFile() || file.getSize() == 0)
        {
            // Gone or emptied by hand: this window's settings are written whole.
        }
        else if (! readFile (file, onDisk, problem))
        {
            // Damaged since the start: kept beside, as at the start, and this window's settings written whole.
            const auto aside = unusedAsideFile (file);

            if (aside == juce::File() || ! file.moveFileTo (aside))
                return false;

            onDisk = lastSynced;
        }

        const juce::ScopedLock sl (getLock());
        auto& mine = getAllProperties();
        auto merged = onDisk;

        for (int i = 0; i < mine.size(); ++i)
        {
            const auto& key = mine.getAllKeys()[i];
            const auto& value = mine.getAllValues()[i];

            if (! lastSynced.containsKey (key) || lastSynced[key] != value)
                merged.set (key, value);
        }

        for (const auto& key : lastSynced.getAllKeys())
            if (! mine.containsKey (key))
                merged.remove (juce::StringRef (key));

        mine = merged;
        lastSynced = onDisk;
        return true;
    }

    void SettingsFile::propertyChanged()
    {
        juce::PropertiesFile::propertyChanged();
        delayedSave.startTimer (saveDelayMs);
    }

    void SettingsFile::DelayedSave::timerCallback()
    {
        owner.saveIfNeeded();
    }
}
