#include "core/platform/FileNameLength.h"

namespace korvid
{

int fileNameUnitsOf (juce::juce_wchar character) noexcept
{
    const auto c = (juce::uint32) character;

   #if JUCE_WINDOWS
    return c < 0x10000 ? 1 : 2;
   #else
    if (c < 0x80)
        return 1;

    if (c < 0x800)
        return 2;

    return c < 0x10000 ? 3 : 4;
   #endif
}

int fileNameLength (const juce::String& name)
{
    int length = 0;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        length += fileNameUnitsOf (*p);

    return length;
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
