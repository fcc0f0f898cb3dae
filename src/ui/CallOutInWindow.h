#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace korvid::ui
{
    /** Opens a call-out box holding `content`, pointing at `pointedAt`, inside the window that
        holds it rather than in a window of its own: on X11 the framework closes a modal box
        in a window of its own whenever the window below is told its place and size, which a
        window manager does after each size hint the window sends. Message thread only. */
    juce::CallOutBox& openCallOutInItsWindow (std::unique_ptr<juce::Component> content, juce::Component& pointedAt);
}
