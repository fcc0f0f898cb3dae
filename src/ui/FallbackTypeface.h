#pragma once

#include <juce_graphics/juce_graphics.h>

namespace korvid::ui
{
    /** The typeface to draw and measure text in `own`'s place: each character `own` has is
        drawn and measured by `own`, exactly as before; each character it lacks comes from the
        first installed typeface that has it (as fontconfig ranks them for `own`'s family and
        style), at the same em size and weight, with the width of what is drawn. Characters no
        installed typeface has are left to `own`, which draws them as a box.
        `own` itself where the framework finds fallback typefaces by itself (every platform
        but Linux) and when it names no family. */
    juce::Typeface::Ptr typefaceWithFallbacks (juce::Typeface::Ptr own);
}
