#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

// The nine characters no file or folder name may hold: < > : " / \ | ? *
const juce::String& illegalFileNameCharacters();

// True when the path is the folder itself or lies below it. A text test on the
// two full paths; letter case counts where the file system says it does, and a
// path holding a ".." part is never inside.
bool isWithinFolder (const juce::File& folder, const juce::File& path);

// The full path has at most 240 characters (code points, whatever the encoding).
constexpr int maxPathLength = 240;
int pathLength (const juce::File& file);
bool isPathLengthAllowed (const juce::File& file);

// The file of that name in the folder. Unlike juce::File::getChildFile, a name that starts
// with "~" stays a name in the folder instead of becoming a path of its own.
juce::File fileInFolder (const juce::File& folder, const juce::String& name);

// A file of the folder that does not exist yet: prefix + suffix, else numbered as
// juce::File::getNonexistentChildFile numbers it ("Take 2", "Take 1_2", "Take (3)"), with
// every name kept in the folder as fileInFolder keeps it.
juce::File nonexistentFileInFolder (const juce::File& folder, const juce::String& prefix, const juce::String& suffix);

// The folder a delivery goes to: set, absolute, not the root of a volume and not
// a file. A missing folder is created. On failure the error holds one sentence.
bool checkOutputFolder (const juce::File& folder, juce::String& error);

} // namespace korvid
