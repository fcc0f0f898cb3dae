#pragma once

namespace korvid::ui
{
    /** Scales the whole interface to a percentage, clamped to 80..120. Windows with size
        limits follow them at the new size (WindowSizeLimits), and every window is fitted to
        its display again (fitOnScreen): shrunk to it, never below its minimum, and moved
        inside it. Windows are never enlarged beyond their minimum. */
    void applyUiScale (int percent);
}
