#pragma once

#include <juce_core/juce_core.h>

namespace korvid::ui
{
    /** A recent list as the settings keep it: one path a line, newest first. A path that a
        line would not give back whole (a line break or another control character in it,
        blanks at either end, a leading double quote) is written on its line as a quoted JSON
        string; every other path, and every list written before, is a plain line. */
    juce::String recentPathsText (const juce::StringArray& paths);

    /** The paths of a stored list in order: quoted lines exactly as written, plain lines
        trimmed; empty lines and quoted lines that do not read are skipped. */
    juce::StringArray recentPathsFromText (const juce::String& text);
}
