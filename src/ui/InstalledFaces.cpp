/*
 * Looks up installed faces through fontconfig. Both public lookups start from patternFor, which
 * turns a family and a style name into a request with a weight, a slant and the system's
 * substitutions. installedFaceOf takes fontconfig's single best match, and accepts it only when it
 * carries the family asked for. fallbackFacesFor walks fontconfig's full ranking and keeps each
 * drawable face that adds characters to those already covered. faceOf copies a face's file, index
 * and character set out of fontconfig's pattern, and shares the set with a deleter so that it
 * outlives the pattern it came from.
 */
#include "ui/InstalledFaces.h"

#if JUCE_LINUX

#include <fontconfig/fontconfig.h>

namespace korvid::ui
{
    namespace
    {
        // Owning wrappers, so that every early return releases what fontconfig handed over.
        struct PatternDeleter { void operator() (FcPattern* p) const { FcPatternDestroy (p); } };
        struct FontSetDeleter { void operator() (FcFontSet* s) const { FcFontSetDestroy (s); } };
        struct CharSetDeleter { void operator() (FcCharSet* s) const { FcCharSetDestroy (s); } };

        using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

        // The framework's own reading of a style name.
        bool isBold (const juce::String& style)    { return style.containsWholeWordIgnoreCase ("Bold"); }

        // Whole words only: "Bold Oblique" is both bold and italic, while "SemiBold" matches
        // neither word and asks for regular weight.
        bool isItalic (const juce::String& style)
        {
            return style.containsWholeWordIgnoreCase ("Italic") || style.containsWholeWordIgnoreCase ("Oblique");
        }

        /** What fontconfig is asked for: the family at the style's weight and slant, with the
            system's own substitutions, as any program on the desktop asks for it. */
        Pattern patternFor (const juce::String& family, const juce::String& style)
        {
            Pattern pattern (FcPatternCreate());

            if (pattern == nullptr)
                return nullptr;

            FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> (family.toRawUTF8()));
            // Only two weights are ever asked for: any style without the word Bold asks for
            // regular.
            FcPatternAddInteger (pattern.get(), FC_WEIGHT, isBold (style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger (pattern.get(), FC_SLANT, isItalic (style) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            // Configuration substitutions come before the defaults, the order fontconfig expects
            // before a match or a sort.
            FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute (pattern.get());
            return pattern;
        }

        bool hasFamily (FcPattern* font, const juce::String& family)
        {
            FcChar8* name = nullptr;

            // A face may list several family names, and any of them matching, ignoring case,
            // counts.
            for (int i = 0; FcPatternGetString (font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                if (juce::String::fromUTF8 (reinterpret_cast<const char*> (name)).equalsIgnoreCase (family))
                    return true;

            return false;
        }

        bool flag (FcPattern* font, const char* property, bool otherwise)
        {
            FcBool value = FcFalse;
            return FcPatternGetBool (font, property, 0, &value) == FcResultMatch ? value != FcFalse : otherwise;
        }

        /** The face's file, index and characters; nothing when fontconfig lacks one of them. */
        std::optional<InstalledFace> faceOf (FcPattern* font)
        {
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* characters = nullptr;

            if (FcPatternGetString (font, FC_FILE, 0, &file) != FcResultMatch
                 || FcPatternGetCharSet (font, FC_CHARSET, 0, &characters) != FcResultMatch)
                return std::nullopt;

            if (FcPatternGetInteger (font, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;

            InstalledFace face;
            face.path = reinterpret_cast<const char*> (file);
            face.index = index;
            // FcCharSetCopy adds a reference, so the set stays valid after the pattern holding it
            // is destroyed; the last InstalledFace copy destroys it.
            face.characters = std::shared_ptr<void> (FcCharSetCopy (characters),
                                                     [] (void* c) { FcCharSetDestroy (static_cast<FcCharSet*> (c)); });
            return face;
        }

        /** Whether fontconfig would thicken this face for the pattern's weight: the face
            has no bold of its own. */
        bool needsEmboldening (FcPattern* pattern, FcPattern* font)
        {
            // Applies the configuration's rendering rules to this font for this request;
            // FC_EMBOLDEN set in the result means a synthetic bold, and an absent flag counts as
            // not needed.
            Pattern prepared (FcFontRenderPrepare (nullptr, pattern, font));
            return prepared != nullptr && flag (prepared.get(), FC_EMBOLDEN, false);
        }
    }

    bool InstalledFace::hasCharacter (juce::juce_wchar character) const
    {
        return characters != nullptr
            && FcCharSetHasChar (static_cast<const FcCharSet*> (characters.get()), (FcChar32) character) != FcFalse;
    }

    std::optional<InstalledFace> installedFaceOf (const juce::String& family, const juce::String& style)
    {
        const auto pattern = patternFor (family, style);

        if (pattern == nullptr)
            return std::nullopt;

        FcResult result = FcResultNoMatch;
        const Pattern match (FcFontMatch (nullptr, pattern.get(), &result));

        // fontconfig answers even for a family it lacks, with some other face; the family check
        // turns that substitute into nothing.
        if (match == nullptr || ! hasFamily (match.get(), family))
            return std::nullopt;

        return faceOf (match.get());
    }

    std::vector<InstalledFace> fallbackFacesFor (const juce::String& family, const juce::String& style,
                                                 const InstalledFace& own)
    {
        std::vector<InstalledFace> faces;
        const auto pattern = patternFor (family, style);
        const std::unique_ptr<FcCharSet, CharSetDeleter> covered (FcCharSetCreate());

        if (pattern == nullptr || covered == nullptr)
            return faces;

        // The own face's characters count as covered from the start, so a fallback face is kept
        // only for what own lacks.
        if (own.characters != nullptr)
        {
            FcBool added = FcFalse;
            FcCharSetMerge (covered.get(), static_cast<const FcCharSet*> (own.characters.get()), &added);
        }

        // Untrimmed, so that a colour face first in the ranking cannot hide an outline face
        // behind it; the faces that add nothing are left out below instead.
        FcResult result = FcResultNoMatch;
        const std::unique_ptr<FcFontSet, FontSetDeleter> ranked (FcFontSort (nullptr, pattern.get(), FcFalse,
                                                                             nullptr, &result));

        if (ranked == nullptr)
            return faces;

        for (int i = 0; i < ranked->nfont; ++i)
        {
            auto* font = ranked->fonts[i];

            // A missing outline or scalable flag counts as not drawable, and a missing colour flag
            // counts as not colour.
            if (! flag (font, FC_OUTLINE, false) || ! flag (font, FC_SCALABLE, false) || flag (font, FC_COLOR, false))
                continue;

            auto face = faceOf (font);

            // The own face may appear in the ranking too, and is skipped by its file and index.
            if (! face || (face->path == own.path && face->index == own.index))
                continue;

            FcBool added = FcFalse;

            // The merge tells whether the face brought any new character. With own covering Latin,
            // a face with Latin and Greek is kept and adds Greek, while a later face with Latin
            // and Greek adds nothing and is dropped. A failed merge drops the face too.
            if (! FcCharSetMerge (covered.get(), static_cast<const FcCharSet*> (face->characters.get()), &added)
                 || added == FcFalse)
                continue;

            // Asked only for the faces that are kept, against the same request.
            face->embolden = needsEmboldening (pattern.get(), font);
            faces.push_back (std::move (*face));
        }

        return faces;
    }
}

#endif
