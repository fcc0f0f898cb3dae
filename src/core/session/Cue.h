#pragma once

#include "core/model/StemSchema.h"

#include <juce_core/juce_core.h>

#include <map>

namespace korvid
{

/** One folder of tracks: one piece of music in the delivery. */
struct Cue
{
    juce::String id;                 // cueIdForFolder (folder)
    juce::String name;               // shown, and used for output folders and names
    juce::File folder;
    juce::String relativeFolder;     // below the import root, parts joined with "/"; may be empty
    bool included = true;            // rendered when true
    double trimStartSeconds = 0.0;   // cut from the start of the cue's render

    // Alternative-mix id -> the member stem ids this cue uses instead of the mix's own.
    std::map<juce::String, juce::StringArray> submixOverrides;

    /** The cue's override for the mix when it has one, else the mix's own members. */
    juce::StringArray stemsForSubmix (const Submix& submix) const;

    /** Adds the stem to or removes it from the cue's own member list of the mix, which starts
        as a copy of the mix's list; true when the members changed. */
    bool setSubmixMember (const Submix& submix, const juce::String& stemId, bool member);
};

/** The start trim a cue stores for these seconds: anything not above 0 (NaN and infinities
    too) is 0, as an infinite trim would cut the whole cue and poison every length made of it. */
double usableTrimSeconds (double seconds);

/** The lower-case hex of a 64-bit hash of the lower-cased full path, so two paths that
    differ only in letter case give the same cue. */
juce::String cueIdForFolder (const juce::File& folder);

/** The name trimmed when a cue may take it; empty when it may not: nothing but blanks, longer
    than `maxLength`, or holding a path separator, "..", a line break (the line and paragraph
    separators too) or another control character, any of which would make a folder or file
    name of another shape, or a name that does not stay on its line. */
juce::String usableCueName (const juce::String& name, int maxLength);

/** Why usableCueName refuses the name, as the sentence a refused rename says; empty when it
    takes it. */
juce::String whyCueNameIsRefused (const juce::String& name, int maxLength);

/** Where the cue's delivery goes below the export folder: its mirrored import folders
    (the last one named after the cue), or a folder named after the cue, or the export
    folder itself. */
juce::File cueOutputFolder (const Cue& cue, const juce::File& exportFolder,
                            bool mirrorFolderStructure, bool folderPerCue);

} // namespace korvid
