#include "app/AppState.h"
#include "app/SettingsFile.h"
#include "core/platform/FolderLock.h"
#include "core/storage/SettingsDocument.h"
#include "support/MessageLoop.h"
#include "support/OtherWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace korvid::ui
{
namespace
{
    /** One settings file that several windows of the program open, each with its own SettingsFile. */
    class SettingsFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("velvane-settings-file-test-" + juce::Uuid().toString());
            file = folder.getChildFile ("Velvane").getChildFile ("Velvane.settings");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        std::unique_ptr<SettingsFile> openWindow() const
        {
            return std::make_unique<SettingsFile> (file, AppState::settingsOptionsFor ("Velvane"));
        }

        juce::StringPairArray onDisk() const
        {
            juce::StringPairArray properties (false);
            juce::String problem;
            EXPECT_TRUE (SettingsFile::readFile (file, properties, problem)) << problem;
            return properties;
        }

        juce::File folder, file;
    };

    TEST_F (SettingsFileTest, EachWindowWritesWhatItChangedOverTheFileAsItStands)
    {
        {
            auto earlier = openWindow();
            earlier->setValue ("customPalette", "<PALETTE text=\"ffe0e0e0\"/>");
            earlier->setValue ("importRecurse", "1");
            earlier->setValue ("nameVocabulary", "Cue\nStem");
            ASSERT_TRUE (earlier->save());
        }

        auto a = openWindow();
        auto b = openWindow();   // started before A changed anything

        a->setValue ("uiScalePercent", 110);
        a->setValue ("nameVocabulary", "Cue\nStem\nMix");
        ASSERT_TRUE (a->saveIfNeeded());

        // B changes other keys, removes one, and closes.
        b->setValue ("presetId", "p1");
        b->removeValue ("importRecurse");
        b.reset();

        auto disk = onDisk();
        EXPECT_EQ (disk["uiScalePercent"], "110");
        EXPECT_EQ (disk["nameVocabulary"], "Cue\nStem\nMix");
        EXPECT_EQ (disk["customPalette"], "<PALETTE text=\"ffe0e0e0\"/>");
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_FALSE (disk.containsKey ("importRecurse"));

        // A's next save keeps what B wrote and removed, and A now holds it too.
        a->setValue ("useCustomPalette", "1");
        ASSERT_TRUE (a->save());
        disk = onDisk();
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_FALSE (disk.containsKey ("importRecurse"));
        EXPECT_EQ (disk["useCustomPalette"], "1");
        EXPECT_EQ (disk["uiScalePercent"], "110");
        EXPECT_EQ (a->getValue ("presetId"), "p1");
        EXPECT_FALSE (a->containsKey ("importRecurse"));

        // A list read and written back under the lock keeps another window's entry.
        b = openWindow();
        const auto append = [] (SettingsFile& window, const juce::String& entry)
        {
            return window.saveChange ([&] { window.setValue ("recentProjects", window.getValue ("recentProjects") + entry + "\n"); });
        };

        ASSERT_TRUE (append (*a, "/one.vlpr"));
        ASSERT_TRUE (append (*b, "/two.vlpr"));
        EXPECT_EQ (onDisk()["recentProjects"], "/one.vlpr\n/two.vlpr\n");

        // A file damaged meanwhile is kept aside, never written over, and said; the window's
        // settings, as it last knew the file, are written whole.
        std::vector<SettingsFile::UnreadableFile> told;
        a->onUnreadableFile = [&told] (const SettingsFile::UnreadableFile& unreadable) { told.push_back (unreadable); };
        ASSERT_TRUE (file.replaceWithText ("{ not settings"));
        a->setValue ("uiScalePercent", 120);
        ASSERT_TRUE (a->save());
        EXPECT_EQ (file.getSiblingFile ("Velvane.unreadable.settings").loadFileAsString(), "{ not settings");
        ASSERT_EQ (told.size(), 1u);
        EXPECT_EQ (told[0].keptAs, file.getSiblingFile ("Velvane.unreadable.settings"));
        EXPECT_FALSE (told[0].neverRead);
        EXPECT_TRUE (told[0].problem.isNotEmpty());
        disk = onDisk();
        EXPECT_EQ (disk["uiScalePercent"], "120");
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_EQ (disk["recentProjects"], "/one.vlpr\n");
    }

    // Two windows saving at the same moment, each in a process of its own, many times over.
    TEST_F (SettingsFileTest, SavesTwoWindowsMakeAtTheSameMomentLoseNoChange)
    {
        constexpr int perWindow = 300;
        test::OtherWindow other;
        ASSERT_TRUE (other.startSavingSettings (file, "other-", perWindow));

        {
            auto window = openWindow();

            for (int i = 0; i < perWindow; ++i)
            {
                window->setValue ("this-" + juce::String (i), i);
                window->save();
                test::pumpMessages (1);
            }

            // One the other window kept waiting too long is written by the next save.
            ASSERT_TRUE (test::pumpMessagesUntil ([&window]
            {
                if (! window->isWaitingForLock() && window->needsToBeSaved())
                    window->save();

                return ! window->isWaitingForLock() && ! window->needsToBeSaved();
            }, 60000 * test::sanitizerSlowdown));
        }

        ASSERT_TRUE (other.finished (60000 * test::sanitizerSlowdown));

        const auto disk = onDisk();
        EXPECT_EQ (disk.size(), 2 * perWindow);

        for (const juce::String prefix : { "this-", "other-" })
            for (int i = 0; i < perWindow; ++i)
                EXPECT_EQ (disk[prefix + juce::String (i)], juce::String (i)) << prefix << i;
    }

    // Another window, in a process of its own, holds the lock while it writes the file in place:
    // a save never waits for it on the message thread, and writes, moves and reads nothing
    // until it has the lock; one kept waiting too long keeps its values for the next save.
    TEST_F (SettingsFileTest, ASaveWritesNothingUntilItHasTheLockAndNeverWaitsForIt)
    {
        {
            auto earlier = openWindow();
            earlier->setValue ("presetId", "p0");
            earlier->setValue ("uiScalePercent", 100);
            ASSERT_TRUE (earlier->save());
        }

        auto window = openWindow();
        bool toldUnreadable = false;
        window->onUnreadableFile = [&toldUnreadable] (const SettingsFile::UnreadableFile&) { toldUnreadable = true; };

        test::OtherWindow other;
        ASSERT_TRUE (other.holdLockOf (folder.getChildFile ("Velvane")));
        const juce::String halfWritten ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n  <VALUE name=\"pres");
        ASSERT_TRUE (file.replaceWithText (halfWritten));

        window->setValue ("uiScalePercent", 120);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (window->save());

        // Sooner than the lock's own wait: the save did not wait for the lock.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) FolderLock::defaultTimeoutMs);
        EXPECT_TRUE (window->isWaitingForLock());

        // The window goes on answering while it waits, and then gives up.
        std::optional<SettingsFile::SaveEnd> end;
        window->whenSaved ([&end] (SettingsFile::SaveEnd saveEnd) { end = saveEnd; });
        double longestStall = 0.0, last = juce::Time::getMillisecondCounterHiRes();

        ASSERT_TRUE (test::pumpMessagesUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longestStall = juce::jmax (longestStall, now - last);
            last = now;
            return end.has_value();
        }, 20000));

        EXPECT_EQ (*end, SettingsFile::SaveEnd::lockBusy);
        EXPECT_LT (longestStall, 500.0);
        EXPECT_EQ (file.loadFileAsString(), halfWritten);
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
        EXPECT_FALSE (toldUnreadable);
        EXPECT_TRUE (window->needsToBeSaved());
        EXPECT_EQ (window->getValue ("uiScalePercent"), "120");

        // The other window finishes its file with a value of its own, and lets go.
        {
            juce::StringPairArray finished;
            finished.set ("presetId", "p1");
            finished.set ("uiScalePercent", "100");
            ASSERT_TRUE (file.replaceWithText (settingsDocumentText (finished)));
        }

        other.end();
        EXPECT_TRUE (window->saveIfNeeded());

        const auto disk = onDisk();
        EXPECT_EQ (disk["uiScalePercent"], "120");
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
        EXPECT_FALSE (toldUnreadable);
    }

    // A change that reads a value and writes it back, made while another window holds the lock:
    // shown at once, and made again on the file as it stands once the lock is had.
    TEST_F (SettingsFileTest, AChangeMadeWhileTheLockIsHeldIsMadeAgainOnTheFileAsItStands)
    {
        auto window = openWindow();
        const auto append = [&window] (const juce::String& entry)
        {
            return window->saveChange ([entry, target = window.get()]
            {
                target->setValue ("recentProjects", target->getValue ("recentProjects") + entry + "\n");
            });
        };

        test::OtherWindow other;
        ASSERT_TRUE (other.holdLockOf (folder.getChildFile ("Velvane")));

        EXPECT_FALSE (append ("/mine.vlpr"));
        EXPECT_EQ (window->getValue ("recentProjects"), "/mine.vlpr\n");
        window->setValue ("uiScalePercent", 110);
        EXPECT_FALSE (append ("/later.vlpr"));

        // Meanwhile the other window wrote its own entry.
        {
            juce::StringPairArray written;
            written.set ("recentProjects", "/theirs.vlpr\n");
            written.set ("presetId", "p1");
            ASSERT_TRUE (file.replaceWithText (settingsDocumentText (written)));
        }

        other.end();

        ASSERT_TRUE (test::pumpMessagesUntil ([&window] { return ! window->isWaitingForLock(); }, 20000));
        const auto disk = onDisk();
        EXPECT_EQ (disk["recentProjects"], "/theirs.vlpr\n/mine.vlpr\n/later.vlpr\n");
        EXPECT_EQ (disk["uiScalePercent"], "110");
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_EQ (window->getValue ("recentProjects"), disk["recentProjects"]);
        EXPECT_FALSE (window->needsToBeSaved());
    }
}
}
