#include "app/VelvaneApplication.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/TextLocale.h"
#include "ui/WindowManagerAtoms.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    korvid::setTextLocale();

    // Before the framework opens the display, so that a window manager started after us
    // still finds a window that carries its protocols.
    const korvid::ui::WindowManagerAtoms windowManagerAtoms;

    // The framework would run on without a display, showing nothing and never ending.
    if (const auto& problem = windowManagerAtoms.displayProblem(); ! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &korvid::ui::createVelvaneApplication;

    int result = 0;

    {
        // Ours outlives the framework's own in its main, so the message manager is deleted only
        // here, once posting has been closed: work abandoned at the close may end and post at
        // any moment. The application has shut down by then and the loop runs no more, so no
        // answer that could still arrive is lost.
        const juce::ScopedJuceInitialiser_GUI framework;
        result = juce::JUCEApplicationBase::main (argc, (const char**) argv);
        korvid::closeMessageThreadPosting();
    }

    return result;
}
