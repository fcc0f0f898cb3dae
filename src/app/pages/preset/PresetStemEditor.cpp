/*
 * Edits one stem of the current preset through a set of text fields, a priority slider and a
 * colour button. loadStemEditor fills the fields from the selected stem. Typing marks an edit
 * pending and restarts a debounce timer, and commitStemEditor runs when the timer fires or a field
 * is confirmed. The commit works on a copy of the preset and writes it back only if some value
 * really differs. The applyingEdit flag is held while fields are filled, so that filling them
 * never counts as an edit and never commits one.
 */
#include "app/pages/preset/PresetPage.h"

#include "app/AppState.h"
#include "app/pages/preset/PresetRuleEdits.h"
#include "core/model/KeywordRuleText.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"

namespace korvid::ui
{
    void PresetPage::loadStemEditor()
    {
        // While this is set, stemTextChanged and commitStemEditor return at once, so filling the
        // fields below starts no timer and writes nothing.
        const juce::ScopedValueSetter<bool> filling (applyingEdit, true);
        const auto& preset = appState.session.getPreset();
        const auto* stem = selectedStem();

        // Every editing control follows whether a stem is selected, so with no selection none of
        // them can be used.
        setAllEnabled ({ &nameEditor, &shortCodeEditor, &tokenEditor, &prioritySlider, &colourButton, &rulesEditor,
                         &exclusionsEditor, &duplicateStemButton, &deleteStemButton, &upButton, &downButton },
                       stem != nullptr);

        // An edit still waiting belongs to the stem and preset it was typed for, never to the next.
        if (stem == nullptr || stem->id != selectedStemId || preset.id != editorPresetId)
        {
            stopTimer();
            stemEditPending = false;
        }

        editorPresetId = preset.id;
        // The slider is about to be loaded from the stem, so its value is not yet the user's
        // choice; commitStemEditor reads the slider only once this flag is true.
        priorityMoved = false;

        // With no stem, the id and the remembered loaded texts are cleared as well as the fields,
        // so a later commit finds no stem and a later diff starts from empty.
        if (stem == nullptr)
        {
            selectedStemId.clear();

            for (auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor, &rulesEditor, &exclusionsEditor })
                editor->setText ({}, false);

            loadedRulesText.clear();
            loadedExclusionsText.clear();
            return;
        }

        selectedStemId = stem->id;
        nameEditor.setText (stem->displayName, false);
        shortCodeEditor.setText (stem->shortCode, false);
        tokenEditor.setText (stem->fileNameToken, false);
        prioritySlider.setValue (stem->priority, juce::dontSendNotification);

        const juce::Colour colour (stem->colour);
        colourButton.setColour (juce::TextButton::buttonColourId, colour);
        colourButton.setColour (juce::TextButton::textColourOffId, textColourOn (colour));

        // The formatted texts are kept as well as shown, so a commit can tell which parts of the
        // text were changed by the user.
        loadedRulesText = formatRuleList (stem->rules);
        loadedExclusionsText = formatExclusionText (stem->excludeKeywords);
        rulesEditor.setText (loadedRulesText, false);
        exclusionsEditor.setText (loadedExclusionsText, false);
    }

    void PresetPage::commitStemEditor()
    {
        // Also returns while changeListenerCallback updates the preset, so a colour change cannot
        // commit half-typed fields.
        if (applyingEdit)
            return;

        stemEditPending = false;

        // A copy of the preset, so nothing changes in the session unless updatePreset is reached.
        auto preset = appState.session.getPreset();

        // Fields filled from a preset that has been replaced since write nothing.
        if (preset.id != editorPresetId)
            return;

        auto* stem = preset.schema.findStem (selectedStemId);

        if (stem == nullptr)
            return;

        const auto rulesText = rulesEditor.getText();
        const auto exclusionsText = exclusionsEditor.getText();
        const auto name = nameEditor.getText().trim();
        const auto code = shortCodeEditor.getText().trim();
        const auto token = tokenEditor.getText().trim();
        // An untouched slider keeps the stored priority, whatever value the slider shows.
        const int priority = priorityMoved ? (int) prioritySlider.getValue() : stem->priority;
        // Rules and exclusions are rebuilt from the stem's current values, the text they were
        // loaded as, and the text now in the editor.
        auto rules = rulesFromEditedText (stem->rules, loadedRulesText, rulesText);
        auto exclusions = exclusionsFromEditedText (stem->excludeKeywords, loadedExclusionsText, exclusionsText);

        // Nothing changed means no updatePreset, no repaint and no status update.
        if (name == stem->displayName && code == stem->shortCode && token == stem->fileNameToken
            && priority == stem->priority && rules == stem->rules && exclusions == stem->excludeKeywords)
            return;

        stem->displayName = name;
        stem->shortCode = code;
        stem->fileNameToken = token;
        stem->priority = priority;
        stem->rules = std::move (rules);
        stem->excludeKeywords = exclusions;

        // What was written is now what the fields stand for.
        loadedRulesText = rulesText;
        loadedExclusionsText = exclusionsText;

        appState.session.updatePreset (std::move (preset));
        stemList->repaint();
        updateStatusLabel();
    }

    void PresetPage::timerCallback()
    {
        stopTimer();

        if (stemEditPending)
            commitStemEditor();
    }

    void PresetPage::stemTextChanged()
    {
        if (applyingEdit)
            return;

        stemEditPending = true;
        // Restarting the timer on each keystroke means the commit happens debounceMs after the
        // last change, not the first.
        startTimer (debounceMs);
    }

    void PresetPage::stemFieldConfirmed()
    {
        // The timer is stopped first so it cannot fire a second commit after this one.
        stopTimer();
        commitStemEditor();
        // Taking focus away ends editing, so the next keystroke does not land in the field just
        // confirmed.
        juce::Component::unfocusAllComponents();
    }
}
