/*
 * Tests of the application state against real files. Each test gets its own temporary root with a
 * home folder, and HOME and XDG_CONFIG_HOME point into it. A test builds the state through
 * start(), with scripted dialogs that record each notice and answer each question from a queue. It
 * then checks the settings, template store, preset library, recent lists and project opening and
 * saving by reading the files back on their own, with settingsOnDisk or bytesIn. Messages are
 * pumped so that delayed saves, notices and the session's project jobs can run.
 */
#include "app/AppState.h"
#include "app/ProjectSaving.h"
#include "app/ProjectOpening.h"
#include "app/SessionWorkerPermissions.h"
#include "support/FileSizeCap.h"
#include "support/MessageLoop.h"
#include "support/OtherWindow.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/UnlistableFolder.h"

#include "core/model/BuiltInPresets.h"
#include "core/platform/FolderLock.h"
#include "core/storage/ProjectFile.h"
#include "ui/PreviewTestAudio.h"
#include "ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace korvid::ui
{
namespace
{
    using testing::ScriptedDialogs;


    // Counts the change callbacks actually delivered. A ChangeBroadcaster folds several messages
    // sent before the next dispatch into one, so the count is read only after pumping.
    struct ChangeCounter final : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    // Runs the message loop for a fixed time rather than until a condition. The tests use it where
    // nothing more is expected to arrive, so that a notice or change sent late would still be
    // caught by the check that follows.
    void pumpMessages (int milliseconds = 60)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** What the settings file holds on disk right now, read without the application state. */
    std::unique_ptr<juce::PropertiesFile> settingsOnDisk (const juce::String& programName = "Velvane")
    {
        // The same options the state uses, so the file is parsed in the same form. doNotSave keeps
        // this reader from writing the file back when it goes, which would change what a later
        // check reads.
        auto options = AppState::settingsOptionsFor (programName);
        options.doNotSave = true;
        return std::make_unique<juce::PropertiesFile> (AppState::settingsFileFor (programName), options);
    }

    // Writes settings as the program itself would, with its own options, under either program
    // name. Tests call it before start() to seed the settings a run reads.
    void writeSettings (const juce::String& programName, const juce::StringPairArray& values)
    {
        juce::PropertiesFile file (AppState::settingsFileFor (programName), AppState::settingsOptionsFor (programName));

        // Each key is set on its own. The save below writes them all in one document.
        for (const auto& key : values.getAllKeys())
            file.setValue (key, values[key]);

        ASSERT_TRUE (file.save());
    }

    /** A home folder of its own for every test, so the settings, presets and templates of
        one test never reach another (or the user's). */
    class AppStateTest : public ::testing::Test
    {
    protected:
        // A random Uuid in the folder's name keeps each run's files apart from any other run or
        // any leftovers.
        void SetUp() override
        {
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("velvane-app-state-test-" + juce::Uuid().toString());
            ASSERT_TRUE (root.createDirectory());

            home = root.getChildFile ("home");
            ASSERT_TRUE (home.createDirectory());
            // Both variables point inside the root, so the state finds its settings under
            // home/.config, as appData() expects, and never in the user's real folders.
            homeVariable.emplace ("HOME", home.getFullPathName());
            configVariable.emplace ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName());
        }

        // The state goes first, so its closing save still writes into the test's home while the
        // variables point there. Then the variables are restored, and only then is the folder
        // deleted.
        void TearDown() override
        {
            state.reset();
            configVariable.reset();
            homeVariable.reset();
            root.deleteRecursively();
        }

        /** Folders "Import 0" ... below the test's root, made on disk. */
        juce::Array<juce::File> makeImportFolders (int count) const
        {
            // Created in order, so folders[i] is named "Import i". A test can then tell from a
            // position in the list which folder was added when.
            juce::Array<juce::File> folders;

            for (int i = 0; i < count; ++i)
            {
                folders.add (root.getChildFile ("Import " + juce::String (i)));
                EXPECT_TRUE (folders.getLast().createDirectory());
            }

            return folders;
        }

        // The raw pointer is taken before ownership moves into the state, so a test can read what
        // was asked and queue answers. It stays valid only as long as state does.
        AppState& start()
        {
            auto scripted = std::make_unique<ScriptedDialogs>();
            dialogs = scripted.get();
            // A state with no preview output, built exactly as the program builds it.
            state = std::make_unique<AppState> (PreviewEngine::OutputMode::none, std::move (scripted));
            return *state;
        }

        // The old state is destroyed first, so its closing save has ended before the new state
        // reads the settings file.
        void restart()
        {
            state.reset();
            start();
        }

        juce::File appData() const { return home.getChildFile (".config"); }

        juce::File root, home;
        // Optional, so TearDown can end each override at a chosen point rather than at the
        // fixture's destruction.
        std::optional<test::ScopedEnvironmentVariable> homeVariable, configVariable;
        std::unique_ptr<AppState> state;
        ScriptedDialogs* dialogs = nullptr;
    };

    //==============================================================================
    TEST_F (AppStateTest, FirstStartUsesTheDefaultsAndKeepsSettingsInTheAppDataFolder)
    {
        auto& s = start();

        // The settings file, and the presets beside it, sit in a folder named for the program
        // under the config folder, not directly in the home folder.
        EXPECT_EQ (s.settings->getFile(), appData().getChildFile ("Velvane/Velvane.settings"));
        EXPECT_EQ (s.presetStore->root, appData().getChildFile ("Velvane/Presets"));
        EXPECT_EQ (s.presetId, makeEmptyPreset().id);
        EXPECT_EQ (s.session.getPreset().id, makeEmptyPreset().id);
        EXPECT_EQ (s.outputFolder, juce::File());
        EXPECT_EQ (s.projectFile, juce::File());
        EXPECT_FALSE (s.hasReport);
        EXPECT_FALSE (s.getStemsAlphabetical());
        EXPECT_TRUE (s.getRecentProjects().isEmpty());
        EXPECT_TRUE (s.getRecentImportFolders().isEmpty());
        EXPECT_FALSE (s.isPresetModified());

        // Closing the state is what writes the settings the next lines read from disk.
        state.reset();

        // The exit writes the preset id; an empty output folder is not written.
        const auto onDisk = settingsOnDisk();
        EXPECT_EQ (onDisk->getValue ("presetId"), makeEmptyPreset().id);
        EXPECT_FALSE (onDisk->containsKey ("outputFolder"));
        // Nothing is made directly in the home folder: everything lives under the config folder.
        EXPECT_FALSE (home.getChildFile ("Velvane").exists());
    }

    TEST_F (AppStateTest, EarlierSettingsAreCopiedOnceAndOnlyRead)
    {
        // Settings under the earlier program name, including the older key that stands for the
        // alphabetical stem order.
        writeSettings ("Korvid", [] {
            juce::StringPairArray values;
            values.set ("uiScalePercent", "110");
            values.set ("recentImportFolders", "/a\n/b");
            values.set ("reviewAlphabeticalStems", "1");
            return values;
        }());
        // The earlier file uses the same naming scheme as the current one, only with the earlier
        // name.
        const auto earlierFile = AppState::settingsFileFor ("Korvid");
        EXPECT_EQ (earlierFile, appData().getChildFile ("Korvid/Korvid.settings"));
        const auto earlierText = earlierFile.loadFileAsString();

        // The first start finds no settings under the current name, so it copies the earlier ones.
        // The block below reads the new file without the state.
        start();
        {
            // Copied and saved at once, before anything else was written.
            const auto onDisk = settingsOnDisk();
            EXPECT_EQ (onDisk->getValue ("uiScalePercent"), "110");
            EXPECT_EQ (onDisk->getValue ("recentImportFolders"), "/a\n/b");
            EXPECT_TRUE (state->getStemsAlphabetical());
        }
        // The earlier file is read, never written: its bytes are unchanged.
        EXPECT_EQ (earlierFile.loadFileAsString(), earlierText);

        state.reset();
        // Changed after the copy. The second start already finds a settings file of its own, so
        // these values must not come across.
        writeSettings ("Korvid", [] {
            juce::StringPairArray values;
            values.set ("uiScalePercent", "90");
            values.set ("customPalette", "changed later");
            return values;
        }());

        start();
        EXPECT_EQ (state->settings->getValue ("uiScalePercent"), "110");
        EXPECT_FALSE (state->settings->containsKey ("customPalette"));
    }

    TEST_F (AppStateTest, EmptyEarlierSettingsCopyNothing)
    {
        // writeSettings makes the folder; the line after fixes the exact contents, a document with
        // no values at all.
        writeSettings ("Korvid", {});
        AppState::settingsFileFor ("Korvid").replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES/>\n");

        auto& s = start();
        // Only what the start-up itself writes.
        EXPECT_FALSE (s.settings->containsKey ("uiScalePercent"));
        EXPECT_FALSE (s.settings->containsKey ("recentProjects"));
    }

    //==============================================================================
    /** Damaged settings files of every kind the start must survive: the bytes, and what the
        notice must name as the reason. */
    struct DamagedSettings
    {
        const char* name;
        juce::MemoryBlock bytes;
        juce::String reason;
    };

    // The string's UTF-8 bytes without a terminator, so a comparison with a file's contents is
    // exact.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::MemoryBlock bytesIn (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Each entry holds the damaged bytes and a fragment the notice must contain. The same list is
    // used both for the current file and for the earlier name's file.
    std::vector<DamagedSettings> damagedSettingsFiles()
    {
        const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        // The parser recurses once per level it opens; the closing tags would not fit the size limit.
        const auto nested = header + "<PROPERTIES>" + juce::String::repeatedString ("<a>", 200000);

        // Well-formed, but one byte over the limit.
        const auto value = "<PROPERTIES>\n  <VALUE name=\"big\" val=\"";
        const auto ending = juce::String ("\"/>\n</PROPERTIES>\n");
        // Chosen so the whole document is exactly maxSettingsFileBytes + 1 bytes. With a limit of
        // 1000 and 90 bytes of fixed text, the padding is 911 and the file 1001 bytes.
        const auto padding = (int) AppState::maxSettingsFileBytes + 1
                           - (int) (header.getNumBytesAsUTF8() + std::strlen (value) + ending.getNumBytesAsUTF8());
        const auto huge = header + value + juce::String::repeatedString ("x", padding) + ending;

        // One case each for nesting, size, garbage bytes, a cut document, the wrong root element
        // and an entity declaration. The last is refused for the declaration itself, before any
        // expansion.
        return {
            { "nested 200,000 levels deep", bytesOf (nested), "more than 64 levels deep" },
            { "over the size limit", bytesOf (huge), "larger than the 1024 kB limit" },
            { "not XML at all", bytesOf ("\x01\x02 PROP garbage {"), "This is not valid XML" },
            { "cut off half way", bytesOf (header + "<PROPERTIES>\n  <VALUE name=\"presetId\" val=\"x"), "This is not valid XML" },
            { "another kind of document", bytesOf (header + "<PRESET/>"), "<PRESET> where <PROPERTIES>" },
            { "entities that expand", bytesOf (header + "<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;&a;\">]><PROPERTIES>&a;</PROPERTIES>"),
              "declaration" },
        };
    }

    TEST_F (AppStateTest, ADamagedSettingsFileIsKeptAsideAndTheProgramStartsAndClosesOnDefaults)
    {
        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        const auto kept = settingsFile.getSiblingFile ("Velvane.unreadable.settings");

        for (const auto& damaged : damagedSettingsFiles())
        {
            SCOPED_TRACE (damaged.name);
            // Both files are removed each round. A kept copy left from the round before would send
            // this round's copy to a numbered name (see AnEarlierKeptCopyIsNeverReplaced).
            settingsFile.deleteFile();
            kept.deleteFile();
            ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile.replaceWithData (damaged.bytes.getData(), damaged.bytes.getSize()));

            // A start on the defaults, the file moved aside unread before anything was written.
            auto& s = start();
            // The start falls back to the defaults: the empty preset, no "big" value from the huge
            // case, and the same settings path, now for a new file.
            EXPECT_EQ (s.presetId, makeEmptyPreset().id);
            EXPECT_FALSE (s.settings->containsKey ("big"));
            EXPECT_EQ (s.settings->getFile(), settingsFile);
            EXPECT_TRUE (kept.existsAsFile());
            EXPECT_TRUE (bytesIn (kept) == damaged.bytes);   // not written over, not even read into a new form

            // Said once the start is over.
            test::pumpMessagesUntil ([this] { return ! dialogs->asked.empty(); });
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (dialogs->asked[0].title, "The settings could not be read");
            EXPECT_TRUE (dialogs->asked[0].message.contains (damaged.reason)) << dialogs->asked[0].message;
            EXPECT_TRUE (dialogs->asked[0].message.contains (kept.getFullPathName())) << dialogs->asked[0].message;

            // The close writes new settings beside the kept copy.
            s.setStemsAlphabetical (true);
            state.reset();
            EXPECT_EQ (settingsOnDisk()->getValue ("presetId"), makeEmptyPreset().id);
            EXPECT_TRUE (settingsOnDisk()->getBoolValue ("stemsAlphabetical"));
            EXPECT_TRUE (bytesIn (kept) == damaged.bytes);

            // The next start reads them and has nothing to say.
            start();
            EXPECT_TRUE (state->getStemsAlphabetical());
            pumpMessages();
            EXPECT_TRUE (dialogs->asked.empty());
            state.reset();
        }
    }

    TEST_F (AppStateTest, AnUnreadableTemplateStoreIsKeptAsideAndSaidOnce)
    {
        const auto storeFile = TemplateStore::defaultFile();
        const auto kept = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
        // Valid JSON followed by maxFileBytes spaces. Only the size can refuse it; a parse alone
        // would accept it.
        const auto tooLarge = "{\"templates\": []}" + juce::String::repeatedString (" ", (int) TemplateStore::maxFileBytes);

        struct Case { const char* what; juce::String content; juce::String reason; };
        const Case cases[] {
            { "over the size limit", tooLarge, "larger than the 4 MB limit" },
            { "not a template list", "{ broken", "does not hold a list of stem templates" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // The whole folder goes each round, so a kept copy from the round before cannot change
            // this round's names.
            storeFile.getParentDirectory().deleteRecursively();
            ASSERT_TRUE (storeFile.getParentDirectory().createDirectory());
            ASSERT_TRUE (storeFile.replaceWithText (c.content));

            auto& s = start();
            EXPECT_TRUE (s.templates.templates.empty());
            // The unreadable file is moved aside, not copied: it is gone from its own place, and
            // the kept copy holds its exact text.
            EXPECT_FALSE (storeFile.exists());
            EXPECT_EQ (kept.loadFileAsString(), c.content);

            test::pumpMessagesUntil ([this] { return ! dialogs->asked.empty(); });
            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (dialogs->asked[0].title, "The stem templates could not be read");
            EXPECT_TRUE (dialogs->asked[0].message.contains (c.reason)) << dialogs->asked[0].message;
            EXPECT_TRUE (dialogs->asked[0].message.contains (kept.getFullPathName())) << dialogs->asked[0].message;

            // The next start has nothing to say, and a saved template lands beside the kept copy.
            restart();
            pumpMessages();
            EXPECT_TRUE (dialogs->asked.empty());

            juce::String error;
            // The first save after the notice writes a new store file with only this template. The
            // kept copy stays as it was.
            ASSERT_TRUE (state->templates.addOrReplace (StemTemplate ({}, "Pad", "PD", 0xff8a8f94, { "pad" }, {}), error)) << error;
            EXPECT_EQ (kept.loadFileAsString(), c.content);
            EXPECT_EQ (TemplateStore (storeFile).templates.size(), 1u);
            state.reset();
        }
    }

    TEST_F (AppStateTest, ATemplateStoreReadShortenedIsSaidOnceAndKeptAsideBeforeASave)
    {
        const auto storeFile = TemplateStore::defaultFile();
        const auto kept = storeFile.getSiblingFile ("StemTemplates.uncut.json");
        // 5000 characters, above the 4096-character keyword limit named in the expected notice.
        const auto longWord = juce::String::repeatedString ("w", 5000);
        const auto written = templateStoreToJson ({ StemTemplate ({}, "Low Brass", "LB", 0xff8a8f94, { "brass", longWord }, {}) });
        ASSERT_TRUE (storeFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (storeFile.replaceWithText (written));

        // Said once the start is over; the file is left as it is.
        auto& s = start();
        ASSERT_EQ (s.templates.templates.size(), 1u);
        test::pumpMessagesUntil ([this] { return ! dialogs->asked.empty(); });
        // A further pump after the first notice, so a second notice would show in the size check.
        pumpMessages();
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (dialogs->asked[0].title, "Some stem templates were shortened");
        EXPECT_TRUE (dialogs->asked[0].message.contains ("'Low Brass': 1 keyword longer than 4096 characters")) << dialogs->asked[0].message;
        EXPECT_TRUE (dialogs->asked[0].message.contains (kept.getFullPathName())) << dialogs->asked[0].message;
        // Reading the shortened store leaves the file as it was, and keeps nothing aside until a
        // save is about to write over it.
        EXPECT_EQ (storeFile.loadFileAsString(), written);
        EXPECT_FALSE (kept.exists());

        // A save keeps the file aside first, and the next start has nothing to say.
        juce::String error;
        ASSERT_TRUE (s.templates.addOrReplace (StemTemplate ({}, "Pad", "PD", 0xff8a8f94, { "pad" }, {}), error)) << error;
        // The save copies the full file aside before writing. The next start reads two templates,
        // the shortened one and the new one, and says nothing.
        EXPECT_EQ (kept.loadFileAsString(), written);
        restart();
        pumpMessages();
        EXPECT_TRUE (dialogs->asked.empty());
        EXPECT_EQ (state->templates.templates.size(), 2u);
    }

    // Two windows of the program at once, the second started before the first changed anything.
    TEST_F (AppStateTest, TwoWindowsKeepEachOthersSettings)
    {
        start();
        // A second state on the same settings file, with dialogs of its own, started before the
        // first changed anything.
        auto other = std::make_unique<AppState> (PreviewEngine::OutputMode::none, std::make_unique<ScriptedDialogs>());

        const auto first = root.getChildFile ("First.vlpr");
        const auto second = root.getChildFile ("Second.vlpr");
        state->settings->setValue ("uiScalePercent", 110);
        state->settings->saveIfNeeded();
        // The first state saved the scale explicitly and added a recent project, which the
        // expected list shows on disk before the second state adds its own.
        state->addRecentProject (first);

        other->addRecentProject (second);
        // The second state's list holds the first state's project too. It takes in what is on disk
        // before adding its own entry, rather than writing over it from its own start.
        EXPECT_EQ (other->getRecentProjects(), juce::Array<juce::File> ({ second, first }));
        other.reset();

        {
            const auto onDisk = settingsOnDisk();
            EXPECT_EQ (onDisk->getValue ("uiScalePercent"), "110");
            EXPECT_EQ (onDisk->getValue ("recentProjects"), second.getFullPathName() + "\n" + first.getFullPathName());
            EXPECT_EQ (onDisk->getValue ("presetId"), makeEmptyPreset().id);
        }

        // The first window's close keeps what the second wrote.
        restart();
        EXPECT_EQ (state->settings->getIntValue ("uiScalePercent"), 110);
        EXPECT_EQ (state->getRecentProjects(), juce::Array<juce::File> ({ second, first }));
    }

   #if ! JUCE_WINDOWS
    // Another window, in a process of its own, holds the lock while it writes the settings in
    // place: the start goes on at once on the defaults and calls nothing unreadable; the file
    // is read again once the lock is had, and only then kept aside when it still cannot be read.
    TEST_F (AppStateTest, ASettingsFileIsCalledUnreadableOnlyOnceReadUnderTheLock)
    {
        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        const auto kept = settingsFile.getSiblingFile ("Velvane.unreadable.settings");
        writeSettings ("Velvane", [] { juce::StringPairArray v; v.set ("uiScalePercent", "110"); return v; }());
        // The whole, valid file and its first half as text, which no longer parses.
        const auto good = bytesIn (settingsFile);
        const auto halfWritten = bytesIn (settingsFile).toString().substring (0, (int) good.getSize() / 2);

        for (const bool finishedWhole : { true, false })
        {
            SCOPED_TRACE (finishedWhole ? "the other window finishes the file" : "the file stays cut");
            ASSERT_TRUE (settingsFile.replaceWithData (good.getData(), good.getSize()));

            // Another process holds the settings folder's lock for as long as the object lives or
            // until end(). Only then is the file cut, as if that process were writing it.
            test::OtherWindow other;
            ASSERT_TRUE (other.holdLockOf (settingsFile.getParentDirectory()));
            ASSERT_TRUE (settingsFile.replaceWithText (halfWritten));

            const auto started = juce::Time::getMillisecondCounterHiRes();
            auto& s = start();
            // The start does not wait for the lock: it must be back within two seconds, on the
            // defaults, without having read the file.
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
            EXPECT_FALSE (s.settings->hasReadFile());
            // Nothing is kept aside while the lock is held, since a cut file then may only be half
            // written.
            EXPECT_FALSE (kept.exists());
            EXPECT_EQ (settingsFile.loadFileAsString(), halfWritten);

            if (finishedWhole)
            {
                // In the first round the other process finishes its write before it lets the lock
                // go.
                ASSERT_TRUE (settingsFile.replaceWithData (good.getData(), good.getSize()));
            }

            other.end();
            // Waits until the state has the lock and has read the file again. The pump after it
            // gives a notice time to arrive.
            ASSERT_TRUE (test::pumpMessagesUntil ([&s] { return ! s.settings->isWaitingForLock(); }));
            pumpMessages();

            if (finishedWhole)
            {
                EXPECT_TRUE (dialogs->asked.empty());
                EXPECT_EQ (s.settings->getValue ("uiScalePercent"), "110");
                EXPECT_FALSE (kept.exists());
            }
            else
            {
                ASSERT_EQ (dialogs->asked.size(), 1u);
                EXPECT_EQ (dialogs->asked[0].title, "The settings could not be read");
                EXPECT_TRUE (dialogs->asked[0].message.startsWith ("Velvane could not read its settings file, so it starts "
                                                                   "with the default settings."));
                EXPECT_TRUE (dialogs->asked[0].message.contains (kept.getFullPathName()));
                EXPECT_EQ (kept.loadFileAsString(), halfWritten);
            }

            // The close keeps what the file held, with this window's own values.
            state.reset();
            // When the file stayed cut, nothing of it is merged, so the scale is empty. Either way
            // the close writes this run's preset id.
            EXPECT_EQ (settingsOnDisk()->getValue ("uiScalePercent"), finishedWhole ? "110" : "");
            EXPECT_EQ (settingsOnDisk()->getValue ("presetId"), makeEmptyPreset().id);
            kept.deleteFile();
        }
    }

    // A change to the stem templates while another window holds the lock: the window goes on
    // at once, and the change is made as soon as the lock is had, or refused with a sentence
    // when it is not had in time.
    TEST_F (AppStateTest, ATemplateChangeWaitsForTheLockWithoutHoldingUpTheWindow)
    {
        auto& s = start();
        const StemTemplate pad ({}, "Pad", "PD", 0xff8a8f94, { "pad" }, {});
        // Each call asks the state for one template change, run under the template folder's lock.
        // The second callback records whether the change was made and the sentence given.
        const auto add = [&s, &pad] (std::optional<bool>& ended, juce::String& said)
        {
            s.templateChanges.make ([&pad] (TemplateStore& store, const FolderLock& lock, juce::String& error)
            {
                return store.addOrReplace (pad, lock, error);
            },
            [&ended, &said] (bool ok, const juce::String& error) { ended = ok; said = error; });
        };

        for (const bool letGoInTime : { true, false })
        {
            SCOPED_TRACE (letGoInTime ? "let go in time" : "held too long");
            test::OtherWindow other;
            ASSERT_TRUE (other.holdLockOf (TemplateStore::defaultFile().getParentDirectory()));

            std::optional<bool> ended;
            juce::String said;
            const auto started = juce::Time::getMillisecondCounterHiRes();
            // Made while the other process holds the lock. The call must return at once, with the
            // change waiting.
            add (ended, said);

            // Sooner than the lock's own wait: the window did not wait for the lock.
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, (double) FolderLock::defaultTimeoutMs);
            EXPECT_FALSE (ended.has_value());
            EXPECT_TRUE (s.templateChanges.isWaiting());

            // In the first round the lock is let go after 200 ms, so the change first waits and
            // then is made. In the second round the other process keeps the lock until it goes at
            // the round's end, after the wait is over.
            if (letGoInTime)
            {
                pumpMessages (200);
                other.end();
            }

            ASSERT_TRUE (test::pumpMessagesUntil ([&ended] { return ended.has_value(); }));
            EXPECT_EQ (*ended, letGoInTime);
            // The store on disk, read without the state, holds the template only when the change
            // was made.
            EXPECT_EQ (TemplateStore (TemplateStore::defaultFile()).templates.size(), letGoInTime ? 1u : 0u);

            EXPECT_EQ (said, letGoInTime ? juce::String()
                                         : juce::String ("Another open window is saving the stem templates right now, so "
                                                         "this change was not saved; try again in a moment."));

            // The store is removed, so the second round starts without the first round's template.
            TemplateStore::defaultFile().deleteFile();
        }
    }
   #endif

    // A template store cut by another program after the window read it: a change keeps what
    // the window shows, and says where the cut file went.
    TEST_F (AppStateTest, AChangeToATemplateStoreCutMeanwhileSaysWhereTheFileWasKept)
    {
        const auto storeFile = TemplateStore::defaultFile();
        std::vector<StemTemplate> twelve;

        // Names "Template 00" to "Template 11". paddedLeft keeps them in the same order as text
        // and as numbers.
        for (int i = 0; i < 12; ++i)
            twelve.push_back (StemTemplate ("User", "Template " + juce::String (i).paddedLeft ('0', 2), {}, 0xff8a8f94, { "word" }, {}));

        ASSERT_TRUE (storeFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (storeFile.replaceWithText (templateStoreToJson (twelve)));

        auto& s = start();
        ASSERT_EQ (s.templates.templates.size(), 12u);
        // The first 300 characters of the same document, which no longer parse. They are written
        // after the state has read the whole store.
        const auto cut = templateStoreToJson (twelve).substring (0, 300);
        ASSERT_TRUE (storeFile.replaceWithText (cut));

        std::optional<bool> ended;
        s.templateChanges.make ([] (TemplateStore& store, const FolderLock& lock, juce::String& error)
        {
            return store.addOrReplace (StemTemplate ({}, "Pad", "PD", 0xff8a8f94, { "pad" }, {}), lock, error);
        },
        [&ended] (bool ok, const juce::String&) { ended = ok; });

        // Waits for both the change's end and the notice of the unreadable file, which may come in
        // either order.
        ASSERT_TRUE (test::pumpMessagesUntil ([this, &ended] { return ended.has_value() && ! dialogs->asked.empty(); }));
        EXPECT_TRUE (*ended);
        // The new file holds the twelve templates the window had read plus the new one, written
        // from memory rather than from the cut file.
        EXPECT_EQ (TemplateStore (storeFile).templates.size(), 13u);

        const auto kept = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
        EXPECT_EQ (kept.loadFileAsString(), cut);
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (dialogs->asked[0].title, "The stem templates could not be read");
        EXPECT_TRUE (dialogs->asked[0].message.contains (kept.getFullPathName())) << dialogs->asked[0].message;
        EXPECT_TRUE (dialogs->asked[0].message.contains ("13 templates this window shows")) << dialogs->asked[0].message;
    }

    TEST_F (AppStateTest, AnEarlierKeptCopyIsNeverReplaced)
    {
        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        // A kept copy from an earlier run is already in the place a kept copy takes.
        ASSERT_TRUE (settingsFile.getSiblingFile ("Velvane.unreadable.settings").replaceWithText ("earlier"));
        ASSERT_TRUE (settingsFile.replaceWithText ("{ broken"));

        start();
        state.reset();

        EXPECT_EQ (settingsFile.getSiblingFile ("Velvane.unreadable.settings").loadFileAsString(), "earlier");
        // The new unreadable file goes to the next free name, with "-2" before the extension, and
        // the earlier copy keeps its text.
        EXPECT_EQ (settingsFile.getSiblingFile ("Velvane.unreadable-2.settings").loadFileAsString(), "{ broken");
    }

    TEST_F (AppStateTest, EmptyOrMissingSettingsAreNoDamage)
    {
        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        // An empty file is read as no settings, not as damage.
        ASSERT_TRUE (settingsFile.replaceWithText ({}));

        start();
        pumpMessages();
        EXPECT_TRUE (dialogs->asked.empty());
        state.reset();

        // Only one settings file is left after the close: the empty file was written over, not
        // kept aside.
        EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.settings").size(), 1);
        EXPECT_EQ (settingsOnDisk()->getValue ("presetId"), makeEmptyPreset().id);
    }

    TEST_F (AppStateTest, ADamagedEarlierSettingsFileIsPassedOverUntouched)
    {
        const auto earlier = AppState::settingsFileFor ("Korvid");

        for (const auto& damaged : damagedSettingsFiles())
        {
            SCOPED_TRACE (damaged.name);
            AppState::settingsFileFor ("Velvane").deleteFile();
            ASSERT_TRUE (earlier.getParentDirectory().createDirectory());
            // The damaged file is placed under the earlier name, and no current settings file
            // exists, so the start looks at the earlier one.
            ASSERT_TRUE (earlier.replaceWithData (damaged.bytes.getData(), damaged.bytes.getSize()));

            start();
            EXPECT_FALSE (state->settings->containsKey ("big"));
            pumpMessages();
            EXPECT_TRUE (dialogs->asked.empty());
            state.reset();

            EXPECT_TRUE (bytesIn (earlier) == damaged.bytes);
            // Nothing is kept aside next to the earlier file, and no notice is shown: a damaged
            // earlier file is simply not copied.
            EXPECT_EQ (earlier.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
        }
    }

    //==============================================================================
    TEST_F (AppStateTest, SavedSettingsAreTheFrameworksDocumentAndReadBackWithEveryKey)
    {
        // Values that test the writer: XML markup inside a value, quotes and ampersands, an
        // unclosed tag with a line break, UTF-8 text with trailing blanks, and an empty value.
        juce::StringPairArray values;
        values.set ("customPalette", "<PALETTE windowBackground=\"ff101820\" text=\"ffe0e0e0\"/>");
        values.set ("useCustomPalette", "1");
        values.set ("recentProjects", "/films/One.vlpr\n/films/Two & \"three\" <four>.vlpr");
        values.set ("exportNames", "<not closed\nSecond line");
        values.set ("composer", juce::CharPointer_UTF8 ("Zo\xc3\xab \xe5\xb1\xb1\xe7\x94\xb0  "));
        values.set ("cueFolder", juce::CharPointer_UTF8 ("/films/Cue \xf0\x9f\x8e\xbb \xf0\x9d\x84\x9e\xf0\xa0\xae\xb7"));
        values.set ("nothing", "");

        auto& s = start();

        for (const auto& key : values.getAllKeys())
            s.settings->setValue (key, values[key]);

        s.saveSettings();
        const auto onDisk = settingsOnDisk();

        for (const auto& key : values.getAllKeys())
        {
            SCOPED_TRACE (key);
            EXPECT_TRUE (onDisk->containsKey (key));
            EXPECT_EQ (onDisk->getValue (key), values[key]);
        }

        EXPECT_EQ (onDisk->getValue ("presetId"), makeEmptyPreset().id);
        // One more than the values set: the state adds its own preset id.
        EXPECT_EQ (onDisk->getAllProperties().size(), values.size() + 1);

        // Byte for byte the document the framework itself writes.
        const auto frameworkFile = root.getChildFile ("framework.settings");
        {
            juce::PropertiesFile framework (frameworkFile, AppState::settingsOptionsFor ("Velvane"));
            // The same properties given to a plain PropertiesFile with the state's options. Its
            // bytes must match the state's own save exactly.
            framework.getAllProperties() = s.settings->getAllProperties();
            ASSERT_TRUE (framework.save());
        }
        EXPECT_TRUE (bytesIn (s.settings->getFile()) == bytesIn (frameworkFile));
    }

    TEST_F (AppStateTest, AChangeIsWrittenByTheDelayedSave)
    {
        auto& s = start();
        const auto folder = root.getChildFile ("Out");
        // A change to the output folder is not saved at once. The wait below allows up to a minute
        // for the delayed save to write it.
        s.setOutputFolder (folder);
        EXPECT_FALSE (settingsOnDisk()->containsKey ("outputFolder"));

        EXPECT_TRUE (test::pumpMessagesUntil ([&folder]
        {
            return settingsOnDisk()->getValue ("outputFolder") == folder.getFullPathName();
        }, 60000));
    }

   #if ! JUCE_WINDOWS
    // A disk that fills while the settings are written: whichever save meets it, the file
    // stays as it was, no temporary file is left, and the change is written by a later save.
    // A file found unreadable by a save is kept aside; what is said of the new file follows
    // what the full disk let the save do.
    TEST_F (AppStateTest, AFileSetAsideByASaveTheDiskStoppedIsNotSaidToBeReplaced)
    {
        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        const auto keptSettings = settingsFile.getSiblingFile ("Velvane.unreadable.settings");
        auto& s = start();
        s.saveSettings();
        // A document cut inside a value's name. The next save finds the file unreadable and must
        // keep it aside before writing.
        ASSERT_TRUE (settingsFile.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"pres"));
        // The start's own notices are cleared, so only what this save says is counted.
        dialogs->asked.clear();

        {
            // The cap is in force only inside this block, around the change whose save writes at
            // once.
            const test::FileSizeCap cap (10);
            s.setStemsAlphabetical (true);
        }

        ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! dialogs->asked.empty(); }));
        EXPECT_TRUE (keptSettings.existsAsFile());
        // The cut file was moved aside and the new one could not be written, so no settings file
        // is left. The notice says the new file is still to come.
        EXPECT_FALSE (settingsFile.existsAsFile());
        EXPECT_TRUE (dialogs->asked[0].message.endsWith ("could not be written yet; the next save tries again."))
            << dialogs->asked[0].message;

        // Without the cap the next save writes the change.
        s.saveSettings();
        EXPECT_TRUE (settingsOnDisk()->getBoolValue ("stemsAlphabetical"));

        // The template store alike: the refusal says where the unreadable file went.
        const auto storeFile = TemplateStore::defaultFile();
        const auto keptStore = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
        // A cut template store, read again with load() so the state holds it as unreadable before
        // the change is made.
        ASSERT_TRUE (storeFile.replaceWithText ("{ \"templates\": [ { \"displayName\": \"Pa"));
        s.templates.load();
        dialogs->asked.clear();

        std::optional<juce::String> refusal;
        {
            const test::FileSizeCap cap (10);
            s.templateChanges.make ([] (TemplateStore& store, const FolderLock& lock, juce::String& error)
            {
                return store.addOrReplace (StemTemplate ({}, "Pad", "PD", 0xff8a8f94, { "pad" }, {}), lock, error);
            },
            [&refusal] (bool ok, const juce::String& error) { refusal = ok ? juce::String() : error; });
        }

        ASSERT_TRUE (test::pumpMessagesUntil ([&refusal] { return refusal.has_value(); }));
        EXPECT_EQ (*refusal, "Writing failed, the disk may be full. The stem templates file, which could not be read, "
                             "was kept as " + keptStore.getFullPathName() + ".");
        EXPECT_TRUE (keptStore.existsAsFile());
        // The refusal alone reports the kept copy: no separate change notice is waiting, and no
        // dialog follows.
        EXPECT_EQ (s.templates.takeChangeNotice(), "");
        test::pumpMessages (100);
        EXPECT_TRUE (dialogs->asked.empty());
    }

    TEST_F (AppStateTest, ASettingsSaveCutShortKeepsTheOldSettingsFile)
    {
        // Four ways a settings save starts: a change saved at once, a recent project, a save on
        // request and the save on closing.
        const struct
        {
            const char* what;
            std::function<void()> save;
        } cases[] {
            { "a change saved at once", [this] { state->setStemsAlphabetical (true); } },
            { "a recent project", [this] { state->addRecentProject (root.getChildFile ("Film.vlpr")); } },
            { "saved on request", [this] { state->saveSettings(); } },
            { "saved on closing", [this] { state.reset(); } },
        };

        const auto settingsFile = AppState::settingsFileFor ("Velvane");
        // 4096 characters, far more than the 100 bytes of room the cap leaves above the file's
        // current size.
        const auto padding = juce::String::repeatedString ("x", 4096);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            start();
            state->saveSettings();
            const auto before = bytesIn (settingsFile);
            ASSERT_GT (before.getSize(), 0u);

            state->settings->setValue ("padding", padding);

            {
                // For a 700-byte file the cap is 800 bytes, so the new document, over 4800 bytes
                // with the padding, cannot be written whole.
                const test::FileSizeCap cap ((juce::int64) before.getSize() + 100);
                c.save();
            }

            // The old file is byte for byte as it was, and no hidden file such as a temporary one
            // is left in the folder.
            EXPECT_TRUE (bytesIn (settingsFile) == before);
            EXPECT_TRUE (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").isEmpty());

            // The closing case destroyed the state. In the others the value must still be waiting,
            // and a plain save writes it.
            if (state != nullptr)
            {
                state->saveSettings();
                EXPECT_TRUE (settingsOnDisk()->getValue ("padding") == padding) << "the change waited for the next save";
                state.reset();
            }

            settingsFile.deleteFile();
        }
    }
   #endif

    TEST_F (AppStateTest, StartsOnTheStoredPresetOrFallsBackToTheLibrarysEmptyPreset)
    {
        // A user preset in the library, remembered by the last run.
        juce::String userId;
        {
            auto& s = start();
            juce::String error;
            // A user preset made from the built-in example, saved in the library under a new id,
            // which userId receives.
            ASSERT_TRUE (s.presetStore->createPreset (makeHybridOrchestraExamplePreset(), "Mine",
                                                      PresetKind::project, userId, error)) << error;
        }

        struct Case
        {
            const char* name;
            // Called on the running state just before the restart. Its result becomes the preset
            // id the closing save writes.
            std::function<juce::String (AppState&)> prepare;   // gives the id to store
            std::function<juce::String()> expectedId;
            juce::String expectedSessionPresetId;
        };

        const Case cases[] = {
            { "no stored id", [] (AppState&) { return juce::String(); },
              [] { return makeEmptyPreset().id; }, makeEmptyPreset().id },
            { "a user preset", [&] (AppState&) { return userId; },
              [&] { return userId; }, userId },
            { "a built-in preset", [] (AppState&) { return makeHybridOrchestraExamplePreset().id; },
              [] { return makeHybridOrchestraExamplePreset().id; }, makeHybridOrchestraExamplePreset().id },
            { "an id the library does not know", [] (AppState&) { return juce::String ("0b6ff7c2-0000-4000-8000-000000000000"); },
              [] { return makeEmptyPreset().id; }, makeEmptyPreset().id },
            { "a preset whose file was deleted", [&] (AppState& s)
              {
                  // The entry's file is deleted while the library still lists it, so the next
                  // start finds an id without a file.
                  s.presetStore->findEntry (userId)->file.deleteFile();
                  return userId;
              },
              [] { return makeEmptyPreset().id; }, makeEmptyPreset().id },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Set on the running state, so the restart's closing save stores it and the new state
            // reads it on start.
            state->presetId = c.prepare (*state);
            restart();
            EXPECT_EQ (state->presetId, c.expectedId());
            EXPECT_EQ (state->session.getPreset().id, c.expectedSessionPresetId);
        }
    }

    TEST_F (AppStateTest, WithoutAnyLibraryPresetTheSessionKeepsItsOwnEmptyPreset)
    {
        // The library cannot make its folders: nothing loads, not even the empty preset.
        ASSERT_TRUE (appData().getChildFile ("Velvane").createDirectory());
        // A file where the presets folder should be, so the library cannot make its folders and
        // has no presets, not even the empty one.
        ASSERT_TRUE (appData().getChildFile ("Velvane/Presets").replaceWithText ("in the way"));
        writeSettings ("Velvane", [] { juce::StringPairArray v; v.set ("presetId", "builtin-empty"); return v; }());

        auto& s = start();
        EXPECT_TRUE (s.presetId.isEmpty());
        EXPECT_EQ (s.session.getPreset().id, makeEmptyPreset().id);
        // With no library preset there is nothing to match, so the session's own empty preset
        // counts as modified.
        EXPECT_TRUE (s.isPresetModified());

        state.reset();
        // The "absent" default tells a missing key from an empty one: the close writes the empty
        // id.
        EXPECT_EQ (settingsOnDisk()->getValue ("presetId", "absent"), "");
    }

    TEST_F (AppStateTest, StoredOutputFolderIsKeptOnlyWhenItExists)
    {
        const auto existing = root.getChildFile ("Deliveries");
        ASSERT_TRUE (existing.createDirectory());
        const auto gone = root.getChildFile ("Gone");

        for (const auto& folder : { existing, gone })
        {
            SCOPED_TRACE (folder.getFullPathName());
            writeSettings ("Velvane", [&] { juce::StringPairArray v; v.set ("outputFolder", folder.getFullPathName()); return v; }());

            start();
            // A folder that exists is taken. One that does not exists gives no output folder for
            // the run.
            EXPECT_EQ (state->outputFolder, folder.isDirectory() ? folder : juce::File());
            state.reset();

            // A folder that went away is forgotten for this run only.
            EXPECT_EQ (settingsOnDisk()->getValue ("outputFolder"), folder.getFullPathName());
        }
    }

    //==============================================================================
    TEST_F (AppStateTest, StemsAlphabeticalFallsBackToTheOlderKey)
    {
        // nullptr means the key is absent. The current key wins whenever it is present; the older
        // one is read only without it.
        struct Case { const char* older; const char* current; bool expected; };
        const Case cases[] = {
            { nullptr, nullptr, false },
            { "1", nullptr, true },
            { "0", nullptr, false },
            { "1", "0", false },
            { "0", "1", true },
            { nullptr, "1", true },
        };

        auto& s = start();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.older ? c.older : "-") + " / " + (c.current ? c.current : "-"));

            // Each case sets or removes both keys, so no value is left from the case before.
            for (auto [key, value] : { std::pair { "reviewAlphabeticalStems", c.older }, std::pair { "stemsAlphabetical", c.current } })
            {
                if (value != nullptr)
                    s.settings->setValue (key, juce::String (value));
                else
                    s.settings->removeValue (key);
            }

            EXPECT_EQ (s.getStemsAlphabetical(), c.expected);
        }

        // The older key says alphabetical and the new setting says not. The new key must win, and
        // the older one must be left as it was.
        s.settings->setValue ("reviewAlphabeticalStems", "1");
        s.setStemsAlphabetical (false);
        EXPECT_FALSE (s.getStemsAlphabetical());

        const auto onDisk = settingsOnDisk();   // saved at once; the older key stays as it was
        EXPECT_EQ (onDisk->getValue ("stemsAlphabetical"), "0");
        EXPECT_EQ (onDisk->getValue ("reviewAlphabeticalStems"), "1");
    }

    //==============================================================================
    TEST_F (AppStateTest, RecentProjectsReadTrimmedAndCapped)
    {
        auto& s = start();

        juce::StringArray lines;
        for (int i = 0; i < 25; ++i)
            lines.add ((i % 3 == 0 ? "  " : "") + root.getChildFile ("p" + juce::String (i) + ".vlpr").getFullPathName() + (i % 4 == 0 ? " \r" : ""));
        lines.insert (3, "");
        lines.insert (7, "   ");
        s.settings->setValue ("recentProjects", lines.joinIntoString ("\n"));

        const auto recent = s.getRecentProjects();
        // Blanks and padding are dropped and the list is cut at maxRecentProjects, so the first
        // entries are p0, p1, ... in order.
        ASSERT_EQ (recent.size(), AppState::maxRecentProjects);
        for (int i = 0; i < recent.size(); ++i)
            EXPECT_EQ (recent[i], root.getChildFile ("p" + juce::String (i) + ".vlpr"));
    }

    TEST_F (AppStateTest, AddingRecentEntriesMovesToTheFrontDropsTheOldestAndSavesAtOnce)
    {
        auto& s = start();
        const auto project = [&] (int i) { return root.getChildFile ("p" + juce::String (i) + ".vlpr"); };

        for (int i = 0; i < 5; ++i)
            s.addRecentProject (project (i));

        // After p0 to p4 the list is 4, 3, 2, 1, 0. Adding p2 again gives 2, 4, 3, 1, 0.
        s.addRecentProject (project (2));   // third from the front
        s.addRecentProject (juce::File());  // ignored

        auto recent = s.getRecentProjects();
        ASSERT_EQ (recent.size(), 5);
        EXPECT_EQ (recent[0], project (2));
        EXPECT_EQ (recent[1], project (4));
        EXPECT_EQ (recent[4], project (0));

        // Sixteen more projects make 21 different entries. The cap of 20 drops p0, the oldest, and
        // p20 leads the list.
        for (int i = 5; i < 21; ++i)
            s.addRecentProject (project (i));

        recent = s.getRecentProjects();
        ASSERT_EQ (recent.size(), 20);
        EXPECT_EQ (recent[0], project (20));
        EXPECT_FALSE (recent.contains (project (0)));   // the oldest went
        EXPECT_EQ (settingsOnDisk()->getValue ("recentProjects").upToFirstOccurrenceOf ("\n", false, false),
                   project (20).getFullPathName());

        // Clearing the list removes the key on disk as well.
        s.clearRecentProjects();
        EXPECT_TRUE (s.getRecentProjects().isEmpty());
        EXPECT_FALSE (settingsOnDisk()->containsKey ("recentProjects"));
    }

    TEST_F (AppStateTest, RecentImportFoldersTakeOnlyExistingFoldersUpToFifteen)
    {
        auto& s = start();
        // Seventeen folders, two more than the cap of 15.
        const auto folders = makeImportFolders (17);

        const auto aFile = root.getChildFile ("file.wav");
        ASSERT_TRUE (aFile.replaceWithText ("x"));

        // A missing path, a file and an empty File are all refused, and no key is written for
        // them.
        for (const auto& notAFolder : { root.getChildFile ("missing"), aFile, juce::File() })
            s.addRecentImportFolder (notAFolder);

        EXPECT_TRUE (s.getRecentImportFolders().isEmpty());
        EXPECT_FALSE (s.settings->containsKey ("recentImportFolders"));

        for (const auto& folder : folders)
            s.addRecentImportFolder (folder);

        const auto recent = s.getRecentImportFolders();
        // Newest first and capped: folders 16 down to 2, so position 14 holds folders[2].
        ASSERT_EQ (recent.size(), AppState::maxRecentImportFolders);
        EXPECT_EQ (recent[0], folders[16]);
        EXPECT_EQ (recent[14], folders[2]);
        EXPECT_TRUE (settingsOnDisk()->getValue ("recentImportFolders").startsWith (folders[16].getFullPathName() + "\n"));
    }

    TEST_F (AppStateTest, RecentImportFoldersAddedTogetherEndAsIfAddedOneByOne)
    {
        auto& s = start();
        const auto folders = makeImportFolders (20);

        const auto missing = root.getChildFile ("missing");
        const juce::Array<juce::File> earlier { folders[3], folders[18], folders[7] };

        const juce::Array<juce::File> cases[] = {
            { folders[1], missing, folders[2] },
            { folders[5], folders[6], folders[5], missing },                        // the last of twins counts
            folders,                                                                // more than fit
            { folders[18], folders[0], folders[19], folders[0], folders[3], juce::File() },
            {},
        };

        for (const auto& given : cases)
        {
            // Each case starts from the same three earlier folders, once added one by one and once
            // as a batch. The two lists must match.
            s.settings->removeValue ("recentImportFolders");

            for (const auto& folder : earlier)
                s.addRecentImportFolder (folder);

            for (const auto& folder : given)
                s.addRecentImportFolder (folder);

            const auto oneByOne = s.getRecentImportFolders();

            s.settings->removeValue ("recentImportFolders");

            for (const auto& folder : earlier)
                s.addRecentImportFolder (folder);

            s.addRecentImportFolders (given);
            EXPECT_EQ (s.getRecentImportFolders(), oneByOne) << given.size();
        }
    }

    // Folders and projects whose paths a plain line would not give back: each comes back from
    // the settings file exactly, in order, also after a restart; plain paths stay plain lines,
    // so an older list reads as it did and an older program still reads those.
    TEST_F (AppStateTest, RecentListsGiveBackEveryPathExactly)
    {
        // Names a plain one-path-per-line list would lose or change. Each is a folder and also the
        // name of a project file inside it.
        const juce::String names[] = {
            "Cue ",                                      // a blank at the end
            "Two\nLines",                                // a line break
            "Tab\tand\rreturn",
            "\"Quoted\" ",
            juce::CharPointer_UTF8 ("Cello \xf0\x9f\x8e\xbb \xe2\x80\x83"),   // beyond the BMP, an em space at the end
            "Back\\slash \\n",
            "Plain",
        };

        juce::Array<juce::File> folders, projects;

        for (const auto& name : names)
        {
            folders.add (juce::File (juce::File::addTrailingSeparator (root.getFullPathName()) + name));
            ASSERT_TRUE (folders.getLast().createDirectory()) << name;
            projects.add (juce::File (juce::File::addTrailingSeparator (folders.getLast().getFullPathName()) + name + ".vlpr"));
        }

        auto& s = start();

        for (int i = 0; i < folders.size(); ++i)
        {
            s.addRecentImportFolder (folders[i]);
            s.addRecentProject (projects[i]);
        }

        juce::Array<juce::File> newestFirst[2];

        // Added oldest first, so the expected lists run from the last index down.
        for (int i = folders.size(); --i >= 0;)
        {
            newestFirst[0].add (folders[i]);
            newestFirst[1].add (projects[i]);
        }

        const auto expectExact = [&] (const char* when)
        {
            SCOPED_TRACE (when);
            // Brackets show trailing blanks that would otherwise be lost in the output.
            const auto shown = [] (const juce::Array<juce::File>& files)
            {
                juce::StringArray paths;

                for (const auto& file : files)
                    paths.add ("[" + file.getFullPathName() + "]");

                return paths.joinIntoString ("\n").toStdString();
            };

            EXPECT_EQ (shown (state->getRecentImportFolders()), shown (newestFirst[0]));
            EXPECT_EQ (shown (state->getRecentProjects()), shown (newestFirst[1]));
        };

        expectExact ("as written");
        const auto stored = settingsOnDisk()->getValue ("recentImportFolders");
        // The newest folder, with the plain name, is stored as a plain line. Tabs and carriage
        // returns in the other names are not written as they are.
        EXPECT_TRUE (stored.startsWith (folders.getLast().getFullPathName() + "\n")) << stored;
        EXPECT_FALSE (stored.containsAnyOf ("\t\r")) << stored;

        restart();
        expectExact ("after a restart");

        // A folder added again moves to the front and is not listed twice.
        state->addRecentImportFolder (folders[1]);
        newestFirst[0].removeAllInstancesOf (folders[1]);
        newestFirst[0].insert (0, folders[1]);
        expectExact ("after adding one again");
    }

    //==============================================================================
    TEST_F (AppStateTest, ModifiedComparesEveryPartOfThePreset)
    {
        auto& s = start();

        // A stored preset with an alternative mix, current in the session.
        auto base = makeHybridOrchestraExamplePreset();
        // A copy of the built-in example, made a user preset of its own with a mix of the first
        // two stems, so every part listed below has something to change.
        base.id = {};
        base.isBuiltIn = false;
        base.name = "With a mix";
        base.kind = PresetKind::project;
        base.schema.submixes.push_back ({ "mix-1", "Strings and brass", "SB",
                                          { base.schema.stems[0].id, base.schema.stems[1].id } });
        juce::String error;
        ASSERT_TRUE (s.presetStore->savePreset (base, error)) << error;
        juce::String storedId;
        // The new id is found by the preset's name in the library's entries.
        for (const auto& entry : s.presetStore->entries)
            if (entry.name == "With a mix")
                storedId = entry.id;
        const auto stored = s.presetStore->loadPreset (storedId);
        ASSERT_TRUE (stored.ok) << stored.validation.toText();

        struct Case { const char* name; std::function<void (Preset&)> edit; bool modified; };
        const Case cases[] = {
            { "unchanged", [] (Preset&) {}, false },
            { "only the modification time", [] (Preset& p) { p.modifiedUtcMs += 5000; }, false },
            { "name", [] (Preset& p) { p.name = "Renamed"; }, true },
            { "plural flag", [] (Preset& p) { p.schema.matchPlurals = ! p.schema.matchPlurals; }, true },
            { "mix short code", [] (Preset& p) { p.schema.submixes[0].shortCode = "SX"; }, true },
            { "mix name", [] (Preset& p) { p.schema.submixes[0].name = "Strings"; }, true },
            { "mix members", [] (Preset& p) { p.schema.submixes[0].stems.remove (1); }, true },
            { "mix removed", [] (Preset& p) { p.schema.submixes.clear(); }, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto edited = stored.preset;
            c.edit (edited);
            s.session.setPreset (edited);
            s.presetId = stored.preset.id;
            EXPECT_EQ (s.isPresetModified(), c.modified);
        }

        s.session.setPreset (stored.preset);
        s.presetId = {};
        // Without a library id the preset counts as modified whatever it holds.
        EXPECT_TRUE (s.isPresetModified());   // no library preset: always modified

        s.presetId = stored.preset.id;
        // The library still lists the id, but its file is gone, so there is nothing to compare
        // against.
        ASSERT_TRUE (s.presetStore->findEntry (s.presetId)->file.deleteFile());
        EXPECT_TRUE (s.isPresetModified());   // its file is gone
    }

    TEST_F (AppStateTest, ModifiedFollowsTheStoredFileWhenItIsWrittenAgain)
    {
        auto& s = start();
        auto preset = makeHybridOrchestraExamplePreset();
        preset.id = "6a1f3e52-1111-4222-8333-444455556666";
        preset.isBuiltIn = false;
        preset.name = "Kept";
        juce::String error;
        ASSERT_TRUE (s.presetStore->savePreset (preset, error)) << error;
        const auto stored = s.presetStore->loadPreset (preset.id);
        ASSERT_TRUE (stored.ok);

        s.session.setPreset (stored.preset);
        s.presetId = preset.id;
        EXPECT_FALSE (s.isPresetModified());

        // The session's edit, then the same edit stored: the copy in memory is read again.
        auto edited = stored.preset;
        edited.schema.stems[0].displayName = "Renamed";
        // Edited in the session only, so the preset differs from its stored file.
        s.session.updatePreset (edited);
        EXPECT_TRUE (s.isPresetModified());
        // Saving the edited preset under the same id makes it match again, so the state compares
        // with the file as written now.
        ASSERT_TRUE (s.presetStore->savePreset (s.session.getPreset(), error)) << error;
        EXPECT_FALSE (s.isPresetModified());

        // Another id: the other preset's file is read.
        s.presetId = makeEmptyPreset().id;
        EXPECT_TRUE (s.isPresetModified());
        s.presetId = preset.id;
        EXPECT_FALSE (s.isPresetModified());
    }

    //==============================================================================
    class AppStateProjectTest : public AppStateTest
    {
    protected:
        void SetUp() override
        {
            AppStateTest::SetUp();
            cueFolder = root.getChildFile ("Cue 1");
            ASSERT_TRUE (cueFolder.createDirectory());
            // One mono WAV of 4800 samples at 48 kHz, 16-bit, all samples 0.25, in a cue folder,
            // with an empty output folder beside it.
            ASSERT_TRUE (test::writeWav (cueFolder.getChildFile ("Violins.wav"), test::makeConstant (1, 4800, 0.25f), 48000.0, 16));
            outputFolder = root.getChildFile ("Out");
            ASSERT_TRUE (outputFolder.createDirectory());
        }

        juce::File cueFolder, outputFolder;
    };

    TEST_F (AppStateProjectTest, SaveAndOpenRestoreTheProjectAndReportMissingSources)
    {
        auto& s = start();
        s.session.importFiles (juce::StringArray (cueFolder.getFullPathName()), true);
        ASSERT_EQ ((int) s.session.getTracks().size(), 1);
        s.setOutputFolder (outputFolder);

        const auto file = root.getChildFile ("Film.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (s, file, error)) << error;
        EXPECT_EQ (s.projectFile, file);
        EXPECT_EQ (s.getRecentProjects().getFirst(), file);
        EXPECT_TRUE (file.existsAsFile());

        // A fresh run without an output folder: opening brings the project's back.
        state.reset();
        // The run starts with an empty stored output folder. Opening the project must bring back
        // its own, and store it.
        writeSettings ("Velvane", [] { juce::StringPairArray v; v.set ("outputFolder", ""); return v; }());
        start();
        ChangeCounter changes;
        state->addChangeListener (&changes);
        ASSERT_EQ (state->presetId, makeEmptyPreset().id);

        // Filled beforehand, so the test can see the open clear the list when nothing is missing.
        juce::StringArray missing { "left over" };
        ASSERT_TRUE (korvid::test::openProjectAndWait (*state, file, error, missing)) << error;
        EXPECT_TRUE (missing.isEmpty());
        EXPECT_EQ ((int) state->session.getTracks().size(), 1);
        EXPECT_EQ (state->outputFolder, outputFolder);
        EXPECT_EQ (state->settings->getValue ("outputFolder"), outputFolder.getFullPathName());
        EXPECT_TRUE (state->presetId.isEmpty());
        EXPECT_TRUE (state->isPresetModified());
        EXPECT_EQ (state->projectFile, file);
        EXPECT_EQ (settingsOnDisk()->getValue ("recentProjects"), file.getFullPathName());
        pumpMessages();
        // The open changes several things, but the listener receives a single callback once
        // messages are pumped.
        EXPECT_EQ (changes.count, 1);   // coalesced

        // The cue's folder went away: the project still opens, keeps the folder's part as saved
        // and names it; nothing is missing.
        ASSERT_TRUE (cueFolder.deleteRecursively());
        ui::ProjectOpenNotes notes;
        ASSERT_TRUE (korvid::test::openProjectAndWait (*state, file, error, notes)) << error;
        EXPECT_TRUE (notes.missingSources.isEmpty()) << notes.missingSources.joinIntoString ("\n");
        // Both the take and its cue folder are named among what the open kept: the take by its
        // folder, the folder by itself.
        EXPECT_EQ (notes.keptAway, juce::StringArray (cueFolder.getChildFile ("Violins.wav").getFullPathName()
                                                          + ": Its folder is not on the disk.",
                                                      cueFolder.getFullPathName() + ": The folder is not on the disk."));
        EXPECT_TRUE (state->session.getTracks().empty());
        EXPECT_EQ (state->session.getKeptProjectPart().tracks.size(), 1u);
        EXPECT_EQ (state->session.getKeptProjectPart().cues.size(), 1u);
        state->removeChangeListener (&changes);
    }

    // Folder and take names with characters beyond the Basic Multilingual Plane come back
    // from the saved project: every take is found again on its locked stem.
    TEST_F (AppStateProjectTest, ACueFolderOrTakeNamedBeyondTheBasicPlaneOpensWithItsTakesAndLocks)
    {
        // Makes a one-character string from a code point, so names beyond the Basic Multilingual
        // Plane are built without a byte table.
        const auto ch = [] (juce::juce_wchar c) { return juce::String::charToString (c); };

        const struct
        {
            juce::String folder, lockedTake;
        } cases[] = {
            { "Cue " + ch (0x1f3bb), "Brass.wav" },
            { "Cue 2", "Take " + ch (0x1d11e) + ch (0x20bb7) + ".wav" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.folder + " / " + c.lockedTake);
            const auto folder = root.getChildFile (c.folder);
            ASSERT_TRUE (folder.createDirectory());

            for (const auto& take : { juce::String ("Violins.wav"), c.lockedTake })
                ASSERT_TRUE (test::writeWav (folder.getChildFile (take), test::makeConstant (1, 480, 0.25f), 48000.0, 16));

            auto& s = start();
            s.session.setPreset (makeHybridOrchestraExamplePreset());
            s.session.importFiles (juce::StringArray (folder.getFullPathName()), false);
            ASSERT_EQ ((int) s.session.getTracks().size(), 2);

            // Locked on a stem its name would never match.
            const auto& stems = s.session.getPreset().schema.stems;
            const auto lockedStem = stems.back().id;
            juce::String lockedId;

            for (const auto& track : s.session.getTracks())
                if (track.file.getFileName() == c.lockedTake)
                    lockedId = track.id;

            // Locks the take on the last stem of the preset, which its file name would not match.
            s.session.assignTracks (juce::StringArray (lockedId), lockedStem, true);

            const auto file = root.getChildFile ("Film.vlpr");
            juce::String error;
            ASSERT_TRUE (test::saveProjectAndWait (s, file, error)) << error;

            restart();
            ui::ProjectOpenNotes notes;
            ASSERT_TRUE (korvid::test::openProjectAndWait (*state, file, error, notes)) << error;
            EXPECT_TRUE (notes.isEmpty()) << notes.missingSources.joinIntoString ("\n")
                                          << notes.takesLeftOut.joinIntoString ("\n");

            juce::StringArray listed;

            for (const auto& track : state->session.getTracks())
            {
                listed.add (track.file.getFileName());

                if (track.file.getFileName() == c.lockedTake)
                {
                    EXPECT_EQ (track.file, folder.getChildFile (c.lockedTake));
                    EXPECT_EQ (track.stemId, lockedStem);
                    EXPECT_EQ (track.source, AssignmentSource::locked);
                }
            }

            // A case-sensitive sort, so the listed names can be compared in a fixed order.
            listed.sort (false);
            EXPECT_EQ (listed, juce::StringArray (c.lockedTake, "Violins.wav")) << listed.joinIntoString (", ");
            state.reset();
            ASSERT_TRUE (folder.deleteRecursively());
        }
    }

    // A project's folder that can no longer be listed or searched (another user's now, a drive
    // from another machine, an album after `chmod -R 644`) is named with the system's reason in
    // what the open found; the rest opens. Its take is neither called missing nor dropped: a
    // save keeps it, its folder and its cue as they were saved, with the lock, so the project
    // holds them again once the folder can be read.
    TEST_F (AppStateProjectTest, AProjectFolderThatCannotBeReadIsNamedAndKeptByASave)
    {
        const auto shelf = root.getChildFile ("Shelf");
        const auto locked = shelf.getChildFile ("Cue 2");
        ASSERT_TRUE (locked.createDirectory());
        const auto horns = locked.getChildFile ("Horns.wav");
        ASSERT_TRUE (test::writeWav (horns, test::makeConstant (1, 480, 0.25f), 48000.0, 16));

        // The session's track for a given file, or nullptr when the open left it out.
        const auto trackOf = [] (const Session& session, const juce::File& take) -> const Track*
        {
            for (const auto& track : session.getTracks())
                if (track.file == take)
                    return &track;

            return nullptr;
        };

        auto& s = start();
        s.session.setPreset (makeHybridOrchestraExamplePreset());
        s.session.importFiles ({ cueFolder.getFullPathName(), locked.getFullPathName() }, true);
        ASSERT_EQ ((int) s.session.getTracks().size(), 2);

        // A lock on a stem the name would never match, and a cue of its own name, off.
        const auto lockedStem = s.session.getPreset().schema.stems.back().id;
        const auto* hornsTrack = trackOf (s.session, horns);
        ASSERT_NE (hornsTrack, nullptr);
        // Locked on the preset's last stem. The cue is renamed and left out, so the later checks
        // can tell the saved details came back.
        s.session.assignTracks (juce::StringArray (hornsTrack->id), lockedStem, true);
        ASSERT_TRUE (s.session.renameCue (hornsTrack->cueId, "Horn Call"));
        s.session.setCueIncluded (hornsTrack->cueId, false);

        const auto file = root.getChildFile ("Film.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (s, file, error)) << error;

        // The texts the open is expected to give: the refused listing among the import problems,
        // and the take and folder among what was kept without being shown.
        const auto listingRefused = "'" + locked.getFullPathName() + "' could not be listed: permission denied; the "
                                    "takes in it were not imported.";
        const auto takeKept = horns.getFullPathName() + ": Its folder cannot be read (permission denied).";
        const auto folderKept = locked.getFullPathName() + ": The folder cannot be reached (permission denied).";

        const struct
        {
            const char* label;
            juce::File folderLocked;
            mode_t mode;
            // Permission bits for the folder under test. With 0311 the folder can be entered but
            // not listed; with 0644 it can be listed but not searched. The last case locks the
            // parent folder, so the cue folder itself cannot be reached.
            juce::StringArray importProblems, kept;
        } cases[] = {
            { "no permission at all", locked, 0, { listingRefused }, { takeKept } },
            { "enterable, not listable", locked, 0311, { listingRefused }, { takeKept } },
            { "readable, not searchable", locked, 0644, { listingRefused }, { takeKept } },
            { "behind a folder that is readable, not searchable", shelf, 0644, {}, { takeKept, folderKept } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            restart();

            ui::ProjectOpenNotes notes;
            const auto savedAgain = root.getChildFile ("Film again.vlpr");
            {
                const korvid::test::SessionWorkerPermissions onWorker (state->sessionJobs);
                // The folder's permissions are changed for this block only, and given back when
                // the block ends, before the second open.
                const korvid::test::UnlistableFolder unlistable (c.folderLocked, c.mode);
                ASSERT_TRUE (unlistable.isInForce());
                ASSERT_TRUE (korvid::test::openProjectAndWait (*state, file, error, notes)) << error;

                EXPECT_EQ (notes.importProblems, c.importProblems);
                EXPECT_EQ (notes.keptNotShown, c.kept);
                EXPECT_TRUE (notes.missingSources.isEmpty()) << notes.missingSources.joinIntoString ("\n");
                EXPECT_TRUE (notes.takesLeftOut.isEmpty()) << notes.takesLeftOut.joinIntoString ("\n");
                ASSERT_EQ (state->session.getTracks().size(), 1u);
                EXPECT_EQ (state->session.getTracks()[0].file, cueFolder.getChildFile ("Violins.wav"));

                // An ordinary save while the folder still cannot be read.
                ASSERT_TRUE (test::saveProjectAndWait (*state, savedAgain, error)) << error;
            }

            restart();
            ASSERT_TRUE (korvid::test::openProjectAndWait (*state, savedAgain, error, notes)) << error;
            EXPECT_TRUE (notes.isEmpty()) << describeProjectOpen (notes)->text;
            // With the folder readable again, the save's project holds both takes, the lock, and
            // the cue's name and left-out state.
            ASSERT_EQ (state->session.getTracks().size(), 2u);

            const auto* back = trackOf (state->session, horns);
            ASSERT_NE (back, nullptr);
            EXPECT_EQ (back->stemId, lockedStem);
            EXPECT_EQ (back->source, AssignmentSource::locked);
            const auto* cue = state->session.findCue (back->cueId);
            ASSERT_NE (cue, nullptr);
            EXPECT_EQ (cue->name, "Horn Call");
            EXPECT_FALSE (cue->included);
        }
    }

    TEST_F (AppStateProjectTest, RefusedProjectsChangeNothing)
    {
        const auto tooLarge = root.getChildFile ("huge.vlpr");
        const auto exactlyAtTheLimit = root.getChildFile ("limit.vlpr");
        // One file of spaces one byte over maxProjectFileBytes and one of exactly that size.
        for (const auto& [file, size] : { std::pair { tooLarge, maxProjectFileBytes + 1 }, std::pair { exactlyAtTheLimit, maxProjectFileBytes } })
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (out.writeRepeatedByte (' ', (size_t) size));
        }

        const auto notAProject = root.getChildFile ("list.vlpr");
        ASSERT_TRUE (notAProject.replaceWithText ("[1, 2, 3]"));
        const auto missingFile = root.getChildFile ("nowhere.vlpr");

        // Named on one line, a line break in the name shown as its escape.
        const auto missingWithBreak = root.getChildFile ("no\nwhere.vlpr");

        struct Case { juce::File file; std::function<bool (const juce::String&)> errorIsRight; };
        // Each case pairs a file with the exact error sentence expected.
        const Case cases[] = {
            { missingFile, [&] (const juce::String& e) { return e == "There is no file at " + missingFile.getFullPathName() + "."; } },
            { missingWithBreak, [&] (const juce::String& e)
              { return e == "There is no file at " + root.getFullPathName() + "/no\\x0Awhere.vlpr."; } },
            { tooLarge, [&] (const juce::String& e)
              { return e == "The project file " + tooLarge.getFullPathName() + " is far larger than any project should be."; } },
            // At the limit the size is accepted: it fails only as a document. A document that is
            // no project is refused in the same plain form as a file that cannot be read.
            { exactlyAtTheLimit, [&] (const juce::String& e)
              { return e == "The file " + exactlyAtTheLimit.getFullPathName() + " is not a Velvane project."; } },
            { notAProject, [&] (const juce::String& e)
              { return e == "The file " + notAProject.getFullPathName() + " is not a Velvane project."; } },
        };

        auto& s = start();
        s.session.importFiles (juce::StringArray (cueFolder.getFullPathName()), true);
        s.setOutputFolder (outputFolder);
        const auto projectBefore = root.getChildFile ("Before.vlpr");
        juce::String error;
        // A project saved first, so each refused open can be checked against a known project file,
        // preset, output folder and recent list.
        ASSERT_TRUE (test::saveProjectAndWait (s, projectBefore, error));
        const auto presetBefore = s.presetId;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.file.getFileName());
            juce::StringArray missing;
            error = {};
            EXPECT_FALSE (korvid::test::openProjectAndWait (s, c.file, error, missing));
            EXPECT_TRUE (c.errorIsRight (error)) << error;
            EXPECT_EQ ((int) s.session.getTracks().size(), 1);
            EXPECT_EQ (s.presetId, presetBefore);
            EXPECT_EQ (s.projectFile, projectBefore);
            EXPECT_EQ (s.outputFolder, outputFolder);
            EXPECT_EQ (s.getRecentProjects().size(), 1);
        }
    }

    /** Once the session's list reaches a state, posts an action to the message thread: it
        runs after the change that brought the state, before anything posted later. */
    class ListReaches : private Session::Listener
    {
    public:
        // Listens for the whole object's life. An action given with then() is posted at most once.
        explicit ListReaches (Session& s) : session (s)   { session.addListener (this); }
        ~ListReaches() override                             { session.removeListener (this); }

        void then (std::function<bool()> reachedNow, std::function<void()> actionToPost)
        {
            reached = std::move (reachedNow);
            action = std::move (actionToPost);
        }

    private:
        void tracksChanged() override
        {
            // Checked on each track change until the state is reached, then posted with callAsync.
            // It therefore runs after the current change has ended, and is cleared so it is not
            // posted again.
            if (reached != nullptr && action != nullptr && reached())
            {
                juce::MessageManager::callAsync (std::move (action));
                action = nullptr;
            }
        }

        Session& session;
        std::function<bool()> reached;
        std::function<void()> action;
    };

    // Project A is open; B is asked for, then a project that is not there. Whatever the moment
    // of the second request, the session is A or B as a whole, under its own file, and a save
    // never writes one project's list over another's file.
    TEST_F (AppStateProjectTest, AnOpenThatBeganToReplaceTheSessionEndsWholeWhateverComesAfterIt)
    {
        // Where in the open of B the second request comes: before it has done anything, when it
        // has cleared A's list, or when B's two takes are listed.
        enum class Moment { beforeItsFirstStep, afterItsFirstStep, afterItsTracksCameIn };

        auto& s = start();
        const auto writeCue = [this] (const juce::String& name, std::initializer_list<const char*> takes)
        {
            const auto dir = root.getChildFile (name);
            EXPECT_TRUE (dir.createDirectory());

            for (const auto* take : takes)
                EXPECT_TRUE (test::writeWav (dir.getChildFile (take), test::makeConstant (1, 480, 0.25f), 48000.0, 16));

            return dir;
        };

        const auto cueA = writeCue ("A cue", { "Drums.wav", "Bass.wav", "Piano.wav" });
        const auto cueB = writeCue ("B cue", { "Horns.wav", "Choir.wav" });
        const auto projectA = root.getChildFile ("A.vlpr");
        const auto projectB = root.getChildFile ("B.vlpr");
        juce::String error;
        // B is saved first with its two takes, then A with its three, so A is open and saved when
        // the loop begins.
        s.session.importFiles (juce::StringArray (cueB.getFullPathName()), true);
        ASSERT_TRUE (test::saveProjectAndWait (s, projectB, error)) << error;
        s.session.clear();
        s.session.importFiles (juce::StringArray (cueA.getFullPathName()), true);
        ASSERT_TRUE (test::saveProjectAndWait (s, projectA, error)) << error;

        const auto nowhere = root.getChildFile ("Nowhere.vlpr");

        for (const auto moment : { Moment::beforeItsFirstStep, Moment::afterItsFirstStep, Moment::afterItsTracksCameIn })
        {
            SCOPED_TRACE ((int) moment);
            juce::StringArray missing;
            // Each round starts from A, open under its own file, with its bytes on disk kept for
            // the final check.
            ASSERT_TRUE (korvid::test::openProjectAndWait (s, projectA, error, missing)) << error;
            ASSERT_EQ ((int) s.session.getTracks().size(), 3);
            juce::MemoryBlock bytesOfA;
            ASSERT_TRUE (projectA.loadFileAsData (bytesOfA));

            bool bDone = false, bOpened = false, nowhereDone = false, nowhereAsked = false;
            juce::StringArray bMissing { "not asked" };
            juce::String nowhereError;

            const auto askForNowhere = [&]
            {
                s.openProject (nowhere, [&] (bool ok, const juce::String& e, const ui::ProjectOpenNotes&)
                {
                    nowhereDone = true;
                    EXPECT_FALSE (ok);
                    nowhereError = e;
                });
                nowhereAsked = true;
            };

            // The open's steps may follow one another with hardly a pause, so the second
            // request is not timed: it is posted, as a click would come, from inside the step
            // that brought the moment, and so runs before the next step.
            ListReaches reaches (s.session);

            // An empty list is the first step of opening B: A's tracks are gone and B's are not
            // yet in.
            if (moment == Moment::afterItsFirstStep)
                reaches.then ([&] { return s.session.getTracks().empty(); }, askForNowhere);

            // Taken out of the list between the steps, behind the page's back: still on disk,
            // so not missing.
            if (moment == Moment::afterItsTracksCameIn)
                reaches.then ([&] { return s.session.getTracks().size() == 2; }, [&]
                {
                    EXPECT_FALSE (bDone);
                    s.session.removeTracks (juce::StringArray (s.session.getTracks().front().id));
                    askForNowhere();
                });

            s.openProject (projectB, [&] (bool ok, const juce::String&, const ui::ProjectOpenNotes& notes)
            {
                bDone = true;
                bOpened = ok;
                bMissing = notes.missingSources;
            });

            // Asked at once, before any message runs, so B's open has not yet done anything.
            if (moment == Moment::beforeItsFirstStep)
                askForNowhere();

            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return nowhereAsked; }));
            // Waits for the failed request and for the session's jobs to finish, so any later step
            // of B's open has also run.
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return nowhereDone && ! s.sessionJobs.isBusy(); }));
            EXPECT_EQ (nowhereError, "There is no file at " + nowhere.getFullPathName() + ".");
            EXPECT_FALSE (s.isOpeningProject());

            juce::StringArray listed;

            for (const auto& track : s.session.getTracks())
                listed.add (track.file.getFileName());

            listed.sort (false);

            if (moment == Moment::beforeItsFirstStep)
            {
                // Superseded before it touched anything: A stays, and B never answers.
                EXPECT_FALSE (bDone);
                // B's open was replaced before it changed anything: A's three takes and A's file
                // remain, and B's callback is never called.
                EXPECT_EQ (listed, juce::StringArray ({ "Bass.wav", "Drums.wav", "Piano.wav" }));
                EXPECT_EQ (s.projectFile, projectA);
            }
            else
            {
                EXPECT_TRUE (bDone && bOpened);
                EXPECT_TRUE (bMissing.isEmpty()) << bMissing.joinIntoString (", ");
                // B opened whole: two takes, or one after the removal, none of A's, and B's file
                // as the project file.
                EXPECT_EQ (listed.size(), moment == Moment::afterItsFirstStep ? 2 : 1);
                EXPECT_FALSE (listed.contains ("Drums.wav"));
                EXPECT_EQ (s.projectFile, projectB);

                ASSERT_TRUE (test::saveProjectAndWait (s, s.projectFile, error)) << error;
                juce::MemoryBlock afterSave;
                ASSERT_TRUE (projectA.loadFileAsData (afterSave));
                // Saving to the current project file writes B. A's file keeps the same bytes.
                EXPECT_TRUE (afterSave == bytesOfA);
            }
        }
    }

    TEST_F (AppStateProjectTest, AFailedSaveKeepsTheProjectFileAndTheRecentList)
    {
        auto& s = start();
        const auto blocker = root.getChildFile ("not a folder");
        // A plain file where the project's folder should be, so the save cannot create its target.
        ASSERT_TRUE (blocker.replaceWithText ("x"));

        juce::String error;
        EXPECT_FALSE (test::saveProjectAndWait (s, blocker.getChildFile ("Film.vlpr"), error));
        EXPECT_TRUE (error.isNotEmpty());
        // The failed save sets no project file and adds no recent entry.
        EXPECT_EQ (s.projectFile, juce::File());
        EXPECT_TRUE (s.getRecentProjects().isEmpty());
    }

    TEST_F (AppStateTest, ChosenProjectNamesGetTheExtensionAndAnUnseenFileIsConfirmed)
    {
        auto& s = start();
        const auto existing = root.getChildFile ("Film.vlpr");
        ASSERT_TRUE (existing.replaceWithText ("{}"));

        struct Case
        {
            juce::String chosen;
            std::optional<bool> answer;     // set when a question is expected
            juce::String expectedTarget;    // empty when nothing is to be written
        };

        // Names without the extension get it, and are then checked against existing files. A name
        // ending in any other extension keeps that ending and gets the extension after it.
        const Case cases[] = {
            { "Film.vlpr", {}, "Film.vlpr" },          // the chooser asked already
            { "Film", true, "Film.vlpr" },
            { "Film", false, {} },
            { "New", {}, "New.vlpr" },
            { "NEW.VLPR", {}, "NEW.VLPR" },
            { "Film.txt", {}, "Film.txt.vlpr" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.chosen);
            dialogs->asked.clear();
            // An answer is queued only where a confirmation is expected. The number of questions
            // asked is checked below.
            if (c.answer)
                dialogs->confirmations.push_back (*c.answer);

            std::optional<juce::File> target;
            s.confirmProjectTarget (root.getChildFile (c.chosen), [&] (const juce::File& f) { target = f; });

            ASSERT_EQ (dialogs->asked.size(), c.answer ? 1u : 0u);
            if (c.answer)
            {
                EXPECT_EQ (dialogs->asked[0].kind, ScriptedDialogs::Kind::confirmation);
                EXPECT_EQ (dialogs->asked[0].icon, juce::MessageBoxIconType::WarningIcon);
                EXPECT_TRUE (dialogs->asked[0].message.contains ("\"Film.vlpr\""));
            }

            EXPECT_EQ (target.has_value(), c.expectedTarget.isNotEmpty());
            EXPECT_EQ (target.value_or (juce::File()), c.expectedTarget.isEmpty() ? juce::File() : root.getChildFile (c.expectedTarget));
        }

        // None of the choices writes over the existing file.
        EXPECT_EQ (existing.loadFileAsString(), "{}");
    }

    //==============================================================================
    TEST_F (AppStateTest, ChangeMessagesAndDeferredOutputFolder)
    {
        auto& s = start();
        ChangeCounter changes;
        s.addChangeListener (&changes);
        pumpMessages();
        // The start's own change messages are let through and then no longer counted.
        changes.count = 0;

        // Setting the folder it already has sends no change.
        s.setOutputFolder (s.outputFolder);
        pumpMessages();
        EXPECT_EQ (changes.count, 0);

        const auto folder = root.getChildFile ("Out");
        s.setOutputFolder (folder);
        pumpMessages();
        EXPECT_EQ (changes.count, 1);
        // The folder's change is sent, but its save waits for the delayed save or a request such
        // as the next line.
        EXPECT_FALSE (settingsOnDisk()->containsKey ("outputFolder"));   // deferred
        s.saveSettings();
        EXPECT_EQ (settingsOnDisk()->getValue ("outputFolder"), folder.getFullPathName());

        juce::String error;
        // A failed rename sends no change, so the count stays at one.
        EXPECT_FALSE (s.renameWrittenFile (root.getChildFile ("nothing.wav"), "other", error));
        EXPECT_TRUE (error.isNotEmpty());
        pumpMessages();
        EXPECT_EQ (changes.count, 1);

        BatchReport report;
        report.elapsedSeconds = 12.5;
        // Storing a report sets hasReport and sends one more change.
        s.setLastReport (std::move (report));
        EXPECT_TRUE (s.hasReport);
        EXPECT_EQ (s.lastReport.elapsedSeconds, 12.5);
        pumpMessages();
        EXPECT_EQ (changes.count, 2);

        s.removeChangeListener (&changes);
    }
}
}
