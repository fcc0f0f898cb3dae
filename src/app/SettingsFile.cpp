#include "app/SettingsFile.h"

#include "core/platform/FolderLock.h"
#include "core/platform/SafeFileWriter.h"
#include "core/storage/DocumentReading.h"
#include "core/storage/SettingsDocument.h"

#include <utility>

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

        // Copies keep the key comparison of the settings.
        juce::StringPairArray emptyLike (const juce::StringPairArray& values)
        {
            auto empty = values;
            empty.clear();
            return empty;
        }
    }

    SettingsFile::SettingsFile (const juce::File& file, Options options)
        : juce::PropertiesFile (juce::File(), withoutFrameworkSaves (options)),
          settingsFile (file),
          lockWait (file.getParentDirectory())
    {
        // Read without the lock: windows replace the file in one step, so it is read whole.
        juce::String problem;
        fileRead = file == juce::File() || readFile (file, getAllProperties(), problem);
        lastSynced = baseline = getAllProperties();
    }

    SettingsFile::~SettingsFile()
    {
        lockWait.cancel();
        delayedSave.stopTimer();
        waiters.clear();

        if (! needsToBeSaved() && queued.empty())
            return;

        saveRequested = true;

        if (isWritable())
        {
            settingsFile.getParentDirectory().createDirectory();

            if (const FolderLock lock (settingsFile.getParentDirectory(), closingWaitMs); ! lock.timedOut())
                saveUnderLock ({});
        }

        // The framework's destructor would try to save too.
        setNeedsToBeSaved (false);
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

    bool SettingsFile::isWritable() const
    {
        return settingsFile != juce::File() && ! settingsFile.isDirectory();
    }

    bool SettingsFile::saveIfNeeded()
    {
        if (needsToBeSaved() || ! queued.empty())
            return save();

        // A look under way is not a save: nothing of this window's waits for it.
        if (! lockWait.isWaiting())
            lastEnd = SaveEnd::written;

        return true;
    }

    bool SettingsFile::save()
    {
        return startSave ({});
    }

    bool SettingsFile::saveChange (const std::function<void()>& change)
    {
        return startSave (change);
    }

    void SettingsFile::lookUnderLock()
    {
        if (! fileRead && isWritable())
            waitForLock();
    }

    void SettingsFile::whenSaved (std::function<void (SaveEnd)> done)
    {
        if (lockWait.isWaiting())
            waiters.push_back (std::move (done));
        else if (done != nullptr)
            done (lastEnd);
    }

    bool SettingsFile::startSave (const std::function<void()>& change)
    {
        delayedSave.stopTimer();
        saveRequested = true;

        if (! isWritable())
        {
            if (change != nullptr)
                change();

            endSave (SaveEnd::failed);
            return false;
        }

        // A save already waiting takes this change along, in its turn.
        if (! lockWait.isWaiting())
        {
            settingsFile.getParentDirectory().createDirectory();

            if (const FolderLock lock (settingsFile.getParentDirectory(), 0); ! lock.timedOut())
                return saveUnderLock (change) == SaveEnd::written;
        }

        if (change != nullptr)
            queueChange (change);

        waitForLock();
        return false;
    }

    void SettingsFile::waitForLock()
    {
        if (lockWait.isWaiting())
            return;

        lockWait.run (FolderLock::defaultTimeoutMs, [this] (const FolderLock& lock)
        {
            if (! lock.timedOut())
            {
                saveUnderLock ({});
                return;
            }

            // Kept for the next save, which also looks again. A look alone leaves nothing of
            // this window's unwritten.
            if (! saveRequested)
            {
                endSave (SaveEnd::written);
                return;
            }

            setNeedsToBeSaved (true);
            endSave (SaveEnd::lockBusy);
        });
    }

    SettingsFile::SaveEnd SettingsFile::saveUnderLock (const std::function<void()>& change)
    {
        if (! takeInFileAsItStands())
        {
            if (change != nullptr)
                queueChange (change);

            if (saveRequested)
                setNeedsToBeSaved (true);

            tellSetAside (false);
            return endSave (SaveEnd::failed);
        }

        if (change != nullptr)
            change();

        // A look finds nothing of this window's to write.
        if (! saveRequested && ! needsToBeSaved())
        {
            tellSetAside (false);
            return endSave (SaveEnd::written);
        }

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

        if (! writeFileSafely (settingsFile, text, error, LineEnds::carriageReturnLineFeed))
        {
            setNeedsToBeSaved (true);
            tellSetAside (false);
            return endSave (SaveEnd::failed);
        }

        lastSynced = baseline = written;
        setNeedsToBeSaved (false);
        tellSetAside (true);
        return endSave (SaveEnd::written);
    }

    // A file set aside is said once the save has ended, so the sentence says whether this
    // window's settings took its place.
    void SettingsFile::tellSetAside (bool savedInItsPlace)
    {
        auto toTell = std::exchange (setAsideToTell, std::nullopt);

        if (! toTell.has_value() || onUnreadableFile == nullptr)
            return;

        toTell->savedInItsPlace = savedInItsPlace && toTell->keptAs != juce::File();
        onUnreadableFile (*toTell);
    }

    SettingsFile::SaveEnd SettingsFile::endSave (SaveEnd end)
    {
        lastEnd = end;
        saveRequested = false;

        if (end == SaveEnd::written)
            delayedSave.stopTimer();

        // Taken out first: one told may start the next save.
        auto toTell = std::move (waiters);
        waiters.clear();

        for (auto& done : toTell)
            if (done != nullptr)
                done (end);

        return end;
    }

    // What this window changed since `before`: the settings in memory against it.
    SettingsFile::Edit SettingsFile::changesSince (const juce::StringPairArray& before)
    {
        const juce::ScopedLock sl (getLock());
        const auto& mine = getAllProperties();
        Edit edit;
        edit.set = emptyLike (before);

        for (int i = 0; i < mine.size(); ++i)
        {
            const auto& key = mine.getAllKeys()[i];

            if (! before.containsKey (key) || before[key] != mine.getAllValues()[i])
                edit.set.set (key, mine.getAllValues()[i]);
        }

        for (const auto& key : before.getAllKeys())
            if (! mine.containsKey (key))
                edit.removed.add (key);

        return edit;
    }

    // The change runs at once on the settings in memory; what this window changed before it
    // is kept beside it, so the file's values get both again, in their order.
    void SettingsFile::queueChange (const std::function<void()>& change)
    {
        const juce::ScopedLock sl (getLock());
        auto edit = changesSince (baseline);
        edit.change = change;
        queued.push_back (std::move (edit));
        change();
        baseline = getAllProperties();
    }

    // Under the lock: this window's changes since it last read or wrote the file, put over
    // the file as it stands, so what another window wrote there and this one did not change
    // is taken in. A file that cannot be read now is damaged, not half written: it is kept
    // aside and this window's settings, as it last knew the file, are written whole. False
    // when it cannot be moved aside either: it is never written over.
    bool SettingsFile::takeInFileAsItStands()
    {
        auto onDisk = emptyLike (lastSynced);
        juce::String problem;

        if (! readFile (settingsFile, onDisk, problem))
        {
            const auto aside = unusedAsideFile (settingsFile);
            const bool moved = aside != juce::File() && settingsFile.moveFileTo (aside);

            if (moved || ! saidUnmovable)
                setAsideToTell = UnreadableFile { problem, moved ? aside : juce::File(), ! fileRead };

            if (! moved)
            {
                saidUnmovable = true;
                return false;
            }

            onDisk = lastSynced;
        }

        fileRead = true;
        saidUnmovable = false;

        const juce::ScopedLock sl (getLock());
        auto& mine = getAllProperties();

        // What changed since the last queued change, taken before the queue runs again.
        const auto latest = changesSince (baseline);
        auto merged = onDisk;

        const auto apply = [&merged] (const Edit& edit)
        {
            for (int i = 0; i < edit.set.size(); ++i)
                merged.set (edit.set.getAllKeys()[i], edit.set.getAllValues()[i]);

            for (const auto& key : edit.removed)
                merged.remove (juce::StringRef (key));
        };

        // Each queued change reads what it changes from the file's values.
        for (const auto& edit : queued)
        {
            apply (edit);
            mine = merged;
            edit.change();
            merged = mine;
        }

        apply (latest);
        mine = merged;
        queued.clear();
        lastSynced = baseline = onDisk;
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
