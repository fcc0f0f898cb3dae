/*
 * Tests for DocumentSaves, which writes documents on worker threads and reports each save's end
 * through an Ended callback that arrives only while the test pumps messages. SlowWrites holds
 * every write under one folder until release(), so the tests can check what has landed, what is
 * running and what is queued. The callbacks write into an Ends record shared with the test, and
 * the tests read savedText, savingText, waitText and failureCount alongside it. The tests check
 * that saves of one file run in the order they were asked for, that other files go on meanwhile,
 * how a failure is reported, and a save whose owner was destroyed.
 */
#include "app/DocumentSaves.h"

#include "core/storage/ScratchFolder.h"
#include "support/FolderContents.h"
#include "support/MessageLoop.h"
#include "support/SlowWrites.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Documents saved on workers: one file's saves in the order they were asked for, other files
// beside them, and a save whose owner went replacing nothing.
namespace korvid::ui
{
namespace
{
    // The ceiling for each wait, scaled by the sanitizer slowdown: the waits return as soon as
    // their condition holds, so a large value only matters when something hangs.
    constexpr int generousMs = 30000 * test::sanitizerSlowdown;

    // What the Ended callbacks report; every callback holds it through a shared_ptr, so a callback
    // that runs late still writes into a live object.
    struct Ends
    {
        std::vector<juce::String> order;   // the texts of the saves that ended, as they ended
        // Only failed saves add here, so an empty list means every save that ended reported ok.
        juce::StringArray errors;
    };

    // The label text lets the test tell the saves apart in the order they ended; several saves may
    // share one label, as the nine hanging saves below all use "share".
    DocumentSaves::Ended recordInto (std::shared_ptr<Ends> ends, const juce::String& text)
    {
        return [ends, text] (bool ok, const juce::String& error)
        {
            ends->order.push_back (text);

            // A failed save is still recorded in order, and its error is added as well.
            if (! ok)
                ends->errors.add (error);
        };
    }
}

TEST (DocumentSaves, SavesOfOneFileFollowEachOtherAndOtherFilesGoOnMeanwhile)
{
    test::ScratchFolder temp;
    const auto share = temp.file ("share");
    const auto local = temp.file ("local");
    // The share folder is the one SlowWrites holds; local lies outside it, so its save is never
    // held.
    ASSERT_TRUE (share.createDirectory() && local.createDirectory());
    const auto onShare = share.getChildFile ("Film.vlpr");
    const auto onDisk = local.getChildFile ("Film.txt");
    ASSERT_TRUE (onShare.replaceWithText ("old"));

    test::SlowWrites disk (share);
    DocumentSaves saves;
    auto ends = std::make_shared<Ends>();

    saves.save ({ onShare, "first", LineEnds::lineFeed, "the project" }, recordInto (ends, "first"));
    saves.save ({ onShare, "second", LineEnds::lineFeed, "the project" }, recordInto (ends, "second"));
    saves.save ({ onDisk, "local\n", LineEnds::carriageReturnLineFeed, "the report" }, recordInto (ends, "local"));

    // One write is held, so the first save of onShare has started before the checks below.
    ASSERT_TRUE (disk.waitForAWaitingWrite (generousMs));
    // Only the local save can end while share is held.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ends->order.size() == 1; }, generousMs));
    EXPECT_EQ (ends->order, std::vector<juce::String> { "local" });
    // carriageReturnLineFeed turns the text's "\n" into "\r\n" on disk.
    EXPECT_EQ (onDisk.loadFileAsString(), "local\r\n");
    EXPECT_EQ (saves.savedText(), "Saved the report to '" + onDisk.getFullPathName() + "'.")
        << "a save that landed is said while others still wait";

    // The second save of the file waits for the first; nothing of either is in the file yet.
    test::pumpMessages (200);
    // Still one write started: the second save of the same file has not begun behind the first.
    EXPECT_EQ (disk.writesStarted(), 1);
    EXPECT_EQ (onShare.loadFileAsString(), "old");
    EXPECT_TRUE (saves.isSaving());
    // savingText names the save that was asked for first and counts the rest: here 2 saves are
    // pending, shown as "1 more".
    EXPECT_EQ (saves.savingText(), "Saving the project to '" + onShare.getFullPathName() + "'...   (1 more to save)");
    EXPECT_EQ (saves.waitText(), "Waiting for the project to be saved to 'Film.vlpr' (and 1 more save).");

    disk.release();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! saves.isSaving(); }, generousMs));
    // The saves of one file end in the order they were asked for, so the file holds the last text.
    EXPECT_EQ (ends->order, (std::vector<juce::String> { "local", "first", "second" }));
    EXPECT_EQ (onShare.loadFileAsString(), "second");
    EXPECT_TRUE (ends->errors.isEmpty());
    EXPECT_EQ (saves.failureCount(), 0);
    EXPECT_EQ (saves.savingText(), juce::String());
    EXPECT_EQ (saves.savedText(), "Saved the project to '" + onShare.getFullPathName() + "'.");
    // No hidden file is left in share once every save has ended.
    EXPECT_TRUE (test::hiddenFilesIn (share).isEmpty());
}

// A share stops taking writes while the composer saves there again and again under other
// names; the rescue to the local disk lands at once however many hang, and is said.
TEST (DocumentSaves, ASaveToADiskThatAnswersNeverWaitsBehindSavesHangingOnAnother)
{
    test::ScratchFolder temp;
    const auto share = temp.file ("share");
    const auto local = temp.file ("local");
    ASSERT_TRUE (share.createDirectory() && local.createDirectory());
    const auto rescue = local.getChildFile ("Film rescue.vlpr");

    test::SlowWrites disk (share);
    DocumentSaves saves;
    auto ends = std::make_shared<Ends>();
    constexpr int hanging = 9;

    for (int i = 0; i < hanging; ++i)
        saves.save ({ share.getChildFile ("Film " + juce::String (i) + ".vlpr"), "held", LineEnds::lineFeed, "the project" },
                    recordInto (ends, "share"));

    // All nine can be held at once only if saves of different files run at the same time.
    ASSERT_TRUE (disk.waitForWaitingWrites (hanging, generousMs)) << "saves of different files run side by side";

    saves.save ({ rescue, "rescued", LineEnds::lineFeed, "the project" }, recordInto (ends, "rescue"));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! ends->order.empty(); }, generousMs));
    EXPECT_EQ (ends->order, std::vector<juce::String> { "rescue" });
    EXPECT_EQ (rescue.loadFileAsString(), "rescued");
    EXPECT_EQ (saves.savedText(), "Saved the project to '" + rescue.getFullPathName() + "'.");
    // Film 0 was asked for first; the other hanging - 1 = 8 are counted as more to save.
    EXPECT_EQ (saves.savingText(), "Saving the project to '" + share.getChildFile ("Film 0.vlpr").getFullPathName()
                                       + "'...   (" + juce::String (hanging - 1) + " more to save)");

    disk.release();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! saves.isSaving(); }, generousMs));
    // The nine held saves and the rescue: 10 ends, none failed.
    EXPECT_EQ ((int) ends->order.size(), hanging + 1);
    EXPECT_TRUE (ends->errors.isEmpty());
}

TEST (DocumentSaves, AFailureIsToldWithItsSentenceAndCounted)
{
    test::ScratchFolder temp;
    const auto blocker = temp.file ("blocker");
    // A file stands where the save needs a folder, so creating the folder fails.
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder must be"));

    DocumentSaves saves;
    auto ends = std::make_shared<Ends>();
    saves.save ({ blocker.getChildFile ("Film.vlpr"), "text", LineEnds::lineFeed, "the project" }, recordInto (ends, "x"));

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! saves.isSaving(); }, generousMs));
    ASSERT_EQ (ends->errors.size(), 1);
    EXPECT_TRUE (ends->errors[0].startsWith ("Could not create '" + blocker.getFullPathName() + "'")) << ends->errors[0];
    EXPECT_EQ (saves.failureCount(), 1);
    EXPECT_EQ (saves.savedText(), juce::String()) << "a failure is never said to be saved";
    // The failed save left the blocking file as it was.
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder must be");
}

// The owner goes (the program quit anyway) while the disk holds the write: once the disk
// answers the write ends without replacing the file, leaves nothing beside it and tells nobody.
TEST (DocumentSaves, ASaveWhoseOwnerWentReplacesNothing)
{
    test::ScratchFolder temp;
    const auto share = temp.file ("share");
    ASSERT_TRUE (share.createDirectory());
    const auto target = share.getChildFile ("Film.vlpr");
    ASSERT_TRUE (target.replaceWithText ("old"));

    test::SlowWrites disk (share);
    // Held by unique_ptr so the owner can be destroyed while the disk still holds its write.
    auto saves = std::make_unique<DocumentSaves>();
    auto ends = std::make_shared<Ends>();
    saves->save ({ target, "new", LineEnds::lineFeed, "the project" }, recordInto (ends, "new"));
    saves->save ({ target, "newer", LineEnds::lineFeed, "the project" }, recordInto (ends, "newer"));
    ASSERT_TRUE (disk.waitForAWaitingWrite (generousMs));
    // One hidden file sits beside the target while the first write is held.
    EXPECT_EQ (test::hiddenFilesIn (share).size(), 1);

    // The owner is destroyed before the disk answers, so the write ends with no owner left.
    saves.reset();
    disk.release();

    // The held write clears its hidden file once the disk answers.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return test::hiddenFilesIn (share).isEmpty(); }, generousMs));
    // Further pumping gives any late callback the chance to arrive before ends is checked.
    test::pumpMessages (200);
    EXPECT_EQ (target.loadFileAsString(), "old");
    EXPECT_TRUE (ends->order.empty());
    // Only the first write was served; the queued "newer" save never started.
    EXPECT_EQ (disk.writesServed(), 1) << "the save waiting behind it never began";
}
}
