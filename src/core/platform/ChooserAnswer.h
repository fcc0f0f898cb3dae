#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

namespace korvid
{
    /** What a desktop file chooser answered. */
    struct ChooserAnswer
    {
        /** The chosen files or folders in the order given; empty when it was cancelled. */
        std::vector<juce::File> files;

        /** One sentence for each chosen name that is not text, which nothing is made of. */
        juce::StringArray problems;
    };

    /** Reads what a desktop file chooser printed: one absolute path a line, each line ended by
        a line break, nothing at all when cancelled. The bytes are checked before any text is
        made: a path that is not text is named with its bad bytes escaped, and anything else
        that is not a path (a chooser prints "(null)" for a name it cannot show) is said to be
        a name that is not text. */
    ChooserAnswer readChooserAnswer (std::string_view printed);
}
