/*
 * Turns a preset, tracks and an optional cue into one render request and checks it, gathering
 * errors and warnings as it goes. makeRenderRequest works out channels and length from the usable
 * assigned tracks, builds one request stem per schema stem, and attaches tracks to stems by id. It
 * then appends the findings of validateRenderRequest, which starts from the preset's own findings
 * and adds request-level checks. The overload taking a track vector validates the preset first.
 * buildRenderRequests hands whole multi-cue planning to a RenderPlanningCache.
 */
#include "core/render/RenderPlanning.h"

#include "core/render/DeliveredPaths.h"
#include "core/render/PlanningFindings.h"
#include "core/render/RenderPlanningCache.h"

#include "core/model/IdHash.h"
#include "core/model/OneLineText.h"
#include "core/model/OutputNameClashes.h"
#include "core/model/PathGuards.h"
#include "core/model/PresetChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace korvid
{

namespace
{


bool isAssignedAndUsable (const Track& track)
{
    // A track counts towards channels and length only when it is readable and has a stem.
    return track.isUsable() && track.stemId.isNotEmpty();
}

// Frames a track takes at the project rate, rounded up. Whole-number rates are worked
// out in integers so that, say, 44100 frames at 44.1 kHz give exactly 48000 at 48 kHz.
juce::int64 framesAtProjectRate (const Track& track, double projectRate)
{
    const auto frames = track.info.lengthInSamples;
    const auto trackRate = track.info.sampleRate;

    // A non-positive rate on either side leaves the length unconverted.
    if (trackRate <= 0.0 || projectRate <= 0.0)
        return frames;

    // The bounds keep both rates exact in int64 and the product check rules out overflow. One
    // frame at 44100 converted to 48000 gives 48000 / 44100 = 1, remainder 3900, so 2 frames.
    const bool wholeRates = projectRate == std::floor (projectRate) && trackRate == std::floor (trackRate)
                            && projectRate < 1.0e9 && trackRate < 1.0e9;
    const auto projectWhole = (juce::int64) projectRate;
    const auto trackWhole = (juce::int64) trackRate;

    if (wholeRates && trackWhole > 0 && frames <= std::numeric_limits<juce::int64>::max() / projectWhole)
    {
        const auto product = frames * projectWhole;
        return product / trackWhole + (product % trackWhole != 0 ? 1 : 0);
    }

    // Other cases use floating point rounded up; results at or above 9e18 are clamped to the int64
    // maximum instead of overflowing the cast.
    const auto exact = std::ceil (projectRate / trackRate * (double) frames);
    return exact >= 9.0e18 ? std::numeric_limits<juce::int64>::max() : (juce::int64) exact;
}

} // namespace

PlannedRequest makeRenderRequest (Preset preset,
                                  const std::vector<const Track*>& tracks,
                                  const juce::File& outputFolder,
                                  bool analysisOnly,
                                  const ValidationResult& presetFindings,
                                  const Cue* cue)
{
    PlannedRequest planned;
    auto& request = planned.request;
    request.preset = std::move (preset);
    request.outputFolder = outputFolder;
    // Both folders start as the same path.
    request.exportFolder = outputFolder;
    request.analysisOnly = analysisOnly;
    request.sampleRate = request.preset.exportSettings.masterSampleRate;

    if (cue != nullptr)
    {
        request.cueName = cue->name;
        request.sourceFolder = cue->relativeFolder;
        request.cueId = cue->id;
        request.trimStartSeconds = cue->trimStartSeconds;
    }

    // Over the track limit, the request returns with only this error: no stems are built and no
    // further validation runs.
    if (tracks.size() > (size_t) maxTracksPerRequest)
    {
        planned.issues.errors.add ("This project has more than " + juce::String (maxTracksPerRequest) + " tracks.");
        return planned;
    }

    int channels = 0;
    juce::int64 lengthFrames = 0;
    bool anyMono = false, anyMulti = false;

    for (const auto* track : tracks)
    {
        if (! isAssignedAndUsable (*track))
            continue;

        channels = std::max (channels, track->info.numChannels);
        lengthFrames = std::max (lengthFrames, framesAtProjectRate (*track, request.sampleRate));
        anyMono = anyMono || track->info.numChannels == 1;
        anyMulti = anyMulti || track->info.numChannels >= 2;
    }

    // With no assigned usable tracks, the request still gets 1 channel and 0 frames, which
    // validation later reports as nothing to render.
    request.channels = std::max (channels, 1);
    request.lengthFrames = lengthFrames;

    if (anyMono && anyMulti)
        planned.issues.warnings.add ("This project mixes mono and multi-channel tracks. "
                                     "Mono tracks are copied to every channel at unity gain.");

    const auto& settings = request.preset.exportSettings;
    const auto& schemaStems = request.preset.schema.stems;
    request.stems.reserve (schemaStems.size());

    for (const auto& stem : schemaStems)
    {
        RequestStem requestStem;
        requestStem.id = stem.id;
        requestStem.displayName = stem.displayName;
        requestStem.shortCode = stem.shortCode;
        requestStem.fileNameToken = stem.effectiveFileNameToken();
        requestStem.index = stem.index;
        requestStem.colour = stem.colour;
        // A stem without its own empty policy takes the preset's default; a blank or
        // whitespace-only naming template falls back to the preset's stem template.
        requestStem.emptyPolicy = stem.emptyPolicy.value_or (settings.emptyStemPolicy);

        const auto ownTemplate = stem.namingTemplate.trim();
        requestStem.namingTemplate = ownTemplate.isNotEmpty() ? ownTemplate : settings.naming.stemTemplate;
        request.stems.push_back (std::move (requestStem));
    }

    // Each track joins its stem in one pass, in track order.
    std::unordered_map<juce::String, std::vector<size_t>, IdHash> stemsById;

    // Ids map to lists of indices, so if two schema stems share an id, each of their tracks joins
    // both.
    for (size_t i = 0; i < request.stems.size(); ++i)
        stemsById[request.stems[i].id].push_back (i);

    // A usable track whose stem id matches no schema stem joins no stem, and the loop below does
    // not list it as unassigned either.
    for (const auto* track : tracks)
        if (track->isUsable())
            if (const auto found = stemsById.find (track->stemId); found != stemsById.end())
                for (const auto i : found->second)
                {
                    request.stems[i].trackFiles.push_back (track->file);
                    request.stems[i].trackInfos.push_back (track->info);
                }

    for (const auto* track : tracks)
    {
        if (! track->isUsable())
            planned.issues.warnings.add ("'" + shownOnOneLine (track->file.getFileName()) + "' could not be read and is excluded: "
                                         + track->error);
        else if (track->stemId.isEmpty())
            request.unassignedTracks.add (track->file.getFileName());
    }

    appendFindings (planned.issues, validateRenderRequest (request, presetFindings));
    // The request is usable only when no errors were collected; warnings do not block it.
    planned.usable = planned.issues.isValid();
    return planned;
}

ValidationResult validateRenderRequest (const RenderRequest& request, const ValidationResult& presetFindings)
{
    // The preset findings are copied, so the request checks add to them and the caller's result is
    // left unchanged.
    ValidationResult result = presetFindings;

    if (request.channels < 1 || request.channels > maxRenderChannels)
        result.errors.add ("Unsupported channel count for this project: " + juce::String (request.channels) + ".");

    if (request.preset.schema.stems.empty())
        result.errors.add ("This preset has no stems, so there is nothing to deliver. "
                           "Add the stems your publisher asks for in step 2.");

    if (request.lengthFrames < 1)
        result.errors.add ("There is nothing to render: every track is empty or unusable.");

    if (request.lengthFrames > maxRenderFrames)
        result.errors.add ("This project is longer than Velvane can render in one pass.");

    // Before the output folder is checked, which may create it: a request the path rule
    // refuses leaves nothing on disk.
    juce::String pathError;
    const bool pathsAllowed = checkDeliveredPaths (request, pathError);

    // Passing analysisOnly lets addFinding decide how a path problem counts for an analysis-only
    // request.
    if (! pathsAllowed)
        addFinding (result, pathError, request.analysisOnly);

    // The folder is checked only for writing runs whose paths passed, so refused or analysis-only
    // requests never touch the output folder.
    if (! request.analysisOnly && pathsAllowed)
    {
        juce::String folderError;

        if (! checkOutputFolder (request.outputFolder, folderError))
            result.errors.add (folderError);
    }

    const bool anyTracks = std::any_of (request.stems.begin(), request.stems.end(),
                                        [] (const RequestStem& stem) { return ! stem.trackFiles.empty(); });

    if (! anyTracks)
        result.errors.add ("No stem has any track assigned to it.");

    // Each empty stem whose policy is failExport adds its own error.
    for (const auto& stem : request.stems)
        if (stem.trackFiles.empty() && stem.emptyPolicy == EmptyPolicy::failExport)
            result.errors.add ("Stem '" + stem.displayName + "' is empty and the preset says that is an error.");

    if (! request.unassignedTracks.isEmpty() && request.preset.exportSettings.requireDecisionOnUnassigned)
        addFinding (result,
                    juce::String (request.unassignedTracks.size())
                        + " track(s) are still unassigned and the preset requires an explicit decision.",
                    request.analysisOnly);

    return result;
}


PlannedRequest makeRenderRequest (const Preset& preset,
                                  const std::vector<Track>& tracks,
                                  const juce::File& outputFolder,
                                  bool analysisOnly)
{
    std::vector<const Track*> pointers;
    pointers.reserve (tracks.size());

    // The pointers point into the caller's vector, which must outlive this call.
    for (const auto& track : tracks)
        pointers.push_back (&track);

    // Over the limit the request returns early with its own error, so preset validation is
    // skipped.
    const auto findings = tracks.size() > (size_t) maxTracksPerRequest ? ValidationResult() : validateRequestPreset (preset);
    return makeRenderRequest (preset, pointers, outputFolder, analysisOnly, findings);
}

ValidationResult validateRequestPreset (const Preset& preset)
{
    auto result = validatePresetIdentity (preset);
    appendFindings (result, validatePresetSchema (preset));
    appendFindings (result, validatePresetSettings (preset));

    // Both kinds of name clash count as errors.
    const auto clashes = findNameClashes (preset);
    result.errors.addArray (clashes.presetErrors);
    result.errors.addArray (clashes.deliveryErrors);
    return result;
}

ValidationResult validateRenderRequest (const RenderRequest& request)
{
    // Recomputes the preset findings on each call.
    return validateRenderRequest (request, validateRequestPreset (request.preset));
}

RenderPlan buildRenderRequests (const Preset& preset,
                                const std::vector<Track>& tracks,
                                const std::vector<Cue>& cues,
                                const juce::File& exportFolder,
                                bool analysisOnly)
{
    // A fresh cache per call, so nothing is shared between separate calls.
    RenderPlanningCache cache;
    return cache.plan (preset, tracks, cues, exportFolder, analysisOnly);
}

} // namespace korvid
