/*
 * Lets a typeface borrow the characters it lacks from other faces. On Linux, typefaceWithFallbacks
 * gets a FaceChain from faceChainFor and wraps the own typeface and that chain in a
 * FallbackTypeface. Each measuring or layout call asks the chain, character by character, which
 * member draws it. Runs of the own face's characters go to the own typeface whole, and the other
 * characters take the chain's glyph and advance. Glyph numbers carry the member in their high
 * bits, so the outline and edge-table calls can send each glyph back to its face; on other
 * platforms the own typeface is returned unchanged.
 */
#include "ui/FallbackTypeface.h"

#if JUCE_LINUX
 #include "ui/FaceChain.h"
#endif

namespace korvid::ui
{
#if JUCE_LINUX
    namespace
    {
        // A glyph number names its face too: the own face's numbers (its characters) stay
        // below 2^21, an installed face's glyph g of chain member m is m * 2^21 + g.
        constexpr int memberShift = 21;
        // Keeps the low 21 bits, 2097151: glyphNumber turns member 2 and glyph 37 into 2 * 2097152
        // + 37 = 4194341, and shifting and masking that give back 2 and 37.
        constexpr int glyphMask = (1 << memberShift) - 1;

        int glyphNumber (const FaceChain::Choice& choice)
        {
            return (choice.member << memberShift) | (int) choice.glyph;
        }

        class FallbackTypeface final : public juce::Typeface
        {
        public:
            FallbackTypeface (juce::Typeface::Ptr ownTypeface, std::shared_ptr<FaceChain> faceChain)
                : juce::Typeface (ownTypeface->getName(), ownTypeface->getStyle()),
                  own (std::move (ownTypeface)), chain (std::move (faceChain))
            {
            }

            // Vertical metrics come from the own face alone, so line heights and baselines stay as
            // they were, whatever faces fill in characters.
            float getAscent() const override                 { return own->getAscent(); }
            float getDescent() const override                { return own->getDescent(); }
            float getHeightToPointsFactor() const override   { return own->getHeightToPointsFactor(); }
            bool isHinted() const override                   { return own->isHinted(); }

            float getStringWidth (const juce::String& text) override
            {
                // Text the own face draws whole goes to it unchanged, and gets the same width it
                // would have without the wrapper.
                if (ownDrawsAll (text))
                    return own->getStringWidth (text);

                float width = 0.0f;

                for (auto t = text.getCharPointer(); ! t.isEmpty();)
                {
                    const auto choice = chain->choose (*t);

                    if (choice.member == FaceChain::ownMember)
                    {
                        const auto start = t;
                        t = endOfOwnRun (t);
                        // Measured as one string, like the matching run in getGlyphPositions, so
                        // this width agrees with the positions laid out there.
                        width += own->getStringWidth (juce::String (start, t));
                    }
                    else
                    {
                        width += choice.advance;
                        ++t;
                    }
                }

                return width;
            }

            void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                    juce::Array<float>& xOffsets) override
            {
                if (ownDrawsAll (text))
                {
                    own->getGlyphPositions (text, glyphs, xOffsets);
                    return;
                }

                // One glyph per character, as the framework's layouts expect; a run of the own
                // face's characters is measured by it whole, so its kerning holds.
                float x = 0.0f;
                // The offsets start at 0, and each glyph then adds the x where it ends, so there
                // is always one more offset than glyphs.
                xOffsets.add (x);

                for (auto t = text.getCharPointer(); ! t.isEmpty();)
                {
                    const auto choice = chain->choose (*t);

                    if (choice.member == FaceChain::ownMember)
                    {
                        const auto start = t;
                        t = endOfOwnRun (t);

                        juce::Array<int> runGlyphs;
                        juce::Array<float> runOffsets;
                        own->getGlyphPositions (juce::String (start, t), runGlyphs, runOffsets);
                        glyphs.addArray (runGlyphs);

                        // Index 0 is the run's start, which is already in the offsets as x, so
                        // only the later offsets are added, shifted by x: at x = 20, a run with
                        // offsets 0, 5, 11 adds 25 and 31 and leaves x at 31.
                        for (int i = 1; i < runOffsets.size(); ++i)
                            xOffsets.add (x + runOffsets.getUnchecked (i));

                        x += runOffsets.isEmpty() ? 0.0f : runOffsets.getLast();
                    }
                    else
                    {
                        glyphs.add (glyphNumber (choice));
                        x += choice.advance;
                        xOffsets.add (x);
                        ++t;
                    }
                }
            }

            bool getOutlineForGlyph (int glyph, juce::Path& path) override
            {
                // Numbers below 2^21 belong to the own face and go back to it unchanged.
                if (isOwnGlyph (glyph))
                    return own->getOutlineForGlyph (glyph, path);

                // Splits the number back into member and glyph, and asks the chain for that
                // member's outline.
                path = chain->outline (glyph >> memberShift, (unsigned int) (glyph & glyphMask));
                return true;
            }

            juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform,
                                                   float fontHeight) override
            {
                if (isOwnGlyph (glyph))
                    return own->getEdgeTableForGlyph (glyph, transform, fontHeight);

                const auto path = chain->outline (glyph >> memberShift, (unsigned int) (glyph & glyphMask));

                if (path.isEmpty())
                    return nullptr;

                // The table's bounds are the outline's transformed box, rounded outwards and
                // widened by a pixel on each side; the caller takes ownership of the new table.
                return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer()
                                                .expanded (1, 0),
                                            path, transform);
            }

        private:
            static bool isOwnGlyph (int glyph)   { return glyph < (1 << memberShift); }

            bool ownDrawsAll (const juce::String& text) const
            {
                for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
                    if (chain->choose (*t).member != FaceChain::ownMember)
                        return false;

                return true;
            }

            // Expects t on a character of the own face; steps forward at least once, and stops at
            // the first character another member draws, or at the end.
            juce::String::CharPointerType endOfOwnRun (juce::String::CharPointerType t) const
            {
                do
                    ++t;
                while (! t.isEmpty() && chain->choose (*t).member == FaceChain::ownMember);

                return t;
            }

            const juce::Typeface::Ptr own;
            const std::shared_ptr<FaceChain> chain;
        };
    }
#endif

    juce::Typeface::Ptr typefaceWithFallbacks (juce::Typeface::Ptr own)
    {
       #if JUCE_LINUX
        // There is nothing to wrap for a null or nameless typeface, and a typeface that is already
        // wrapped is returned as it is, so wrappers never stack.
        if (own == nullptr || own->getName().isEmpty() || dynamic_cast<FallbackTypeface*> (own.get()) != nullptr)
            return own;

        const auto chain = faceChainFor (own->getName(), own->getStyle());
        return new FallbackTypeface (std::move (own), chain);
       #else
        return own;
       #endif
    }
}
