#pragma once

#include <juce_core/juce_core.h>

#include <system_error>

namespace korvid
{

enum class FilePresence : int
{
    present,   // a file is there (a folder is not a file)
    absent,    // nothing is there, or a folder
    unknown    // the disk would not say: a folder on the way may not be searched by this user
};

/** A path the disk would not show this user (a folder on its way may not be searched or
    listed), and the system's reason in words ("permission denied"). */
struct PathNotShown
{
    juce::String path;
    juce::String why;
};

/** Whether a file is there, as far as the disk lets this user tell; when it cannot be told,
    `why` holds the system's reason. Reads the disk; any thread. */
FilePresence filePresence (const juce::File& file, std::error_code& why);

} // namespace korvid
