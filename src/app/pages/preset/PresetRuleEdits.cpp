#include "app/pages/preset/PresetRuleEdits.h"

#include "core/model/KeywordRuleText.h"

#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace korvid::ui
{
    namespace
    {
        bool readsTheSame (const KeywordRule& a, const KeywordRule& b)
        {
            return a.pattern == b.pattern && a.mode == b.mode && a.priority == b.priority && a.excludes == b.excludes;
        }

        bool isItemEdge (const juce::String& text, int index, int step)
        {
            for (int i = index; i >= 0 && i < text.length(); i += step)
            {
                const auto c = text[i];

                if (c == ',' || c == '\n' || c == '\r')
                    return true;

                if (c != ' ' && c != '\t')
                    return false;
            }

            return true;
        }

        /** A private-use character standing for stored item i while an edited text is read. */
        juce::String placeholderFor (size_t i)
        {
            return juce::String::charToString ((juce::juce_wchar) (0xf0000 + (int) i));
        }

        /** The stored item a read-back item stands for, when it is a placeholder not taken yet. */
        std::optional<size_t> takePlaceholder (const juce::String& item, std::vector<bool>& used)
        {
            if (item.length() != 1 || item[0] < 0xf0000)
                return std::nullopt;

            const auto index = (size_t) (item[0] - 0xf0000);

            if (index >= used.size() || used[index])
                return std::nullopt;

            used[index] = true;
            return index;
        }

        /** Puts a placeholder over the first place where each given stored item's text stands as
            a whole item (between commas or line ends), so that reading the text cannot cut it up. */
        juce::String markStoredItems (juce::String text, const std::vector<std::pair<size_t, juce::String>>& items)
        {
            for (const auto& [index, itemText] : items)
            {
                for (int from = 0;;)
                {
                    const int at = text.indexOf (from, itemText);

                    if (at < 0)
                        break;

                    if (isItemEdge (text, at - 1, -1) && isItemEdge (text, at + itemText.length(), 1))
                    {
                        text = text.replaceSection (at, itemText.length(), placeholderFor (index));
                        break;
                    }

                    from = at + 1;
                }
            }

            return text;
        }
    }

    std::vector<KeywordRule> rulesFromEditedText (const std::vector<KeywordRule>& storedRules,
                                                  const juce::String& loadedText, const juce::String& editedText)
    {
        if (editedText == loadedText)
            return storedRules;

        // A stored rule whose text does not read back as itself (a "#", "," or "!" in its
        // pattern, a one-word phrase) is kept wherever its text still stands as a whole item.
        std::vector<std::pair<size_t, juce::String>> unreadable;

        for (size_t i = 0; i < storedRules.size(); ++i)
        {
            const auto ruleText = formatRuleList ({ storedRules[i] });
            const auto readBack = parseRuleList (ruleText);

            if (readBack.size() != 1 || ! readsTheSame (readBack[0], storedRules[i]))
                unreadable.emplace_back (i, ruleText);
        }

        const auto text = markStoredItems (editedText, unreadable);
        std::vector<bool> used (storedRules.size(), false);

        // Text -> the stored rules of that text not taken yet, first one first.
        std::map<juce::String, std::deque<size_t>> storedByText;

        for (size_t i = 0; i < storedRules.size(); ++i)
            storedByText[formatRuleList ({ storedRules[i] })].push_back (i);

        auto rules = parseRuleList (text);

        for (auto& rule : rules)
        {
            if (const auto index = takePlaceholder (rule.pattern, used))
            {
                rule = storedRules[*index];
                continue;
            }

            const auto found = storedByText.find (formatRuleList ({ rule }));

            if (found == storedByText.end())
                continue;

            auto& candidates = found->second;

            while (! candidates.empty() && used[candidates.front()])
                candidates.pop_front();

            if (! candidates.empty())
            {
                used[candidates.front()] = true;
                rule = storedRules[candidates.front()];
                candidates.pop_front();
            }
        }

        return rules;
    }

    juce::StringArray exclusionsFromEditedText (const juce::StringArray& storedExclusions,
                                                const juce::String& loadedText, const juce::String& editedText)
    {
        if (editedText == loadedText)
            return storedExclusions;

        // An exclusion the field cannot read back as itself (one holding a comma or a line
        // end, or surrounding blanks) is kept wherever its text still stands as a whole item.
        std::vector<std::pair<size_t, juce::String>> unreadable;

        for (int i = 0; i < storedExclusions.size(); ++i)
            if (parseExclusionText (storedExclusions[i]) != juce::StringArray (storedExclusions[i]))
                unreadable.emplace_back ((size_t) i, storedExclusions[i]);

        auto exclusions = parseExclusionText (markStoredItems (editedText, unreadable));
        std::vector<bool> used ((size_t) storedExclusions.size(), false);

        for (auto& exclusion : exclusions)
            if (const auto index = takePlaceholder (exclusion, used))
                exclusion = storedExclusions[(int) *index];

        return exclusions;
    }

    juce::StringArray parseExclusionText (const juce::String& text)
    {
        juce::StringArray pieces;
        pieces.addTokens (text, ",\n\r", "");

        juce::StringArray exclusions;

        for (const auto& piece : pieces)
            if (const auto trimmed = piece.trim(); trimmed.isNotEmpty())
                exclusions.add (trimmed);

        return exclusions;
    }

    juce::String formatExclusionText (const juce::StringArray& exclusions)
    {
        return exclusions.joinIntoString (", ");
    }
}
