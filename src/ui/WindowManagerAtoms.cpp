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
        const char* set = std::getenv ("DISPLAY");
        const bool named = set != nullptr && *set != 0;
        const std::string name = named ? set : ":0.0";
        const std::string why = named ? "named by DISPLAY" : set != nullptr ? "DISPLAY is empty, so the first display was tried"
                                                                            : "DISPLAY is not set, so the first display was tried";

        // The framework makes the library safe for threads before its first call; ours is
        // now the first.
        if (XInitThreads() == 0)
        {
            problem = "Velvane cannot start: the X library on this system cannot be used from several threads.";
            return;
        }

        // As the framework does: on some systems the first try fails and a second one opens it.
        Display* x = nullptr;

        for (int tries = 0; tries < 2 && x == nullptr; ++tries)
            x = XOpenDisplay (name.c_str());

        if (x == nullptr)
        {
            problem = "Velvane could not open the display \"" + name + "\" (" + why
                    + ") and needs a graphical desktop to show its window: start it from a desktop session, "
                      "or set DISPLAY to an X display that is running.";
            return;
        }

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
