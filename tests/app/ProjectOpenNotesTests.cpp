/*
 * Checks describeProjectOpen, which turns the lists of a ProjectOpenNotes into the one warning
 * message shown after a project opens, or into no message when every list is empty. The first test
 * compares icon, title and text for each mix of lists against full expected strings built from
 * shared sentence pieces. The second fills four lists with 300 entries each and expects every
 * entry named, in order. Sections come in a fixed order: kept folders, missing sources, takes left
 * out, takes not in the project, then import problems. Each section is a lead sentence, a blank
 * line and its entries one per line, with a blank line between sections.
 */
#include "app/ProjectOpenNotes.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    // Every way into the box after an open: a true line must never be dropped to keep another
    // line from being wrong.
    TEST (ProjectOpenNotes, TheBoxSaysEveryKindOfNoteAndClaimsNothingFalse)
    {
        // Every case expects the warning icon; no mix of lists tested here gives another.
        const auto warning = juce::MessageBoxIconType::WarningIcon;
        // Lead sentences are written out once and reused, so each expected text is just its
        // sections in order; a changed sentence in describeProjectOpen must be changed here too.
        const juce::String notInProject ("These takes were not in the project when it was saved (they are new in its "
                                         "folders, or were removed from the list before the save), but they are in the "
                                         "list now and a render delivers them with the rest. Remove any you do not want:"
                                         "\n\n");
        const juce::String missing ("These are not where the project says they are; a save now leaves them and their "
                                    "assignments out of the project:\n\n");
        // keptRest and keptEnd wrap a clause that depends on why the takes were kept: 'can be
        // read' for the unreadable list, 'are there again' for the away list, and both joined when
        // both lists hold entries.
        const juce::String keptRest (" The project keeps them as they were saved, with their cues' names, switches and "
                                     "trims, their assignments and locks, and a save keeps them too. Once their folders ");
        const juce::String keptEnd (", they come back into the list as they were saved when the project is opened again, "
                                    "or when their folder or the takes themselves are added with Add folder or Add files. "
                                    "They come back so only at their own place: the takes of a folder moved or renamed "
                                    "since come in as new ones, and these stay kept beside them. Until then a render "
                                    "leaves them out and names them. Only if they are gone for good (a folder moved, "
                                    "renamed or deleted), let go of them: choose Let go of kept takes in the Menu, and "
                                    "save; the list stays as it is. The takes and folders kept:\n\n");
        const auto kept = "These takes and folders are in the project, but the disk would not show them now." + keptRest
                        + "can be read" + keptEnd;
        const auto keptAway = "These takes and folders are in the project, but they were not on the disk when it was "
                              "opened (a drive not plugged in, a folder moved or renamed)." + keptRest + "are there again"
                            + keptEnd;
        const auto keptBoth = "These takes and folders are in the project, but some were not on the disk when it was "
                              "opened (a drive not plugged in, a folder moved or renamed) and the disk would not show "
                              "the others." + keptRest + "are there and can be read" + keptEnd;

        // One row per mix of lists; the label is streamed into each assertion so a failure names
        // its row.
        const struct
        {
            const char* label;
            // Aggregate order of the lists: missing sources, takes left out, import problems,
            // takes not in the project, then the two kept lists, unreadable first and away second;
            // in a kept section the away entries are listed first.
            ProjectOpenNotes notes;
            juce::MessageBoxIconType icon;
            // The title follows the most pressing kind present: any kept list gives a folders
            // title even when sources are missing, and otherwise missing sources win over left-out
            // takes, new takes and import problems.
            const char* title;
            // 'Everything else was restored. ' leads the text only when missing sources stand
            // alone or beside import problems; any other list next to them drops it.
            juce::String text;
        } cases[] = {
            // Gone from a folder that is there: a save drops it, and the box says so.
            { "only missing", { { "/a/Gone.wav" }, {}, {}, {}, {}, {} }, warning, "Some sources were not found",
              "Everything else was restored. " + missing + "/a/Gone.wav" },
            { "only left out", { {}, { "/a/B_splitted.wav: Why." }, {}, {}, {}, {} }, warning, "Some takes were left out of the list",
              "These takes are where the project says, but the list lacks them; a save now leaves them and their "
              "assignments out of the project:\n\n/a/B_splitted.wav: Why." },
            { "missing and left out", { { "/a/Gone.wav" }, { "/a/Z.wav: Why." }, {}, {}, {}, {} }, warning,
              "Some sources were not found",
              missing + "/a/Gone.wav\n\nThese takes are where the project says, but the list lacks them; a save now "
              "leaves them and their assignments out of the project:\n\n/a/Z.wav: Why." },
            { "only the import's problems", { {}, {}, { "Bad.wav: Unreadable." }, {}, {}, {} }, warning,
              "Some files could not be imported", "Reading the project's folders also found:\n\nBad.wav: Unreadable." },
            { "missing and the import's problems", { { "/a/Gone.wav" }, {}, { "Bad.wav: Unreadable." }, {}, {}, {} }, warning,
              "Some sources were not found",
              "Everything else was restored. " + missing + "/a/Gone.wav\n\n"
              "Reading the project's folders also found:\n\nBad.wav: Unreadable." },
            { "only takes the project did not hold", { {}, {}, {}, { "/a/Alt.wav", "/a/New.wav" }, {}, {} }, warning,
              "Some takes were not in the project", notInProject + "/a/Alt.wav\n/a/New.wav" },
            { "every kind", { { "/a/Gone.wav" }, { "/a/Z.wav: Why." }, { "Bad.wav: Unreadable." }, { "/a/New.wav" }, {}, {} },
              warning, "Some sources were not found",
              missing + "/a/Gone.wav\n\nThese takes are where the project says, but the list lacks them; a save now "
              "leaves them and their assignments out of the project:\n\n/a/Z.wav: Why.\n\n" + notInProject
              + "/a/New.wav\n\nReading the project's folders also found:\n\nBad.wav: Unreadable." },
            // Kept, not lost: the box must not tell the user a save drops them, and names the way
            // to let go of them.
            { "kept because the disk would not show them", { {}, {}, {}, {}, { "/a/Cue 2/Horns.wav: Why." }, {} }, warning,
              "Some folders could not be read", kept + "/a/Cue 2/Horns.wav: Why." },
            { "kept because they were not on the disk", { {}, {}, {}, {}, {}, { "/a/Cue 2: Away." } }, warning,
              "Some folders were not found", keptAway + "/a/Cue 2: Away." },
            { "kept for both reasons", { {}, {}, {}, {}, { "/b/Cue 3: Why." }, { "/a/Cue 2: Away." } }, warning,
              "Some folders were not found or could not be read", keptBoth + "/a/Cue 2: Away.\n/b/Cue 3: Why." },
            { "missing and kept", { { "/a/Gone.wav" }, {}, {}, {}, {}, { "/a/Cue 2: Away." } }, warning,
              "Some folders were not found", keptAway + "/a/Cue 2: Away.\n\n" + missing + "/a/Gone.wav" },
            // A name with a line break in it stays on its line, in every list.
            { "names that hold line breaks",
              { { "/a/Gone\ntake.wav" }, { juce::String::fromUTF8 ("/a/Left\u2028out.wav: Why.") }, {},
                { juce::String::fromUTF8 ("/a/New\u0085take.wav") }, {}, { "/a/Cue\r2: Away." } },
              warning, "Some folders were not found",
              keptAway + "/a/Cue\\x0D2: Away.\n\n" + missing + "/a/Gone\\x0Atake.wav\n\nThese takes are where the "
              "project says, but the list lacks them; a save now leaves them and their assignments out of the project:"
              "\n\n/a/Left\\u2028out.wav: Why.\n\n" + notInProject + "/a/New\\x85take.wav" },
        };

        for (const auto& c : cases)
        {
            const auto message = describeProjectOpen (c.notes);
            // ASSERT stops at a row with no message, because the next lines dereference it.
            ASSERT_TRUE (message.has_value()) << c.label;
            EXPECT_EQ (message->icon, c.icon) << c.label;
            EXPECT_EQ (message->title, c.title) << c.label;
            EXPECT_EQ (message->text, c.text) << c.label;
        }

        // Empty notes give std::nullopt rather than an empty message.
        EXPECT_FALSE (describeProjectOpen ({}).has_value());
    }

    // However long the lists, the text names every entry of each, in its order: the box shows
    // a long text whole.
    TEST (ProjectOpenNotes, EveryEntryOfALongListIsNamed)
    {
        ProjectOpenNotes notes;

        // 300 long entries per list make a text far longer than a usual box, so any trimming of
        // long lists, such as a count of the rest, would show up here.
        for (int i = 0; i < 300; ++i)
        {
            const auto path = "/Music/Film score/1M01 Opening titles/Alternate take " + juce::String (i) + ".wav";
            notes.missingSources.add (path);
            notes.takesLeftOut.add (path + ": The list reached its limit of 2048 tracks before it.");
            notes.importProblems.add ("Take " + juce::String (i) + ".wav: The file could not be read.");
            notes.takesNotInProject.add (path.replace ("Alternate", "New"));
        }

        const auto message = describeProjectOpen (notes);
        ASSERT_TRUE (message.has_value());
        // A quick check first: no list may be cut short with a '... more.' tail.
        EXPECT_FALSE (message->text.contains (" more."));

        // The expected text in the fixed section order; with no kept lists and more lists than
        // missing sources alone, neither a kept lead nor 'Everything else was restored. ' appears.
        const auto expected = "These are not where the project says they are; a save now leaves them and their assignments "
                              "out of the project:\n\n" + notes.missingSources.joinIntoString ("\n")
                            + "\n\nThese takes are where the project says, but the list lacks them; a save now leaves them "
                              "and their assignments out of the project:\n\n" + notes.takesLeftOut.joinIntoString ("\n")
                            + "\n\nThese takes were not in the project when it was saved (they are new in its folders, or "
                              "were removed from the list before the save), but they are in the list now and a render "
                              "delivers them with the rest. Remove any you do not want:\n\n"
                            + notes.takesNotInProject.joinIntoString ("\n")
                            + "\n\nReading the project's folders also found:\n\n" + notes.importProblems.joinIntoString ("\n");
        // Whole-text equality proves each entry is present exactly once and in its list's order.
        EXPECT_EQ (message->text, expected);
    }
}
}
