/*
 * Checks that renaming a delivered file which is also a listed take is refused with the same
 * message, whether the rename starts from the Report page or from the track list. The test
 * delivers a cue with two files, imports that folder plus an extra take that it then deletes, and
 * runs a table of refused names. Each case may set session state before both attempts and takes it
 * back after. Every attempt must leave the file, the report entry, the track and the folder
 * contents unchanged.
 */
#include "app/TrackDialogs.h"
#include "app/pages/report/ReportPageTestSupport.h"

#include <functional>

namespace korvid::ui::reporttest
{
namespace
{
    // A delivered file that is also a listed take is renamed either from the track list or from
    // the Report page: each refusal reads the same through both, and leaves the file alone.
    TEST_F (ReportPageTest, ARefusedRenameOfAListedTakeSaysTheSameFromTheListAndTheReport)
    {
        // A cue folder deep enough that a 120-character name makes the path too long, while a
        // name of 84 three-byte characters still fits the path but not the disk's name.
        const int folderLength = 130 - output().getFullPathName().length() - 1;
        // The folder's full path comes to exactly 130 characters: the output path, one separator
        // and folderLength characters, so a 40-character output path gives a folder name of 89
        // "f"s.
        ASSERT_GT (folderLength, 10);
        const auto cueName = juce::String::repeatedString ("f", folderLength);
        // Take 1.wav and Mix.wav are delivered, so the refused names below can collide with
        // another take in the same folder.
        deliver (reportOf ({ cueWithFiles (cueName, { "Take 1.wav", "Mix.wav" }) }));
        const auto dir = output().getChildFile (cueName);
        const auto gone = writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        const auto imported = state->session.importFiles ({ dir.getFullPathName() }, false);
        // Three takes come in: Take 1, Mix and Brass.
        ASSERT_EQ (imported.imported, 3) << imported.problems.joinIntoString ("\n");
        // Deleting after the import leaves Brass a listed take with no file on disk, which the
        // "bRASS" case relies on.
        ASSERT_TRUE (gone.deleteFile());

        const auto mix = dir.getChildFile ("Mix.wav");
        // Exactly one track must read Mix.wav, so the list rename and the split case have a single
        // track to work on.
        const auto mixTracks = state->session.tracksReadingFile (mix);
        ASSERT_EQ (mixTracks.size(), 1);
        const auto mixTrack = mixTracks[0];
        // 84 characters of 3 bytes each make 252 bytes, and ".wav" brings it to 256, the count the
        // expected sentence quotes.
        const auto notOnDisk = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), 84);

        struct Case
        {
            const char* label;
            juce::String name;
            // Each case calls this with true before both attempts and with false after them.
            std::function<void (bool)> during;   // true to set it up, false to take it back
            juce::String sentence;
        };

        // Cases that need no session state use this no-op.
        const auto nothing = [] (bool) {};
        const Case cases[] = {
            { "another take's file", "Take 1", nothing, "There is already a file called 'Take 1.wav' in that folder." },
            { "another take's file in other letter case", "TAKE 1", nothing,
              "There is already a file called 'TAKE 1.wav' in that folder." },
            { "a take gone from the disk", "bRASS", nothing,
              "Another track in the list already uses the name 'bRASS.wav'." },
            { "nothing usable", "<>:|?*", nothing, "That name has nothing in it that can be used for a file name." },
            { "a name imports skip", "Mix_splitted", nothing,
              "Names ending in _splitted mark files that were split before. Choose another name." },
            { "a name imports skip, also too long for the path", juce::String::repeatedString ("n", 110) + "_splitted",
              nothing, "Names ending in _splitted mark files that were split before. Choose another name." },
            { "too long for the path", juce::String::repeatedString ("n", 120), nothing,
              "That name makes the path too long for this system." },
            { "too long for the disk", notOnDisk, nothing,
              "That name is too long for this system: with its extension it takes 256 bytes, 1 more than the 255 a "
              "file name can hold." },
            { "while a run reads the takes", "Other", [this] (bool on) { state->runReadingTracks = on; },
              "A render or an analysis is reading the tracks. Rename the file once it has finished." },
            { "while its split runs", "Other",
              [&] (bool on) { state->trackBeingSplit = on ? mixTrack : juce::String(); },
              "That file is being split. Rename it once the split has finished." },
            { "a name a running split uses", "Take 1_2",
              [&] (bool on)
              {
                  // Cleared first so that taking the case back leaves no split names behind.
                  state->splitFileNames.clear();

                  if (on)
                      state->splitFileNames = { dir.getChildFile ("Take 1.wav"), dir.getChildFile ("Take 1_2.wav") };
              },
              "The split of 'Take 1.wav' is using the name 'Take 1_2.wav', so choose another one or wait until the "
              "split has finished." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            c.during (true);

            dialogs->asked.clear();
            // The row is found by its shown name, so the test does not depend on table order;
            // false means the rename was refused.
            EXPECT_FALSE (page->renameDeliveredFile (tableNames().indexOf ("Mix.wav"), c.name));
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
            const auto fromTheReport = lastQuestion()->message;

            dialogs->asked.clear();
            dialogs->texts.clear();
            // The queued text answers the name prompt that the list's rename asks.
            dialogs->texts.push_back (c.name);
            askToRenameTrackFile (*state, page.get(), mixTrack);
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
            const auto fromTheList = lastQuestion()->message;
            // Emptied so a leftover answer cannot reach a later prompt.
            dialogs->texts.clear();

            EXPECT_EQ (fromTheReport, c.sentence);
            EXPECT_EQ (fromTheList, c.sentence);
            EXPECT_TRUE (mix.existsAsFile());
            // Index 1 is Mix.wav, the second file given to cueWithFiles.
            EXPECT_EQ (state->lastReport.cues[0].files[1].file, mix);
            EXPECT_EQ (state->session.findTrack (mixTrack)->file, mix);
            // Only Take 1.wav and Mix.wav remain, since Brass was deleted, so no renamed copy was
            // written.
            EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
            // Undone so the next case starts with no run, split or split names flagged.
            c.during (false);
        }
    }
}
}
