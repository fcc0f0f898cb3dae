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
    writer and the kept name, as a temporary file's carries its writer and target, so a split
    still under way in another window is told from one whose process has gone, and the kept
    original is found even when the note cannot be read. False with a sentence when it cannot be written; any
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
    juce::Array<juce::File> removed;     // what those splits had written, gone: never takes
    juce::StringArray sentences;   // one per split found unfinished, for the user
};

/** Looks at the notes among a folder's files (as listed) and settles every split whose writer
    has surely gone (its process ended on this machine, or a day has passed):
    - its original no longer kept aside: the note goes, nothing is said;
    - both parts whole (readable, as long as the original, at its rate and channels): the split
      had ended, only its note was left; the note goes;
    - else the split had not ended, and the original is put back under its own name (that is
      said) when nothing but what the split wrote has that name: a part holding only what the
      split writes of the original (isSplitPartOf) goes, first part and second part alike;
    - else (a part cut short, or another file at the take's name): nothing is moved and never
      is a file deleted; the sentence says where the original is and how to take the split
      back, and the note stays, so the next import says it again until it is settled.
    A note that cannot be read (cut short, changed, not one of ours) is taken at no word: the
    original its own name points to is named with how to take the split back, and the note
    stays while that original is kept; one that points to none goes.
    Audio files a writer of ours began beside their targets and never named (the parts of a
    split cut off half-way) go once their writer has surely gone (isLeftoverTemporaryFile).
    Two windows settle a folder one after the other (FolderLock). Reads, renames and deletes
    on the disk; any thread. */
UnfinishedSplits settleUnfinishedSplits (const juce::File& folder, const std::vector<juce::File>& folderFiles);

} // namespace korvid
