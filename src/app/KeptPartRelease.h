#pragma once

#include "core/session/KeptProjectPart.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvid::ui
{
    class AppState;
    class ImportPage;

    /** The question "Let go of kept takes..." asks: what goes (the takes, or the folders alone,
        and how their folders were at the open), what goes with it, that the list stays as it
        is, and every folder on a line of its own. */
    juce::String letGoOfKeptPartQuestion (const KeptProjectPart& kept);

    /** "Let go of kept takes...": asks with the warning icon, then lets go of what the project
        keeps aside and of nothing else. Refused with a sentence while a project opens or the
        Import page waits for the takes of an import, which was asked for with what is kept in
        mind; an answer given after another project replaced the one asked about does nothing.
        The answer reaches the page through a SafePointer. */
    void askToLetGoOfKeptPart (AppState& state, ImportPage& importPage);
}
