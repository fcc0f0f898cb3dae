#include "app/VelvaneApplication.h"
#include "core/platform/TextLocale.h"
#include "ui/WindowManagerAtoms.h"

int main (int argc, char* argv[])
{
    korvid::setTextLocale();

    // Before the framework opens the display, so that a window manager started after us
    // still finds a window that carries its protocols.
    const korvid::ui::WindowManagerAtoms windowManagerAtoms;

    juce::JUCEApplicationBase::createInstance = &korvid::ui::createVelvaneApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
