#pragma once

#include <juce_core/juce_core.h>

namespace korvid
{

class Session;

/** Where the file to be renamed was found, which the sentence for a file that has gone names. */
enum class RenamedFile : int
{
    take,        // a take of the track list
    delivered    // a file of the last report
};

/** What a rename of a file in its own folder comes to before the disk is touched. */
struct FileRenameCheck
{
    juce::File target;            // the file under its new name; none when the name has nothing usable
    bool changesNothing = false;  // the name is the file's own, letter case and all
    juce::String refusal;         // one sentence for the user; empty when the rename may go ahead
};

/** The one rule for renaming a take's or a delivered file in its own folder, its extension
    kept: it decides and words every refusal, so the track list and the Report page say the
    same of the same name. In this order: the file is there; the name has something usable
    (the file's own name changes nothing); a file tracks read may not take a name imports
    skip; the name keeps the file in its folder and fits the system, path and name; no other
    file has it in any letter case; no other track of `takes` uses it.

    `readers` are the tracks that read the file itself and follow it to its new name; `takes`
    may be null when no track list is asked. */
FileRenameCheck checkFileRename (const juce::File& file, const juce::String& newName, RenamedFile kind,
                                 const Session* takes, const juce::StringArray& readers);

/** Gives the file the new name a check allowed, never replacing another file; false with the
    user's sentence when the system refused. */
bool renameCheckedFile (const juce::File& file, const juce::File& target, juce::String& error);

} // namespace korvid
