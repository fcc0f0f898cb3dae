#pragma once

#include "core/model/PathGuards.h"
#include "core/platform/TemporaryFiles.h"
#include "core/session/UnfinishedSplits.h"

#include <juce_core/juce_core.h>

#include <limits>

namespace korvid::test
{
    /** Leaves the note of a split as a process that ended half-way leaves it: written by a
        process that no longer runs, and untouched for two days, so that either mark of a gone
        writer holds wherever the test runs. The note's file, or none when it was not written. */
    inline juce::File leaveSplitNoteOfAGoneProcess (const SplitNote& note)
    {
        juce::File written;
        juce::String error;

        if (! writeSplitNote (note, written, error))
            return {};

        // A process number no system gives out: that writer has surely ended.
        auto gone = thisTemporaryFileWriter();
        gone.processId = (juce::int64) std::numeric_limits<int>::max() + 1;
        const auto folder = note.original.getParentDirectory();
        const auto renamed = temporaryFileFor (fileInFolder (folder, note.keptSource.getFileNameWithoutExtension() + ".vlsplit"),
                                               gone);

        if (! written.moveFileTo (renamed))
            return {};

        renamed.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));
        return renamed;
    }
}
