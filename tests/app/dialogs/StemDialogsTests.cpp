/*
 * Tests the new-stem popup menu and the handler for the item the user picks from it.
 * addNewStemMenuItems appends items to a host menu, and handleNewStemMenuResult acts on the chosen
 * id: it makes a stem from a template or a typed name, or reuses one, puts the selected tracks in
 * it manually, and may save the typed name as a user template. The fixture starts with three stems
 * and three imported tracks, the first two selected. The scripted dialogs record every question
 * and answer from queued texts. describe flattens menus so their text, ids and enabled flags can
 * be compared against the 200000, 201000 and 202000 id bases.
 */
#include "app/StemDialogs.h"

#include "app/dialogs/DialogsTestSupport.h"
#include "core/model/TemplatePalette.h"
#include "support/TemplateStoreFilling.h"

#include <functional>
#include <vector>

namespace korvid::ui
{
namespace
{
    using dialogstest::DialogsTest;
    using Kind = testing::ScriptedDialogs::Kind;

    /** One menu entry as the user sees it. */
    struct MenuEntry
    {
        juce::String text;
        int id = 0;
        bool enabled = false;
        bool separator = false;
        bool hasSubMenu = false;
        // Filled by describe only when hasSubMenu is set; otherwise it stays empty.
        std::vector<MenuEntry> subMenu;
    };

    // Walks the menu with JUCE's item iterator and recurses into each submenu, so nested levels
    // keep their order. The host's own items are included, which is why entry 0 is the host item
    // in the menu tests.
    std::vector<MenuEntry> describe (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        juce::PopupMenu::MenuItemIterator it (menu);

        while (it.next())
        {
            const auto& item = it.getItem();
            // Aggregate order must match MenuEntry's field order; the submenu starts empty and is
            // filled just below.
            MenuEntry entry { item.text, item.itemID, item.isEnabled, item.isSeparator, item.subMenu != nullptr, {} };

            if (item.subMenu != nullptr)
                entry.subMenu = describe (*item.subMenu);

            entries.push_back (std::move (entry));
        }

        return entries;
    }

    // Returns the palette index of the first built-in template whose category matches exactly, or
    // -1. Tests add 202000 to it to get that template's menu id, e.g. index 7 gives 202007.
    int paletteIndexOf (const juce::String& category)
    {
        const auto& palette = builtInTemplates();

        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].category == category)
                return (int) i;

        return -1;
    }

    class StemDialogsTest : public DialogsTest
    {
    protected:
        void SetUp() override
        {
            DialogsTest::SetUp();
            // The second value of each pair is a file-name token; Gamma's token GMA is what the
            // duplicate-name test matches against.
            useStems ({ { "Alpha", {} }, { "Beta", {} }, { "Gamma", "GMA" } });
            // The third track stays unselected, so expectManuallyIn can check that assignment
            // reaches only the selected tracks.
            trackIds = importTracks ("Cue", { "Take 1.wav", "Take 2.wav", "Take 3.wav" });
            selected = { trackIds[0], trackIds[1] };
        }

        void addUserTemplate (const juce::String& name, juce::StringArray keywords)
        {
            juce::String error;
            // Category "User", short code "UT" and exclude keyword "not" are fixed; an ASSERT here
            // ends only this helper, but the failure still fails the test.
            ASSERT_TRUE (state->templates.addOrReplace (StemTemplate ("User", name, "UT", 0xff112233, keywords, { "not" }),
                                                        error)) << error;
        }

        /** The names a menu opened now shows. */
        juce::StringArray shownTemplates() const
        {
            // Taken at the moment a menu would open; tests pass this snapshot to the handler as
            // the list the menu was built from.
            return templateNames (state->templates.templates);
        }

        /** Nothing about stems, assignments or templates changed, and no question was asked. */
        void expectUnchanged (size_t stemsBefore, size_t templatesBefore)
        {
            // Compares against the counts taken before the call, because the fixture's stem count
            // varies between cases.
            EXPECT_EQ (schema().stems.size(), stemsBefore);
            EXPECT_EQ (state->templates.templates.size(), templatesBefore);
            EXPECT_TRUE (dialogs->asked.empty());

            // Requires every track to be unassigned, so it only holds while nothing has been
            // assigned earlier in the test.
            for (const auto& id : trackIds)
                EXPECT_TRUE (track (id).stemId.isEmpty());
        }

        void expectManuallyIn (const juce::String& stemId)
        {
            for (const auto& id : selected)
            {
                EXPECT_EQ (track (id).stemId, stemId);
                EXPECT_EQ (track (id).source, AssignmentSource::manual);
            }

            EXPECT_TRUE (track (trackIds[2]).stemId.isEmpty());   // not selected
        }

        // trackIds holds all three imported tracks in import order; selected holds the first two.
        juce::StringArray trackIds, selected;
    };

    //==============================================================================
    TEST_F (StemDialogsTest, MenuOffersUserTemplatesBuiltInCategoriesAndNewStemWhileTheSchemaHasRoom)
    {
        const auto categories = templateCategories();
        ASSERT_TRUE (categories.contains ("Blank"));   // otherwise leaving it out shows nothing
        const auto& palette = builtInTemplates();

        struct Case { const char* label; bool userTemplates; int stems; };

        // The cases run in order and share fixture state: the user templates added in the second
        // case are still there in the third, which also fills the schema to its cap.
        for (const auto& c : { Case { "room, no user templates", false, 3 },
                               Case { "room, user templates", true, 3 },
                               Case { "full, user templates", true, maxStemsInSchema } })
        {
            SCOPED_TRACE (c.label);

            // Guards against adding the same two templates again, since the store is not reset
            // between cases.
            if (c.userTemplates && state->templates.templates.empty())
            {
                addUserTemplate ("Zither", { "zither" });
                addUserTemplate ("Accordion", { "accordion" });   // the store sorts by name
            }

            fillSchemaTo (c.stems);
            // Leaf items are enabled only while the schema has fewer than maxStemsInSchema stems,
            // so the full case expects them all disabled.
            const bool enabled = c.stems < maxStemsInSchema;

            juce::PopupMenu menu;
            menu.addItem (1, "Host item");
            addNewStemMenuItems (menu, *state, shownTemplates());
            const auto entries = describe (menu);

            // Expected layout: the host item, a separator, the optional user-template submenu, the
            // built-in submenu, then "New stem" last.
            ASSERT_EQ (entries.size(), c.userTemplates ? 5u : 4u);
            EXPECT_TRUE (entries[1].separator);
            size_t next = 2;

            if (c.userTemplates)
            {
                const auto& user = entries[next++];
                EXPECT_EQ (user.text, "New stem from user template");
                EXPECT_EQ (user.enabled, enabled);
                ASSERT_EQ (user.subMenu.size(), 2u);

                for (size_t i = 0; i < 2; ++i)
                {
                    // User items take 201000 plus their position in the sorted store, so Accordion
                    // is 201000 and Zither is 201001.
                    EXPECT_EQ (user.subMenu[i].text, state->templates.templates[i].displayName);
                    EXPECT_EQ (user.subMenu[i].id, 201000 + (int) i);
                    EXPECT_EQ (user.subMenu[i].enabled, enabled);
                }

                EXPECT_EQ (user.subMenu[0].text, "Accordion");
            }

            const auto& fromTemplate = entries[next++];
            EXPECT_EQ (fromTemplate.text, "New stem from template");
            EXPECT_EQ (fromTemplate.enabled, enabled);
            // One submenu per category, with Blank left out.
            ASSERT_EQ ((int) fromTemplate.subMenu.size(), categories.size() - 1);

            size_t shown = 0;

            for (const auto& category : categories)
            {
                if (category == "Blank")
                    continue;

                const auto& sub = fromTemplate.subMenu[shown++];
                EXPECT_EQ (sub.text, category);
                // Category submenus stay enabled even with a full schema; only their leaf items
                // follow the room check.
                EXPECT_TRUE (sub.enabled);

                std::vector<MenuEntry> expected;

                for (size_t i = 0; i < palette.size(); ++i)
                    if (palette[i].category == category)
                        expected.push_back ({ palette[i].displayName, 202000 + (int) i, enabled, false, false, {} });

                ASSERT_EQ (sub.subMenu.size(), expected.size());

                for (size_t i = 0; i < expected.size(); ++i)
                {
                    EXPECT_EQ (sub.subMenu[i].text, expected[i].text);
                    EXPECT_EQ (sub.subMenu[i].id, expected[i].id);
                    EXPECT_EQ (sub.subMenu[i].enabled, enabled);
                }
            }

            const auto& newStem = entries[next];
            EXPECT_EQ (newStem.text, "New stem");
            EXPECT_EQ (newStem.id, 200000);
            EXPECT_EQ (newStem.enabled, enabled);
        }

        // An empty host menu gets no separator in front.
        juce::PopupMenu empty;
        addNewStemMenuItems (empty, *state, shownTemplates());
        // With no host items before it, the first added entry is a real item rather than a
        // separator.
        EXPECT_FALSE (describe (empty).front().separator);
    }

    TEST_F (StemDialogsTest, ResultIdsOutsideTheRangeAreTheCallersAndUnusableOnesDoNothing)
    {
        addUserTemplate ("Zither", { "zither" });
        const int paletteSize = (int) builtInTemplates().size();
        // The first Combined template stands in for a usable built-in id.
        const int firstNonBlank = paletteIndexOf ("Combined");
        ASSERT_GE (firstNonBlank, 0);

        struct Case { const char* label; int id; bool handled; juce::StringArray ids; int stems; };

        // Ids 199999 and 203000 lie outside 200000 to 202999 and must be returned unhandled for
        // the host to act on. Ids inside the range that name no template, or usable ids with no
        // tracks or a full schema, are claimed but change nothing.
        const std::vector<Case> cases {
            { "below the range", 199999, false, selected, 3 },
            { "above the range", 203000, false, selected, 3 },
            { "between new stem and user templates", 200001, true, selected, 3 },
            { "last before user templates", 200999, true, selected, 3 },
            { "user template past the list", 201001, true, selected, 3 },
            { "built-in past the palette", 202000 + paletteSize, true, selected, 3 },
            { "last of the range", 202999, true, selected, 3 },
            { "new stem without tracks", 200000, true, {}, 3 },
            { "user template without tracks", 201000, true, {}, 3 },
            { "built-in without tracks", 202000 + firstNonBlank, true, {}, 3 },
            { "new stem with a full schema", 200000, true, selected, maxStemsInSchema },
            { "user template with a full schema", 201000, true, selected, maxStemsInSchema },
            { "built-in with a full schema", 202000 + firstNonBlank, true, selected, maxStemsInSchema },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            fillSchemaTo (c.stems);
            // Cleared per case so expectUnchanged sees only questions raised by this call.
            dialogs->asked.clear();
            const auto stemsBefore = schema().stems.size();

            EXPECT_EQ (handleNewStemMenuResult (c.id, *state, nullptr, c.ids, shownTemplates()), c.handled);
            // The single template is the Zither added above; no case may add or remove one.
            expectUnchanged (stemsBefore, 1);
        }
    }

    TEST_F (StemDialogsTest, ATemplateMakesAStemForTheTracksOrUsesTheStemOfThatName)
    {
        addUserTemplate ("Zither", { "zither", "cimbalom" });
        const int builtIn = paletteIndexOf ("Combined");
        ASSERT_GE (builtIn, 0);
        // Copies are taken so the expected values stay fixed while the store and schema change.
        const auto builtInTemplate = builtInTemplates()[(size_t) builtIn];
        const auto userTemplate = state->templates.templates[0];

        struct Case
        {
            const char* label;
            int id;
            StemTemplate expected;
            juce::String existingName;    // a stem already named so (display name or token), or empty
            juce::String existingToken;
        };

        // An existing stem is reused when its name matches ignoring case and surrounding blanks,
        // or when its file-name token matches the template's name. The template is then not
        // applied again.
        const std::vector<Case> cases {
            { "built-in, new", 202000 + builtIn, builtInTemplate, {}, {} },
            { "built-in, same name in other case", 202000 + builtIn, builtInTemplate,
              "  " + builtInTemplate.displayName.toUpperCase() + " ", {} },
            { "built-in, same file-name token", 202000 + builtIn, builtInTemplate, "Something else",
              builtInTemplate.displayName.toLowerCase() },
            { "user, new", 201000, userTemplate, {}, {} },
            { "user, same name", 201000, userTemplate, "zither", {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            // Resets the schema so each case starts from two stems whatever the last case added.
            useStems ({ { "Alpha", {} }, { "Beta", {} } });

            juce::String existingId;

            if (c.existingName.isNotEmpty())
            {
                // The matching stem sits between the others, so the handler has to find it by name
                // and not by position.
                useStems ({ { "Alpha", {} }, { c.existingName, c.existingToken }, { "Beta", {} } });
                existingId = schema().stems[1].id;
            }

            const auto stemsBefore = schema().stems.size();
            dialogs->asked.clear();

            EXPECT_TRUE (handleNewStemMenuResult (c.id, *state, nullptr, selected, shownTemplates()));
            EXPECT_TRUE (dialogs->asked.empty());
            EXPECT_EQ (state->templates.templates.size(), 1u);   // no template is made from a template

            if (existingId.isNotEmpty())
            {
                EXPECT_EQ (schema().stems.size(), stemsBefore);
                expectManuallyIn (existingId);
                continue;
            }

            ASSERT_EQ (schema().stems.size(), stemsBefore + 1);
            const auto& added = schema().stems.back();
            EXPECT_TRUE (added.id.isNotEmpty());
            // Stem indexes count from one: with two stems before, the new stem's index is 3.
            EXPECT_EQ (added.index, (int) stemsBefore + 1);
            EXPECT_EQ (added.displayName, c.expected.displayName);
            EXPECT_EQ (added.shortCode, c.expected.shortCode);
            EXPECT_EQ (added.colour, c.expected.colourARGB);
            EXPECT_EQ (added.excludeKeywords, c.expected.excludeKeywords);
            // Each template keyword becomes one rule, in keyword order.
            ASSERT_EQ ((int) added.rules.size(), c.expected.keywords.size());

            for (size_t i = 0; i < added.rules.size(); ++i)
                EXPECT_EQ (added.rules[i].pattern, c.expected.keywords[(int) i]);

            expectManuallyIn (added.id);
        }
    }

    TEST_F (StemDialogsTest, AUserTemplateChosenAfterTheListChangedIsTheOneTheMenuShowed)
    {
        addUserTemplate ("Mandolin", { "mandolin" });
        addUserTemplate ("Zither", { "zither" });
        const auto shown = shownTemplates();    // the menu opens: Mandolin, Zither
        // The id is worked out from the snapshot: Zither is at position 1, so the item is
        // firstUserTemplate + 1.
        const int zitherItem = newStemMenuIds::firstUserTemplate + shown.indexOf ("Zither");

        // Another window's change lands before the answer: a template sorted in front.
        addUserTemplate ("Accordion", { "accordion" });
        // One stem only, so the stem made from the template is the second.
        useStems ({ { "Alpha", {} } });

        // After the change the store holds Accordion, Mandolin, Zither, and position 1 would now
        // be Mandolin. The handler must resolve the id through the shown list and still make
        // Zither.
        EXPECT_TRUE (handleNewStemMenuResult (zitherItem, *state, nullptr, selected, shown));
        ASSERT_EQ (schema().stems.size(), 2u);
        EXPECT_EQ (schema().stems.back().displayName, "Zither");
        expectManuallyIn (schema().stems.back().id);

        // One forgotten since does nothing.
        juce::String error;
        ASSERT_TRUE (state->templates.remove ("Mandolin", error)) << error;
        // Mandolin was at position 0 in the snapshot; the id is still claimed, but no stem is
        // added for a template that is gone.
        const int mandolinItem = newStemMenuIds::firstUserTemplate + shown.indexOf ("Mandolin");
        EXPECT_TRUE (handleNewStemMenuResult (mandolinItem, *state, nullptr, selected, shown));
        EXPECT_EQ (schema().stems.size(), 2u);
    }

    TEST_F (StemDialogsTest, NewStemByNameAssignsTheTracksAndIsKeptAsAUserTemplateOnce)
    {
        addUserTemplate ("Zither", { "zither", "cimbalom" });
        const auto builtInName = builtInTemplates()[(size_t) paletteIndexOf ("Combined")].displayName;

        struct Case
        {
            const char* label;
            juce::String typed, name;
            KeywordMode mode;
            bool keptAsTemplate;
        };

        // Typed names are trimmed. A name containing a space gets a phrase rule, otherwise a token
        // rule. A name that matches an existing template ignoring case is not stored again.
        const std::vector<Case> cases {
            { "two words", "Solo Violin", "Solo Violin", KeywordMode::phrase, true },
            { "one word, blanks around", "  Taiko  ", "Taiko", KeywordMode::token, true },
            { "a built-in template's name", builtInName.toLowerCase(), builtInName.toLowerCase(),
              builtInName.containsChar (' ') ? KeywordMode::phrase : KeywordMode::token, false },
            { "a user template's name", "ZITHER", "ZITHER", KeywordMode::token, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            useStems ({ { "Alpha", {} }, { "Beta", {} }, { "Gamma", "GMA" } });
            state->templates.load();   // what is on disk: the store saves every template it keeps
            const auto templatesBefore = state->templates.templates;
            dialogs->asked.clear();
            // The queued answer is taken by the text prompt the handler raises.
            dialogs->texts.push_back (c.typed);

            EXPECT_TRUE (handleNewStemMenuResult (200000, *state, nullptr, selected, shownTemplates()));

            ASSERT_EQ (dialogs->asked.size(), 1u);
            EXPECT_EQ (dialogs->asked[0].kind, Kind::text);
            EXPECT_EQ (dialogs->asked[0].title, "New stem");
            // The count in the message comes from the two selected tracks.
            EXPECT_EQ (dialogs->asked[0].message,
                       "2 track(s) will be put in it, and it will be kept as a template for next time.");
            EXPECT_EQ (dialogs->asked[0].initialText, "");
            EXPECT_EQ (dialogs->asked[0].okText, "Create");
            EXPECT_EQ (dialogs->asked[0].fieldLabel, "Name");

            ASSERT_EQ (schema().stems.size(), 4u);
            const auto& added = schema().stems.back();
            EXPECT_TRUE (added.id.isNotEmpty());
            // With three stems before, the new one gets index 4, and the test expects
            // autoStemColour (3) for its colour.
            EXPECT_EQ (added.index, 4);
            EXPECT_EQ (added.displayName, c.name);
            EXPECT_EQ (added.fileNameToken, c.name);
            EXPECT_EQ (added.shortCode, "");
            EXPECT_EQ (added.colour, autoStemColour (3));
            EXPECT_EQ (added.priority, 0);
            EXPECT_FALSE (added.required);
            EXPECT_TRUE (added.excludeKeywords.isEmpty());
            EXPECT_FALSE (added.emptyPolicy.has_value());
            EXPECT_EQ (added.namingTemplate, "");
            ASSERT_EQ (added.rules.size(), 1u);
            EXPECT_EQ (added.rules[0].pattern, c.name);
            EXPECT_EQ (added.rules[0].mode, c.mode);
            EXPECT_EQ (added.rules[0].priority, 0);
            EXPECT_TRUE (added.rules[0].excludes.isEmpty());
            EXPECT_EQ (added.rules[0].note, "");
            expectManuallyIn (added.id);

            // Read back from the file, so the template is kept for the next run too.
            TemplateStore reloaded (TemplateStore::defaultFile());

            if (! c.keptAsTemplate)
            {
                // When the name is not kept, the file keeps the same templates with the same names
                // and keywords as before.
                ASSERT_EQ (reloaded.templates.size(), templatesBefore.size());

                for (size_t i = 0; i < templatesBefore.size(); ++i)
                {
                    EXPECT_EQ (reloaded.templates[i].displayName, templatesBefore[i].displayName);
                    EXPECT_EQ (reloaded.templates[i].keywords, templatesBefore[i].keywords);
                }

                continue;
            }

            ASSERT_EQ (reloaded.templates.size(), templatesBefore.size() + 1);
            const StemTemplate* kept = nullptr;

            // Found by name rather than position, because the store orders templates by name.
            for (const auto& t : reloaded.templates)
                if (t.displayName == c.name)
                    kept = &t;

            ASSERT_NE (kept, nullptr);
            EXPECT_EQ (kept->category, "User");
            EXPECT_EQ (kept->shortCode, "");
            EXPECT_EQ (kept->colourARGB, autoStemColour (3));
            EXPECT_EQ (kept->keywords, juce::StringArray (c.name));
            EXPECT_TRUE (kept->excludeKeywords.isEmpty());
        }
    }

    // The stem is what the user asked for and is made; the template is extra, and when the
    // store refuses it the user hears the store's reason rather than nothing.
    TEST_F (StemDialogsTest, NewStemIsMadeWhenTheStoreRefusesItsTemplateAndTheStoreSaysWhy)
    {
        struct Case
        {
            const char* label;
            std::function<void()> fillStore;
            juce::String prompt;
            std::function<bool (const juce::String&)> isStoreSentence;
        };

        const std::vector<Case> cases {
            { "a file near its size limit",
              [this] { test::fillTemplateStoreToWithin (state->templates, 16); },
              "2 track(s) will be put in it.",   // no template fits in 16 bytes, so none is promised
              [] (const juce::String& text)
              {
                  // Checked by start and end only, because the size in between depends on what the
                  // filler wrote.
                  return text.startsWith ("The stem templates would take 4.")
                      && text.endsWith (" MB, more than the 4 MB their file may hold, so the change was not saved.");
              } },
            { "as many templates as it keeps",
              [this]
              {
                  // Fills the store straight to its count limit and saves it, so the file matches
                  // the memory list.
                  for (int i = 0; i < TemplateStore::maxTemplates; ++i)
                      state->templates.templates.push_back (StemTemplate ("User", "Kept " + juce::String (i).paddedLeft ('0', 3),
                                                                          {}, 0xff112233, { "kept" }, {}));
                  juce::String error;
                  ASSERT_TRUE (state->templates.save (error)) << error;
              },
              "2 track(s) will be put in it.",   // it cannot be kept, so it is not promised
              [] (const juce::String& text) { return text == "That is as many templates as you can keep."; } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            useStems ({ { "Alpha", {} }, { "Beta", {} }, { "Gamma", "GMA" } });
            state->templates.templates.clear();
            c.fillStore();
            const auto templatesBefore = state->templates.templates.size();
            juce::MemoryBlock fileBefore;
            // A snapshot of the file's bytes, compared after the call to show the refused save
            // left it untouched.
            ASSERT_TRUE (state->templates.file.loadFileAsData (fileBefore));

            dialogs->asked.clear();
            dialogs->texts.push_back (juce::String ("Taiko"));
            EXPECT_TRUE (handleNewStemMenuResult (newStemMenuIds::newStem, *state, nullptr, selected, shownTemplates()));

            // Two questions: the name prompt, then the warning carrying the store's sentence.
            ASSERT_EQ (dialogs->asked.size(), 2u);
            EXPECT_EQ (dialogs->asked[0].title, "New stem");
            EXPECT_EQ (dialogs->asked[0].message, c.prompt);

            const auto& warning = dialogs->asked[1];
            EXPECT_EQ (warning.kind, Kind::message);
            EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (warning.title, "The template was not saved");
            EXPECT_TRUE (c.isStoreSentence (warning.message)) << warning.message;

            // The stem stands with the tracks in it; the store and its file are as they were.
            ASSERT_EQ (schema().stems.size(), 4u);
            EXPECT_EQ (schema().stems.back().displayName, "Taiko");
            expectManuallyIn (schema().stems.back().id);
            EXPECT_EQ (state->templates.templates.size(), templatesBefore);

            juce::MemoryBlock fileAfter;
            ASSERT_TRUE (state->templates.file.loadFileAsData (fileAfter));
            EXPECT_TRUE (fileAfter == fileBefore);
        }

        // With room again, the promise is back and nothing more is said.
        useStems ({ { "Alpha", {} }, { "Beta", {} }, { "Gamma", "GMA" } });
        // The next two steps empty both the memory list and the file, so the handler sees room
        // again.
        state->templates.templates.clear();
        juce::String error;
        ASSERT_TRUE (state->templates.save (error)) << error;   // the store is the file: emptied there too
        dialogs->asked.clear();
        dialogs->texts.push_back (juce::String ("Taiko"));
        // With room again, the prompt promises a template, no warning follows, and Taiko is kept.
        EXPECT_TRUE (handleNewStemMenuResult (newStemMenuIds::newStem, *state, nullptr, selected, shownTemplates()));
        ASSERT_EQ (dialogs->asked.size(), 1u);
        EXPECT_EQ (dialogs->asked[0].message,
                   "2 track(s) will be put in it, and it will be kept as a template for next time.");
        ASSERT_EQ (state->templates.templates.size(), 1u);
        EXPECT_EQ (state->templates.templates[0].displayName, "Taiko");
    }

    // The prompt is read before a name is typed: it promises a template exactly when the store
    // would take the smallest one it can make (a one-letter name), by the store's own measure.
    TEST_F (StemDialogsTest, TheTemplatePromiseFollowsTheStoresSizeLimit)
    {
        // The smallest template the handler can make: a one-letter name used as its only keyword,
        // with the colour a new fourth stem gets.
        const auto smallest = StemTemplate ("User", "a", {}, autoStemColour (3), { "a" }, {});
        test::fillTemplateStoreToWithin (state->templates, 0);
        auto withSmallest = state->templates.templates;
        withSmallest.push_back (smallest);
        // The room is the byte cost of adding the smallest template to the current list, measured
        // with the same file encoding the store uses.
        const auto room = test::templateFileBytes (withSmallest) - test::templateFileBytes (state->templates.templates);

        struct Case
        {
            const char* label;
            juce::int64 room;
            const char* typed;
            bool promised, kept;
        };

        // With exactly that room, "a" is promised and kept; one byte less, it is neither. Taiko
        // needs more bytes than "a", so it is promised but refused with a warning.
        const Case cases[] = {
            { "room for the smallest", room, "a", true, true },
            { "a byte short of it", room - 1, "a", false, false },
            // A longer name than the promise could allow for is refused and said.
            { "room for the smallest, a longer name", room, "Taiko", true, false },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            useStems ({ { "Alpha", {} }, { "Beta", {} }, { "Gamma", "GMA" } });
            state->templates.templates.clear();
            test::fillTemplateStoreToWithin (state->templates, c.room);
            dialogs->asked.clear();
            dialogs->texts.push_back (juce::String (c.typed));

            EXPECT_TRUE (handleNewStemMenuResult (newStemMenuIds::newStem, *state, nullptr, selected, shownTemplates()));

            ASSERT_GE (dialogs->asked.size(), 1u);
            EXPECT_EQ (dialogs->asked[0].message,
                       c.promised ? "2 track(s) will be put in it, and it will be kept as a template for next time."
                                  : "2 track(s) will be put in it.");
            EXPECT_EQ (schema().stems.back().displayName, c.typed);
            // The filler leaves one template in the store here, so a kept name makes two.
            EXPECT_EQ (state->templates.templates.size(), c.kept ? 2u : 1u);
            // A refused template adds the warning as a second question.
            ASSERT_EQ (dialogs->asked.size(), c.kept ? 1u : 2u);

            if (! c.kept)
            {
                EXPECT_EQ (dialogs->asked[1].title, "The template was not saved");
            }
        }
    }

    TEST_F (StemDialogsTest, ATypedNameAStemAlreadyHasIsRefusedWithItsNumber)
    {
        struct Case { const char* typed; juce::String sentence; };

        // The typed name is trimmed and compared ignoring case with display names and tokens, so "
        // beta " hits Beta and "gma" hits Gamma's token. The stem is named by its two-digit
        // number.
        for (const auto& c : { Case { " beta ", "Stem 02 is already called 'Beta'. Assign these tracks to it instead, "
                                                "or pick another name." },
                               Case { "gamma", "Stem 03 is already called 'Gamma'. Assign these tracks to it instead, "
                                               "or pick another name." },
                               Case { "gma", "Stem 03 is already called 'Gamma'. Assign these tracks to it instead, "
                                             "or pick another name." } })
        {
            SCOPED_TRACE (c.typed);
            dialogs->asked.clear();
            dialogs->texts.push_back (juce::String (c.typed));

            EXPECT_TRUE (handleNewStemMenuResult (200000, *state, nullptr, selected, shownTemplates()));

            ASSERT_EQ (dialogs->asked.size(), 2u);
            const auto& warning = dialogs->asked[1];
            EXPECT_EQ (warning.kind, Kind::message);
            EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (warning.title, "That name is already taken");
            EXPECT_EQ (warning.message, c.sentence);

            // Cleared because expectUnchanged requires that no question is on record; the warning
            // was already checked.
            dialogs->asked.clear();
            // Three stems, no templates, no track assigned: nothing was made.
            expectUnchanged (3, 0);
        }
    }

    TEST_F (StemDialogsTest, CancelABlankNameOrASchemaFilledMeanwhileMakesNoStem)
    {
        struct Case { const char* label; std::optional<juce::String> answer; bool fillWhileAsking; };

        for (const auto& c : { Case { "cancel", std::nullopt, false },
                               Case { "blank", juce::String (" \t "), false },
                               Case { "schema filled meanwhile", juce::String ("Fresh"), true } })
        {
            SCOPED_TRACE (c.label);
            dialogs->asked.clear();
            // Keeps the prompt open, so the test can change the schema before the answer arrives.
            dialogs->answerAtOnce = false;
            // An empty optional answers the prompt as cancelled.
            dialogs->texts.push_back (c.answer);

            // Returns true at once because the id is claimed even while the answer is still
            // pending.
            EXPECT_TRUE (handleNewStemMenuResult (200000, *state, nullptr, selected, shownTemplates()));
            ASSERT_EQ (dialogs->pendingCount(), 1);

            if (c.fillWhileAsking)
                fillSchemaTo (maxStemsInSchema);

            // Read after any fill, so the check is against the schema as it stood when the answer
            // came.
            const auto stemsBefore = schema().stems.size();
            dialogs->answerPending();
            dialogs->asked.clear();   // the prompt; nothing may follow it
            expectUnchanged (stemsBefore, 0);
        }
    }
}
}
