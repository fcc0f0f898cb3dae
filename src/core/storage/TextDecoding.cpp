/*
 * Decodes document bytes into a juce::String. textFromBytes picks UTF-16 when a byte-order mark
 * says so and otherwise drops any UTF-8 mark and hands the rest to textFromUtf8Bytes, which cuts
 * at the first zero byte. repairUtf8 builds a new buffer only once it meets an ill-formed part, so
 * well-formed input is read straight from the caller's bytes. wellFormedText runs the same repair
 * over a string that already exists.
 */
#include "core/storage/TextDecoding.h"

#include "core/platform/DiskNames.h"

#include <cstring>
#include <string>

namespace korvid
{
    namespace
    {
        // The three UTF-8 bytes of U+FFFD, with the length given so the view never depends on a
        // terminating zero.
        constexpr std::string_view replacementCharacter ("\xef\xbf\xbd", 3);

        // The bytes up to the first zero byte with every ill-formed part replaced; false, and
        // `repaired` untouched, when there was nothing to replace.
        bool repairUtf8 (std::string_view bytes, std::string& repaired)
        {
            bool changed = false;
            // `copiedUpTo` is where the bytes already appended to `repaired` end; the well-formed
            // run between it and `at` is copied in one append when the next bad part is found.
            size_t at = 0, copiedUpTo = 0;

            while (at < bytes.size())
            {
                size_t badLength = 0;

                if (const auto length = utf8SequenceLengthAt (bytes, at, badLength); length > 0)
                {
                    at += length;
                    continue;
                }

                // Reserved only at the first bad part; the 16 spare bytes cover replacements,
                // since a one-byte bad part grows to three bytes.
                if (! changed)
                    repaired.reserve (bytes.size() + 16);

                changed = true;
                repaired.append (bytes.substr (copiedUpTo, at - copiedUpTo));
                repaired.append (replacementCharacter);
                // Relies on `badLength` being at least 1 whenever the sequence length is 0, or the
                // loop would not move on. Example: for "a\xffb", if the bad part is the one byte,
                // "a" is copied, U+FFFD is appended, `at` and `copiedUpTo` become 2, and the tail
                // "b" is added after the loop.
                at += badLength;
                copiedUpTo = at;
            }

            // The well-formed tail after the last bad part.
            if (changed)
                repaired.append (bytes.substr (copiedUpTo));

            return changed;
        }

        std::string_view upToZero (std::string_view bytes)
        {
            // When there is no zero, `find` gives npos and `substr` keeps the whole view.
            return bytes.substr (0, bytes.find ('\0'));
        }

        juce::String textOfWellFormed (std::string_view bytes)
        {
            return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        }

        bool isHighSurrogate (juce::uint32 unit) { return unit >= 0xd800 && unit <= 0xdbff; }
        bool isLowSurrogate (juce::uint32 unit)  { return unit >= 0xdc00 && unit <= 0xdfff; }

        // UTF-16 units after the byte-order mark: pairs joined, a half alone and a cut last
        // unit read as U+FFFD, as in UTF-8.
        juce::String textFromUtf16Bytes (const unsigned char* data, size_t size, bool bigEndian)
        {
            // Reads the two bytes at `i` and `i + 1`; every caller keeps `i + 1` below `size`.
            const auto unitAt = [data, bigEndian] (size_t i) -> juce::uint32
            {
                return bigEndian ? (juce::uint32) ((data[i] << 8) | data[i + 1])
                                 : (juce::uint32) (data[i] | (data[i + 1] << 8));
            };

            std::string utf8;
            // A unit alone becomes at most three UTF-8 bytes, and a four-byte pair becomes four,
            // so 1.5 times the input is enough.
            utf8.reserve (size + size / 2);
            size_t i = 0;

            for (; i + 1 < size; i += 2)
            {
                auto c = unitAt (i);

                // A zero unit ends the text, as a zero byte does in UTF-8.
                if (c == 0)
                    return textOfWellFormed (utf8);

                // `i + 3 < size` makes sure both bytes of the following unit are there before it
                // is read.
                if (isHighSurrogate (c) && i + 3 < size && isLowSurrogate (unitAt (i + 2)))
                {
                    // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (i + 2) - 0xdc00);
                    // Skips the low unit; the loop then adds the next 2.
                    i += 2;
                }
                else if (isHighSurrogate (c) || isLowSurrogate (c))
                {
                    c = 0xfffd;
                }

                appendUtf8 (utf8, c);
            }

            // An odd size leaves one byte that cannot form a unit.
            if (i < size)
                utf8.append (replacementCharacter);

            return textOfWellFormed (utf8);
        }
    } // namespace

    juce::String textFromUtf8Bytes (std::string_view bytes)
    {
        bytes = upToZero (bytes);
        std::string repaired;

        if (repairUtf8 (bytes, repaired))
            return textOfWellFormed (repaired);

        return textOfWellFormed (bytes);
    }

    juce::String wellFormedText (const juce::String& text)
    {
        std::string repaired;

        // `toRawUTF8` ends at the first zero, so the check stops there.
        if (repairUtf8 (std::string_view (text.toRawUTF8()), repaired))
            return textOfWellFormed (repaired);

        return text;
    }

    juce::String textFromBytes (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);

        // FF FE marks little-endian and FE FF big-endian; the mark itself is not decoded.
        if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
            return textFromUtf16Bytes (bytes + 2, size - 2, bytes[0] == 0xfe);

        std::string_view text (static_cast<const char*> (data), size);

        // `substr` clamps, so input shorter than three bytes compares safely.
        if (text.substr (0, 3) == "\xef\xbb\xbf")
            text.remove_prefix (3);

        return textFromUtf8Bytes (text);
    }

    juce::String loadTextFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        // A file that cannot be read gives the same empty text as an empty file.
        if (! file.loadFileAsData (bytes))
            return {};

        return textFromBytes (bytes.getData(), bytes.getSize());
    }
}
