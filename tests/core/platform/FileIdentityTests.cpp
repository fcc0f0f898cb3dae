#include "core/platform/FileIdentity.h"
#include "core/audio/AudioTestFiles.h"
#include "support/NamesThatAreNotText.h"
#include "support/UnsearchableFolder.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::test;

namespace
{
    // A link as people make them by hand: the target written as given, often relative.
    bool makeLink (const juce::File& link, const juce::String& target)
    {
        return juce::File::createSymbolicLink (link, target, false);
    }
} // namespace

// Two spellings of one file must come out as one path; a path that does not exist yet keeps
// its tail, so a name about to be taken is compared the same way. A link whose target is not
// there yet reaches that target: the name it will read once something takes it.
TEST (FileIdentity, EverySpellingOfAFileGivesOnePath)
{
    TempFolder temp;
    const auto folder = temp.file ("Takes");
    ASSERT_TRUE (folder.getChildFile ("Strings.wav").create());
    ASSERT_TRUE (folder.createSymbolicLink (temp.file ("Linked"), true));
    ASSERT_TRUE (folder.getChildFile ("Strings.wav").createSymbolicLink (temp.file ("Strings link.wav"), true));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Current.wav"), "Take 3.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Elsewhere.wav"), temp.file ("Gone").getChildFile ("x.wav").getFullPathName()));
    ASSERT_TRUE (makeLink (folder.getChildFile ("First.wav"), "Second.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Second.wav"), "../Linked/Third.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Here"), "."));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Up"), ".."));
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory());
    ASSERT_TRUE (makeLink (folder.getChildFile ("Sub").getChildFile ("Back"), "../../Linked"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Trick.wav"), "Sub/Back/../Strings.wav"));
    ASSERT_TRUE (folder.getChildFile (juce::CharPointer_UTF8 ("Cor anglais \xc3\xa9t\xc3\xa9 \xe2\x99\xaa.wav")).create());
    ASSERT_TRUE (makeLink (folder.getChildFile ("Accent.wav"), juce::CharPointer_UTF8 ("Cor anglais \xc3\xa9t\xc3\xa9 \xe2\x99\xaa.wav")));

    const auto realFolder = fileWithLinksResolved (folder);
    const auto realTemp = fileWithLinksResolved (temp.folder);
    const auto real = realFolder.getChildFile ("Strings.wav");

    const struct
    {
        const char* label;
        juce::File spelling;
        juce::File expected;
    } cases[] = {
        { "the file itself", folder.getChildFile ("Strings.wav"), real },
        { "through a linked folder", temp.file ("Linked").getChildFile ("Strings.wav"), real },
        { "a link to the file", temp.file ("Strings link.wav"), real },
        { "a name not yet taken, through the link", temp.file ("Linked").getChildFile ("New.wav"),
          realFolder.getChildFile ("New.wav") },
        { "a folder that is not there", temp.file ("Nowhere").getChildFile ("New.wav"),
          realTemp.getChildFile ("Nowhere").getChildFile ("New.wav") },
        { "a link to a name not yet taken", folder.getChildFile ("Current.wav"), realFolder.getChildFile ("Take 3.wav") },
        { "the same, through the linked folder", temp.file ("Linked").getChildFile ("Current.wav"),
          realFolder.getChildFile ("Take 3.wav") },
        { "a link into a folder that is not there", folder.getChildFile ("Elsewhere.wav"),
          realTemp.getChildFile ("Gone").getChildFile ("x.wav") },
        { "a chain of links, the last one through a linked folder", folder.getChildFile ("First.wav"),
          realFolder.getChildFile ("Third.wav") },
        { "a link to its own folder", folder.getChildFile ("Here").getChildFile ("Here").getChildFile ("Strings.wav"), real },
        { "a link to the parent", folder.getChildFile ("Up").getChildFile ("Takes").getChildFile ("Strings.wav"), real },
        { "up from where a link led, not from the link's text", folder.getChildFile ("Trick.wav"),
          realTemp.getChildFile ("Strings.wav") },
        { "a name with accents and a symbol", folder.getChildFile ("Accent.wav"),
          realFolder.getChildFile (juce::CharPointer_UTF8 ("Cor anglais \xc3\xa9t\xc3\xa9 \xe2\x99\xaa.wav")) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (fileWithLinksResolved (c.spelling).getFullPathName(), c.expected.getFullPathName()) << c.label;

    // One resolver for many paths remembers the folders it met, and comes to the same.
    LinkResolver resolver;

    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ (resolver.resolve (c.spelling).getFullPathName(), c.expected.getFullPathName()) << c.label;

    EXPECT_EQ (fileWithLinksResolved (juce::File()), juce::File());
}

// Links that lead round in a circle reach no file: the path comes back as it was given, the
// same every time, and the resolution ends.
TEST (FileIdentity, ALoopOfLinksGivesThePathBackAndEnds)
{
    TempFolder temp;
    const auto folder = temp.file ("Takes");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (makeLink (folder.getChildFile ("A.wav"), "B.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("B.wav"), "A.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Self.wav"), "Self.wav"));
    ASSERT_TRUE (makeLink (folder.getChildFile ("Round"), "Round/x"));

    LinkResolver resolver;

    for (const auto& looped : { folder.getChildFile ("A.wav"), folder.getChildFile ("B.wav"),
                                folder.getChildFile ("Self.wav"), folder.getChildFile ("Round").getChildFile ("Take.wav") })
    {
        EXPECT_EQ (fileWithLinksResolved (looped), looped) << looped.getFullPathName();
        EXPECT_EQ (resolver.resolve (looped), looped) << looped.getFullPathName();
        EXPECT_EQ (resolver.resolve (looped), looped) << looped.getFullPathName();
    }
}

// A folder that cannot be searched hides whether a link lies in it: the resolver says which
// folder that was, also for a path whose folders it already remembers, and forgets it for the
// next path that does not pass there. A folder or name that does not exist is no such case.
TEST (FileIdentity, AFolderThatCannotBeSearchedIsNamedAndAMissingOneIsNot)
{
    TempFolder temp;
    const auto locked = temp.file ("D");
    const auto open = temp.file ("E");
    ASSERT_TRUE (locked.getChildFile ("Sub").createDirectory());
    ASSERT_TRUE (open.createDirectory());
    ASSERT_TRUE (temp.file ("Notes.txt").create());
    ASSERT_TRUE (makeLink (locked.getChildFile ("Current.wav"), "../E/Take 3.wav"));

    const auto realLocked = fileWithLinksResolved (locked);
    LinkResolver resolver;

    {
        UnsearchableFolder noSearch (locked);
        ASSERT_TRUE (noSearch.isInForce());

        const struct
        {
            const char* label;
            juce::File path;
            juce::File unreadable;
        } cases[] = {
            { "a link in it", locked.getChildFile ("Current.wav"), realLocked },
            { "a folder below it", locked.getChildFile ("Sub").getChildFile ("x.wav"), realLocked },
            { "the same folder again, remembered", locked.getChildFile ("Sub").getChildFile ("y.wav"), realLocked },
            { "a name beside it", open.getChildFile ("Take 3.wav"), {} },
            { "a folder that does not exist", temp.file ("Gone").getChildFile ("x.wav"), {} },
            { "a name below a file", temp.file ("Notes.txt").getChildFile ("x.wav"), {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            resolver.resolve (c.path);
            EXPECT_EQ (resolver.unreadableFolder().getFullPathName(), c.unreadable.getFullPathName());
        }
    }

    // Searchable again: the link is followed to the name it leads to.
    EXPECT_EQ (LinkResolver().resolve (locked.getChildFile ("Current.wav")),
               fileWithLinksResolved (open).getChildFile ("Take 3.wav"));
}

#if ! JUCE_WINDOWS
// A link may lead to a name that is not text: no text is made of where it leads, so the path
// stays as it was given, as in a loop; a folder that cannot be searched on such a way is named
// by the nearest folder above it that is text.
TEST (FileIdentity, APathThroughANameThatIsNotTextIsGivenBackAsItWas)
{
    namespace fs = std::filesystem;

    for (const auto& name : bytesThatAreNotText())
    {
        SCOPED_TRACE (name.label);
        TempFolder temp;
        const auto folder = temp.file ("Takes");
        ASSERT_TRUE (folder.createDirectory());
        const auto disk = diskPathOf (folder);
        ASSERT_TRUE (writeToDiskName (folder, "Take " + name.bytes + ".wav", "x"));
        fs::create_directories (disk / ("Dir " + name.bytes) / "Sub");
        fs::create_directories (disk / ("Locked " + name.bytes) / "Sub");
        fs::create_symlink ("Take " + name.bytes + ".wav", disk / "Link.wav");
        fs::create_symlink ("Dir " + name.bytes, disk / "Via");
        fs::create_symlink ("Locked " + name.bytes + "/Sub", disk / "Into");
        ASSERT_TRUE (folder.getChildFile ("Good.wav").create());
        fs::create_symlink ("Good.wav", disk / "Plain link.wav");

        const auto realFolder = fileWithLinksResolved (folder);
        LinkResolver resolver;

        for (const auto& given : { folder.getChildFile ("Link.wav"), folder.getChildFile ("Via").getChildFile ("Sub"),
                                   folder.getChildFile ("Via").getChildFile ("New.wav") })
        {
            EXPECT_EQ (resolver.resolve (given).getFullPathName(), given.getFullPathName());
            EXPECT_EQ (resolver.unreadableFolder(), juce::File());
        }

        EXPECT_EQ (resolver.resolve (folder.getChildFile ("Plain link.wav")), realFolder.getChildFile ("Good.wav"));

        UnsearchableFolder noSearch ((disk / ("Locked " + name.bytes)).native());
        ASSERT_TRUE (noSearch.isInForce());
        const auto into = folder.getChildFile ("Into").getChildFile ("x.wav");
        EXPECT_EQ (resolver.resolve (into).getFullPathName(), into.getFullPathName());
        EXPECT_EQ (resolver.unreadableFolder(), realFolder);
    }
}
#endif
