/*
 * Builds and runs the preset editing page. A left column holds the project metadata fields, the
 * numbering and plural options and the preset library. The right side holds the stem list with its
 * submix columns, the audition strip, and a column of fields for the selected stem. Controls are
 * built before callbacks are wired and before the page registers as a session listener, because
 * both reach the stem list and its model. Edits copy the session's preset, change the copy and
 * hand it back through updatePreset. presetChanged then uses applyingEdit, the stored preset ids
 * and field focus to choose between reloading fields and only repainting. resized stores
 * separatorY, the divider and panelBoxes for paint, and BlockTraverser keeps Tab inside the
 * project or the stem field group.
 */
#include "app/pages/preset/PresetPage.h"

#include "app/AppState.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"
#include "ui/TextFit.h"

#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Tooltip for the rules editor, handed over through setUpRuleEditor; each example line
        // pairs a rule with its meaning, and the spacing lines up the explanations in a column.
        const juce::String rulesTooltip (
            "Rules separated by commas; a new line works too.\n"
            "  boom, riser           two whole-word rules\n"
            "  sound design          a space inside a rule means a phrase\n"
            "  riser @50             rule priority\n"
            "  waterphone !choir     does not fire when 'choir' is present\n"
            "  brass !low !soft      one '!' per exclusion\n"
            "  ~piano                the whole file name must be exactly this\n"
            "  ?strings              approximate (only when fuzzy matching is on)");

        // Tooltip for pluralToggle, set in buildControls.
        const juce::String pluralTooltip (
            "Treat singular and plural as the same word, so a keyword written \"guitar\" also finds Guitars.wav "
            "and one written \"guitars\" also finds Guitar.wav. Applies to the exclusions as well.\n\n"
            "Off by default: it changes which files land in which stem, and that is not a change to make "
            "behind your back in a preset you rely on.");

        // Shared setup for the two multi-line keyword editors (rules and exclusions); the
        // placeholder is drawn in the disabled text colour only while the editor is empty.
        void setUpRuleEditor (juce::TextEditor& editor, const juce::String& placeholder, const juce::String& tooltip)
        {
            // Multi-line with word wrap, so a long rule list folds inside the panel instead of
            // scrolling sideways.
            editor.setMultiLine (true, true);
            // Return must insert a line break here because a new line also separates rules;
            // setCallbacks gives onReturnKey only to the one-line stem fields, never to these two.
            editor.setReturnKeyStartsNewLine (true);
            editor.setFont (smallMonoFont());
            editor.setLineSpacing (1.25f);
            editor.setTextToShowWhenEmpty (placeholder, colours::textDisabled);
            editor.setTooltip (tooltip);
        }

        /** A slot of `slotWidth` at the right of the strip, with a control of at most the
            given size centred in it. */
        juce::Rectangle<int> centredInSlot (juce::Rectangle<int> slot, int width, int height)
        {
            // Only the width is clamped to the slot: a 160-wide slot at x=100 with width 120 gives
            // x=120. Height is not clamped, so a slot shorter than the control lets it overhang
            // equally above and below.
            const int w = juce::jmin (width, slot.getWidth());
            return { slot.getX() + (slot.getWidth() - w) / 2, slot.getY() + (slot.getHeight() - height) / 2, w, height };
        }
    }

    //==============================================================================
    ArrowStepButton::ArrowStepButton (bool up)
        : juce::TextButton (juce::String()), pointsUp (up)
    {
    }

    // Draws the ordinary button face first, then an 11 by 7 pixel triangle on top of it.
    void ArrowStepButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        juce::TextButton::paintButton (g, highlighted, down);

        // Top-left corner of the 11 by 7 box centred in the button; a 30 by 30 button gives left
        // 9.5 and top 11.5.
        const float left = (float) (getWidth() - 11) / 2.0f;
        const float top = (float) (getHeight() - 7) / 2.0f;
        juce::Path triangle;

        // Pointing up puts the apex at the top middle; pointing down puts the flat edge at the top
        // and the apex at the bottom middle.
        if (pointsUp)
            triangle.addTriangle (left + 5.5f, top, left + 11.0f, top + 7.0f, left, top + 7.0f);
        else
            triangle.addTriangle (left, top, left + 11.0f, top, left + 5.5f, top + 7.0f);

        // The arrow takes the button's text colour and drops to 40% alpha when disabled, so it
        // fades the way a caption would.
        g.setColour (findColour (juce::TextButton::textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.4f));
        g.fillPath (triangle);
    }

    //==============================================================================
    PresetPage::PresetPage (AppState& state)
        : appState (state), templates (state.templates)
    {
        // buildControls creates the stem list model, list box and heading that setCallbacks, the
        // listener callbacks and the refresh calls below all reach through pointers, so it must
        // run first.
        buildControls();
        setCallbacks();

        // The page listens to mouse events on the five stem fields so that mouseExit can commit an
        // edit still waiting for the debounce.
        for (auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor, &rulesEditor, &exclusionsEditor })
            editor->addMouseListener (this, false);

        // Registered only after every control exists, since presetChanged and the other session
        // callbacks touch the stem list and the fields.
        appState.session.addListener (this);

        // Initial fill: library rows, then the project fields and stem list, then the fields of
        // the selected stem.
        refreshLibrary();
        refreshEditors();
        loadStemEditor();
    }

    PresetPage::~PresetPage()
    {
        // The page is its own timer; stopping it first keeps a pending callback from running while
        // members are torn down.
        stopTimer();

        // Undoes each listener registration made in the constructor and buildControls, so no other
        // object keeps a pointer to this page.
        for (auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor, &rulesEditor, &exclusionsEditor })
            editor->removeMouseListener (this);

        appState.session.removeListener (this);
        // Both lists are detached from their models before those models (this page and
        // stemListModel) are destroyed.
        libraryList.setModel (nullptr);
        stemList->setModel (nullptr);
        inlineNameEditor.removeKeyListener (this);
        mixScrollBar.removeListener (this);

        // The colour selector may already be gone; the listener is removed only while the
        // component still exists.
        if (auto* selector = openColourSelector.getComponent())
            selector->removeChangeListener (this);
    }

    void PresetPage::buildControls()
    {
        // stemListModel must exist before StemListBox, which is given its raw pointer; stemList is
        // a plain alias of stemListOwner and does not own it.
        mixHeading = std::make_unique<SubmixHeader> (*this);
        auditionRepainter = std::make_unique<AuditionRepainter> (*this);
        stemListModel = std::make_unique<StemListModel> (*this);
        stemListOwner = std::make_unique<StemListBox> (*this, stemListModel.get());
        stemList = stemListOwner.get();

        // Each text button's component name is set to its caption; the up and down buttons are not
        // in this list and get names of their own below.
        for (auto* button : std::initializer_list<juce::Button*> {
                 &newButton, &duplicatePresetButton, &renameButton, &saveButton, &saveAsButton, &deletePresetButton,
                 &importButton, &exportButton, &restoreButton, &addMixButton, &addStemButton, &addSeveralButton,
                 &duplicateStemButton, &deleteStemButton, &deleteAllButton, &colourButton })
            button->setName (button->getButtonText());

        upButton.setName ("up");
        downButton.setName ("down");

        for (auto* heading : { &libraryHeading, &projectHeading, &stemsHeading })
            heading->setFont (headingFont());

        for (auto* label : { &publisherLabel, &pubCodeLabel, &composerLabel, &versionLabel, &nameLabel, &shortCodeLabel,
                             &tokenLabel, &priorityLabel, &numberingLabel, &keywordsLabel })
        {
            setLabelTone (*label, 1);
            label->setJustificationType (juce::Justification::centredLeft);
        }

        for (auto* label : { &rulesLabel, &exclusionsLabel })
        {
            label->setFont (strongFont());
            label->setJustificationType (juce::Justification::centredLeft);
        }

        setLabelTone (statusLabel, 3);
        setLabelTone (cueLabel, 1);
        cueLabel.setJustificationType (juce::Justification::centredRight);
        stemsHint.setFont (captionFont());
        setLabelTone (stemsHint, 2);
        stemsHint.setJustificationType (juce::Justification::centredLeft);

        // Everything except inlineNameEditor is added visible; the inline editor is added hidden
        // and appears only during an in-place stem rename.
        addAllAndMakeVisible (*this, { &libraryHeading, &libraryList, &newButton, &duplicatePresetButton, &renameButton,
                                       &saveButton, &saveAsButton, &deletePresetButton, &importButton, &exportButton,
                                       &restoreButton, &statusLabel, &projectHeading, &publisherLabel, &pubCodeLabel,
                                       &composerLabel, &versionLabel, &publisherEditor, &pubCodeEditor, &composerEditor,
                                       &versionEditor, &stemsHeading, &stemsHint, &mixScrollBar, mixHeading.get(),
                                       &addMixButton, &cueLabel, &cueSelector, &auditionStrip, stemList,
                                       &numberingLabel, &numberingCombo, &keywordsLabel, &pluralToggle, &addStemButton,
                                       &addSeveralButton, &duplicateStemButton, &deleteStemButton, &deleteAllButton,
                                       &upButton, &downButton, &nameLabel, &shortCodeLabel, &tokenLabel, &priorityLabel,
                                       &nameEditor, &shortCodeEditor, &tokenEditor, &prioritySlider, &colourButton,
                                       &rulesLabel, &rulesEditor, &exclusionsLabel, &exclusionsEditor });
        addChildComponent (inlineNameEditor);
        auditionStrip.setEmptyText ({});
        // Shown by the first audition: an empty strip above the stem fields reads as a
        // field without a caption.
        auditionStrip.setVisible (false);

        // Preset library.
        libraryList.setModel (this);
        // Both lists use the same row height.
        libraryList.setRowHeight (listRowHeight);
        saveButton.setTooltip ("Write these changes back to the selected preset.");
        saveAsButton.setTooltip ("Store the current settings as a new preset.");
        restoreButton.setTooltip ("Rewrite the built-in presets. Your own presets are not touched.");

        // Stem list and its neighbours.
        stemList->setRowHeight (listRowHeight);
        // Several stems can be selected at once, with Shift for a run and Ctrl for single rows.
        stemList->setMultipleSelectionEnabled (true);
        stemList->setTooltip ("Double-click a stem to rename it. Drag a stem to move it in the order. "
                              "Shift-click for a run, Ctrl-click to pick them out one at a time.");
        upButton.setTooltip ("Move the selected stem earlier in the delivery order");
        downButton.setTooltip ("Move the selected stem later in the delivery order");
        // Auto-hide is off because layoutMixColumns shows and hides the bar itself, and
        // layoutRightSide reserves room for it only when isVisible says so.
        mixScrollBar.setAutoHide (false);
        mixScrollBar.addListener (this);
        // keyPressed uses this to turn Tab inside the inline rename into a move to the next or
        // previous row.
        inlineNameEditor.addKeyListener (this);

        // One-line fields show their text in the middle of the box.
        for (auto* field : { &publisherEditor, &pubCodeEditor, &composerEditor, &versionEditor, &nameEditor,
                             &shortCodeEditor, &tokenEditor })
            centreTextInField (*field);

        // Stem editor.
        prioritySlider.setSliderStyle (juce::Slider::IncDecButtons);
        // Value box on the left, 54 by 26, editable.
        prioritySlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 54, 26);
        // Whole-number priorities from -100 to 100.
        prioritySlider.setRange (-100.0, 100.0, 1.0);
        prioritySlider.setTooltip ("Used only when two stems are otherwise tied.");
        setUpRuleEditor (rulesEditor, "boom, riser, sound design", rulesTooltip);
        setUpRuleEditor (exclusionsEditor, "choir, vox",
                         "Comma separated. If one of these turns up in a file name, this stem drops out of the running for it.");
        pluralToggle.setTooltip (pluralTooltip);
        // The item ids matter: refreshEditors and the combo's onChange map id 2 to
        // consecutiveExported and every other id to schemaIndex.
        numberingCombo.addItem ("Keep the schema number (gaps where stems are skipped)", 1);
        numberingCombo.addItem ("Renumber the exported stems 1..N (no gaps)", 2);
        numberingCombo.setTooltip ("What {stemIndex} counts when some stems come out empty and are left unwritten. "
                                   "Publishers ask for both ways round.");

        // Adding and removing stems.
        addSeveralButton.setTooltip ("Adds a run of plain stems in one go, each with a colour of its own. Faster than "
                                     "picking a template sixteen times when the publisher's list is nothing like the "
                                     "built-in ones.");
        deleteAllButton.setTooltip ("Empties the stem list. The preset keeps its name, its publisher fields and its "
                                    "export settings.");

        // Alternative mixes and audition.
        addMixButton.setTooltip ("An extra file built from the stems you tick in its column, such as an instrumental. "
                                 "The full mix still contains every stem.");
        // Called again from layoutRightSide, because the cue chooser's width changes with the
        // window.
        updateCueTooltip();

        // The order of each array is the Tab order BlockTraverser follows inside that group.
        projectBlock.addArray (juce::Array<juce::Component*> { &publisherEditor, &pubCodeEditor, &composerEditor,
                                                               &versionEditor, &numberingCombo, &pluralToggle });
        stemBlock.addArray (juce::Array<juce::Component*> { &nameEditor, &shortCodeEditor, &tokenEditor, &prioritySlider,
                                                            &rulesEditor, &exclusionsEditor });
    }

    void PresetPage::setCallbacks()
    {
        // Preset library.
        newButton.onClick = [this] { newPreset(); };
        duplicatePresetButton.onClick = [this] { duplicatePreset(); };
        renameButton.onClick = [this] { renamePreset(); };
        saveButton.onClick = [this] { saveSelectedPreset(); };
        saveAsButton.onClick = [this] { savePresetAs(); };
        deletePresetButton.onClick = [this] { deletePreset(); };
        importButton.onClick = [this] { importPreset(); };
        exportButton.onClick = [this] { exportPreset(); };
        restoreButton.onClick = [this] { restoreDefaults(); };

        // Project fields: Return and Escape commit and let go of the focus; so does leaving.
        for (auto* editor : { &publisherEditor, &pubCodeEditor, &composerEditor, &versionEditor })
        {
            // Escape commits here just as Return does; neither one restores the earlier text.
            editor->onReturnKey = [this] { commitProjectFields(); juce::Component::unfocusAllComponents(); };
            editor->onEscapeKey = [this] { commitProjectFields(); juce::Component::unfocusAllComponents(); };
            editor->onFocusLost = [this] { commitProjectFields(); };
        }

        // Stem fields: typing waits for the debounce; confirming or leaving commits at once.
        for (auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor, &rulesEditor, &exclusionsEditor })
        {
            // Typing goes through stemTextChanged and waits for the debounce, while leaving a
            // field commits at once.
            editor->onTextChange = [this] { stemTextChanged(); };
            editor->onFocusLost = [this] { commitStemEditor(); };
            editor->onEscapeKey = [this] { stemFieldConfirmed(); };
        }

        // Only the one-line fields get a Return handler, since Return inserts a line break in the
        // rules and exclusions editors.
        for (auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor })
            editor->onReturnKey = [this] { stemFieldConfirmed(); };

        // applyingEdit is set while the page fills its own controls; the guard stops that fill
        // from being taken as a user edit and written back.
        prioritySlider.onValueChange = [this]
        {
            if (applyingEdit)
                return;

            // A slider move is committed at once rather than debounced; priorityMoved records that
            // the priority itself was changed.
            priorityMoved = true;
            stemEditPending = true;
            commitStemEditor();
        };

        pluralToggle.onClick = [this]
        {
            if (applyingEdit)
                return;

            // auto drops the reference, so this is a local copy of the preset that is changed and
            // then handed back whole.
            auto preset = appState.session.getPreset();
            preset.schema.matchPlurals = pluralToggle.getToggleState();
            appState.session.updatePreset (std::move (preset));
            markDirty();
        };

        numberingCombo.onChange = [this]
        {
            if (applyingEdit)
                return;

            auto preset = appState.session.getPreset();
            // Combo id 2 chooses consecutive numbering; any other id, including none, falls back
            // to the schema index.
            preset.exportSettings.naming.numbering = numberingCombo.getSelectedId() == 2 ? Numbering::consecutiveExported
                                                                                        : Numbering::schemaIndex;
            appState.session.updatePreset (std::move (preset));
            broadcastChange();
        };

        colourButton.onClick = [this] { showStemColourChooser(); };

        // Stem list buttons.
        addStemButton.onClick = [this] { addStem(); };
        addSeveralButton.onClick = [this] { addSeveralStems(); };
        duplicateStemButton.onClick = [this] { duplicateStem(); };
        deleteStemButton.onClick = [this] { deleteStem(); };
        deleteAllButton.onClick = [this] { deleteAllStems(); };
        upButton.onClick = [this] { stepSelectedStem (-1); };
        downButton.onClick = [this] { stepSelectedStem (1); };

        // Return and focus loss keep the typed name; Escape drops it.
        inlineNameEditor.onReturnKey = [this] { finishInlineRename (true); };
        inlineNameEditor.onFocusLost = [this] { finishInlineRename (true); };
        inlineNameEditor.onEscapeKey = [this] { finishInlineRename (false); };

        // Alternative mixes and audition.
        addMixButton.onClick = [this] { addSubmix(); };
        cueSelector.onChange = [this] { cueSelectorChanged(); };
        // Clicks on the strip seek only while an audition is running and the preview is playing;
        // otherwise they are ignored.
        auditionStrip.onSeek = [this] (double fraction)
        {
            if (isAuditioning() && appState.preview.playing.load())
                appState.preview.seekInWindow (fraction);
        };

        // Fills the cue chooser once at start; tracksChanged and assignmentsChanged fill it again
        // later.
        refreshCueSelector();
    }

    //==============================================================================
    void PresetPage::resized()
    {
        // The left column has the fixed width leftColumnWidth; both parts keep a 12 pixel margin.
        auto bounds = getLocalBounds();
        layoutLeftColumn (bounds.removeFromLeft (leftColumnWidth).reduced (12));
        layoutRightSide (bounds.reduced (12));
    }

    void PresetPage::layoutLeftColumn (juce::Rectangle<int> column)
    {
        projectHeading.setBounds (column.removeFromTop (26));
        column.removeFromTop (5);

        const std::pair<juce::Label*, juce::Component*> rows[] = {
            { &publisherLabel, &publisherEditor }, { &pubCodeLabel, &pubCodeEditor }, { &composerLabel, &composerEditor },
            { &versionLabel, &versionEditor }
        };

        for (const auto& [label, field] : rows)
        {
            auto row = column.removeFromTop (30);
            label->setBounds (row.removeFromLeft (80));
            row.removeFromLeft (5);
            // The version field is capped at 90 pixels; the other fields take the full row.
            field->setBounds (field == &versionEditor ? row.withWidth (juce::jmin (row.getWidth(), 90)) : row);
            column.removeFromTop (5);
        }

        // The numbering choices are whole sentences: the chooser takes the column's full
        // width under its caption, and as many lines as its longest choice needs there.
        numberingLabel.setBounds (column.removeFromTop (numberingCaptionHeight));
        // comboBoxHeightFor is given the full column width, so the chooser grows tall enough to
        // show its longest sentence.
        numberingCombo.setBounds (column.removeFromTop (comboBoxHeightFor (numberingCombo, column.getWidth(), 30)));
        column.removeFromTop (5);

        auto toggleRow = column.removeFromTop (30);
        keywordsLabel.setBounds (toggleRow.removeFromLeft (80));
        toggleRow.removeFromLeft (5);
        pluralToggle.setBounds (toggleRow);

        // The separator sits in the middle of a 24 pixel band, 12 above and 12 below; paint draws
        // it at separatorY.
        column.removeFromTop (5);
        column.removeFromTop (12);
        separatorY = column.getY();
        column.removeFromTop (12);

        libraryHeading.setBounds (column.removeFromTop (26));
        column.removeFromTop (5);

        const int h = column.getHeight();
        // The list leaves 131 pixels below it for the status line and the button rows, but never
        // shrinks under minimumLibraryHeight or grows past the space left. With h=400 it gets
        // max(269, minimumLibraryHeight), capped at 400.
        libraryList.setBounds (column.removeFromTop (juce::jmin (h, juce::jmax (h - 131, minimumLibraryHeight))));
        column.removeFromTop (5);
        statusLabel.setBounds (column.removeFromTop (20));
        column.removeFromTop (5);

        juce::Button* buttonRows[3][3] = {
            { &newButton, &duplicatePresetButton, &renameButton },
            { &saveButton, &saveAsButton, &deletePresetButton },
            { &importButton, &exportButton, &restoreButton }
        };

        for (auto& buttons : buttonRows)
        {
            auto row = column.removeFromTop (30);
            // Three buttons share the row with two 5 pixel gaps; the third takes the remainder, so
            // a 317 wide row gives 102, 102 and 103.
            const int w = (row.getWidth() - 10) / 3;
            buttons[0]->setBounds (row.removeFromLeft (juce::jmax (0, w)));
            row.removeFromLeft (5);
            buttons[1]->setBounds (row.removeFromLeft (juce::jmax (0, w)));
            row.removeFromLeft (5);
            buttons[2]->setBounds (row);
            column.removeFromTop (5);
        }
    }

    void PresetPage::layoutRightSide (juce::Rectangle<int> area)
    {
        const int x0 = area.getX(), y0 = area.getY(), W = area.getWidth();
        // The editor column is a third of the width, clamped to 270..320 and never wider than the
        // whole area. W=900 gives 300, W=1200 gives 320, W=600 gives 270 and W=200 gives 200.
        const int E = juce::jmin (W, juce::jlimit (270, 320, W / 3));

        // Header strip.
        auto strip = area.removeFromTop (26);
        // The audition strip sits in the header row directly above the editor column.
        auditionStrip.setBounds (x0 + W - E, y0, E, strip.getHeight());
        // The stem side keeps a 12 pixel gap before the editor column; the divider is drawn in
        // that gap.
        auto left = strip.withWidth (juce::jmax (0, W - E - 12));

        // In a narrow window the "Stems" heading keeps its width: the mix button gives up
        // what its text does not need, then the cue chooser (its tooltip names a cue it
        // cuts). The hint shows only where it has room.
        constexpr int mixGap = 5, cueGap = 6, cueLabelWidth = 34, headingGap = 12, headingWidth = 58, hintGap = 6;
        // room is what is left after the fixed gaps, cue label and heading take their 115 pixels.
        const int room = left.getWidth() - (mixGap + cueGap + cueLabelWidth + headingGap + headingWidth);
        // The mix button keeps 160 while room minus 230 allows it, then shrinks to no less than
        // its text width. With room 450 it stays 160; with room 300 it drops to its text width.
        const int mixWidth = juce::jlimit (juce::jmin (160, textButtonWidth (addMixButton)), 160, room - 230);
        // The cue chooser gets what the mix button leaves, up to 230 and down to zero.
        const int cueWidth = juce::jlimit (0, 230, room - mixWidth);
        addMixButton.setBounds (centredInSlot (left.removeFromRight (mixWidth), mixWidth, 30));
        left.removeFromRight (mixGap);
        cueSelector.setBounds (centredInSlot (left.removeFromRight (cueWidth), cueWidth, 30));
        updateCueTooltip();
        left.removeFromRight (cueGap);
        cueLabel.setBounds (left.removeFromRight (cueLabelWidth));
        left.removeFromRight (headingGap);
        stemsHeading.setBounds (left.removeFromLeft (headingWidth));
        left.removeFromLeft (hintGap);
        stemsHint.setBounds (left);
        // The hint is measured against its inner width after the label's border and is hidden, not
        // truncated, when its text does not fit.
        const auto hintArea = stemsHint.getBorderSize().subtractedFrom (left);
        stemsHint.setVisible (fitsWhole (stemsHint.getText(), stemsHint.getFont(), (float) hintArea.getWidth(), 2));

        // Body.
        area.removeFromTop (5);
        // The vertical divider spans the whole body height, next to both the stem list and the
        // editor column.
        dividerTop = area.getY();
        dividerHeight = area.getHeight();

        auto stemSide = area.withWidth (juce::jmax (0, W - E - 12));
        layoutStemButtons (stemSide.removeFromBottom (30));
        stemSide.removeFromBottom (5);
        mixHeading->setBounds (stemSide.removeFromTop (26));
        // layoutMixColumns decides whether the scroll bar is visible, so it must run before the
        // isVisible check below reserves space for it.
        layoutMixColumns (stemSide);

        if (mixScrollBar.isVisible())
        {
            mixScrollBar.setBounds (stemSide.removeFromBottom (10));
            stemSide.removeFromBottom (3);
        }

        // The stem list takes whatever height the heading, scroll bar and button row leave.
        stemList->setBounds (stemSide);

        // The editor column lines up with the audition strip's x and width and covers the body
        // height.
        layoutEditorColumn ({ x0 + W - E, area.getY(), E, area.getHeight() });
    }

    void PresetPage::layoutStemButtons (juce::Rectangle<int> row)
    {
        juce::TextButton* textButtons[] = { &addStemButton, &addSeveralButton, &duplicateStemButton, &deleteStemButton,
                                            &deleteAllButton };
        juce::Button* buttons[] = { &addStemButton, &addSeveralButton, &duplicateStemButton, &deleteStemButton,
                                    &deleteAllButton, &upButton, &downButton };
        int widths[7] {};
        int sum = 0;

        for (int i = 0; i < 7; ++i)
        {
            widths[i] = i < 5 ? textButtonWidth (*textButtons[i]) : 30;
            sum += widths[i];
        }

        // Thirty pixels are kept back for the 5 pixel gaps between the seven buttons.
        const int available = row.getWidth() - 30;

        // When the natural widths do not fit, each is scaled by available/sum; a sum of 600 with
        // 450 available gives each button three quarters of its width. Integer division can leave
        // the row a few pixels short, and sum > 0 keeps the division valid.
        if (sum > available && sum > 0)
            for (auto& width : widths)
                width = juce::jmax (0, available) * width / sum;

        for (int i = 0; i < 7; ++i)
        {
            buttons[i]->setBounds (row.removeFromLeft (widths[i]));
            row.removeFromLeft (5);
        }
    }

    void PresetPage::layoutMixColumns (juce::Rectangle<int> area)
    {
        const auto& submixes = appState.session.getPreset().schema.submixes;
        const auto font = bodyFont();
        int widest = 0;

        for (const auto& submix : submixes)
            widest = juce::jmax (widest, (int) std::ceil (font.getStringWidthFloat (submix.name)));

        // Names narrower than 71 pixels keep the default column width; wider ones get the name
        // plus 45, but no more than maxMixColumnWidth.
        mixColumnWidth = widest < 71 ? defaultMixColumnWidth : juce::jmin (widest + 45, maxMixColumnWidth);

        const int visible = juce::jmax (0, area.getWidth() - stemNamePartWidth);
        const int total = (int) submixes.size() * mixColumnWidth;

        // With no room at all, or with every column fitting, the bar is hidden and the offset goes
        // back to zero.
        if (visible == 0 || visible >= total)
        {
            mixScrollBar.setVisible (false);
            mixScrollOffset = 0;
            return;
        }

        mixScrollBar.setVisible (true);
        mixScrollBar.setRangeLimits (0.0, (double) total, juce::dontSendNotification);
        // The old offset is kept but clamped to the new maximum; total 600 with 400 visible allows
        // offsets 0 to 200.
        mixScrollBar.setCurrentRange (juce::jlimit (0, total - visible, mixScrollOffset), visible, juce::dontSendNotification);
        // Reads back the start the scroll bar actually accepted, so the stored offset matches it.
        mixScrollOffset = (int) mixScrollBar.getCurrentRangeStart();
    }

    void PresetPage::layoutEditorColumn (juce::Rectangle<int> column)
    {
        // The divider is placed 6 pixels left of the column, in the middle of the 12 pixel gap.
        dividerX = column.getX() - 6;
        const int E = column.getWidth();

        const std::pair<juce::Label*, juce::TextEditor*> rows[] = {
            { &nameLabel, &nameEditor }, { &shortCodeLabel, &shortCodeEditor }, { &tokenLabel, &tokenEditor }
        };

        for (const auto& [label, editor] : rows)
        {
            auto row = column.removeFromTop (30);
            label->setBounds (row.removeFromLeft (130));
            row.removeFromLeft (5);
            editor->setBounds (row);
            column.removeFromTop (5);
        }

        auto priorityRow = column.removeFromTop (26);
        priorityLabel.setBounds (priorityRow.removeFromLeft (130));
        priorityRow.removeFromLeft (5);
        // The priority slider is at most 109 pixels wide; the colour button below is at most 110.
        prioritySlider.setBounds (priorityRow.withWidth (juce::jmin (priorityRow.getWidth(), 109)));
        column.removeFromTop (5);

        colourButton.setBounds (column.removeFromTop (30).withWidth (juce::jmin (E, 110)));
        column.removeFromTop (12);

        // The remaining height X is split between the two keyword panels with a 12 pixel gap.
        // Exclusions aim for q+47, and the rules panel gets the rest but keeps at least 147. X=500
        // gives q=125, rules 316 and exclusions 172. X=250 gives rules 147 and exclusions only the
        // 91 left over.
        const int X = column.getHeight();
        const int q = juce::jmax (X / 4, 54);
        const auto rulesPanel = column.removeFromTop (juce::jmin (X, juce::jmax (X - q - 59, 147)));
        column.removeFromTop (12);
        const auto exclusionsPanel = column.removeFromTop (juce::jmin (column.getHeight(), q + 47));

        const std::pair<juce::Rectangle<int>, std::pair<juce::Label*, juce::TextEditor*>> panels[] = {
            { rulesPanel, { &rulesLabel, &rulesEditor } }, { exclusionsPanel, { &exclusionsLabel, &exclusionsEditor } }
        };

        for (const auto& [panel, parts] : panels)
        {
            // Each panel has a 10 pixel inner margin, a 22 pixel caption, a 5 pixel gap, and the
            // editor below.
            auto inner = panel.reduced (10);
            parts.first->setBounds (inner.removeFromTop (22));
            inner.removeFromTop (5);
            parts.second->setBounds (inner);
        }

        // The panel rectangles are stored for paint to draw their boxes; clearQuick keeps the
        // array's storage.
        panelBoxes.clearQuick();
        panelBoxes.add (rulesPanel, exclusionsPanel);
    }

    void PresetPage::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);
        g.setColour (colours::panelBackground);
        // Only the left column gets the panel background, and never wider than the component.
        g.fillRect (getLocalBounds().withWidth (juce::jmin (getWidth(), leftColumnWidth)));

        g.setColour (colours::outline);

        // The separator and divider are drawn only once layout has given them a positive position.
        if (separatorY > 0)
            g.fillRect (12, separatorY, 316, 1);

        if (dividerX > 0)
            g.fillRect (dividerX, dividerTop, 1, dividerHeight);

        for (const auto& box : panelBoxes)
            drawPanel (g, box);
    }

    void PresetPage::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
    {
        // Stores the new offset, then repaints the list and heading, which draw the columns.
        mixScrollOffset = (int) newRangeStart;
        repaintStemsAndHeading();
    }

    //==============================================================================
    std::unique_ptr<juce::ComponentTraverser> PresetPage::createKeyboardFocusTraverser()
    {
        return std::make_unique<BlockTraverser> (*this);
    }

    juce::Component* PresetPage::BlockTraverser::getNextComponent (juce::Component* current)
    {
        return step (current, 1);
    }

    juce::Component* PresetPage::BlockTraverser::getPreviousComponent (juce::Component* current)
    {
        return step (current, -1);
    }

    juce::Component* PresetPage::BlockTraverser::step (juce::Component* current, int direction)
    {
        for (const auto* block : { &page->projectBlock, &page->stemBlock })
        {
            // Finds which group, if any, holds the focused component.
            const int k = block->indexOf (current);

            if (k < 0)
                continue;

            const int n = block->size();

            for (int j = 1; j < n; ++j)
            {
                // Steps j places forward or back, wrapping both ways; adding n keeps the index
                // non-negative. With n=6, k=0 and direction -1, the first candidate is 5.
                auto* candidate = block->getUnchecked (((k + j * direction) % n + n) % n);

                // Skips fields that are hidden, disabled or do not take keyboard focus.
                if (candidate->isShowing() && candidate->isEnabled() && candidate->getWantsKeyboardFocus())
                    return candidate;
            }

            // If no other field in the group qualifies, the focus stays where it is.
            return current;
        }

        // Components outside both groups fall back to the default traversal.
        return direction > 0 ? juce::KeyboardFocusTraverser::getNextComponent (current)
                             : juce::KeyboardFocusTraverser::getPreviousComponent (current);
    }

    bool PresetPage::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
    {
        // Only Tab typed in the inline rename editor is handled; every other key is passed on.
        if (originatingComponent != &inlineNameEditor || key.getKeyCode() != juce::KeyPress::tabKey)
            return false;

        const int target = renameRow + (key.getModifiers().isShiftDown() ? -1 : 1);

        // On the first or last row the key is not consumed, so Tab stops moving the rename there.
        if (target < 0 || target >= (int) appState.session.getPreset().schema.stems.size())
            return false;

        // The current rename is committed before moving to the next row.
        finishInlineRename (true);

        juce::Component::SafePointer<PresetPage> safeThis (this);
        // Deferred to the message loop. The safe pointer drops the call if the page has been
        // deleted by then, and the row count is checked again because the commit may have changed
        // the list.
        juce::MessageManager::callAsync ([safeThis, target]
        {
            if (safeThis == nullptr || target >= safeThis->stemList->getModel()->getNumRows())
                return;

            safeThis->stemList->scrollToEnsureRowIsOnscreen (target);
            safeThis->stemList->selectRow (target, true, true);
            safeThis->startInlineRename (target);
        });

        return true;
    }

    //==============================================================================
    void PresetPage::refreshEditors()
    {
        // Any open in-place rename is dropped without being saved, since its row may no longer
        // match the reloaded list.
        finishInlineRename (false);

        {
            // applyingEdit stays set while the controls are filled, so their callbacks return
            // early and a presetChanged from this fill only repaints.
            const juce::ScopedValueSetter<bool> filling (applyingEdit, true);
            const auto& preset = appState.session.getPreset();

            numberingCombo.setSelectedId (preset.exportSettings.naming.numbering == Numbering::consecutiveExported ? 2 : 1,
                                          juce::dontSendNotification);
            pluralToggle.setToggleState (preset.schema.matchPlurals, juce::dontSendNotification);
            publisherEditor.setText (preset.metadata.publisher, false);
            pubCodeEditor.setText (preset.metadata.project, false);
            composerEditor.setText (preset.metadata.composer, false);
            versionEditor.setText (preset.metadata.version, false);
            // Records which preset the project fields now show; presetChanged compares it to tell
            // a preset switch from an ordinary edit.
            projectFieldsPresetId = preset.id;

            stemList->updateContent();
            // The selection follows the stem id. If that stem is gone the first row is chosen, and
            // an empty list clears the selection. The first true passed to selectRow stops
            // scrolling; the second clears the other selections.
            const int row = preset.schema.indexOfStem (selectedStemId);

            if (row >= 0)
                stemList->selectRow (row, true, true);
            else if (! preset.schema.stems.empty())
                stemList->selectRow (0, true, true);
            else
                stemList->deselectAllRows();

            refreshTickCache();
            repaintStemsAndHeading();
        }

        // Layout runs again because mix column widths follow the submix names, then the stem
        // fields are reloaded.
        resized();
        loadStemEditor();
    }

    void PresetPage::updateStatusLabel()
    {
        // The label shows unsavedText only while the preset differs from the saved one; otherwise
        // it is empty.
        statusLabel.setText (appState.isPresetModified() ? unsavedText : "", juce::dontSendNotification);
    }

    bool PresetPage::anyTextFieldHasFocus() const
    {
        // The in-place rename too: a stem field's late focus-loss commit must not close it.
        for (const auto* editor : { &nameEditor, &shortCodeEditor, &tokenEditor, &rulesEditor, &exclusionsEditor,
                                    &publisherEditor, &pubCodeEditor, &composerEditor, &versionEditor, &inlineNameEditor })
            if (editor->hasKeyboardFocus (true))
                return true;

        return false;
    }

    void PresetPage::repaintStemsAndHeading()
    {
        stemList->repaint();
        mixHeading->repaint();
    }

    void PresetPage::broadcastChange()
    {
        // appState is a ChangeBroadcaster, so listeners hear of the change on a later message-loop
        // pass, not during this call.
        appState.sendChangeMessage();
    }

    void PresetPage::showWarning (const juce::String& title, const juce::String& message)
    {
        // The owner object lives only for the length of the message box call.
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
    }

    //==============================================================================
    void PresetPage::tracksChanged()
    {
        // Track changes can affect both the cue choices and the submix ticks, so both are rebuilt
        // and the list and heading repainted.
        refreshCueSelector();
        refreshTickCache();
        repaintStemsAndHeading();
    }

    void PresetPage::assignmentsChanged()
    {
        // Unlike tracksChanged, this does not repaint the list and heading.
        refreshCueSelector();
        refreshTickCache();
    }

    void PresetPage::presetChanged()
    {
        const auto& preset = appState.session.getPreset();

        // The change came from the page's own fill, so only the list is repainted.
        if (applyingEdit)
        {
            stemList->repaint();
        }
        else if (preset.id != editorPresetId || preset.id != projectFieldsPresetId)
        {
            // Another preset: what the fields hold belongs to the one that went, so they
            // are reloaded even while one has the focus.
            refreshEditors();
        }
        else if (switchingStem || anyTextFieldHasFocus())
        {
            // Typing goes on undisturbed; the list still shows what the schema holds.
            stemList->updateContent();
            // The fields are left alone so typing or a stem switch is not disturbed.
            stemList->repaint();
        }
        else
        {
            // A change from elsewhere to the same preset while no field is focused reloads
            // everything.
            refreshEditors();
        }

        // Whatever branch ran, the tick cache, heading and unsaved marker are brought up to date.
        refreshTickCache();
        mixHeading->repaint();
        updateStatusLabel();
    }

    void PresetPage::visibilityChanged()
    {
        // The library list is refreshed each time the page becomes visible.
        if (isVisible())
            refreshLibrary();
    }

    void PresetPage::mouseExit (const juce::MouseEvent&)
    {
        // Fires for the page and for the five stem fields it listens to, so an edit waiting for
        // the debounce is committed as soon as the pointer leaves.
        if (stemEditPending)
            commitStemEditor();
    }

    juce::Label& PresetPage::getFieldLabel (const juce::String& text)
    {
        // Returns the first label whose text matches exactly, in this list order.
        for (auto* label : { &publisherLabel, &pubCodeLabel, &composerLabel, &versionLabel, &nameLabel, &shortCodeLabel,
                             &tokenLabel, &priorityLabel, &numberingLabel, &keywordsLabel, &rulesLabel, &exclusionsLabel })
            if (label->getText() == text)
                return *label;

        // Reaching here means no label matched; debug builds assert, and release builds return
        // publisherLabel.
        jassertfalse;
        return publisherLabel;
    }
}
