#include "core/model/OutputNameClashes.h"

#include "core/model/OutputNaming.h"
#include "core/model/PresetChecks.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace korvid
{

namespace
{
    enum class OutputKind { stem, fullMix, alternativeMix };

    // One file a cue may write in every format entry, as far as its name is concerned.
    struct NamedOutput
    {
        OutputKind kind = OutputKind::stem;
        juce::String label;          // the stem's display name or the mix's name
        OutputNameSource source;
        bool usesSharedTemplate = true;
        bool refusedBesideFullMix = false;
    };

    // An output as one format entry writes it.
    struct Claim
    {
        size_t output = 0;
        int entry = 0;               // position in the format list
    };

    struct NameHash
    {
        size_t operator() (const juce::String& name) const noexcept { return (size_t) name.hashCode64(); }
    };

    bool sameText (const juce::String& a, const juce::String& b)
    {
        return a.trim().isNotEmpty() && a.trim().equalsIgnoreCase (b.trim());
    }

    // The metadata fields a template names, with the placeholder each gets before any cue.
    struct MetadataField
    {
        juce::String PresetMetadata::* member;
        const char* placeholder;
        const char* token;
        const char* otherToken;   // {pubcode} names the project too
    };

    const MetadataField metadataFields[] { { &PresetMetadata::publisher, "Publisher", "{publisher}", nullptr },
                                           { &PresetMetadata::project, "Project", "{project}", "{pubcode}" },
                                           { &PresetMetadata::cue, "Cue", "{cue}", nullptr },
                                           { &PresetMetadata::composer, "Composer", "{composer}", nullptr },
                                           { &PresetMetadata::version, "v1", "{version}", nullptr } };

    bool isEmptyField (const PresetMetadata& metadata, const MetadataField& field)
    {
        return (metadata.*field.member).trim().isEmpty();
    }

    bool namesField (const juce::String& templateText, const MetadataField& field)
    {
        return templateText.contains (field.token) || (field.otherToken != nullptr && templateText.contains (field.otherToken));
    }

    // Placeholders stand in for metadata that planning may fill per cue, so that a
    // template leaning on an empty field is judged as it will be at render time.
    PresetMetadata withPlaceholders (const PresetMetadata& metadata)
    {
        auto values = metadata;

        for (const auto& field : metadataFields)
            if (isEmptyField (metadata, field))
                values.*field.member = field.placeholder;

        return values;
    }

    // The fills of the empty fields to try when asking whether any keeps two names apart.
    // Names are cut at their end, so two stay apart when the first text they differ in comes
    // before the cut. A field both names hold before that text only moves it later, the more
    // the longer the field, and one after it never moves it: every field left empty is the
    // first fill. Beyond its length, what a field does to a name is decided by the kind of its
    // characters: the separator shortens the run of separator characters it stands in to the
    // separator alone; a dash or underscore that is not the separator makes a run the cut keeps
    // at the end, where it drops dots and blanks; a letter can be the first difference itself,
    // where one name holds the field and the other other text. So every field the templates
    // name is tried empty, as the separator, as that character and as a letter of its own, in
    // every combination; and each alone as another letter (in case the other name has the
    // first one there) and as either separator character followed by a letter (which keeps a
    // run that would otherwise end the name).
    std::vector<PresetMetadata> fillsThatCanKeepNamesApart (const Preset& preset)
    {
        const auto& naming = preset.exportSettings.naming;
        juce::StringArray templates { naming.stemTemplate, naming.mixTemplate };

        for (const auto& stem : preset.schema.stems)
            templates.add (stem.namingTemplate);

        auto empty = preset.metadata;
        std::vector<const MetadataField*> named;

        for (const auto& field : metadataFields)
        {
            if (! isEmptyField (preset.metadata, field))
                continue;

            empty.*field.member = {};

            if (std::any_of (templates.begin(), templates.end(), [&] (const juce::String& t) { return namesField (t, field); }))
                named.push_back (&field);
        }

        const auto& separator = naming.separator;
        const juce::String keptSeparatorChar (separator.containsChar ('-') ? "_" : "-");
        std::vector<PresetMetadata> fills { empty };

        for (size_t i = 0; i < named.size(); ++i)
        {
            const auto ownLetter = juce::String::charToString ((juce::juce_wchar) ('c' + i));
            const auto count = fills.size();

            for (size_t j = 0; j < count; ++j)
            {
                for (const auto& text : { separator, keptSeparatorChar, ownLetter })
                {
                    auto fill = fills[j];
                    fill.*named[i]->member = text;
                    fills.push_back (fill);
                }
            }
        }

        for (const auto* field : named)
        {
            for (const auto& text : { juce::String ("a"), separator + "a", keptSeparatorChar + "a" })
            {
                auto fill = empty;
                fill.*field->member = text;
                fills.push_back (fill);
            }
        }

        return fills;
    }

    bool templateNamesStems (const juce::String& templateText)
    {
        return templateText.contains ("{stemName}") || templateText.contains ("{stemCode}");
    }

    // True when the alternative mix takes the full mix's name or code; says so in the errors.
    bool refuseBesideFullMix (const Submix& mix, const ExportSettings& settings, juce::StringArray& errors)
    {
        const auto subject = "Alternative mix '" + mix.name + "'";
        bool refused = false;

        if (sameText (mix.name, settings.fullMixName))
        {
            errors.add (subject + " has the same name as the full mix.");
            refused = true;
        }

        if (mix.shortCode.trim().isNotEmpty())
        {
            if (sameText (mix.shortCode, settings.fullMixCode))
            {
                errors.add (subject + " has the same short code as the full mix.");
                refused = true;
            }
        }
        else if (sameText (mix.name, settings.fullMixCode))
        {
            // Without a code of its own a mix's name stands in for {stemCode}.
            errors.add (subject + " has no short code, and its name, which stands in for one, is the full mix's short code.");
            refused = true;
        }

        return refused;
    }

    // Every output a cue may write, mixes first, numbered as the render numbers them when
    // every stem writes a file.
    std::vector<NamedOutput> outputsOf (const Preset& preset, juce::StringArray& errors)
    {
        const auto& settings = preset.exportSettings;
        const auto& naming = settings.naming;
        const auto& schema = preset.schema;
        std::vector<NamedOutput> outputs;

        if (settings.exportFullMix)
        {
            NamedOutput fullMix;
            fullMix.kind = OutputKind::fullMix;
            fullMix.source = { naming.mixTemplate, settings.fullMixName, settings.fullMixCode, settings.fullMixIndex };
            outputs.push_back (fullMix);
        }

        if (settings.exportSubmixes)
        {
            int number = settings.fullMixIndex + 1;

            for (const auto& mix : schema.submixes)
            {
                NamedOutput output;
                output.kind = OutputKind::alternativeMix;
                output.label = mix.name;
                output.source = { naming.mixTemplate, mix.name, alternativeMixCode (mix), number++ };
                output.refusedBesideFullMix = settings.exportFullMix && refuseBesideFullMix (mix, settings, errors);
                outputs.push_back (output);
            }
        }

        int number = firstStemNumber (settings, (int) schema.submixes.size());

        for (const auto& stem : schema.stems)
        {
            NamedOutput output;
            output.label = stem.displayName;
            output.usesSharedTemplate = stem.namingTemplate.trim().isEmpty();
            output.source.namingTemplate = output.usesSharedTemplate ? naming.stemTemplate : stem.namingTemplate.trim();
            output.source.fileNameToken = stem.effectiveFileNameToken();
            output.source.shortCode = stem.shortCode;
            output.source.fileIndex = naming.numbering == Numbering::schemaIndex ? stem.index : number++;
            outputs.push_back (output);
        }

        return outputs;
    }

    // Pairs that other checks of the preset already refuse, with a sentence of their own.
    bool alreadyRefused (const NamedOutput& earlier, const NamedOutput& later, const ExportSettings& settings)
    {
        const auto& a = earlier.source;
        const auto& b = later.source;

        if (earlier.kind == OutputKind::stem && later.kind == OutputKind::stem)
        {
            // The schema check refuses equal tokens and equal short codes; a shared
            // template without {stemName} or {stemCode} is refused by the settings check.
            if (sameText (a.fileNameToken, b.fileNameToken) || sameText (a.shortCode, b.shortCode))
                return true;

            return earlier.usesSharedTemplate && later.usesSharedTemplate
                && ! templateNamesStems (settings.naming.stemTemplate);
        }

        if (earlier.kind == OutputKind::stem || later.kind == OutputKind::stem)
        {
            const auto& stem = earlier.kind == OutputKind::stem ? earlier : later;
            const auto& mix = earlier.kind == OutputKind::stem ? later : earlier;

            // The preset check refuses a stem named or coded like the full mix; the schema
            // check an alternative mix named like a stem's token.
            if (mix.kind == OutputKind::fullMix)
                return sameText (stem.source.fileNameToken, mix.source.fileNameToken)
                    || sameText (stem.source.shortCode, mix.source.shortCode);

            return sameText (stem.source.fileNameToken, mix.source.fileNameToken);
        }

        if (earlier.kind == OutputKind::fullMix)
            return later.refusedBesideFullMix;

        // The schema check refuses two alternative mixes of the same name.
        return sameText (a.fileNameToken, b.fileNameToken);
    }

    juce::String mixName (const NamedOutput& output)
    {
        return output.kind == OutputKind::fullMix ? juce::String ("the full mix")
                                                  : "alternative mix '" + output.label + "'";
    }

    juce::String clashSentence (const NamedOutput& earlier, const NamedOutput& later, const ExportSettings& settings)
    {
        if (earlier.kind == OutputKind::stem && later.kind == OutputKind::stem)
        {
            const auto subject = "Stems '" + earlier.label + "' and '" + later.label + "' would get the same file name";
            const bool shared = earlier.usesSharedTemplate && later.usesSharedTemplate;
            const auto& templateText = settings.naming.stemTemplate;

            if (shared && templateText.contains ("{stemCode}") && ! templateText.contains ("{stemName}")
                && earlier.source.shortCode.trim().isEmpty() && later.source.shortCode.trim().isEmpty())
                return subject + ": the stem naming template tells stems apart only by {stemCode}, and neither has a short code.";

            return subject + (shared ? " from the stem naming template." : " from their naming templates.");
        }

        if (earlier.kind != OutputKind::stem && later.kind != OutputKind::stem)
        {
            const auto subject = earlier.kind == OutputKind::fullMix
                                     ? "The full mix and alternative mix '" + later.label + "'"
                                     : "Alternative mixes '" + earlier.label + "' and '" + later.label + "'";
            return subject + " would get the same file name from the full mix naming template.";
        }

        // Stems share a folder with the mixes only when there is no stems folder.
        const auto& stem = earlier.kind == OutputKind::stem ? earlier : later;
        const auto& mix = earlier.kind == OutputKind::stem ? later : earlier;
        return "Stem '" + stem.label + "' and " + mixName (mix) + " would get the same file name in one folder.";
    }

    // Only the first two entries of the format list are ever written.
    juce::String entryName (int entry)
    {
        return entry == 0 ? "first" : "second";
    }

    juce::String subjectOf (const NamedOutput& output)
    {
        if (output.kind == OutputKind::stem)
            return "Stem '" + output.label + "'";

        const auto name = mixName (output);
        return name.substring (0, 1).toUpperCase() + name.substring (1);
    }

    // The names of one format entry's outputs under each fill, each made when first asked for
    // (a name is never empty: it ends in its extension), since one output may be held against
    // many others when placeholders make names alike.
    struct FilledNames
    {
        const Preset& preset;
        const std::vector<NamedOutput>& outputs;
        const OutputFormat& format;
        const std::vector<PresetMetadata>& fills;
        std::vector<std::vector<juce::String>> names = std::vector<std::vector<juce::String>> (outputs.size());
    };

    const juce::String& filledName (FilledNames& filled, size_t output, size_t fill)
    {
        auto& names = filled.names[output];

        if (names.empty())
            names.resize (filled.fills.size());

        if (names[fill].isEmpty())
        {
            const auto& settings = filled.preset.exportSettings;
            names[fill] = makeDeliveredFileName (filled.fills[fill], settings.naming, filled.format,
                                                 settings.masterSampleRate, filled.outputs[output].source);
        }

        return names[fill];
    }

    // Whether two outputs get one file name in that format entry whatever the empty fields hold.
    bool alikeWhateverFilled (FilledNames& filled, size_t earlier, size_t later)
    {
        for (size_t fill = 0; fill < filled.fills.size(); ++fill)
            if (! filledName (filled, earlier, fill).equalsIgnoreCase (filledName (filled, later, fill)))
                return false;

        return true;
    }

    // For two outputs named alike with placeholders in the metadata: when only the cut makes
    // them alike, the sentence saying each name it cuts is too long (empty for one it keeps
    // whole); otherwise none, and the pair is a clash.
    std::array<juce::String, 2> cutByPlaceholder (const NamedOutput& earlier, const NamedOutput& later,
                                                  const Preset& preset, const PresetMetadata& metadata,
                                                  const OutputFormat& format)
    {
        const auto& settings = preset.exportSettings;
        const auto whole = [&] (const NamedOutput& output)
        {
            return wholeDeliveredFileName (metadata, settings.naming, format, settings.masterSampleRate, output.source);
        };

        const std::array<juce::String, 2> names { whole (earlier), whole (later) };

        if (names[0].equalsIgnoreCase (names[1]))
            return {};

        std::array<juce::String, 2> sentences;
        const NamedOutput* pair[] { &earlier, &later };

        for (size_t i = 0; i < 2; ++i)
            if (const auto reason = whyDeliveredNameIsCut (names[i]); reason.isNotEmpty())
                sentences[i] = subjectOf (*pair[i]) + " would get a file name too long to keep whole once the "
                               "empty metadata fields are filled in: " + reason + ", so it would be cut.";

        return sentences;
    }

    OutputNameClashes clashesOf (const Preset& preset, const PresetMetadata& metadata)
    {
        const auto& settings = preset.exportSettings;
        OutputNameClashes found;
        const auto outputs = outputsOf (preset, found.presetErrors);
        const auto entries = writtenFormatEntries (settings);
        const bool placeholders = ! (metadata == preset.metadata);
        const auto fills = placeholders ? fillsThatCanKeepNamesApart (preset) : std::vector<PresetMetadata>();

        // One sentence per output, in whichever format entry cuts it first.
        std::vector<bool> saidTooLong (outputs.size(), false);
        const auto sayTooLong = [&] (size_t output, const juce::String& sentence)
        {
            if (sentence.isNotEmpty() && ! saidTooLong[output])
            {
                found.namesTooLong.add (sentence);
                saidTooLong[output] = true;
            }
        };

        // Every file of a cue by folder and name, compared as the file system may: ignoring case.
        std::unordered_map<juce::String, std::vector<Claim>, NameHash> claims;
        bool formatsClashed = false;

        for (const int entry : entries)
        {
            const auto& format = settings.formats[(size_t) entry];
            juce::String folders[2];

            for (const bool stemFile : { false, true })
                if (! cleanSubFolderPath (deliveredSubFolder (settings, format, stemFile), folders[stemFile ? 1 : 0]))
                    folders[stemFile ? 1 : 0] = deliveredSubFolder (settings, format, stemFile);   // refused by the settings check

            FilledNames filled { preset, outputs, format, fills };

            for (size_t i = 0; i < outputs.size(); ++i)
            {
                const auto& output = outputs[i];
                const auto& folder = folders[output.kind == OutputKind::stem ? 1 : 0];
                const auto name = makeDeliveredFileName (metadata, settings.naming, format, settings.masterSampleRate,
                                                         output.source);
                auto& earlier = claims[(folder + "/" + name).toLowerCase()];
                bool claimedInThisEntry = false;

                for (const auto& claim : earlier)
                {
                    if (claim.entry != entry)
                        continue;

                    claimedInThisEntry = true;
                    const auto& other = outputs[claim.output];

                    if (alreadyRefused (other, output, settings))
                        continue;

                    if (placeholders)
                    {
                        const auto cut = cutByPlaceholder (other, output, preset, metadata, format);

                        // Names the cut makes alike whatever fills the fields are written alike.
                        if ((cut[0].isNotEmpty() || cut[1].isNotEmpty()) && ! alikeWhateverFilled (filled, claim.output, i))
                        {
                            sayTooLong (claim.output, cut[0]);
                            sayTooLong (i, cut[1]);
                            continue;
                        }
                    }

                    const bool sameKind = (other.kind == OutputKind::stem) == (output.kind == OutputKind::stem);
                    (sameKind ? found.presetErrors : found.deliveryErrors)
                        .addIfNotAlreadyThere (clashSentence (other, output, settings));
                    break;
                }

                // The same file written by two format entries: the second replaces or renames the first.
                if (! claimedInThisEntry && ! earlier.empty() && ! formatsClashed)
                {
                    const auto& other = settings.formats[(size_t) earlier.front().entry];
                    found.deliveryErrors.add ("The " + entryName (earlier.front().entry) + " and " + entryName (entry)
                                              + " output formats (" + describeOutputFormat (other) + ", "
                                              + describeOutputFormat (format)
                                              + ") would give their files the same names in one folder. "
                                                "Give one of them a sub-folder of its own.");
                    formatsClashed = true;
                }

                earlier.push_back ({ i, entry });
            }
        }

        return found;
    }
}

OutputNameClashes findNameClashes (const Preset& preset)
{
    return clashesOf (preset, preset.metadata);
}

OutputNameClashes findNameClashesBeforeCues (const Preset& preset)
{
    return clashesOf (preset, withPlaceholders (preset.metadata));
}

} // namespace korvid
