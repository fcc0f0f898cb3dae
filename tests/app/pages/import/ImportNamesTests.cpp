/*
 * Tests how the import page handles file and folder names whose bytes are not valid text. The
 * first test drops a folder and a loose file that both hold such names. It checks that only the
 * readable take is listed and that every other name appears in one warning box, in its shown form.
 * The second test imports a folder, splits a take in it, and checks that the unreadable neighbours
 * keep their bytes and are reported again on the next import.
 */
#include "app/pages/import/ImportPageTestSupport.h"
#include "support/NamesThatAreNotText.h"

namespace korvid::ui::importtest
{
    namespace
    {
        // A path as the framework hands over a drop: the drop's bytes kept as they came.
        juce::String droppedPath (const juce::File& folder, const std::string& name)
        {
            // The native path bytes are handed to fromUTF8 with their length, so the string is
            // built from exactly those bytes.
            const auto bytes = test::diskPathBelow (folder, name).native();
            return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        }
    }

    // Every take whose name is text comes in; the others, in the folder or dropped themselves,
    // are named in the one box, their bytes escaped.
    TEST_F (ImportPageTest, ADropNamesWhatIsNotTextInTheImportsBoxAndTakesTheRest)
    {
        // Each name gets its own folder, Cue 0, Cue 1 and so on, so files from an earlier round
        // never show up in a later one.
        int index = 0;

        for (const auto& name : test::bytesThatAreNotText())
        {
            SCOPED_TRACE (name.label);
            const auto dir = folder ("Cue " + juce::String (index++));
            const auto good = writeTake (dir.getChildFile ("Good.wav"), 0.5);
            // A bad name sits in three places: a file inside the folder, a subfolder, and a loose
            // file beside the folder that is dropped by itself.
            ASSERT_TRUE (test::copyToDiskName (good, dir, "Horn " + name.bytes + " 01.wav"));
            ASSERT_TRUE (test::copyToDiskPath (good, test::diskPathBelow (dir, "Sub " + name.bytes) / "Take.wav"));
            ASSERT_TRUE (test::copyToDiskName (good, dir.getParentDirectory(), "Loose " + name.bytes + ".wav"));

            // Clearing both leaves listedNames and lastQuestion with this round's results only.
            state->session.clear();
            dialogs->asked.clear();
            page->filesDropped ({ dir.getFullPathName(), droppedPath (dir.getParentDirectory(), "Loose " + name.bytes + ".wav") },
                                10, 10);
            waitForImports();

            const juce::String shown (name.shown);
            // Names found inside the dropped folder are reported with this folder prefix, and the
            // loose file by its full path. The subfolder is one entry ending in a slash, not its
            // Take.wav.
            const auto cue = dir.getFileName() + "/";
            EXPECT_EQ (listedNames(), juce::StringArray ({ "Good.wav" }));
            EXPECT_EQ (state->getRecentImportFolders().getFirst(), dir);
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (lastQuestion()->title, "Some files could not be imported");
            EXPECT_EQ (lastQuestion()->message,
                       "1 imported\n\nThese names are not valid text; rename the files and folders (for example with "
                       "convmv) and import them again:\n" + cue + "Horn " + shown + " 01.wav\n" + cue + "Sub "
                       + shown + "/\n" + dir.getParentDirectory().getFullPathName() + "/Loose " + shown + ".wav");
        }
    }

    // The split reads and writes in the take's folder only under names it made; the names
    // beside it that are not text stay as they were, and the next import names them again.
    TEST_F (ImportPageTest, ASplitBesideNamesThatAreNotTextLeavesThemAsTheyWere)
    {
        const auto dir = folder ("Cue");
        const auto take = writeTake (dir.getChildFile ("Strings.wav"), 1.0, 0.0, 44100.0);
        const auto takeBytes = test::contentOfDiskName (dir, "Strings.wav");

        for (const auto& name : test::bytesThatAreNotText())
            ASSERT_TRUE (test::copyToDiskName (take, dir, "Strings " + name.bytes + ".wav"));

        importPaths ({ dir });
        // Clearing here means only the split can leave a question behind.
        dialogs->asked.clear();

        page->selectTracks ({ idOf (take) });
        page->splitTrackAt (0.5, "Brass");
        ASSERT_TRUE (waitForSplit());
        // googletest builds the streamed message only on failure, so lastQuestion is read only if
        // something was asked.
        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        EXPECT_EQ (listedNames(), juce::StringArray ({ "Brass.wav", "Strings.wav" }));
        EXPECT_TRUE (dir.getChildFile ("Strings_splitted.wav").existsAsFile());

        juce::StringArray shown;

        for (const auto& name : test::bytesThatAreNotText())
        {
            EXPECT_TRUE (test::contentOfDiskName (dir, "Strings " + name.bytes + ".wav") == takeBytes) << name.label;
            shown.add (dir.getFileName() + "/Strings " + juce::String (name.shown) + ".wav");
        }

        // The expected message lists the unreadable names in ascending order.
        shown.sort (true);
        importPaths ({ dir });
        ASSERT_NE (lastQuestion(), nullptr);
        // Zero are imported. Brass.wav and Strings.wav count as 2 already listed, and
        // Strings_splitted.wav counts as 1 already split.
        EXPECT_EQ (lastQuestion()->message,
                   "0 imported, 2 already in the list, 1 already split\n\nThese names are not valid text; rename the "
                   "files (for example with convmv) and import them again:\n" + shown.joinIntoString ("\n")
                   + "\n\nThis file has already been split. Its two halves were imported instead:\n\nStrings_splitted.wav");
    }
}
