#include "core/storage/TemplateStore.h"

#include "core/platform/FolderLock.h"
#include "support/FileSizeCap.h"
#include "support/OtherWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace korvid;

namespace
{
    // A fresh folder for the store's file, removed afterwards.
    class TemplateStoreTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("velvane-template-store-test-" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory());
            storeFile = folder.getChildFile ("Velvane").getChildFile ("StemTemplates.json");
        }

        void TearDown() override { folder.deleteRecursively(); }

        void writeStoreText (const juce::String& text) const
        {
            storeFile.getParentDirectory().createDirectory();
            ASSERT_TRUE (storeFile.replaceWithText (text));
        }

        juce::File folder;
        juce::File storeFile;
    };

    StemTemplate makeTemplate (const juce::String& name, juce::StringArray keywords = { "word" })
    {
        return StemTemplate ("Anything", name, "CODE", 0xff112233, std::move (keywords), {});
    }

    juce::StringArray namesOf (const std::vector<StemTemplate>& templates)
    {
        juce::StringArray names;

        for (const auto& t : templates)
            names.add (t.displayName);

        return names;
    }

    // A store text holding `count` usable templates named T0, T1, ...
    juce::String storeTextWith (int count)
    {
        juce::String text ("{\"templates\": [");

        for (int i = 0; i < count; ++i)
            text << (i > 0 ? "," : "") << "{\"displayName\": \"T" << i << "\", \"keywords\": [\"k\"]}";

        return text + "]}";
    }
} // namespace

TEST_F (TemplateStoreTest, AddReplaceAndRemoveKeepTheFileInStep)
{
    TemplateStore store (storeFile);
    juce::String error;
    EXPECT_TRUE (store.templates.empty());

    ASSERT_TRUE (store.addOrReplace (makeTemplate ("  Strings  "), error)) << error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("Brass"), error)) << error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("choir"), error)) << error;
    EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Brass", "choir", "Strings" }));
    EXPECT_EQ (store.templates[0].category, "User");

    // Same name ignoring case: replaced as a whole, the new letter case wins.
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("strings", { "violin", "cello" }), error)) << error;
    ASSERT_EQ (store.templates.size(), 3u);
    EXPECT_EQ (store.templates[2].displayName, "strings");
    EXPECT_EQ (store.templates[2].keywords, juce::StringArray ({ "violin", "cello" }));

    // What was saved reads back the same.
    TemplateStore reread (storeFile);
    EXPECT_EQ (namesOf (reread.templates), namesOf (store.templates));
    EXPECT_EQ (reread.templates[2].keywords, juce::StringArray ({ "violin", "cello" }));
    EXPECT_EQ (reread.templates[0].colourARGB, 0xff112233u);
    EXPECT_EQ (reread.templates[0].shortCode, "CODE");

    // Removing ignores case; a name that is not held changes nothing on disk.
    storeFile.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    const auto before = storeFile.loadFileAsString();
    EXPECT_TRUE (store.remove ("nothing", error));
    EXPECT_EQ (storeFile.getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));

    ASSERT_TRUE (store.remove ("STRINGS", error)) << error;
    EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Brass", "choir" }));
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Brass", "choir" }));
    EXPECT_NE (storeFile.loadFileAsString(), before);
}

TEST_F (TemplateStoreTest, RefusedAddsLeaveTheListAlone)
{
    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("Held"), error));

    struct Case { StemTemplate stemTemplate; const char* message; };
    const Case cases[] {
        { makeTemplate ("   "), "A template needs a name." },
        { makeTemplate ("Empty", {}), "A template needs at least one keyword, or it would match nothing." },
    };

    for (const auto& c : cases)
    {
        error.clear();
        EXPECT_FALSE (store.addOrReplace (c.stemTemplate, error));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Held" }));
    }
}

TEST_F (TemplateStoreTest, ATemplateTheReaderWouldGiveBackShorterIsRefusedAndOneAtTheLimitsReadsBackWhole)
{
    const auto words = [] (int count, int length)
    {
        juce::StringArray list;

        for (int i = 0; i < count; ++i)
            list.add (juce::String (i).paddedLeft ('0', 5) + juce::String::repeatedString ("k", length - 5));

        return list;
    };

    const auto withExclusions = [] (StemTemplate t, juce::StringArray exclusions)
    {
        t.excludeKeywords = std::move (exclusions);
        return t;
    };

    const auto withCode = [] (StemTemplate t, juce::String code)
    {
        t.shortCode = std::move (code);
        return t;
    };

    struct Case
    {
        const char* what;
        StemTemplate stemTemplate;
        const char* refusal;   // empty: taken, and read back exactly as kept
    };

    const Case cases[] {
        { "2000 keywords and 2000 exclusions", withExclusions (makeTemplate ("Full", words (2000, 8)), words (2000, 8)), "" },
        { "a keyword and an exclusion of 4096 characters",
          withExclusions (makeTemplate ("Wide", words (3, 4096)), words (1, 4096)), "" },
        { "a name and a short code of 4096 characters",
          withCode (makeTemplate (juce::String::repeatedString ("n", 4096)), juce::String::repeatedString ("c", 4096)), "" },
        // The reader cuts before it trims: blanks kept in front would push the code's end past the cut.
        { "a short code of 4096 characters with blanks around it",
          withCode (makeTemplate ("Padded code"), "    " + juce::String::repeatedString ("c", 4096) + "  "), "" },
        { "a keyword of 5000 characters", makeTemplate ("Long word", { "brass", juce::String::repeatedString ("w", 5000) }),
          "Keyword 2 has 5000 characters; a template keeps at most 4096 in each." },
        { "2100 keywords", makeTemplate ("Many words", words (2100, 8)),
          "A template can keep at most 2000 keywords, and this one has 2100." },
        { "2001 exclusions", withExclusions (makeTemplate ("Many exclusions"), words (2001, 8)),
          "A template can keep at most 2000 exclusions, and this one has 2001." },
        { "an exclusion of 4097 characters", withExclusions (makeTemplate ("Long exclusion"), { juce::String::repeatedString ("x", 4097) }),
          "Exclusion 1 has 4097 characters; a template keeps at most 4096 in each." },
        { "a name of 4097 characters", makeTemplate (juce::String::repeatedString ("n", 4097)),
          "A template's name can hold at most 4096 characters, and this one has 4097." },
        { "a short code of 4097 characters", withCode (makeTemplate ("Coded"), juce::String::repeatedString ("c", 4097)),
          "A template's short code can hold at most 4096 characters, and this one has 4097." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        storeFile.getParentDirectory().deleteRecursively();

        TemplateStore store (storeFile);
        juce::String error;
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("Held"), error)) << error;
        const auto fileBefore = storeFile.loadFileAsString();

        const bool taken = juce::String (c.refusal).isEmpty();
        EXPECT_EQ (store.canTake (c.stemTemplate), taken);
        EXPECT_EQ (store.addOrReplace (c.stemTemplate, error), taken);

        if (! taken)
        {
            EXPECT_EQ (error, c.refusal);
            EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Held" }));
            EXPECT_EQ (storeFile.loadFileAsString(), fileBefore);
            continue;
        }

        const TemplateStore reread (storeFile);
        const auto found = std::find_if (reread.templates.begin(), reread.templates.end(), [&] (const StemTemplate& t)
        {
            return t.displayName == c.stemTemplate.displayName;
        });

        ASSERT_NE (found, reread.templates.end());
        EXPECT_EQ (found->shortCode, c.stemTemplate.shortCode.trim());
        EXPECT_EQ (found->keywords, c.stemTemplate.keywords);
        EXPECT_EQ (found->excludeKeywords, c.stemTemplate.excludeKeywords);

        // What the window holds is what the next start reads.
        const auto kept = std::find_if (store.templates.begin(), store.templates.end(), [&] (const StemTemplate& t)
        {
            return t.displayName == c.stemTemplate.displayName;
        });

        ASSERT_NE (kept, store.templates.end());
        EXPECT_EQ (kept->shortCode, found->shortCode);
    }
}

TEST_F (TemplateStoreTest, LoadKeepsTheFirstFiveHundredAndTheLimitHoldsForNewNamesOnly)
{
    writeStoreText (storeTextWith (600));
    TemplateStore store (storeFile);
    ASSERT_EQ (store.templates.size(), 500u);
    EXPECT_EQ (store.templates.front().displayName, "T0");
    EXPECT_EQ (store.templates.back().displayName, "T499");   // file order, not sorted

    juce::String error;
    EXPECT_FALSE (store.addOrReplace (makeTemplate ("Brand new"), error));
    EXPECT_EQ (error, "That is as many templates as you can keep.");
    EXPECT_EQ (store.templates.size(), 500u);

    ASSERT_TRUE (store.addOrReplace (makeTemplate ("t7", { "replaced" }), error)) << error;
    EXPECT_EQ (store.templates.size(), 500u);
    EXPECT_EQ (TemplateStore (storeFile).templates.size(), 500u);
}

TEST_F (TemplateStoreTest, DroppedElementsDoNotCountTowardTheLimit)
{
    juce::String text ("{\"templates\": [ 5, {\"displayName\": \"  \", \"keywords\": [\"k\"]},"
                       " {\"displayName\": \"Blank words\", \"keywords\": [\" \", \"\"]},");
    text << storeTextWith (500).fromFirstOccurrenceOf ("[", false, false);
    writeStoreText (text);

    EXPECT_EQ (TemplateStore (storeFile).templates.size(), 500u);
}

TEST_F (TemplateStoreTest, ReadsEachFieldAsStored)
{
    juce::String manyWords;

    for (int i = 0; i < 2500; ++i)
        manyWords << (i > 0 ? "," : "") << "\"w" << i << "\"";

    writeStoreText ("{\"format\": \"x\", \"templates\": ["
                    "{\"displayName\": \"  Zeta  \", \"shortCode\": \" Z \", \"keywords\": [\" a \", \"\", \"  \", \"b c\"],"
                    " \"excludeKeywords\": [\"x\", 7]},"
                    "{\"displayName\": \"Alpha\", \"keywords\": [" + manyWords + "]},"
                    "{\"keywords\": [\"nameless\"]},"
                    "{\"displayName\": 12, \"keywords\": [\"n\"]}"
                    "]}");

    TemplateStore store (storeFile);
    ASSERT_EQ (namesOf (store.templates), juce::StringArray ({ "Zeta", "Alpha", "12" }));

    const auto& zeta = store.templates[0];
    EXPECT_EQ (zeta.category, "User");
    EXPECT_EQ (zeta.shortCode, "Z");
    EXPECT_EQ (zeta.keywords, juce::StringArray ({ "a", "b c" }));
    EXPECT_EQ (zeta.excludeKeywords, juce::StringArray ({ "x", "7" }));
    EXPECT_EQ (zeta.colourARGB, 0xff8a8f94u);

    ASSERT_EQ (store.templates[1].keywords.size(), 2000);
    EXPECT_EQ (store.templates[1].keywords[1999], "w1999");
}

TEST_F (TemplateStoreTest, ColourValues)
{
    struct Case { const char* json; juce::uint32 expected; };
    const Case cases[] {
        { "4287270804", 0xff8a8f94 },
        { "-7696492", 0xff8a8f94 },
        { "\"4287270804\"", 0xff8a8f94 },
        { "\"ff8a8f94\"", 0xff8a8f94 },       // hexadecimal text reads as 0: the default
        { "0", 0xff8a8f94 },
        { "255", 0x000000ff },
        { "255.9", 0x000000ff },
        { "\"  -255xyz\"", 0xffffff01 },
        { "4294967296", 0x00000000 },         // not 0 as a whole, so its low 32 bits
        { "\"99999999999999999999999\"", 0xf67fffff },  // overlong digits wrap, never undefined
        { "1e300", 0xff8a8f94 },
        { "true", 0x00000001 },
        { "[1]", 0xff8a8f94 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        writeStoreText (juce::String ("{\"templates\": [{\"displayName\": \"A\", \"keywords\": [\"k\"], \"colourARGB\": ")
                        + c.json + "}]}");
        TemplateStore store (storeFile);
        ASSERT_EQ (store.templates.size(), 1u);
        EXPECT_EQ (store.templates[0].colourARGB, c.expected);
    }

    writeStoreText ("{\"templates\": [{\"displayName\": \"A\", \"keywords\": [\"k\"]}]}");
    EXPECT_EQ (TemplateStore (storeFile).templates[0].colourARGB, 0xff8a8f94u);
}

TEST_F (TemplateStoreTest, SavedFileLayout)
{
    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.addOrReplace (StemTemplate ({}, "Pad", "PD", 0xff8a8f94, { "pad", "bed" }, { "drum" }), error));

    const auto text = storeFile.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.contains ("4287270804"));

    const auto keyOrder = [&] (const juce::StringArray& keys)
    {
        int last = -1;

        for (const auto& key : keys)
        {
            const int at = text.indexOf ("\"" + key + "\"");
            if (at <= last)
                return false;
            last = at;
        }

        return true;
    };

    EXPECT_TRUE (keyOrder ({ "format", "schemaVersion", "templates", "displayName", "shortCode", "colourARGB",
                             "keywords", "excludeKeywords" }));

    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ (parsed["format"].toString(), "velvane.stemtemplates");
    EXPECT_EQ ((int) parsed["schemaVersion"], 1);
}

TEST_F (TemplateStoreTest, UnreadableFileIsMovedAsideBeforeTheFirstSave)
{
    const juce::String unreadable[] {
        "this is not JSON",
        "[ {\"displayName\": \"A\", \"keywords\": [\"k\"]} ]",
        "{\"templates\": \"none\"}",
        "{\"templates\": [1, 2, 3 ",
        "null",
        "{\"templates\": " + juce::String::repeatedString ("[", 100000) + "}",
    };

    for (const auto& content : unreadable)
    {
        SCOPED_TRACE (content.substring (0, 40));
        storeFile.getParentDirectory().deleteRecursively();
        writeStoreText (content);

        TemplateStore store (storeFile);
        EXPECT_TRUE (store.templates.empty());
        EXPECT_EQ (storeFile.loadFileAsString(), content);   // loading alone changes nothing

        juce::String error;
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;

        const auto aside = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
        EXPECT_EQ (aside.loadFileAsString(), content);
        EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "New" }));

        // Only the first save moves it; later saves simply write.
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("Newer"), error)) << error;
        EXPECT_EQ (aside.loadFileAsString(), content);
        EXPECT_FALSE (storeFile.getSiblingFile ("StemTemplates.unreadable-2.json").exists());
    }
}

TEST_F (TemplateStoreTest, AFileBeyondTheSizeLimitIsNotReadAndIsKeptAside)
{
    // Two usable stores padded to exactly the limit and one byte beyond it.
    const auto padded = [] (juce::int64 size)
    {
        const auto text = storeTextWith (3);
        return text + juce::String::repeatedString (" ", (int) (size - text.getNumBytesAsUTF8()));
    };

    writeStoreText (padded (TemplateStore::maxFileBytes));
    EXPECT_EQ (TemplateStore (storeFile).templates.size(), 3u);

    const auto tooLarge = padded (TemplateStore::maxFileBytes + 1);
    writeStoreText (tooLarge);
    ASSERT_EQ (storeFile.getSize(), TemplateStore::maxFileBytes + 1);

    TemplateStore store (storeFile);
    EXPECT_TRUE (store.templates.empty());
    EXPECT_EQ (storeFile.getSize(), TemplateStore::maxFileBytes + 1);   // loading alone changes nothing

    juce::String error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
    EXPECT_EQ (storeFile.getSiblingFile ("StemTemplates.unreadable.json").loadFileAsString(), tooLarge);
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "New" }));
}

TEST_F (TemplateStoreTest, AChangeTheReaderCouldNotReadBackIsRefusedAndTheFileStaysAsItWas)
{
    // About 2.4 MB of keywords: one such template fits below the reader's limit, two do not.
    const auto bigTemplate = [] (const juce::String& name)
    {
        juce::StringArray words;

        for (int i = 0; i < 600; ++i)
            words.add (juce::String (i) + juce::String::repeatedString ("x", 4000));

        return makeTemplate (name, words);
    };

    struct Case
    {
        const char* what;
        std::function<bool (TemplateStore&, juce::String&)> change;
        juce::StringArray namesHeld;   // after the refusal: an add or replace leaves the list as the file has it
    };

    const Case cases[] {
        { "a new template",
          [&] (TemplateStore& store, juce::String& error) { return store.addOrReplace (bigTemplate ("Bigger"), error); },
          { "Big", "Small" } },
        { "a template replaced by a larger one",
          [&] (TemplateStore& store, juce::String& error) { return store.addOrReplace (bigTemplate ("small"), error); },
          { "Big", "Small" } },
        { "a list saved as it is",
          [&] (TemplateStore& store, juce::String& error)
          {
              store.templates.push_back (bigTemplate ("Other"));
              return store.save (error);
          },
          { "Big", "Small", "Other" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        storeFile.getParentDirectory().deleteRecursively();

        TemplateStore store (storeFile);
        juce::String error;
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("Small"), error)) << error;
        ASSERT_TRUE (store.addOrReplace (bigTemplate ("Big"), error)) << error;
        ASSERT_GT (storeFile.getSize(), TemplateStore::maxFileBytes / 2);
        ASSERT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Big", "Small" }));

        juce::MemoryBlock before;
        ASSERT_TRUE (storeFile.loadFileAsData (before));

        error.clear();
        EXPECT_FALSE (c.change (store, error));
        EXPECT_TRUE (error.startsWith ("The stem templates would take 4.")) << error;
        EXPECT_TRUE (error.endsWith (" MB, more than the 4 MB their file may hold, so the change was not saved.")) << error;

        juce::MemoryBlock after;
        ASSERT_TRUE (storeFile.loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Big", "Small" }));
        EXPECT_EQ (namesOf (store.templates), c.namesHeld);
    }
}

// What a prompt promises before anything is stored: canTake answers as addOrReplace then does.
TEST_F (TemplateStoreTest, CanTakeAnswersAsAddOrReplaceWouldAndChangesNothing)
{
    juce::StringArray manyWords;   // about 4.4 MB: more than the file may hold

    for (int i = 0; i < 1100; ++i)
        manyWords.add (juce::String::repeatedString ("x", 4000));

    struct Case
    {
        const char* what;
        int held;
        StemTemplate stemTemplate;
        bool taken;
    };

    const Case cases[] {
        { "a new name", 3, makeTemplate ("New"), true },
        { "a new name in a full store", TemplateStore::maxTemplates, makeTemplate ("New"), false },
        { "a held name in a full store", TemplateStore::maxTemplates, makeTemplate ("t7"), true },
        { "too large for the file", 3, makeTemplate ("Big", manyWords), false },
        { "no keyword", 3, makeTemplate ("New", {}), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeStoreText (storeTextWith (c.held));
        TemplateStore store (storeFile);
        juce::MemoryBlock before, after;
        ASSERT_TRUE (storeFile.loadFileAsData (before));

        EXPECT_EQ (store.canTake (c.stemTemplate), c.taken);
        ASSERT_TRUE (storeFile.loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (store.templates.size(), (size_t) c.held);

        juce::String error;
        EXPECT_EQ (store.addOrReplace (c.stemTemplate, error), c.taken) << error;
    }
}

TEST_F (TemplateStoreTest, AnUnreadableFileSetAsideSaysWhyAndWhereItWasKept)
{
    const auto tooLarge = storeTextWith (1) + juce::String::repeatedString (" ", (int) TemplateStore::maxFileBytes);

    struct Case { const char* what; juce::String content; juce::String reason; };
    const Case cases[] {
        { "too large", tooLarge, "The file is larger than the 4 MB limit." },
        { "not a store", "{\"templates\": \"none\"}", "The file does not hold a list of stem templates." },
    };

    const auto aside = storeFile.getSiblingFile ("StemTemplates.unreadable.json");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        storeFile.getParentDirectory().deleteRecursively();
        writeStoreText (c.content);

        TemplateStore store (storeFile);
        EXPECT_EQ (store.setAsideUnreadableFile(),
                   "The stem templates could not be read, so the list of your own templates starts empty. " + c.reason
                   + "\n\nThe file was kept as " + aside.getFullPathName() + ".");
        EXPECT_FALSE (storeFile.exists());
        EXPECT_EQ (aside.loadFileAsString(), c.content);

        // Said once; the next save simply writes.
        EXPECT_EQ (store.setAsideUnreadableFile(), juce::String());
        juce::String error;
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
        EXPECT_EQ (aside.loadFileAsString(), c.content);
        EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }

    // A missing, empty or readable file has nothing to say and stays where it is.
    for (const auto& content : { juce::String(), storeTextWith (2) })
    {
        storeFile.getParentDirectory().deleteRecursively();
        writeStoreText (content);
        EXPECT_EQ (TemplateStore (storeFile).setAsideUnreadableFile(), juce::String());
        EXPECT_EQ (storeFile.loadFileAsString(), content);
    }

    storeFile.getParentDirectory().deleteRecursively();
    EXPECT_EQ (TemplateStore (storeFile).setAsideUnreadableFile(), juce::String());
}

TEST_F (TemplateStoreTest, MovedAsideFileIsNumberedWhenTheNameIsTaken)
{
    writeStoreText ("{ broken");
    const auto first = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
    ASSERT_TRUE (first.replaceWithText ("earlier"));

    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.remove ("absent", error));    // nothing removed: nothing written or moved
    EXPECT_EQ (storeFile.loadFileAsString(), "{ broken");

    ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
    EXPECT_EQ (first.loadFileAsString(), "earlier");
    EXPECT_EQ (storeFile.getSiblingFile ("StemTemplates.unreadable-2.json").loadFileAsString(), "{ broken");
}

TEST_F (TemplateStoreTest, MissingOrEmptyFileIsNotMovedAside)
{
    writeStoreText ({});
    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
    EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (TemplateStoreTest, FailedSaveKeepsTheChangeInMemoryAndTheFileAsItWas)
{
    // The store's folder is a file: nothing can be written below it.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    TemplateStore store (blocker.getChildFile ("StemTemplates.json"));

    juce::String error;
    EXPECT_FALSE (store.addOrReplace (makeTemplate ("Kept"), error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Kept" }));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}

#if ! JUCE_WINDOWS
TEST_F (TemplateStoreTest, ASaveCutShortByAFullDiskKeepsTheFileAndSaysSo)
{
    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("Strings"), error)) << error;
    const auto before = storeFile.loadFileAsString();

    bool saved = true;

    {
        const test::FileSizeCap cap (storeFile.getSize() + 10);
        saved = store.addOrReplace (makeTemplate ("Woodwinds"), error);
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (error, "Writing failed, the disk may be full.");
    EXPECT_EQ (storeFile.loadFileAsString(), before);
    EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "Strings", "Woodwinds" }));
}
#endif

// A store written by an earlier version may hold more than the reader now keeps.
TEST_F (TemplateStoreTest, AStoreReadShortenedSaysSoAndIsKeptAsideBeforeASaveWritesOverIt)
{
    const auto text = [] (const char* letter, int length) { return juce::String::repeatedString (letter, length); };

    const auto words = [] (int count, const juce::String& around)
    {
        juce::StringArray list;

        for (int i = 0; i < count; ++i)
            list.add (around + "w" + juce::String (i) + around);

        return list;
    };

    const auto with = [] (StemTemplate t, const juce::String& code, juce::StringArray exclusions)
    {
        t.shortCode = code;
        t.excludeKeywords = std::move (exclusions);
        return t;
    };

    struct Case
    {
        const char* what;
        StemTemplate written;
        juce::String said;   // empty: read whole, nothing to say
    };

    const Case cases[] {
        { "a keyword of 5000 characters", makeTemplate ("Brass", { "brass", text ("w", 5000) }),
          "'Brass': 1 keyword longer than 4096 characters, cut to its first 4096." },
        { "2500 keywords", makeTemplate ("Choir", words (2500, {})),
          "'Choir': 2500 keywords, of which the first 2000 are kept." },
        { "2001 exclusions, two of them long",
          with (makeTemplate ("Pads"), "PD", [&] { auto list = words (1998, {}); list.addArray ({ text ("x", 4097), text ("y", 9000), "dropped" }); return list; }()),
          "'Pads': 2001 exclusions, of which the first 2000 are kept; 2 exclusions longer than 4096 characters, each cut to its first 4096." },
        { "a name of 5000 characters", makeTemplate (text ("n", 5000)),
          "'" + text ("n", 60) + "...': a name of 5000 characters, cut to its first 4096." },
        { "a short code with blanks in front", with (makeTemplate ("Code"), "    " + text ("c", 4096), {}),
          "'Code': a short code of 4100 characters, cut to its first 4096." },
        { "everything at the limits, blanks around",
          with (makeTemplate ("  Full  ", words (2000, "  ")), "  " + text ("c", 4094) + "   ", { "  " + text ("x", 4096) + "  ", " " }),
          {} },
    };

    const auto uncut = storeFile.getSiblingFile ("StemTemplates.uncut.json");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        storeFile.getParentDirectory().deleteRecursively();
        writeStoreText (templateStoreToJson ({ makeTemplate ("Held"), c.written }));
        juce::MemoryBlock before;
        ASSERT_TRUE (storeFile.loadFileAsData (before));

        TemplateStore store (storeFile);
        ASSERT_EQ (store.templates.size(), 2u);
        juce::String error;

        if (c.said.isEmpty())
        {
            EXPECT_EQ (store.shortenedTemplatesNotice(), juce::String());
            ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
            EXPECT_FALSE (uncut.exists());
            continue;
        }

        EXPECT_EQ (store.shortenedTemplatesNotice(),
                   "Some of your stem templates hold more than this version keeps, so they are used shortened:\n\n" + c.said
                   + "\n\nThe file is left as it is until a template is next saved. That save writes the shortened copies, "
                     "so the file is first kept as " + uncut.getFullPathName() + ".");

        // Loading, and a change that changes nothing, leave the file alone.
        ASSERT_TRUE (store.remove ("absent", error)) << error;
        juce::MemoryBlock after;
        ASSERT_TRUE (storeFile.loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_FALSE (uncut.exists());

        ASSERT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
        juce::MemoryBlock kept;
        ASSERT_TRUE (uncut.loadFileAsData (kept));
        EXPECT_TRUE (kept == before);

        const TemplateStore reread (storeFile);
        EXPECT_EQ (reread.templates.size(), 3u);
        EXPECT_EQ (reread.shortenedTemplatesNotice(), juce::String());

        // Kept once: later saves write over the shortened copies the first one wrote.
        ASSERT_TRUE (store.addOrReplace (makeTemplate ("Newer"), error)) << error;
        EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }

    // A long list is cut short in the notice too.
    std::vector<StemTemplate> many;

    for (int i = 0; i < 12; ++i)
        many.push_back (makeTemplate ("T" + juce::String (i).paddedLeft ('0', 2), { text ("w", 5000) }));

    storeFile.getParentDirectory().deleteRecursively();
    writeStoreText (templateStoreToJson (many));
    const auto notice = TemplateStore (storeFile).shortenedTemplatesNotice();
    EXPECT_TRUE (notice.contains ("\n'T09': ")) << notice;
    EXPECT_FALSE (notice.contains ("'T10'")) << notice;
    EXPECT_TRUE (notice.contains ("cut to its first 4096.\nAnd 2 more.\n\n")) << notice;
}

// Two windows of the program, each with its own store on the one file, both started before either changed it.
TEST_F (TemplateStoreTest, EachChangeIsMadeToTheFileAsItStandsSoAnotherWindowsTemplatesStay)
{
    TemplateStore a (storeFile), b (storeFile);
    juce::String error;

    ASSERT_TRUE (a.addOrReplace (makeTemplate ("Low Brass"), error)) << error;
    ASSERT_TRUE (b.addOrReplace (makeTemplate ("Choir FX"), error)) << error;
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Choir FX", "Low Brass" }));
    EXPECT_EQ (namesOf (b.templates), juce::StringArray ({ "Choir FX", "Low Brass" }));

    ASSERT_TRUE (a.remove ("Low Brass", error)) << error;
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Choir FX" }));
    EXPECT_EQ (namesOf (a.templates), juce::StringArray ({ "Choir FX" }));

    // A replacement in one window stands in the other; a template the other window keeps
    // under a name is not replaced by one only kept when new.
    ASSERT_TRUE (b.addOrReplace (makeTemplate ("choir fx", { "choir", "voices" }), error)) << error;
    ASSERT_TRUE (a.addIfNew (makeTemplate ("CHOIR FX", { "other" }), error)) << error;
    ASSERT_TRUE (a.addOrReplace (makeTemplate ("Organ"), error)) << error;
    ASSERT_TRUE (a.addIfNew (makeTemplate ("Strings", { "violin" }), error)) << error;

    const TemplateStore disk (storeFile);
    EXPECT_EQ (namesOf (disk.templates), juce::StringArray ({ "choir fx", "Organ", "Strings" }));
    EXPECT_EQ (disk.templates[0].keywords, juce::StringArray ({ "choir", "voices" }));
    EXPECT_EQ (namesOf (a.templates), namesOf (disk.templates));

    // A name this window never saw is removed all the same.
    ASSERT_TRUE (b.remove ("ORGAN", error)) << error;
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "choir fx", "Strings" }));
    EXPECT_EQ (namesOf (b.templates), juce::StringArray ({ "choir fx", "Strings" }));
}

// Two windows changing the store at the same moment, modelled by two threads with a store each.
TEST_F (TemplateStoreTest, ChangesTwoWindowsMakeAtTheSameMomentAreAllKept)
{
    constexpr int perWindow = 30;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> windows;

    for (const juce::String prefix : { "A", "B" })
    {
        windows.emplace_back ([this, prefix, &failures]
        {
            TemplateStore store (storeFile);

            for (int i = 0; i < perWindow; ++i)
            {
                juce::String error;

                if (! store.addOrReplace (makeTemplate (prefix + juce::String (i)), error))
                    ++failures;

                // Every third goes again, while the other window adds.
                if (i % 3 == 0 && ! store.remove (prefix + juce::String (i), error))
                    ++failures;
            }
        });
    }

    for (auto& window : windows)
        window.join();

    EXPECT_EQ (failures.load(), 0);

    juce::StringArray expected;

    for (const juce::String prefix : { "A", "B" })
        for (int i = 0; i < perWindow; ++i)
            if (i % 3 != 0)
                expected.add (prefix + juce::String (i));

    auto held = namesOf (TemplateStore (storeFile).templates);
    held.sort (true);
    expected.sort (true);
    EXPECT_EQ (held, expected);
}

// Another window in the middle of a change: waited for while it is brief, given up on with a sentence when not.
TEST_F (TemplateStoreTest, AChangeWaitsForAnotherWindowsAndGivesUpOnlyWhenItTakesTooLong)
{
    TemplateStore store (storeFile);
    juce::String error;
    ASSERT_TRUE (store.addOrReplace (makeTemplate ("Held"), error)) << error;
    const auto before = storeFile.loadFileAsString();

    {
        const FolderLock otherWindow (storeFile.getParentDirectory(), 0);
        ASSERT_EQ (otherWindow.getState(), FolderLock::State::held);
        EXPECT_FALSE (store.addOrReplace (makeTemplate ("New"), error));
        EXPECT_EQ (error, "Another open window is saving the stem templates right now, so this change was not saved; "
                          "try again in a moment.");
        EXPECT_EQ (storeFile.loadFileAsString(), before);
    }

    std::atomic<bool> holding { false };
    std::thread otherWindow ([this, &holding]
    {
        const FolderLock lock (storeFile.getParentDirectory(), 0);
        holding = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
    });

    while (! holding)
        std::this_thread::yield();

    EXPECT_TRUE (store.addOrReplace (makeTemplate ("New"), error)) << error;
    otherWindow.join();
    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "Held", "New" }));
}

TEST (TemplateStoreDefaults, DefaultFileLivesInTheApplicationDataFolder)
{
    const auto file = TemplateStore::defaultFile();
    EXPECT_EQ (file.getFileName(), "StemTemplates.json");
    EXPECT_EQ (file.getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Velvane"));
}

TEST (TemplateStoreReader, ReadWordListTakesOnlyArraysOfAnObject)
{
    const auto element = juce::JSON::parse ("{\"k\": [\" one \", \"\", 2], \"s\": \"text\"}");
    EXPECT_EQ (readWordList (element, "k"), juce::StringArray ({ "one", "2" }));
    EXPECT_TRUE (readWordList (element, "s").isEmpty());
    EXPECT_TRUE (readWordList (element, "missing").isEmpty());
    EXPECT_TRUE (readWordList (juce::JSON::parse ("[[\"a\"]]"), "k").isEmpty());

    const auto longWord = juce::String::repeatedString ("x", 5000);
    const auto cut = readWordList (juce::JSON::parse ("{\"k\": [\"  " + longWord + "  \"]}"), "k");
    ASSERT_EQ (cut.size(), 1);
    EXPECT_EQ (cut[0].length(), 4096);
}

// Another program cut the file after the window read it: whatever a change does, the templates
// the window shows stay, and a file that could not be read is kept aside and said.
TEST_F (TemplateStoreTest, AChangeMadeAfterTheFileWasCutKeepsEveryTemplateTheWindowShows)
{
    const auto good = storeTextWith (12);
    const auto cutShort = good.substring (0, good.length() / 2);

    struct Cut { const char* what; std::function<void()> cut; bool keptAside; };
    const Cut cuts[] {
        { "cut short", [&] { writeStoreText (cutShort); }, true },
        { "emptied", [&] { writeStoreText ({}); }, false },
        { "removed", [&] { ASSERT_TRUE (storeFile.deleteFile()); }, false },
    };

    juce::StringArray twelve;

    for (int i = 0; i < 12; ++i)
        twelve.add ("T" + juce::String (i));

    const auto with = [&twelve] (const juce::String& added) { auto names = twelve; names.add (added); return names; };
    const auto without = [&twelve] (const juce::String& removed) { auto names = twelve; names.removeString (removed); return names; };

    struct Change { const char* what; std::function<bool (TemplateStore&, juce::String&)> make; juce::StringArray held; };
    const Change changes[] {
        { "a new template", [] (TemplateStore& s, juce::String& e) { return s.addOrReplace (makeTemplate ("New"), e); }, with ("New") },
        { "a template kept when new", [] (TemplateStore& s, juce::String& e) { return s.addIfNew (makeTemplate ("Pad"), e); }, with ("Pad") },
        { "a removal", [] (TemplateStore& s, juce::String& e) { return s.remove ("t3", e); }, without ("T3") },
    };

    const auto aside = storeFile.getSiblingFile ("StemTemplates.unreadable.json");
    const auto sorted = [] (juce::StringArray names) { names.sort (true); return names; };

    for (const auto& cut : cuts)
    {
        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (cut.what) + ", " + change.what);
            storeFile.getParentDirectory().deleteRecursively();
            writeStoreText (good);

            TemplateStore window (storeFile);
            ASSERT_EQ (window.templates.size(), 12u);
            cut.cut();

            juce::String error;
            ASSERT_TRUE (change.make (window, error)) << error;
            EXPECT_EQ (sorted (namesOf (window.templates)), sorted (change.held));
            EXPECT_EQ (sorted (namesOf (TemplateStore (storeFile).templates)), sorted (change.held));

            if (cut.keptAside)
            {
                EXPECT_EQ (aside.loadFileAsString(), cutShort);
                EXPECT_EQ (window.takeChangeNotice(),
                           "The stem templates file could not be read when your change was saved. The file does not hold "
                           "a list of stem templates.\n\nThe file was kept as " + aside.getFullPathName() + ", and a new "
                           "one holds the " + juce::String (change.held.size()) + " templates this window shows, your "
                           "change included.");
            }
            else
            {
                EXPECT_FALSE (aside.exists());
            }

            // Said once.
            EXPECT_EQ (window.takeChangeNotice(), juce::String());
        }
    }
}

// Two windows that read the file before it was cut: the first change keeps the file aside,
// and what it wrote is the file as it stands for the other one.
TEST_F (TemplateStoreTest, AfterACutTheOtherWindowChangesWhatTheFirstChangeWrote)
{
    writeStoreText (storeTextWith (3));
    TemplateStore a (storeFile), b (storeFile);
    writeStoreText ("{\"templates\": [{\"displayName\": \"T0\", \"keyw");

    juce::String error;
    ASSERT_TRUE (b.remove ("T0", error)) << error;
    EXPECT_TRUE (b.takeChangeNotice().isNotEmpty());
    ASSERT_TRUE (a.addOrReplace (makeTemplate ("New"), error)) << error;
    EXPECT_EQ (a.takeChangeNotice(), juce::String());

    EXPECT_EQ (namesOf (TemplateStore (storeFile).templates), juce::StringArray ({ "New", "T1", "T2" }));
    EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
}

// A change refused after the file was read again writes nothing and moves nothing, and the
// window goes on showing what it showed.
TEST_F (TemplateStoreTest, AChangeRefusedAfterTheFileWasCutLeavesTheFileAndTheList)
{
    writeStoreText (storeTextWith (TemplateStore::maxTemplates));
    TemplateStore window (storeFile);
    ASSERT_EQ ((int) window.templates.size(), TemplateStore::maxTemplates);

    const juce::String cut ("{\"templates\": [");
    writeStoreText (cut);

    juce::String error;
    EXPECT_FALSE (window.addOrReplace (makeTemplate ("One more"), error));
    EXPECT_EQ (error, "That is as many templates as you can keep.");
    EXPECT_EQ ((int) window.templates.size(), TemplateStore::maxTemplates);
    EXPECT_EQ (storeFile.loadFileAsString(), cut);
    EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (window.takeChangeNotice(), juce::String());
}

#if ! JUCE_WINDOWS
// Another window, in a process of its own, holds the lock while the file is in the middle of
// being replaced: nothing is called unreadable or moved until the file is read under the lock.
TEST_F (TemplateStoreTest, AnUnreadableFileIsSetAsideOnlyOnceReadUnderTheLock)
{
    const juce::String halfWritten ("{\"templates\": [{\"displayName\": \"Lo");
    writeStoreText (halfWritten);
    TemplateStore store (storeFile);
    ASSERT_TRUE (store.couldNotReadFile());

    {
        test::OtherWindow other;
        ASSERT_TRUE (other.holdLockOf (storeFile.getParentDirectory()));
        EXPECT_EQ (store.setAsideUnreadableFile(), juce::String());
        EXPECT_EQ (storeFile.loadFileAsString(), halfWritten);
        EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

        // Held by another window: a change is refused, and nothing is written or moved.
        const FolderLock mine (storeFile.getParentDirectory(), 0);
        ASSERT_TRUE (mine.timedOut());
        EXPECT_EQ (store.setAsideUnreadableFile (mine), juce::String());
        juce::String error;
        EXPECT_FALSE (store.addOrReplace (makeTemplate ("New"), mine, error));
        EXPECT_EQ (error, "Another open window is saving the stem templates right now, so this change was not saved; "
                          "try again in a moment.");
        EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

        // The other window finishes its file, then lets go.
        writeStoreText (storeTextWith (2));
    }

    EXPECT_EQ (store.setAsideUnreadableFile(), juce::String());
    EXPECT_EQ (namesOf (store.templates), juce::StringArray ({ "T0", "T1" }));
    EXPECT_EQ (storeFile.loadFileAsString(), storeTextWith (2));
    EXPECT_EQ (storeFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}
#endif
