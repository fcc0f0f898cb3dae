/*
 * Tests for the preset page's stem list: reordering by drag and drop, renaming in place, the
 * context menu, adding stems from built-in and user templates, adding many at once up to a limit,
 * and deleting. Each test seeds stored stems with useStoredStems, calls the page's methods
 * directly instead of sending real mouse input, and reads the result back through schema(),
 * stemNames() and the page's getters. Answers are queued on dialogs in advance through
 * confirmations, texts and fieldTexts, and every question the page raises is kept in
 * dialogs->asked. The tests check both what changed and the exact words shown.
 */
#include "app/pages/preset/PresetPageTestSupport.h"

#include "core/model/TemplatePalette.h"

namespace korvid::ui::presettest
{
    namespace
    {
        // One choosable menu entry, reduced to the parts the tests compare: its id, its text and
        // whether it is enabled.
        struct MenuLine
        {
            int id;
            juce::String text;
            bool enabled;
        };

        // Walks the menu with searchRecursively set, so entries inside sub-menus are listed as
        // well. Separators and the sub-menu headers are left out, so an index in the tests counts
        // only entries that can be picked.
        std::vector<MenuLine> itemsOf (const juce::PopupMenu& menu)
        {
            std::vector<MenuLine> lines;

            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            {
                const auto& item = it.getItem();

                // A separator or an entry that only opens a sub-menu has no action of its own, so
                // it is skipped.
                if (! item.isSeparator && item.subMenu == nullptr)
                    lines.push_back ({ item.itemID, item.text, item.isEnabled });
            }

            return lines;
        }

        // builtInTemplateMenuOrder holds indexes into builtInTemplates() in the order the menu
        // shows them. The menu id is that position plus one, so the first template shown has id 1.
        // It returns -1 when no built-in template has that display name.
        int menuIdOfBuiltInTemplate (const juce::String& name)
        {
            const auto order = PresetPage::builtInTemplateMenuOrder();

            for (size_t i = 0; i < order.size(); ++i)
                if (builtInTemplates()[(size_t) order[i]].displayName == name)
                    return (int) i + 1;

            return -1;
        }
    }

    // Fixture that adds one helper, which plays a complete drag of a stem row onto the list.
    class PresetStemListTest : public PresetPageTest
    {
    protected:
        // Builds the drag description from stemDragPrefix and the row index, the same form
        // getDragSourceDescription produces (for example "korvid.stemrow:1"). It then sends a move
        // and a drop at y in the list's coordinates, in the order a real drag would.
        void drop (int fromRow, int y)
        {
            auto& list = page->getStemList();
            const juce::DragAndDropTarget::SourceDetails details (juce::String (PresetPage::stemDragPrefix) + juce::String (fromRow),
                                                                  &list, { 10, y });
            // Checking interest first makes a refused description fail here, instead of turning
            // into a drop that silently does nothing.
            ASSERT_TRUE (list.isInterestedInDragSource (details));
            list.itemDragMove (details);
            list.itemDropped (details);
        }
    };

    TEST_F (PresetStemListTest, DraggingTheFirstOfThreeToPositionTwoPutsItSecond)
    {
        useStoredStems ({ "Bass", "Drums", "Strings" });
        // Runs updateContent so the list knows its three rows before row heights and drop
        // positions are asked for.
        page->getStemList().updateContent();
        const int h = page->getStemList().getRowHeight();
        // insertionRowAt gives the gap a y falls nearest to. 2h-3 lies in the lower part of row 1,
        // so it rounds to gap 2. A y above the list clamps to 0, and one far below clamps to 3,
        // the number of rows.
        EXPECT_EQ (page->insertionRowAt (2 * h - 3), 2);
        EXPECT_EQ (page->insertionRowAt (-50), 0);
        EXPECT_EQ (page->insertionRowAt (50 * h), 3);

        // On its own boundaries nothing moves, and the preset stays unmodified.
        drop (0, 0);
        // y 0 is gap 0 and y h is gap 1. Both gaps touch row 0, so the drag has nowhere to go.
        drop (0, h);
        EXPECT_EQ (stemNames(), juce::StringArray ({ "Bass", "Drums", "Strings" }));
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());

        // Gap 2 lies before old row 2. Once Bass leaves index 0, that gap is index 1, which gives
        // Drums, Bass, Strings.
        drop (0, 2 * h);
        EXPECT_EQ (stemNames(), juce::StringArray ({ "Drums", "Bass", "Strings" }));
        EXPECT_EQ (page->getSelectedStemId(), stemIdNamed ("Bass"));
        EXPECT_EQ (page->getStemList().getSelectedRow(), 1);
        // -1 shows the drop marker is cleared once the drop is done.
        EXPECT_EQ (page->getStemList().getDropRow(), -1);
        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);

        // Moved up and back: the preset equals its stored copy again, and the label says so.
        page->stepSelectedStem (-1);
        EXPECT_EQ (stemNames(), juce::StringArray ({ "Bass", "Drums", "Strings" }));
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());

        // Only the first selected row is dragged; other drags are refused.
        page->getStemList().deselectAllRows();
        page->getStemList().selectRangeOfRows (1, 2);
        // Rows 1 and 2 are selected, yet the description names only row 1.
        EXPECT_EQ (page->getStemList().getModel()->getDragSourceDescription ({}).toString(), "korvid.stemrow:1");
        // A description without the stem prefix comes from another source, so the list turns it
        // down.
        EXPECT_FALSE (page->getStemList().isInterestedInDragSource ({ "korvid.tracks", nullptr, {} }));
    }

    // The file name token is carried along on rename only when it equals the old display name.
    // Stem 0's token "Bass" matches its name, so it becomes "Bass Gtr". Stem 1's token "BASS TWO"
    // differs from "Bass 2", so it stays as it is.
    TEST_F (PresetStemListTest, RenamingInPlaceFollowsTheTokenOnlyWhenItEqualsTheName)
    {
        useStoredStems ({ "Bass", "Drums" });
        auto edited = preset();
        edited.schema.stems[0].fileNameToken = "Bass";
        edited.schema.stems[1].displayName = "Bass 2";
        edited.schema.stems[1].fileNameToken = "BASS TWO";
        // Puts the edited preset in place, so the test starts from stems whose tokens are set.
        state->session.updatePreset (edited);

        page->startInlineRename (0);
        EXPECT_TRUE (page->getInlineNameEditor().isVisible());
        EXPECT_EQ (page->getInlineNameEditor().getText(), "Bass");
        page->getInlineNameEditor().setText ("Bass Gtr", false);
        page->finishInlineRename (true);
        EXPECT_EQ (schema().stems[0].displayName, "Bass Gtr");
        EXPECT_EQ (schema().stems[0].fileNameToken, "Bass Gtr");

        page->startInlineRename (1);
        page->getInlineNameEditor().setText ("Bass Two", false);
        page->finishInlineRename (true);
        EXPECT_EQ (schema().stems[1].displayName, "Bass Two");
        EXPECT_EQ (schema().stems[1].fileNameToken, "BASS TWO");

        // Escape, an empty name and the same name change nothing.
        for (const auto& [text, commit] : { std::pair<const char*, bool> { "Other", false }, { "   ", true }, { "Bass Two", true } })
        {
            page->startInlineRename (1);
            page->getInlineNameEditor().setText (text, false);
            page->finishInlineRename (commit);
            EXPECT_EQ (schema().stems[1].displayName, "Bass Two");
        }

        // No confirmation or warning was raised by any of these renames.
        EXPECT_TRUE (dialogs->asked.empty());
    }

    TEST_F (PresetStemListTest, ContextMenuItemsDependOnWhereItOpenedAndWhatIsSelected)
    {
        useStoredStems ({ "Bass", "Drums", "Strings", "Brass", "Keys" });

        // Opening the menu on row 2 also selects that row. On a row the menu has six entries, with
        // "Add several stems..." second and "Delete" last.
        const auto onRow = itemsOf (page->createStemContextMenu (2));
        ASSERT_EQ (onRow.size(), 6u);
        EXPECT_EQ (onRow[1].text, "Add several stems...");
        EXPECT_EQ (onRow[5].text, "Delete");
        EXPECT_TRUE (onRow[2].enabled);
        EXPECT_EQ (page->getStemList().getSelectedRow(), 2);

        page->getStemList().selectRangeOfRows (0, 3);
        // -1 means the menu opened on empty space. With four rows selected, the delete entry
        // counts them.
        const auto fourSelected = itemsOf (page->createStemContextMenu (-1));
        ASSERT_EQ (fourSelected.size(), 5u);   // no "Add several stems..." on empty space
        EXPECT_EQ (fourSelected.back().text, "Delete 4 stems");

        page->getStemList().deselectAllRows();
        // With nothing selected, only "Add stem" can be chosen. Every other entry is disabled.
        const auto none = itemsOf (page->createStemContextMenu (-1));
        EXPECT_EQ (none[0].text, "Add stem");
        EXPECT_TRUE (none[0].enabled);
        for (size_t i = 1; i < none.size(); ++i)
            EXPECT_FALSE (none[i].enabled) << none[i].text;

        // The add-stem item adds one plain stem; rename opens on the row the menu was for.
        page->stemContextMenuChosen (PresetPage::addStemItem, -1);
        EXPECT_EQ (schema().stems.back().displayName, "Stem 6");
        page->stemContextMenuChosen (PresetPage::renameItem, 1);
        EXPECT_EQ (page->getRenameRow(), 1);
        // Closes the rename without committing, so nothing is left half-edited.
        page->finishInlineRename (false);
    }

    TEST_F (PresetStemListTest, BrassTwiceGivesANumberedCodeAfterTheNameQuestion)
    {
        useStoredStems ({});
        const int brass = menuIdOfBuiltInTemplate ("Brass");
        ASSERT_GT (brass, 0);

        // The empty list means no user template names were shown. The first Brass is added without
        // a question and gets the template's code BRS.
        page->addStemMenuChosen (brass, {});
        ASSERT_EQ (schema().stems.size(), 1u);
        EXPECT_EQ (schema().stems[0].shortCode, "BRS");
        EXPECT_TRUE (dialogs->asked.empty());

        // Cancel on the question adds nothing; OK adds BRS2.
        page->addStemMenuChosen (brass, {});
        EXPECT_EQ (lastQuestion()->title, "That name is already taken");
        EXPECT_EQ (lastQuestion()->message,
                   "Stem 01 is already called 'Brass'.\n\nBoth would be written as 'Brass', so they would produce the same "
                   "file name and the second would overwrite the first.\n\nUse the name anyway?");
        EXPECT_EQ (schema().stems.size(), 1u);

        dialogs->confirmations = { true };
        // Now the answer is yes. The second Brass gets the numbered code BRS2 and becomes the
        // selected stem.
        page->addStemMenuChosen (brass, {});
        ASSERT_EQ (schema().stems.size(), 2u);
        EXPECT_EQ (schema().stems[1].shortCode, "BRS2");
        EXPECT_EQ (page->getSelectedStemId(), schema().stems[1].id);

        // The menu lists every category, then "New template...".
        const auto items = itemsOf (page->createAddStemMenu());
        // The store holds no user templates yet, so the menu has one entry per built-in template
        // plus "New template...".
        EXPECT_EQ (items.back().id, (int) PresetPage::newTemplateId);
        EXPECT_EQ (items.size(), builtInTemplates().size() + 1);
    }

    TEST_F (PresetStemListTest, RunsOfPlainStemsStopAtTheLimitAndNeverRepeatANumber)
    {
        useStoredStems ({});
        // Plain stems are named "Stem n" with code "Sn", have no file name token, and take
        // autoStemColour of their index.
        page->appendStems (3);
        EXPECT_EQ (stemNames(), juce::StringArray ({ "Stem 1", "Stem 2", "Stem 3" }));
        EXPECT_EQ (schema().stems[2].shortCode, "S3");
        EXPECT_TRUE (schema().stems[2].fileNameToken.isEmpty());
        EXPECT_EQ (schema().stems[2].colour, autoStemColour (2));

        // After "Stem 1" went, the next is "Stem 4", not a second "Stem 3".
        selectStem (0);
        dialogs->confirmations = { true };
        // One confirmation is queued, and the question names the stem being deleted.
        page->deleteStem();
        EXPECT_EQ (lastQuestion()->title, "Delete the stem 'Stem 1'?");
        page->appendStems (1);
        EXPECT_EQ (stemNames(), juce::StringArray ({ "Stem 2", "Stem 3", "Stem 4" }));
        EXPECT_EQ (schema().stems[2].shortCode, "S4");

        // Counts that are not positive figures are refused; a huge one does not wrap.
        for (const auto* text : { "abc", "0", "-3" })
        {
            SCOPED_TRACE (text);
            dialogs->texts = { juce::String (text) };
            page->askForStemCount();
            EXPECT_EQ (lastQuestion()->title, "That is not a number of stems");
            EXPECT_EQ (lastQuestion()->message, "Type how many to add, as a figure.");
        }

        // The spaces are trimmed, so 7 is accepted. 3 + 7 gives 10 stems. Numbering goes on past
        // Stem 4, so the last one is Stem 11.
        dialogs->texts = { juce::String (" 7 ") };
        page->askForStemCount();
        EXPECT_EQ (schema().stems.size(), 10u);
        EXPECT_EQ (schema().stems.back().displayName, "Stem 11");

        // 10 + 240 = 250, which leaves room for 6 more under the limit of 256.
        page->appendStems (240);
        ASSERT_EQ (schema().stems.size(), 250u);
        // The add-several menu offers only counts that fit, ids 1 to 6, followed by the entry that
        // asks for a count: 7 entries in all.
        const auto offered = itemsOf (page->createAddSeveralMenu());
        ASSERT_EQ (offered.size(), 7u);
        EXPECT_EQ (offered[5].id, 6);
        EXPECT_EQ (offered[6].id, PresetPage::askForCountId);

        dialogs->texts = { juce::String ("24") };
        // 24 are asked for, but only 6 fit. The stems reach 256, and a note says how many were
        // added.
        page->askForStemCount();
        EXPECT_EQ (schema().stems.size(), 256u);
        EXPECT_EQ (lastQuestion()->title, "Not all of them fitted");
        EXPECT_EQ (lastQuestion()->message, "Added 6 of 24: a schema holds at most 256.");

        // Full: every way of adding says so and adds nothing.
        dialogs->texts = { juce::String ("99999999999999999999999") };
        page->askForStemCount();
        page->addStemFromTemplate (0);
        page->duplicateStem();
        page->addSeveralStems();
        EXPECT_EQ (questionsTitled ("No room for more stems"), 4);
        EXPECT_EQ (schema().stems.size(), 256u);

        // Checks every display name against those seen before, ignoring letter case, so no number
        // was reused.
        juce::StringArray names;
        for (const auto& stem : schema().stems)
        {
            EXPECT_FALSE (names.contains (stem.displayName, true)) << stem.displayName;
            names.add (stem.displayName);
        }
    }

    TEST_F (PresetStemListTest, ASavedTemplateAddsItsStemAndCanBeForgotten)
    {
        useStoredStems ({ "Bass" });
        // The four fields are name, code, keywords and never-match. The name is trimmed, and the
        // keywords are split at commas, with blanks dropped and "Brass" treated as a repeat of
        // "brass".
        dialogs->fieldTexts = { juce::StringArray { " Horn Section ", "HRN", "brass, , Brass, horns", "" } };
        // Choosing "New template..." opens the field dialog. Saving stores the template and also
        // adds a stem made from it.
        page->addStemMenuChosen (PresetPage::newTemplateId, templateNames (state->templates.templates));

        EXPECT_EQ (dialogs->asked[0].kind, Kind::fields);
        EXPECT_EQ (dialogs->asked[0].title, "New stem template");
        EXPECT_EQ (dialogs->asked[0].okText, "Save");
        ASSERT_EQ (dialogs->asked[0].fields.size(), 4u);
        EXPECT_EQ (dialogs->asked[0].fields[3].label, "Never match");

        ASSERT_EQ (state->templates.templates.size(), 1u);
        EXPECT_EQ (state->templates.templates[0].keywords, juce::StringArray ({ "brass", "horns" }));
        ASSERT_EQ (schema().stems.size(), 2u);
        EXPECT_EQ (schema().stems[1].displayName, "Horn Section");
        EXPECT_EQ (schema().stems[1].shortCode, "HRN");

        // A template without keywords is refused with the store's sentence.
        dialogs->fieldTexts = { juce::StringArray { "Empty", "", " , ", "" } };
        page->showTemplateEditor();
        EXPECT_EQ (lastQuestion()->title, "The template was not saved");
        EXPECT_EQ (lastQuestion()->message, "A template needs at least one keyword, or it would match nothing.");

        // The user sub-menu lists it; forgetting asks first.
        page->confirmForgetTemplate ("Horn Section");
        EXPECT_EQ (lastQuestion()->title, "Forget this template?");
        EXPECT_EQ (state->templates.templates.size(), 1u);
        dialogs->confirmations = { true };
        // Offset 0 from firstForgetTemplateId is the first name in the list passed in. Forgetting
        // the template leaves the stem already made from it.
        page->addStemMenuChosen (PresetPage::firstForgetTemplateId, templateNames (state->templates.templates));
        EXPECT_TRUE (state->templates.templates.empty());
        EXPECT_EQ (schema().stems.size(), 2u);
    }

    // Another window of the program keeps its own copy of the store on the same file.
    TEST_F (PresetStemListTest, TemplatesAnotherWindowSavedStayAndTheMenuShowsThemAfterAChange)
    {
        useStoredStems ({ "Bass" });
        // A second TemplateStore on the same default file writes to disk without telling the
        // page's store.
        TemplateStore otherWindow (TemplateStore::defaultFile());
        juce::String error;
        ASSERT_TRUE (otherWindow.addOrReplace (StemTemplate ({}, "Choir FX", "CFX", 0xff112233, { "choir" }, {}), error)) << error;

        // Collects the names of the user template entries in the add menu. These are the ids from
        // firstUserTemplateId up to firstForgetTemplateId, with the "   (" suffix the menu adds
        // cut off.
        const auto userTemplatesShown = [this]
        {
            juce::StringArray names;

            for (const auto& item : itemsOf (page->createAddStemMenu()))
                if (item.id >= PresetPage::firstUserTemplateId && item.id < PresetPage::firstForgetTemplateId)
                    names.add (item.text.upToFirstOccurrenceOf ("   (", false, false));

            return names;
        };

        // Reads the file again each time, so it reports what is on disk, not what either store
        // holds in memory.
        const auto namesOnDisk = []
        {
            juce::StringArray names;

            for (const auto& held : TemplateStore (TemplateStore::defaultFile()).templates)
                names.add (held.displayName);

            return names;
        };

        dialogs->fieldTexts = { juce::StringArray { "Low Brass", "LB", "trombone, tuba", "" } };
        // Saving here merges with the file, so "Choir FX", written by the other window, is kept.
        page->addStemMenuChosen (PresetPage::newTemplateId, templateNames (state->templates.templates));
        EXPECT_EQ (namesOnDisk(), juce::StringArray ({ "Choir FX", "Low Brass" }));
        EXPECT_EQ (userTemplatesShown(), juce::StringArray ({ "Choir FX", "Low Brass" }));
        EXPECT_EQ (schema().stems.back().displayName, "Low Brass");

        // The menu opens on "Choir FX", "Low Brass"; before the answer comes, a change of this
        // window brings in what the other saved meanwhile, sorted in front.
        const auto shownWhenOpened = templateNames (state->templates.templates);
        ASSERT_TRUE (otherWindow.addOrReplace (StemTemplate ({}, "Alto Flute", "AF", 0xff112233, { "alto" }, {}), error))
            << error;
        dialogs->fieldTexts = { juce::StringArray { "Zither", "ZT", "zither", "" } };
        // This save takes in "Alto Flute" from the disk. The names come back sorted, so it is
        // listed first.
        page->addStemMenuChosen (PresetPage::newTemplateId, templateNames (state->templates.templates));
        EXPECT_EQ (userTemplatesShown(), juce::StringArray ({ "Alto Flute", "Choir FX", "Low Brass", "Zither" }));

        // Forgetting the second item shown forgets this window's template, and only it.
        dialogs->confirmations = { true };
        // Offset 1 in the snapshot is "Low Brass". In the current list, index 1 would be "Choir
        // FX", so the entry is resolved by the name that was shown.
        page->addStemMenuChosen (PresetPage::firstForgetTemplateId + 1, shownWhenOpened);
        EXPECT_EQ (lastQuestion()->title, "Forget this template?");
        EXPECT_TRUE (lastQuestion()->message.startsWith ("'Low Brass' is removed")) << lastQuestion()->message;
        EXPECT_EQ (namesOnDisk(), juce::StringArray ({ "Alto Flute", "Choir FX", "Zither" }));
        EXPECT_EQ (userTemplatesShown(), juce::StringArray ({ "Alto Flute", "Choir FX", "Zither" }));

        // An item for a template forgotten since, by any window, does nothing.
        dialogs->asked.clear();
        // Offset 1 in the snapshot still names "Low Brass", which is gone. No question is raised
        // and no stem is added.
        page->addStemMenuChosen (PresetPage::firstUserTemplateId + 1, shownWhenOpened);
        EXPECT_TRUE (dialogs->asked.empty());
        EXPECT_EQ (schema().stems.back().displayName, "Zither");
    }

    TEST_F (PresetStemListTest, DeletingSeveralNamesThemAndTakesThemOutOfEveryMix)
    {
        useStoredStems ({ "Bass", "Drums", "Keys" });
        auto withMix = schema();
        // Adds a submix to a copy of the schema and applies it, so the deletion below has a mix to
        // take the stems out of.
        const auto mixId = withMix.addSubmix ("Instrumental");
        page->applySchemaEdit (std::move (withMix));

        // Rows 0 and 1 are Bass and Drums. The question lists both names after the count.
        page->getStemList().selectRangeOfRows (0, 1);
        dialogs->confirmations = { true };
        page->deleteStem();
        EXPECT_EQ (lastQuestion()->title, "Delete 2 stems?  Bass, Drums");
        EXPECT_EQ (lastQuestion()->message, "Any track assigned to them becomes unassigned.");
        EXPECT_EQ (stemNames(), juce::StringArray ("Keys"));
        // After the deletion, the mix holds only the id of Keys, the one stem left.
        EXPECT_EQ (schema().findSubmix (mixId)->stems, juce::StringArray (schema().stems[0].id));

        dialogs->confirmations = { true };
        page->deleteAllStems();
        EXPECT_EQ (lastQuestion()->title, "Delete every stem?");
        EXPECT_TRUE (schema().stems.empty());
        // With no stem left to select, the name editor is disabled.
        EXPECT_FALSE (page->getNameEditor().isEnabled());
    }
}
