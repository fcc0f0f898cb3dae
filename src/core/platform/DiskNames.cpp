#include "core/platform/DiskNames.h"

#include <system_error>
#include <type_traits>

namespace korvid
{

namespace
{
    namespace fs = std::filesystem;

    // The length of the well-formed character at `i`, or 0 when the bytes there are not one;
    // a zero byte is never part of a name.
    size_t characterLengthAt (std::string_view bytes, size_t i) noexcept
    {
        size_t badLength = 0;
        return bytes[i] == 0 ? 0 : utf8SequenceLengthAt (bytes, i, badLength);
    }

    // The disk's bytes of a path: UTF-8 where the system keeps bytes, and on Windows the
    // UTF-16 names turned into UTF-8 by hand, a lone surrogate becoming ED A0..BF, which the
    // check above then refuses.
    std::string diskBytesOf (const fs::path& path)
    {
       #if JUCE_WINDOWS
        const auto& wide = path.native();
        std::string bytes;
        bytes.reserve (wide.size() * 3);

        for (size_t i = 0; i < wide.size(); ++i)
        {
            auto unit = (unsigned int) (unsigned short) wide[i];
            unsigned int code = unit;

            if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < wide.size())
            {
                const auto low = (unsigned int) (unsigned short) wide[i + 1];

                if (low >= 0xdc00 && low <= 0xdfff)
                {
                    code = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                    ++i;
                }
            }

            appendUtf8 (bytes, code);
        }

        return bytes;
       #else
        return path.native();
       #endif
    }

    bool isSpecialFile (fs::file_type type) noexcept
    {
        return type == fs::file_type::fifo || type == fs::file_type::socket
            || type == fs::file_type::block || type == fs::file_type::character;
    }
} // namespace

size_t utf8SequenceLengthAt (std::string_view bytes, size_t at, size_t& badLength) noexcept
{
    const auto lead = (unsigned char) bytes[at];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
    else if (lead == 0xe0)                  { length = 3; secondLow = 0xa0; }    // no overlong forms
    else if (lead == 0xed)                  { length = 3; secondHigh = 0x9f; }   // no surrogate halves
    else if (lead >= 0xe1 && lead <= 0xef)  length = 3;
    else if (lead == 0xf0)                  { length = 4; secondLow = 0x90; }    // no overlong forms
    else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
    else if (lead == 0xf4)                  { length = 4; secondHigh = 0x8f; }   // nothing above U+10FFFF
    else
    {
        badLength = 1;                      // 80..C1 and F5..FF never lead a sequence
        return 0;
    }

    size_t taken = 1;

    while (taken < length && at + taken < bytes.size())
    {
        const auto next = (unsigned char) bytes[at + taken];
        const auto low = taken == 1 ? secondLow : (unsigned char) 0x80;
        const auto high = taken == 1 ? secondHigh : (unsigned char) 0xbf;

        if (next < low || next > high)
            break;

        ++taken;
    }

    if (taken == length)
        return length;

    badLength = taken;
    return 0;
}

void appendUtf8 (std::string& bytes, juce::uint32 code)
{
    if (code < 0x80)
    {
        bytes += (char) code;
    }
    else if (code < 0x800)
    {
        bytes += (char) (0xc0 | (code >> 6));
        bytes += (char) (0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        bytes += (char) (0xe0 | (code >> 12));
        bytes += (char) (0x80 | ((code >> 6) & 0x3f));
        bytes += (char) (0x80 | (code & 0x3f));
    }
    else
    {
        bytes += (char) (0xf0 | (code >> 18));
        bytes += (char) (0x80 | ((code >> 12) & 0x3f));
        bytes += (char) (0x80 | ((code >> 6) & 0x3f));
        bytes += (char) (0x80 | (code & 0x3f));
    }
}

bool isWellFormedUtf8 (std::string_view bytes) noexcept
{
    for (size_t i = 0; i < bytes.size();)
    {
        // Plain ASCII runs are the common case: skip them a byte at a time without the table.
        if ((unsigned char) bytes[i] < 0x80 && bytes[i] != 0)
        {
            ++i;
            continue;
        }

        const auto length = characterLengthAt (bytes, i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

bool textFromDiskBytes (std::string_view bytes, juce::String& text)
{
    if (! isWellFormedUtf8 (bytes))
        return false;

    text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    return true;
}

juce::String escapedDiskBytes (std::string_view bytes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve (bytes.size() * 2);

    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = characterLengthAt (bytes, i);

        if (length > 0)
        {
            shown.append (bytes.substr (i, length));
            i += length;
            continue;
        }

        const auto byte = (unsigned char) bytes[i++];
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 0x0f];
    }

    // Every byte kept above belongs to a checked character.
    return juce::String::fromUTF8 (shown.data(), (int) shown.size());
}

std::string_view rawBytesOf (const juce::String& text) noexcept
{
    static_assert (std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>,
                   "texts must keep their bytes as UTF-8");
    return std::string_view (text.toRawUTF8());
}

fs::path diskPathOf (const juce::File& file)
{
    return fs::path (std::u8string (reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8())));
}

bool fileFromDiskPath (const fs::path& path, juce::File& file)
{
    juce::String text;

    if (! textFromDiskBytes (diskBytesOf (path), text))
        return false;

    file = juce::File::createFileWithoutCheckingPath (text);
    return true;
}

juce::String escapedDiskPath (const fs::path& path)
{
    return escapedDiskBytes (diskBytesOf (path));
}

FolderListing listFolder (const juce::File& folder, LinksInListing links)
{
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator entries (diskPathOf (folder), error);

    if (error)
    {
        listing.error = error;
        return listing;
    }

    listing.listed = true;

    // A read error part way ends the walk as its end would; the error tells the two apart.
    for (; entries != fs::directory_iterator(); entries.increment (error))
    {
        if (error)
            break;

        const auto& entry = *entries;
        std::error_code statusError;
        auto type = entry.symlink_status (statusError).type();

        // The names can be read but not looked up (a folder that may be read and not searched,
        // such as one left in mode 644): what they are, and the files themselves, stay out of
        // reach, so nothing of the folder can be used.
        if (statusError && statusError != std::errc::no_such_file_or_directory)
        {
            FolderListing unsearched;
            unsearched.error = statusError;
            return unsearched;
        }

        // Gone between the listing and the look-up.
        if (statusError)
            continue;

        if (links == LinksInListing::follow && type == fs::file_type::symlink)
        {
            const auto target = entry.status (statusError);

            // A link whose target is gone is kept among the files, so whoever lists it can say so.
            if (! statusError)
                type = target.type();
        }

        const auto name = entry.path().filename();
        juce::String nameText;

        if (! textFromDiskBytes (diskBytesOf (name), nameText))
        {
            const auto shown = escapedDiskPath (name);
            listing.namesThatAreNotText.add (shown);

            if (type == fs::file_type::directory)
                listing.folderNamesThatAreNotText.add (shown);

            continue;
        }

        // The folder's own path is already text, and so is the name: the child is made of both.
        // Joined as they stand, since a name such as "~take.wav" must not be read as a path.
        const auto child = juce::File::createFileWithoutCheckingPath (
            juce::File::addTrailingSeparator (folder.getFullPathName()) + nameText);

        if (type == fs::file_type::directory)
            listing.folders.push_back (child);
        else if (isSpecialFile (type))
            listing.specialFiles.push_back (child);
        else
            listing.files.push_back (child);
    }

    listing.error = error;
    return listing;
}

} // namespace korvid
