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

        /** One sentence for each chosen name that cannot be used (not text, or cut by a line
            break the chooser could not frame), which nothing is made of. */
        juce::StringArray problems;
    };

    /** How a chooser frames what it prints. Every path is absolute, and a name may hold any
        byte but "/" and the zero byte: a line break too. */
    enum class ChooserFraming : int
    {
        /** One path, then one line break. */
        onePath,

        /** The paths joined by pathSeparator, then one line break. A path never holds "//" and
            begins with "/", so "//" can only be a separator, whatever the names hold. */
        joinedPaths,

        /** One path a line. A name holding a line break cannot be told from two paths: an answer
            whose lines are not all absolute paths in one folder (a chooser picks several files in
            one folder) is refused. */
        onePathALine
    };

    /** The separator a chooser is asked to join several paths with (ChooserFraming::joinedPaths). */
    inline constexpr const char* chosenPathSeparator = "//";

    /** Reads what a desktop file chooser printed, framed as `framing` says; nothing at all
        means it was cancelled. The bytes are checked before any text is made: a path that is not
        text is named with its bad bytes escaped, and anything else that is not a path (a
        chooser prints "(null)" for a name it cannot show) is said to be a name that is not
        text. */
    ChooserAnswer readChooserAnswer (std::string_view printed, ChooserFraming framing);
}
