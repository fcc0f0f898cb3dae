#include "app/AppState.h"
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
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

        // A file damaged meanwhile is kept aside, never written over; the window's settings,
        // as it last knew the file, are written whole.
        ASSERT_TRUE (file.replaceWithText ("{ not settings"));
        a->setValue ("uiScalePercent", 120);
        ASSERT_TRUE (a->save());
        EXPECT_EQ (file.getSiblingFile ("Velvane.unreadable.settings").loadFileAsString(), "{ not settings");
        disk = onDisk();
        EXPECT_EQ (disk["uiScalePercent"], "120");
        EXPECT_EQ (disk["presetId"], "p1");
        EXPECT_EQ (disk["recentProjects"], "/one.vlpr\n");
    }

    // Two windows saving at the same moment, modelled by two threads with a settings file each.
    TEST_F (SettingsFileTest, SavesTwoWindowsMakeAtTheSameMomentLoseNoChange)
    {
        constexpr int perWindow = 40;
        std::vector<std::unique_ptr<SettingsFile>> windows;
        windows.push_back (openWindow());
        windows.push_back (openWindow());

        std::vector<std::thread> threads;
        std::vector<int> failures (windows.size(), 0);

        for (size_t w = 0; w < windows.size(); ++w)
        {
            threads.emplace_back ([&windows, &failures, w]
            {
                auto& window = *windows[w];

                for (int i = 0; i < perWindow; ++i)
                {
                    window.setValue ("w" + juce::String ((int) w) + "-" + juce::String (i), i);

                    if (! window.save())
                        ++failures[w];
                }
            });
        }

        for (auto& thread : threads)
            thread.join();

        windows.clear();
        EXPECT_EQ (failures, std::vector<int> ({ 0, 0 }));

        const auto disk = onDisk();
        EXPECT_EQ (disk.size(), 2 * perWindow);

        for (int w = 0; w < 2; ++w)
            for (int i = 0; i < perWindow; ++i)
                EXPECT_EQ (disk["w" + juce::String (w) + "-" + juce::String (i)], juce::String (i));
    }
}
}
