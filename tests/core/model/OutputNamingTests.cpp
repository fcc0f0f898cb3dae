/*
 * Tests the naming of delivered files: expanding a template's brace tokens from NamingValues,
 * tidying separator runs, cleaning a name for the disk, building a whole output name, cutting it
 * to 255 bytes, finding a free name under each collision policy, resolving a sub-folder, and
 * splitting a template into the editor's pieces and back. Most tests are tables of input and
 * expected text. The disk tests work in a TemporaryFolder, and findFreeFileName changes the File
 * it is given to the name it chose.
 */
#include "core/model/OutputNaming.h"
#include "core/platform/FileNameLength.h"

#include <gtest/gtest.h>

using namespace korvid;

namespace
{
    // A uniquely named folder, so runs side by side never meet, deleted with all it holds when the
    // test ends.
    struct TemporaryFolder
    {
        TemporaryFolder()  { folder.createDirectory(); }
        ~TemporaryFolder() { folder.deleteRecursively(); }

        // Writes a one-character file so that the name counts as taken on disk.
        juce::File touch (const juce::String& name) const
        {
            auto file = folder.getChildFile (name);
            file.replaceWithText ("x");
            return file;
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-naming-" + juce::Uuid().toString());
    };

    // The values most expected names below are built from; every other field keeps NamingValues'
    // defaults.
    NamingValues stringsValues()
    {
        NamingValues values;
        values.publisher = "Pub";
        values.project = "PRJ01";
        values.cue = "Opening";
        values.composer = "Ann";
        values.stemName = "Strings";
        values.stemCode = "STR";
        values.stemIndex = 3;
        return values;
    }
}

TEST (OutputNaming, ExpandsTokens)
{
    // Each case changes a copy of these. With nothing else set, {pubcode} gives the project code
    // and {version} gives v1. Index 3 is padded to two digits, 123 is not cut, a negative index
    // with no padding gives 0, and a padding of 9 gives only six digits.
    const auto base = stringsValues();

    // Whole kHz drop the decimal (48k, 96k) and others keep one (44.1k), yet 11025 gives 11k while
    // 47999 gives 48.0k, and 0 gives nothing. Bit depth defaults to 24 and format to wav; 32-bit
    // float gives 32f, and MP3 shows its bitrate, 320k. An unclosed brace stays as text, and so
    // does a stray closing one.
    const struct { const char* templateText; std::function<void (NamingValues&)> change; const char* expected; } cases[] {
        { "{publisher}|{project}|{pubcode}|{cue}|{composer}|{version}", {}, "Pub|PRJ01|PRJ01|Opening|Ann|v1" },
        { "{stemName}-{stemCode}-{stemIndex}", {}, "Strings-STR-03" },
        { "{stemIndex}", [] (NamingValues& v) { v.stemIndex = 123; }, "123" },
        { "{stemIndex}", [] (NamingValues& v) { v.stemIndex = -4; v.indexPadding = 0; }, "0" },
        { "{stemIndex}", [] (NamingValues& v) { v.stemIndex = 7; v.indexPadding = 9; }, "000007" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 48000; }, "48k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 44100; }, "44.1k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 88200; }, "88.2k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 96000; }, "96k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 176400; }, "176.4k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 192000; }, "192k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 11025; }, "11k" },
        { "{sampleRate}", [] (NamingValues& v) { v.sampleRate = 47999; }, "48.0k" },
        { "[{sampleRate}]", [] (NamingValues& v) { v.sampleRate = 0; }, "[]" },
        { "{bitDepth}{format}", {}, "24wav" },
        { "{bitDepth}{format}", [] (NamingValues& v) { v.sampleFormat = SampleFormat::float32; v.codec = Codec::flac; }, "32fflac" },
        { "{bitDepth}{format}", [] (NamingValues& v) { v.sampleFormat = SampleFormat::pcm16; v.codec = Codec::aiff; }, "16aiff" },
        { "{bitDepth}{format}", [] (NamingValues& v) { v.codec = Codec::mp3; v.mp3Bitrate = 320; }, "320kmp3" },
        { "{project", {}, "{project" },
        { "a}b{cue}", {}, "a}bOpening" },
    };

    for (const auto& c : cases)
    {
        auto values = base;
        if (c.change)
            c.change (values);
        EXPECT_EQ (expandNamingTemplate (c.templateText, values), c.expected) << c.templateText;
    }
}

TEST (OutputNaming, CollectsUnknownTokensOnce)
{
    // Unknown tokens expand to nothing and are added once each, in order of first use, to a list
    // that may already hold some. Names match with letter case, so {StemName} is unknown. A null
    // list is allowed.
    juce::StringArray unknown { "{old}" };
    EXPECT_EQ (expandNamingTemplate ("{take}_{cue}_{take}_{StemName}_{old}", stringsValues(), &unknown), "_Opening___");
    EXPECT_EQ (unknown, juce::StringArray ({ "{old}", "{take}", "{StemName}" }));
    EXPECT_EQ (expandNamingTemplate ("{take}", stringsValues(), nullptr), "");
}

TEST (OutputNaming, CollapseSeparatorRuns)
{
    // Runs mixing separator characters shrink to the given separator and are trimmed from both
    // ends: 'A_-_B' becomes 'A_B', yet 'A - B' is left when the separator is '_', and the dot
    // inside '44.1k' stays. With an empty separator only the ends are trimmed.
    const struct { const char* text; const char* separator; const char* expected; } cases[] {
        { "_Cue1__01_Strings_", "_", "Cue1_01_Strings" },
        { "A_-_B",              "_", "A_B" },
        { "A - B",              "_", "A - B" },
        { "PRJ_44.1k",          "_", "PRJ_44.1k" },
        { " ._A__B._ ",         "",  "A__B" },
        { "A - B",              " - ", "A - B" },
        { "A -  B",             " - ", "A - B" },
        { "___",                "_", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (collapseSeparatorRuns (c.text, c.separator), c.expected) << c.text;
}

TEST (OutputNaming, SanitiseFileName)
{
    // Forbidden characters, tab and DEL take the replacement. Blanks, dots, dashes and underscores
    // are trimmed from the ends, and a name with nothing left takes the fallback. An empty
    // replacement deletes, an unsafe one falls back to '-', and a longer one is used whole.
    // Reserved device names get '_' appended even with an extension, but COM10 and Console are
    // left alone. 'Big. Mix' cut to 4 is 'Big.', whose trailing dot is then trimmed.
    const struct { const char* name; const char* replacement; const char* fallback; int maxLength; const char* expected; } cases[] {
        { "Drums: Main",      "-", "fb", 0, "Drums- Main" },
        { "  ..Mix.. ",       "-", "fb", 0, "Mix" },
        { "???",              "-", "fb", 0, "fb" },
        { "....",             "-", "fb", 0, "fb" },
        { "- _ .",            "-", "fb", 0, "fb" },
        { "",                 "-", "",   0, "" },
        { "a/b\\c",           "-", "fb", 0, "a-b-c" },
        { "a\tb\x7f" "c",     "_", "fb", 0, "a_b_c" },
        { "a:b",              "",  "fb", 0, "ab" },
        { "a:b",              "?", "fb", 0, "a-b" },       // an unsafe replacement falls back to "-"
        { "a:b",              "\n", "fb", 0, "a-b" },
        { "a:b",              "__", "fb", 0, "a__b" },
        { "con",              "-", "fb", 0, "con_" },
        { "nul",              "-", "fb", 0, "nul_" },
        { "Aux.final",        "-", "fb", 0, "Aux.final_" },
        { "LPT1.final",       "-", "fb", 0, "LPT1.final_" },
        { "COM10",            "-", "fb", 0, "COM10" },
        { "Console",          "-", "fb", 0, "Console" },
        { "Strings Main",     "-", "fb", 5, "Strin" },
        { "Big. Mix",         "-", "fb", 4, "Big" },
        { "Tromb\xc3\xb3n",   "-", "fb", 0, "Tromb\xc3\xb3n" },
        // Direction controls are dropped, so no name can show its extension reversed.
        { "Strings\xe2\x80\xaevaw.exe",                "-", "fb", 0, "Stringsvaw.exe" },
        { "a\xe2\x80\x8e" "b\xe2\x80\x8f" "c\xd8\x9c" "d",   "-", "fb", 0, "abcd" },
        { "\xe2\x80\xaa" "1\xe2\x80\xab" "2\xe2\x80\xac" "3\xe2\x80\xad" "4", "-", "fb", 0, "1234" },
        { "\xe2\x81\xa6" "1\xe2\x81\xa7" "2\xe2\x81\xa8" "3\xe2\x81\xa9", "-", "fb", 0, "123" },
        { "\xe2\x80\xae . \xe2\x81\xa9",              "-", "fb", 0, "fb" },
        { "a\xe2\x80\x8d" "b\xe2\x80\xaf" "c",          "-", "fb", 0, "a\xe2\x80\x8d" "b\xe2\x80\xaf" "c" },   // neighbours stay
        { "a:b",              "\xe2\x80\xae", "fb", 0, "a-b" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sanitiseFileName (juce::CharPointer_UTF8 (c.name), juce::CharPointer_UTF8 (c.replacement), c.fallback, c.maxLength),
                   juce::String (juce::CharPointer_UTF8 (c.expected))) << c.name;

    // The fallback is used as given, not cleaned.
    EXPECT_EQ (sanitiseFileName ("...", "-", "a:b", 0), "a:b");
}

TEST (OutputNaming, MakeOutputFileName)
{
    // With default settings, an empty project leaves no leading separator.
    const NamingSettings naming;
    auto values = stringsValues();

    EXPECT_EQ (makeOutputFileName (naming.stemTemplate, values, naming), "PRJ01_Opening_03_Strings.wav");

    values.project = "";
    EXPECT_EQ (makeOutputFileName (naming.stemTemplate, values, naming), "Opening_03_Strings.wav");

    // AIFF takes '.aif', and ':' takes the default replacement '-'.
    values.codec = Codec::aiff;
    EXPECT_EQ (makeOutputFileName ("{cue}:{stemCode}", values, naming), "Opening-STR.aif");

    // An empty expansion falls back to the trimmed stem name, and with no stem name either, to
    // 'stem'.
    values.codec = Codec::flac;
    values.stemName = "  Bass ";
    EXPECT_EQ (makeOutputFileName ("{project}", values, naming), "Bass.flac");
    values.stemName = "";
    EXPECT_EQ (makeOutputFileName ("{project}__", values, naming), "stem.flac");

    // The name before the extension is held to 108 characters.
    values.stemName = juce::String::repeatedString ("x", 200);
    EXPECT_EQ (makeOutputFileName ("{stemName}", values, naming), juce::String::repeatedString ("x", 108) + ".flac");

    // With separator '-' and an empty replacement, '__-' collapses to one '-', and the unknown
    // {take} expands to nothing and is reported.
    NamingSettings dashes;
    dashes.separator = "-";
    dashes.replacementChar = "";
    values = stringsValues();
    juce::StringArray unknown;
    // The "?" goes after the runs are tidied, so the "_" before it stays.
    EXPECT_EQ (makeOutputFileName ("{cue}__-{stemName}_{take}?", values, dashes, &unknown), "Opening-Strings_.wav");
    EXPECT_EQ (unknown, juce::StringArray ({ "{take}" }));
}

namespace
{
    juce::String katakana (int count)   { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe3\x82\xab"), count); }
    juce::String gClefs (int count)     { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9d\x84\x9e"), count); }
}

// Here a name holds 255 bytes of UTF-8. The cut that keeps delivered names short keeps them
// within that too, dropping whole characters from the end, so the disk never refuses one.
TEST (OutputNaming, DeliveredNamesAreCutToWhatTheDiskHoldsOnWholeCharacters)
{
    // fileNameLength counts UTF-8 bytes: one to four for these four characters.
    const struct { const char* text; int length; } counted[] {
        { "a", 1 }, { "\xc3\xa9", 2 }, { "\xe3\x82\xab", 3 }, { "\xf0\x9d\x84\x9e", 4 },
    };

    for (const auto& c : counted)
        EXPECT_EQ (fileNameLength (juce::CharPointer_UTF8 (c.text)), c.length) << c.text;

    const NamingSettings naming;
    auto values = stringsValues();
    values.project = "PRJ";
    values.stemIndex = 1;

    // Each case fills the default template up to 255 bytes. 'PRJ_' 4, 60 katakana 180, '_01_' 4,
    // 21 katakana 63 and '.wav' 4 make 255. Four-byte characters give 7 + 61 × 4 + 4 = 255. After
    // 80 katakana the stem has 3 bytes: 'x ' fits, the next 3-byte character does not, and the
    // trailing blank goes. Two-byte characters stop at 101, because 'PRJ_01_' plus 101 reaches the
    // 108-character limit at only 209 bytes.
    const struct
    {
        const char* label;
        juce::String cue, stemName, expected;
    } cases[] {
        // 102 characters, 282 bytes uncut.
        { "a cue of 60 katakana and a stem of 30", katakana (60), katakana (30),
          "PRJ_" + katakana (60) + "_01_" + katakana (21) + ".wav" },
        { "characters of four bytes", "", gClefs (120), "PRJ_01_" + gClefs (61) + ".wav" },
        { "a blank the cut leaves at the end goes", katakana (80), juce::String ("x ") + katakana (5),
          "PRJ_" + katakana (80) + "_01_x.wav" },
        { "two bytes a character: only the character cut", "", juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 200),
          "PRJ_01_" + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 101) + ".wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        values.cue = c.cue;
        values.stemName = c.stemName;
        const auto name = makeOutputFileName (naming.stemTemplate, values, naming);
        EXPECT_EQ (name, c.expected);
        // Checked apart from the text, so any case fails if it passes 255 bytes.
        EXPECT_LE ((int) name.getNumBytesAsUTF8(), 255);
    }

    // Folders are cut the same way, and a reserved name still gets its mark within the limit.
    EXPECT_EQ (sanitiseFileNameToFit (katakana (120), "-", "untitled", 120), katakana (85));
    // 120 katakana stop at 85, which is 255 bytes. 'CON.' plus 83 katakana plus 'ab' is exactly
    // 255, so the reserved-name '_' takes the place of 'b'.
    EXPECT_EQ (sanitiseFileNameToFit ("CON." + katakana (83) + "ab", "-", "untitled", 120),
               "CON." + katakana (83) + "a_");
    // A given extension counts against the limit: 255 less '.flac' leaves 250 bytes, room for 83
    // katakana.
    EXPECT_EQ (sanitiseFileNameToFit (katakana (90), "-", "untitled", 120, ".flac"), katakana (83));
    EXPECT_EQ (sanitiseFileNameToFit ("Strings", "-", "untitled", 120, ".wav"), "Strings");

    // A name at the limit gives up characters to the number a collision adds.
    TemporaryFolder temp;
    // 83 katakana, 'ab' and '.wav' fill 255 bytes, so '-2' takes the place of 'ab'. With 82 and
    // 'ab_v9', the next version 'ab_v10' would reach 256 bytes, and the name becomes 'ab_-2'
    // instead. 82 and '_v9' total 253, leaving room for '_v10'.
    const struct { juce::String taken, expected; } collisions[] {
        { katakana (83) + "ab.wav", katakana (83) + "-2.wav" },
        { katakana (82) + "ab_v9.wav", katakana (82) + "ab_-2.wav" },
        { katakana (82) + "_v9.wav", katakana (82) + "_v10.wav" },
    };

    for (const auto& c : collisions)
    {
        SCOPED_TRACE (c.taken);
        // Made in place: a file written through a temporary name would need a longer one.
        auto file = temp.folder.getChildFile (c.taken);
        ASSERT_TRUE (file.create().wasOk());
        juce::String error;
        // The File is renamed in place, and the next line reads the new name back.
        EXPECT_TRUE (findFreeFileName (file, CollisionPolicy::incrementVersion, {}, error)) << error;
        EXPECT_EQ (file.getFileName(), c.expected);
        EXPECT_LE ((int) file.getFileName().getNumBytesAsUTF8(), 255);
    }
}

TEST (OutputNaming, FindFreeFileNameUnderEachPolicy)
{
    TemporaryFolder temp;
    // Taken on disk: two versions and the bare name of Cue_Mix, names ending in digits with no
    // version mark, and versions written with a leading zero and at 99.
    temp.touch ("Cue_Mix_v1.wav");
    temp.touch ("Cue_Mix_v2.wav");
    temp.touch ("Cue_Mix.wav");
    temp.touch ("Take2.wav");
    temp.touch ("12.wav");
    temp.touch ("Bass.wav");
    temp.touch ("Mix_v09.wav");
    temp.touch ("Mix_v99.wav");
    temp.folder.getChildFile ("Folder.wav").createDirectory();   // a folder is in the way too

    const auto longRun = "Mix_v" + juce::String::repeatedString ("9", 30);
    temp.touch (longRun + ".wav");

    // Written in this run and since gone: still taken.
    const juce::StringArray written { temp.folder.getChildFile ("Gone.wav").getFullPathName(),
                                      temp.folder.getChildFile ("gone-2.WAV").getFullPathName() };

    using CP = CollisionPolicy;

    // v1 and v2 taken give v3. A name with no version mark gets '-2', and trailing digits as in
    // 'Take2' or '12' are not read as a version. 'v09' counts to 'v10', and 'v99' to 'v100'. Names
    // written in this run match without letter case, so 'gone-2.WAV' pushes Gone.wav to '-3'.
    // 'GONE.wav' under abort, or Gone.wav under overwrite, is refused as a second output of this
    // run.
    const struct { const char* name; CP policy; bool ok; const char* result; juce::String error; } cases[] {
        { "Free.wav",        CP::abort,            true,  "Free.wav",        {} },
        { "Free.wav",        CP::incrementVersion, true,  "Free.wav",        {} },
        { "Bass.wav",        CP::overwrite,        true,  "Bass.wav",        {} },
        { "Bass.wav",        CP::abort,            false, nullptr,           "'Bass.wav' already exists." },
        { "Cue_Mix_v1.wav",  CP::incrementVersion, true,  "Cue_Mix_v3.wav",  {} },
        { "Cue_Mix.wav",     CP::incrementVersion, true,  "Cue_Mix-2.wav",   {} },
        { "Take2.wav",       CP::incrementVersion, true,  "Take2-2.wav",     {} },
        { "12.wav",          CP::incrementVersion, true,  "12-2.wav",        {} },
        { "Mix_v09.wav",     CP::incrementVersion, true,  "Mix_v10.wav",     {} },
        { "Mix_v99.wav",     CP::incrementVersion, true,  "Mix_v100.wav",    {} },
        { "Folder.wav",      CP::incrementVersion, true,  "Folder-2.wav",    {} },
        { "Gone.wav",        CP::incrementVersion, true,  "Gone-3.wav",      {} },   // gone-2 was written too
        { "GONE.wav",        CP::abort,            false, nullptr,           "Two outputs of this run would both be named 'GONE.wav'." },
        { "Gone.wav",        CP::overwrite,        false, nullptr,           "Two outputs of this run would both be named 'Gone.wav'." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto file = temp.folder.getChildFile (c.name);
        juce::String error;
        EXPECT_EQ (findFreeFileName (file, c.policy, written, error), c.ok);
        EXPECT_EQ (error, c.error);
        // A failed search leaves the File at the name it was given.
        EXPECT_EQ (file, temp.folder.getChildFile (c.result != nullptr ? c.result : c.name));
    }

    // A long run of digits counts on as text.
    auto file = temp.folder.getChildFile (longRun + ".wav");
    juce::String error;
    ASSERT_TRUE (findFreeFileName (file, CP::incrementVersion, {}, error));
    // Thirty nines plus one is a 1 and thirty zeros, past the range of a 64-bit integer.
    EXPECT_EQ (file.getFileName(), "Mix_v1" + juce::String::repeatedString ("0", 30) + ".wav");

    // Overwriting an earlier run's file is fine; the same path written in this run is not.
    auto bass = temp.folder.getChildFile ("Bass.wav");
    EXPECT_FALSE (findFreeFileName (bass, CP::overwrite, { bass.getFullPathName() }, error));
    EXPECT_EQ (error, "Two outputs of this run would both be named 'Bass.wav'.");

    // A file of this run still being written is refused as the file it is about to be.
    auto pending = temp.folder.getChildFile ("Pending.wav");
    const juce::StringArray beingWritten { pending.getFullPathName() };
    // With the path also passed as the fifth argument, the file being written counts as existing,
    // so abort gives the exists sentence rather than the duplicate one.
    EXPECT_FALSE (findFreeFileName (pending, CP::abort, beingWritten, error, &beingWritten));
    EXPECT_EQ (error, "'Pending.wav' already exists.");
    EXPECT_FALSE (findFreeFileName (pending, CP::abort, beingWritten, error));
    EXPECT_EQ (error, "Two outputs of this run would both be named 'Pending.wav'.");
}

TEST (OutputNaming, FindFreeFileNameGivesUpAfter999)
{
    TemporaryFolder temp;
    juce::StringArray written { temp.folder.getChildFile ("Mix.wav").getFullPathName() };

    // Marks Mix-2 to Mix-1000 as written, 999 names beside Mix.wav itself, so every candidate is
    // taken.
    for (int i = 2; i <= 1000; ++i)
        written.add (temp.folder.getChildFile ("Mix-" + juce::String (i) + ".wav").getFullPathName());

    auto file = temp.folder.getChildFile ("Mix.wav");
    juce::String error;
    EXPECT_FALSE (findFreeFileName (file, CollisionPolicy::incrementVersion, written, error));
    EXPECT_EQ (error, "Could not find a free name for 'Mix.wav'.");

    written.remove (written.size() - 1);   // Mix-1000 is the 999th candidate
    EXPECT_TRUE (findFreeFileName (file, CollisionPolicy::incrementVersion, written, error));
    EXPECT_EQ (file.getFileName(), "Mix-1000.wav");
}

TEST (OutputNaming, ResolveSubFolder)
{
    const juce::File base ("/deliveries/cue");

    // Segments that are '.' or empty drop out, a blank path gives the base itself, and backslashes
    // divide like slashes. Each segment is cleaned as a file name: ' x. ' becomes 'x', and '...'
    // becomes 'untitled'. Climbing above the base, absolute and drive paths, ':' and a leading '~'
    // are refused.
    const struct { const char* path; bool ok; const char* result; } cases[] {
        { "STEMS/./Mix",       true,  "/deliveries/cue/STEMS/Mix" },
        { "WAV/Hi Res/STEMS",  true,  "/deliveries/cue/WAV/Hi Res/STEMS" },
        { "  ",                true,  "/deliveries/cue" },
        { "a//b/",             true,  "/deliveries/cue/a/b" },
        { " x. / ...",         true,  "/deliveries/cue/x/untitled" },
        { "a\\b",              true,  "/deliveries/cue/a/b" },
        { "../x",              false, nullptr },
        { "a/../../x",         false, nullptr },
        { "/x",                false, nullptr },
        { "\\x",               false, nullptr },
        { "C:\\x",             false, nullptr },
        { "a:b",               false, nullptr },
        { "~/x",               false, nullptr },
    };

    for (const auto& c : cases)
    {
        // Preset, so a refusal can be seen to leave the result alone.
        juce::File result ("/untouched");
        EXPECT_EQ (resolveSubFolder (base, c.path, result), c.ok) << c.path;
        EXPECT_EQ (result.getFullPathName(), c.ok ? c.result : "/untouched") << c.path;
    }

    juce::File result;
    // A null base is refused whatever the path.
    EXPECT_FALSE (resolveSubFolder (juce::File(), "x", result));
}

TEST (OutputNaming, SplitAndJoinTemplates)
{
    // A piece marked '#' is a token. The separator found is reported as it stands, such as ' - '
    // or '.-', and text pieces lose it at their ends, so '.-Mix' gives 'Mix' while 'Final_Mix'
    // keeps its inner '_'. Here '{pubcode}' comes back as the text 'pubcode', '{}' vanishes, '{ x
    // }' gives 'x', and an unclosed brace stays text. With a single piece, the found separator is
    // left as it was.
    const struct { const char* templateText; const char* separator; std::vector<juce::String> pieces; const char* separatorFound; } cases[] {
        { "{project}_{cue}_{stemIndex}_{stemName}", "_", { "#{project}", "#{cue}", "#{stemIndex}", "#{stemName}" }, "_" },
        { "{project} - {cue}",                      "_", { "#{project}", "#{cue}" },                                 " - " },
        { "{cue}",                                  "_", { "#{cue}" },                                               "(untouched)" },
        { "Prefix",                                 "_", { "Prefix" },                                               "(untouched)" },
        { "{cue}_Final_Mix_{stemName}",             "_", { "#{cue}", "Final_Mix", "#{stemName}" },                   "_" },
        { "{cue}.-Mix{stemName}",                   "_", { "#{cue}", "Mix", "#{stemName}" },                         ".-" },
        { "{pubcode}{}{ x }{cue}",                  "_", { "pubcode", "x", "#{cue}" },                               "" },
        { "{cue}_{project",                         "_", { "#{cue}", "{project" },                                   "_" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.templateText);
        juce::String found = "(untouched)";
        const auto pieces = splitNamingTemplate (c.templateText, &found, c.separator);

        std::vector<juce::String> texts;
        for (const auto& piece : pieces)
            texts.push_back ((piece.isToken ? "#" : "") + piece.text);

        EXPECT_EQ (texts, c.pieces);
        EXPECT_EQ (found, c.separatorFound);
    }

    // Round trip: the editor's chips give the template back.
    const juce::String original = "{project}_{cue}_{stemIndex}_{stemName}";
    juce::String separator;
    // Splitting, then joining with the separator found, gives the template back unchanged.
    EXPECT_EQ (joinNamingPieces (splitNamingTemplate (original, &separator, "_"), separator), original);

    // An empty text piece adds no second separator.
    EXPECT_EQ (joinNamingPieces ({ { true, "{cue}" }, { false, "" }, { false, "Mix" } }, " - "), "{cue} - Mix");
    EXPECT_EQ (namingTokens().size(), 11);
    EXPECT_EQ (namingTokens()[5], "{stemIndex}");
    EXPECT_EQ (namingSeparatorChars(), "_- .");
}
