#pragma once

#include "core/model/PathGuards.h"
#include "core/platform/TemporaryFiles.h"
#include "core/session/UnfinishedSplits.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <string>

namespace korvid::test
{
    /** A writer of this machine whose process surely no longer runs: its process number is
        one no system gives out. */
    inline TemporaryFileWriter goneSplitWriter()
    {
        auto gone = thisTemporaryFileWriter();
        gone.processId = (juce::int64) std::numeric_limits<int>::max() + 1;
        return gone;
    }

    /** The name a split's note of that writer has, as writeSplitNote names it. */
    inline juce::File splitNoteFileOf (const SplitNote& note, const TemporaryFileWriter& writer)
    {
        const auto folder = note.original.getParentDirectory();
        return temporaryFileFor (fileInFolder (folder, note.keptSource.getFileNameWithoutExtension() + ".vlsplit"), writer);
    }

    /** Leaves the note of a split as a process that ended half-way leaves it: written by a
        process that no longer runs, and untouched for two days, so that either mark of a gone
        writer holds wherever the test runs. The note's file, or none when it was not written. */
    inline juce::File leaveSplitNoteOfAGoneProcess (const SplitNote& note)
    {
        juce::File written;
        juce::String error;

        if (! writeSplitNote (note, written, error))
            return {};

        const auto renamed = splitNoteFileOf (note, goneSplitWriter());

        if (! written.moveFileTo (renamed))
            return {};

        renamed.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));
        return renamed;
    }

    /** Replaces what a note left by a gone process holds (nothing at all too), keeping it as
        old as it was. */
    inline bool changeSplitNote (const juce::File& noteFile, const std::string& bytes)
    {
        {
            juce::FileOutputStream out (noteFile);

            if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk()
                || ! out.write (bytes.data(), bytes.size()))
                return false;
        }

        return noteFile.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2));
    }
}
