/*
 * Shows the preset library and carries out its actions. refreshLibrary copies the store's entries
 * into libraryEntries, reselects the row of appState.presetId and sets which buttons can act, and
 * most actions end by calling it. Questions and file choices go through appState.dialogs and
 * answer later in callbacks that hold a SafePointer and return at once if the page is gone. A
 * change of the session's preset sets appState.presetId, puts the preset into the session, then
 * refreshes the list and editors and calls broadcastChange. Loading or creating another preset
 * while the current one has unsaved edits first asks whether to discard them.
 */
#include "app/pages/preset/PresetPage.h"

#include "app/AppState.h"
#include "core/model/BuiltInPresets.h"
#include "core/model/OneLineText.h"
#include "core/model/OutputNaming.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/SaveTargets.h"
#include "ui/ScopedDialogOwner.h"
#include "core/model/PathGuards.h"

namespace korvid::ui
{
    namespace
    {
        // Extensions are matched whatever their letter case.
        constexpr const char* presetFilePattern = "*.json;*.JSON;*.Json";
        // Used to build the proposed export name, and as the ending added to a chosen export name
        // that does not end in ".korvid".
        constexpr const char* presetFileSuffix = ".korvid.json";
        // The length limit the export name is fitted to, together with the suffix.
        constexpr int maxExportNameLength = 200;
    }

    //==============================================================================
    int PresetPage::getNumRows()
    {
        return (int) libraryEntries.size();
    }

    void PresetPage::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        // Rows outside the copied entries are not painted.
        if (rowNumber < 0 || rowNumber >= (int) libraryEntries.size())
            return;

        const auto& entry = libraryEntries[(size_t) rowNumber];

        if (rowIsSelected)
            g.fillAll (colours::accent.withAlpha (0.25f));

        // The preset the session works on is drawn in the accent colour and the heading font.
        const bool current = entry.id == appState.presetId;
        g.setColour (current ? colours::accent : colours::textPrimary);
        g.setFont (current ? headingFont() : bodyFont());
        // A fixed 74-pixel column on the right holds the kind, and the name gets the rest less the
        // margins: width 300 gives the name 214 pixels and starts the kind at x 220.
        const int nameWidth = juce::jmax (0, width - 12 - 74);
        g.drawText (entry.name, 6, 0, nameWidth, height, juce::Justification::centredLeft, true);

        g.setColour (colours::textSecondary);
        g.setFont (tinyFont());
        g.drawText (entry.isBuiltIn ? juce::String ("built-in") : presetKindName (entry.kind),
                    6 + nameWidth, 0, 74, height, juce::Justification::centredRight, true);
    }

    // Reselecting the current preset returns early, which also covers refreshLibrary selecting the
    // current row again. With unsaved edits a question comes first, and Cancel calls
    // refreshLibrary, which moves the selection back to the current preset's row.
    void PresetPage::selectedRowsChanged (int)
    {
        const int row = libraryList.getSelectedRow (0);

        if (row < 0 || row >= (int) libraryEntries.size() || libraryEntries[(size_t) row].id == appState.presetId)
            return;

        if (! appState.isPresetModified())
        {
            loadSelectedPreset();
            return;
        }

        // The answer can arrive after the page is gone, so the callback checks this pointer before
        // touching the page.
        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Discard the changes to the current preset?",
                                   "The preset loaded in this session has unsaved edits. Loading another one discards them.",
                                   "OK", "Cancel", [safeThis] (bool ok)
        {
            if (safeThis == nullptr)
                return;

            if (ok)
                safeThis->loadSelectedPreset();
            else
                safeThis->refreshLibrary();
        });
    }

    //==============================================================================
    void PresetPage::refreshLibrary()
    {
        // Rescans first, so presets added or removed on disk appear. The rows index into the copy
        // kept in libraryEntries.
        auto& store = *appState.presetStore;
        store.rescan();
        libraryEntries = store.entries;

        libraryList.updateContent();
        int currentRow = -1;

        // When no entry has the current id, currentRow stays -1.
        for (size_t i = 0; i < libraryEntries.size(); ++i)
            if (libraryEntries[i].id == appState.presetId)
                currentRow = (int) i;

        // Without a current row nothing stays selected, so any row can be chosen again.
        if (currentRow >= 0)
            libraryList.selectRow (currentRow, true, true);
        else
            libraryList.deselectAllRows();

        libraryList.repaint();

        const auto* entry = store.findEntry (appState.presetId);
        // Saving is allowed for a preset the library does not hold, or holds as a non-built-in
        // one. Renaming and deleting need a stored entry that is not built in.
        saveButton.setEnabled (entry == nullptr || ! entry->isBuiltIn);
        renameButton.setEnabled (entry != nullptr && ! entry->isBuiltIn);
        deletePresetButton.setEnabled (entry != nullptr && ! entry->isBuiltIn);

        updateStatusLabel();
    }

    void PresetPage::loadSelectedPreset()
    {
        // Loads the selected row, not appState.presetId.
        const int row = libraryList.getSelectedRow (0);

        if (row < 0 || row >= (int) libraryEntries.size())
            return;

        auto loaded = appState.presetStore->loadPreset (libraryEntries[(size_t) row].id);

        if (! loaded.ok)
        {
            // A failed load leaves the session's preset and appState.presetId as they were.
            showWarning ("The preset could not be loaded", loaded.validation.toText());
            return;
        }

        const auto id = loaded.preset.id;   // copied: the preset is moved into the call
        setPresetAndReload (id, std::move (loaded.preset), true);
    }

    // The id is set before the preset enters the session, so the listeners reached by
    // broadcastChange and the refreshes that follow see both together.
    void PresetPage::setPresetAndReload (const juce::String& newPresetId, Preset preset, bool saveSettings)
    {
        appState.presetId = newPresetId;
        appState.session.setPreset (std::move (preset));

        if (saveSettings)
            appState.saveSettings();

        broadcastChange();
        refreshLibrary();
        refreshEditors();
    }

    // Returns true when the continuation ran at once because nothing was modified, and false when
    // the question was asked. After the question, the continuation runs only on OK and only if the
    // page still exists; Cancel does nothing.
    bool PresetPage::askToDiscardEdits (std::function<void()> continuation)
    {
        if (! appState.isPresetModified())
        {
            continuation();
            return true;
        }

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Discard the changes to the current preset?",
                                   "The preset loaded in this session has unsaved edits. Loading another one discards them.",
                                   "OK", "Cancel", [safeThis, continuation = std::move (continuation)] (bool ok)
        {
            if (ok && safeThis != nullptr)
                continuation();
        });

        return false;
    }

    // The callback is not called when the dialog is cancelled, when the page is gone, or when the
    // text is blank once trimmed. The name it gets is trimmed.
    void PresetPage::askForName (const juce::String& title, const juce::String& initialText,
                                 std::function<void (const juce::String&)> callback, const juce::String& prompt)
    {
        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->askForText (title, prompt, initialText,
                                      [safeThis, callback = std::move (callback)] (std::optional<juce::String> text)
        {
            if (safeThis == nullptr || ! text.has_value())
                return;

            const auto name = text->trim();

            if (name.isNotEmpty() && callback)
                callback (name);
        },
        { "OK", "Cancel", {} });
    }

    //==============================================================================
    void PresetPage::newPreset()
    {
        // Asks whether to discard unsaved edits before asking for the new preset's name.
        askToDiscardEdits ([this]
        {
            askForName ("New publisher preset", "New publisher", [this] (const juce::String& name) { createPresetNamed (name); },
                        "Name:");
        });
    }

    void PresetPage::createPresetNamed (const juce::String& name)
    {
        // An empty preset is duplicated under the given name as a publisher preset, and both
        // publisher fields take the same name.
        auto preset = makeEmptyPreset().duplicate (name, PresetKind::publisher);
        preset.schema.publisher = name;
        preset.metadata.publisher = name;

        juce::String error;

        // When the store refuses, the session and the current id are not touched.
        if (! appState.presetStore->savePreset (preset, error))
        {
            showWarning ("The preset was not created", error);
            return;
        }

        appState.presetId = preset.id;
        appState.session.setPreset (preset);
        refreshLibrary();
        refreshEditors();
        broadcastChange();
    }

    void PresetPage::duplicatePreset()
    {
        // The id is captured now, so the preset copied is the one current when the action began,
        // even if that changes while the dialogs are open.
        const auto id = appState.presetId;

        askToDiscardEdits ([this, id]
        {
            askForName ("Duplicate preset", appState.session.getPreset().name + " copy", [this, id] (const juce::String& name)
            {
                juce::String newId, error;

                // On success the store reports the copy's id in newId, and the copy becomes the
                // current preset.
                if (! appState.presetStore->duplicatePreset (id, name, newId, error))
                {
                    showWarning ("The preset was not duplicated", error);
                    return;
                }

                appState.presetId = newId;
                auto loaded = appState.presetStore->loadPreset (newId);

                if (loaded.ok)
                    appState.session.setPreset (std::move (loaded.preset));

                refreshLibrary();
                refreshEditors();
                broadcastChange();
            }, "Name:");
        });
    }

    // Renaming does not ask to discard edits, because only the stored name changes.
    void PresetPage::renamePreset()
    {
        const auto id = appState.presetId;

        const auto oldName = appState.session.getPreset().name;

        askForName ("Rename preset", oldName, [this, id, oldName] (const juce::String& name)
        {
            // A name that matches the old one once trimmed does nothing.
            if (name == oldName.trim())
                return;

            juce::String error;

            if (! appState.presetStore->renamePreset (id, name, error))
            {
                showWarning ("The preset was not renamed", error);
                return;
            }

            // Only the name: the session's other edits stay unsaved.
            auto preset = appState.session.getPreset();

            // The session may have moved to another preset while the dialog was open; only a
            // session still on the renamed id takes the new name.
            if (preset.id == id)
            {
                preset.name = name;
                appState.session.updatePreset (std::move (preset));
            }

            refreshLibrary();
            broadcastChange();
        }, "Name:");
    }

    void PresetPage::saveSelectedPreset()
    {
        // A copy is taken now, so the save stores the preset as it was when Save was pressed, even
        // if a confirmation question comes in between.
        const auto preset = appState.session.getPreset();

        // Built-in presets are not written; the session keeps its edits.
        if (preset.isBuiltIn)
        {
            showWarning ("Built-in presets are read only", "Use Duplicate or Save as to keep these changes.");
            return;
        }

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const auto save = [safeThis, preset]
        {
            if (safeThis == nullptr)
                return;

            auto& page = *safeThis;
            juce::String error;

            if (! page.appState.presetStore->savePreset (preset, error))
            {
                page.showWarning ("The preset was not saved", error);
                return;
            }

            // What was stored is the library preset this session now works on.
            if (preset.id.isNotEmpty() && page.appState.presetId != preset.id)
            {
                page.appState.presetId = preset.id;
                page.appState.saveSettings();
            }

            page.refreshLibrary();
            page.broadcastChange();
        };

        // No stored entry means nothing is replaced, and an id equal to appState.presetId means
        // the session's own library preset is overwritten. Both save without asking.
        const auto* entry = appState.presetStore->findEntry (preset.id);

        if (entry == nullptr || preset.id == appState.presetId)
        {
            save();
            return;
        }

        // The session's preset came from elsewhere (a project): replacing the library's
        // preset of that id is a decision, not a side effect.
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "Replace the stored preset?",
                                   "The library already holds '" + entry->name + "' under this preset's id. "
                                   "Saving replaces it with the preset of this session.",
                                   "Replace", "Cancel", [save] (bool ok)
        {
            if (ok)
                save();
        });
    }

    void PresetPage::savePresetAs()
    {
        askForName ("Save preset as", appState.session.getPreset().name + " copy", [this] (const juce::String& name)
        {
            const auto preset = appState.session.getPreset();
            juce::String newId, error;

            // The copy is stored under the new name and keeps the session preset's kind; the store
            // reports the copy's id in newId.
            if (! appState.presetStore->createPreset (preset, name, preset.kind, newId, error))
            {
                showWarning ("The preset was not saved", error);
                return;
            }

            appState.presetId = newId;
            auto loaded = appState.presetStore->loadPreset (newId);

            // The stored copy keeps the stem and mix ids, so assignments and cue exceptions hold.
            if (loaded.ok)
                appState.session.updatePreset (std::move (loaded.preset));

            // The new current id is written to the settings, so it is still current next time.
            appState.saveSettings();
            refreshLibrary();
            broadcastChange();
        }, "Name:");
    }

    void PresetPage::deletePreset()
    {
        const auto id = appState.presetId;
        const auto* entry = appState.presetStore->findEntry (id);

        if (entry == nullptr)
            return;

        // The position of the deleted preset. After deletion, the preset that takes that position
        // is loaded, or the last one when the deleted one was last: deleting row 4 of 5 leaves 4
        // entries, and jlimit(0, 3, 4) picks row 3.
        int rememberedRow = 0;

        for (size_t i = 0; i < libraryEntries.size(); ++i)
            if (libraryEntries[i].id == id)
                rememberedRow = (int) i;

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "Delete the preset '" + entry->name + "'?",
                                   "This moves the preset file to the trash. It cannot be undone from inside "
                                       + juce::String (AppState::applicationName) + ".",
                                   "OK", "Cancel", [safeThis, id, rememberedRow] (bool ok)
        {
            if (! ok || safeThis == nullptr)
                return;

            auto& page = *safeThis;
            auto& store = *page.appState.presetStore;
            juce::String error;

            if (! store.deletePreset (id, error))
            {
                page.showWarning ("The preset was not deleted", error);
                return;
            }

            store.rescan();

            // With an empty library no preset is current, and the session keeps the preset it
            // holds.
            if (store.entries.empty())
            {
                page.appState.presetId.clear();
            }
            else
            {
                const auto row = (size_t) juce::jlimit (0, (int) store.entries.size() - 1, rememberedRow);
                auto loaded = store.loadPreset (store.entries[row].id);

                if (loaded.ok)
                {
                    page.appState.presetId = loaded.preset.id;
                    page.appState.session.setPreset (std::move (loaded.preset));
                    page.appState.saveSettings();
                    page.broadcastChange();
                }
                else
                {
                    // If the neighbour cannot be loaded, no preset is current.
                    page.appState.presetId.clear();
                }
            }

            // Runs in every case after a deletion, so the list and the buttons show what the store
            // now holds.
            page.refreshLibrary();
            page.refreshEditors();
        });
    }

    void PresetPage::importPreset()
    {
        FileRequest request;
        request.title = "Import a preset";
        request.start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        // The chooser lists ".json" files in any of the letter cases given.
        request.pattern = presetFilePattern;

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->chooseFile (request, [safeThis] (juce::File file)
        {
            // A cancelled chooser gives an empty File.
            if (safeThis == nullptr || file == juce::File())
                return;

            juce::String newId, error;

            // Read back before the disk has taken it, the file would not hold what was exported.
            if (safeThis->appState.documentSaves.isSaving (file))
            {
                safeThis->showWarning ("The preset was not imported",
                                       "The preset is still being saved to '" + shownOnOneLine (file.getFileName())
                                           + "'; import it once that save has ended.");
                return;
            }

            if (! safeThis->appState.presetStore->importPreset (file, newId, error))
            {
                safeThis->showWarning ("The preset was not imported", error);
                return;
            }

            // Importing only adds to the library; the session's preset and the current id stay as
            // they are.
            safeThis->refreshLibrary();
        });
    }

    void PresetPage::exportPreset()
    {
        // Only a preset the library holds can be exported, because the export document is built
        // from the store by id.
        const auto id = appState.presetId;

        if (appState.presetStore->findEntry (id) == nullptr)
        {
            showWarning ("Nothing to export", "Save this preset to the library first.");
            return;
        }

        // The name may hold "/" or "..": the proposal stays a plain name in the documents folder.
        const auto fileName = sanitiseFileNameToFit (appState.session.getPreset().name, "-", "Preset",
                                                     maxExportNameLength, presetFileSuffix)
                            + presetFileSuffix;

        FileRequest request;
        request.saving = true;
        request.title = "Export the preset";
        // The proposal is a plain file name inside the documents folder.
        request.start = fileInFolder (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), fileName);
        request.pattern = presetFilePattern;
        request.subject = "preset " + id;

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->chooseFile (request, [safeThis, id] (juce::File chosen)
        {
            if (safeThis == nullptr || chosen == juce::File())
                return;

            // A name typed without the ending would be written where the import chooser,
            // which lists ".json" files, never shows it.
            const auto target = fileWithEnding (chosen, ".json", chosen.getFileName().endsWithIgnoreCase (".korvid")
                                                                     ? juce::String (".json")
                                                                     : juce::String (presetFileSuffix));

            // Both the chosen file and the one with its ending added are passed on. The write
            // happens only through this callback, and only if the page still exists.
            confirmUnseenTarget (*safeThis->appState.dialogs, chosen, target, "Replace the existing preset file?",
                                 [safeThis, id] (const juce::File& file)
            {
                if (safeThis != nullptr)
                    safeThis->saveExport (id, file);
            });
        });
    }

    void PresetPage::saveExport (const juce::String& id, const juce::File& target)
    {
        // Holds its own SafePointer, because it may run from the save's completion long after this
        // call has returned.
        const auto refuse = [safeThis = juce::Component::SafePointer<PresetPage> (this)] (const juce::String& error)
        {
            if (safeThis != nullptr)
                safeThis->showWarning ("The preset was not exported", error);
        };

        juce::String document, error;

        // If the document cannot be built, nothing is written and the warning is shown at once.
        if (! appState.presetStore->makeExportDocument (id, target, document, error))
            return refuse (error);

        // Written on a worker: the export may go to a share that takes its time.
        appState.documentSaves.save ({ target, document, LineEnds::lineFeed, "the preset" },
                                     [refuse] (bool ok, const juce::String& writeError)
        {
            if (! ok)
                refuse (writeError);
        });
    }

    // Only the built-in presets are rewritten; the question text says that presets the user
    // created are not touched.
    void PresetPage::restoreDefaults()
    {
        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Restore the built-in presets?",
                                   "The presets that ship with " + juce::String (AppState::applicationName)
                                       + " are rewritten. Presets you created are not touched.",
                                   "OK", "Cancel", [safeThis] (bool ok)
        {
            if (! ok || safeThis == nullptr)
                return;

            juce::String error;

            if (! safeThis->appState.presetStore->restoreBuiltInPresets (error))
                safeThis->showWarning ("The defaults were not restored", error);

            // Runs after a failure too, so the list shows whatever the store holds afterwards.
            safeThis->refreshLibrary();
        });
    }
}
