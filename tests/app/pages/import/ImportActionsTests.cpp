/*
 * Tests of the import page's list actions against the session: dropping, Add files, Add folder
 * with its menu of recent folders, remove, clear, the subfolder toggle, and the one box that
 * reports what was not imported. An import runs off the message thread: importPaths on the page
 * returns before the disk is read. Its takes land only if the list was not emptied meanwhile and
 * the page still exists. dialogs records every box in asked, read back through lastQuestion, and
 * answers from the queued fileLists, files and confirmations. While a project is being opened,
 * each edit of the list is refused with a warning and the project's list lands whole.
 */
#include "app/TrackDialogs.h"
#include "app/ProjectSaving.h"
#include "app/pages/import/ImportPageTestSupport.h"
#include "app/SessionWorkerPermissions.h"
#include "support/UnlistableFolder.h"

namespace korvid::ui::importtest
{
    TEST_F (ImportPageTest, AFolderAndTwoFilesDroppedTogetherImportOnceAndOnlyTheFolderIsRecent)
    {
        const auto cue = folder ("Cue");
        writeTake (cue.getChildFile ("in folder.wav"), 1.0);
        const auto loose = folder ("Loose");
        const auto first = writeTake (loose.getChildFile ("one.wav"), 1.0);
        const auto second = writeTake (loose.getChildFile ("two.wav"), 1.0);

        // An empty file list is enough to light the drag highlight. The drop then clears it.
        page->fileDragEnter ({}, 10, 10);
        EXPECT_TRUE (page->isDragHighlighted());
        // A folder and two loose files are dropped together. Each take is listed once, and only
        // the dropped folder enters the recent folders, not the folder of the loose files.
        page->filesDropped ({ cue.getFullPathName(), first.getFullPathName(), second.getFullPathName() }, 10, 10);
        waitForImports();

        EXPECT_FALSE (page->isDragHighlighted());
        EXPECT_EQ (state->session.getTracks().size(), 3u);
        EXPECT_EQ (state->getRecentImportFolders(), juce::Array<juce::File> ({ cue }));
        EXPECT_TRUE (dialogs->asked.empty());
    }

    // Each case fills a fresh folder, imports it, and checks the one box that sums up what was
    // left out.
    TEST_F (ImportPageTest, WhatWasNotImportedComesBackInOneBox)
    {
        struct Case
        {
            const char* name;
            std::function<juce::Array<juce::File> (const juce::File&)> prepare;
            juce::MessageBoxIconType icon;
            const char* title;
            const char* message;
        };

        // Every take here uses the same writeTake argument of 0.5, so only the file names differ
        // between cases.
        const auto take = [] (const juce::File& file) { return writeTake (file, 0.5); };

        const Case cases[] = {
            { "one split source", [&] (const juce::File& dir)
              {
                  // A name ending in _splitted is reported as an already split file, with an
                  // information icon when nothing else went wrong.
                  take (dir.getChildFile ("Strings_splitted.wav"));
                  return juce::Array<juce::File> { dir };
              },
              juce::MessageBoxIconType::InfoIcon, "One split file was not imported",
              "This file has already been split. Its two halves were imported instead:\n\nStrings_splitted.wav" },
            { "two split sources", [&] (const juce::File& dir)
              {
                  take (dir.getChildFile ("A_splitted.wav"));
                  // A name ending in _splitted2 counts as split too, and two such files switch the
                  // title and message to the plural.
                  take (dir.getChildFile ("B_splitted2.wav"));
                  return juce::Array<juce::File> { dir };
              },
              juce::MessageBoxIconType::InfoIcon, "Split files were not imported",
              "These files have already been split. Their halves were imported instead:\n\nA_splitted.wav\nB_splitted2.wav" },
            { "a problem and a split source", [&] (const juce::File& dir)
              {
                  take (dir.getChildFile ("Good.wav"));
                  // Text saved under a .wav name cannot be read as audio. Any unreadable file
                  // turns the box into a warning headed by counts, here 1 imported, 1 already
                  // split and 1 could not be read.
                  dir.getChildFile ("Bad.wav").replaceWithText ("not audio");
                  take (dir.getChildFile ("Old_splitted.wav"));
                  return juce::Array<juce::File> { dir };
              },
              juce::MessageBoxIconType::WarningIcon, "Some files could not be imported",
              "1 imported, 1 already split, 1 could not be read\n\n"
              "Bad.wav: Not a readable audio file, or the format is not supported.\n\n"
              "This file has already been split. Its two halves were imported instead:\n\nOld_splitted.wav" },
            { "no audio at all", [&] (const juce::File& dir)
              {
                  // A folder with no audio files at all still gets a box, saying no WAV, AIFF or
                  // FLAC files were found.
                  dir.getChildFile ("notes.txt").replaceWithText ("text");
                  return juce::Array<juce::File> { dir };
              },
              juce::MessageBoxIconType::InfoIcon, "Nothing was imported", "No WAV, AIFF or FLAC files were found there." },
        };

        // index numbers the folders case 0 to case 3, so "case 2" is the folder of the third case,
        // where Good.wav was imported.
        int index = 0;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto dir = folder ("case " + juce::String (index++));
            importPaths (c.prepare (dir));

            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->icon, c.icon);
            EXPECT_EQ (lastQuestion()->title, c.title);
            EXPECT_EQ (lastQuestion()->message, c.message);
            // Clearing the record makes the next case's lastQuestion its own box.
            dialogs->asked.clear();
        }

        // A file already listed, with nothing else to say, shows no box.
        importPaths ({ folder ("case 2").getChildFile ("Good.wav") });
        // Good.wav is already on the list and there is nothing else to report, so no box is asked.
        EXPECT_TRUE (dialogs->asked.empty());
    }

    // A chosen folder that cannot be listed or searched holds takes for all anyone can tell:
    // the box names it with the system's reason rather than saying no takes were found there,
    // and so does it name a folder chosen below one that cannot be searched, whose kind the
    // disk would not even tell.
    TEST_F (ImportPageTest, AChosenFolderThatCannotBeListedIsNamedInTheBox)
    {
        // cue sits inside album, so a case can lock album while choosing either the album or the
        // cue below it.
        const auto cue = folder ("Album/Cue 2");
        const auto album = cue.getParentDirectory();
        writeTake (cue.getChildFile ("Brass.wav"), 0.5);

        const struct
        {
            const char* label;
            juce::File locked, chosen;
            mode_t mode;
            juce::String said;
        } cases[] = {
            { "no permission at all", cue, cue, 0, "could not be listed: permission denied; the takes in it were not imported." },
            { "readable, not searchable", cue, cue, 0644, "could not be listed: permission denied; the takes in it were not imported." },
            { "an album of cues, readable, not searchable", album, album, 0644,
              "could not be listed: permission denied; the takes in it were not imported." },
            { "below a folder that is readable, not searchable", album, cue, 0644,
              "could not be reached: permission denied; nothing there was imported." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            {
                // Both guards live only for the import. The block closes them before the box is
                // checked and before the next case locks anything.
                const test::SessionWorkerPermissions onWorker (state->sessionJobs);
                const test::UnlistableFolder locked (c.locked, c.mode);
                // The case means nothing unless the lock took hold.
                ASSERT_TRUE (locked.isInForce());
                importPaths ({ c.chosen });
            }

            ASSERT_NE (lastQuestion(), nullptr);
            EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (lastQuestion()->title, "Some files could not be imported");
            // The message is "0 imported", a blank line, the chosen path in single quotes, and
            // then the case's sentence.
            EXPECT_EQ (lastQuestion()->message, "0 imported\n\n'" + c.chosen.getFullPathName() + "' " + c.said);
            EXPECT_TRUE (state->session.getTracks().empty());
            dialogs->asked.clear();
        }
    }

    TEST_F (ImportPageTest, AddFilesImportsEveryChosenFileAndACancelDoesNothing)
    {
        const auto dir = folder ("Chosen");
        const auto a = writeTake (dir.getChildFile ("a.wav"), 0.5);
        const auto b = writeTake (dir.getChildFile ("b.wav"), 0.5);

        // The queued list answers the chooser that the click opens, with a and b picked.
        dialogs->fileLists.push_back ({ a, b });
        page->getAddFilesButton().triggerClick();
        pump();
        waitForImports();

        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "Add audio files");
        // Files picked one by one do not add their folder to the recent folders.
        EXPECT_EQ (lastQuestion()->fileRequest.pattern, "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac");
        EXPECT_EQ (state->session.getTracks().size(), 2u);
        EXPECT_TRUE (state->getRecentImportFolders().isEmpty());

        // No list is queued this time, so the chooser comes back empty and the list keeps its two
        // tracks.
        page->getAddFilesButton().triggerClick();
        pump();
        EXPECT_EQ (state->session.getTracks().size(), 2u);
    }

    TEST_F (ImportPageTest, AddFolderOffersRecentFoldersAndDisablesMissingOnes)
    {
        // No recent folders: the chooser opens at once.
        const auto first = folder ("Sessions/First");
        writeTake (first.getChildFile ("a.wav"), 0.5);
        // With no recent folders, the click opens the folder chooser at once, and the queued
        // folder answers it.
        dialogs->files.push_back (first);
        page->getAddFolderButton().triggerClick();
        pump();
        waitForImports();
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "Add a folder of audio files");
        EXPECT_TRUE (lastQuestion()->fileRequest.chooseFolder);
        EXPECT_EQ (state->session.getTracks().size(), 1u);

        const auto second = folder ("Sessions/Second");
        writeTake (second.getChildFile ("b.wav"), 0.5);
        importPaths ({ second });
        const auto gone = folder ("Sessions/Gone");
        // Gone is recorded as recent and then deleted, so the menu has a missing folder to show.
        state->addRecentImportFolder (gone);
        gone.deleteRecursively();

        const auto recent = state->getRecentImportFolders();
        // The three recents are First from the chooser, Second from the import, and Gone added
        // directly, listed newest first.
        ASSERT_EQ (recent.size(), 3);
        const auto menu = page->createAddFolderMenu (recent);

        juce::StringArray texts;
        juce::Array<bool> enabled;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Items with ID 0 carry no choice, so they are skipped.
            if (item.itemID != 0)
            {
                texts.add (juce::String (item.itemID) + " " + item.text);
                enabled.add (item.isEnabled);
            }
        }

        // ID 1 is "Add folder...". IDs 2 to 4 follow the recent list in order, each shown as its
        // parent folder and name joined by " / ".
        EXPECT_EQ (texts, juce::StringArray ({ "1 Add folder...", "2 Sessions / Gone", "3 Sessions / Second",
                                               "4 Sessions / First" }));
        // Only the folder that no longer exists is disabled.
        EXPECT_EQ (enabled, juce::Array<bool> ({ true, false, true, true }));

        state->session.clear();
        // ID 4 is the third recent folder, First, so only its a.wav comes back.
        page->addFolderMenuItemChosen (4, recent);
        waitForImports();
        EXPECT_EQ (state->session.getTracks().size(), 1u);
        EXPECT_EQ (state->session.getTracks()[0].file, first.getChildFile ("a.wav"));

        page->addFolderMenuItemChosen (9, recent);
        // IDs 9 and 0 match no menu item, and neither imports anything.
        page->addFolderMenuItemChosen (0, recent);
        waitForImports();
        EXPECT_EQ (state->session.getTracks().size(), 1u);
    }

    TEST_F (ImportPageTest, RemoveAndClearTouchTheListOnly)
    {
        const auto ids = importTakes ("Cue", { "a.wav", "b.wav", "c.wav" });
        const auto dir = folder ("Cue");

        // a and c are removed through the button, then b through the delete key, which empties the
        // list.
        page->selectTracks ({ ids[0], ids[2] });
        page->getRemoveButton().triggerClick();
        pump();
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav" }));

        page->selectTracks ({ ids[1] });
        page->deleteKeyPressed (0);
        EXPECT_TRUE (state->session.getTracks().empty());

        importTakes ("Cue", { "a.wav", "b.wav", "c.wav" });
        page->selectTracks ({ idOf (dir.getChildFile ("a.wav")) });
        // A selected track sets the current path, so clearing can be seen to reset it.
        ASSERT_NE (page->getCurrentPath(), "");

        // Confirmations are used in the order they are queued: a refusal first, then an agreement.
        dialogs->confirmations.push_back (false);
        page->getClearButton().triggerClick();
        pump();
        EXPECT_EQ (lastQuestion()->title, "Clear the track list?");
        EXPECT_EQ (lastQuestion()->message, "This removes every track from the list. The files on disk are not affected.");
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::QuestionIcon);
        // A refused clear leaves all three tracks.
        EXPECT_EQ (state->session.getTracks().size(), 3u);

        dialogs->confirmations.push_back (true);
        page->getClearButton().triggerClick();
        pump();
        EXPECT_TRUE (state->session.getTracks().empty());
        EXPECT_EQ (page->getCurrentPath(), "");
        EXPECT_EQ (page->getFileNameLabel().getText(), "Nothing selected");

        // Clearing touches only the list: every file stays on disk.
        for (const auto* name : { "a.wav", "b.wav", "c.wav" })
            EXPECT_TRUE (dir.getChildFile (name).existsAsFile()) << name;
    }

    // While a project opens, the list on the page is on its way out: an edit of it would be lost
    // or would make the project's saved takes look missing, so it is refused with a sentence.
    // The project then lands whole, over a panel cleared as "Clear list" clears it.
    TEST_F (ImportPageTest, ListEditsWaitForAProjectBeingOpened)
    {
        const auto projectCue = folder ("Film cue");
        writeTake (projectCue.getChildFile ("Horns.wav"));
        writeTake (projectCue.getChildFile ("Choir.wav"));
        importPaths ({ projectCue });
        const auto project = root.getChildFile ("Film.vlpr");
        juce::String error;
        // The saved project holds Horns and Choir, the takes this test expects to land once each
        // open completes.
        ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;

        const auto now = folder ("Now");
        const auto strings = writeTake (now.getChildFile ("Strings.wav"));
        writeTake (now.getChildFile ("Brass.wav"));
        const auto added = folder ("Added");
        writeTake (added.getChildFile ("Perc.wav"));

        struct Case
        {
            const char* name;
            std::function<void()> edit;
            const char* title;
            const char* refusal;
        };

        // Names are sorted before comparing, so the checks do not depend on the order the import
        // gave.
        const auto sortedNames = [this]
        {
            auto names = listedNames();
            names.sort (false);
            return names;
        };

        const Case cases[] = {
            { "drop", [&] { page->filesDropped ({ added.getFullPathName() }, 10, 10); },
              "Nothing was imported", "Files cannot be added" },
            { "remove", [&] { page->removeSelectedTracks(); }, "The tracks were not removed", "Tracks cannot be removed" },
            { "clear", [&] { page->askToClearList(); },
              "The list was not cleared", "The list cannot be cleared" },
            { "split", [&] { page->splitTrackAt (0.5, "Violins"); }, "The stem was not split", "The stem cannot be split" },
            { "rename", [&] { askToRenameTrackFile (*state, page.get(), idOf (strings)); },
              "The file was not renamed", "The file cannot be renamed" },
        };

        // Each case resets the list to Now, selects Strings, and starts opening the project
        // without waiting. It then tries its edit at once: one warning comes up and the list stays
        // as it was. Once the open is done, the project's takes replace it, the selection is gone,
        // and no file on disk was renamed, split or removed.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            state->session.clear();
            importPaths ({ now });
            page->selectTracks ({ idOf (strings) });
            ASSERT_EQ (page->getCurrentPath(), strings.getFullPathName());

            bool done = false;
            // Set to a placeholder entry, so an open that never reports its notes fails the
            // isEmpty check.
            juce::StringArray missing { "not told" };
            state->openProject (project, [&] (bool ok, const juce::String&, const ProjectOpenNotes& notes)
            {
                done = ok;
                missing = notes.missingSources;
            });

            // The count is taken before the edit, so exactly one new box must come from it.
            const auto asked = dialogs->asked.size();
            c.edit();
            ASSERT_EQ (dialogs->asked.size(), asked + 1);
            EXPECT_EQ (lastQuestion()->title, c.title);
            EXPECT_EQ (lastQuestion()->message, juce::String (c.refusal) + " while the project 'Film' is being opened.");
            EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (sortedNames(), juce::StringArray ({ "Brass.wav", "Strings.wav" }));

            ASSERT_TRUE (pumpUntil ([&] { return done && ! state->sessionJobs.isBusy(); }));
            pump();
            EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString (", ");
            EXPECT_EQ (sortedNames(), juce::StringArray ({ "Choir.wav", "Horns.wav" }));
            EXPECT_TRUE (strings.existsAsFile());
            // A split that got through would have written Violins.wav beside the takes.
            EXPECT_FALSE (now.getChildFile ("Violins.wav").exists());
            EXPECT_EQ (now.findChildFiles (juce::File::findFiles, false).size(), 2);
            EXPECT_EQ (page->getCurrentPath(), "");
            EXPECT_EQ (page->getFileNameLabel().getText(), "Nothing selected");
        }
    }

    TEST_F (ImportPageTest, TheSubFolderToggleAppliesToTheNextImportAndIsStored)
    {
        const auto top = folder ("Top");
        writeTake (top.getChildFile ("top.wav"), 0.5);
        writeTake (folder ("Top/Inner").getChildFile ("inner.wav"), 0.5);

        page->getRecurseToggle().triggerClick();
        pump();
        // The stored setting is read with a default of true, so false proves the click turned
        // recursion off and wrote it.
        EXPECT_FALSE (state->settings->getBoolValue ("importRecurse", true));
        importPaths ({ top });
        EXPECT_EQ (listedNames(), juce::StringArray ({ "top.wav" }));

        page->getRecurseToggle().triggerClick();
        pump();
        importPaths ({ top });
        // With recursion back on, the inner take joins. top.wav, already listed, is not added
        // twice.
        EXPECT_EQ (listedNames(), juce::StringArray ({ "inner.wav", "top.wav" }));
    }

    TEST_F (ImportPageTest, AnImportComesInWhenItsFilesWereReadAndTheListWasNotEmptiedMeanwhile)
    {
        const auto first = folder ("First");
        writeTake (first.getChildFile ("a.wav"), 0.5);
        const auto second = folder ("Second");
        writeTake (second.getChildFile ("b.wav"), 0.5);

        // The call returns before the disk is read: the page goes on answering meanwhile.
        page->importPaths ({ first });
        // Nothing is listed yet, and the page reports an import under way.
        EXPECT_TRUE (page->isImporting());
        EXPECT_TRUE (state->session.getTracks().empty());

        waitForImports();
        EXPECT_EQ (listedNames(), juce::StringArray ({ "a.wav" }));
        EXPECT_EQ (state->getRecentImportFolders(), juce::Array<juce::File> ({ first }));

        // Asked for, then the list is emptied before its files come in: they stay out.
        page->importPaths ({ second });
        // The list is emptied after the import was asked for but before its files come in. Its
        // takes are then dropped, its folder does not become recent, and no box is asked.
        state->session.clear();
        waitForImports();
        EXPECT_TRUE (state->session.getTracks().empty());
        EXPECT_EQ (state->getRecentImportFolders(), juce::Array<juce::File> ({ first }));
        EXPECT_TRUE (dialogs->asked.empty());

        // Two imports asked for at once come in in that order.
        page->importPaths ({ second });
        page->importPaths ({ first });
        waitForImports();
        juce::StringArray inOrder;

        for (const auto& track : state->session.getTracks())
            inOrder.add (track.file.getFileName());

        // Two imports asked for one after the other land in the order they were asked.
        EXPECT_EQ (inOrder, juce::StringArray ({ "b.wav", "a.wav" }));
    }

    TEST_F (ImportPageTest, APageGoneBeforeItsImportCameInLeavesTheSessionAlone)
    {
        const auto dir = folder ("Cue");

        for (int i = 0; i < 40; ++i)
            writeTake (dir.getChildFile ("take " + juce::String (i) + ".wav"), 0.1);

        page->importPaths ({ dir });
        // The page is destroyed while its import is still running. The pump gives the worker time
        // to finish, and nothing may reach the session or ask a box.
        page.reset();
        pump (300);

        EXPECT_TRUE (state->session.getTracks().empty());
        EXPECT_TRUE (dialogs->asked.empty());
    }
}
