#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvid::ui
{
    /** A face of an installed font file as fontconfig knows it. */
    struct InstalledFace
    {
        std::string path;
        int index = 0;

        /** The face has no bold of its own, and a bold text asked for one: thicken it. */
        bool embolden = false;

        /** Whether fontconfig lists the character among the face's own. */
        bool hasCharacter (juce::juce_wchar character) const;

        std::shared_ptr<void> characters;   // fontconfig's set of the face's characters
    };

    /** The installed face that text in this family and style is drawn in, found as the
        framework finds it (the family's face of the nearest weight and slant); nothing when
        fontconfig knows no face of that family. Built only on Linux. */
    std::optional<InstalledFace> installedFaceOf (const juce::String& family, const juce::String& style);

    /** The installed faces fontconfig ranks for text in this family and style, best first,
        each having characters that neither `own` nor a face before it has. Faces the
        framework cannot draw are left out: bitmap and colour faces (it draws outlines). Asks
        fontconfig once; fontconfig answers from its cache, without reading the font files. */
    std::vector<InstalledFace> fallbackFacesFor (const juce::String& family, const juce::String& style,
                                                 const InstalledFace& own);
}
