/*
 * Tests the preset page's stem editor fields: a debounced commit after typing, immediate commits
 * on Escape, on changing stems and on explicit calls, and late commits that find their stem or
 * preset gone. Table tests pin down how rule and exclusion texts are read. Other tests check that
 * a commit keeps stored rules, exclusions and priorities whose text was not changed. Timing runs
 * through the fixture's pump and pumpUntil, which run the message loop. The free functions behind
 * the merging (formatRuleList, rulesFromEditedText, parseExclusionText, exclusionsFromEditedText,
 * formatExclusionText) are tested directly at the end.
 */
#include "app/pages/preset/PresetPageTestSupport.h"

#include "app/pages/preset/PresetRuleEdits.h"
#include "core/model/KeywordRuleText.h"

namespace korvid::ui::presettest
{
    class PresetStemEditorTest : public PresetPageTest
    {
    protected:
        /** Types into a field as the user would: the change notice arrives on the message loop. */
        static void type (juce::TextEditor& editor, const juce::String& text)
        {
            // Passing true sends the change notice that starts the page's debounce; text set
            // without it is committed only by an explicit commitStemEditor.
            editor.setText (text, true);
        }
    };

    // A typed edit is written once, 600 ms after the last keystroke. Each keystroke restarts the
    // wait, and the edit shows as pending until it is written.
    TEST_F (PresetStemEditorTest, TypingCommitsOnce600MillisecondsAfterTheLastKeystroke)
    {
        useStoredStems ({ "Bass", "Drums" });
        selectStem (0);
        // Counts the session's preset-change notices, so the test can show there was exactly one
        // write.
        SessionCounter counter (state->session);

        // Two keystrokes 300 ms apart: 400 ms after the second (700 after the first)
        // nothing is written yet, since every keystroke restarts the wait.
        type (page->getNameEditor(), "Bas");
        pump (300);
        type (page->getNameEditor(), "Bass Gtr");
        pump (400);
        EXPECT_TRUE (page->isStemEditPending());
        EXPECT_TRUE (page->isDebouncing());
        EXPECT_EQ (counter.presetChanges, 0);
        EXPECT_EQ (schema().stems[0].displayName, "Bass");

        // Waits up to 3000 ms for the first write, then 700 ms more to prove that no second write
        // follows.
        ASSERT_TRUE (pumpUntil ([&] { return counter.presetChanges > 0; }, 3000));
        pump (700);
        EXPECT_EQ (counter.presetChanges, 1);
        EXPECT_EQ (schema().stems[0].displayName, "Bass Gtr");
        EXPECT_FALSE (page->isStemEditPending());
        EXPECT_EQ (page->getStatusLabel().getText(), PresetPage::unsavedText);
    }

    TEST_F (PresetStemEditorTest, EscapeCommitsWhatWasTypedAndSelectingAnotherStemCommitsToThePrevious)
    {
        useStoredStems ({ "Bass", "Drums" });
        selectStem (0);

        type (page->getRulesEditor(), "bass, low end");
        // Escape commits at once and stops the pending debounce.
        page->getRulesEditor().onEscapeKey();
        EXPECT_FALSE (page->isDebouncing());
        ASSERT_EQ (schema().stems[0].rules.size(), 2u);
        // "low end" contains a space, so it becomes a phrase rule, while "bass" stays a token
        // rule.
        EXPECT_EQ (schema().stems[0].rules[1].pattern, "low end");
        EXPECT_EQ (schema().stems[0].rules[1].mode, KeywordMode::phrase);

        // The short code is typed and then, only 30 ms later and well inside the wait, the stem is
        // changed.
        type (page->getShortCodeEditor(), "BGT");
        pump (30);
        EXPECT_TRUE (page->isStemEditPending());
        // Changing the stem first writes the pending edit to the previous stem, then loads the new
        // stem's fields and clears the pending and debounce states.
        selectStem (1);
        EXPECT_EQ (schema().stems[0].shortCode, "BGT");
        EXPECT_EQ (schema().stems[1].shortCode, "DRU");
        EXPECT_EQ (page->getShortCodeEditor().getText(), "DRU");
        EXPECT_FALSE (page->isStemEditPending());
        EXPECT_FALSE (page->isDebouncing());
    }

    // Rule syntax as the table traces it. "@n" sets a priority only before any "!", and everything
    // after a "!" is exclusion text, so "riser !choir @50" gives priority 0 and the exclusion
    // "choir @50". A leading "~" makes an exact rule and "?" a fuzzy one, a space makes a phrase,
    // commas and newlines separate rules, empty items are dropped, "#" starts a comment, and each
    // "!word" adds one exclusion.
    TEST_F (PresetStemEditorTest, RuleTextsReadAsTheTableSays)
    {
        struct Case { const char* text; std::vector<std::tuple<const char*, KeywordMode, int, juce::StringArray>> rules; };
        const Case cases[] = {
            { "riser @50 !choir", { { "riser", KeywordMode::token, 50, { "choir" } } } },
            { "riser !choir @50", { { "riser", KeywordMode::token, 0, { "choir @50" } } } },
            { "~Piano Solo", { { "Piano Solo", KeywordMode::exact, 0, {} } } },
            { "sound design", { { "sound design", KeywordMode::phrase, 0, {} } } },
            { "boom, , riser", { { "boom", KeywordMode::token, 0, {} }, { "riser", KeywordMode::token, 0, {} } } },
            { "strings # orchestral only", { { "strings", KeywordMode::token, 0, {} } } },
            { "?strings\nbrass !low !soft", { { "strings", KeywordMode::fuzzy, 0, {} },
                                               { "brass", KeywordMode::token, 0, { "low", "soft" } } } },
        };

        useStoredStems ({ "Bass" });
        selectStem (0);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.text);
            type (page->getRulesEditor(), c.text);
            // The explicit commit makes each case's text land without waiting for the debounce.
            page->commitStemEditor();
            const auto& rules = schema().stems[0].rules;
            ASSERT_EQ (rules.size(), c.rules.size());

            for (size_t i = 0; i < rules.size(); ++i)
            {
                EXPECT_EQ (rules[i].pattern, std::get<0> (c.rules[i]));
                EXPECT_EQ (rules[i].mode, std::get<1> (c.rules[i]));
                EXPECT_EQ (rules[i].priority, std::get<2> (c.rules[i]));
                EXPECT_EQ (rules[i].excludes, std::get<3> (c.rules[i]));
                // A note never comes from typed text.
                EXPECT_TRUE (rules[i].note.isEmpty());
            }
        }
    }

    // A commit of the name alone keeps every stored rule exactly, including notes, modes, a
    // priority outside the slider range and a pattern with "#" that would read as a comment if
    // typed.
    TEST_F (PresetStemEditorTest, ANameOnlyCommitKeepsNotesModesPrioritiesAndUnreadablePatterns)
    {
        useStoredStems ({ "Bass" });
        auto edited = preset();
        auto& stem = edited.schema.stems[0];
        KeywordRule phrase ("boom", 0, "Added from the review screen.");
        phrase.mode = KeywordMode::phrase;
        // A pattern whose "#" would begin a comment when the text is reparsed, so keeping it
        // depends on matching the stored text.
        KeywordRule hash ("take #2", 7);
        stem.rules = { phrase, hash };
        stem.priority = 500;
        // One exclusion whose text contains a comma, which a reparse would split in two.
        stem.excludeKeywords = { "a,b" };
        state->session.updatePreset (edited);
        page->refreshEditors();
        selectStem (0);

        EXPECT_EQ (page->getPrioritySlider().getValue(), 100.0);   // shown at the end of the slider's range

        type (page->getNameEditor(), "Bass Gtr");
        page->commitStemEditor();
        const auto& after = schema().stems[0];
        EXPECT_EQ (after.displayName, "Bass Gtr");
        // The slider was never moved, so the out-of-range priority 500 survives even though the
        // slider shows 100.
        EXPECT_EQ (after.priority, 500);
        ASSERT_EQ (after.rules.size(), 2u);
        EXPECT_EQ (after.rules[0], phrase);
        EXPECT_EQ (after.rules[1], hash);
        EXPECT_EQ (after.excludeKeywords, juce::StringArray ("a,b"));

        // Editing the rules text keeps every item that still reads as a stored rule.
        type (page->getRulesEditor(), page->getRulesEditor().getText() + ", riser");
        page->commitStemEditor();
        ASSERT_EQ (schema().stems[0].rules.size(), 3u);
        EXPECT_EQ (schema().stems[0].rules[0], phrase);
        EXPECT_EQ (schema().stems[0].rules[1], hash);
        EXPECT_EQ (schema().stems[0].rules[2].pattern, "riser");

        // Moving the slider writes the priority.
        page->getPrioritySlider().setValue (-20.0, juce::sendNotificationSync);
        EXPECT_EQ (schema().stems[0].priority, -20);
    }

    // Exclusions whose stored text contains a comma are shown joined with ", " and still come back
    // whole while their text is unchanged.
    TEST_F (PresetStemEditorTest, AnEditOfTheExclusionsKeepsTheStoredOnesItDidNotChange)
    {
        useStoredStems ({ "Horns" });
        auto edited = preset();
        edited.schema.stems[0].excludeKeywords = { "Horn in F#, take 2", "choir" };
        state->session.updatePreset (edited);
        page->refreshEditors();
        selectStem (0);

        auto& field = page->getExclusionsEditor();
        EXPECT_EQ (field.getText(), "Horn in F#, take 2, choir");

        // Adding one, then another: the exclusion with a comma stays whole each time.
        type (field, field.getText() + ", click");
        page->commitStemEditor();
        EXPECT_EQ (schema().stems[0].excludeKeywords, juce::StringArray ("Horn in F#, take 2", "choir", "click"));
        EXPECT_EQ (field.getText(), "Horn in F#, take 2, choir, click");

        // A newline separates exclusions just as a comma does.
        type (field, field.getText() + "\nvox");
        page->commitStemEditor();
        EXPECT_EQ (schema().stems[0].excludeKeywords, juce::StringArray ("Horn in F#, take 2", "choir", "click", "vox"));

        // Its text changed: read as typed.
        type (field, "Horn in F#, take 3, choir");
        page->commitStemEditor();
        EXPECT_EQ (schema().stems[0].excludeKeywords, juce::StringArray ("Horn in F#", "take 3", "choir"));
    }

    // A commit that arrives after its stem was removed, or after another preset replaced the
    // session's, writes nothing; the page reloads the fields instead.
    TEST_F (PresetStemEditorTest, ALateCommitAfterADeleteOrAnotherPresetWritesNothing)
    {
        useStoredStems ({ "Bass", "Drums" });
        selectStem (1);
        type (page->getNameEditor(), "Kit");
        pump (20);

        // The stem went meanwhile.
        auto withoutDrums = preset();
        withoutDrums.schema.removeStem (withoutDrums.schema.stems[1].id);
        const juce::String drumsId = schema().stems[1].id;
        state->session.updatePreset (withoutDrums);
        // The stem was removed before this commit ran, so the commit must not recreate it under
        // its old id.
        page->commitStemEditor();
        EXPECT_EQ (schema().findStem (drumsId), nullptr);
        EXPECT_EQ (stemNames(), juce::StringArray ("Bass"));

        // Another preset with a stem of the same id came in: its fields are reloaded and
        // nothing typed for the old one lands in it.
        selectStem (0);
        type (page->getNameEditor(), "Typed for the first preset");
        pump (20);
        // The copy keeps the stem ids, so the pending edit's stem id still matches a stem in the
        // new preset.
        auto other = preset().copyUnderNewId ("Other", PresetKind::publisher);
        other.schema.stems[0].displayName = "Other bass";
        state->session.setPreset (other);
        page->commitStemEditor();
        EXPECT_EQ (schema().stems[0].displayName, "Other bass");
        EXPECT_EQ (page->getNameEditor().getText(), "Other bass");
        EXPECT_FALSE (page->isStemEditPending());
        // Waiting past the debounce shows that the pending timer was dropped too, not just the
        // explicit commit.
        pump (PresetPage::debounceMs + 100);
        EXPECT_EQ (schema().stems[0].displayName, "Other bass");
    }

    // With no stems, every text field is empty and disabled, and so are the slider and the stem
    // buttons.
    TEST_F (PresetStemEditorTest, WithoutStemsTheFieldsAreEmptyAndDisabled)
    {
        useStoredStems ({});
        for (auto* editor : { &page->getNameEditor(), &page->getShortCodeEditor(), &page->getTokenEditor(),
                              &page->getRulesEditor(), &page->getExclusionsEditor() })
        {
            EXPECT_TRUE (editor->getText().isEmpty());
            EXPECT_FALSE (editor->isEnabled());
        }

        for (juce::Component* c : { (juce::Component*) &page->getPrioritySlider(), (juce::Component*) &page->getColourButton(),
                                    (juce::Component*) &page->getDuplicateStemButton(), (juce::Component*) &page->getDeleteStemButton(),
                                    (juce::Component*) &page->getUpButton(), (juce::Component*) &page->getDownButton() })
            EXPECT_FALSE (c->isEnabled());
    }

    // The plurals toggle and the numbering combo write the preset at once, without a debounce.
    // Combo id 1 selects schemaIndex and id 2 selects consecutiveExported.
    TEST_F (PresetStemEditorTest, PluralsAndNumberingWriteThePresetAtOnce)
    {
        useStoredStems ({ "Bass" });
        page->getPluralToggle().setToggleState (! schema().matchPlurals, juce::sendNotificationSync);
        EXPECT_EQ (schema().matchPlurals, page->getPluralToggle().getToggleState());

        page->getNumberingCombo().setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (preset().exportSettings.naming.numbering, Numbering::schemaIndex);
        page->getNumberingCombo().setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (preset().exportSettings.naming.numbering, Numbering::consecutiveExported);
    }

    // Items of the edited rules text that equal a stored rule's formatted text reuse that rule;
    // any other item is parsed as typed.
    TEST (PresetRuleEdits, StoredRulesSurviveUnlessTheirTextChanged)
    {
        KeywordRule phrase ("boom", 0, "note");
        phrase.mode = KeywordMode::phrase;
        const std::vector<KeywordRule> stored { phrase, KeywordRule ("a,b"), KeywordRule ("riser", 5), KeywordRule ("x!y @2") };
        // The text an editor shows for the stored rules, used both as the loaded and as the edited
        // text.
        const auto loaded = formatRuleList (stored);

        // Unchanged text gives back the stored rules exactly, including the note and the comma in
        // "a,b".
        EXPECT_EQ (rulesFromEditedText (stored, loaded, loaded), stored);

        // Items that are a stored rule's text keep it, special characters and all.
        const auto edited = rulesFromEditedText (stored, loaded, "boom, riser  @5, hit, a,b\nx!y @2 @2");
        ASSERT_EQ (edited.size(), 5u);
        EXPECT_EQ (edited[0], phrase);
        EXPECT_EQ (edited[1], stored[2]);
        EXPECT_EQ (edited[2].pattern, "hit");
        EXPECT_EQ (edited[3], stored[1]);
        EXPECT_EQ (edited[4].pattern, "x");   // not the stored text: read as typed

        // A stored text inside a longer item is not taken for the rule.
        const auto inside = rulesFromEditedText (stored, loaded, "big a,b");
        ASSERT_EQ (inside.size(), 2u);
        EXPECT_EQ (inside[0].pattern, "big a");

        // Parsing trims each item, treats "\r\n" as a separator and drops empty items.
        EXPECT_EQ (parseExclusionText (" choir,\nvox\r\n, "), juce::StringArray ("choir", "vox"));
        EXPECT_EQ (exclusionsFromEditedText ({ "choir" }, "choir", " choir,\nvox\r\n, "), juce::StringArray ("choir", "vox"));
        EXPECT_EQ (formatExclusionText ({ "choir", "vox" }), "choir, vox");
    }

    TEST (PresetRuleEdits, StoredExclusionsSurviveUnlessTheirTextChanged)
    {
        // Stored exclusions with a comma, a newline, an empty string and ", " inside them, all of
        // which formatting joins ambiguously.
        const juce::StringArray stored { "Horn in F#, take 2", "choir", "a\nb", "", "x, y" };
        const auto loaded = formatExclusionText (stored);

        // Unchanged text gives back every stored exclusion, the empty one included.
        EXPECT_EQ (exclusionsFromEditedText (stored, loaded, loaded), stored);

        // Cases cover reordering, repeats (the stored text is reused once and the repeat is
        // split), a stored text inside a longer item, and an empty edit that gives no exclusions.
        const struct
        {
            const char* edited;
            juce::StringArray expected;
        } cases[] = {
            { "Horn in F#, take 2, choir, a\nb, x, y, click", { "Horn in F#, take 2", "choir", "a\nb", "x, y", "click" } },
            { "click\nx, y ,Horn in F#, take 2", { "click", "x, y", "Horn in F#, take 2" } },       // moved about
            { "Horn in F#, take 2, Horn in F#, take 2", { "Horn in F#, take 2", "Horn in F#", "take 2" } }, // each kept once
            { "French Horn in F#, take 2", { "French Horn in F#", "take 2" } },   // inside a longer item: as typed
            { "Horn in F#, take 22", { "Horn in F#", "take 22" } },
            { "", {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.edited);
            EXPECT_EQ (exclusionsFromEditedText (stored, loaded, c.edited), c.expected);
        }
    }

    // The colour button opens its chooser inside the page's window, not in a window of its own
    // that the window manager's next notice of the page window's geometry would close; a colour
    // picked there is the stem's.
    TEST_F (PresetStemEditorTest, TheColourChooserOpensInsideItsWindowAndColoursTheStem)
    {
        useStoredStems ({ "Bass", "Drums" });
        showOnDesktop();
        selectStem (1);

        page->getColourButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return page->getOpenColourSelector() != nullptr; }));
        auto* selector = page->getOpenColourSelector();
        // The chooser must sit in a CallOutBox placed inside the page's top-level component rather
        // than on the desktop.
        auto* box = dynamic_cast<juce::CallOutBox*> (selector->getParentComponent());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getParentComponent(), page->getTopLevelComponent());
        EXPECT_FALSE (box->isOnDesktop());

        selector->setCurrentColour (juce::Colour (0xff204060));
        // The picked colour reaches the stem through the message loop, so the test pumps until it
        // does; the other stem stays unchanged.
        EXPECT_TRUE (pumpUntil ([&] { return schema().stems[1].colour == juce::Colour (0xff204060).getARGB(); }));
        EXPECT_NE (schema().stems[0].colour, juce::Colour (0xff204060).getARGB());

        // Closes the open call-out so that it does not outlive the test's page.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump (50);
    }
}
