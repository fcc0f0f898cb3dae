/*
 * Tests a Session's cue handling: how cue ids and output folders are derived, renaming with its
 * refusal sentences, the included flag, trim start and submix overrides, and how removing,
 * clearing and reimporting tracks keep cues and id lookups in step. The TwoCues fixture imports
 * two folders into a fresh Session, so each test starts with the cue "Opening" holding two tracks
 * and "Finale" holding one. A RecordingListener's take() returns the letters gathered since its
 * last call. Tests compare it, together with getUndoDepth, to show which calls notify and which
 * add an undo step.
 */
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // Two cues: "Opening" with two tracks, "Finale" with one.
    struct TwoCues
    {
        TwoCues()
        {
            // Each take sits directly in its cue folder, so the import below passes false and does
            // not recurse; the two folders become the two cues.
            writeShortWav (temp.file ("Opening").getChildFile ("a.wav"));
            writeShortWav (temp.file ("Opening").getChildFile ("b.wav"));
            writeShortWav (temp.file ("Finale").getChildFile ("c.wav"));
            session.importFiles ({ temp.file ("Opening").getFullPathName(), temp.file ("Finale").getFullPathName() },
                                 false);
        }

        // Searches linearly by name and returns an empty id when no cue matches; the fixture's
        // names are unique, so the first match is the only one.
        juce::String cueId (const juce::String& name) const
        {
            for (const auto& cue : session.getCues())
                if (cue.name == name)
                    return cue.id;

            return {};
        }

        // Members are built in declaration order and destroyed in reverse, so the session goes
        // before the temporary folder its tracks point into.
        TempFolder temp;
        Session session;
    };
} // namespace

TEST (SessionCues, CueIdsHashTheLowerCasedPath)
{
    // h = '/' = 47, then 47 * 101 + 'a' = 4844 = 0x12ec.
    EXPECT_EQ (cueIdForFolder (juce::File ("/a")), "12ec");
    // Because the path is lower-cased before hashing, folders that differ only in letter case
    // share one cue id.
    EXPECT_EQ (cueIdForFolder (juce::File ("/Music/Cue 01")), cueIdForFolder (juce::File ("/music/CUE 01")));
    EXPECT_NE (cueIdForFolder (juce::File ("/music/cue 01")), cueIdForFolder (juce::File ("/music/cue 02")));
}

TEST (SessionCues, OutputFolderFollowsMirrorAndFolderPerCue)
{
    // Each case below sets the name and folder on this one cue, so a case depends only on its own
    // fields.
    const juce::File exportFolder ("/deliveries/out");

    Cue cue;
    cue.name = "Opening";
    cue.relativeFolder = "Album/Cue 01";

    const struct
    {
        const char* name;
        const char* relativeFolder;
        bool mirror;
        bool perCue;
        // An empty expected value means the export folder itself, with nothing appended.
        const char* expected;   // below the export folder
    } cases[] = {
        { "Opening", "Album/Cue 01", true, true, "Album/Opening" },
        { "Opening", "Album/Cue 01", false, true, "Opening" },
        { "Opening", "Album/Cue 01", false, false, "" },
        { "Opening", "  ", true, true, "Opening" },                 // nothing to mirror
        { "  ", "Album/Cue 01", true, false, "Album/Cue 01" },      // a blank name keeps the folder's
        { "A/B: C", "..//x", true, false, "untitled/A-B- C" },      // every part made safe
        { "Opening", "//", true, false, "" },                       // no parts at all
        { "~root", "Album/Cue 01", false, true, "~root" },          // a name, never a home folder
        { "~Opening", "~Album/Cue 01", true, false, "~Album/~Opening" },
    };

    for (const auto& c : cases)
    {
        cue.name = c.name;
        cue.relativeFolder = c.relativeFolder;
        // Both sides are compared as full path names, so "Album/Opening" becomes
        // "/deliveries/out/Album/Opening".
        const auto expected = juce::String (c.expected).isEmpty() ? exportFolder
                                                                    : juce::File (exportFolder.getFullPathName() + "/" + c.expected);
        EXPECT_EQ (cueOutputFolder (cue, exportFolder, c.mirror, c.perCue).getFullPathName(),
                   expected.getFullPathName())
            << c.name << " / " << c.relativeFolder;
    }
}

TEST (SessionCues, RenameAcceptsOnlySafeNames)
{
    TwoCues fixture;
    auto& session = fixture.session;
    const auto id = fixture.cueId ("Opening");
    RecordingListener listener (session);

    // Each refused with the sentence that says why.
    const juce::String fileName ("becomes part of a file name, so it cannot be empty or contain / or \\.");
    const juce::String dots ("becomes part of a file name, so it cannot contain \"..\".");
    const juce::String oneLine ("stays on one line, so it cannot contain a line break, a tab or another control character.");
    const struct
    {
        juce::String name;
        // The full sentence is this prefix followed by why; an accepted name yields an empty
        // string, as checked for "  Main Title  " below.
        juce::String why;   // after "That name cannot be used: a cue name "
    } refused[] = {
        { "", fileName }, { "   ", fileName }, { "a/b", fileName }, { "a\\b", fileName }, { "a..b", dots },
        { "a\tb", oneLine }, { "a\nb", oneLine }, { juce::String ("a") + juce::String::charToString (127) + "b", oneLine },
        // Line breaks beyond the control characters: next line, the line and paragraph separators.
        { juce::String ("a") + juce::String::charToString (0x85) + "b", oneLine },
        { juce::String ("a") + juce::String::charToString (0x2028) + "b", oneLine },
        { juce::String ("a") + juce::String::charToString (0x2029) + "b", oneLine },
        { juce::String ("a") + juce::String::charToString (0x9b) + "b", oneLine },
        { juce::String::repeatedString ("x", Session::maxCueNameLength + 1), "can be at most 4096 characters long." },
    };

    for (const auto& c : refused)
    {
        // Every refused rename returns false and leaves no notification, which the empty take()
        // after the loop confirms.
        EXPECT_FALSE (session.renameCue (id, c.name)) << c.name;
        EXPECT_EQ (whyCueNameIsRefused (c.name, Session::maxCueNameLength), "That name cannot be used: a cue name " + c.why)
            << c.name;
    }

    EXPECT_EQ (whyCueNameIsRefused ("  Main Title  ", Session::maxCueNameLength), "");
    EXPECT_EQ (listener.take(), "");

    const int depth = session.getUndoDepth();
    // Renaming to the current name still returns true, but it neither notifies nor adds an undo
    // step.
    EXPECT_TRUE (session.renameCue (id, "Opening"));          // unchanged: true, nothing told
    EXPECT_EQ (listener.take(), "");
    EXPECT_EQ (session.getUndoDepth(), depth);

    EXPECT_TRUE (session.renameCue (id, "  Main Title  "));
    // The stored name is trimmed of the surrounding spaces that the refusal check allowed.
    EXPECT_EQ (session.findCue (id)->name, "Main Title");
    EXPECT_EQ (listener.take(), "T");
    EXPECT_EQ (session.getUndoDepth(), depth + 1);
    // An unknown id is refused rather than ignored: false, not true.
    EXPECT_FALSE (session.renameCue ("no-such-cue", "Name"));

    // Cue names are part of the undo history.
    session.undo();
    EXPECT_EQ (session.findCue (id)->name, "Opening");
    session.redo();
    EXPECT_EQ (session.findCue (id)->name, "Main Title");
}

TEST (SessionCues, IncludedFlagAndTrimChangeOnlyWhenDifferent)
{
    TwoCues fixture;
    auto& session = fixture.session;
    const auto id = fixture.cueId ("Finale");
    RecordingListener listener (session);
    const int depth = session.getUndoDepth();

    // Both values already hold (included, trim 0.0), so neither call notifies.
    session.setCueIncluded (id, true);
    session.setCueTrimStart (id, 0.0);
    EXPECT_EQ (listener.take(), "");

    session.setCueIncluded (id, false);
    EXPECT_FALSE (session.findCue (id)->included);
    session.setCueTrimStart (id, 1.5);
    EXPECT_EQ (session.findCue (id)->trimStartSeconds, 1.5);
    // Each real change notifies once and adds one undo step, hence "TT" and depth + 2.
    EXPECT_EQ (listener.take(), "TT");
    EXPECT_EQ (session.getUndoDepth(), depth + 2);

    // A negative, NaN or infinite trim is stored as 0.0. Setting 1.5 first makes each bad value a
    // real change away from zero.
    for (double bad : { -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        session.setCueTrimStart (id, 1.5);
        session.setCueTrimStart (id, bad);
        EXPECT_EQ (session.findCue (id)->trimStartSeconds, 0.0) << bad;
    }

    listener.take();
    session.setCueTrimStart (id, 0.0);
    session.setCueIncluded ("no-such-cue", true);
    EXPECT_EQ (listener.take(), "");
}

TEST (SessionCues, SubmixOverridesStartFromTheMixAndChangeOnlyOnADifference)
{
    TwoCues fixture;
    auto& session = fixture.session;
    const auto id = fixture.cueId ("Opening");
    RecordingListener listener (session);

    Submix mix;
    mix.id = "mix-1";
    mix.stems = { "s1", "s2" };

    // With no override for the mix, the cue's stems are the mix's own.
    EXPECT_EQ (session.findCue (id)->stemsForSubmix (mix), mix.stems);

    // Already a member: the override is created from the mix, nothing is told.
    session.setSubmixOverride (id, mix, "s1", true);
    EXPECT_EQ (session.findCue (id)->submixOverrides.count ("mix-1"), 1u);
    EXPECT_EQ (listener.take(), "");

    session.setSubmixOverride (id, mix, "s1", false);
    session.setSubmixOverride (id, mix, "s3", true);
    // Removing s1 from { s1, s2 } and then adding s3 leaves s2 followed by s3, in that order.
    EXPECT_EQ (session.findCue (id)->stemsForSubmix (mix).joinIntoString ("|"), "s2|s3");
    EXPECT_EQ (listener.take(), "TT");

    // Overrides are not part of the undo history.
    session.undo();
    EXPECT_EQ (session.findCue (id)->stemsForSubmix (mix).joinIntoString ("|"), "s2|s3");

    session.setSubmixOverride ("no-such-cue", mix, "s9", true);
    // The unknown cue id is ignored, and other cues keep the mix's stems untouched.
    EXPECT_EQ (session.findCue (fixture.cueId ("Finale"))->stemsForSubmix (mix), mix.stems);
}

TEST (SessionCues, RemovingTracksDropsEmptyCuesAndClearTellsOnlyWhenThereIsSomething)
{
    TwoCues fixture;
    auto& session = fixture.session;
    RecordingListener listener (session);
    const int depth = session.getUndoDepth();

    session.removeTracks ({ "no-such-track" });
    EXPECT_EQ (listener.take(), "");
    EXPECT_EQ (session.getUndoDepth(), depth);

    // Removing c.wav empties "Finale", which is dropped. Both removals in one call notify once and
    // make a single undo step.
    session.removeTracks ({ trackIdOf (session, "c.wav"), trackIdOf (session, "a.wav") });
    EXPECT_EQ (listener.take(), "T");
    EXPECT_EQ (session.getUndoDepth(), depth + 1);
    ASSERT_EQ (session.getCues().size(), 1u);
    EXPECT_EQ (session.getCues()[0].name, "Opening");
    EXPECT_EQ (session.cuesWithTracks().size(), 1u);
    EXPECT_EQ (trackIds (session).size(), 1);

    session.clear();
    EXPECT_EQ (listener.take(), "T");
    EXPECT_TRUE (session.getTracks().empty());
    EXPECT_TRUE (session.getCues().empty());

    // A second clear on an empty session neither notifies nor records, so the depth stays at depth
    // + 2.
    session.clear();
    EXPECT_EQ (listener.take(), "");
    EXPECT_EQ (session.getUndoDepth(), depth + 2);
}

TEST (SessionCues, LookupsByIdFollowEveryChangeOfTheList)
{
    TwoCues fixture;
    auto& session = fixture.session;
    const auto a = trackIdOf (session, "a.wav");
    const auto b = trackIdOf (session, "b.wav");
    const auto c = trackIdOf (session, "c.wav");
    const auto opening = fixture.cueId ("Opening");
    const auto finale = fixture.cueId ("Finale");

    const auto nameOf = [&session] (const juce::String& id)
    {
        const auto* track = session.findTrack (id);
        // "-" marks an id that no longer finds a track, which makes removals visible in the joined
        // string.
        return track != nullptr ? track->file.getFileName() : juce::String ("-");
    };

    // A removal in the middle moves the tracks behind it.
    session.removeTracks ({ b });
    // b is gone while c is still found after moving up a position, so lookups go by id, not by
    // index.
    EXPECT_EQ (nameOf (a) + nameOf (b) + nameOf (c), "a.wav-c.wav");
    ASSERT_NE (session.findCue (finale), nullptr);
    EXPECT_EQ (session.findCue (finale)->name, "Finale");

    session.removeTracks ({ a });
    // Removing a leaves "Opening" empty, so that cue is dropped and its id no longer finds
    // anything.
    EXPECT_EQ (session.findCue (opening), nullptr);
    EXPECT_EQ (session.findCue (finale)->name, "Finale");
    EXPECT_EQ (nameOf (c), "c.wav");

    // Assignments reach the track the id names, not the one at its old position.
    auto preset = makeTestPreset ({ makeTestStem ("Keys", { "zzz" }) });
    session.setPreset (preset);
    session.assignTracks ({ c }, "stem-Keys", false);
    EXPECT_EQ (session.findTrack (c)->stemId, "stem-Keys");

    session.clear();
    EXPECT_EQ (session.findTrack (c), nullptr);
    EXPECT_EQ (session.findCue (finale), nullptr);

    // Imported again: new ids, found; the old ones stay gone.
    session.importFiles ({ fixture.temp.file ("Opening").getFullPathName() }, false);
    EXPECT_EQ (nameOf (trackIdOf (session, "b.wav")), "b.wav");
    EXPECT_EQ (session.findTrack (b), nullptr);
    EXPECT_EQ (session.findCue (opening)->name, "Opening");
}
