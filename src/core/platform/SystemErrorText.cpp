#include "core/platform/SystemErrorText.h"

#include "core/platform/DiskNames.h"

namespace korvid
{

juce::String systemErrorText (const std::error_code& error)
{
    // The system's message is bytes in its own locale: only what is text is taken as text.
    const auto message = escapedDiskBytes (error.message());

    // Only the first letter: the rest may hold a name that is written in capitals.
    return message.substring (0, 1).toLowerCase() + message.substring (1);
}

} // namespace korvid
