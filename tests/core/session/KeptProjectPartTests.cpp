/*
 * Tests how the part of a project kept aside becomes what a render leaves out: keptAsideItems
 * turns kept cues and kept takes, checked against the cues now listed, into items;
 * keptAsideSentence and keptAsideCountText word them; folderPaths lists the kept folders. The
 * helpers build kept cues, kept takes and listed cues with only the fields these functions read.
 * The first test traces which entries survive and in what order. The second pins the wording,
 * singular and plural, and how line breaks and control characters in names are escaped so each
 * sentence stays on one line.
 */
#include "core/session/KeptProjectPart.h"

#include <gtest/gtest.h>

using namespace korvid;

namespace
{
    // Every kept cue gets the same reason, so each cue item in the expected list carries
    // "permission denied".
    KeptProjectPart::KeptCue keptCue (const juce::String& folder, const juce::String& name, bool included)
    {
        KeptProjectPart::KeptCue cue;
        cue.saved.folder = folder;
        cue.saved.name = name;
        cue.saved.included = included;
        cue.why = "permission denied";
        return cue;
    }

    // The reason can be passed, so a take can carry a reason of its own into its item, as
    // cello.wav does with "input/output error".
    KeptProjectPart::KeptTake keptTake (const juce::String& path, const juce::String& why = "permission denied")
    {
        KeptProjectPart::KeptTake take;
        take.saved.path = path;
        take.why = why;
        return take;
    }

    // The id comes from cueIdForFolder on the same folder path, which lets the expected items
    // build matching ids with idOf.
    Cue listedCue (const juce::String& folder, const juce::String& name, bool included = true)
    {
        Cue cue;
        cue.folder = juce::File (folder);
        cue.id = cueIdForFolder (cue.folder);
        cue.name = name;
        cue.included = included;
        return cue;
    }
}

// What a render leaves out: each kept cue the user left on, with its takes counted, and each kept
// take of a listed cue, unless that cue is off; a take of no cue at all is named by its folder.
TEST (KeptAside, ItemsNameWholeCuesAndTheTakesOfListedCues)
{
    KeptProjectPart kept;
    // Three kept cues: 1M02 on and named, 1M04 off, and 1M05 on with an empty name, which its item
    // replaces with the folder's name.
    kept.cues = { keptCue ("/film/1M02", "1M02 Chase", true), keptCue ("/film/1M04", "1M04", false),
                  keptCue ("/film/1M05", "", true) };
    // Six takes: two under the kept cue 1M02, one under the off cue 1M04, one under listed 1M01,
    // one under listed but off 1M03, and one under Alt, which no cue holds.
    kept.tracks = { keptTake ("/film/1M02/bass.wav"), keptTake ("/film/1M02/piano.wav"),
                    keptTake ("/film/1M04/harp.wav"), keptTake ("/film/1M01/cello.wav", "input/output error"),
                    keptTake ("/film/1M03/horn.wav"), keptTake ("/film/Alt/flute.wav") };

    // Trace: bass and piano fold into the 1M02 item as a count of 2; 1M04 and harp.wav drop
    // because that cue is off; cello.wav appears under "1M01 Opening"; horn.wav drops with the off
    // 1M03; flute.wav appears named "Alt".
    const std::vector<Cue> listed { listedCue ("/film/1M01", "1M01 Opening"), listedCue ("/film/1M03", "1M03", false) };
    const auto items = keptAsideItems (kept, listed);

    const auto idOf = [] (const char* folder) { return cueIdForFolder (juce::File (folder)); };
    // Kept cues come first in their kept order, then the surviving takes in theirs; an item of a
    // whole cue has an empty take name.
    const std::vector<KeptAsideItem> expected {
        { "1M02 Chase", "/film/1M02", "", 2, "permission denied", idOf ("/film/1M02") },
        { "1M05", "/film/1M05", "", 0, "permission denied", idOf ("/film/1M05") },
        { "1M01 Opening", "/film/1M01", "cello.wav", 0, "input/output error", idOf ("/film/1M01") },
        { "Alt", "/film/Alt", "flute.wav", 0, "permission denied", idOf ("/film/Alt") },
    };

    // Stops here on a size mismatch, so the loop below never indexes past either vector.
    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_TRUE (items[i] == expected[i]) << i << ": " << keptAsideSentence (items[i]);

    // Two items with an empty take name count as cues and two with a take name count as takes.
    EXPECT_EQ (keptAsideCountText (items), "2 cues and 2 takes");
    // A kind with none is left out of the text, and one cue is singular.
    EXPECT_EQ (keptAsideCountText ({ items[0] }), "1 cue");
    EXPECT_EQ (keptAsideCountText ({ items[2], items[3] }), "2 takes");

    // Unlike the items, this list keeps the off folders 1M04 and 1M03 too: cue folders first, then
    // take folders, with 1M02 listed once although a cue and two takes share it.
    EXPECT_EQ (kept.folderPaths(), juce::StringArray ({ "/film/1M02", "/film/1M04", "/film/1M05", "/film/1M01",
                                                         "/film/1M03", "/film/Alt" }));
}

TEST (KeptAside, SentencesNameTheFolderAndTheReason)
{
    // Item fields in order: cue name, folder, take name (empty for the whole cue), take count,
    // reason, cue id; the id is left empty because no sentence shows it.
    const struct
    {
        KeptAsideItem item;
        const char* sentence;
    } cases[] = {
        { { "1M02", "/film/1M02", "", 2, "permission denied", {} },
          "1M02: The cue and its 2 takes are not rendered: the project keeps them aside, as their folder /film/1M02 "
          "could not be read when the project was opened (permission denied)." },
        { { "1M02", "/film/1M02", "", 1, "permission denied", {} },
          "1M02: The cue and its take are not rendered: the project keeps them aside, as their folder /film/1M02 "
          "could not be read when the project was opened (permission denied)." },
        { { "1M05", "/film/1M05", "", 0, "permission denied", {} },
          "1M05: The cue is not rendered: the project keeps it aside, as its folder /film/1M05 could not be read "
          "when the project was opened (permission denied)." },
        { { "1M01", "/film/1M01", "cello.wav", 0, "input/output error", {} },
          "1M01: 'cello.wav' is not rendered: the project keeps it aside, as its folder /film/1M01 could not be read "
          "when the project was opened (input/output error)." },
        // A name of the disk may hold a line break: the sentence stays one line.
        { { "Night\nDrive", "/film/Night\nDrive", "", 0, "permission denied", {} },
          "Night\\x0ADrive: The cue is not rendered: the project keeps it aside, as its folder /film/Night\\x0ADrive "
          "could not be read when the project was opened (permission denied)." },
        // So do the line breaks that are no control characters of the first range.
        { { juce::String ("Night") + juce::String::charToString (0x2028) + "Drive", "/film/Night"
                + juce::String::charToString (0x85) + "Drive", "horn" + juce::String::charToString (0x2029) + ".wav", 0,
            "permission denied", {} },
          "Night\\u2028Drive: 'horn\\u2029.wav' is not rendered: the project keeps it aside, as its folder "
          "/film/Night\\x85Drive could not be read when the project was opened (permission denied)." },
        { { "1M01", "/film/1M01", "horn\r\t.wav", 0, "permission denied", {} },
          "1M01: 'horn\\x0D\\x09.wav' is not rendered: the project keeps it aside, as its folder /film/1M01 could not be "
          "read when the project was opened (permission denied)." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keptAsideSentence (c.item), c.sentence);

    // A character beyond the Basic Multilingual Plane beside an escape comes back whole.
    const juce::String violin (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xbb"));
    // The name has the same character on both sides of a line feed.
    const KeptAsideItem emoji { violin + "\n" + violin, "/film/" + violin, "", 0, "permission denied", {} };
    // Only the start is checked: the escaped line feed must not split or alter the characters
    // beside it.
    EXPECT_TRUE (keptAsideSentence (emoji).startsWith (violin + "\\x0A" + violin + ": The cue is not rendered"))
        << keptAsideSentence (emoji);
}
