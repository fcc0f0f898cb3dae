#include "core/model/OneLineText.h"

namespace korvid
{

bool breaksOrControlsText (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

juce::String shownOnOneLine (const juce::String& text)
{
    // Names almost never hold one: those are given back as they are.
    bool holdsOne = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty() && ! holdsOne;)
        holdsOne = breaksOrControlsText (p.getAndAdvance());

    if (! holdsOne)
        return text;

    static constexpr char hex[] = "0123456789ABCDEF";
    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    // Runs between the escapes are copied whole, so a long name costs one pass.
    auto runStart = text.getCharPointer();

    for (auto p = runStart; ! p.isEmpty();)
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (! breaksOrControlsText (c))
            continue;

        shown.appendCharPointer (runStart, here);
        runStart = p;

        if (c < 0x100)
            shown << "\\x" << hex[(c >> 4) & 0x0f] << hex[c & 0x0f];
        else
            shown << "\\u" << hex[(c >> 12) & 0x0f] << hex[(c >> 8) & 0x0f] << hex[(c >> 4) & 0x0f] << hex[c & 0x0f];
    }

    shown.appendCharPointer (runStart);
    return shown;
}

juce::String oneToALine (const juce::StringArray& texts)
{
    juce::StringArray lines;

    for (const auto& text : texts)
        lines.add (shownOnOneLine (text));

    return lines.joinIntoString ("\n");
}

} // namespace korvid
