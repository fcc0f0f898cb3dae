#pragma once

#include "app/AppState.h"
#include "support/MessageLoop.h"

#include <memory>

namespace korvid::test
{
    /** Saves the project as the window does (the write on a worker) and runs the message loop
        until the save has ended: true, or false with its sentence in `error`. */
    inline bool saveProjectAndWait (ui::AppState& state, const juce::File& file, juce::String& error)
    {
        struct End
        {
            bool done = false, ok = false;
            juce::String error;
        };

        auto end = std::make_shared<End>();
        state.saveProject (file, [end] (bool ok, const juce::String& sentence)
        {
            end->done = true;
            end->ok = ok;
            end->error = sentence;
        });

        if (! pumpMessagesUntil ([end] { return end->done; }, 60000 * sanitizerSlowdown))
        {
            error = "The save did not end.";
            return false;
        }

        error = end->error;
        return end->ok;
    }
}
