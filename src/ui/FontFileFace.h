#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

namespace korvid::ui
{
    /** One face of an installed font file, read with FreeType as the framework reads its own
        typefaces on Linux: which characters it has, its metrics, and its glyphs' advances and
        outlines, all in the font's own units. Not safe to share between threads: its owner
        locks. Built only where the framework reads fonts with FreeType (Linux). */
    class FontFileFace
    {
    public:
        /** The face `faceIndex` of the file, or null when the file cannot be read or the face
            has no outlines. `embolden` thickens every outline, for a bold text in a face
            that has no bold. */
        static std::unique_ptr<FontFileFace> open (const std::string& path, int faceIndex, bool embolden);

        ~FontFileFace();

        /** The face's glyph for the character, 0 when it has none. */
        unsigned int glyphFor (juce::juce_wchar character) const;

        float unitsPerEm() const;

        /** Ascender minus descender: the height the framework takes as a face's height 1. */
        float lineHeight() const;

        /** How far the glyph moves the pen; 0 when it cannot be read. */
        float advance (unsigned int glyph);

        /** The glyph's outline from the pen's position on the baseline, y growing downwards;
            empty when it cannot be read. */
        juce::Path outline (unsigned int glyph);

    private:
        struct Handles;
        explicit FontFileFace (std::unique_ptr<Handles>, bool embolden);

        std::unique_ptr<Handles> handles;
        const bool emboldened;
    };
}
