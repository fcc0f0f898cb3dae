/*
 * Adds, duplicates and deletes stems on the preset page, and saves or forgets user stem templates.
 * Every change follows the same path: copy the preset from the session with getPreset, change its
 * schema, write it back with updatePreset, then call refreshEditors and markDirty. Menus and
 * dialogs answer asynchronously, so each callback holds a SafePointer and does nothing once the
 * page has gone. Add-stem menu results are split into ranges (built-in items numbered from 1, user
 * templates, forget entries, the new-template item), and each adding path checks maxStemsInSchema
 * before it adds.
 */
#include "app/pages/preset/PresetPage.h"

#include "app/AppState.h"
#include "app/StemDialogs.h"
#include "core/model/TemplatePalette.h"
#include "ui/LayoutHelpers.h"
#include "ui/ScopedDialogOwner.h"

#include <limits>

namespace korvid::ui
{
    namespace
    {
        const juce::String noRoomTitle ("No room for more stems");

        juce::String noRoomText()
        {
            // The warning body shared by every add path, naming the limit from maxStemsInSchema.
            return "A schema holds at most " + juce::String (maxStemsInSchema) + " stems.";
        }

        juce::String templateMenuText (const StemTemplate& stemTemplate)
        {
            // Menu label: the template's name, three spaces, then its summary in brackets.
            return stemTemplate.displayName + "   (" + stemTemplate.summaryText() + ")";
        }

        /** Split at commas, trimmed, blanks dropped, the first of each word (ignoring case) kept. */
        juce::StringArray readWordField (const juce::String& text)
        {
            juce::StringArray pieces, words;
            // No quote characters are given, so every comma splits. The contains test ignores
            // case: "Kick, kick , Snare," gives "Kick" and "Snare".
            pieces.addTokens (text, ",", "");

            for (const auto& piece : pieces)
                if (const auto word = piece.trim(); word.isNotEmpty() && ! words.contains (word, true))
                    words.add (word);

            return words;
        }

        /** The figure the text starts with, read as 64 bits and held at the largest value
            instead of wrapping; 0 for text that does not start with a digit. */
        juce::int64 leadingCount (const juce::String& text)
        {
            juce::int64 value = 0;
            constexpr auto limit = std::numeric_limits<juce::int64>::max();

            // Reading stops at the first non-digit, so "12 stems" gives 12, and "-3" or "abc" give
            // 0.
            for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
            {
                const int digit = (int) (*p - '0');
                // The test asks whether value * 10 + digit would pass the limit without doing that
                // sum. Once value reaches the limit it stays there, because (limit - digit) / 10
                // is always below it. A 30-digit figure therefore reads as the largest int64.
                value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
            }

            return value;
        }

        /** The first number from `from` up that no stem uses as "Stem n" (name or token) or
            "Sn" (short code), ignoring case. */
        int nextFreeStemNumber (const StemSchema& schema, int from)
        {
            std::set<juce::String> names, codes;

            for (const auto& stem : schema.stems)
            {
                // Both the shown name and the file name token go into one set, lowercased, so
                // either form blocks "Stem n".
                names.insert (stem.displayName.trim().toLowerCase());
                names.insert (stem.effectiveFileNameToken().toLowerCase());
                codes.insert (stem.shortCode.trim().toLowerCase());
            }

            // The search starts at 1 or above. Example: from 3 with "Stem 3" and "S4" present, 3
            // fails on the name and 4 on the code, so 5 is returned.
            int n = juce::jmax (1, from);

            while (names.count ("stem " + juce::String (n)) > 0 || codes.count ("s" + juce::String (n)) > 0)
                ++n;

            return n;
        }
    }

    //==============================================================================
    std::vector<int> PresetPage::builtInTemplateMenuOrder()
    {
        const auto& palette = builtInTemplates();
        std::vector<int> order;

        // Lists palette indices in the same order createAddStemMenu numbers its built-in items:
        // category by category, palette order within each one. Menu id k is therefore the template
        // at order[k - 1]. A template whose category is not listed appears in neither.
        for (const auto& category : templateCategories())
            for (size_t i = 0; i < palette.size(); ++i)
                if (palette[i].category == category)
                    order.push_back ((int) i);

        return order;
    }

    juce::PopupMenu PresetPage::createAddStemMenu() const
    {
        juce::PopupMenu menu;
        const auto& userTemplates = templates.templates;   // addStem keeps their names with the menu

        if (! userTemplates.empty())
        {
            juce::PopupMenu userMenu, forgetMenu;

            for (size_t i = 0; i < userTemplates.size(); ++i)
            {
                // Ids are the template's position added to a base, so addStemMenuChosen can map
                // them back through the names captured when the menu was shown.
                userMenu.addItem (firstUserTemplateId + (int) i, templateMenuText (userTemplates[i]));
                forgetMenu.addItem (firstForgetTemplateId + (int) i, userTemplates[i].displayName);
            }

            userMenu.addSeparator();
            userMenu.addSubMenu ("Forget one...", forgetMenu);
            menu.addSubMenu ("User", userMenu);
            menu.addSeparator();
        }

        const auto& palette = builtInTemplates();
        // Built-in ids run on across all categories without restarting, matching
        // builtInTemplateMenuOrder.
        int id = 1;

        for (const auto& category : templateCategories())
        {
            juce::PopupMenu categoryMenu;

            for (const auto& stemTemplate : palette)
                if (stemTemplate.category == category)
                    categoryMenu.addItem (id++, templateMenuText (stemTemplate));

            menu.addSubMenu (category, categoryMenu);
        }

        menu.addSeparator();
        menu.addItem (newTemplateId, "New template...");
        return menu;
    }

    void PresetPage::addStem()
    {
        juce::Component::SafePointer<PresetPage> safeThis (this);
        // The names are captured now, from the same list the menu was built from. An answer then
        // refers to the template that was shown even if the store changes before it arrives.
        createAddStemMenu().showMenuAsync (popupMenuOptions (*this).withTargetComponent (&addStemButton),
                                           [safeThis, shownTemplates = templateNames (templates.templates)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->addStemMenuChosen (result, shownTemplates);
        });
    }

    void PresetPage::addStemMenuChosen (int result, const juce::StringArray& shownTemplates)
    {
        // Zero or below means the menu was dismissed without a choice.
        if (result <= 0)
            return;

        if (result == newTemplateId)
        {
            showTemplateEditor();
        }
        else if (result >= firstForgetTemplateId)
        {
            const int position = result - firstForgetTemplateId;

            // A position outside the captured names is ignored rather than used as an index.
            if (juce::isPositiveAndBelow (position, shownTemplates.size()))
                confirmForgetTemplate (shownTemplates[position]);
        }
        else if (result >= firstUserTemplateId)
        {
            const int position = result - firstUserTemplateId;

            if (juce::isPositiveAndBelow (position, shownTemplates.size()))
                addFromUserTemplate (shownTemplates[position]);
        }
        else
        {
            const auto order = builtInTemplateMenuOrder();

            // Here result is at least 1, so result - 1 below is a valid index whenever this test
            // passes.
            if (result > (int) order.size())
                return;

            const int index = order[(size_t) (result - 1)];
            juce::Component::SafePointer<PresetPage> safeThis (this);
            // An empty stem id is passed on to the clash lookups. The stem is only added after OK,
            // or directly when no clash is found.
            confirmNameClash (builtInTemplates()[(size_t) index].displayName, {}, [safeThis, index]
            {
                if (safeThis != nullptr)
                    safeThis->addStemFromTemplate (index);
            });
        }
    }

    void PresetPage::addStemFromTemplate (int builtInIndex)
    {
        const auto& palette = builtInTemplates();

        // The index can come from a callback, so it is checked against the palette again.
        if (builtInIndex < 0 || builtInIndex >= (int) palette.size())
            return;

        auto preset = appState.session.getPreset();

        if ((int) preset.schema.stems.size() >= maxStemsInSchema)
        {
            showWarning (noRoomTitle, noRoomText());
            return;
        }

        const auto& stemTemplate = palette[(size_t) builtInIndex];
        auto stem = stemTemplate.toStem();
        // The template's own code is tried first, then with 2, 3 and so on appended, compared
        // ignoring case. Example: with "KD" and "kd2" taken, the stem gets "KD3". An empty code
        // stays empty and skips the loop.
        auto candidate = stemTemplate.shortCode;

        const auto codeTaken = [&preset] (const juce::String& code)
        {
            for (const auto& existing : preset.schema.stems)
                if (existing.shortCode.equalsIgnoreCase (code))
                    return true;

            return false;
        };

        for (int n = 2; candidate.isNotEmpty() && codeTaken (candidate); ++n)
            candidate = stemTemplate.shortCode + juce::String (n);

        stem.shortCode = candidate;
        // The new stem becomes the selection, using the id addStem hands back.
        selectedStemId = preset.schema.addStem (std::move (stem)).id;
        appState.session.updatePreset (std::move (preset));
        refreshEditors();
        markDirty();
    }

    void PresetPage::addFromUserTemplate (const juce::String& name)
    {
        const auto* held = templateNamed (templates.templates, name);

        if (held == nullptr)
            return;

        // A copy is taken because the callback may run after the template list has changed.
        const auto stemTemplate = *held;
        juce::Component::SafePointer<PresetPage> safeThis (this);

        confirmNameClash (stemTemplate.displayName, {}, [safeThis, stemTemplate]
        {
            if (safeThis == nullptr)
                return;

            auto& page = *safeThis;
            auto preset = page.appState.session.getPreset();

            // The room is checked again here because the preset may have changed while the dialog
            // was open.
            if ((int) preset.schema.stems.size() >= maxStemsInSchema)
            {
                page.showWarning (noRoomTitle, noRoomText());
                return;
            }

            page.selectedStemId = preset.schema.addStem (stemTemplate.toStem()).id;
            page.appState.session.updatePreset (std::move (preset));
            page.refreshEditors();
            page.markDirty();
        });
    }

    void PresetPage::confirmNameClash (const juce::String& name, const juce::String& stemId, std::function<void()> continuation)
    {
        const auto& schema = appState.session.getPreset().schema;
        const auto trimmed = name.trim();
        juce::Component::SafePointer<PresetPage> safeThis (this);
        // Runs the continuation only on OK and only while the page still exists.
        const auto onAnswer = [safeThis, continuation] (bool ok)
        {
            if (ok && safeThis != nullptr && continuation)
                continuation();
        };

        const ScopedDialogOwner owner (*appState.dialogs, this);

        // An exact name clash is checked before a near one, and only one dialog is ever shown.
        // With neither, the continuation runs at once, without a dialog.
        if (const auto* same = schema.findStemWithSameName (trimmed, stemId))
        {
            appState.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "That name is already taken",
                                       "Stem " + juce::String (same->index).paddedLeft ('0', 2) + " is already called '"
                                           + same->displayName + "'.\n\n" + "Both would be written as '"
                                           + same->effectiveFileNameToken()
                                           + "', so they would produce the same file name and the second would "
                                             "overwrite the first.\n\nUse the name anyway?",
                                       "OK", "Cancel", onAnswer);
            return;
        }

        if (const auto* similar = schema.findStemWithSimilarName (trimmed, stemId))
        {
            appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Another stem is nearly called that",
                                       "Stem " + juce::String (similar->index).paddedLeft ('0', 2) + " is called '"
                                           + similar->displayName + "', which is the same name apart from spacing.\n\n"
                                           + "These are two different stems and both will be written, as '"
                                           + similar->effectiveFileNameToken() + "' and '" + trimmed
                                           + "'.\n\nIs that what you want?",
                                       "OK", "Cancel", onAnswer);
            return;
        }

        if (continuation)
            continuation();
    }

    //==============================================================================
    void PresetPage::addSeveralStems()
    {
        // Checked before the menu is shown, so a full schema gets the warning instead of an empty
        // count menu.
        const int room = maxStemsInSchema - (int) appState.session.getPreset().schema.stems.size();

        if (room <= 0)
        {
            showWarning (noRoomTitle, noRoomText());
            return;
        }

        juce::Component::SafePointer<PresetPage> safeThis (this);
        createAddSeveralMenu().showMenuAsync (popupMenuOptions (*this).withTargetComponent (&addSeveralButton), [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->addSeveralMenuChosen (result);
        });
    }

    juce::PopupMenu PresetPage::createAddSeveralMenu() const
    {
        const int room = maxStemsInSchema - (int) appState.session.getPreset().schema.stems.size();
        juce::PopupMenu menu;

        // Each item's id is the count it adds, capped both by the room left and by
        // maxStemRunOffered.
        for (int i = 1; i <= juce::jmin (room, maxStemRunOffered); ++i)
            menu.addItem (i, juce::String (i));

        menu.addSeparator();
        menu.addItem (askForCountId, "N stems...");
        return menu;
    }

    void PresetPage::addSeveralMenuChosen (int result)
    {
        if (result == askForCountId)
            askForStemCount();
        else if (result > 0)
            appendStems (result);
    }

    void PresetPage::askForStemCount()
    {
        // "24" is passed with the title and the prompt. The typed text is trimmed and read by
        // leadingCount, so "0", "" or "abc" give the warning instead of adding stems.
        askForName ("Add several stems", "24", [this] (const juce::String& text)
        {
            const auto count = leadingCount (text.trim());

            if (count > 0)
                appendStems (count);
            else
                showWarning ("That is not a number of stems", "Type how many to add, as a figure.");
        }, "How many?");
    }

    // The count is 64-bit so that a huge typed figure arrives unwrapped; it is clamped to the room
    // below.
    void PresetPage::appendStems (juce::int64 count)
    {
        if (count <= 0)
            return;

        auto preset = appState.session.getPreset();
        auto& schema = preset.schema;
        const int room = maxStemsInSchema - (int) schema.stems.size();

        if (room <= 0)
        {
            showWarning (noRoomTitle, noRoomText());
            return;
        }

        // Example: room 5 and count 8 add 5 stems, and the warning after the loop reports "Added 5
        // of 8".
        const int added = (int) juce::jmin ((juce::int64) room, count);

        for (int i = 0; i < added; ++i)
        {
            // position is the 1-based place the new stem will take. Names search upward from it,
            // so a new third stem is "Stem 3"/"S3" unless another stem already uses that name or
            // code.
            const int position = (int) schema.stems.size() + 1;
            const int number = nextFreeStemNumber (schema, position);

            Stem stem;
            stem.displayName = "Stem " + juce::String (number);
            stem.shortCode = "S" + juce::String (number);
            stem.colour = autoStemColour (position - 1);
            // After the loop the selection is the last stem added.
            selectedStemId = schema.addStem (std::move (stem)).id;
        }

        appState.session.updatePreset (std::move (preset));
        refreshEditors();
        markDirty();

        if (added < count)
            showWarning ("Not all of them fitted", "Added " + juce::String (added) + " of " + juce::String (count)
                                                       + ": a schema holds at most " + juce::String (maxStemsInSchema) + ".");
    }

    //==============================================================================
    void PresetPage::showTemplateEditor()
    {
        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        // saveTemplate reads the answers by position, so the field order (name, code, keywords,
        // never match) must stay as written here.
        appState.dialogs->askForFields ("New stem template",
                                        "A name, and the words that find it. Keywords are separated by commas.",
                                        { { "name", "Name", {} }, { "code", "Short code", {} },
                                          { "keywords", "Keywords", {} }, { "excludes", "Never match", {} } },
                                        [safeThis] (std::optional<juce::StringArray> texts)
        {
            if (safeThis != nullptr)
                safeThis->saveTemplate (texts.has_value() ? 1 : 0, texts.value_or (juce::StringArray()));
        },
        { "Save", "Cancel", {} });
    }

    void PresetPage::saveTemplate (int result, const juce::StringArray& texts)
    {
        if (result != 1)
            return;

        StemTemplate stemTemplate;
        // An index past the end of a StringArray yields an empty string instead of failing.
        stemTemplate.displayName = texts[0].trim();
        stemTemplate.shortCode = texts[1].trim();
        stemTemplate.keywords = readWordField (texts[2]);
        stemTemplate.excludeKeywords = readWordField (texts[3]);
        // The colour is chosen from the number of user templates already held.
        stemTemplate.colourARGB = autoStemColour ((int) templates.templates.size());

        juce::Component::SafePointer<PresetPage> safeThis (this);

        // The first function makes the change in the store under the lock it is given and fills
        // error on failure. The second reports the outcome back on the page.
        appState.templateChanges.make ([stemTemplate] (TemplateStore& store, const FolderLock& lock, juce::String& error)
        {
            return store.addOrReplace (stemTemplate, lock, error);
        },
        [safeThis, name = stemTemplate.displayName] (bool ok, const juce::String& error)
        {
            if (safeThis == nullptr)
                return;

            if (! ok)
            {
                safeThis->showWarning ("The template was not saved", error);
                return;
            }

            // Once saved, the template is added as a stem at once, going through the same
            // name-clash and room checks as the menu.
            safeThis->addFromUserTemplate (name);
        });
    }

    void PresetPage::confirmForgetTemplate (const juce::String& name)
    {
        // A name no longer held is ignored, so the dialog is not shown for it.
        if (templateNamed (templates.templates, name) == nullptr)
            return;

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Forget this template?",
                                   "'" + name + "' is removed from the Add stem menu.\n\nStems already made from it are "
                                   "not touched: a template is a starting point, and once a stem exists it is its own.",
                                   "OK", "Cancel", [safeThis, name] (bool ok)
        {
            if (! ok || safeThis == nullptr)
                return;

            safeThis->appState.templateChanges.make ([name] (TemplateStore& store, const FolderLock& lock, juce::String& error)
            {
                return store.remove (name, lock, error);
            },
            [safeThis] (bool removed, const juce::String& error)
            {
                if (! removed && safeThis != nullptr)
                    safeThis->showWarning ("The template was not forgotten", error);
            });
        });
    }

    //==============================================================================
    void PresetPage::duplicateStem()
    {
        auto preset = appState.session.getPreset();

        if ((int) preset.schema.stems.size() >= maxStemsInSchema)
        {
            showWarning (noRoomTitle, noRoomText());
            return;
        }

        // An empty id means no stem was duplicated, and then the preset is not written back.
        const auto newId = preset.schema.duplicateStem (selectedStemId);

        if (newId.isEmpty())
            return;

        selectedStemId = newId;
        appState.session.updatePreset (std::move (preset));
        refreshEditors();
        markDirty();
    }

    void PresetPage::deleteStem()
    {
        const auto ids = selectedStemIds();

        if (ids.isEmpty())
            return;

        const auto& schema = appState.session.getPreset().schema;
        juce::String title;

        if (ids.size() == 1)
        {
            const auto* stem = schema.findStem (ids[0]);
            // If the id no longer finds a stem, the title shows an empty name.
            title = "Delete the stem '" + (stem != nullptr ? stem->displayName : juce::String()) + "'?";
        }
        else
        {
            juce::StringArray names;

            for (const auto& id : ids)
                if (const auto* stem = schema.findStem (id))
                    names.add (stem->displayName);

            // Only stems still found are named, but the count is taken from every selected id.
            title = "Delete " + juce::String (ids.size()) + " stems?  " + names.joinIntoString (", ");
        }

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, title,
                                   "Any track assigned to them becomes unassigned.", "OK", "Cancel",
                                   [safeThis, ids] (bool ok)
        {
            if (! ok || safeThis == nullptr)
                return;

            auto& page = *safeThis;
            auto preset = page.appState.session.getPreset();

            // The ids captured when the dialog opened are removed when it is answered, and the
            // selection is cleared afterwards.
            for (const auto& id : ids)
                preset.schema.removeStem (id);

            page.selectedStemId.clear();
            page.appState.session.updatePreset (std::move (preset));
            page.refreshEditors();
            page.markDirty();
        });
    }

    void PresetPage::deleteAllStems()
    {
        const int count = (int) appState.session.getPreset().schema.stems.size();

        if (count == 0)
            return;

        juce::Component::SafePointer<PresetPage> safeThis (this);
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->confirm (juce::MessageBoxIconType::WarningIcon, "Delete every stem?",
                                   "This removes all " + juce::String (count)
                                       + " stems from this preset, with their keyword rules and their colours.\n\n"
                                         "The preset keeps its name, its publisher fields and its export settings, and "
                                         "nothing is written to the library until you save it.",
                                   "OK", "Cancel", [safeThis] (bool ok)
        {
            if (! ok || safeThis == nullptr)
                return;

            auto& page = *safeThis;
            auto preset = page.appState.session.getPreset();

            // Stems are removed one by one through removeStem, always taking whichever stem is now
            // first.
            while (! preset.schema.stems.empty())
                preset.schema.removeStem (preset.schema.stems.front().id);

            page.selectedStemId.clear();
            page.appState.session.updatePreset (std::move (preset));
            page.refreshEditors();
            page.markDirty();
        });
    }
}
