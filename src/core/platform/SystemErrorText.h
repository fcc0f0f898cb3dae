#pragma once

#include <juce_core/juce_core.h>

#include <system_error>

namespace korvid
{

/** The system's own words for a failure, begun in lower case so that they close a sentence
    ("permission denied"). */
juce::String systemErrorText (const std::error_code& error);

} // namespace korvid
