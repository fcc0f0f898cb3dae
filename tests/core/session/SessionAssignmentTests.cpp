/*
 * Exercises how Session assigns imported tracks to the stems of a preset's schema: automatic
 * keyword matching, manual assignment and locking, listener notifications, undo snapshots and
 * their limit, stem deletion, learnt rules and keyword suggestions. Most tests build an
 * AssignedSession fixture, which imports one cue folder under a three-stem preset. They then call
 * Session operations and check the resulting Track fields, the letters a RecordingListener
 * collected, and the undo depth and index. Table-driven tests build a fresh fixture per row, so no
 * row sees another row's changes.
 */
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // The tests refer to these stems by the ids stem-Strings, stem-Brass and stem-Piano; Strings
    // carries two keywords, the others one each.
    Preset threeStemPreset()
    {
        return makeTestPreset ({ makeTestStem ("Strings", { "vln", "strings" }),
                                 makeTestStem ("Brass", { "brass" }),
                                 makeTestStem ("Piano", { "piano" }) });
    }

    // Takes the preset by value, so the caller's preset is untouched and the returned copy is the
    // one missing the stem, ready for setPreset or updatePreset.
    Preset withoutStem (Preset preset, const juce::String& stemId)
    {
        preset.schema.removeStem (stemId);
        return preset;
    }

    // One cue of five tracks under a three-stem preset, assigned automatically:
    // Vln_Pizz -> Strings, Brass_Horns -> Brass, Piano_Main -> Piano, Mystery_01 and
    // Broken (unreadable) -> none.
    struct AssignedSession
    {
        AssignedSession()
        {
            const auto cue = temp.file ("Cue");

            // Four readable files, each matched by one keyword or by none (Mystery_01).
            for (auto name : { "Vln_Pizz.wav", "Brass_Horns.wav", "Piano_Main.wav", "Mystery_01.wav" })
                writeShortWav (cue.getChildFile (name));

            // Text in a .wav file makes this track unreadable, so it ends up without a stem and
            // carries an error.
            writeTextFile (cue.getChildFile ("Broken.wav"), "not audio");
            // The preset is set before the import so the import's automatic pass matches against
            // all three stems.
            session.setPreset (threeStemPreset());
            session.importFiles ({ cue.getFullPathName() }, false);
        }

        // Resolves a file name to the id the session gave that track on import.
        juce::String id (const juce::String& fileName) const { return trackIdOf (session, fileName); }
        // Dereferences findTrack without a check, so callers pass only file names that were
        // imported.
        const Track& track (const juce::String& fileName) const { return *session.findTrack (id (fileName)); }

        // Declared before session, so the session is destroyed before the temporary folder goes.
        TempFolder temp;
        Session session;
    };
} // namespace

TEST (SessionAssignment, AutomaticAssignmentMatchesUsableTracksAndExplainsTheRest)
{
    AssignedSession fixture;

    // One row per imported track: the stem, source and confidence the automatic pass should leave.
    const struct
    {
        const char* fileName;
        const char* stemId;
        AssignmentSource source;
        Confidence confidence;
    } expected[] = {
        { "Vln_Pizz.wav", "stem-Strings", AssignmentSource::automatic, Confidence::confident },
        { "Brass_Horns.wav", "stem-Brass", AssignmentSource::automatic, Confidence::confident },
        { "Piano_Main.wav", "stem-Piano", AssignmentSource::automatic, Confidence::confident },
        { "Mystery_01.wav", "", AssignmentSource::none, Confidence::unassigned },
        { "Broken.wav", "", AssignmentSource::none, Confidence::unassigned },
    };

    for (const auto& e : expected)
    {
        const auto& track = fixture.track (e.fileName);
        EXPECT_EQ (track.stemId, e.stemId) << e.fileName;
        EXPECT_EQ (track.source, e.source) << e.fileName;
        EXPECT_EQ (track.confidence, e.confidence) << e.fileName;
    }

    // Only "vln" appears in the file name, so the Strings keyword "strings" is not listed.
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").matchedKeywords.joinIntoString ("|"), "vln");
    // Only Strings matched, so there is a single candidate.
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").candidates.size(), 1u);
    EXPECT_EQ (fixture.track ("Mystery_01.wav").reason, "No keyword from the schema appears in this file name.");
    // For an unreadable track the reason shown is the read error itself.
    EXPECT_EQ (fixture.track ("Broken.wav").reason, fixture.track ("Broken.wav").error);
    // Mystery_01 and Broken are the two tracks left without a stem.
    EXPECT_EQ (fixture.session.unassignedTracks().size(), 2u);
    EXPECT_EQ (fixture.session.countTracksWithConfidence (Confidence::confident), 3);
}

TEST (SessionAssignment, EachOperationNotifiesInItsOrderAndSnapshotsOnlyWhenItShould)
{
    using Operation = std::function<void (AssignedSession&)>;

    // notifications is the sequence of letters the listener should record, in order; snapshots is
    // how many undo steps the operation should add.
    const struct
    {
        const char* label;
        Operation operation;
        const char* notifications;
        int snapshots;
    } cases[] = {
        { "autoAssignAll", [] (AssignedSession& f) { f.session.autoAssignAll(); }, "A", 1 },
        { "assign", [] (AssignedSession& f) { f.session.assignTracks ({ f.id ("Vln_Pizz.wav") }, "stem-Brass", false); }, "A", 1 },
        { "assign the same again", [] (AssignedSession& f) { f.session.assignTracks ({ f.id ("Vln_Pizz.wav") }, "stem-Strings", false); }, "A", 1 },
        { "assign unknown track", [] (AssignedSession& f) { f.session.assignTracks ({ "nope" }, "stem-Brass", false); }, "", 0 },
        { "assign unknown stem", [] (AssignedSession& f) { f.session.assignTracks ({ f.id ("Vln_Pizz.wav") }, "stem-Nope", true); }, "", 0 },
        { "unassign", [] (AssignedSession& f) { f.session.assignTracks ({ f.id ("Vln_Pizz.wav") }, {}, false); }, "A", 1 },
        { "lock", [] (AssignedSession& f) { f.session.setTracksLocked ({ f.id ("Vln_Pizz.wav") }, true); }, "A", 1 },
        { "lock a track without stem", [] (AssignedSession& f) { f.session.setTracksLocked ({ f.id ("Mystery_01.wav") }, true); }, "", 0 },
        { "no stale stems", [] (AssignedSession& f) { f.session.clearStaleStemIds(); }, "", 0 },
        { "setPreset", [] (AssignedSession& f) { f.session.setPreset (threeStemPreset()); }, "PA", 1 },
        { "setPreset dropping a used stem", [] (AssignedSession& f) { f.session.setPreset (withoutStem (threeStemPreset(), "stem-Brass")); }, "APA", 2 },
        { "updatePreset colour", [] (AssignedSession& f)
          {
              // Changes only a colour and the description, which alters no assignment, so the
              // listener records one letter and no undo step is added.
              auto preset = f.session.getPreset();
              preset.schema.stems[0].colour = 0xff123456;
              preset.description = "changed";
              f.session.updatePreset (preset);
          }, "P", 0 },
        { "updatePreset rule that moves a track", [] (AssignedSession& f)
          {
              auto preset = f.session.getPreset();
              // "mystery" matches Mystery_01.wav, so the pass after the update moves that track to
              // Piano and adds one undo step.
              preset.schema.findStem ("stem-Piano")->rules.emplace_back ("mystery");
              f.session.updatePreset (preset);
          }, "PA", 1 },
        { "updatePreset rule that moves nothing", [] (AssignedSession& f)
          {
              auto preset = f.session.getPreset();
              // "celesta" matches no file name: the pass still runs and notifies, but since
              // nothing changes no snapshot is taken.
              preset.schema.findStem ("stem-Piano")->rules.emplace_back ("celesta");
              f.session.updatePreset (preset);
          }, "PA", 0 },
        { "updatePreset deleting a used stem", [] (AssignedSession& f) { f.session.updatePreset (withoutStem (f.session.getPreset(), "stem-Brass")); }, "APA", 1 },
        { "rule learnt", [] (AssignedSession& f) { juce::String e; f.session.addRuleFromReview ("stem-Piano", "keys", e); }, "P", 0 },
        { "rule refused", [] (AssignedSession& f) { juce::String e; f.session.addRuleFromReview ("stem-Piano", " ", e); }, "", 0 },
        { "undo", [] (AssignedSession& f) { f.session.undo(); }, "AT", 0 },
        { "redo at the end", [] (AssignedSession& f) { f.session.redo(); }, "", 0 },
        { "rename track file", [] (AssignedSession& f) { juce::String e; f.session.renameTrackFile (f.id ("Mystery_01.wav"), "Riddle", e); }, "T", 0 },
        { "import a new file", [] (AssignedSession& f)
          {
              // A second folder with a file the Piano rule matches; the import notifies twice and
              // its pass adds one undo step.
              writeShortWav (f.temp.file ("Other").getChildFile ("Piano_2.wav"));
              f.session.importFiles ({ f.temp.file ("Other").getFullPathName() }, false);
          }, "TA", 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture per case, so every operation starts from the same imported state.
        AssignedSession fixture;
        // Attached after the fixture is built, so the notifications from its setPreset and import
        // are not recorded.
        RecordingListener listener (fixture.session);
        // Measured after the fixture, so only the snapshots the operation itself adds are counted.
        const int depth = fixture.session.getUndoDepth();

        c.operation (fixture);

        EXPECT_EQ (listener.take(), c.notifications) << c.label;
        // Refused operations, such as an unknown track or stem, must add no undo step.
        EXPECT_EQ (fixture.session.getUndoDepth() - depth, c.snapshots) << c.label;
    }
}

TEST (SessionAssignment, LocksSurviveAutomaticPassesWhileManualChoicesAreMatchedAgain)
{
    AssignedSession fixture;
    auto& session = fixture.session;
    const auto vln = fixture.id ("Vln_Pizz.wav");
    const auto brass = fixture.id ("Brass_Horns.wav");

    // Locked onto a stem that does not match its name, so later passes would move it if the lock
    // did not hold.
    session.assignTracks ({ vln }, "stem-Piano", true);
    // A manual choice without lock on the same mismatched stem, for contrast with the locked
    // track.
    session.assignTracks ({ brass }, "stem-Piano", false);
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").reason, "Assigned and locked by the user.");
    EXPECT_EQ (fixture.track ("Brass_Horns.wav").reason, "Assigned by the user.");
    // A user's assignment leaves no matcher candidates on the track.
    EXPECT_TRUE (fixture.track ("Vln_Pizz.wav").candidates.empty());

    // A rule change re-matches only automatic and unassigned tracks.
    auto preset = session.getPreset();
    // "main" matches Piano_Main.wav, an automatic track, but must not touch the manual Brass_Horns
    // assignment.
    preset.schema.findStem ("stem-Strings")->rules.emplace_back ("main");
    session.updatePreset (preset);
    EXPECT_EQ (fixture.track ("Brass_Horns.wav").stemId, "stem-Piano");
    EXPECT_EQ (fixture.track ("Brass_Horns.wav").source, AssignmentSource::manual);

    // A full automatic pass re-matches manual choices but never locked ones.
    session.autoAssignAll();
    // A second full pass through setPreset with the same preset; the locked track must survive
    // this one too.
    session.setPreset (session.getPreset());

    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").stemId, "stem-Piano");
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").source, AssignmentSource::locked);
    // The manual choice was re-matched by its own keyword back to Brass.
    EXPECT_EQ (fixture.track ("Brass_Horns.wav").source, AssignmentSource::automatic);

    // Unlocking keeps the stem as a manual choice; locking the unassigned changes nothing.
    session.setTracksLocked ({ vln, fixture.id ("Mystery_01.wav") }, false);
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").source, AssignmentSource::manual);
    // Unlocking changes the source only; the reason still reads as it did when the track was
    // locked.
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").reason, "Assigned and locked by the user.");
    EXPECT_EQ (fixture.track ("Mystery_01.wav").source, AssignmentSource::none);

    // An empty stem id unassigns even with the lock flag set, so no locked, stemless track
    // results.
    session.assignTracks ({ vln }, {}, true);
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").source, AssignmentSource::none);
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").confidence, Confidence::unassigned);
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").reason, "Unassigned by the user.");
}

TEST (SessionAssignment, DeletingAStemUnassignsEvenLockedTracks)
{
    AssignedSession fixture;
    auto& session = fixture.session;
    // Assigning by hand does not test usability, so an unreadable track can hold a stem too.
    session.assignTracks ({ fixture.id ("Broken.wav"), fixture.id ("Mystery_01.wav") }, "stem-Brass", true);

    // Brass_Horns was matched automatically to Brass, so after the deletion it is matched again
    // and finds no keyword.
    session.updatePreset (withoutStem (session.getPreset(), "stem-Brass"));

    // Tracks the user had locked on the deleted stem keep the stale-stem reason, so the
    // user sees why they lost their stem; automatic ones are matched anew.
    const struct
    {
        const char* fileName;
        const char* reason;
    } expected[] = {
        { "Broken.wav", "The stem this track was assigned to no longer exists in the schema." },
        { "Mystery_01.wav", "The stem this track was assigned to no longer exists in the schema." },
        { "Brass_Horns.wav", "No keyword from the schema appears in this file name." },
    };

    for (const auto& e : expected)
    {
        const auto& track = fixture.track (e.fileName);
        EXPECT_EQ (track.stemId, "") << e.fileName;
        EXPECT_EQ (track.source, AssignmentSource::none) << e.fileName;
        EXPECT_EQ (track.confidence, Confidence::unassigned) << e.fileName;
        EXPECT_EQ (track.reason, e.reason) << e.fileName;
        // Deletion also clears what the matcher had recorded for the lost stem.
        EXPECT_TRUE (track.matchedKeywords.isEmpty() && track.candidates.empty()) << e.fileName;
    }
}

TEST (SessionAssignment, HistoryKeeps200SnapshotsAndDropsRedoStepsOnANewChange)
{
    AssignedSession fixture;
    auto& session = fixture.session;
    const auto vln = fixture.id ("Vln_Pizz.wav");
    const juce::StringArray stems { "stem-Strings", "stem-Brass", "stem-Piano" };

    // Each iteration adds a snapshot, even when i = 0 reassigns Strings, which Vln_Pizz already
    // holds, so 250 are added in all and the oldest are dropped.
    for (int i = 0; i < 250; ++i)
        session.assignTracks ({ vln }, stems[i % 3], false);

    // The history is capped at maxSnapshots, which this test takes to be 200.
    EXPECT_EQ (session.getUndoDepth(), Session::maxSnapshots);
    // After a change, the index points at the newest snapshot.
    EXPECT_EQ (session.getUndoIndex(), Session::maxSnapshots - 1);

    int undos = 0;

    while (session.getUndoIndex() > 0)
    {
        session.undo();
        ++undos;
    }

    // Undoing from index 199 down to 0 takes maxSnapshots - 1 steps.
    EXPECT_EQ (undos, 199);
    // Three snapshots came before the assignments and 53 were dropped: the oldest kept
    // one is the state after assignment i = 50.
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").stemId, stems[50 % 3]);

    RecordingListener listener (session);
    // Undo at index 0 has nothing to go back to and notifies nothing.
    session.undo();
    EXPECT_EQ (listener.take(), "");

    session.redo();
    session.redo();
    // Two redos from index 0 land on index 2.
    EXPECT_EQ (session.getUndoIndex(), 2);
    session.assignTracks ({ vln }, "stem-Piano", true);
    // A change made below the top discards the redo steps above it: snapshots 0 to 2 remain and
    // the new one makes 4.
    EXPECT_EQ (session.getUndoDepth(), 4);
    EXPECT_EQ (session.getUndoIndex(), 3);
    // The new change became the top, so this redo finds no step.
    session.redo();
    EXPECT_EQ (listener.take(), "ATATA");    // redo, redo, assign; the last redo did nothing
}

TEST (SessionAssignment, UndoRestoresAssignmentsOnlyAndKeepsImportedTracks)
{
    AssignedSession fixture;
    auto& session = fixture.session;
    // Creates the snapshot the second undo below returns to.
    session.assignTracks ({ fixture.id ("Mystery_01.wav") }, "stem-Piano", false);

    writeShortWav (fixture.temp.file ("Other").getChildFile ("Brass_2.wav"));
    session.importFiles ({ fixture.temp.file ("Other").getFullPathName() }, false);
    // Five tracks from the fixture plus Brass_2.wav.
    ASSERT_EQ (session.getTracks().size(), 6u);

    session.undo();    // back to before the import's automatic assignment
    // Undo restores assignments only; the imported track stays in the session.
    EXPECT_EQ (session.getTracks().size(), 6u);
    // The new track keeps the stem its import's pass gave it, although the state undone to
    // predates the import.
    EXPECT_EQ (fixture.track ("Brass_2.wav").stemId, "stem-Brass");
    session.undo();    // before the manual assignment
    EXPECT_EQ (fixture.track ("Mystery_01.wav").stemId, "");
    // With the manual stem gone, the reason from the automatic pass comes back as well.
    EXPECT_EQ (fixture.track ("Mystery_01.wav").reason, "No keyword from the schema appears in this file name.");
}

TEST (SessionAssignment, UndoAndRedoNeverRestoreAStemThatWasDeleted)
{
    AssignedSession fixture;
    auto& session = fixture.session;
    const juce::String stale ("The stem this track was assigned to no longer exists in the schema.");

    // Together with the automatic Brass_Horns, this puts two tracks on the stem deleted next.
    session.assignTracks ({ fixture.id ("Mystery_01.wav") }, "stem-Brass", true);
    session.updatePreset (withoutStem (session.getPreset(), "stem-Brass"));
    // The depth after the deletion; undo and redo below must not change it.
    const int depth = session.getUndoDepth();
    RecordingListener listener (session);

    // Undo goes to the snapshot taken before the deletion.
    session.undo();    // this snapshot still names the deleted stem for both tracks

    for (auto name : { "Mystery_01.wav", "Brass_Horns.wav" })
    {
        const auto& track = fixture.track (name);
        // The restored stem is dropped because the schema no longer has it, leaving the stale-stem
        // reason.
        EXPECT_EQ (track.stemId, "") << name;
        EXPECT_EQ (track.source, AssignmentSource::none) << name;
        EXPECT_EQ (track.confidence, Confidence::unassigned) << name;
        EXPECT_EQ (track.reason, stale) << name;
        EXPECT_TRUE (track.matchedKeywords.isEmpty()) << name;
    }

    // Undo notifies twice and adds no snapshot.
    EXPECT_EQ (listener.take(), "AT");
    EXPECT_EQ (session.getUndoDepth(), depth);

    // Further back, stems that still exist come back as they were.
    session.undo();
    EXPECT_EQ (fixture.track ("Vln_Pizz.wav").stemId, "stem-Strings");
    EXPECT_EQ (fixture.track ("Piano_Main.wav").stemId, "stem-Piano");
    EXPECT_EQ (fixture.track ("Brass_Horns.wav").reason, stale);

    session.redo();
    session.redo();
    // Two redos notify twice each, returning to the top of the history.
    EXPECT_EQ (listener.take(), "ATATAT");
    EXPECT_EQ (session.getUndoDepth(), depth);
    EXPECT_EQ (session.getUndoIndex(), depth - 1);

    // Holds after any undo or redo: every track's stem is empty or exists in the current schema.
    for (const auto& track : session.getTracks())
        EXPECT_TRUE (track.stemId.isEmpty() || session.getPreset().schema.findStem (track.stemId) != nullptr)
            << track.file.getFileName();
}

TEST (SessionAssignment, LearntRulesAndTheirRefusals)
{
    AssignedSession fixture;
    auto& session = fixture.session;

    auto preset = session.getPreset();
    // Points into the local copy, so the rules added below reach the session only through
    // updatePreset.
    auto* crowded = preset.schema.findStem ("stem-Brass");

    // Fills Brass up to maxRulesPerStem so the next rule for it is refused.
    while (crowded->rules.size() < (size_t) Session::maxRulesPerStem)
        crowded->rules.emplace_back ("word" + juce::String ((int) crowded->rules.size()));

    session.updatePreset (preset);

    // One row per refusal: unknown stem, blank keyword, full stem, and duplicates that differ from
    // an existing rule only by surrounding spaces or letter case.
    const struct
    {
        const char* stemId;
        const char* keyword;
        const char* error;
    } refusals[] = {
        { "stem-Nope", "keys", "That stem is not part of the current schema." },
        { "stem-Piano", "  \t ", "A rule needs a keyword." },
        { "stem-Brass", "tuba", "This stem already has the maximum number of rules." },
        { "stem-Strings", "  Strings ", "'Strings' is already a rule for Strings." },
        { "stem-Strings", "VLN", "'VLN' is already a rule for Strings." },
    };

    for (const auto& r : refusals)
    {
        juce::String error;
        // A refusal returns false and leaves its message in error.
        EXPECT_FALSE (session.addRuleFromReview (r.stemId, r.keyword, error)) << r.keyword;
        EXPECT_EQ (error, r.error) << r.keyword;
    }

    juce::String error;
    // The keyword is trimmed before it is stored, as rules[1] shows below.
    ASSERT_TRUE (session.addRuleFromReview ("stem-Piano", " Mystery ", error));
    // A keyword of two words is stored as a phrase rule, as rules[2] shows below.
    ASSERT_TRUE (session.addRuleFromReview ("stem-Piano", "grand  keys", error));

    const auto& rules = session.getPreset().schema.findStem ("stem-Piano")->rules;
    // Piano started with the single rule "piano", so the two learnt rules make three.
    ASSERT_EQ (rules.size(), 3u);
    EXPECT_EQ (rules[1].pattern, "Mystery");
    // A single word is stored as a token rule.
    EXPECT_EQ (rules[1].mode, KeywordMode::token);
    EXPECT_EQ (rules[1].note, "Added from the review screen.");
    EXPECT_EQ (rules[2].mode, KeywordMode::phrase);

    // Learning does not re-match: the track waits for the next automatic pass.
    EXPECT_EQ (fixture.track ("Mystery_01.wav").stemId, "");
    // The full pass applies the learnt "Mystery" rule.
    session.autoAssignAll();
    EXPECT_EQ (fixture.track ("Mystery_01.wav").stemId, "stem-Piano");
}

TEST (SessionAssignment, SuggestsFileNameWordsThatNoRuleUses)
{
    TempFolder temp;
    // Holds repeated and digit-bearing words: vln2 and vln, and take12.
    writeShortWav (temp.file ("Cue").getChildFile ("Vln2_Pizz_take12_vln.wav"));

    Session session;
    // No preset is set, so any suggested word here is one that no current rule uses.
    session.importFiles ({ temp.file ("Cue").getFullPathName() }, false);
    const auto id = trackIds (session)[0];

    // Suggestions come lowercased with digits stripped, each word once, in file-name order.
    EXPECT_EQ (session.suggestKeywords (id).joinIntoString ("|"), "vln|pizz|take");

    // "VLN" covers vln in any case, and "take" counts as used because it appears inside the phrase
    // rule.
    session.setPreset (makeTestPreset ({ makeTestStem ("Strings", { "VLN", "sound take" }) }));
    EXPECT_EQ (session.suggestKeywords (id).joinIntoString ("|"), "pizz");
    // An unknown track id yields an empty list.
    EXPECT_TRUE (session.suggestKeywords ("no-such-track").isEmpty());
}

// What the user placed by hand stays through later imports (the cue that was missing, a
// split's parts): the pass after an import matches the new tracks and those the matcher
// placed or left without a stem. "Re-run auto assign" alone matches manual choices again.
TEST (SessionAssignment, AnImportKeepsManualChoicesAndOnlyAFullPassMatchesThemAgain)
{
    TempFolder temp;
    const auto first = temp.file ("1M01");

    for (auto name : { "Misc.wav", "Violin_01.wav", "Violin_02.wav", "Brass_01.wav", "Pad.wav" })
        writeShortWav (first.getChildFile (name));

    // An unreadable track, which the user later assigns by hand.
    writeTextFile (first.getChildFile ("Broken.wav"), "not audio");
    const auto second = temp.file ("1M02");
    writeShortWav (second.getChildFile ("Violin_03.wav"));

    Session session;
    // No rule matches Misc or Pad yet; "pad" is learnt below.
    session.setPreset (makeTestPreset ({ makeTestStem ("Strings", { "violin" }), makeTestStem ("Brass", { "brass" }),
                                         makeTestStem ("Synths", { "synth" }) }));
    session.importFiles ({ first.getFullPathName() }, false);

    const auto id = [&session] (const char* name) { return trackIdOf (session, name); };
    // Four manual choices, one of them locked and one on the unreadable track, each on a stem its
    // own name would not give it.
    session.assignTracks ({ id ("Misc.wav") }, "stem-Brass", false);
    session.assignTracks ({ id ("Violin_01.wav") }, "stem-Synths", false);
    session.assignTracks ({ id ("Brass_01.wav") }, "stem-Strings", true);
    session.assignTracks ({ id ("Broken.wav") }, "stem-Synths", false);

    // A learnt rule waits for the next automatic pass: Pad.wav has no stem yet.
    juce::String error;
    ASSERT_TRUE (session.addRuleFromReview ("stem-Synths", "pad", error)) << error;

    // Lists each track as file=stem source, with the "stem-" prefix cut off; the expected strings
    // give the tracks in file-name order.
    const auto describe = [&session]
    {
        juce::StringArray lines;

        for (const auto& track : session.getTracks())
            lines.add (track.file.getFileName() + "=" + track.stemId.fromFirstOccurrenceOf ("stem-", false, false)
                       + " " + toString (track.source));

        return lines.joinIntoString ("|");
    };

    // Pad.wav has no stem yet, though the "pad" rule was learnt, because learning does not
    // re-match.
    const auto corrected = juce::String ("Brass_01.wav=Strings locked|Broken.wav=Synths manual|Misc.wav=Brass manual|"
                                         "Pad.wav= none|Violin_01.wav=Synths manual|Violin_02.wav=Strings automatic");
    ASSERT_EQ (describe(), corrected);

    // The missing cue comes in: one undo step, and only the matcher's tracks move.
    const int depth = session.getUndoDepth();
    const auto result = session.importFiles ({ second.getFullPathName() }, false);
    ASSERT_EQ (result.summaryText(), "1 imported");
    // The import's automatic pass is a single undo step.
    EXPECT_EQ (session.getUndoDepth(), depth + 1);
    // Pad.wav, left without a stem, is matched by the learnt rule and the new Violin_03 by
    // "violin"; every manual choice and the lock stay.
    EXPECT_EQ (describe(), "Brass_01.wav=Strings locked|Broken.wav=Synths manual|Misc.wav=Brass manual|"
                           "Pad.wav=Synths automatic|Violin_01.wav=Synths manual|Violin_02.wav=Strings automatic|"
                           "Violin_03.wav=Strings automatic");
    // The manual track keeps its reason as well as its stem.
    EXPECT_EQ (session.findTrack (id ("Misc.wav"))->reason, "Assigned by the user.");

    // Undo takes back the import's pass and nothing of the user's.
    session.undo();
    // Violin_03.wav sorts last and stays after undo, so its entry is cut before comparing with the
    // corrected state.
    EXPECT_EQ (describe().upToLastOccurrenceOf ("|", false, false), corrected);

    // "Re-run auto assign" matches the manual choices again, never the locked one.
    session.redo();
    session.autoAssignAll();
    // The full pass re-matches every manual choice: Misc and the unreadable Broken find no stem,
    // Violin_01 goes back to Strings, and the lock holds.
    EXPECT_EQ (describe(), "Brass_01.wav=Strings locked|Broken.wav= none|Misc.wav= none|Pad.wav=Synths automatic|"
                           "Violin_01.wav=Strings automatic|Violin_02.wav=Strings automatic|"
                           "Violin_03.wav=Strings automatic");
}

TEST (SessionAssignment, SuggestionsTakeAWordInEitherUnicodeFormAsOne)
{
    // The take's name as some systems store it: "o" followed by a combining diaeresis.
    const auto composed = juce::String (juce::CharPointer_UTF8 ("h\xc3\xb6rner"));
    TempFolder temp;
    // The file name in the decomposed form, with a capital first letter.
    writeShortWav (temp.file ("Cue").getChildFile (juce::String (juce::CharPointer_UTF8 ("Ho\xcc\x88rner_Pizz.wav"))));

    Session session;
    session.importFiles ({ temp.file ("Cue").getFullPathName() }, false);
    const auto id = trackIds (session)[0];

    // Suggested in the form a keyboard types, so a rule made from it matches both forms.
    EXPECT_EQ (session.suggestKeywords (id).joinIntoString ("|"), composed + "|pizz");

    // A rule in the composed form both matches the decomposed file name and removes the word from
    // the suggestions.
    session.setPreset (makeTestPreset ({ makeTestStem ("Horns", { juce::String (juce::CharPointer_UTF8 ("H\xc3\xb6rner")) }) }));
    EXPECT_EQ (session.suggestKeywords (id).joinIntoString ("|"), "pizz");
    // The setPreset pass assigned the track by that rule.
    EXPECT_EQ (session.findTrack (id)->stemId, "stem-Horns");
}

// A take the user unassigned by hand is a choice as much as a stem is: the pass after an
// import leaves it without a stem, and undo and redo keep that so. "Re-run auto assign"
// alone matches it again.
TEST (SessionAssignment, AnUnassignmentByTheUserStaysThroughImportsAndOnlyAFullPassMatchesItAgain)
{
    TempFolder temp;
    const auto first = temp.file ("1M01");
    const auto second = temp.file ("1M02");
    const auto third = temp.file ("1M03");

    for (auto name : { "Violin_01.wav", "Brass_01.wav" })
        writeShortWav (first.getChildFile (name));

    writeShortWav (second.getChildFile ("Violin_02.wav"));
    writeShortWav (third.getChildFile ("Violin_03.wav"));

    Session session;
    session.setPreset (makeTestPreset ({ makeTestStem ("Strings", { "violin" }), makeTestStem ("Brass", { "brass" }) }));
    session.importFiles ({ first.getFullPathName() }, false);
    const auto violin = trackIdOf (session, "Violin_01.wav");
    // The import's pass matched the violin track by its keyword.
    ASSERT_EQ (session.findTrack (violin)->stemId, "stem-Strings");

    session.assignTracks ({ violin }, {}, false);
    // The undo index at the unassignment, returned to after undoing the next import.
    const int unassignedAt = session.getUndoIndex();

    // All four fields must agree: no stem, no source, the user's reason, and the unassignedByUser
    // mark.
    const auto keptUnassigned = [&]
    {
        const auto& track = *session.findTrack (violin);
        return track.stemId.isEmpty() && track.source == AssignmentSource::none
            && track.reason == "Unassigned by the user." && track.unassignedByUser;
    };

    ASSERT_TRUE (keptUnassigned());

    // The import's pass assigns the new violin take but leaves the one the user unassigned.
    session.importFiles ({ second.getFullPathName() }, false);
    EXPECT_TRUE (keptUnassigned());
    EXPECT_EQ (session.findTrack (trackIdOf (session, "Violin_02.wav"))->stemId, "stem-Strings");

    // Undo through the import and past the unassignment, and redo: the mark comes back with it.
    session.undo();
    // One undo takes back only the import's pass.
    EXPECT_EQ (session.getUndoIndex(), unassignedAt);
    EXPECT_TRUE (keptUnassigned());
    // Undoing past the unassignment brings back the automatic match and clears the mark.
    session.undo();
    EXPECT_EQ (session.findTrack (violin)->stemId, "stem-Strings");
    EXPECT_FALSE (session.findTrack (violin)->unassignedByUser);
    // Redo restores the mark along with the empty stem.
    session.redo();
    EXPECT_TRUE (keptUnassigned());

    // After redo the mark must still keep the track out of the next import's pass.
    session.importFiles ({ third.getFullPathName() }, false);
    EXPECT_TRUE (keptUnassigned()) << "the mark did not come back with redo";

    // A rule edited on the preset keeps it as the user left it too.
    auto edited = session.getPreset();
    // Adds a rule that matches nothing here; updatePreset's pass must still leave the track
    // unassigned.
    edited.schema.stems[0].rules.push_back (KeywordRule ("fiddle"));
    session.updatePreset (edited);
    EXPECT_TRUE (keptUnassigned());

    // "Re-run auto assign" matches it again, and the next import goes by the new match.
    session.autoAssignAll();
    const auto& matched = *session.findTrack (violin);
    EXPECT_EQ (matched.stemId, "stem-Strings");
    EXPECT_EQ (matched.source, AssignmentSource::automatic);
    EXPECT_FALSE (matched.unassignedByUser);

    // Assigning by hand after an unassignment clears the mark too.
    session.assignTracks ({ violin }, {}, false);
    // A manual assignment clears the mark the unassignment just set.
    session.assignTracks ({ violin }, "stem-Brass", false);
    EXPECT_FALSE (session.findTrack (violin)->unassignedByUser);
}
