/*
 * Lists every file a render request delivers, numbered the way the render numbers them, and places
 * each one in its format entry's folder under its templated name. deliveredOutputs feeds
 * longestDeliveredPath, which runs every output in every written format entry through
 * deliveredFolder and deliveredFile. checkDeliveredPaths turns an over-long result into the
 * sentence from pathTooLongSentence, before anything is written.
 */
#include "core/render/DeliveredPaths.h"

#include "core/model/PathGuards.h"
#include "core/model/PresetChecks.h"
#include "core/render/AlternativeMixMembers.h"
#include "core/render/OutputFiles.h"

namespace korvid
{

std::vector<DeliveredOutput> deliveredOutputs (const RenderRequest& request)
{
    const auto& preset = request.preset;
    const auto& settings = preset.exportSettings;
    // There is one index per request stem, so stem i reads indices[i] even when the stems around
    // it write nothing.
    const auto indices = assignFileIndices (request);
    std::vector<DeliveredOutput> outputs;

    for (size_t i = 0; i < request.stems.size(); ++i)
    {
        const auto& stem = request.stems[i];

        if (isStemExported (stem))
            outputs.push_back ({ FileKind::stem, { stem.namingTemplate, stem.fileNameToken, stem.shortCode, indices[i] } });
    }

    if (settings.exportFullMix)
        outputs.push_back ({ FileKind::fullMix, { settings.naming.mixTemplate, settings.fullMixName, settings.fullMixCode,
                                                  settings.fullMixIndex } });

    const auto mixes = alternativeMixMembers (request);

    // Mixes are numbered after settings.fullMixIndex whether or not the full mix itself is
    // exported. A mix without members is skipped and takes no number.
    for (size_t m = 0; m < mixes.size(); ++m)
    {
        if (mixes[m].stems.empty())
            continue;

        const auto& submix = preset.schema.submixes[mixes[m].submixIndex];
        outputs.push_back ({ FileKind::alternativeMix, { settings.naming.mixTemplate, submix.name,
                                                         alternativeMixCode (submix),
                                                         alternativeMixFileIndex (settings.fullMixIndex, mixes, m) } });
    }

    return outputs;
}

bool deliveredFolder (const RenderRequest& request, const OutputFormat& format, FileKind kind,
                      juce::File& folder, juce::String& error)
{
    const auto joined = deliveredSubFolder (request.preset.exportSettings, format, kind == FileKind::stem);

    // With no sub-folder for this format and kind, files go straight into the output folder.
    if (joined.isEmpty())
    {
        folder = request.outputFolder;
        return true;
    }

    // On failure `folder` is left as it was and only `error` is set.
    if (! resolveSubFolder (request.outputFolder, joined, folder))
    {
        error = "The sub-folder '" + joined + "' is not a valid relative path.";
        return false;
    }

    return true;
}

juce::File deliveredFile (const RenderRequest& request, const juce::File& folder, const OutputFormat& format,
                          const OutputNameSource& name, juce::StringArray* unknownTokens)
{
    const auto& preset = request.preset;
    return fileInFolder (folder, makeDeliveredFileName (preset.metadata, preset.exportSettings.naming, format,
                                                        request.sampleRate, name, unknownTokens));
}

juce::File longestDeliveredPath (const RenderRequest& request)
{
    const auto& settings = request.preset.exportSettings;
    const auto outputs = deliveredOutputs (request);
    juce::File longest;

    // Only the format entries that are written count, so a long name in an unwritten entry fails
    // nothing.
    for (const int entry : writtenFormatEntries (settings))
    {
        const auto& format = settings.formats[(size_t) entry];

        for (const auto& output : outputs)
        {
            juce::File folder;
            juce::String error;

            // A refused sub-folder is the settings check's to report.
            if (! deliveredFolder (request, format, output.kind, folder, error))
                continue;

            const auto file = deliveredFile (request, folder, format, output.name);

            // The first file found is always taken. Later ones replace it only when strictly
            // longer, so on a tie the earlier format entry or output wins.
            if (longest == juce::File() || pathLength (file) > pathLength (longest))
                longest = file;
        }
    }

    return longest;
}

juce::String pathTooLongSentence (const RenderRequest& request, const juce::File& file)
{
    const auto whose = request.cueName.isNotEmpty() ? "cue '" + request.cueName + "'" : juce::String ("this delivery");

    return "The longest path of " + whose + " would have " + juce::String (pathLength (file))
         + " characters, more than the " + juce::String (maxPathLength) + " a path may have: '"
         + file.getFullPathName() + "'. Choose a shorter export folder or shorter names.";
}

bool checkDeliveredPaths (const RenderRequest& request, juce::String& error, juce::File* tooLong)
{
    // Without an output folder there is no path to measure.
    if (request.outputFolder == juce::File())
        return true;

    const auto longest = longestDeliveredPath (request);

    // An empty result means no folder was accepted or nothing is written; neither is this check's
    // to report.
    if (longest == juce::File() || isPathLengthAllowed (longest))
        return true;

    error = pathTooLongSentence (request, longest);

    if (tooLong != nullptr)
        *tooLong = longest;

    return false;
}

} // namespace korvid
