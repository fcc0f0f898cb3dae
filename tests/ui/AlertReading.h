#pragma once

#include "ui/WholeTextView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui::testsupport
{
    /** The read-only area an alert window shows its message in when its own text cannot, or
        nullptr. */
    inline WholeTextView* messageAreaOf (juce::AlertWindow& window)
    {
        for (auto* child : window.getChildren())
            if (auto* area = dynamic_cast<WholeTextView*> (child))
                return area;

        return nullptr;
    }

    /** What the user can read of the window's message: the area's text, or the window's own
        text (which the window also gives its description, after the title). */
    inline juce::String readableMessage (juce::AlertWindow& window)
    {
        if (auto* area = messageAreaOf (window))
            return area->getText();

        return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
    }

    /** Whether `shown` is `original` with line breaks put in and nothing else changed: a break
        may take the spaces it replaced, and no other character may go or come. */
    inline bool sameUpToLineBreaks (const juce::String& original, const juce::String& shown)
    {
        auto o = original.getCharPointer();
        auto s = shown.getCharPointer();

        while (! s.isEmpty())
        {
            if (*s == '\n' && *o != '\n')
            {
                while (*o == ' ')
                    ++o;

                ++s;
                continue;
            }

            if (*o != *s)
                return false;

            ++o;
            ++s;
        }

        return o.isEmpty();
    }
}
