/*
 * Tests that preset validation reports exactly the expected findings, in order and in wording.
 * They cover the output format descriptions, the export settings checks, sub-folder names, a
 * preset's own fields, files that would share a name, and names cut short once empty metadata
 * fields are filled in. Each case starts from default ExportSettings or from makeValidPreset,
 * applies its change through a lambda, and compares the joined error and warning lists. Clashes
 * between files of different formats come from findNameClashes, whose deliveryErrors are checked
 * apart from what validatePreset returns.
 */
#include "core/model/PresetChecks.h"

#include "core/model/OutputNameClashes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korvid;

namespace
{
    // A rate of 0 is left out of the description, as the "FLAC 16-bit" case shows, so callers pass
    // a rate only when the format should name one.
    OutputFormat makeFormat (Codec codec, SampleFormat sampleFormat, double rate = 0.0, bool enabled = true)
    {
        OutputFormat format;
        format.enabled = enabled;
        format.codec = codec;
        format.sampleFormat = sampleFormat;
        format.sampleRate = rate;
        // Dither is cleared so float formats draw the dither warning only in cases that set tpdf
        // themselves.
        format.dither = Dither::none;
        return format;
    }

    // Only a non-empty token replaces fileNameToken, so leaving the argument empty keeps what the
    // Stem constructor sets.
    Stem makeStem (const juce::String& name, const juce::String& code, const juce::String& token = {})
    {
        Stem stem (name, code, 0xff808080, false, 0);
        if (token.isNotEmpty())
            stem.fileNameToken = token;
        return stem;
    }

    // A preset that passes every check: three stems with codes, one alternative mix.
    Preset makeValidPreset()
    {
        Preset preset;
        preset.id = "p1";
        preset.name = "Publisher A";
        preset.schema.addStem (makeStem ("Strings", "STR"));
        preset.schema.addStem (makeStem ("Brass", "BRS"));
        preset.schema.addStem (makeStem ("Drums", "DRM"));
        // The alternative mix gets no short code here, which the clash cases rely on when its name
        // is compared with the full mix's code.
        preset.schema.addSubmix ("No Drums");
        return preset;
    }

    // Comparing newline-joined strings makes a failure print the whole list, and a finding that is
    // missing, extra or out of order fails the check.
    void expectFindings (const ValidationResult& result,
                         const juce::StringArray& errors,
                         const juce::StringArray& warnings)
    {
        EXPECT_EQ (result.errors.joinIntoString ("\n"), errors.joinIntoString ("\n"));
        EXPECT_EQ (result.warnings.joinIntoString ("\n"), warnings.joinIntoString ("\n"));
    }
}

// Rates are written in kHz with one decimal, so 44100 gives "44.1 kHz" and 32000 gives "32.0 kHz".
// A float sample format reads "32-bit float", and MP3 names its bitrate where the others name a
// bit depth.
TEST (PresetChecks, DescribeOutputFormat)
{
    auto mp3 = makeFormat (Codec::mp3, SampleFormat::pcm16, 44100);
    // makeFormat takes no bitrate, so it is set afterwards.
    mp3.mp3Bitrate = 320;

    const std::pair<OutputFormat, const char*> cases[] {
        { makeFormat (Codec::wav, SampleFormat::pcm24, 48000),    "WAV 24-bit @ 48.0 kHz" },
        { makeFormat (Codec::flac, SampleFormat::pcm16),          "FLAC 16-bit" },
        { makeFormat (Codec::wav, SampleFormat::float32, 96000),  "WAV 32-bit float @ 96.0 kHz" },
        { makeFormat (Codec::aiff, SampleFormat::pcm24, 44100),   "AIFF 24-bit @ 44.1 kHz" },
        { makeFormat (Codec::flac, SampleFormat::pcm24, 32000),   "FLAC 24-bit @ 32.0 kHz" },
        { mp3,                                                    "MP3 320 kbps @ 44.1 kHz" },
    };

    for (const auto& [format, expected] : cases)
        EXPECT_EQ (describeOutputFormat (format), expected);
}

TEST (PresetChecks, ExportSettingsFindings)
{
    using Change = std::function<void (ExportSettings&)>;

    // One case of the table: a label for the trace, a change applied to fresh defaults, and the
    // errors and warnings expected in exactly that order.
    struct Case
    {
        const char* name;
        Change change;
        juce::StringArray errors, warnings;
    };

    // This warning appears whenever no lossless format would be written: with no formats, with
    // every written entry disabled, or with MP3 alone.
    const juce::String noLossless = "The reconstruction check needs at least one lossless format and will be skipped.";

    // 44100.4 passes but 44099.5 fails, so a rate exactly half a hertz off is already refused.
    // With 22050 the default format, whose rate 0 follows the project, is warned about under its
    // rate-less description, with 22050 shown to one decimal as 22.1 kHz. The fractional case sets
    // the format to 48000 so that only the project error remains. With the list cleared, both the
    // "none configured" and the "all disabled" errors appear. MP3 draws an error, and its 150 kbps
    // is reported as clamped to 160.
    const Case cases[] {
        { "defaults", [] (ExportSettings&) {}, {}, {} },
        { "built-in formats with a disabled float entry",
          [] (ExportSettings& s) { s.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32, 0, false)); s.formats.back().dither = Dither::tpdf; },
          {}, {} },
        { "rate within half a hertz", [] (ExportSettings& s) { s.masterSampleRate = 44100.4; }, {}, {} },
        { "project rate", [] (ExportSettings& s) { s.masterSampleRate = 22050; },
          { "Unsupported project sample rate: 22050" },
          { "WAV 24-bit: 22.1 kHz is not valid for this codec, it will be resampled to 44.1 kHz." } },
        { "fractional project rate", [] (ExportSettings& s) { s.masterSampleRate = 44099.5; s.formats[0].sampleRate = 48000; },
          { "Unsupported project sample rate: 44099.5" }, {} },
        { "no formats", [] (ExportSettings& s) { s.formats.clear(); },
          { "No output format is configured.", "Every output format is disabled, nothing would be written." },
          { noLossless } },
        { "three enabled formats", [] (ExportSettings& s) { s.formats.assign (3, makeFormat (Codec::wav, SampleFormat::pcm24)); },
          {}, { "This preset lists 3 output formats; only the first 2 will be written." } },
        { "only the third entry is enabled",
          [] (ExportSettings& s)
          {
              // Only the first two entries are written and both are disabled, so nothing would be
              // written even though the third is enabled.
              s.formats = { makeFormat (Codec::wav, SampleFormat::pcm24, 0, false),
                            makeFormat (Codec::wav, SampleFormat::pcm16, 0, false),
                            makeFormat (Codec::wav, SampleFormat::float32) };
              s.formats[2].dither = Dither::tpdf;   // never written, so never examined
          },
          { "Every output format is disabled, nothing would be written." },
          { "This preset lists 3 output formats; only the first 2 will be written.", noLossless } },
        { "an unwritten third entry is not examined",
          [] (ExportSettings& s)
          {
              // The third entry holds two faults, FLAC with float32 and a ".." sub-folder. Neither
              // is reported, because only the first two entries are written and examined.
              s.formats = { makeFormat (Codec::wav, SampleFormat::pcm24), makeFormat (Codec::aiff, SampleFormat::pcm16),
                            makeFormat (Codec::flac, SampleFormat::float32) };
              s.formats[2].subFolder = "..";
          },
          {}, { "This preset lists 3 output formats; only the first 2 will be written." } },
        { "float with dither", [] (ExportSettings& s) { s.formats = { makeFormat (Codec::wav, SampleFormat::float32) }; s.formats[0].dither = Dither::tpdf; },
          {}, { "WAV 32-bit float: dither is meaningless for a floating point output and will be skipped." } },
        { "float flac and an odd rate",
          [] (ExportSettings& s) { s.formats = { makeFormat (Codec::flac, SampleFormat::float32), makeFormat (Codec::flac, SampleFormat::pcm24, 32000) }; },
          { "FLAC 32-bit float: FLAC cannot store float32." },
          { "FLAC 24-bit @ 32.0 kHz: 32.0 kHz is not valid for this codec, it will be resampled to 44.1 kHz." } },
        { "mp3",
          [] (ExportSettings& s) { s.formats = { makeFormat (Codec::mp3, SampleFormat::pcm16) }; s.formats[0].mp3Bitrate = 150; },
          { "MP3 150 kbps: MP3 is not an export format in this build; Velvane delivers lossless only. Choose WAV, AIFF or FLAC." },
          { "MP3 150 kbps: bitrate will be clamped to 160 kbps.", noLossless } },
        { "full mix off and empty mix template", [] (ExportSettings& s) { s.exportFullMix = false; s.naming.mixTemplate = " "; },
          {}, { "The reconstruction check needs the full mix and will be skipped." } },
        { "full mix on and empty mix template", [] (ExportSettings& s) { s.naming.mixTemplate = " "; },
          { "The full mix naming template is empty." }, {} },
        { "stems folder", [] (ExportSettings& s) { s.stemsSubFolder = "a/b"; },
          { "The stems folder name contains characters that are not allowed." }, {} },
        { "headroom above zero", [] (ExportSettings& s) { s.headroom.targetDb = 0.5; },
          { "The headroom target must be 0 dB or lower." }, {} },
        { "headroom very low", [] (ExportSettings& s) { s.headroom.targetDb = -61; },
          {}, { "A headroom target below -60 dB is unusual." } },
        { "oversampling 1", [] (ExportSettings& s) { s.headroom.truePeakOversampling = 1; },
          { "True peak oversampling must be 2, 4 or 8." }, {} },
        { "oversampling 9", [] (ExportSettings& s) { s.headroom.truePeakOversampling = 9; },
          { "True peak oversampling must be 2, 4 or 8." }, {} },
        { "oversampling 3", [] (ExportSettings& s) { s.headroom.truePeakOversampling = 3; }, {}, {} },
        { "empty stem template", [] (ExportSettings& s) { s.naming.stemTemplate = ""; },
          { "The stem naming template is empty.",
            "The stem naming template must contain {stemName} or {stemCode}, otherwise every stem would produce the same file name." }, {} },
        { "stem template is case-sensitive", [] (ExportSettings& s) { s.naming.stemTemplate = "{project}_{STEMNAME}"; },
          { "The stem naming template must contain {stemName} or {stemCode}, otherwise every stem would produce the same file name." }, {} },
        { "padding 0", [] (ExportSettings& s) { s.naming.indexPadding = 0; },
          { "Index padding must be between 1 and 6 digits." }, {} },
        { "padding 7", [] (ExportSettings& s) { s.naming.indexPadding = 7; },
          { "Index padding must be between 1 and 6 digits." }, {} },
    };

    // The remaining rows check one rule each. An empty mix template is an error only while the
    // full mix is exported. The stem template must contain {stemName} or {stemCode} spelled in
    // that exact case. Headroom above 0 dB is an error and below -60 dB a warning. Index padding
    // must fall within 1 to 6.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fresh defaults in every pass, so one case's change never carries into the next.
        ExportSettings settings;
        c.change (settings);
        expectFindings (validateExportSettings (settings), c.errors, c.warnings);
    }
}

// Each sub-folder is checked directly and also as the default first format's sub-folder. The
// expected message there shows that this default is WAV 24-bit. Relative names, nested or with a
// trailing "/", pass. A leading "/" (even after trimming), "~", "..", backslashes, a drive colon
// and the characters ? | < " are refused.
TEST (PresetChecks, FormatSubFolders)
{
    const std::pair<const char*, bool> cases[] {
        { "",            true },
        { "WAV",         true },
        { "Stems v2",    true },
        { "WAV/Hi Res",  true },    // nested choice from the export page
        { "X/Y/",        true },
        { " /WAV",       false },   // leading "/" after trimming
        { "/WAV",        false },
        { "~/WAV",       false },   // absolute on this platform
        { "..",          false },
        { "a/../b",      false },
        { "..\\x",       false },
        { "a\\b",        false },
        { "C:x",         false },
        { "a?b",         false },
        { "a|b",         false },
        { "a<b",         false },
        { "a\"b",        false },
    };

    for (const auto& [subFolder, valid] : cases)
    {
        EXPECT_EQ (isValidFormatSubFolder (subFolder), valid) << subFolder;

        ExportSettings settings;
        // A valid name must leave no errors at all, so the default settings must otherwise pass
        // every check.
        settings.formats[0].subFolder = subFolder;
        const auto errors = validateExportSettings (settings).errors;

        if (valid)
            EXPECT_TRUE (errors.isEmpty()) << subFolder;
        else
            EXPECT_EQ (errors.joinIntoString ("\n"), "WAV 24-bit: the sub-folder name contains characters that are not allowed.") << subFolder;
    }
}

// Findings on the preset's own fields come first, followed by export settings errors prefixed
// "Export settings: " and schema findings prefixed "Stem schema: ".
TEST (PresetChecks, PresetFindingsInOrder)
{
    Preset preset;   // no id, no name, no stems, default settings
    preset.exportSettings.headroom.targetDb = 1.0;
    const auto result = validatePreset (preset);

    expectFindings (result,
                    { "The preset has no id.", "The preset has no name.",
                      "Export settings: The headroom target must be 0 dB or lower." },
                    { "Stem schema: The schema contains no stems yet." });

    preset.id = "x";
    // A name of only spaces and tabs counts as no name. With the id now set, the missing name
    // becomes the first error.
    preset.name = "  \t ";
    EXPECT_EQ (validatePreset (preset).errors[0], "The preset has no name.");

    // The helper preset is what the clash cases start from, so it must be free of both errors and
    // warnings.
    EXPECT_TRUE (validatePreset (makeValidPreset()).isValid());
    EXPECT_FALSE (validatePreset (makeValidPreset()).hasWarnings());
}

TEST (PresetChecks, OutputsOfOneCueNeverShareAName)
{
    using Change = std::function<void (Preset&)>;
    // Expected only from findNameClashes, never from validatePreset: two formats with one
    // extension and no separate sub-folder.
    const juce::String sameNamesInTwoFormats ("The first and second output formats (WAV 24-bit, WAV 32-bit float) would "
                                              "give their files the same names in one folder. Give one of them a "
                                              "sub-folder of its own.");

    // Errors of validatePreset, then those of files landing on one another, which planning
    // refuses but a stored preset may hold.
    struct Case
    {
        const char* name;
        Change change;
        juce::StringArray errors;
        // Left empty by default, so most cases list only validatePreset's errors.
        juce::StringArray deliveryErrors = {};
    };

    // Names and codes are compared with spaces trimmed and case ignored: " full MIX " matches
    // "Full Mix ", and " mix" or "Mix " match the full mix's default code. A stem's own template "
    // {project}_{cue}_01_Strings " clashes with Strings, which shows what the default stem
    // template yields for the first stem. With a fixed mix template, each alternative mix is
    // reported against the full mix, and no separate line is listed for the two alternatives.
    const Case cases[] {
        { "stem token and code like the full mix's",
          [] (Preset& p) { p.schema.stems[0].fileNameToken = " full MIX "; p.schema.stems[1].shortCode = " mix"; p.exportSettings.fullMixName = "Full Mix "; },
          { "Stem 'Strings' has the same file name token as the full mix.",
            "Stem 'Brass' has the same short code as the full mix." } },
        { "full mix off: stems may share its name and code",
          [] (Preset& p) { p.exportSettings.exportFullMix = false; p.schema.stems[0].fileNameToken = "Full Mix"; p.schema.stems[1].shortCode = "MIX"; },
          {} },
        { "empty codes never clash with the full mix",
          [] (Preset& p) { p.schema.stems[1].shortCode = ""; p.exportSettings.fullMixCode = ""; },
          {} },
        { "alternative mix named like the full mix",
          [] (Preset& p) { p.schema.submixes[0].name = "full mix"; },
          { "Alternative mix 'full mix' has the same name as the full mix." } },
        { "alternative mix coded like the full mix",
          [] (Preset& p) { p.schema.submixes[0].shortCode = "Mix "; },
          { "Alternative mix 'No Drums' has the same short code as the full mix." } },
        { "alternative mix whose name stands in for the full mix's code",
          [] (Preset& p) { p.schema.submixes[0].name = "MIX"; },
          { "Alternative mix 'MIX' has no short code, and its name, which stands in for one, is the full mix's short code." } },
        { "alternative mix beside no full mix",
          [] (Preset& p) { p.exportSettings.exportFullMix = false; p.schema.submixes[0].name = "Full Mix"; },
          {} },
        { "alternative mixes not written",
          [] (Preset& p) { p.exportSettings.exportSubmixes = false; p.schema.submixes[0].name = "Full Mix"; },
          {} },
        { "stem template tells stems apart only by empty codes",
          [] (Preset& p)
          {
              // Only {stemCode} tells stems apart here. An empty code and a code of one space both
              // count as none, so Strings and Drums clash while Brass, with its code, does not.
              p.exportSettings.naming.stemTemplate = "{project}_{cue}_{stemCode}";
              p.schema.stems[0].shortCode = "";
              p.schema.stems[2].shortCode = " ";
          },
          { "Stems 'Strings' and 'Drums' would get the same file name: the stem naming template tells stems apart only by {stemCode}, and neither has a short code." } },
        { "codes alone are enough when every stem has one",
          [] (Preset& p) { p.exportSettings.naming.stemTemplate = "{project}_{cue}_{stemCode}"; },
          {} },
        { "an index tells stems apart without codes",
          [] (Preset& p)
          {
              // {stemIndex} alone keeps the names apart, so every stem may lose its code.
              p.exportSettings.naming.stemTemplate = "{project}_{stemIndex}_{stemCode}";
              for (auto& stem : p.schema.stems)
                  stem.shortCode = "";
          },
          {} },
        { "tokens that become the same once made safe",
          [] (Preset& p)
          {
              // Each token takes the place of its stem's name in {stemName}. "/" and ":" are made
              // safe to the same result, so the two tokens give one file name.
              p.exportSettings.naming.stemTemplate = "{project}_{cue}_{stemName}";
              p.schema.stems[0].fileNameToken = "Perc/Low";
              p.schema.stems[1].fileNameToken = "Perc:Low";
          },
          { "Stems 'Strings' and 'Brass' would get the same file name from the stem naming template." } },
        { "a stem's own template",
          [] (Preset& p) { p.schema.stems[1].namingTemplate = " {project}_{cue}_01_Strings "; },
          { "Stems 'Strings' and 'Brass' would get the same file name from their naming templates." } },
        { "mix template without a distinguishing token",
          [] (Preset& p) { p.exportSettings.naming.mixTemplate = "{project}_{cue}_MIX"; p.schema.addSubmix ("Light"); },
          { "The full mix and alternative mix 'No Drums' would get the same file name from the full mix naming template.",
            "The full mix and alternative mix 'Light' would get the same file name from the full mix naming template." } },
        { "alternative mixes with one short code under a code-only mix template",
          [] (Preset& p)
          {
              // The full mix keeps its own code, but "ALT" and "alt" are equal once case is
              // ignored.
              p.exportSettings.naming.mixTemplate = "{project}_{cue}_{stemCode}";
              p.schema.addSubmix ("Light");
              p.schema.submixes[0].shortCode = "ALT";
              p.schema.submixes[1].shortCode = "alt";
          },
          { "Alternative mixes 'No Drums' and 'Light' would get the same file name from the full mix naming template." } },
        { "a second format whose files take the first one's names",
          [] (Preset& p) { p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32)); },
          {}, { sameNamesInTwoFormats } },
        { "format sub-folders that come to one folder",
          [] (Preset& p)
          {
              // After trimming, " WAV/./ " comes to the same folder as "WAV": the "." part and the
              // trailing "/" count for nothing.
              p.exportSettings.formats[0].subFolder = "WAV";
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32));
              p.exportSettings.formats[1].subFolder = " WAV/./ ";
          },
          {}, { sameNamesInTwoFormats } },
        { "a second format in a sub-folder of its own",
          [] (Preset& p)
          {
              // A sub-folder of its own separates the second format's files from the first's.
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32));
              p.exportSettings.formats[1].subFolder = "Float";
          },
          {} },
        { "word lengths named by both templates",
          [] (Preset& p)
          {
              // {bitDepth} differs between 24-bit and float, so naming it in both templates keeps
              // every file apart.
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32));
              p.exportSettings.naming.stemTemplate = "{project}_{stemName}_{bitDepth}";
              p.exportSettings.naming.mixTemplate = "{project}_{stemName}_{bitDepth}";
          },
          {} },
        { "a template that names the word length for stems only",
          [] (Preset& p)
          {
              // The mixes, whose template lacks {bitDepth}, still land on one another across the
              // two formats.
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::float32));
              p.exportSettings.naming.stemTemplate = "{project}_{stemName}_{bitDepth}";
          },
          {}, { sameNamesInTwoFormats } },
        { "another codec writes another extension",
          [] (Preset& p) { p.exportSettings.formats.push_back (makeFormat (Codec::flac, SampleFormat::pcm24)); },
          {} },
        { "a disabled second format and a third that is never written",
          [] (Preset& p)
          {
              // The disabled second entry writes nothing, and the third is past the two that are
              // written, so neither can clash with the first.
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::pcm16, 0.0, false));
              p.exportSettings.formats.push_back (makeFormat (Codec::wav, SampleFormat::pcm16));
          },
          {} },
        { "a stem named like the full mix beside it, without a stems folder",
          [] (Preset& p)
          {
              // Without a stems folder, stems share the cue folder with the mixes. Brass's own
              // template then gives the name the default mix template gives the full mix.
              p.exportSettings.stemsSubFolder = "";
              p.schema.stems[1].namingTemplate = "{project}_{cue}_Full Mix";
          },
          {}, { "Stem 'Brass' and the full mix would get the same file name in one folder." } },
        { "the same stem in its stems folder",
          [] (Preset& p) { p.schema.stems[1].namingTemplate = "{project}_{cue}_Full Mix"; },
          {} },
        { "a stem coded like an alternative mix beside it",
          [] (Preset& p)
          {
              // " str " trims and compares to "STR" regardless of case, so Strings and the
              // alternative mix meet in the shared folder.
              p.exportSettings.stemsSubFolder = "";
              p.exportSettings.naming.stemTemplate = "{project}_{stemCode}";
              p.exportSettings.naming.mixTemplate = "{project}_{stemCode}";
              p.schema.submixes[0].shortCode = " str ";
          },
          {}, { "Stem 'Strings' and alternative mix 'No Drums' would get the same file name in one folder." } },
    };

    // validatePreset and findNameClashes are compared separately for each case, each against its
    // own expected list.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto preset = makeValidPreset();
        c.change (preset);
        const auto result = validatePreset (preset);
        EXPECT_EQ (result.errors.joinIntoString ("\n"), c.errors.joinIntoString ("\n"));
        EXPECT_EQ (findNameClashes (preset).deliveryErrors.joinIntoString ("\n"), c.deliveryErrors.joinIntoString ("\n"));
    }
}

// Before any cue, placeholders stand in for the empty fields ("Project" for the project). When
// one pushes the names past what a name holds, the cut alone makes them alike: each name it
// cuts is said to be too long, as a warning, since what fills the field decides. Names the cut
// makes alike whatever the fields hold (with no placeholder in them, or cut inside text the
// preset fixes before what tells them apart) are written alike, and stay a clash.
TEST (PresetChecks, APlaceholderThatCutsNamesAlikeMakesThemTooLongNotAClash)
{
    // Three CJK characters of three bytes each, 27 and 28 times.
    const auto cjk = [] (int times)
    {
        // Each repetition adds nine bytes but only three characters, so 27 repetitions give 243
        // bytes and 28 give 252, while staying well under 108 characters.
        return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe6\xa3\xae\xe3\x81\xae\xe5\xa4\x9c"), times);
    };

    // Builds the warning text, which names the file's owner and the reason it would be cut.
    const auto tooLong = [] (const juce::String& subject, const juce::String& reason)
    {
        return subject + " would get a file name too long to keep whole once the empty metadata fields are filled in: "
             + reason + ", so it would be cut.";
    };

    // Counts bytes with the extension. For example, 264 gives "9 more than the 255".
    const auto bytes = [] (int length)
    {
        return "with its extension it takes " + juce::String (length) + " bytes, " + juce::String (length - 255)
             + " more than the 255 a file name can hold";
    };

    // The character count leaves the extension out. With a 100-character cue, the full mix is
    // "Project" (7) + "_" + 100 + "_" + "Full Mix" (8) = 117, which is 9 over 108. Strings adds
    // "_01" and is two characters longer: 119.
    const auto characters = [] (int length)
    {
        return "it has " + juce::String (length) + " characters, " + juce::String (length - 108)
             + " more than the 108 a delivered file name keeps";
    };

    // Strings is paired with Brass and with Drums, but no line is listed for Brass with Drums.
    const juce::StringArray clashes {
        "The full mix and alternative mix 'No Drums' would get the same file name from the full mix naming template.",
        "Stems 'Strings' and 'Brass' would get the same file name from the stem naming template.",
        "Stems 'Strings' and 'Drums' would get the same file name from the stem naming template."
    };

    // Plain one-byte letters, so each count is both characters and bytes.
    const auto project = [] (int length) { return juce::String::repeatedString ("p", length); };

    // Errors are clashes the cut causes whatever the fields hold. Warnings are names whose cut
    // depends on what fills a placeholder.
    const struct
    {
        const char* name;
        std::function<void (Preset&)> change;
        juce::StringArray errors;
        juce::StringArray warnings;
    } cases[] {
        { "the project's placeholder before a cue of 243 bytes",
          [&] (Preset& p) { p.metadata.cue = cjk (27); },
          {},
          { tooLong ("The full mix", bytes (264)), tooLong ("Alternative mix 'No Drums'", bytes (264)),
            tooLong ("Stem 'Strings'", bytes (266)), tooLong ("Stem 'Brass'", bytes (264)),
            tooLong ("Stem 'Drums'", bytes (264)) } },
        { "the project's placeholder before a cue of 100 characters",
          [&] (Preset& p) { p.metadata.cue = juce::String::repeatedString ("a", 100); },
          {},
          { tooLong ("The full mix", characters (117)), tooLong ("Alternative mix 'No Drums'", characters (117)),
            tooLong ("Stem 'Strings'", characters (119)), tooLong ("Stem 'Brass'", characters (117)),
            tooLong ("Stem 'Drums'", characters (117)) } },
        { "a project of 252 bytes, no placeholder in the names",
          [&] (Preset& p) { p.metadata.project = cjk (28); p.metadata.cue = "1M01"; },
          clashes, {} },
        { "a project of 252 bytes before the cue's placeholder",
          [&] (Preset& p) { p.metadata.project = cjk (28); },
          clashes, {} },
        { "a project of 120 characters before the cue's placeholder",
          [&] (Preset& p) { p.metadata.project = project (120); },
          clashes, {} },
        // With the cue empty the names keep "_01", "_02" and "_03" within the 108 characters.
        { "a project of 105 characters before the cue's placeholder",
          [&] (Preset& p) { p.metadata.project = project (105); },
          {},
          { tooLong ("The full mix", characters (118)), tooLong ("Alternative mix 'No Drums'", characters (118)),
            tooLong ("Stem 'Strings'", characters (120)), tooLong ("Stem 'Brass'", characters (118)),
            tooLong ("Stem 'Drums'", characters (118)) } },
        // One character more and the stems keep only "_0", whatever the cue is; the mixes
        // still keep "_F" and "_N".
        { "a project of 106 characters before the cue's placeholder",
          [&] (Preset& p) { p.metadata.project = project (106); },
          { "Stems 'Strings' and 'Brass' would get the same file name from the stem naming template.",
            "Stems 'Strings' and 'Drums' would get the same file name from the stem naming template." },
          { tooLong ("The full mix", characters (119)), tooLong ("Alternative mix 'No Drums'", characters (119)) } },
        // A placeholder after what tells the names apart.
        { "a cue of 110 characters before the stem's name, the project's placeholder after it",
          [&] (Preset& p)
          {
              p.metadata.cue = juce::String::repeatedString ("c", 110);
              p.exportSettings.naming.stemTemplate = "{cue}_{stemName}_{project}";
          },
          clashes, {} },
        // Left empty, the cue leaves " - - " before the numbers; a cue of "_" makes it "_".
        { "a project of 104 characters and the cue's placeholder between dashes",
          [&] (Preset& p)
          {
              // The numbers show a three-character cue placeholder: 104 + " - " + 3 + " - " + "01"
              // + " " + "Strings" = 123. The mix template holds no placeholder, so the mixes draw
              // no warning past 108 characters; cut, they still differ.
              p.metadata.project = project (104);
              p.exportSettings.naming.stemTemplate = "{project} - {cue} - {stemIndex} {stemName}";
              p.exportSettings.naming.mixTemplate = "{project}_{stemName}";
          },
          {},
          { tooLong ("Stem 'Strings'", characters (123)), tooLong ("Stem 'Brass'", characters (121)),
            tooLong ("Stem 'Drums'", characters (121)) } },
        // Left empty or filled alike, the two fields give one name; told apart, they do not.
        { "the cue's and the composer's placeholders in turn where the cut falls",
          [&] (Preset& p)
          {
              // The cut falls inside the cue and composer placeholders, so whether Brass and Drums
              // clash depends on the fields, and only warnings are expected. The mixes' template
              // again holds no placeholder.
              p.metadata.project = project (106);
              p.exportSettings.naming.mixTemplate = "{project}_{stemName}";
              p.schema.stems[1].namingTemplate = "{project}_{cue}{composer}";
              p.schema.stems[2].namingTemplate = "{project}_{composer}{cue}";
          },
          {},
          { tooLong ("Stem 'Strings'", characters (121)), tooLong ("Stem 'Brass'", characters (118)),
            tooLong ("Stem 'Drums'", characters (118)) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the valid preset, so every finding comes from that case's change
        // alone.
        auto preset = makeValidPreset();
        c.change (preset);
        expectFindings (validatePreset (preset), c.errors, c.warnings);
    }
}
