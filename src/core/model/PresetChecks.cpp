/*
 * Checks a preset before use and gathers blocking errors and advisory warnings into a
 * ValidationResult. validatePreset takes the identity, the schema and the settings parts in that
 * order, each under its own prefix, then appends the output-name clashes. validateExportSettings
 * examines only the format entries that writtenFormatEntries picks: the enabled ones among the
 * first two. Lossless and full-mix warnings therefore reflect only what is actually written.
 */
#include "core/model/PresetChecks.h"

#include "core/model/CodecCapabilities.h"
#include "core/model/OutputNameClashes.h"
#include "core/model/PathGuards.h"

#include <algorithm>

namespace korvid
{

namespace
{
    juce::String kiloHertz (double rate)
    {
        // One decimal place: 48000 gives "48.0" and 44100 gives "44.1".
        return juce::String (rate / 1000.0, 1);
    }

    bool holdsAnyOf (const juce::String& text, const juce::String& characters)
    {
        return text.containsAnyOf (characters);
    }

    // A single folder name: none of the nine characters and no "..".
    bool isValidFolderName (const juce::String& name)
    {
        // The nine characters include "/", so a stems folder must be a single name, unlike a
        // format sub-folder. A name merely containing "..", such as "a..b", is refused as well.
        return ! holdsAnyOf (name, illegalFileNameCharacters()) && ! name.contains ("..");
    }
}

bool isValidFormatSubFolder (const juce::String& subFolder)
{
    // Surrounding blanks are ignored, so " mix/wav " is judged as "mix/wav".
    const auto text = subFolder.trim();

    // "/" only separates parts; a leading one would make the path absolute.
    if (juce::File::isAbsolutePath (text) || text.startsWithChar ('/'))
        return false;

    // Only "/" is taken out of the forbidden set, so "mp3/low" passes while a backslash or a colon
    // still fails.
    const auto forbidden = illegalFileNameCharacters().removeCharacters ("/");
    return ! holdsAnyOf (text, forbidden) && ! text.contains ("..");
}

juce::String describeOutputFormat (const OutputFormat& format)
{
    auto text = toString (format.codec).toUpperCase();

    // A bitrate codec is described by its bitrate alone, whatever sample format the entry holds.
    if (usesBitrate (format.codec))
        text << " " << format.mp3Bitrate << " kbps";
    else if (format.sampleFormat == SampleFormat::float32)
        text << " 32-bit float";
    else
        text << " " << bitsPerSample (format.sampleFormat) << "-bit";

    // A rate of 0 means the entry follows the project rate, so no rate is shown.
    if (format.sampleRate > 0.0)
        text << " @ " << kiloHertz (format.sampleRate) << " kHz";

    return text;
}

ValidationResult validateExportSettings (const ExportSettings& settings)
{
    ValidationResult result;
    auto& errors = result.errors;
    auto& warnings = result.warnings;

    // The project rate is tested against what WAV supports, whatever the entries use.
    if (! supportsSampleRate (Codec::wav, settings.masterSampleRate))
        errors.add ("Unsupported project sample rate: " + juce::String (settings.masterSampleRate, 0));

    const auto& formats = settings.formats;

    if (formats.empty())
        errors.add ("No output format is configured.");

    // Entries past the first two are never written, so they neither count nor get examined.
    const auto entries = writtenFormatEntries (settings);

    if (entries.empty())
        errors.add ("Every output format is disabled, nothing would be written.");

    if (formats.size() > (size_t) writtenFormatCount)
        warnings.add ("This preset lists " + juce::String ((int) formats.size()) + " output formats; only the first "
                      + juce::String (writtenFormatCount) + " will be written.");

    bool anyLossless = false;

    for (const int entry : entries)
    {
        const auto& format = formats[(size_t) entry];
        const auto description = describeOutputFormat (format);
        const auto codecName = toString (format.codec).toUpperCase();
        // Only written entries count, so a lossless third entry does not save the reconstruction
        // check.
        anyLossless = anyLossless || isLosslessCodec (format.codec);

        if (! isCodecAvailable (format.codec))
            errors.add (description + ": " + codecUnavailableMessage (format.codec));

        // Only lossless codecs are checked for sample format; a lossy entry's sample format is not
        // tested here.
        if (isLosslessCodec (format.codec) && ! supportsSampleFormat (format.codec, format.sampleFormat))
            errors.add (description + ": " + codecName + " cannot store " + toString (format.sampleFormat) + ".");

        // As in the description, 0 falls back to the project rate, and that rate is what gets
        // tested against the codec.
        const double rate = format.sampleRate > 0.0 ? format.sampleRate : settings.masterSampleRate;

        if (! supportsSampleRate (format.codec, rate))
            warnings.add (description + ": " + kiloHertz (rate) + " kHz is not valid for this codec, it will be resampled to "
                          + kiloHertz (nearestSupportedSampleRate (format.codec, rate)) + " kHz.");

        if (usesBitrate (format.codec) && nearestMp3Bitrate (format.mp3Bitrate) != format.mp3Bitrate)
            warnings.add (description + ": bitrate will be clamped to " + juce::String (nearestMp3Bitrate (format.mp3Bitrate))
                          + " kbps.");

        if (format.sampleFormat == SampleFormat::float32 && format.dither != Dither::none)
            warnings.add (description + ": dither is meaningless for a floating point output and will be skipped.");

        // An empty sub-folder passes, since none of the tests reject it.
        if (! isValidFormatSubFolder (format.subFolder))
            errors.add (description + ": the sub-folder name contains characters that are not allowed.");
    }

    if (! anyLossless)
        warnings.add ("The reconstruction check needs at least one lossless format and will be skipped.");

    if (! settings.exportFullMix)
        warnings.add ("The reconstruction check needs the full mix and will be skipped.");

    if (! isValidFolderName (settings.stemsSubFolder))
        errors.add ("The stems folder name contains characters that are not allowed.");

    const auto& headroom = settings.headroom;

    if (headroom.targetDb > 0.0)
        errors.add ("The headroom target must be 0 dB or lower.");

    if (headroom.targetDb < -60.0)
        warnings.add ("A headroom target below -60 dB is unusual.");

    if (headroom.truePeakOversampling < 2 || headroom.truePeakOversampling > 8)
        errors.add ("True peak oversampling must be 2, 4 or 8.");

    const auto& naming = settings.naming;

    if (naming.stemTemplate.trim().isEmpty())
        errors.add ("The stem naming template is empty.");

    // Without either token, every stem would expand to the same name. The test is on the raw text,
    // so a token anywhere in it satisfies it.
    if (! naming.stemTemplate.contains ("{stemName}") && ! naming.stemTemplate.contains ("{stemCode}"))
        errors.add ("The stem naming template must contain {stemName} or {stemCode}, otherwise every stem would produce the same file name.");

    // The mix template is required only when a full mix is exported.
    if (settings.exportFullMix && naming.mixTemplate.trim().isEmpty())
        errors.add ("The full mix naming template is empty.");

    // This matches the 1..6 range that NamingValues documents for the width of {stemIndex}.
    if (naming.indexPadding < 1 || naming.indexPadding > 6)
        errors.add ("Index padding must be between 1 and 6 digits.");

    return result;
}

ValidationResult validatePresetIdentity (const Preset& preset)
{
    ValidationResult result;

    // Trimmed, so an id or name made only of blanks counts as missing.
    if (preset.id.trim().isEmpty())
        result.errors.add ("The preset has no id.");

    if (preset.name.trim().isEmpty())
        result.errors.add ("The preset has no name.");

    return result;
}

ValidationResult validatePresetSchema (const Preset& preset)
{
    ValidationResult result;
    // The schema's messages are filed under "Stem schema", as validatePreset's callers expect.
    appendPrefixed (result, validateSchema (preset.schema), "Stem schema");
    return result;
}

ValidationResult validatePresetSettings (const Preset& preset)
{
    ValidationResult result;
    appendPrefixed (result, validateExportSettings (preset.exportSettings), "Export settings");

    const auto& settings = preset.exportSettings;

    // Without a full mix there is nothing for a stem to clash with, so the stem loop is skipped.
    if (settings.exportFullMix)
    {
        const auto fullMixName = settings.fullMixName.trim();
        const auto fullMixCode = settings.fullMixCode.trim();

        for (const auto& stem : preset.schema.stems)
        {
            // The comparison ignores letter case, so "Mix" and "MIX" clash.
            if (stem.effectiveFileNameToken().equalsIgnoreCase (fullMixName))
                result.errors.add ("Stem '" + stem.displayName + "' has the same file name token as the full mix.");

            const auto code = stem.shortCode.trim();

            // A stem without a code never clashes, and neither does any stem when the full mix
            // code is blank.
            if (code.isNotEmpty() && code.equalsIgnoreCase (fullMixCode))
                result.errors.add ("Stem '" + stem.displayName + "' has the same short code as the full mix.");
        }
    }

    return result;
}

ValidationResult validatePreset (const Preset& preset)
{
    auto result = validatePresetIdentity (preset);
    // The parts come back already prefixed, so no further prefix is added.
    appendPrefixed (result, validatePresetSchema (preset), {});
    appendPrefixed (result, validatePresetSettings (preset), {});

    const auto names = findNameClashesBeforeCues (preset);
    result.errors.addArray (names.presetErrors);
    // Names that are too long are only warnings; clashes before cues are errors.
    result.warnings.addArray (names.namesTooLong);
    return result;
}

std::vector<int> writtenFormatEntries (const ExportSettings& settings)
{
    std::vector<int> entries;
    // Both sizes are size_t, so std::min works directly. Entries past the second are never
    // visited, even when enabled.
    const auto count = std::min (settings.formats.size(), (size_t) writtenFormatCount);

    for (size_t i = 0; i < count; ++i)
        if (settings.formats[i].enabled)
            entries.push_back ((int) i);

    // For entries [disabled, enabled, enabled] the result is {1}: the third is past the count and
    // the first is disabled.
    return entries;
}

} // namespace korvid
