#include "app/pages/import/ImportPage.h"

#include "core/session/TrackFiles.h"
#include "core/session/UnfinishedSplits.h"

// The disk work of a split, on the session's worker.
namespace korvid::ui
{
    namespace
    {
        /** Takes back parts that were written in full: both go, the original returns to its
            path. False with the sentence when the original could not be put back. */
        bool undoSplit (const ImportPage::SplitOutcome& outcome, juce::String& message)
        {
            const auto& files = outcome.files;
            files.secondPart.deleteFile();

            if (! files.firstPart.deleteFile() || ! moveFileWithoutReplacing (files.keptSource, outcome.original))
            {
                message = "The split was stopped, but the original could not be put back; it is now "
                        + files.keptSource.getFullPathName() + ".";
                return false;
            }

            return true;
        }
    }

    ImportPage::SplitOutcome ImportPage::carryOutSplit (SplitOutcome outcome, double splitSeconds, const SplitStep& split,
                                                        const CancelTest& shouldStop)
    {
        const auto& files = outcome.files;

        // Withdrawn before it began (the window closing behind a slow import): nothing moves.
        if (isCancelled (shouldStop))
        {
            outcome.withdrawn = true;
            return outcome;
        }

        if (! outcome.original.existsAsFile())
        {
            outcome.message = "The track's file is no longer where it was imported from.";
            return outcome;
        }

        // Written before the take leaves its name: a process that ends half-way leaves it, and
        // the next import of the folder puts the take back or says where it is.
        juce::File note;

        if (! writeSplitNote ({ outcome.original, files.keptSource, files.secondPart }, note, outcome.message))
            return outcome;

        if (! moveFileWithoutReplacing (outcome.original, files.keptSource))
        {
            removeSplitNote (note);
            outcome.message = "The original could not be renamed. It may be open in another program.";
            return outcome;
        }

        TrackSplitRequest request;
        request.source = files.keptSource;
        request.splitSeconds = splitSeconds;
        request.firstPart = files.firstPart;
        request.secondPart = files.secondPart;
        request.crossfadeMs = splitCrossfadeMs;

        const auto result = split (request, shouldStop);

        // The last word on whether the split stands: a withdrawal that comes later finds the
        // split done, one that came before finds the original back.
        if (isCancelled (shouldStop))
        {
            outcome.withdrawn = true;

            if (result.ok)
            {
                // Kept while the take is not back: the next import tries again.
                if (undoSplit (outcome, outcome.message))
                    removeSplitNote (note);

                return outcome;
            }
        }

        outcome.ok = result.ok;

        if (result.ok)
        {
            removeSplitNote (note);
            return outcome;
        }

        if (! outcome.withdrawn)
            outcome.message = result.message;

        if (! moveFileWithoutReplacing (files.keptSource, outcome.original))
        {
            if (outcome.message.isNotEmpty())
                outcome.message << "\n\n";

            outcome.message << "The original could not be put back; it is now " << files.keptSource.getFullPathName() << ".";
            return outcome;
        }

        removeSplitNote (note);
        return outcome;
    }
}
