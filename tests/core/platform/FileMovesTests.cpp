#include "core/platform/FileMoves.h"

#include "core/storage/ScratchFolder.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

using namespace korvid;

#if ! JUCE_WINDOWS
// Two names of one file (a hard link here, a change of letter case on a volume that ignores
// case) take the way through a name aside; whatever comes of it, no aside name stays.
TEST (FileMoves, AMoveOntoAnotherNameOfTheSameFileLeavesNoAsideName)
{
    test::ScratchFolder temp;
    const auto take = temp.file ("Take.wav");
    const auto sameFile = temp.file ("take.wav");
    ASSERT_TRUE (take.replaceWithText ("audio"));
    ASSERT_EQ (::link (take.getFullPathName().toRawUTF8(), sameFile.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (isSameFile (take, sameFile));

    EXPECT_FALSE (moveFileWithoutReplacing (take, sameFile)) << "the other name is taken on this volume";

    EXPECT_EQ (temp.entryNames(), juce::StringArray ("Take.wav", "take.wav"));
    EXPECT_EQ (take.loadFileAsString(), "audio");
}
#endif

#if ! JUCE_WINDOWS
// A link is a name of its own, whether it leads to the file being renamed, to another file or
// nowhere yet: a rename onto it is refused as taken, and neither the link nor what it leads to
// is replaced or written through.
TEST (FileMoves, ALinkAtTheTargetIsANameTakenAndStaysAsItWas)
{
    const struct
    {
        const char* label;
        const char* linkTarget;
    } cases[] = {
        { "a link to the file itself", "Take.wav" },
        { "a link to another file", "Other.wav" },
        { "a link to a name not yet taken", "Take 3.wav" },
        { "a link in a loop", "Link.wav" },
    };

    for (const auto& c : cases)
    {
        test::ScratchFolder temp;
        const auto take = temp.file ("Take.wav");
        const auto link = temp.file ("Link.wav");
        ASSERT_TRUE (take.replaceWithText ("audio"));
        ASSERT_TRUE (temp.file ("Other.wav").replaceWithText ("other"));
        ASSERT_TRUE (juce::File::createSymbolicLink (link, c.linkTarget, false)) << c.label;
        const auto entriesBefore = temp.entryNames();

        EXPECT_FALSE (isSameFile (link, take)) << c.label;

        for (const auto& target : { link, temp.file ("LINK.wav") })
            EXPECT_TRUE (isFileNameTaken (target, take)) << c.label << " " << target.getFileName();

        EXPECT_FALSE (moveFileWithoutReplacing (take, link)) << c.label;
        EXPECT_EQ (moveToNewName (take, link), NewName::taken) << c.label;

        EXPECT_EQ (temp.entryNames(), entriesBefore) << c.label;
        EXPECT_EQ (link.getNativeLinkedTarget(), c.linkTarget) << c.label;
        EXPECT_EQ (take.loadFileAsString(), "audio") << c.label;
        EXPECT_EQ (temp.file ("Other.wav").loadFileAsString(), "other") << c.label;
        EXPECT_FALSE (temp.file ("Take 3.wav").exists()) << c.label;
    }
}
#endif
