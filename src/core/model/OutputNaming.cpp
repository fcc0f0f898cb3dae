/*
 * Builds and checks the names outputs are written under, from the template to the free file on
 * disk. A template's tokens are expanded from NamingValues into a buffer of code points, runs of
 * separators are collapsed, and the result is cleaned: illegal characters are replaced, direction
 * controls dropped, ends trimmed, the name cut to the delivered length and to what one name on
 * disk holds, and device names marked, all before the codec's extension is added. findFreeFileName
 * then settles each name against the disk and the paths already written in the run, following the
 * collision policy. resolveSubFolder keeps delivery folders inside their base. splitNamingTemplate
 * and joinNamingPieces take a template apart into tokens and words and rebuild it with a single
 * separator.
 */
#include "core/model/OutputNaming.h"

#include "core/model/CodecCapabilities.h"
#include "core/model/DirectionControls.h"
#include "core/model/PathGuards.h"
#include "core/platform/FileNameLength.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvid
{

namespace
{
    // Characters a delivered name keeps before its extension; outputFileName applies it only when
    // cutting, and whyDeliveredNameIsCut reports against it.
    constexpr int outputNameMaxLength = 108;
    // Each cleaned folder name of a sub-folder path is held to this many characters.
    constexpr int subFolderNameMaxLength = 120;
    // findFreeFileName gives up after this many candidate names.
    constexpr int maxVersionTries = 999;

    // Matched by isReservedDeviceName on the part before the first dot, ignoring case and
    // surrounding blanks, so "con.txt" and "Lpt1 " both match.
    const char* const reservedDeviceNames[] { "CON", "PRN", "AUX", "NUL",
                                              "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                              "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };

    // The characters of namingSeparatorChars(), tested without a search: names are built
    // a character at a time, many thousands of times when a delivery is planned.
    bool isSeparatorChar (juce::juce_wchar c)
    {
        return c == '_' || c == '-' || c == ' ' || c == '.';
    }

    // The table is built once, on the first call, from the ASCII characters of
    // illegalFileNameCharacters(). Control characters below 32 and DEL are always illegal.
    // Characters at 128 and above are never illegal here.
    bool isIllegalInName (juce::juce_wchar c)
    {
        static const auto table = []
        {
            std::array<bool, 128> illegal {};

            for (auto p = illegalFileNameCharacters().getCharPointer(); ! p.isEmpty(); ++p)
                if (*p < 128)
                    illegal[(size_t) *p] = true;

            return illegal;
        }();

        return c < 32 || c == 127 || (c < 128 && table[(size_t) c]);
    }

    juce::String sampleRateText (double rate)
    {
        // A rate that is not finite or not positive gives empty text, so the {sampleRate} token
        // adds nothing.
        if (! std::isfinite (rate) || rate <= 0.0)
            return {};

        const double k = rate / 1000.0;

        // A rate within a twentieth of a whole kilohertz is written as a whole number: 48000 gives
        // "48k", 48040 gives 48.04, which rounds to "48k", and 44100 has a fraction of 0.1, so it
        // falls through to "44.1k".
        if (k - std::floor (k) < 0.05)
            return juce::String ((juce::int64) std::llround (k)) + "k";

        return juce::String (k, 1) + "k";
    }

    // Bitrate codecs report their bitrate, so 320 gives "320k". Float32 gives "32f", and every
    // other sample format gives its bit count.
    juce::String bitDepthText (const NamingValues& values)
    {
        if (usesBitrate (values.codec))
            return juce::String (values.mp3Bitrate) + "k";

        if (values.sampleFormat == SampleFormat::float32)
            return "32f";

        return juce::String (bitsPerSample (values.sampleFormat));
    }

    // known tells an empty value apart from an unrecognised token. Both return empty text, but
    // only a token that is not recognised is reported by expandInto.
    juce::String tokenText (const juce::String& token, const NamingValues& values, bool& known)
    {
        known = true;

        if (token == "{publisher}")   return values.publisher;
        if (token == "{project}")     return values.project;
        if (token == "{pubcode}")     return values.project;
        if (token == "{cue}")         return values.cue;
        if (token == "{composer}")    return values.composer;
        if (token == "{version}")     return values.version;
        if (token == "{stemName}")    return values.stemName;
        if (token == "{stemCode}")    return values.stemCode;
        if (token == "{sampleRate}")  return sampleRateText (values.sampleRate);
        if (token == "{bitDepth}")    return bitDepthText (values);
        if (token == "{format}")      return toString (values.codec);

        if (token == "{stemIndex}")
        {
            // The padding is clamped to 1..6 and a negative index counts as 0. Index 7 with
            // padding 2 gives "07", and with padding 9 it gives "000007".
            const int width = juce::jlimit (1, 6, values.indexPadding);
            return juce::String (juce::jmax (0, values.stemIndex)).paddedLeft ('0', width);
        }

        known = false;
        return {};
    }

    // Names are built a character at a time; one buffer, made into text once, keeps that cheap.
    using CodePoints = std::vector<juce::juce_wchar>;

    void appendText (CodePoints& out, const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            out.push_back (*p);
    }

    // Takes the buffer by value so callers can move it in. The zero pushed on the end is the
    // terminator the UTF-32 pointer needs.
    juce::String toText (CodePoints chars)
    {
        chars.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (chars.data()));
    }

    bool isDotOrBlank (juce::juce_wchar c)
    {
        return c == '.' || juce::CharacterFunctions::isWhitespace (c);
    }

    // Dots, blanks and other white space at both ends go; they would hide or break a name.
    void dropDotsAndBlanksAtEnds (CodePoints& chars)
    {
        // The end is trimmed first and the start only up to it, so a name made only of dots and
        // blanks ends up empty instead of going out of range.
        size_t end = chars.size();

        while (end > 0 && isDotOrBlank (chars[end - 1]))
            --end;

        size_t start = 0;

        while (start < end && isDotOrBlank (chars[start]))
            ++start;

        chars.erase (chars.begin() + (std::ptrdiff_t) end, chars.end());
        chars.erase (chars.begin(), chars.begin() + (std::ptrdiff_t) start);
    }

    // Whole characters go from the end until the name holds at most `room` of the units the
    // file system counts; true when any went.
    bool cutToFit (CodePoints& chars, int room)
    {
        int length = 0;
        size_t kept = 0;

        // If each character counts one unit, "abcdefg" with room 5 becomes "abcde". A room of zero
        // or less empties any non-empty name.
        while (kept < chars.size() && length + fileNameUnitsOf (chars[kept]) <= room)
            length += fileNameUnitsOf (chars[kept++]);

        if (kept == chars.size())
            return false;

        chars.resize (kept);
        return true;
    }

    bool isReservedDeviceName (const juce::String& name)
    {
        const auto base = name.upToFirstOccurrenceOf (".", false, false).trim();

        // Every reserved name has three or four letters.
        if (base.length() < 3 || base.length() > 4)
            return false;

        const auto upper = base.toUpperCase();

        for (auto* reserved : reservedDeviceNames)
            if (upper == reserved)
                return true;

        return false;
    }

    // The cleaned folder names of a relative path, as a delivery's folders are made from it.
    bool subFolderParts (const juce::String& relativePath, juce::StringArray& parts)
    {
        // A blank path is valid and adds no parts. parts is only appended to, so callers pass an
        // empty array.
        const auto path = relativePath.trim();

        if (path.isEmpty())
            return true;

        // Absolute paths, paths that start at a root, and drive-letter forms such as "C:x" are
        // refused, so a sub-folder can only point below its base.
        if (juce::File::isAbsolutePath (path) || path.startsWithChar ('/') || path.startsWithChar ('\\')
            || (path.length() > 1 && path[1] == ':'))
            return false;

        juce::StringArray raw;
        raw.addTokens (path, "/\\", {});
        raw.removeEmptyStrings (false);

        for (auto part : raw)
        {
            part = part.trim();

            if (part == ".")
                continue;

            // One ".." anywhere refuses the whole path, while "." and empty segments are skipped.
            // "Stems//./Wav" gives Stems and Wav, and "a/../b" fails.
            if (part == "..")
                return false;

            parts.add (sanitiseFileNameToFit (part, "-", "untitled", subFolderNameMaxLength));
        }

        return true;
    }

    bool isTaken (const juce::File& file, const juce::StringArray& writtenPaths)
    {
        // A folder of that name is as much in the way as a file.
        return file.exists() || writtenPaths.contains (file.getFullPathName(), true);
    }

    // The stem, cut on whole characters where needed, so that the stem and what follows it
    // still make one name the disk holds.
    juce::String stemThatFits (const juce::String& stem, const juce::String& following)
    {
        CodePoints chars;
        appendText (chars, stem);
        // The room is what one name on disk holds minus the units of the following text, such as
        // "-3.wav".
        cutToFit (chars, maxFileNameLength - fileNameLength (following));
        return toText (std::move (chars));
    }

    // "v09" gives "v10", "v99" gives "v100": the digits count on as text, so no run is too long.
    juce::String incrementDigits (const juce::String& digits)
    {
        juce::String result;
        bool carry = true;

        // Walks from the last digit back, turning each 9 into 0 while the carry lasts. A carry
        // left at the front adds a leading 1.
        for (int i = digits.length(); --i >= 0;)
        {
            auto c = digits[i];

            if (carry)
            {
                carry = (c == '9');
                c = carry ? '0' : (juce::juce_wchar) (c + 1);
            }

            result = juce::String::charToString (c) + result;
        }

        return carry ? "1" + result : result;
    }

    // The stem with its trailing "v" + digits counted on, or empty when it has none.
    juce::String nextVersionStem (const juce::String& stem)
    {
        int start = stem.length();

        while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9')
            --start;

        // A stem that has no trailing digits, or that is only digits, has no version. "take12"
        // fails the check below because 'e' comes before the digits, while "v5" gives "v6" and
        // "mix_V03" gives "mix_V04".
        if (start == stem.length() || start == 0)
            return {};

        const auto before = stem[start - 1];

        if (before != 'v' && before != 'V')
            return {};

        return stem.substring (0, start) + incrementDigits (stem.substring (start));
    }
}

// splitNamingTemplate treats only these brace forms as tokens. Any other braced text it meets
// becomes a plain word.
juce::StringArray namingTokens()
{
    return { "{publisher}", "{project}", "{cue}", "{composer}", "{version}", "{stemIndex}",
             "{stemName}", "{stemCode}", "{sampleRate}", "{bitDepth}", "{format}" };
}

const juce::String& namingSeparatorChars()
{
    static const juce::String characters ("_- .");
    return characters;
}

namespace
{
    // Text outside braces is copied as it is. Each "{" runs to the next "}", so "{a{b}" is one
    // unknown token. A known token adds its value. An unknown token adds nothing and is listed
    // once in unknownTokens when that list is given. With cue "Opening" and stem name "Drums",
    // "{cue}_{stemName}" gives "Opening_Drums".
    void expandInto (CodePoints& out, const juce::String& templateText, const NamingValues& values,
                     juce::StringArray* unknownTokens)
    {
        auto p = templateText.getCharPointer();

        while (! p.isEmpty())
        {
            if (*p != '{')
            {
                out.push_back (p.getAndAdvance());
                continue;
            }

            auto close = p;
            ++close;

            while (! close.isEmpty() && *close != '}')
                ++close;

            // A "{" without a later "}" is plain text to the end.
            if (close.isEmpty())
            {
                appendText (out, juce::String (p));
                return;
            }

            ++close;
            const juce::String token (p, close);
            bool known = false;
            const auto text = tokenText (token, values, known);

            if (known)
                appendText (out, text);
            else if (unknownTokens != nullptr)
                unknownTokens->addIfNotAlreadyThere (token);

            p = close;
        }
    }

    // Separator characters before the first word and after the last word are dropped. A run
    // between words becomes the wanted separator if the run contains it, and is kept as written
    // otherwise. With "_", an empty version turns "Cue__{version}" text such as "Cue__Drums" into
    // "Cue_Drums", but "A - B" stays as it is. An empty separator keeps every inner run.
    CodePoints collapsed (const CodePoints& text, const juce::String& separator)
    {
        CodePoints wanted;
        appendText (wanted, separator);

        CodePoints result, pendingRun;
        result.reserve (text.size());
        bool seenWord = false;

        for (const auto c : text)
        {
            if (isSeparatorChar (c))
            {
                if (seenWord)
                    pendingRun.push_back (c);

                continue;
            }

            if (! pendingRun.empty())
            {
                // The run must contain the whole separator in one piece: with separator "__", the
                // run "_-_" is kept as written.
                const bool holdsSeparator = ! wanted.empty()
                    && std::search (pendingRun.begin(), pendingRun.end(), wanted.begin(), wanted.end()) != pendingRun.end();
                const auto& run = holdsSeparator ? wanted : pendingRun;
                result.insert (result.end(), run.begin(), run.end());
                pendingRun.clear();
            }

            result.push_back (c);
            seenWord = true;
        }

        return result;
    }

    // roomOnDisk: what the name may take of one name on disk (0 for no limit), so that what
    // follows it (an extension) still fits.
    juce::String sanitised (const CodePoints& name, const juce::String& replacement, const juce::String& fallback,
                            int maxLength, int roomOnDisk = 0)
    {
        // A replacement that is itself unsafe would undo the cleaning.
        auto replacementInUse = replacement;

        // If any character of the replacement is unsafe, the whole replacement becomes "-".
        for (auto p = replacement.getCharPointer(); ! p.isEmpty(); ++p)
            if (illegalFileNameCharacters().containsChar (*p) || *p < 32 || *p == 127 || isDirectionControl (*p))
                replacementInUse = "-";

        CodePoints replacementChars;
        appendText (replacementChars, replacementInUse);

        CodePoints text;
        text.reserve (name.size());

        for (const auto c : name)
        {
            // Dropped rather than replaced: a name must not be able to disguise its extension.
            if (isDirectionControl (c))
                continue;

            if (isIllegalInName (c))
                text.insert (text.end(), replacementChars.begin(), replacementChars.end());
            else
                text.push_back (c);
        }

        // maxLength counts characters and is applied first. roomOnDisk counts the units the file
        // system uses and is applied after. Ends are trimmed again after each cut, because a cut
        // can leave a dot or blank at the end.
        dropDotsAndBlanksAtEnds (text);

        if (maxLength > 0 && text.size() > (size_t) maxLength)
        {
            text.resize ((size_t) maxLength);
            dropDotsAndBlanksAtEnds (text);
        }

        if (roomOnDisk > 0 && cutToFit (text, roomOnDisk))
            dropDotsAndBlanksAtEnds (text);

        // An empty name passes this test too, so an empty or filler-only name returns the fallback
        // unchanged, without the cleaning above.
        const bool onlyFillers = std::all_of (text.begin(), text.end(), [] (juce::juce_wchar c)
        {
            return c == '-' || c == '_' || c == '.' || c == ' ';
        });

        if (onlyFillers)
            return fallback;

        auto result = toText (std::move (text));

        // A device name such as "con" becomes "con_". If the name already fills roomOnDisk, for
        // example "CON" with a room of 3, it becomes "CO_" so it still fits.
        if (isReservedDeviceName (result))
        {
            // The mark must fit too; only a name that fills the room gives a character for it.
            if (roomOnDisk > 0 && fileNameLength (result) >= roomOnDisk)
                result = result.dropLastCharacters (1).trimEnd();

            result << "_";
        }

        return result;
    }
}

// Only expands the tokens: no collapsing, no cleaning and no extension, unlike makeOutputFileName.
juce::String expandNamingTemplate (const juce::String& templateText,
                                   const NamingValues& values,
                                   juce::StringArray* unknownTokens)
{
    CodePoints result;
    expandInto (result, templateText, values, unknownTokens);
    return toText (std::move (result));
}

juce::String collapseSeparatorRuns (const juce::String& text, const juce::String& separator)
{
    CodePoints chars;
    appendText (chars, text);
    return toText (collapsed (chars, separator));
}

juce::String sanitiseFileName (const juce::String& name,
                               const juce::String& replacement,
                               const juce::String& fallback,
                               int maxLength)
{
    CodePoints chars;
    appendText (chars, name);
    return sanitised (chars, replacement, fallback, maxLength);
}

// The room is what one name on disk holds minus the extension, so the cleaned name plus that
// extension still makes one name on disk.
juce::String sanitiseFileNameToFit (const juce::String& name,
                                   const juce::String& replacement,
                                   const juce::String& fallback,
                                   int maxLength,
                                   const juce::String& extension)
{
    CodePoints chars;
    appendText (chars, name);
    return sanitised (chars, replacement, fallback, maxLength, maxFileNameLength - fileNameLength (extension));
}

juce::File fileRenamedInPlace (const juce::File& file, const juce::String& newName)
{
    // The name is trimmed, cleaned with "-" and held to 120 characters. With an empty fallback, a
    // name that cleans to nothing returns a default File so the caller can refuse it. The file
    // keeps its old extension and parent folder.
    const auto cleanName = sanitiseFileName (newName.trim(), "-", {}, 120);

    if (cleanName.isEmpty())
        return {};

    return fileInFolder (file.getParentDirectory(), cleanName + file.getFileExtension());
}

juce::String whyFileNameIsTooLong (const juce::File& file)
{
    const auto name = file.getFileName();

    if (isFileNameLengthAllowed (name))
        return {};

    // The sentence is finished by fileNameExcessText; an empty result means the name is allowed.
    return "That name is too long for this system: with its extension it " + fileNameExcessText (name) + ".";
}

namespace
{
    // cut: whether the name is held to what a delivered name keeps and one name on disk holds.
    juce::String outputFileName (const juce::String& templateText, const NamingValues& values,
                                 const NamingSettings& naming, juce::StringArray* unknownTokens, bool cut)
    {
        // The order matters: separators are collapsed after expansion, so empty fields leave no
        // doubled separators, and the cleaning runs after that, so separators exposed at the ends
        // are trimmed. The extension is added last, so it is never cleaned or cut.
        CodePoints expanded;
        expandInto (expanded, templateText, values, unknownTokens);

        // A template that yields nothing still names the file after its trimmed stem name, or
        // "stem" when that is blank.
        auto fallback = values.stemName.trim();

        if (fallback.isEmpty())
            fallback = "stem";

        const auto extension = codecExtension (values.codec);
        return sanitised (collapsed (expanded, naming.separator), naming.replacementChar, fallback,
                          cut ? outputNameMaxLength : 0, cut ? maxFileNameLength - fileNameLength (extension) : 0)
             + extension;
    }

    // The rate is the one actually written and the bitrate is snapped to the nearest MP3 bitrate,
    // so {sampleRate} and {bitDepth} describe the file, not the request.
    NamingValues deliveredValues (const PresetMetadata& metadata, const NamingSettings& naming,
                                  const OutputFormat& format, double projectRate, const OutputNameSource& output)
    {
        NamingValues values;
        values.publisher = metadata.publisher;
        values.project = metadata.project;
        values.cue = metadata.cue;
        values.composer = metadata.composer;
        values.version = metadata.version;
        values.stemName = output.fileNameToken;
        values.stemCode = output.shortCode;
        values.stemIndex = output.fileIndex;
        values.indexPadding = naming.indexPadding;
        values.sampleRate = writtenSampleRate (format, projectRate);
        values.codec = format.codec;
        values.sampleFormat = format.sampleFormat;
        values.mp3Bitrate = nearestMp3Bitrate (format.mp3Bitrate);
        return values;
    }
}

juce::String makeOutputFileName (const juce::String& templateText,
                                 const NamingValues& values,
                                 const NamingSettings& naming,
                                 juce::StringArray* unknownTokens)
{
    return outputFileName (templateText, values, naming, unknownTokens, true);
}

bool findFreeFileName (juce::File& file,
                       CollisionPolicy policy,
                       const juce::StringArray& writtenPaths,
                       juce::String& error,
                       const juce::StringArray* stillBeingWritten)
{
    // A name is free only if it is neither on disk nor already written this run. file is changed
    // only when a different free name is found.
    const bool writtenThisRun = writtenPaths.contains (file.getFullPathName(), true);

    if (! writtenThisRun && ! file.exists())
        return true;

    const auto writtenTwice = "Two outputs of this run would both be named '" + file.getFileName() + "'.";

    // With overwrite, a file from an earlier run is left to be replaced and the name is kept as it
    // is.
    if (policy == CollisionPolicy::overwrite)
    {
        // Overwriting is for files of earlier runs; an output of this run is never replaced.
        if (! writtenThisRun)
            return true;

        error = writtenTwice;
        return false;
    }

    if (policy == CollisionPolicy::abort)
    {
        // A name on disk or still being written is reported as existing. Otherwise the clash is
        // between two outputs of this run.
        const bool exists = file.exists()
                         || (stillBeingWritten != nullptr && stillBeingWritten->contains (file.getFullPathName(), true));
        error = exists ? "'" + file.getFileName() + "' already exists." : writtenTwice;
        return false;
    }

    const auto folder = file.getParentDirectory();
    const auto extension = file.getFileExtension();
    const auto originalStem = file.getFileNameWithoutExtension();
    auto stem = originalStem;

    // Versioning first counts on the trailing v-digits of the last tried stem: "Cue_v02" taken
    // tries "Cue_v03", then "Cue_v04". A stem without them, or one whose next version is too long,
    // becomes the original stem plus "-N" with N = attempt + 2: "Cue" tries "Cue-2", then "Cue-3".
    // A stem like "Cue-2" has no v before its digits, so it stays on the "-N" path.
    for (int attempt = 0; attempt < maxVersionTries; ++attempt)
    {
        const auto versioned = nextVersionStem (stem);

        if (versioned.isNotEmpty() && isFileNameLengthAllowed (versioned + extension))
        {
            stem = versioned;
        }
        else
        {
            // A name that fills what the disk holds gives up its last characters to the number.
            const auto number = "-" + juce::String (attempt + 2);
            stem = stemThatFits (originalStem, number + extension) + number;
        }

        const auto candidate = fileInFolder (folder, stem + extension);

        // The candidate is checked against the disk and the paths written this run.
        if (! isTaken (candidate, writtenPaths))
        {
            file = candidate;
            return true;
        }
    }

    error = "Could not find a free name for '" + file.getFileName() + "'.";
    return false;
}

bool resolveSubFolder (const juce::File& base, const juce::String& relativePath, juce::File& result)
{
    // A default-constructed base has no location, so no folder can be resolved below it.
    if (base == juce::File())
        return false;

    juce::StringArray parts;

    if (! subFolderParts (relativePath, parts))
        return false;

    auto folder = base;

    for (const auto& part : parts)
        folder = fileInFolder (folder, part);

    // After cleaning, the joined folder must still lie within base. An empty relative path
    // resolves to base itself. result is set only on success.
    if (! isWithinFolder (base, folder))
        return false;

    result = folder;
    return true;
}

bool cleanSubFolderPath (const juce::String& relativePath, juce::String& cleaned)
{
    juce::StringArray parts;

    if (! subFolderParts (relativePath, parts))
        return false;

    // Gives the path as folders would be made from it, joined with "/". A blank path gives empty
    // text and true; a refused path leaves cleaned unchanged and gives false.
    cleaned = parts.joinIntoString ("/");
    return true;
}

double writtenSampleRate (const OutputFormat& format, double projectRate)
{
    // A format rate of zero or less means the project rate. Either rate is then snapped to the
    // nearest rate the codec supports.
    const double requested = format.sampleRate > 0.0 ? format.sampleRate : projectRate;
    return nearestSupportedSampleRate (format.codec, requested);
}

juce::String makeDeliveredFileName (const PresetMetadata& metadata,
                                    const NamingSettings& naming,
                                    const OutputFormat& format,
                                    double projectRate,
                                    const OutputNameSource& output,
                                    juce::StringArray* unknownTokens)
{
    return outputFileName (output.namingTemplate, deliveredValues (metadata, naming, format, projectRate, output),
                           naming, unknownTokens, true);
}

juce::String wholeDeliveredFileName (const PresetMetadata& metadata,
                                     const NamingSettings& naming,
                                     const OutputFormat& format,
                                     double projectRate,
                                     const OutputNameSource& output)
{
    // The same name as makeDeliveredFileName with no length cut and no token report. When the two
    // differ, whyDeliveredNameIsCut tells why.
    return outputFileName (output.namingTemplate, deliveredValues (metadata, naming, format, projectRate, output),
                           naming, nullptr, false);
}

juce::String whyDeliveredNameIsCut (const juce::String& wholeFileName)
{
    // Counts the name up to its last dot. A name of 130 characters gives "it has 130 characters,
    // 22 more than the 108 …". The text is a clause for the caller's sentence, and it is empty
    // when nothing is cut.
    const auto name = wholeFileName.upToLastOccurrenceOf (".", false, false);

    if (name.length() > outputNameMaxLength)
        return "it has " + juce::String (name.length()) + " characters, "
             + juce::String (name.length() - outputNameMaxLength) + " more than the "
             + juce::String (outputNameMaxLength) + " a delivered file name keeps";

    if (! isFileNameLengthAllowed (wholeFileName))
        return "with its extension it " + fileNameExcessText (wholeFileName);

    return {};
}

// The format's folder comes first, and stem files add the stems folder below it: "WAV" and "Stems"
// give "WAV/Stems" for a stem and "WAV" for a mix. The parts are trimmed but not cleaned here.
juce::String deliveredSubFolder (const ExportSettings& settings, const OutputFormat& format, bool stemFile)
{
    juce::StringArray parts;
    const auto formatFolder = format.subFolder.trim();
    const auto stemsFolder = settings.stemsSubFolder.trim();

    if (formatFolder.isNotEmpty())
        parts.add (formatFolder);

    if (stemFile && stemsFolder.isNotEmpty())
        parts.add (stemsFolder);

    return parts.joinIntoString ("/");
}

int firstStemNumber (const ExportSettings& settings, int alternativeMixCount)
{
    // Stems are numbered from 1 unless mixes are numbered first and the full mix is exported.
    if (! settings.naming.numberMixesFirst || ! settings.exportFullMix)
        return 1;

    // Every alternative mix of the schema keeps its number, written or not.
    return settings.fullMixIndex + 1 + (settings.exportSubmixes ? alternativeMixCount : 0);
}

juce::String alternativeMixCode (const Submix& mix)
{
    const auto code = mix.shortCode.trim();
    // A blank short code falls back to the mix name as it stands, untrimmed.
    return code.isNotEmpty() ? code : mix.name;
}

// Literal text between tokens becomes plain-word pieces. Separators at their ends are stripped off
// and recorded, and the first one recorded is offered through separatorOut. An offered token
// becomes a token piece. Any other braced text becomes its inner word, or is dropped if it is
// blank. An unmatched "{" and everything after it stay literal.
std::vector<NamingPiece> splitNamingTemplate (const juce::String& templateText,
                                              juce::String* separatorOut,
                                              const juce::String& separator)
{
    const auto offered = namingTokens();
    std::vector<NamingPiece> pieces;
    juce::StringArray separatorsMet;
    juce::String pending;

    const auto flush = [&]
    {
        if (pending.isEmpty())
            return;

        auto text = pending;
        pending.clear();

        // Whole copies of the given separator are stripped first, so with "_" the text "_Mix_"
        // leaves "Mix" and records "_".
        if (separator.isNotEmpty())
        {
            const auto before = text;

            while (text.startsWith (separator))
                text = text.substring (separator.length());

            while (text.endsWith (separator))
                text = text.dropLastCharacters (separator.length());

            if (text != before)
                separatorsMet.addIfNotAlreadyThere (separator);

            if (text.isEmpty())
                return;
        }

        const auto& chars = namingSeparatorChars();
        const auto core = text.trimCharactersAtStart (chars).trimCharactersAtEnd (chars);

        // Text made only of separator characters, such as " - " between two tokens, is recorded as
        // a separator and adds no piece.
        if (core.isEmpty())
        {
            separatorsMet.addIfNotAlreadyThere (text);
            return;
        }

        const auto lead = text.substring (0, text.length() - text.trimCharactersAtStart (chars).length());
        const auto trail = text.substring (text.trimCharactersAtEnd (chars).length());

        // Only one edge is recorded: the leading run, or the trailing run when there is no leading
        // one. Separators inside the word, as in "Final Mix", stay part of it.
        if (lead.isNotEmpty())
            separatorsMet.addIfNotAlreadyThere (lead);
        else if (trail.isNotEmpty())
            separatorsMet.addIfNotAlreadyThere (trail);

        pieces.push_back ({ false, core });
    };

    int position = 0;

    while (position < templateText.length())
    {
        const int open = templateText.indexOfChar (position, '{');

        if (open < 0)
        {
            pending << templateText.substring (position);
            break;
        }

        pending << templateText.substring (position, open);
        const int close = templateText.indexOfChar (open + 1, '}');

        if (close < 0)
        {
            pending << templateText.substring (open);
            break;
        }

        // Literal text is flushed before each token, so text on either side of a token becomes
        // separate pieces.
        flush();
        const auto token = templateText.substring (open, close + 1);

        if (offered.contains (token))
        {
            pieces.push_back ({ true, token });
        }
        else
        {
            const auto word = token.removeCharacters ("{}").trim();

            if (word.isNotEmpty())
                pieces.push_back ({ false, word });
        }

        position = close + 1;
    }

    flush();

    if (separatorOut != nullptr)
    {
        // If no separator was met but there are at least two pieces, the pieces were written side
        // by side, as in "{cue}Mix{stemName}", so the separator is cleared. With fewer pieces it
        // is left as the caller gave it.
        if (! separatorsMet.isEmpty())
            *separatorOut = separatorsMet[0];
        else if (pieces.size() >= 2)
            separatorOut->clear();
    }

    return pieces;
}

// Token pieces keep their braces, so joining the pieces of splitNamingTemplate with its separator
// gives back a template with one separator in each gap. Pieces with empty text are skipped.
juce::String joinNamingPieces (const std::vector<NamingPiece>& pieces, const juce::String& separator)
{
    juce::StringArray texts;

    for (const auto& piece : pieces)
        if (piece.text.isNotEmpty())
            texts.add (piece.text);

    return texts.joinIntoString (separator);
}

} // namespace korvid
