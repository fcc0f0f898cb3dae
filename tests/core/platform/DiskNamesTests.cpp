/*
 * Tests the helpers that turn raw disk-name bytes into text. isWellFormedUtf8 decides whether
 * bytes are text, escapedDiskBytes and escapedDiskPath write every byte that isn't as a \xNN
 * escape, and textFromDiskBytes and fileFromDiskPath convert only text, leaving their output alone
 * otherwise. listFolder sorts a folder's entries into files, folders, special files and names that
 * are not text, and keeps the system's error when listing fails. The disk tests run only off
 * Windows, where a name is raw bytes that std::filesystem can create.
 */
#include "core/platform/DiskNames.h"

#include "core/storage/ScratchFolder.h"
#include "support/UnlistableFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

using namespace korvid;

namespace
{
    // Appends byte by byte so that a zero byte can be part of the string; a C string literal would
    // end at the first zero.
    std::string bytes (std::initializer_list<int> values)
    {
        std::string result;

        for (auto v : values)
            result += (char) v;

        return result;
    }
} // namespace

// Every way bytes can fail to be UTF-8, beside the forms that are at the edges of being text.
TEST (DiskNames, OnlyWellFormedUtf8IsText)
{
    const struct
    {
        const char* label;
        std::string name;
        bool isText;
        // The expected escaped form: valid sequences and backslashes stay as they are, and each
        // byte outside a valid sequence becomes backslash, x and two upper-case hex digits.
        const char* shown;
    } cases[] = {
        { "plain", "Horn 01.wav", true, "Horn 01.wav" },
        { "accented", "Horn \xC3\xA9 01.wav", true, "Horn \xC3\xA9 01.wav" },
        { "japanese", "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91", true, "\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91" },
        { "beyond the basic plane", "\xF0\x9F\x94\xA5", true, "\xF0\x9F\x94\xA5" },
        { "last code point", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF" },
        { "last before the surrogates", "\xED\x9F\xBF", true, "\xED\x9F\xBF" },
        { "latin-1", "Horn \xE9 01.wav", false, "Horn \\xE9 01.wav" },
        { "never occurs", "a\xFF" "b", false, "a\\xFFb" },
        { "cut at the end", "take \xE3\x81", false, "take \\xE3\\x81" },
        { "cut by a blank", "\xE3\x81 x", false, "\\xE3\\x81 x" },
        { "overlong nul", "Strings \xC0\x80 01", false, "Strings \\xC0\\x80 01" },
        { "overlong slash", "a\xC0\xAF" "b", false, "a\\xC0\\xAFb" },
        { "overlong three bytes", "\xE0\x80\xAF", false, "\\xE0\\x80\\xAF" },
        { "overlong four bytes", "\xF0\x80\x80\xAF", false, "\\xF0\\x80\\x80\\xAF" },
        { "surrogate half", "take \xED\xA0\xBC.wav", false, "take \\xED\\xA0\\xBC.wav" },
        { "low surrogate half", "\xED\xB0\x80", false, "\\xED\\xB0\\x80" },
        { "above the last code point", "\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80" },
        { "lone continuation", "\x80", false, "\\x80" },
        { "backslash stays", "a\\b", true, "a\\b" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isWellFormedUtf8 (c.name), c.isText) << c.label;
        EXPECT_EQ (escapedDiskBytes (c.name), juce::String::fromUTF8 (c.shown)) << c.label;

        // The sentinel shows that a failed conversion leaves the output untouched.
        juce::String text ("unchanged");
        EXPECT_EQ (textFromDiskBytes (c.name, text), c.isText) << c.label;

        if (c.isText)
            EXPECT_EQ (text.toStdString(), c.name) << c.label;
        else
            EXPECT_EQ (text, "unchanged") << c.label;
    }

    // Even though a zero byte is valid UTF-8 on its own, a name holding one is rejected.
    EXPECT_FALSE (isWellFormedUtf8 (bytes ({ 'a', 0, 'b' }))) << "no name holds a zero byte";
}

#if ! JUCE_WINDOWS
// A folder holding names that are not text lists every other entry and names the rest
// escaped; no file is made of them.
TEST (DiskNames, AListingGivesEveryNameThatIsTextAndNamesTheRest)
{
    test::ScratchFolder temp;
    // A std::filesystem path is needed here because the bad names cannot be made through
    // juce::File, which holds only text.
    const auto folder = diskPathOf (temp.folder);
    const std::string badNames[] = { "Horn \xE9 01.wav", "Strings \xC0\x80 01 with some more words after it.wav",
                                     "a\xC0\xAF" "b.wav", "take \xED\xA0\xBC.wav" };

    for (const auto& name : badNames)
        std::ofstream ((folder / name).native()) << "x";

    // A folder whose name is not text shows up in namesThatAreNotText and
    // folderNamesThatAreNotText, and never in folders.
    std::filesystem::create_directory (folder / "Cue \xFF");
    ASSERT_TRUE (temp.file ("Good.wav").replaceWithText ("x"));
    std::ofstream ((folder / "~take.wav").native()) << "x";
    ASSERT_TRUE (temp.file ("Sub").createDirectory());
    // By default the listing follows this link, so it is counted among the folders beside Sub.
    ASSERT_TRUE (temp.file ("Sub").createSymbolicLink (temp.file ("Link to Sub"), false));
    // A FIFO is neither a file nor a folder, so it must land in specialFiles.
    ASSERT_EQ (::mkfifo (temp.file ("Pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto listing = listFolder (temp.folder);
    ASSERT_TRUE (listing.listed);

    juce::StringArray files, folders;

    for (const auto& f : listing.files)
        files.add (f.getFullPathName().fromLastOccurrenceOf ("/", false, false));

    for (const auto& f : listing.folders)
        folders.add (f.getFileName());

    // Sorting makes the joined result independent of the order the disk returns; '~' sorts after
    // the letters, so Good.wav comes first.
    files.sort (false);
    folders.sort (false);
    EXPECT_EQ (files.joinIntoString ("|"), "Good.wav|~take.wav");
    // Listed files keep the listed folder as their parent.
    EXPECT_EQ (listing.files[0].getParentDirectory(), temp.folder);
    EXPECT_EQ (folders.joinIntoString ("|"), "Link to Sub|Sub");

    auto notText = listing.namesThatAreNotText;
    notText.sort (false);
    EXPECT_EQ (notText.joinIntoString ("|"), "Cue \\xFF|Horn \\xE9 01.wav|"
                                             "Strings \\xC0\\x80 01 with some more words after it.wav|"
                                             "a\\xC0\\xAFb.wav|take \\xED\\xA0\\xBC.wav");

    EXPECT_EQ (listing.folderNamesThatAreNotText.joinIntoString ("|"), "Cue \\xFF");
    ASSERT_EQ (listing.specialFiles.size(), 1u) << "a pipe is listed apart";
    EXPECT_EQ (listing.specialFiles[0].getFileName(), "Pipe");

    const auto kept = listFolder (temp.folder, LinksInListing::keepAsIs);
    // With keepAsIs the link to Sub is not counted as a folder, which leaves only Sub.
    EXPECT_EQ (kept.folders.size(), 1u) << "a link is not followed when kept as it is";
    EXPECT_FALSE (listFolder (temp.file ("gone")).listed);
}

// A folder that cannot be listed keeps the system's reason, so that whoever listed it can
// say why; a folder listed whole has none.
TEST (DiskNames, AListingThatFailsKeepsTheSystemsReason)
{
    test::ScratchFolder temp;
    const auto folder = temp.file ("Cue");
    ASSERT_TRUE (folder.getChildFile ("Brass.wav").create());

    const auto whole = listFolder (folder);
    EXPECT_TRUE (whole.listed);
    EXPECT_FALSE (whole.error) << whole.error.message();
    EXPECT_EQ (whole.files.size(), 1u);

    // Mode 0 denies everything; 0311 keeps search permission but removes read, so a listing is
    // refused even though names inside could still be reached directly.
    for (const mode_t mode : { 0, 0311 })
    {
        const test::UnlistableFolder locked (folder, mode);
        // Stops the test if the mode did not take hold, so a listing that was never refused cannot
        // pass.
        ASSERT_TRUE (locked.isInForce()) << mode;

        const auto refused = listFolder (folder);
        EXPECT_FALSE (refused.listed) << mode;
        EXPECT_EQ (refused.error, std::errc::permission_denied) << mode;
        EXPECT_TRUE (refused.files.empty()) << mode;
    }

    // A missing folder reports a different error from a locked one.
    const auto gone = listFolder (temp.file ("gone"));
    EXPECT_FALSE (gone.listed);
    EXPECT_EQ (gone.error, std::errc::no_such_file_or_directory);
}

TEST (DiskNames, APathFromTheDiskBecomesAFileOnlyWhenItIsText)
{
    juce::File file ("/unchanged");
    // The single byte \xE9 is not UTF-8, so no file is made and the output keeps "/unchanged",
    // while the escaped form still shows the whole path.
    EXPECT_FALSE (fileFromDiskPath (std::filesystem::path ("/tmp/Horn \xE9/take.wav"), file));
    EXPECT_EQ (file, juce::File ("/unchanged"));
    EXPECT_EQ (escapedDiskPath (std::filesystem::path ("/tmp/Horn \xE9/take.wav")), "/tmp/Horn \\xE9/take.wav");

    // C3 A9 is a valid two-byte sequence, and diskPathOf gives back exactly the original bytes.
    ASSERT_TRUE (fileFromDiskPath (std::filesystem::path ("/tmp/Horn \xC3\xA9/take.wav"), file));
    EXPECT_EQ (file.getFullPathName(), juce::String::fromUTF8 ("/tmp/Horn \xC3\xA9/take.wav"));
    EXPECT_EQ (diskPathOf (file).native(), "/tmp/Horn \xC3\xA9/take.wav");
}
#endif
