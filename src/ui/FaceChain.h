#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace korvid::ui
{
    class FontFileFace;
    struct InstalledFace;

    /** Which face draws each character of a text set in one family and style: the family's
        own face when it has the character, else the first installed face that fontconfig
        ranks for that family and that has it, at the same em size. fontconfig is asked only
        once a character is missing from the own face, and every answer is kept, so text the
        own face covers never waits for it. One chain serves every typeface made for its
        family and style, so a glyph number means the same glyph for as long as the process
        runs. Safe to use from any thread. Built only on Linux. */
    class FaceChain
    {
    public:
        /** The family's own face, which the framework's typeface draws. */
        static constexpr int ownMember = 0;

        /** A character no face has that is drawn as nothing: a variation selector, a
            direction mark or another character meant to be invisible. */
        static constexpr int invisibleMember = 1023;

        /** The face for a character and, for an installed face, its glyph there and how far
            it moves the pen, in the own face's units (height 1). */
        struct Choice
        {
            int member = ownMember;   // 0, the own face; 1 on, the installed faces in rank order
            unsigned int glyph = 0;
            float advance = 0.0f;
        };

        FaceChain (const juce::String& family, const juce::String& style);
        ~FaceChain();

        /** The face that draws the character. A character no face has is left to the own
            face, which draws it as the framework always has. */
        Choice choose (juce::juce_wchar character);

        /** An installed face's glyph as a path in the own face's units (height 1), from the
            pen's position on the baseline; empty for nothing to draw. */
        juce::Path outline (int member, unsigned int glyph);

    private:
        struct Fallback;
        struct Block;

        static constexpr size_t blockSize = 256;
        static constexpr size_t blockCount = 0x110000 / blockSize;

        Choice resolve (juce::juce_wchar character);
        FontFileFace* openedFace (Fallback&);

        const juce::String family, style;

        std::mutex lock;   // guards everything below but the blocks' atomics
        bool ownLookedFor = false;
        std::unique_ptr<InstalledFace> ownInstalled;
        std::unique_ptr<FontFileFace> ownFace;
        float ownEmHeight = 1.0f;   // one em of the own face, in its units of height 1
        bool fallbacksListed = false;
        std::vector<std::unique_ptr<Fallback>> fallbacks;

        // The choices made so far, one block of characters at a time; read without the lock.
        std::array<std::atomic<Block*>, blockCount> blocks {};

        JUCE_DECLARE_NON_COPYABLE (FaceChain)
    };

    /** The one chain for typefaces of this family and style. */
    std::shared_ptr<FaceChain> faceChainFor (const juce::String& family, const juce::String& style);
}
