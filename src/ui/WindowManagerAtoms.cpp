#include "ui/WindowManagerAtoms.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>

 #include <cstdlib>
 #include <iterator>
#endif

namespace korvid::ui
{
   #if JUCE_LINUX || JUCE_BSD
    WindowManagerAtoms::WindowManagerAtoms()
    {
        // The display the framework will open, named as it names it.
        const char* name = std::getenv ("DISPLAY");

        if (name == nullptr || *name == 0)
            name = ":0.0";

        // The framework makes the library safe for threads before its first call; ours is
        // now the first.
        if (XInitThreads() == 0)
            return;

        auto* x = XOpenDisplay (name);

        if (x == nullptr)
            return;

        constexpr auto count = (int) std::size (names);
        Atom made[count] {};
        XInternAtoms (x, const_cast<char**> (names), count, False, made);
        display = x;
    }

    WindowManagerAtoms::~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (static_cast<Display*> (display));
    }
   #else
    WindowManagerAtoms::WindowManagerAtoms()  = default;
    WindowManagerAtoms::~WindowManagerAtoms() = default;
   #endif
}
