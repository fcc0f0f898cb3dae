/*
 * Tests how the import page splits a take in two, from the names it plans and proposes for the new
 * part and the kept original, through the disk work, to what the list, cues, undo history and
 * prompts show afterwards. Most tests replace page->splitStep with a lambda that runs on the
 * split's worker thread, where it can fail at once, block until a flag is set, or call
 * splitTrackFile with or without a cancel test. This lets a test act while a split is under way:
 * withdraw it, rename other takes, or check that the window still answers. waitOnWorker polls a
 * condition without pumping messages, so it can run on the worker. On the test thread it only
 * suits flags that a worker sets. Prompts are recorded in dialogs->asked, and answers are queued
 * in dialogs->texts and dialogs->confirmations before the call that asks.
 */
#include "support/FolderContents.h"
#include "app/ProjectSaving.h"
#include "app/TrackDialogs.h"
#include "app/pages/import/ImportPageTestSupport.h"
#include "app/pages/import/ImportRows.h"
#include "app/pages/import/ImportSplitPlan.h"
#include "core/audio/AudioReading.h"
#include "core/model/PathGuards.h"
#include "core/model/Types.h"
#include "core/platform/FileIdentity.h"
#include "support/UnsearchableFolder.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace korvid::ui::importtest
{
    namespace
    {
        using test::bytesOf;
        using test::entriesOf;

        /** Waits on a worker until the condition holds; false after a generous time. */
        bool waitOnWorker (const std::function<bool()>& condition)
        {
            // A steady clock, so a change of wall-clock time cannot shorten or stretch the 30
            // second limit.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

            // The condition is checked before any sleep, so one that already holds returns at
            // once. No message loop runs here, so a condition that needs the message thread can
            // only come true if another thread is pumping.
            while (! condition())
            {
                // The caller turns false into a failed ASSERT rather than hanging the test run.
                if (std::chrono::steady_clock::now() > deadline)
                    return false;

                // A 1 ms sleep keeps the loop from spinning a core while it waits on another
                // thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            return true;
        }

        /** Starts the split of the page's take and returns once its disk work is under way
            (the original moved aside); the work then holds until `release`. */
        bool startSplitHeldUntil (ImportPage& page, const std::atomic<bool>& release, double seconds,
                                  const juce::String& name)
        {
            // The flag is shared, because the lambda stored in page.splitStep can run after this
            // function has returned. `release` is captured by reference, so the caller must keep
            // it alive until the split has ended, as each caller does by waiting with
            // waitForSplit.
            auto reached = std::make_shared<std::atomic<bool>> (false);
            // Runs on the split's worker. It sets `reached`, blocks until `release`, then does the
            // real split with an empty cancel test, so a held split always completes its disk work
            // once let go. When this step runs, the original has already been moved aside, as
            // WhileASplitRunsNoRenameTakesANameItUses checks.
            page.splitStep = [reached, &release] (const TrackSplitRequest& request, const CancelTest&)
            {
                *reached = true;
                waitOnWorker ([&] { return release.load(); });
                return splitTrackFile (request, {});
            };

            // splitTrackAt must return before the step ends. Otherwise this call would block
            // forever, because nothing sets `release` until the caller gets control back.
            page.splitTrackAt (seconds, name);
            // False when the step is never reached within the limit, for example when the split
            // was refused before any disk work.
            return waitOnWorker ([&] { return reached->load(); });
        }

        /** Counts its ticks on the message thread. */
        struct TickCounter : juce::Timer
        {
            // juce::Timer callbacks are delivered on the message thread, so the count only grows
            // while that thread is free to dispatch them, every 10 ms.
            TickCounter()            { startTimer (10); }
            // Stopping in the destructor keeps a callback from reaching a counter that is being
            // destroyed.
            ~TickCounter() override  { stopTimer(); }
            void timerCallback() override { ++ticks; }

            // Atomic because the split's worker reads it while the message thread increments it.
            std::atomic<int> ticks { 0 };
        };
    }

    TEST_F (ImportPageTest, SplitNamesTakeTheFirstFreeNameAndRefuseWhatCannotNameAPart)
    {
        // The four names written into the folder count as taken, so each case below shows how the
        // planner steps around a name that already exists.
        const auto dir = folder ("Cue");

        // Only the files' existence matters to the planner, so one character of text stands in for
        // audio.
        for (const auto* name : { "Strings.wav", "Brass.wav", "Take 1.wav", "Strings_splitted.wav" })
            dir.getChildFile (name).replaceWithText ("x");

        // The escape sequence is three bytes of UTF-8, so `count` repetitions take 3 * count
        // bytes, which is how the byte totals in the error texts below come out.
        const auto katakana = [] (int count)
        {
            return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), count);
        };

        // One case per requested name. An empty `secondPart` with a non-empty `error` means the
        // plan is refused. Worked sizes: katakana(84) is 252 bytes, plus ".wav" gives 256, one
        // over 255. In the last case, 240 + 3 bytes for the name, plus "_splitted" (9) and ".wav"
        // (4), is 256. Taken names get a suffix: "Brass" becomes Brass2.wav, "Take 1" becomes
        // "Take 1_2.wav", and the kept source is Strings_splitted2.wav because
        // Strings_splitted.wav exists. Surrounding spaces are trimmed.
        struct Case
        {
            juce::String track;
            juce::String name;
            const char* secondPart;   // empty: refused with `error`
            const char* keptSource;
            juce::String error;
        };

        // A name holds 255 bytes here: the second part with its extension, and the original
        // kept aside under its own name with _splitted added.
        const Case cases[] = {
            { "Strings", "Brass", "Brass2.wav", "Strings_splitted2.wav", "" },
            { "Strings", "Take 1", "Take 1_2.wav", "Strings_splitted2.wav", "" },
            { "Strings", "  Horns  ", "Horns.wav", "Strings_splitted2.wav", "" },
            { "Strings", "???", "", "", "That name has nothing in it that can be used for a file name." },
            { "Strings", "_splitted", "", "", "Names ending in _splitted mark files that were split before. Choose another name." },
            { "Strings", "Old_SPLITTED3", "", "", "Names ending in _splitted mark files that were split before. Choose another name." },
            { "Strings", katakana (84), "", "",
              "That name is too long for this system: with its extension it takes 256 bytes, 1 more than the 255 a "
              "file name can hold." },
            { katakana (80) + "abc", "Horns", "", "",
              "The original cannot be kept beside its parts: its name with _splitted added takes 256 bytes, 1 more "
              "than the 255 a file name can hold. Give the take a shorter name first." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name.toStdString());
            TrackSplitFiles files;
            juce::String error;
            // The plan only reads the folder; it fills `files` on success and `error` on refusal.
            const bool planned = planTrackSplitFiles (dir.getChildFile (c.track + ".wav"), c.name, files, error);

            // A plan succeeds exactly when no error text is expected, and then the error stays
            // empty.
            EXPECT_EQ (planned, c.error.isEmpty());
            EXPECT_EQ (error, c.error);

            if (planned)
            {
                // The first part always keeps the original's own path. Only the second part and
                // the kept original get new names.
                EXPECT_EQ (files.firstPart, dir.getChildFile ("Strings.wav"));
                EXPECT_EQ (files.secondPart, dir.getChildFile (c.secondPart));
                EXPECT_EQ (files.keptSource, dir.getChildFile (c.keptSource));
            }
        }

        // A take whose name starts with "~" keeps its part and its original in its folder.
        const auto tildeTake = fileInFolder (dir, "~Strings.wav");
        // Both names are taken beforehand, so the kept original has to move on to
        // ~Strings_splitted2.wav, and the proposed part name is followed through the plan
        // unchanged.
        ASSERT_TRUE (tildeTake.replaceWithText ("x"));
        ASSERT_TRUE (fileInFolder (dir, "~Strings_splitted.wav").replaceWithText ("x"));
        TrackSplitFiles files;
        juce::String error;
        // The name proposed to the user goes straight into the plan, so the proposal and the
        // planned file agree.
        ASSERT_TRUE (planTrackSplitFiles (tildeTake, proposedSplitPartName (tildeTake), files, error)) << error;
        EXPECT_EQ (files.firstPart, tildeTake);
        EXPECT_EQ (files.secondPart, fileInFolder (dir, "~Strings 2.wav"));
        EXPECT_EQ (files.keptSource, fileInFolder (dir, "~Strings_splitted2.wav"));

        // What is proposed is what the part's file is called: a backslash, legal in a take's
        // name here, is not kept in a file this program makes.
        const auto backslashTake = fileInFolder (dir, "Str\\ings.wav");
        // The take's own name holds a backslash, which the proposal replaces with "-".
        ASSERT_TRUE (backslashTake.replaceWithText ("x"));
        const auto proposed = proposedSplitPartName (backslashTake);
        // "Str\\ings" gives "Str-ings 2": the character is replaced and " 2" is appended.
        EXPECT_EQ (proposed, "Str-ings 2");
        ASSERT_TRUE (planTrackSplitFiles (backslashTake, proposed, files, error)) << error;
        // The planned part's file name matches the proposal exactly, with nothing further altered.
        EXPECT_EQ (files.secondPart.getFileNameWithoutExtension(), proposed);
    }

    TEST_F (ImportPageTest, ASplitLeavesThreeFilesAndBothPartsInTheCueWithItsSettings)
    {
        auto preset = makeEmptyPreset();
        // The keyword rule puts the take on the stem automatically. The submix set up below gives
        // the cue an override to carry through the split.
        preset.schema.addStem (Stem ("Strings", {}, 0xff336699, false, 0, { KeywordRule ("Strings") }));
        preset.schema.addSubmix ("No strings");
        state->session.setPreset (preset);
        const auto& schema = state->session.getPreset().schema;

        const auto dir = folder ("Cue");
        // A 70 second mono take at 44100 Hz. Its audio level is given as 0.5, which the checks at
        // 426 depend on.
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 70.0, 0.0, 44100.0, 1, 0.5f);
        importPaths ({ dir });
        const auto id = idOf (file);
        const auto cueId = track (id)->cueId;

        // Cue settings made by hand before the split; each is checked again once the split has
        // ended.
        ASSERT_TRUE (state->session.renameCue (cueId, "Opening"));
        state->session.setCueIncluded (cueId, false);
        state->session.setCueTrimStart (cueId, 1.5);
        state->session.setSubmixOverride (cueId, schema.submixes[0], schema.stems[0].id, true);

        // Read now, because after the split the same path holds only the first part.
        juce::AudioBuffer<double> original;
        juce::String error;
        ASSERT_TRUE (readWholeAudioFile (file, original, error)) << error;

        page->selectTracks ({ id });
        // 65 s of 70 s, split into a new part named "Brass".
        page->splitTrackAt (65.0, "Brass");
        ASSERT_TRUE (waitForSplit());
        // No prompt at all means the split raised neither an error nor a question.
        ASSERT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;

        const auto kept = dir.getChildFile ("Strings_splitted.wav");
        const auto second = dir.getChildFile ("Brass.wav");
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_TRUE (second.existsAsFile());
        EXPECT_TRUE (kept.existsAsFile());

        // The cue stayed, with everything the user set on it.
        ASSERT_EQ (state->session.getCues().size(), 1u);
        const auto& cue = state->session.getCues()[0];
        EXPECT_EQ (cue.id, cueId);
        EXPECT_EQ (cue.name, "Opening");
        EXPECT_FALSE (cue.included);
        EXPECT_DOUBLE_EQ (cue.trimStartSeconds, 1.5);
        EXPECT_EQ (cue.submixOverrides.size(), 1u);
        // The take's one track is replaced by two, one per part, while the cue is kept.
        EXPECT_EQ (listedNames(), juce::StringArray ({ "Brass.wav", "Strings.wav" }));
        // The take's old id is gone. The first part is listed under a new id, which idOf(file)
        // yields when asked again below.
        EXPECT_EQ (state->session.findTrack (id), nullptr);

        // The two parts add up to the original.
        juce::AudioBuffer<double> first, rest;
        ASSERT_TRUE (readWholeAudioFile (file, first, error)) << error;
        ASSERT_TRUE (readWholeAudioFile (second, rest, error)) << error;
        ASSERT_EQ (first.getNumSamples(), original.getNumSamples());

        // Each part is as long as the original and silent outside its own half, so the two sum to
        // it. A stride of 331 samples checks about 9,300 of the roughly 3.1 million samples.
        for (int i = 0; i < original.getNumSamples(); i += 331)
            ASSERT_NEAR (first.getSample (0, i) + rest.getSample (0, i), original.getSample (0, i), 1.0e-6) << i;

        // Sample 64 * 44100 = 2,822,400 is one second before the 65 s split: it still carries the
        // level in the first part and is silence in the second.
        EXPECT_NEAR (first.getSample (0, 64 * 44100), 0.5, 1.0e-6);
        EXPECT_NEAR (rest.getSample (0, 64 * 44100), 0.0, 1.0e-6);

        // The panel shows the first part afresh.
        EXPECT_EQ (page->getCurrentPath(), file.getFullPathName());
        EXPECT_EQ (page->getCurrentTrackId(), idOf (file));
        // An empty whole-file spectrogram shows the panel was reset for the new first part rather
        // than keeping the old take's analysis.
        EXPECT_TRUE (page->getWholeFileSpectrogram().magnitudes.empty());

        // Importing the folder again names the kept source as already split.
        importPaths ({ dir });
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "One split file was not imported");
        EXPECT_TRUE (lastQuestion()->message.endsWith ("Strings_splitted.wav"));
    }

    // The split's parts are imported, and that import's automatic pass leaves every other
    // take's hand-made choice alone (a stem given, a stem taken away), at each step of the
    // split and at each undo through it.
    TEST_F (ImportPageTest, ASplitKeepsWhatTheUserChoseByHandForTheOtherTakes)
    {
        // Each stem has a keyword rule matching its own name, so the automatic pass assigns by
        // file name.
        auto preset = makeEmptyPreset();

        for (const auto* name : { "Strings", "Brass", "Horns" })
            preset.schema.addStem (Stem (name, {}, 0xff336699, false, 0, { KeywordRule (name) }));

        state->session.setPreset (preset);
        const auto brassId = state->session.getPreset().schema.stems[1].id;

        const auto dir = folder ("Cue");
        const auto misc = writeTake (dir.getChildFile ("Misc.wav"), 1.0);
        const auto click = writeTake (dir.getChildFile ("Brass_click.wav"), 1.0);
        const auto strings = writeTake (dir.getChildFile ("Strings.wav"), 3.0, 0.0, 44100.0);
        importPaths ({ dir });
        const auto miscId = idOf (misc);
        const auto clickId = idOf (click);
        // Brass_click.wav matched the Brass keyword automatically. The two calls that follow
        // override this by hand for two takes.
        ASSERT_EQ (track (clickId)->stemId, brassId);
        state->session.assignTracks ({ miscId }, brassId, false);
        state->session.assignTracks ({ clickId }, {}, false);
        // The undo index right after the two corrections; every later index up to afterSplit must
        // keep them.
        const int beforeSplit = state->session.getUndoIndex();

        // Checks stem, source and reason together, because an automatic pass could restore the
        // stem yet mark it automatic.
        const auto choicesKept = [&]
        {
            const auto* onBrass = track (miscId);
            const auto* unassigned = track (clickId);
            return onBrass != nullptr && onBrass->stemId == brassId && onBrass->source == AssignmentSource::manual
                && onBrass->reason == "Assigned by the user."
                && unassigned != nullptr && unassigned->stemId.isEmpty() && unassigned->source == AssignmentSource::none
                && unassigned->reason == "Unassigned by the user.";
        };

        page->selectTracks ({ idOf (strings) });
        page->splitTrackAt (1.0, "Horns");
        ASSERT_TRUE (waitForSplit());
        ASSERT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        ASSERT_EQ (listedNames(), juce::StringArray ({ "Brass_click.wav", "Horns.wav", "Misc.wav", "Strings.wav" }));
        EXPECT_TRUE (choicesKept());
        // The new part Horns.wav got its stem from the automatic pass, so that pass did run while
        // leaving the corrected takes alone.
        EXPECT_EQ (track (idOf (dir.getChildFile ("Horns.wav")))->source, AssignmentSource::automatic);
        const int afterSplit = state->session.getUndoIndex();
        ASSERT_GT (afterSplit, beforeSplit);

        // Every undo step inside the split is checked, not only the final state.
        while (state->session.getUndoIndex() > beforeSplit)
        {
            state->session.undo();
            EXPECT_TRUE (choicesKept()) << "undo index " << state->session.getUndoIndex();
        }

        // Two steps further back take the corrections themselves back; redo brings them again.
        state->session.undo();
        EXPECT_EQ (track (clickId)->stemId, brassId);
        state->session.undo();
        EXPECT_EQ (track (miscId)->source, AssignmentSource::none);

        // Redo is checked only from beforeSplit on, because below it the corrections have not yet
        // been redone.
        while (state->session.getUndoIndex() < afterSplit)
        {
            state->session.redo();

            if (state->session.getUndoIndex() >= beforeSplit)
            {
                EXPECT_TRUE (choicesKept()) << "undo index " << state->session.getUndoIndex();
            }
        }
    }

    // The step fails without writing anything, so restoring the original, already moved aside
    // before the step ran, is left to the page.
    TEST_F (ImportPageTest, ACoreFailurePutsTheOriginalBackByteForByte)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0);
        importPaths ({ dir });
        page->selectTracks ({ idOf (file) });
        const auto before = bytesOf (file);

        // Fails at once; its message becomes the body of the warning.
        page->splitStep = [] (const TrackSplitRequest&, const CancelTest&) { return TrackSplitResult::failure ("That track has no audio in it."); };
        page->splitTrackAt (1.0, "Brass");
        ASSERT_TRUE (waitForSplit());

        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "The stem was not split");
        EXPECT_EQ (lastQuestion()->message, "That track has no audio in it.");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
        // The original is compared byte for byte with a copy read before the split.
        EXPECT_TRUE (bytesOf (file) == before);
        // One file remains: no part and no kept original are left behind.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false).size(), 1);
        EXPECT_EQ (state->session.getTracks().size(), 1u);
    }

    TEST_F (ImportPageTest, AFailedMoveBackSaysWhereTheOriginalIs)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0);
        importPaths ({ dir });
        page->selectTracks ({ idOf (file) });
        const auto before = bytesOf (file);

        // Something takes the original's name while the split runs.
        page->splitStep = [] (const TrackSplitRequest& request, const CancelTest&)
        {
            // firstPart is the original's path, so writing there occupies the name the original
            // must return to.
            request.firstPart.replaceWithText ("someone else's file");
            return TrackSplitResult::failure ("There is already a file with one of those names.");
        };
        page->splitTrackAt (1.0, "Brass");
        ASSERT_TRUE (waitForSplit());

        const auto kept = dir.getChildFile ("Strings_splitted.wav");
        ASSERT_NE (lastQuestion(), nullptr);
        // When moving back fails, the message adds the path the original now has, the kept-source
        // name.
        EXPECT_EQ (lastQuestion()->message, "There is already a file with one of those names.\n\n"
                                            "The original could not be put back; it is now "
                                                + kept.getFullPathName() + ".");
        EXPECT_EQ (file.loadFileAsString(), "someone else's file");
        // The original's bytes are intact under the kept-source name, while the intruding file
        // keeps its own content.
        EXPECT_TRUE (bytesOf (kept) == before);
    }

    TEST_F (ImportPageTest, RefusedSplitsLeaveTheDiskAsItWas)
    {
        // Every case here is refused before any disk work, so no split thread is waited for.
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0);
        const auto gone = writeTake (dir.getChildFile ("Horns.wav"), 1.0);
        importPaths ({ dir });
        // Deleted after import, so Horns.wav stays listed while no file of that name exists.
        ASSERT_TRUE (gone.deleteFile());
        page->selectTracks ({ idOf (file) });

        struct Case
        {
            const char* name;
            std::function<void()> prepare;
            const char* message;
        };

        const Case cases[] = {
            { "???", [] {}, "That name has nothing in it that can be used for a file name." },
            { "Brass_splitted", [] {}, "Names ending in _splitted mark files that were split before. Choose another name." },
            // Its track is still listed: the part would be read as that track.
            { "horns", [] {}, "Another track in the list already uses the name 'horns.wav'." },
            { "Brass", [&] { file.moveFileTo (dir.getParentDirectory().getChildFile ("away.wav")); },
              "The track's file is no longer where it was imported from." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Cases run in order, and only the last prepare moves the take away, so the earlier
            // cases see it in place.
            c.prepare();
            // Cleared each time, so lastQuestion() refers to this split's refusal alone.
            dialogs->asked.clear();
            // No waitForSplit: the refusal is reported before splitTrackAt returns, as the
            // assertion right after relies on.
            page->splitTrackAt (1.0, c.name);
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The stem was not split");
            EXPECT_EQ (lastQuestion()->message, c.message);
            // At most one file: the take itself, or none once the last case has moved it out of
            // the folder.
            EXPECT_LE (dir.findChildFiles (juce::File::findFiles, false).size(), 1);
        }
    }

    // Cue/Current.wav is listed, a link to D/Brass.wav. While D cannot be searched, whether
    // the new part's name is one a listed take leads to cannot be told: no part takes it.
    TEST_F (ImportPageTest, ASplitGivesNoNameWhileAFolderOnTheWayToATakeCannotBeRead)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0);
        const auto locked = folder ("D");
        // A dangling link: ../Cue/Brass.wav does not exist yet, but the link is imported and its
        // name counts for the split.
        ASSERT_TRUE (juce::File::createSymbolicLink (locked.getChildFile ("Current.wav"), "../Cue/Brass.wav", false));
        importPaths ({ dir, locked });
        ASSERT_EQ (state->session.getTracks().size(), 2u);
        page->selectTracks ({ idOf (file) });
        const auto before = entriesOf (dir);

        {
            // The scope limits the unsearchable state to the split attempt; search is restored
            // before the folder's entries are compared at 621.
            test::UnsearchableFolder noSearch (locked);
            // Stops the test if the folder could not be made unsearchable, since the refusal would
            // then not be tested.
            ASSERT_TRUE (noSearch.isInForce());
            dialogs->asked.clear();
            page->splitTrackAt (1.0, "Brass");
            ASSERT_TRUE (waitForSplit());
            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "The stem was not split");
            EXPECT_EQ (lastQuestion()->message,
                       "The folder '" + fileWithLinksResolved (locked).getFullPathName() + "' on the way to a listed "
                       "take cannot be read, so whether that take already uses the name 'Brass.wav' cannot be told. "
                       "Try again once the folder can be read.");
        }

        // The same entries as before the attempt: a refused split moves and writes nothing.
        EXPECT_EQ (entriesOf (dir), before);
        EXPECT_NE (track (idOf (file)), nullptr);
    }

    // A part named after a listed track is refused; when that track is the take being split
    // itself, the sentence says so rather than pointing at another track.
    TEST_F (ImportPageTest, APartInTheTakesOwnNameIsRefusedAsItsOwn)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0, 0.0, 44100.0);
        const auto gone = writeTake (dir.getChildFile ("Horns.wav"), 1.0);
        // Listed though it leads to no file yet: a part of that name would be read by it too.
        ASSERT_TRUE (juce::File::createSymbolicLink (dir.getChildFile ("Current.wav"), "Violas.wav", false));
        importPaths ({ dir });
        // Deleted after import, so a name is held by a listed track with no file.
        ASSERT_TRUE (gone.deleteFile());
        const auto id = idOf (file);
        page->selectTracks ({ id });

        const auto ownName = [] (const char* part)
        {
            return "'" + juce::String (part) + "' is the name of the take being split. Choose another name for the new part.";
        };

        struct Case
        {
            const char* name;
            std::function<void()> prepare;
            juce::String message;   // empty: the split runs
        };

        // Cases run in order and share the folder. The prepare of the second "strings" case
        // imports STRINGS.wav, so from then on another track holds the name too, and the last
        // case, Violins, runs a real split.
        const Case cases[] = {
            { "strings", [] {}, ownName ("strings.wav") },
            { "STRINGS", [] {}, ownName ("STRINGS.wav") },
            // Its file is gone, yet the listed take holds its name in any letter case.
            { "hORNS", [] {}, "Another track in the list already uses the name 'hORNS.wav'." },
            { "Violas", [] {}, "Another track in the list already uses the name 'Violas.wav'." },
            // Another track holding the name too is what is said.
            { "strings", [&] { importPaths ({ writeTake (dir.getChildFile ("STRINGS.wav"), 1.0) }); },
              "Another track in the list already uses the name 'strings.wav'." },
            { "Violins", [] {}, {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.prepare();
            const auto before = entriesOf (dir);
            dialogs->asked.clear();
            page->splitTrackAt (1.0, c.name);
            // Waited on even for refusals, so a split that wrongly ran would finish before the
            // checks.
            ASSERT_TRUE (waitForSplit());

            if (c.message.isNotEmpty())
            {
                ASSERT_NE (lastQuestion(), nullptr);
                EXPECT_EQ (lastQuestion()->title, "The stem was not split");
                EXPECT_EQ (lastQuestion()->message, c.message);
                // Nothing changed on disk and the take's track is still listed after each refusal.
                EXPECT_EQ (entriesOf (dir), before);
                EXPECT_NE (track (id), nullptr);
                continue;
            }

            EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
            // The one accepted name yields a listed part and a kept original beside it.
            EXPECT_TRUE (listedNames().contains ("Violins.wav"));
            EXPECT_TRUE (dir.getChildFile ("Strings_splitted.wav").existsAsFile());
        }
    }

    TEST_F (ImportPageTest, TheSKeySplitsAtTheHoveredPointOfTheZoomedRange)
    {
        const auto ids = importTakes ("Cue", { "Strings.wav" }, 10.0);
        page->selectTracks (ids);
        // Shows 5 s to 10 s of the 10 s take. Hover 0.4 then gives 5 + 0.4 * 5 = 7.0 s, the point
        // named in the prompt.
        page->setVisibleRange (0.5, 1.0);

        // Without a hover point there is nowhere to split, so the key is not taken.
        EXPECT_FALSE (page->keyPressed (juce::KeyPress ('s'))) << "no hover, no split";

        page->getSpectrogramView().setHoverFraction (0.4);
        // Shift+S is not the split key: it is not handled and asks nothing.
        EXPECT_FALSE (page->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::shiftModifier, 's')));
        EXPECT_TRUE (dialogs->asked.empty());

        // No answer is queued, so the prompt counts as cancelled, as the marker check at the end
        // shows.
        EXPECT_TRUE (page->keyPressed (juce::KeyPress ('s')));
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "Split this stem");
        EXPECT_EQ (lastQuestion()->message, "The part up to " + formatDuration (7.0) + " keeps the name it has.\n"
                                            "The part after it becomes a new stem, both the same length as the original.");
        // The proposal is the take's name plus " 2", since no Strings 2.wav exists.
        EXPECT_EQ (lastQuestion()->initialText, "Strings 2");
        EXPECT_EQ (lastQuestion()->okText, "Split");
        // A negative fraction means no marker is drawn.
        EXPECT_LT (page->getWaveformView().getMarkerFraction(), 0.0) << "a cancelled prompt hides the marker";
    }

    TEST_F (ImportPageTest, TheSplitMenuNamesThePointAndOffersOneItem)
    {
        const auto ids = importTakes ("Cue", { "Strings.wav" }, 10.0);
        page->selectTracks (ids);

        // 65 s lies past the 10 s take; the menu is built from the seconds given, formatted as
        // 1:05.0.
        const auto menu = page->createSplitMenu (65.0);
        juce::StringArray texts;

        // Collects each item as its id then its text, so the header (id 0) and the one action (id
        // 1) are both checked.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

        EXPECT_EQ (texts, juce::StringArray ({ "0 At 1:05.0", "1 Split stem here (S)" }));
    }

    // The split runs on its own thread: a timer of the window keeps firing meanwhile, the
    // row and the panel say the track is being split, the split controls rest, and the
    // parts take the track's place when it ends.
    TEST_F (ImportPageTest, TheWindowKeepsAnsweringWhileASplitRunsAndTakesItsResult)
    {
        const auto dir = folder ("Cue");
        // A 4 s stereo take, so the 1 s split point puts the marker at 1 / 4 = 0.25 of the view.
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 4.0, 0.0, 44100.0, 2);
        importPaths ({ dir });
        const auto id = idOf (file);
        page->selectTracks ({ id });

        // Created on the message thread, so its ticks come only while that thread is being pumped.
        TickCounter timer;
        // -1 means the step has not yet counted, which the pump at 770 waits to see change.
        std::atomic<int> ticksWhileSplitting { -1 };
        std::atomic<bool> mayFinish { false };

        // Runs on the worker. It waits for three ticks, which can only happen while the test
        // thread pumps at 770, records how many came, then holds until mayFinish.
        page->splitStep = [&] (const TrackSplitRequest& request, const CancelTest& shouldCancel)
        {
            // Only a message thread that is free can make the timer tick.
            const int before = timer.ticks.load();
            waitOnWorker ([&] { return timer.ticks.load() >= before + 3; });
            ticksWhileSplitting = timer.ticks.load() - before;
            waitOnWorker ([&] { return mayFinish.load(); });
            return splitTrackFile (request, shouldCancel);
        };

        page->splitTrackAt (1.0, "Brass");

        // These hold immediately after splitTrackAt returns, while the worker is still blocked.
        EXPECT_TRUE (page->isSplitting());
        EXPECT_EQ (page->getSplittingTrackId(), id);
        EXPECT_EQ (page->getFileNameLabel().getText(), "Strings.wav  (splitting at " + formatDuration (1.0) + "...)");
        EXPECT_FALSE (page->getTransportButton().isEnabled());
        EXPECT_EQ (page->getCellTooltip (0, importColumn::status),
                   "This track is being split. Both parts take its place in the list when the split ends.");
        EXPECT_NEAR (page->getWaveformView().getMarkerFraction(), 0.25, 1.0e-9);

        // The split controls do nothing until it ends, and the file is not renamed under it.
        page->getWaveformView().setHoverFraction (0.5);
        EXPECT_FALSE (page->keyPressed (juce::KeyPress ('s')));
        // Neither the prompt nor a second split asks anything while one runs, and the second split
        // to Horns never reaches the disk.
        page->askForSplitName (2.0);
        page->splitTrackAt (2.0, "Horns");
        EXPECT_TRUE (dialogs->asked.empty());
        // Renaming the file under the split is refused with the only prompt seen here.
        askToRenameTrackFile (*state, nullptr, id);
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (dialogs->asked[0].message, "That file is being split. Rename it once the split has finished.");
        dialogs->asked.clear();

        // Pumping lets the timer tick, so the worker can record its count.
        ASSERT_TRUE (pumpUntil ([&] { return ticksWhileSplitting.load() >= 0; }));
        EXPECT_GE (ticksWhileSplitting.load(), 3);
        // Lets the held step go on to the real split, with the page's cancel test.
        mayFinish = true;
        ASSERT_TRUE (waitForSplit());

        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        EXPECT_TRUE (dir.getChildFile ("Strings_splitted.wav").existsAsFile());
        // Horns.wav never appears: the second split asked for during the first was ignored.
        EXPECT_FALSE (dir.getChildFile ("Horns.wav").exists());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "Brass.wav", "Strings.wav" }));
        EXPECT_EQ (page->getCurrentTrackId(), idOf (file));
        EXPECT_EQ (page->getFileNameLabel().getText(), "Strings.wav");
        EXPECT_TRUE (page->getTransportButton().isEnabled());
        // After the split the marker is hidden and the transport is back in use.
        EXPECT_LT (page->getWaveformView().getMarkerFraction(), 0.0);
    }

    // Clearing the list, removing the take, opening a project or closing the page while a
    // split runs withdraws it: the original goes back, byte for byte, and nothing it wrote stays,
    // whether it was stopped half-way or had written both parts. Nothing is said about it, and
    // the parts join no list.
    TEST_F (ImportPageTest, AWithdrawnSplitPutsTheOriginalBackAndItsPartsJoinNoList)
    {
        // Four ways of withdrawing, each tried at two moments of the split, making eight cases.
        enum class Action { clearList, removeTake, openProject, closePage };

        struct Case
        {
            const char* name;
            Action action;
            bool partsWritten;
        };

        const Case cases[] = {
            { "clear, half-way", Action::clearList, false },
            { "clear, parts written", Action::clearList, true },
            { "remove, half-way", Action::removeTake, false },
            { "remove, parts written", Action::removeTake, true },
            { "project, half-way", Action::openProject, false },
            { "project, parts written", Action::openProject, true },
            { "page closed, half-way", Action::closePage, false },
            { "page closed, parts written", Action::closePage, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case begins with build(...) and ends with makePage(), so the closePage case,
            // which drops the page, leaves one for the next case.
            build (PreviewEngine::OutputMode::drivenByCaller);
            const auto dir = folder (c.name);
            const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0, 0.0, 44100.0, 2);
            const auto before = bytesOf (file);
            importPaths ({ dir });
            page->selectTracks ({ idOf (file) });

            // Another project, of a folder of its own.
            const auto other = folder (juce::String (c.name) + " other");
            writeTake (other.getChildFile ("Horns.wav"), 0.5);
            const auto project = root.getChildFile (juce::String (c.name) + ".vlpr");

            // The saved project lists both the split take and Horns.wav. Horns is then removed, so
            // the project's reopening is what brings it back.
            if (c.action == Action::openProject)
            {
                ImportPageTest::importPaths ({ other });
                juce::String error;
                ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;
                state->session.removeTracks (juce::StringArray (idOf (other.getChildFile ("Horns.wav"))));
            }

            std::atomic<bool> reached { false };
            std::atomic<int> blocks { 0 };

            // Both branches block on the worker until the page asks to stop. With partsWritten the
            // whole split is on disk first; otherwise the cancel test blocks on its third call,
            // part-way through writing.
            page->splitStep = [&] (const TrackSplitRequest& request, const CancelTest& shouldStop)
            {
                if (c.partsWritten)
                {
                    auto result = splitTrackFile (request, {});
                    reached = true;
                    // Returns the finished result even though a stop was asked for, so the page
                    // must still undo the completed disk work.
                    waitOnWorker (shouldStop);
                    return result;
                }

                return splitTrackFile (request, [&]
                {
                    // The third check, so some of the writing has already happened when the
                    // withdrawal arrives.
                    if (++blocks == 3)
                    {
                        reached = true;
                        waitOnWorker (shouldStop);
                    }

                    // Reports the stop, so splitTrackFile ends early.
                    return shouldStop();
                });
            };

            page->splitTrackAt (1.0, "Brass");
            // The action below must come only once the split has reached the chosen point.
            ASSERT_TRUE (waitOnWorker ([&] { return reached.load(); }));
            // The count before the action; only clearing the list adds a prompt, its confirmation.
            const auto asked = dialogs->asked.size();

            switch (c.action)
            {
                case Action::clearList:
                    // The queued answer confirms the clear when the page asks.
                    dialogs->confirmations.push_back (true);
                    page->askToClearList();
                    break;

                case Action::removeTake:
                    page->removeSelectedTracks();
                    break;

                case Action::openProject:
                    state->openProject (project, {});
                    break;

                case Action::closePage:
                    // Dropping the page is the withdrawal itself; later checks go through `state`,
                    // which outlives it.
                    page.reset();
                    break;
            }

            // Waits on the session's jobs rather than the page, which may no longer exist.
            ASSERT_TRUE (pumpUntil ([this] { return ! state->sessionJobs.isBusy(); }));

            // Only Strings.wav remains: neither part nor kept original is left on disk.
            EXPECT_EQ (entriesOf (dir), juce::StringArray ({ "Strings.wav" }));
            EXPECT_TRUE (bytesOf (file) == before);
            EXPECT_EQ (dialogs->asked.size(), asked + (c.action == Action::clearList ? 1 : 0));

            // Null in the closePage cases.
            if (page != nullptr)
            {
                EXPECT_FALSE (page->isSplitting());
                EXPECT_FALSE (listedNames().contains ("Brass.wav"));
                // The project's scan ran after the original was back.
                EXPECT_EQ (listedNames(), c.action == Action::openProject ? juce::StringArray ({ "Horns.wav", "Strings.wav" })
                                                                          : juce::StringArray());
            }

            makePage();
        }
    }

    // A split withdrawn while it still waits behind other work of the session (a slow import,
    // the window closing) moves nothing once its turn comes, and leaves no note behind.
    TEST_F (ImportPageTest, ASplitWithdrawnBeforeItBeganMovesNothing)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 3.0);
        importPaths ({ dir });
        page->selectTracks ({ idOf (file) });
        const auto before = entriesOf (dir);

        // Shared, because the job's lambda captures it by value and can run after this frame.
        auto release = std::make_shared<std::atomic<bool>> (false);
        // A session job that holds the queue, so the split started next has to wait behind it.
        state->sessionJobs.start ("Waiting for the import to finish.", [release] (const CancelTest&) -> SessionJobs::Answer
        {
            waitOnWorker ([&] { return release->load(); });
            return {};
        });

        std::atomic<bool> stepReached { false };
        page->splitStep = [&] (const TrackSplitRequest& request, const CancelTest& shouldStop)
        {
            stepReached = true;
            return splitTrackFile (request, shouldStop);
        };

        page->splitTrackAt (1.0, "Brass");
        // The split counts as running while it still waits its turn.
        ASSERT_TRUE (page->isSplitting());
        // No file is being changed yet: its disk work has not begun.
        EXPECT_FALSE (state->sessionJobs.isChangingFiles());
        // Withdrawn first, then the queue is released, so when the split's turn comes it is
        // already withdrawn.
        page->withdrawSplit();
        *release = true;

        ASSERT_TRUE (waitForSplit());
        // The step was never called, so nothing was moved aside or written.
        EXPECT_FALSE (stepReached.load());
        EXPECT_EQ (entriesOf (dir), before);
        EXPECT_TRUE (dialogs->asked.empty()) << lastQuestion()->message;
        EXPECT_NE (track (idOf (file)), nullptr);
    }

    // While a split runs, the names it moves files to and from are its own: no other take (nor a
    // delivered file) may be renamed onto one, so the original always comes back to its name and
    // no two tracks ever read one file.
    TEST_F (ImportPageTest, WhileASplitRunsNoRenameTakesANameItUses)
    {
        const auto dir = folder ("Cue");
        const auto strings = writeTake (dir.getChildFile ("Strings.wav"), 3.0, 0.0, 44100.0, 2);
        const auto brass = writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        const auto delivered = writeTake (dir.getChildFile ("Delivered.wav"), 0.5);
        importPaths ({ dir });
        const auto brassId = idOf (brass);
        page->selectTracks ({ idOf (strings) });

        std::atomic<bool> release { false };
        // Holds the split once the original is aside, so every rename below meets a split in
        // progress.
        ASSERT_TRUE (startSplitHeldUntil (*page, release, 1.0, "Violins"));
        // The original is aside: its name is free on disk, yet still the split's.
        ASSERT_FALSE (strings.exists());

        // Refused: the original's name in either case, the part's name and the kept-source name.
        // Cellos is free and goes through.
        const std::pair<const char*, bool> renames[] = {
            { "Strings", true }, { "STRINGS", true }, { "Violins", true }, { "Strings_splitted", true }, { "Cellos", false },
        };

        for (const auto& [name, refused] : renames)
        {
            SCOPED_TRACE (name);
            const auto asked = dialogs->asked.size();
            // The queued text answers the rename prompt with the new name.
            dialogs->texts.push_back (juce::String (name));
            askToRenameTrackFile (*state, page.get(), brassId);

            if (refused)
            {
                // A refused rename shows two prompts, the name prompt and the refusal; an accepted
                // one shows only the first.
                ASSERT_EQ (dialogs->asked.size(), asked + 2);
                EXPECT_EQ (lastQuestion()->title, "The file was not renamed");
                EXPECT_EQ (lastQuestion()->message, "The split of 'Strings.wav' is using the name '" + juce::String (name)
                                                        + ".wav', so choose another one or wait until the split has finished.");
                EXPECT_EQ (track (brassId)->file, brass);
                EXPECT_TRUE (brass.existsAsFile());
            }
            else
            {
                EXPECT_EQ (dialogs->asked.size(), asked + 1);
                EXPECT_EQ (track (brassId)->file, dir.getChildFile ("Cellos.wav"));
            }
        }

        juce::String error;
        // A delivered file is held to the split's names the same way.
        EXPECT_FALSE (state->renameWrittenFile (delivered, "Violins", error));
        EXPECT_EQ (error, "The split of 'Strings.wav' is using the name 'Violins.wav', so choose another one or wait "
                          "until the split has finished.");
        EXPECT_TRUE (delivered.existsAsFile());

        const auto asked = dialogs->asked.size();
        release = true;
        ASSERT_TRUE (waitForSplit());
        // The split ends without a prompt, since no rename took one of its names.
        EXPECT_EQ (dialogs->asked.size(), asked);
        // Brass.wav has become Cellos.wav; the split left its part and kept original, and no name
        // was lost.
        EXPECT_EQ (entriesOf (dir), juce::StringArray ({ "Cellos.wav", "Delivered.wav", "Strings.wav", "Strings_splitted.wav",
                                                         "Violins.wav" }));

        // Every listed track has a file of its own.
        auto listed = listedNames();
        // Sorted case-sensitively, so the comparison below does not depend on listing order.
        listed.sort (false);
        EXPECT_EQ (listed, juce::StringArray ({ "Cellos.wav", "Delivered.wav", "Strings.wav", "Violins.wav" }));

        // Its names are free again once it has ended.
        EXPECT_TRUE (state->splitFileNames.isEmpty());
    }

    // A take listed through a linked folder names the same files under another path: its
    // rename must still meet the split's names.
    TEST_F (ImportPageTest, WhileASplitRunsARenameThroughALinkIsRefusedToo)
    {
        const auto dir = folder ("Cue");
        const auto strings = writeTake (dir.getChildFile ("Strings.wav"), 3.0, 0.0, 44100.0, 2);
        writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        const auto linked = dir.getSiblingFile ("Linked");
        // Linked is a link to Cue, so Linked/Brass.wav is the same file as Cue/Brass.wav under
        // another path.
        ASSERT_TRUE (dir.createSymbolicLink (linked, true));
        const auto brass = linked.getChildFile ("Brass.wav");
        // The take to split is imported by its own path and Brass through the link, giving two
        // tracks.
        importPaths ({ strings, brass });
        ASSERT_EQ (listedNames().size(), 2);
        const auto brassId = idOf (brass);
        page->selectTracks ({ idOf (strings) });

        std::atomic<bool> release { false };
        ASSERT_TRUE (startSplitHeldUntil (*page, release, 1.0, "Violins"));

        // The original's name and the part's name in another letter case are both refused, even
        // though the track's path runs through the link.
        for (const auto* name : { "Strings", "violins" })
        {
            SCOPED_TRACE (name);
            const auto asked = dialogs->asked.size();
            dialogs->texts.push_back (juce::String (name));
            askToRenameTrackFile (*state, page.get(), brassId);

            ASSERT_EQ (dialogs->asked.size(), asked + 2);
            EXPECT_EQ (lastQuestion()->message, "The split of 'Strings.wav' is using the name '" + juce::String (name)
                                                    + ".wav', so choose another one or wait until the split has finished.");
            // The track keeps its path through the link after the refusal.
            EXPECT_EQ (track (brassId)->file, brass);
        }

        release = true;
        ASSERT_TRUE (waitForSplit());
        // Brass.wav is untouched in the real folder; only the split's own files were added.
        EXPECT_EQ (entriesOf (dir), juce::StringArray ({ "Brass.wav", "Strings.wav", "Strings_splitted.wav", "Violins.wav" }));
        auto listed = listedNames();
        listed.sort (false);
        EXPECT_EQ (listed, juce::StringArray ({ "Brass.wav", "Strings.wav", "Violins.wav" }));
    }

    // A split whose disk work was done before the list changed: the parts stay on disk, but the
    // list they were meant for is gone, so they join no other.
    TEST_F (ImportPageTest, ASplitOutcomeForAListThatChangedIsNotApplied)
    {
        const auto dir = folder ("Cue");
        const auto file = writeTake (dir.getChildFile ("Strings.wav"), 1.0, 0.0, 44100.0, 1);
        const auto other = writeTake (folder ("Other").getChildFile ("Horns.wav"), 1.0);
        importPaths ({ dir });

        // A successful outcome built by hand, with real files at every path it names, so only the
        // list check can stop it.
        ImportPage::SplitOutcome outcome;
        outcome.trackId = idOf (file);
        outcome.original = file;
        outcome.files.firstPart = file;
        outcome.files.secondPart = writeTake (dir.getChildFile ("Brass.wav"), 1.0);
        outcome.files.keptSource = writeTake (dir.getChildFile ("Strings_splitted.wav"), 1.0);
        // Taken before the list is cleared and filled again, so it belongs to a list that no
        // longer exists.
        outcome.listGeneration = state->session.getListGeneration();
        outcome.ok = true;

        state->session.clear();
        importPaths ({ other.getParentDirectory() });
        // Applied to the changed list, it is ignored: neither part is listed and no prompt is
        // shown.
        page->applySplitOutcome (std::move (outcome));

        EXPECT_EQ (listedNames(), juce::StringArray ({ "Horns.wav" }));
        EXPECT_TRUE (dialogs->asked.empty());
    }

    // The prompt proposes a name the part will keep: "<name> 2" only while no file has it.
    TEST_F (ImportPageTest, TheSplitPromptProposesTheFirstFreeName)
    {
        struct Case
        {
            std::initializer_list<const char*> taken;
            const char* proposed;
        };

        // Numbering skips taken names and stops at the first free one: with 2, 3 and 5 taken it is
        // 4. A taken name with another extension does not count, since the part uses the take's
        // .wav.
        const Case cases[] = {
            { {}, "Strings 2" },
            { { "Strings 2.wav" }, "Strings 3" },
            { { "Strings 2.wav", "Strings 3.wav", "Strings 5.wav" }, "Strings 4" },
            { { "Strings 2.aif" }, "Strings 2" },   // the part takes the track's own extension
        };

        int number = 0;

        for (const auto& c : cases)
        {
            // A new folder for each case, so taken names from an earlier case do not carry over.
            const auto dir = folder ("Cue " + juce::String (++number));
            SCOPED_TRACE (dir.getFileName());
            const auto file = writeTake (dir.getChildFile ("Strings.wav"), 1.0, 0.0, 44100.0, 1);

            for (const auto* name : c.taken)
                dir.getChildFile (name).replaceWithText ("x");

            // Only the take is imported; the taken names exist merely as files beside it.
            importPaths ({ file });
            page->selectTracks ({ idOf (file) });
            // The queued answer cancels the prompt, so only the proposal is checked and no split
            // runs.
            dialogs->texts.push_back (std::nullopt);
            page->askForSplitName (0.5);

            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->title, "Split this stem");
            EXPECT_EQ (lastQuestion()->initialText, c.proposed);
        }
    }
}
