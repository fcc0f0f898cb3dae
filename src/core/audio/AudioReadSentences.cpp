/*
 * Builds the sentences that audio reads give when a read breaks off or a sample word size is not
 * converted.
 */
#include "core/audio/AudioReadSentences.h"

#include "core/platform/ReadsInFlight.h"

namespace korvid
{

juce::String brokenOffSentence (const juce::File& file)
{
    // Asks at the moment of the failure whether a read of this file has gone unanswered.
    return isReadUnanswered (file) ? diskDoesNotAnswerSentence (file) : juce::String (damagedAudioSentence);
}

juce::String unsupportedWordSentence (int bits, bool floatingPoint)
{
    return juce::String (bits) + (floatingPoint ? "-bit float" : "-bit integer")
         + " audio is not supported; export the tracks as 32-bit float or 24-bit.";
}

} // namespace korvid
