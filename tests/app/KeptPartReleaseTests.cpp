/*
 * Tests letGoOfKeptPartQuestion, the text shown before "Let go of kept takes" is run. The helpers
 * build kept takes and cues that carry only a path or folder and the reason it was kept. A table
 * of cases compares the whole question for each one: one or several takes, a cue with its takes,
 * reasons that differ, a folder with nothing else, and folder names that hold line breaks.
 */
#include "app/KeptPartRelease.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    // Only saved.path and why are filled; the question lists the take's parent folder, so
    // /Music/Film/1M02/bass.wav shows as /Music/Film/1M02.
    KeptProjectPart::KeptTake keptTake (const juce::String& path, const juce::String& why)
    {
        KeptProjectPart::KeptTake take;
        take.saved.path = path;
        take.why = why;
        return take;
    }

    // Only saved.folder and why are filled; after trimming repeated and trailing slashes the
    // folder matches its takes' folder and is listed once.
    KeptProjectPart::KeptCue keptCue (const juce::String& folder, const juce::String& why)
    {
        KeptProjectPart::KeptCue cue;
        cue.saved.folder = folder;
        cue.why = why;
        return cue;
    }

    // The question before "Let go of kept takes" names what goes, how its folders were at the
    // open as the open's box names each cause, and every folder once on a line of its own.
    TEST (KeptPartRelease, TheQuestionNamesWhatGoesAndEachCause)
    {
        // away is the reason the code gives for a folder that was not found; a reason such as
        // denied reads as "could not be read", and mixing the two names both.
        const juce::String away (keptNotOnTheDisk), denied ("permission denied");
        // The middle and end of every question; only the counts, the pronouns and the folder lines
        // differ.
        const juce::String rest (" out of the project, with what it kept for ");
        const juce::String end ("\n\nThe files on disk are not affected.");

        const struct
        {
            const char* label;
            // In these initializers the first member holds folder and reason pairs, the second
            // kept cues and the third kept takes; the fourth is empty in every case.
            KeptProjectPart kept;
            // The count and the pronoun follow the number: 1 take reads "1 take" and "it", 2 read
            // "2 takes" and "them".
            juce::String question;
        } cases[] = {
            { "one take, its folder moved",
              { {}, {}, { keptTake ("/Music/Film/1M02/bass.wav", away) }, {} },
              "The project keeps aside 1 take, in a folder that was not found when it was opened. Letting go takes it"
                  + rest + "it: cue names, switches and trims, assignments and locks. The list stays as it is, and no "
                  "save holds it after that:\n\n/Music/Film/1M02" + end },
            // A kept cue's folder spelled with "//" is the folder of its takes: named once.
            { "a cue and its takes, the cue spelled with '//'",
              { {}, { keptCue ("/Music/Film//1M02//", away) },
                { keptTake ("/Music/Film/1M02/bass.wav", away), keptTake ("/Music/Film/1M02/piano.wav", away) }, {} },
              "The project keeps aside 2 takes, in a folder that was not found when it was opened. Letting go takes "
                  "them" + rest + "them: cue names, switches and trims, assignments and locks. The list stays as it is, "
                  "and no save holds them after that:\n\n/Music/Film/1M02" + end },
            { "takes in two folders, one away and one unreadable",
              { {}, {}, { keptTake ("/Music/Film/1M02/bass.wav", away), keptTake ("/Shared/1M03/horn.wav", denied) }, {} },
              "The project keeps aside 2 takes, in 2 folders that were not found or could not be read when it was "
                  "opened. Letting go takes them" + rest + "them: cue names, switches and trims, assignments and "
                  "locks. The list stays as it is, and no save holds them after that:\n\n/Music/Film/1M02\n/Shared/1M03"
                  + end },
            { "a folder alone, unreadable",
              { { { "/Shared/Empty", denied } }, {}, {}, {} },
              "The project keeps aside a folder that could not be read when it was opened. Letting go takes it" + rest
                  + "it: cue names, switches and trims, assignments and locks. The list stays as it is, and no save "
                  "holds it after that:\n\n/Shared/Empty" + end },
            // A line break in a folder's name is shown as its escape: it cannot pass for two folders.
            { "folders whose names hold line breaks",
              { { { "/Music/Cue\n2", away }, { "/Music/Cue\r3", away } }, {}, {}, {} },
              "The project keeps aside 2 folders that were not found when it was opened. Letting go takes them" + rest
                  + "them: cue names, switches and trims, assignments and locks. The list stays as it is, and no save "
                  "holds them after that:\n\n/Music/Cue\\x0A2\n/Music/Cue\\x0D3" + end },
        };

        // The whole text is compared, and the label names the case that failed.
        for (const auto& c : cases)
            EXPECT_EQ (letGoOfKeptPartQuestion (c.kept), c.question) << c.label;
    }
}
}
