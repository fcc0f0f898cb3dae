/*
 * Measures file names in the units this system's file systems count (UTF-16 units on Windows,
 * UTF-8 bytes elsewhere) and words how far a name runs over maxFileNameLength. The limit check and
 * the sentence both measure through fileNameLength, so they always agree.
 */
#include "core/platform/FileNameLength.h"

namespace korvid
{

int fileNameUnitsOf (juce::juce_wchar character) noexcept
{
   #if JUCE_WINDOWS
    // A character beyond the Basic Multilingual Plane needs 4 bytes of UTF-16, so it counts 4 / 2
    // = 2 units.
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (character) / sizeof (juce::CharPointer_UTF16::CharType));
   #else
    return (int) juce::CharPointer_UTF8::getBytesRequiredFor (character);
   #endif
}

int fileNameLength (const juce::String& name)
{
   #if JUCE_WINDOWS
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType));
   #else
    return (int) name.getNumBytesAsUTF8();
   #endif
}

bool isFileNameLengthAllowed (const juce::String& name)
{
    return fileNameLength (name) <= maxFileNameLength;
}

juce::String fileNameExcessText (const juce::String& name)
{
   #if JUCE_WINDOWS
    const juce::String unit ("characters");
   #else
    const juce::String unit ("bytes");
   #endif

    const int length = fileNameLength (name);
    return "takes " + juce::String (length) + " " + unit + ", " + juce::String (length - maxFileNameLength)
         + " more than the " + juce::String (maxFileNameLength) + " a file name can hold";
}

} // namespace korvid
