#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace korvid
{

/** The three names a track split moves files between, all in the take's folder: the take's
    own (which its first part takes), the name its original is kept under, and the second
    part's. */
struct SplitNote
{
    juce::File original;
    juce::File keptSource;
    juce::File secondPart;
};

/** Writes the note a split leaves beside its take while its files are on the move: before the
    take leaves its name, to be removed (removeSplitNote) once the split has ended either way
    with the take back or both parts in place. A process that ends half-way leaves it, and the
    next import of the folder finds it (settleUnfinishedSplits). Its hidden name carries its
    writer, as a temporary file's does, so a split still under way in another window is told
    from one whose process has gone. False with a sentence when it cannot be written; any
    thread. */
bool writeSplitNote (const SplitNote& note, juce::File& noteFile, juce::String& error);

/** Removes the note; any thread. */
void removeSplitNote (const juce::File& noteFile);

/** Whether the file's name is that of a split's note. */
bool isSplitNoteFile (const juce::File& file);

/** What the import of a folder made of the splits cut off there. */
struct UnfinishedSplits
{
    struct PutBack
    {
        juce::File from;   // the name the original was kept under
        juce::File to;     // the take's own name, which it has again
    };

    std::vector<PutBack> putBack;
    juce::Array<juce::File> stillKept;   // originals named in a sentence, left under the name they were kept under
    juce::StringArray sentences;   // one per split found unfinished, for the user
};

/** Looks at the notes among a folder's files (as listed) and settles every split whose writer
    has surely gone (its process ended on this machine, or a day has passed):
    - its original no longer kept aside: the note goes, nothing is said;
    - nothing at the take's own name: the original is put back there, whatever is left of its
      parts stays as it is, and that is said;
    - both parts whole (readable, as long as the original, at its rate and channels): the split
      had ended, only its note was left; the note goes;
    - else (a part missing or cut short, or another file at the take's name): nothing is moved
      and never is a file deleted; the sentence says where the original is and how to take the
      split back, and the note stays, so the next import says it again until it is settled.
    Reads and renames on the disk; any thread. */
UnfinishedSplits settleUnfinishedSplits (const juce::File& folder, const std::vector<juce::File>& folderFiles);

} // namespace korvid
