#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

/** The most one file or folder name holds, counted as this system's file systems count it:
    in UTF-16 units on Windows, elsewhere in bytes of UTF-8, where a Japanese or Chinese
    character takes 3 and one beyond the Basic Multilingual Plane 4. */
constexpr int maxFileNameLength = 255;

/** One character's share of a name, counted as above. */
int fileNameUnitsOf (juce::juce_wchar character) noexcept;

/** A whole name's length, counted as above. */
int fileNameLength (const juce::String& name);

/** Whether one name of that text fits. */
bool isFileNameLengthAllowed (const juce::String& name);

/** How far a name is over the limit, for a sentence: "takes 282 bytes, 27 more than the 255
    a file name can hold" ("characters" where the file system counts those). */
juce::String fileNameExcessText (const juce::String& name);

} // namespace korvid
