/*
 * Reads one face of a font file with FreeType, and each FontFileFace holds its own library and
 * face in Handles so that both are released together. open sets up the library and opens the face.
 * It keeps the face only when it is scalable, has a nonzero em and a positive height, and maps
 * Unicode, so glyphFor takes code points. advance and outline load glyphs unscaled, in font units,
 * and add a synthetic bold when asked. outline walks FreeType's contours into a juce::Path with y
 * flipped.
 */
#include "ui/FontFileFace.h"

#if JUCE_LINUX

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

namespace korvid::ui
{
    struct FontFileFace::Handles
    {
        // Frees the face before the library it was made with; each is skipped when open left it
        // null.
        ~Handles()
        {
            if (face != nullptr)
                FT_Done_Face (face);

            if (library != nullptr)
                FT_Done_FreeType (library);
        }

        // A library of its own: the face is only ever used under its owner's lock, and it
        // cannot outlive the library it was made with.
        FT_Library library = nullptr;
        FT_Face face = nullptr;
    };

    namespace
    {
        // Unscaled and unhinted, as the framework loads its own glyphs.
        constexpr FT_Int32 glyphLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING
                                          | FT_LOAD_IGNORE_TRANSFORM;

        // How much a missing bold thickens a glyph, as FreeType's own emboldening does.
        FT_Pos emboldenStrength (FT_Face face)
        {
            // Integer division in font units: a 2048-unit em gives 85, and a 1000-unit em gives
            // 41.
            return (FT_Pos) face->units_per_EM / 24;
        }

        juce::Point<float> pointOf (const FT_Vector* v)
        {
            // FreeType's y grows upwards and the Path's y grows downwards, so y is negated.
            return { (float) v->x, (float) -v->y };
        }

        int moveTo (const FT_Vector* to, void* user)
        {
            auto& path = *static_cast<juce::Path*> (user);

            // FreeType contours are closed shapes, so a new contour first closes the one before
            // it; outline closes the last one.
            if (! path.isEmpty())
                path.closeSubPath();

            path.startNewSubPath (pointOf (to));
            return 0;
        }

        int lineTo (const FT_Vector* to, void* user)
        {
            static_cast<juce::Path*> (user)->lineTo (pointOf (to));
            return 0;
        }

        int conicTo (const FT_Vector* control, const FT_Vector* to, void* user)
        {
            // FreeType's conic segments are quadratic Béziers.
            static_cast<juce::Path*> (user)->quadraticTo (pointOf (control), pointOf (to));
            return 0;
        }

        int cubicTo (const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
        {
            static_cast<juce::Path*> (user)->cubicTo (pointOf (control1), pointOf (control2), pointOf (to));
            return 0;
        }
    }

    std::unique_ptr<FontFileFace> FontFileFace::open (const std::string& path, int faceIndex, bool embolden)
    {
        auto handles = std::make_unique<Handles>();

        if (FT_Init_FreeType (&handles->library) != 0)
        {
            // Cleared so that the Handles destructor does not release a library that was never
            // made.
            handles->library = nullptr;
            return nullptr;
        }

        if (FT_New_Face (handles->library, path.c_str(), (FT_Long) faceIndex, &handles->face) != 0)
        {
            handles->face = nullptr;
            return nullptr;
        }

        const auto* face = handles->face;

        // A face without outlines has nothing to draw, and a zero em or a non-positive height
        // would make unitsPerEm or lineHeight useless as a scale.
        if ((face->face_flags & FT_FACE_FLAG_SCALABLE) == 0 || face->units_per_EM == 0
             || face->ascender - face->descender <= 0)
            return nullptr;

        if (FT_Select_Charmap (handles->face, FT_ENCODING_UNICODE) != 0)
            return nullptr;

        return std::unique_ptr<FontFileFace> (new FontFileFace (std::move (handles), embolden));
    }

    FontFileFace::FontFileFace (std::unique_ptr<Handles> h, bool embolden)
        : handles (std::move (h)), emboldened (embolden)
    {
    }

    FontFileFace::~FontFileFace() = default;

    unsigned int FontFileFace::glyphFor (juce::juce_wchar character) const
    {
        return (unsigned int) FT_Get_Char_Index (handles->face, (FT_ULong) character);
    }

    float FontFileFace::unitsPerEm() const
    {
        return (float) handles->face->units_per_EM;
    }

    float FontFileFace::lineHeight() const
    {
        return (float) (handles->face->ascender - handles->face->descender);
    }

    float FontFileFace::advance (unsigned int glyph)
    {
        FT_Fixed units = 0;

        // With FT_LOAD_NO_SCALE the advance comes back in font units, and a failure reads as width
        // 0. For example, an advance of 1200 in an emboldened 2048-unit face gives 1200 + 85 =
        // 1285.
        if (FT_Get_Advance (handles->face, glyph, glyphLoadFlags, &units) != 0)
            return 0.0f;

        // A thickened glyph is that much wider, so the next one does not touch it.
        return (float) units + (emboldened ? (float) emboldenStrength (handles->face) : 0.0f);
    }

    juce::Path FontFileFace::outline (unsigned int glyph)
    {
        juce::Path path;
        auto* face = handles->face;

        // A glyph that fails to load, or is not an outline (a bitmap, say), gives an empty path.
        if (FT_Load_Glyph (face, glyph, glyphLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return path;

        auto& shape = face->glyph->outline;

        if (emboldened)
        {
            // FreeType thickens both sides; moved back by half so the glyph keeps its place.
            const auto strength = emboldenStrength (face);
            FT_Outline_Embolden (&shape, strength);
            // With a strength of 85, the outline moves 42 units to the right.
            FT_Outline_Translate (&shape, strength / 2, 0);
        }

        // No shift and no delta, so the points reach the callbacks in font units, as they are.
        const FT_Outline_Funcs walk { moveTo, lineTo, conicTo, cubicTo, 0, 0 };

        // A failed walk gives an empty path rather than the part already built.
        if (FT_Outline_Decompose (&shape, &walk, &path) != 0)
            return {};

        if (! path.isEmpty())
            path.closeSubPath();

        return path;
    }
}

#endif
