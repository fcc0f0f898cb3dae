/*
 * Decides, character by character, which face draws text of one family and style, and remembers
 * each decision. choose first reads a cache of per-block atomics without the lock. On a miss it
 * takes the mutex, makes the block if needed and calls resolve. resolve finds the own face once,
 * lists the ranked fallbacks once and opens each fallback only when first needed (openedFace,
 * which also sets its scale). outline reuses those opened faces and keeps each scaled path, and
 * faceChainFor hands out one shared chain per family and style.
 */
#include "ui/FaceChain.h"

#if JUCE_LINUX

#include "ui/FontFileFace.h"
#include "ui/InstalledFaces.h"

#include <map>
#include <unordered_map>

namespace korvid::ui
{
    // One ranked installed face. It is opened at most once (tried), whether or not that succeeds.
    // Every field is guarded by the chain's lock.
    struct FaceChain::Fallback
    {
        InstalledFace installed;
        std::unique_ptr<FontFileFace> face;
        bool tried = false;
        float scale = 1.0f;   // from the face's units to the own face's units of height 1
        std::unordered_map<unsigned int, juce::Path> outlines;
    };

    struct FaceChain::Block
    {
        // A stored code always has chosenBit set, so 0 can only mean "not chosen". The advance is
        // written before the code's release store, so a reader whose acquire load sees the code
        // also sees its advance.
        std::array<std::atomic<juce::uint32>, blockSize> choices {};   // 0 while not yet chosen
        std::array<float, blockSize> advances {};
    };

    namespace
    {
        constexpr juce::juce_wchar lastCharacter = 0x10ffff;
        constexpr juce::uint32 chosenBit = 0x80000000u;

        juce::uint32 encode (const FaceChain::Choice& choice)
        {
            // The member goes in bits 16 and up and the glyph in the low 16 bits; member 2, glyph
            // 0x41 gives 0x80020041. Members stay at or below 1023 (0x3ff), so decode's mask drops
            // only chosenBit.
            return chosenBit | ((juce::uint32) choice.member << 16) | (choice.glyph & 0xffffu);
        }

        FaceChain::Choice decode (juce::uint32 code, float advance)
        {
            return { (int) ((code >> 16) & 0x3ffu), code & 0xffffu, advance };
        }

        /** Characters every text face has (printable ASCII), and those the framework never
            draws (control characters): the own face takes them without a look. */
        bool ownFaceTakesUnseen (juce::juce_wchar c)
        {
            // Characters past U+10FFFF return here before any block index is computed, so blocks
            // is never indexed beyond its 0x110000 / 256 entries.
            return c < 0x7f || (c >= 0x80 && c < 0xa0) || c > lastCharacter;
        }

        /** Unicode's default-ignorable characters: drawn as nothing when no face has them. */
        bool isDefaultIgnorable (juce::juce_wchar c)
        {
            static constexpr std::pair<juce::juce_wchar, juce::juce_wchar> ranges[] {
                { 0x00ad, 0x00ad }, { 0x034f, 0x034f }, { 0x061c, 0x061c }, { 0x115f, 0x1160 },
                { 0x17b4, 0x17b5 }, { 0x180b, 0x180f }, { 0x200b, 0x200f }, { 0x202a, 0x202e },
                { 0x2060, 0x206f }, { 0x3164, 0x3164 }, { 0xfe00, 0xfe0f }, { 0xfeff, 0xfeff },
                { 0xffa0, 0xffa0 }, { 0xfff0, 0xfff8 }, { 0x1bca0, 0x1bca3 }, { 0x1d173, 0x1d17a },
                { 0xe0000, 0xe0fff } };

            for (const auto& [first, last] : ranges)
                if (c >= first && c <= last)
                    return true;

            return false;
        }
    }

    FaceChain::FaceChain (const juce::String& familyName, const juce::String& styleName)
        : family (familyName), style (styleName)
    {
    }

    FaceChain::~FaceChain()
    {
        for (auto& block : blocks)
            delete block.load();
    }

    FaceChain::Choice FaceChain::choose (juce::juce_wchar character)
    {
        if (ownFaceTakesUnseen (character))
            return {};

        // The low 8 bits pick the slot and the rest picks the block; U+4E2D falls in block 0x4E,
        // slot 0x2D.
        const auto slot = (size_t) character & (blockSize - 1);
        auto& blockPointer = blocks[(size_t) character / blockSize];

        // The fast path takes no lock; these acquire loads pair with the release stores made under
        // the lock below.
        if (auto* block = blockPointer.load (std::memory_order_acquire))
            if (const auto code = block->choices[slot].load (std::memory_order_acquire); code != 0)
                return decode (code, block->advances[slot]);

        const std::lock_guard<std::mutex> hold (lock);
        auto* block = blockPointer.load (std::memory_order_relaxed);

        if (block == nullptr)
        {
            block = new Block();
            blockPointer.store (block, std::memory_order_release);
        }

        // Checked again under the lock: another thread may have chosen this slot since the
        // lock-free look.
        if (const auto code = block->choices[slot].load (std::memory_order_relaxed); code != 0)
            return decode (code, block->advances[slot]);

        // The own-face result {} is cached as well, since its encoding still carries chosenBit.
        const auto choice = resolve (character);
        block->advances[slot] = choice.advance;
        block->choices[slot].store (encode (choice), std::memory_order_release);
        return choice;
    }

    FaceChain::Choice FaceChain::resolve (juce::juce_wchar character)
    {
        if (! ownLookedFor)
        {
            ownLookedFor = true;

            // If no installed face is found, ownFace stays null and every character goes to the
            // own face. So the fallback listing, which reads *ownInstalled, is reached only when
            // it was set.
            if (auto installed = installedFaceOf (family, style))
            {
                ownFace = FontFileFace::open (installed->path, installed->index, false);
                ownInstalled = std::make_unique<InstalledFace> (std::move (*installed));

                if (ownFace != nullptr)
                    ownEmHeight = ownFace->unitsPerEm() / ownFace->lineHeight();
            }
        }

        // Without knowing the own face's characters, it draws every one, as before.
        if (ownFace == nullptr || ownFace->glyphFor (character) != 0)
            return {};

        if (! fallbacksListed)
        {
            fallbacksListed = true;

            for (auto& installed : fallbackFacesFor (family, style, *ownInstalled))
            {
                // The cap keeps fallback members at 1 to 1022, below invisibleMember.
                if ((int) fallbacks.size() >= invisibleMember - 1)
                    break;

                fallbacks.push_back (std::make_unique<Fallback>());
                fallbacks.back()->installed = std::move (installed);
            }
        }

        for (size_t i = 0; i < fallbacks.size(); ++i)
        {
            auto& fallback = *fallbacks[i];

            // The face's character set is checked first, so a face file is opened only when it
            // claims the character.
            if (! fallback.installed.hasCharacter (character))
                continue;

            if (auto* face = openedFace (fallback))
                if (const auto glyph = face->glyphFor (character); glyph != 0 && glyph <= 0xffffu)
                    return { (int) i + 1, glyph, face->advance (glyph) * fallback.scale };
        }

        if (isDefaultIgnorable (character))
            return { invisibleMember, 0, 0.0f };

        return {};
    }

    FontFileFace* FaceChain::openedFace (Fallback& fallback)
    {
        if (! fallback.tried)
        {
            fallback.tried = true;
            fallback.face = FontFileFace::open (fallback.installed.path, fallback.installed.index,
                                                fallback.installed.embolden);

            // The same em as the own face: a character reads at the size of its neighbours.
            if (fallback.face != nullptr)
                fallback.scale = ownEmHeight / fallback.face->unitsPerEm();
        }

        return fallback.face.get();
    }

    juce::Path FaceChain::outline (int member, unsigned int glyph)
    {
        const std::lock_guard<std::mutex> hold (lock);

        // Member 0 and invisibleMember both land outside 1 to the fallback count, so they draw
        // nothing here.
        if (member < 1 || member > (int) fallbacks.size())
            return {};

        auto& fallback = *fallbacks[(size_t) member - 1];
        auto* face = openedFace (fallback);

        if (face == nullptr)
            return {};

        auto known = fallback.outlines.find (glyph);

        if (known == fallback.outlines.end())
        {
            // Each path is scaled once and kept; later calls return a copy of the kept path.
            auto path = face->outline (glyph);
            path.applyTransform (juce::AffineTransform::scale (fallback.scale));
            known = fallback.outlines.emplace (glyph, std::move (path)).first;
        }

        return known->second;
    }

    std::shared_ptr<FaceChain> faceChainFor (const juce::String& family, const juce::String& style)
    {
        static std::mutex lock;
        static std::map<std::pair<std::string, std::string>, std::shared_ptr<FaceChain>> chains;

        const std::lock_guard<std::mutex> hold (lock);
        // operator[] inserts an empty pointer for a new key, which is filled next. Entries are
        // never removed, so each chain lasts as long as the process.
        auto& chain = chains[{ family.toStdString(), style.toStdString() }];

        if (chain == nullptr)
            chain = std::make_shared<FaceChain> (family, style);

        return chain;
    }
}

#endif
