#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace korvid
{

/** Names read from the disk are bytes. The framework makes text of any bytes it is given as
    if they were UTF-8 and sizes its buffer by decoding them, so bytes that are not UTF-8
    over-run it. Every name, path and link target that comes from the disk is therefore
    checked here first, and text is made only of what passed. */

/** Whether the bytes are UTF-8 as the standard defines it: no overlong forms, no halves of a
    surrogate pair, nothing above U+10FFFF, no cut sequences, and none of the bytes that never
    occur (C0, C1, F5 to FF). A zero byte is refused too: no name holds one. */
bool isWellFormedUtf8 (std::string_view bytes) noexcept;

/** The length of the well-formed UTF-8 sequence at `at` (the Unicode standard's table of
    well-formed byte sequences: no overlong forms, no surrogate halves, nothing above
    U+10FFFF); 0 when there is none, with `badLength` set to the length of the maximal part
    that stands for one U+FFFD: a lead byte and the bytes after it that could still have
    continued it. A byte below 80, zero included, is one character. */
size_t utf8SequenceLengthAt (std::string_view bytes, size_t at, size_t& badLength) noexcept;

/** Appends one code point as UTF-8 (no check: a surrogate gives the bytes the check refuses). */
void appendUtf8 (std::string& bytes, juce::uint32 code);

/** Text of bytes from the disk, made only when they are well-formed UTF-8. */
bool textFromDiskBytes (std::string_view bytes, juce::String& text);

/** The bytes shown for a sentence: every well-formed character as itself, every other byte
    as "\xE9"; a backslash stays a backslash. Makes no text of unchecked bytes. */
juce::String escapedDiskBytes (std::string_view bytes);

/** The bytes a text holds, read as they stand, without decoding them. The framework keeps
    whatever bytes it was handed (a dropped file's path it made of the drop's bytes), so a text
    it made without a check may hold bytes that are not UTF-8: check them before any use. */
std::string_view rawBytesOf (const juce::String& text) noexcept;

/** The disk's own path of a file (its text as UTF-8 on this system). */
std::filesystem::path diskPathOf (const juce::File& file);

/** A path the disk gave (a listing, a link target, a resolved path) as a file, only when the
    whole path is text; otherwise false and `file` is left as it was. */
bool fileFromDiskPath (const std::filesystem::path& path, juce::File& file);

/** The path shown for a sentence, with bytes that are not text escaped as above. */
juce::String escapedDiskPath (const std::filesystem::path& path);

/** One folder's entries as the disk lists them, text made only of the names that are text. */
struct FolderListing
{
    /** Entries that are not folders (links followed when asked), in the disk's order. Pipes,
        sockets and devices are left out: reading one would wait for ever. */
    std::vector<juce::File> files;

    /** Entries that are folders (links to folders included when links are followed). */
    std::vector<juce::File> folders;

    /** Pipes, sockets and devices: apart, so that only whoever asks for every name in use
        meets them. */
    std::vector<juce::File> specialFiles;

    /** Names that are not text, shown escaped ("Horn \xE9 01.wav"): nothing of them is listed
        above, and no file is made of them. */
    juce::StringArray namesThatAreNotText;

    /** Those of the names above that are folders (links to folders too when links are followed). */
    juce::StringArray folderNamesThatAreNotText;

    /** False when the folder itself could not be listed (gone, not a folder, no permission),
        or when its names could be read but not looked up (no permission to search it): then
        nothing of it is listed. */
    bool listed = false;

    /** The system's reason when the folder could not be listed, or when its listing stopped
        part way (`listed` is true then, and the entries met before are kept); clear when the
        whole folder was listed. */
    std::error_code error;
};

enum class LinksInListing : int
{
    follow,     // a link is listed as what it points to
    keepAsIs    // a link is listed among the files, whatever it points to
};

/** Lists a folder's entries, "." and ".." left out. Reads the disk; any thread. */
FolderListing listFolder (const juce::File& folder, LinksInListing links = LinksInListing::follow);

} // namespace korvid
