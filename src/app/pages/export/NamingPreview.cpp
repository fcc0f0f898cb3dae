/*
 * Builds the short text that shows how the files of a delivery will be named. Both entry points
 * gather names into PreviewedOutputs: one from the render's delivered outputs of a plannable
 * request, the other straight from the preset's schema, numbered by the same rules. Both then hand
 * the names to previewText. previewText names each file through makeDeliveredFileName in a single
 * format entry, keeps at most three stems and two alternative mixes, and adds a line for unknown
 * tokens. The request entry also appends the longest path when checkDeliveredPaths refuses the
 * request.
 */
#include "app/pages/export/NamingPreview.h"

#include "core/model/OutputNaming.h"
#include "core/model/PathGuards.h"
#include "core/model/PresetChecks.h"
#include "core/render/DeliveredPaths.h"

#include <optional>

namespace korvid::ui
{
    namespace
    {
        // Stems past this count are dropped from the preview with no line that counts them, unlike
        // the alternative mixes.
        constexpr size_t stemLines = 3;
        // Alternative mixes past this count are summed up in a single "... and N more" line.
        constexpr size_t mixLines = 2;

        // The files of one cue the preview names, in the order the render writes them.
        struct PreviewedOutputs
        {
            std::vector<OutputNameSource> stems;     // those that write a file
            std::optional<OutputNameSource> fullMix;
            std::vector<OutputNameSource> mixes;     // those that are written
        };

        // The entry the preview names files in: the first one written, or, when none is,
        // the first enabled one, the first one, or the default.
        OutputFormat previewFormat (const ExportSettings& settings)
        {
            // writtenFormatEntries gives positions in settings.formats, so the front one indexes
            // the entry directly.
            if (const auto written = writtenFormatEntries (settings); ! written.empty())
                return settings.formats[(size_t) written.front()];

            for (const auto& format : settings.formats)
                if (format.enabled)
                    return format;

            // With no entries at all, a default OutputFormat still lets names be made rather than
            // leaving the preview empty.
            return settings.formats.empty() ? OutputFormat() : settings.formats.front();
        }

        // Empty when the full mix is not exported; otherwise the full mix is named with the mix
        // template, the same one the alternative mixes use, but with its own name, code and index.
        std::optional<OutputNameSource> fullMixOf (const ExportSettings& settings)
        {
            if (! settings.exportFullMix)
                return std::nullopt;

            return OutputNameSource { settings.naming.mixTemplate, settings.fullMixName, settings.fullMixCode,
                                      settings.fullMixIndex };
        }

        juce::String previewText (const PresetMetadata& metadata, const ExportSettings& settings, double projectRate,
                                  const PreviewedOutputs& outputs)
        {
            const auto format = previewFormat (settings);
            // unknown is shared by every line, so the tokens of all listed files end up in one
            // closing line.
            juce::StringArray unknown, lines;

            // Each call appends one name, so lines follow the call order: stems, then the full
            // mix, then the mixes.
            const auto line = [&] (const OutputNameSource& output)
            {
                lines.add (makeDeliveredFileName (metadata, settings.naming, format, projectRate, output, &unknown));
            };

            for (size_t i = 0; i < outputs.stems.size() && i < stemLines; ++i)
                line (outputs.stems[i]);

            if (outputs.fullMix.has_value())
                line (*outputs.fullMix);

            for (size_t i = 0; i < outputs.mixes.size() && i < mixLines; ++i)
                line (outputs.mixes[i]);

            // Example: five mixes give two named lines, then "... and 3 more alternative mix(es)".
            if (outputs.mixes.size() > mixLines)
                lines.add ("... and " + juce::String ((int) (outputs.mixes.size() - mixLines)) + " more alternative mix(es)");

            // Only listed files fed unknown, so a token used only by a stem or mix past the caps
            // is not reported here.
            if (! unknown.isEmpty())
                lines.add ("unknown token(s): " + unknown.joinIntoString (", "));

            return lines.joinIntoString ("\n");
        }
    }

    // Sorts the render's delivered outputs by kind, keeping the order in which deliveredOutputs
    // returns them.
    juce::String namingPreviewText (const RenderRequest& request)
    {
        const auto& settings = request.preset.exportSettings;
        PreviewedOutputs outputs;

        for (const auto& output : deliveredOutputs (request))
        {
            // Anything that is neither a stem nor the full mix counts as an alternative mix; a
            // later full mix output would replace an earlier one.
            if (output.kind == FileKind::stem)
                outputs.stems.push_back (output.name);
            else if (output.kind == FileKind::fullMix)
                outputs.fullMix = output.name;
            else
                outputs.mixes.push_back (output.name);
        }

        // The request's sample rate fills the project rate that rate tokens use.
        auto text = previewText (request.preset.metadata, settings, request.sampleRate, outputs);

        // The names may fit while the paths they make in the export folder do not. The count
        // has a line of its own; the path's line, when cut in the middle, keeps the file's name.
        juce::String refusal;

        // Only the longest path is shown; the refusal text checkDeliveredPaths writes is not added
        // to the preview.
        if (juce::File longest; ! checkDeliveredPaths (request, refusal, &longest))
        {
            text << "\npath too long: " << pathLength (longest) << " characters, at most " << maxPathLength << ":\n"
                 << longest.getFullPathName();
        }

        return text;
    }

    // Works from the preset alone, as if every stem and submix were written.
    juce::String namingPreviewText (const Preset& preset, const std::vector<Cue>& cuesWithTracks)
    {
        const auto& settings = preset.exportSettings;
        const auto& naming = settings.naming;
        const auto& schema = preset.schema;
        auto metadata = preset.metadata;

        // With no cue holding tracks, the metadata stays as the preset has it.
        if (! cuesWithTracks.empty())
        {
            // The target chooses which field the first cue's name replaces; any other target
            // leaves both fields as they are.
            if (settings.batch.folderNameTarget == FolderNameTarget::cue)
                metadata.cue = cuesWithTracks.front().name;
            else if (settings.batch.folderNameTarget == FolderNameTarget::project)
                metadata.project = cuesWithTracks.front().name;
        }

        PreviewedOutputs outputs;
        // Under consecutiveExported, each stem takes the next number in schema order, starting
        // from firstStemNumber, which is given the submix count. Otherwise each stem keeps its own
        // index.
        int number = firstStemNumber (settings, (int) schema.submixes.size());

        for (const auto& stem : schema.stems)
        {
            // A stem's own template replaces the naming's stem template only when it is not blank
            // after trimming.
            const auto own = stem.namingTemplate.trim();
            const int index = naming.numbering == Numbering::consecutiveExported ? number++ : stem.index;
            outputs.stems.push_back ({ own.isNotEmpty() ? own : naming.stemTemplate, stem.effectiveFileNameToken(),
                                       stem.shortCode, index });
        }

        outputs.fullMix = fullMixOf (settings);

        // Alternative mixes are numbered right after the full mix, even when the full mix is not
        // exported: with fullMixIndex 1 they get 2, 3 and so on.
        if (settings.exportSubmixes)
            for (size_t i = 0; i < schema.submixes.size(); ++i)
                outputs.mixes.push_back ({ naming.mixTemplate, schema.submixes[i].name,
                                           alternativeMixCode (schema.submixes[i]), settings.fullMixIndex + 1 + (int) i });

        // With no request, the master sample rate fills the project rate.
        return previewText (metadata, settings, settings.masterSampleRate, outputs);
    }
}
