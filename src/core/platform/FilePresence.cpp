#include "core/platform/FilePresence.h"

#include "core/platform/DiskNames.h"

#include <filesystem>

namespace korvid
{

FilePresence filePresence (const juce::File& file, std::error_code& why)
{
    why.clear();
    std::error_code error;
    const auto status = std::filesystem::status (diskPathOf (file), error);

    // A name that is not there, or a path through a file, is no error here: it is an answer.
    if (status.type() == std::filesystem::file_type::not_found)
        return FilePresence::absent;

    if (error)
    {
        why = error;
        return FilePresence::unknown;
    }

    return std::filesystem::is_directory (status) ? FilePresence::absent : FilePresence::present;
}

} // namespace korvid
