#include "core/platform/MessagePosting.h"
#include "core/platform/TextLocale.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    korvid::setTextLocale();
    testing::InitGoogleTest (&argc, argv);
    // Some core code posts to or asks about the message thread; this thread is it.
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    // Work a test left to end on its own may post while the message manager goes.
    korvid::closeMessageThreadPosting();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
