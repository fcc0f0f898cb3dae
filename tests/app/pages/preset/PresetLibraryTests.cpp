/*
 * Tests the preset page's library list and its commands (choosing a row, New, Duplicate, Save,
 * Save As, Rename, Delete, Import, Export and Restore) through the page object and the fixture's
 * scripted dialogs. Each test stores presets with fixture helpers, edits or replaces the session's
 * preset, calls a page command, and then checks the session, the preset store, the settings and
 * the recorded questions. The dialogs answer from queues of confirmations, texts and files; with
 * no confirmation queued, the question counts as cancelled. Commands that would discard unsaved
 * edits must ask with the discard title before they do anything else.
 */
#include "app/pages/preset/PresetPageTestSupport.h"

#include "core/render/RenderPlanning.h"
#include "core/storage/PresetDocument.h"

namespace korvid::ui::presettest
{
    namespace
    {
        // Title the page uses whenever a command would throw away unsaved session edits; the tests
        // compare recorded question titles against it.
        const juce::String discardTitle ("Discard the changes to the current preset?");
        // Id of a built-in preset in the store; the tests use it as the other row to switch to and
        // as a read-only preset.
        const juce::String hybridId ("builtin-hybrid-orchestra-example");
    }

    // Fixture adding library helpers on top of PresetPageTest's page, shared state and scripted
    // dialogs.
    class PresetLibraryTest : public PresetPageTest
    {
    protected:
        // Finds the row of a preset id by a linear scan of the page's current library entries, so
        // it reflects the last refreshLibrary; it gives -1 when the id is not listed.
        int rowOf (const juce::String& id) const
        {
            const auto& entries = page->getLibraryEntries();

            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].id == id)
                    return (int) i;

            return -1;
        }

        /** An unsaved edit of the session's preset. */
        void editSessionPreset()
        {
            // Copies the session's preset and renames its first stem, so the preset needs at least
            // one stem. Going through updatePreset is what makes the page show unsavedText, as the
            // first test checks.
            auto edited = preset();
            edited.schema.stems[0].displayName = "Edited";
            state->session.updatePreset (edited);
        }

        // Creates an empty publisher preset in the store without making it current. EXPECT_TRUE
        // reports the store's error but does not stop the test, so on failure the returned id may
        // be empty. The refresh makes the new row visible to rowOf.
        juce::String storeUserPreset (const juce::String& name)
        {
            juce::String id, error;
            EXPECT_TRUE (state->presetStore->createPreset (makeEmptyPreset(), name, PresetKind::publisher, id, error)) << error;
            page->refreshLibrary();
            return id;
        }
    };

    // With unsaved edits, choosing another row asks first. A cancel puts the selection back on the
    // current row; OK loads the row's preset, remembers its id in the settings and clears the
    // unsaved label.
    TEST_F (PresetLibraryTest, ChoosingAnotherRowWithEditsAsksAndCancelPutsTheSelectionBack)
    {
        const auto mine = useStoredStems ({ "Bass", "Drums" });
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());
        editSessionPreset();
        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);

        // Cancel: the preset and the selection stay.
        page->getLibraryList().selectRow (rowOf (hybridId));
        // ASSERT rather than EXPECT, because the next lines dereference the question.
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, discardTitle);
        EXPECT_EQ (lastQuestion()->icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (state->presetId, mine.id);
        EXPECT_EQ (schema().stems[0].displayName, "Edited");
        EXPECT_EQ (page->getLibraryList().getSelectedRow(), rowOf (mine.id));

        // OK: the row's preset is loaded and remembered.
        dialogs->confirmations = { true };
        page->getLibraryList().selectRow (rowOf (hybridId));
        EXPECT_EQ (state->presetId, hybridId);
        EXPECT_EQ (preset().id, hybridId);
        EXPECT_EQ (state->settings->getValue ("presetId"), hybridId);
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());
        // The loaded row is built-in, so Save, Rename and Delete are all disabled.
        EXPECT_FALSE (page->getSaveButton().isEnabled());
        EXPECT_FALSE (page->getRenameButton().isEnabled());
        EXPECT_FALSE (page->getDeletePresetButton().isEnabled());

        // The current row again, and any row without edits: no question.
        const auto asked = dialogs->asked.size();
        page->getLibraryList().selectRow (rowOf (hybridId));
        page->getLibraryList().selectRow (rowOf (mine.id));
        EXPECT_EQ (dialogs->asked.size(), asked);
        EXPECT_EQ (state->presetId, mine.id);
        EXPECT_TRUE (page->getRenameButton().isEnabled());
    }

    // Without a current id the session counts as modified, and a cancel leaves no row selected
    // instead of restoring one.
    TEST_F (PresetLibraryTest, CancelWithoutACurrentRowLeavesNoRowSelected)
    {
        useStoredStems ({ "Bass" });
        state->presetId.clear();   // as after opening a project
        page->refreshLibrary();
        EXPECT_EQ (page->getLibraryList().getNumSelectedRows(), 0);

        page->getLibraryList().selectRow (rowOf (hybridId));
        EXPECT_EQ (lastQuestion()->title, discardTitle);
        // Nothing is selected after the cancel, so the same row is not already chosen and clicking
        // it is a change again.
        EXPECT_EQ (page->getLibraryList().getNumSelectedRows(), 0);

        // So a second click on the same row asks again.
        page->getLibraryList().selectRow (rowOf (hybridId));
        EXPECT_EQ (questionsTitled (discardTitle), 2);
    }

    // New and Duplicate both ask the discard question first; a cancel ends the command before any
    // name prompt.
    TEST_F (PresetLibraryTest, NewAndDuplicateAskBeforeDiscardingEdits)
    {
        const auto mine = useStoredStems ({ "Bass" });
        editSessionPreset();

        // Cancel on the question: no name is asked for, nothing changes.
        page->newPreset();
        // Only the discard question was recorded, which shows the name prompt was never reached.
        EXPECT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (lastQuestion()->title, discardTitle);
        page->duplicatePreset();
        EXPECT_EQ (dialogs->asked.size(), 2u);
        EXPECT_EQ (state->presetId, mine.id);
        EXPECT_EQ (schema().stems[0].displayName, "Edited");

        // OK, then a name: a new publisher preset named after it, current.
        dialogs->confirmations = { true };
        // Surrounding spaces are trimmed, giving the name "Fresh".
        dialogs->texts = { juce::String ("  Fresh  ") };
        page->newPreset();
        // Index 3 counts two cancelled discard questions, the confirmed one and then this name
        // prompt.
        EXPECT_EQ (dialogs->asked[3].title, "New publisher preset");
        EXPECT_EQ (dialogs->asked[3].initialText, "New publisher");
        EXPECT_EQ (dialogs->asked[3].message, "Name:");
        EXPECT_EQ (preset().name, "Fresh");
        // A new preset takes its name as the publisher in both the schema and the metadata, and it
        // starts with no stems.
        EXPECT_EQ (schema().publisher, "Fresh");
        EXPECT_EQ (preset().metadata.publisher, "Fresh");
        EXPECT_EQ (state->presetId, preset().id);
        EXPECT_NE (state->presetStore->findEntry (preset().id), nullptr);
        EXPECT_TRUE (schema().stems.empty());

        // Without edits Duplicate asks only for the name; blank names do nothing.
        const auto asked = dialogs->asked.size();
        // A name that is blank after trimming creates nothing. Because the current preset has no
        // edits, only the name prompt is recorded.
        dialogs->texts = { juce::String ("   ") };
        page->duplicatePreset();
        EXPECT_EQ (dialogs->asked.size(), asked + 1);
        // Duplicate suggests the current name followed by " copy".
        EXPECT_EQ (lastQuestion()->initialText, "Fresh copy");
        EXPECT_EQ (preset().name, "Fresh");

        dialogs->texts = { juce::String ("Fresh 2") };
        page->duplicatePreset();
        EXPECT_EQ (preset().name, "Fresh 2");
        EXPECT_EQ (state->presetId, preset().id);
    }

    // Save clears the unsaved label. Save As gives the session a new current id while keeping
    // track assignments, their sources and the cue's submix exception.
    TEST_F (PresetLibraryTest, SaveClearsTheLabelAndSaveAsKeepsAssignmentsAndCueExceptions)
    {
        useStoredStems ({ "Bass", "Drums" });
        importTakes ("Cue", { "bass one.wav", "drums one.wav", "other.wav" });
        auto schemaWithMix = schema();
        const auto mixId = schemaWithMix.addSubmix ("Instrumental");
        // The submix is added through the page, so it counts as an edit and the later Save writes
        // it.
        page->applySchemaEdit (std::move (schemaWithMix));

        const auto bassId = stemIdNamed ("Bass"), drumsId = stemIdNamed ("Drums");
        // The true flag locks "bass one.wav" to Drums, and false assigns "other.wav" manually to
        // Bass; the checks after Save As read both back.
        state->session.assignTracks ({ trackIdOf ("bass one.wav") }, drumsId, true);
        state->session.assignTracks ({ trackIdOf ("other.wav") }, bassId, false);
        const auto cueId = trackNamed ("other.wav")->cueId;
        // A cue-level submix exception set before saving, so Save As has to carry it over to the
        // new preset.
        state->session.setSubmixOverride (cueId, *schema().findSubmix (mixId), bassId, false);

        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);
        page->saveSelectedPreset();
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());
        // The stored file now holds the submix, which proves Save wrote the session's edits.
        EXPECT_EQ (state->presetStore->loadPreset (state->presetId).preset.schema.submixes.size(), 1u);

        dialogs->texts = { juce::String ("Copy of mine") };
        const auto oldId = state->presetId;
        page->savePresetAs();
        EXPECT_EQ (dialogs->asked.back().title, "Save preset as");
        EXPECT_NE (state->presetId, oldId);
        EXPECT_EQ (preset().id, state->presetId);
        EXPECT_EQ (preset().name, "Copy of mine");
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());

        // A new preset id must not reset assignments: each track keeps its stem and its source
        // kind.
        const auto* locked = trackNamed ("bass one.wav");
        EXPECT_EQ (locked->stemId, drumsId);
        EXPECT_EQ (locked->source, AssignmentSource::locked);
        const auto* manual = trackNamed ("other.wav");
        EXPECT_EQ (manual->stemId, bassId);
        EXPECT_EQ (manual->source, AssignmentSource::manual);

        const auto* cue = state->session.findCue (cueId);
        ASSERT_NE (cue, nullptr);
        EXPECT_EQ (cue->stemsForSubmix (*schema().findSubmix (mixId)), juce::StringArray (drumsId));

        // The render plan must report no stem that is "not in the schema", which would show that
        // assignments or exceptions still point at ids the saved copy lacks.
        const auto plan = buildRenderRequests (preset(), state->session.getTracks(), state->session.getCues(), root, true);
        for (const auto& error : plan.issues.errors)
            EXPECT_FALSE (error.contains ("not in the schema")) << error;
    }

    // Deleting loads the preset that takes the deleted row, or the new last row when the last one
    // went. When no preset is left, nothing is current and the session keeps its preset as
    // unsaved.
    TEST_F (PresetLibraryTest, DeletingLoadsTheNeighbourOrLeavesTheSessionsPresetWhenNoneIsLeft)
    {
        // The names are chosen so that "Zzz last" is expected at the end of the list, as the
        // checks on the snapshot below rely on.
        useStoredStems ({ "Bass" }, "Aaa first");
        const auto middle = storeUserPreset ("Fff middle");
        const auto last = storeUserPreset ("Zzz last");
        // Snapshot taken before any delete; its second-to-last entry is the one that becomes last.
        const auto entries = page->getLibraryEntries();

        // The last row: the one that is last afterwards is loaded.
        state->presetId = last;
        // setPreset loads the preset without marking it edited, so the delete asks only its own
        // confirmation and no discard question.
        state->session.setPreset (state->presetStore->loadPreset (last).preset);
        page->refreshLibrary();
        dialogs->confirmations = { true };
        page->deletePreset();
        EXPECT_EQ (lastQuestion()->title, "Delete the preset 'Zzz last'?");
        EXPECT_EQ (lastQuestion()->message, "This moves the preset file to the trash. It cannot be undone from inside Velvane.");
        EXPECT_EQ (state->presetId, entries[entries.size() - 2].id);
        EXPECT_EQ (preset().id, state->presetId);

        // A middle row: the preset that moved into its row.
        state->presetId = middle;
        state->session.setPreset (state->presetStore->loadPreset (middle).preset);
        page->refreshLibrary();
        const int middleRow = rowOf (middle);
        dialogs->confirmations = { true };
        page->deletePreset();
        // The list is refreshed after the delete, so the deleted row's index now holds the preset
        // that followed it.
        EXPECT_EQ (state->presetId, page->getLibraryEntries()[(size_t) middleRow].id);

        // The only preset left: nothing is current, the session keeps its preset.
        for (const auto& entry : page->getLibraryEntries())
            if (entry.isBuiltIn)
                entry.file.deleteFile();
        page->refreshLibrary();
        ASSERT_EQ (page->getLibraryEntries().size(), 1u);
        const auto onlyId = page->getLibraryEntries()[0].id;
        state->presetId = onlyId;
        state->session.setPreset (state->presetStore->loadPreset (onlyId).preset);
        page->refreshLibrary();
        dialogs->confirmations = { true };
        page->deletePreset();
        // With no neighbour to load, the current id is cleared while the session still holds the
        // deleted preset, which is therefore shown as unsaved.
        EXPECT_TRUE (state->presetId.isEmpty());
        EXPECT_EQ (preset().id, onlyId);
        EXPECT_TRUE (page->getLibraryEntries().empty());
        EXPECT_EQ (page->getLibraryList().getNumSelectedRows(), 0);
        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);
    }

    // Export writes the stored version of the current preset and suggests a safe file name in the
    // documents folder. Import of a clashing id adds a renamed copy and leaves the current preset
    // alone.
    TEST_F (PresetLibraryTest, ImportKeepsAClashingIdApartAndExportWritesTheStoredPreset)
    {
        const auto mine = useStoredStems ({ "Bass" }, "Film/TV");
        editSessionPreset();

        // The upper-case ending is deliberate: the import chooser's pattern must still accept it
        // later.
        const auto exported = root.getChildFile ("out").getChildFile ("X.JSON");
        dialogs->files = { exported };
        page->exportPreset();
        ASSERT_TRUE (savesEnded());
        const auto& request = lastQuestion()->fileRequest;
        EXPECT_TRUE (request.saving);
        EXPECT_EQ (request.title, "Export the preset");
        // The suggested name is the preset name with '/' replaced by '-' and the ".korvid.json"
        // ending added.
        EXPECT_EQ (request.start.getFileName(), "Film-TV.korvid.json");
        EXPECT_EQ (request.start.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

        const auto written = loadPresetFile (exported);
        ASSERT_TRUE (written.ok) << written.validation.toText();
        // The session's edit renamed this stem, so finding "Bass" shows the export read the store
        // and not the session.
        EXPECT_EQ (written.preset.schema.stems[0].displayName, "Bass");   // the stored preset, not the edit

        // A name that climbs out of the folder stays a plain name in it.
        auto climbing = preset();
        // A name with a parent-folder step must neither move the suggestion out of the documents
        // folder nor leave a file name that starts with a dot.
        climbing.name = "../x";
        state->session.updatePreset (climbing);
        page->exportPreset();
        const auto start = lastQuestion()->fileRequest.start;
        EXPECT_EQ (start.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        EXPECT_FALSE (start.getFileName().startsWith ("."));

        // Import offers upper-case names and adds a copy beside the clashing id.
        const auto count = page->getLibraryEntries().size();
        // The exported file carries mine's id, so importing it clashes with the stored preset.
        dialogs->files = { exported };
        page->importPreset();
        // The chooser's pattern must match the upper-case ".JSON" file.
        EXPECT_TRUE (juce::WildcardFileFilter (lastQuestion()->fileRequest.pattern, {}, {}).isFileSuitable (exported));
        EXPECT_EQ (page->getLibraryEntries().size(), count + 1);
        // Import adds a listed copy named with " (imported)" but does not change which preset is
        // current.
        EXPECT_EQ (state->presetId, mine.id);
        bool copyListed = false;
        for (const auto& entry : page->getLibraryEntries())
            copyListed = copyListed || entry.name == "Film/TV (imported)";
        EXPECT_TRUE (copyListed);

        // Without a current library preset there is nothing to export.
        state->presetId.clear();
        page->exportPreset();
        EXPECT_EQ (lastQuestion()->title, "Nothing to export");
    }

    // Export completes a typed name without the ending: a bare name gets ".korvid.json", ".korvid"
    // is completed, and a name already ending in ".JSON" is kept. When the completed name hits an
    // existing file, a replace question decides whether anything is written.
    TEST_F (PresetLibraryTest, AnExportedNameWithoutItsEndingGetsOneTheImportChooserLists)
    {
        useStoredStems ({ "Bass" }, "Film");
        const auto out = root.getChildFile ("out");
        ASSERT_TRUE (out.createDirectory());
        ASSERT_TRUE (out.getChildFile ("Taken.korvid.json").replaceWithText ("{}"));

        struct Case
        {
            const char* typed;
            std::optional<bool> replaceAnswer;   // asked only when the ending led to an existing file
            const char* written;                 // empty: nothing is written
        };

        // The last two cases share the name "Taken": a no keeps the existing "{}" file and a yes
        // overwrites it.
        const Case cases[] = {
            { "Delivery", {}, "Delivery.korvid.json" },
            { "Delivery.korvid", {}, "Delivery.korvid.json" },
            { "Plain.JSON", {}, "Plain.JSON" },
            { "Taken", false, "" },
            { "Taken", true, "Taken.korvid.json" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            // Each case starts from a folder that holds only the Taken file, rewritten as "{}"
            // because the yes case overwrites it.
            for (const auto& f : out.findChildFiles (juce::File::findFiles, false, "*"))
                if (f.getFileName() != "Taken.korvid.json")
                    f.deleteFile();

            ASSERT_TRUE (out.getChildFile ("Taken.korvid.json").replaceWithText ("{}"));
            dialogs->asked.clear();
            dialogs->files = { out.getChildFile (c.typed) };

            if (c.replaceAnswer)
                dialogs->confirmations = { *c.replaceAnswer };

            page->exportPreset();
            ASSERT_TRUE (savesEnded());

            // Expects one recorded request for the save chooser, plus the replace question only in
            // the cases that set an answer.
            EXPECT_EQ (dialogs->asked.size(), c.replaceAnswer ? 2u : 1u);
            // The typed name may exist as a file only when it is also the expected written name,
            // as with "Plain.JSON".
            EXPECT_FALSE (out.getChildFile (c.typed).existsAsFile() && juce::String (c.written) != c.typed)
                << "the typed name is not written as it is";

            if (juce::String (c.written).isEmpty())
            {
                EXPECT_EQ (out.getChildFile ("Taken.korvid.json").loadFileAsString(), "{}") << "the existing file is kept";
                continue;
            }

            const auto written = loadPresetFile (out.getChildFile (c.written));
            ASSERT_TRUE (written.ok) << written.validation.toText();
            EXPECT_EQ (written.preset.name, "Film");
            // Each written file is checked against the pattern of the first recorded request, the
            // save chooser's, which the message expects the import chooser to share.
            EXPECT_TRUE (juce::WildcardFileFilter (dialogs->asked[0].fileRequest.pattern, {}, {})
                             .isFileSuitable (out.getChildFile (c.written))) << "the import chooser lists it";
        }
    }

    // When the session's preset came from a project, Save targets the stored preset with the same
    // id and asks before replacing it. On OK it writes the preset, makes it current and selects
    // its row.
    TEST_F (PresetLibraryTest, SaveWithoutACurrentPresetAsksBeforeReplacingAndThenMakesItCurrent)
    {
        const auto mine = useStoredStems ({ "Bass" });
        editSessionPreset();
        state->presetId.clear();   // the session's preset came from a project
        page->refreshLibrary();
        // Save stays enabled without a current id, while Rename needs one.
        EXPECT_TRUE (page->getSaveButton().isEnabled());
        EXPECT_FALSE (page->getRenameButton().isEnabled());

        page->saveSelectedPreset();
        EXPECT_EQ (lastQuestion()->title, "Replace the stored preset?");
        // The cancelled question left the stored preset unchanged and the current id still empty.
        EXPECT_EQ (state->presetStore->loadPreset (mine.id).preset.schema.stems[0].displayName, "Bass");
        EXPECT_TRUE (state->presetId.isEmpty());

        dialogs->confirmations = { true };
        page->saveSelectedPreset();
        EXPECT_EQ (state->presetStore->loadPreset (mine.id).preset.schema.stems[0].displayName, "Edited");
        EXPECT_EQ (state->presetId, mine.id);
        EXPECT_TRUE (page->getStatusLabel().getText().isEmpty());
        EXPECT_EQ (page->getLibraryList().getSelectedRow(), rowOf (mine.id));
    }

    // Rename changes only the name in the store and the session and leaves other edits unsaved. A
    // name that is unchanged after trimming does nothing beyond its prompt.
    TEST_F (PresetLibraryTest, RenamingKeepsTheSessionsOtherEditsAndAnUnchangedNameDoesNothing)
    {
        const auto mine = useStoredStems ({ "Bass" }, "Mine");
        editSessionPreset();

        dialogs->texts = { juce::String (" Mine ") };
        page->renamePreset();
        // " Mine " trims to the existing name, so the entry keeps it and only the name prompt was
        // recorded.
        EXPECT_EQ (state->presetStore->findEntry (mine.id)->name, "Mine");
        EXPECT_EQ (dialogs->asked.size(), 1u);

        dialogs->texts = { juce::String ("Ours") };
        page->renamePreset();
        EXPECT_EQ (state->presetStore->findEntry (mine.id)->name, "Ours");
        EXPECT_EQ (preset().name, "Ours");
        EXPECT_EQ (schema().stems[0].displayName, "Edited");   // still unsaved
        // The store still holds the old stem name, so Rename wrote only the name and not the
        // pending edit.
        EXPECT_EQ (state->presetStore->loadPreset (mine.id).preset.schema.stems[0].displayName, "Bass");
        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);
    }

    // A stem with 2001 rules, more than a preset document can hold, stays in the session, but Save
    // is refused with a message and the stored preset keeps its single rule.
    TEST_F (PresetLibraryTest, MoreRulesThanADocumentHoldsStayInTheSessionButAreNotSaved)
    {
        const auto mine = useStoredStems ({ "Bass" });
        juce::StringArray words;
        for (int i = 0; i < 2001; ++i)
            words.add ("w" + juce::String (i));

        // Passing false sends no change notice, so the explicit commit below performs the write.
        page->getRulesEditor().setText (words.joinIntoString (", "), false);
        page->commitStemEditor();
        EXPECT_EQ (schema().stems[0].rules.size(), 2001u);

        page->saveSelectedPreset();
        EXPECT_EQ (lastQuestion()->title, "The preset was not saved");
        EXPECT_FALSE (lastQuestion()->message.isEmpty());
        EXPECT_EQ (state->presetStore->loadPreset (mine.id).preset.schema.stems[0].rules.size(), 1u);
        EXPECT_EQ (schema().stems[0].rules.size(), 2001u);
    }

    // Refused commands show a sentence from the store and leave the session's preset and id as
    // they were.
    TEST_F (PresetLibraryTest, RefusalsShowTheStoresSentenceAndChangeNothing)
    {
        // A built-in current: read only.
        state->presetId = hybridId;
        state->session.setPreset (state->presetStore->loadPreset (hybridId).preset);
        page->refreshLibrary();
        // The current preset is built-in, so Save is refused as read only.
        page->saveSelectedPreset();
        EXPECT_EQ (lastQuestion()->title, "Built-in presets are read only");

        // No current id: Duplicate fails with the store's findings.
        state->presetId.clear();
        dialogs->texts = { juce::String ("Copy") };
        page->duplicatePreset();   // modified without a current preset: asked first, cancelled
        dialogs->confirmations = { true };
        dialogs->texts = { juce::String ("Copy") };
        page->duplicatePreset();
        EXPECT_EQ (lastQuestion()->title, "The preset was not duplicated");
        // The message carries the store's findings, which begin with its "ERROR   " prefix.
        EXPECT_TRUE (lastQuestion()->message.startsWith ("ERROR   "));
        EXPECT_EQ (preset().id, hybridId);
        EXPECT_TRUE (state->presetId.isEmpty());

        // Restore rewrites the built-ins and leaves the session alone.
        dialogs->confirmations = { true };
        // Restore asks first, then rewrites the built-in presets while the session's preset id
        // stays the same.
        page->restoreDefaults();
        EXPECT_EQ (dialogs->asked.back().title, "Restore the built-in presets?");
        EXPECT_EQ (preset().id, hybridId);
    }
}
