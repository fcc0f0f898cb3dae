/*
 * Plans, writes and records the files that one rendered buffer (a stem or a mix) becomes, one per
 * enabled format entry. planBufferFiles runs first and reserves each name in the cue's written and
 * still-being-written lists. writeBufferFiles then converts, encodes and gives each file its final
 * name. recordBufferFiles moves results, warnings and errors into the report and releases each
 * reservation through settleReservedName. Each stage stops at the first entry that fails, and the
 * later stages read the reached, converted and written flags to tell where it stopped. The
 * numbering of stems that write a file is also set here.
 */
#include "core/render/OutputFiles.h"

#include "core/audio/PeakLevels.h"
#include "core/audio/Resampler.h"
#include "core/audio/WaveformOverview.h"
#include "core/model/CodecCapabilities.h"
#include "core/codec/EncoderFactory.h"
#include "core/codec/EncoderSettings.h"
#include "core/model/PathGuards.h"
#include "core/model/PresetChecks.h"
#include "core/model/OutputNaming.h"
#include "core/render/DeliveredPaths.h"
#include "core/platform/FolderCreation.h"
#include "core/platform/SafeFileWriter.h"
#include "core/platform/TemporaryFiles.h"
#include "core/report/ReportText.h"

#include <cmath>
#include <map>

namespace korvid
{

namespace
{

juce::String kiloHertzText (double rate)
{
    // One decimal place: 44100 gives "44.1".
    return juce::String (rate / 1000.0, 1);
}

// Seeds differ per format position, kind of file and index, so no two files share noise.
std::uint64_t ditherSeedFor (int position, FileKind kind, int fileIndex)
{
    // Example: position 2, a kind whose enum value is 1 and file index 3 give 62 + 7919 + 3027 + 1
    // = 11009.
    const auto seed = (juce::int64) position * 31 + (juce::int64) kind * 7919 + (juce::int64) fileIndex * 1009 + 1;
    return (std::uint64_t) seed;
}

// As many names as the naming itself tries before it gives up.
constexpr int mostNamesClaimed = 999;

// Gives a complete file its final name (see writeBufferFiles); on failure `failure` holds
// the report's line.
bool claimFinalName (SafeFileWriter& writer, const RenderRequest& request, const PlannedFile& planned,
                     const juce::String& label, juce::File& claimed, juce::String& failure)
{
    const auto writerFailed = [&]
    {
        failure = label + " -> " + planned.file.getFileName() + ": " + writer.error;
        return false;
    };

    const auto policy = request.preset.exportSettings.naming.collisionPolicy;

    // Overwrite commits onto the planned name whatever is there now.
    if (policy == CollisionPolicy::overwrite)
    {
        if (! writer.commit())
            return writerFailed();

        claimed = planned.file;
        return true;
    }

    auto candidate = planned.file;

    for (int attempt = 0; attempt < mostNamesClaimed; ++attempt)
    {
        // Any outcome other than claimed or failed means the name was taken between planning and
        // now.
        const auto outcome = writer.commitAsNewFile (candidate);

        if (outcome == SafeFileWriter::NewName::claimed)
        {
            claimed = candidate;
            return true;
        }

        if (outcome == SafeFileWriter::NewName::failed)
            return writerFailed();

        // Another run wrote this name since it was planned.
        if (policy == CollisionPolicy::abort)
        {
            failure = "'" + candidate.getFileName() + "' already exists.";
            return false;
        }

        // Each retry starts again from the unversioned name, asks for an incremented version and
        // passes no reserved list. The longer name must then still pass the path rule.
        candidate = planned.namedFile;

        if (! findFreeFileName (candidate, CollisionPolicy::incrementVersion, {}, failure))
            return false;

        if (! isPathLengthAllowed (candidate))
        {
            failure = pathTooLongSentence (request, candidate);
            return false;
        }
    }

    // Every try found its name taken between finding and claiming it.
    failure = "Could not find a free name for '" + planned.namedFile.getFileName() + "'.";
    return false;
}

} // namespace

bool prepareOutputFolder (const CueOutput& output, const OutputFormat& format, FileKind kind, juce::File& folder,
                          juce::String& error)
{
    juce::File resolved;

    if (! deliveredFolder (output.request, format, kind, resolved, error))
        return false;

    // The output folder itself is never created here, and nothing is created when the output does
    // not create folders.
    if (output.createsFolders && resolved != output.request.outputFolder)
    {
        const auto created = createFolderWithParents (resolved);

        if (created.failed())
        {
            error = "Could not create '" + resolved.getFullPathName() + "': " + created.getErrorMessage();
            return false;
        }
    }

    folder = resolved;
    return true;
}

BufferFiles planBufferFiles (const CueOutput& output, const juce::String& namingTemplate,
                             const juce::String& fileNameToken, const juce::String& shortCode, int fileIndex,
                             const juce::String& label, FileKind kind, double levelDb, bool ownGain)
{
    const auto& request = output.request;
    const auto& preset = request.preset;
    const auto& settings = preset.exportSettings;
    const double projectRate = request.sampleRate;

    BufferFiles files;
    files.label = label;
    files.kind = kind;
    files.levelDb = levelDb;
    files.ownGain = ownGain;

    // Only the first writtenFormatCount entries are looked at. Positions are 1-based entry slots,
    // so a disabled entry still uses up its position.
    const int entryCount = juce::jmin (writtenFormatCount, (int) settings.formats.size());

    for (int position = 1; position <= entryCount; ++position)
    {
        const auto& format = settings.formats[(size_t) (position - 1)];

        // A disabled entry is not replaced by a later one.
        if (! format.enabled)
            continue;

        // The entry gets its planned file before any check, so a failure is stored on it. Every
        // failure breaks the loop, which leaves the failing entry last and plans no later entries.
        files.files.emplace_back();
        auto& planned = files.files.back();
        planned.position = position;
        planned.codec = format.codec;

        if (! isCodecAvailable (format.codec))
        {
            planned.planningError = codecUnavailableMessage (format.codec);
            break;
        }

        // A format rate of zero or below means the project rate. A gap of more than half a hertz
        // between requested and written rate earns a warning.
        const double requestedRate = format.sampleRate > 0.0 ? format.sampleRate : projectRate;
        planned.writtenRate = writtenSampleRate (format, projectRate);

        if (std::abs (planned.writtenRate - requestedRate) > 0.5)
            planned.rateWarning = toString (format.codec).toUpperCase() + " cannot store " + kiloHertzText (requestedRate)
                                + " kHz; written at " + kiloHertzText (planned.writtenRate) + " kHz instead.";

        juce::File folder;
        juce::String error;

        if (! deliveredFolder (request, format, kind, folder, error))
        {
            planned.planningError = error;
            break;
        }

        juce::StringArray unknownTokens;
        auto file = deliveredFile (request, folder, format, { namingTemplate, fileNameToken, shortCode, fileIndex },
                                   &unknownTokens);
        planned.namedFile = file;

        for (const auto& token : unknownTokens)
            planned.namingWarnings.add ("Unknown naming token " + token + " was ignored.");

        // Refused before its folder is made, so a path the rule refuses leaves nothing behind.
        if (! isPathLengthAllowed (file))
        {
            planned.planningError = pathTooLongSentence (request, file);
            break;
        }

        // The folder is created only now, after both the sub-folder and the path length were
        // accepted.
        if (! prepareOutputFolder (output, format, kind, folder, error))
        {
            planned.planningError = error;
            break;
        }

        // A run that was killed left its temporary files here; a running one keeps its own.
        if (output.sweptFolders != nullptr && ! output.sweptFolders->contains (folder.getFullPathName()))
        {
            // Recorded before the sweep, so each folder is swept at most once per list.
            output.sweptFolders->add (folder.getFullPathName());
            removeLeftoverTemporaryFiles (folder);
        }

        // Never replaces a file this run already wrote, or is still writing, whatever the policy.
        if (! findFreeFileName (file, settings.naming.collisionPolicy, output.writtenPaths, error,
                                output.stillBeingWritten))
        {
            planned.planningError = error;
            break;
        }

        // Checked on the free name, since that is the file actually written.
        if (! isWithinFolder (request.outputFolder, file))
        {
            planned.planningError = "Refusing to write outside the export folder: " + file.getFullPathName();
            break;
        }

        // A version number makes the name longer.
        if (! isPathLengthAllowed (file))
        {
            planned.planningError = pathTooLongSentence (request, file);
            break;
        }

        planned.file = file;
        planned.settings.codec = format.codec;
        planned.settings.sampleFormat = format.sampleFormat;
        planned.settings.sampleRate = planned.writtenRate;
        planned.settings.mp3Bitrate = nearestMp3Bitrate (format.mp3Bitrate);
        planned.settings.dither = format.dither;
        planned.settings.ditherSeed = ditherSeedFor (position, kind, fileIndex);

        // The name stays reserved while the buffer is written: later findFreeFileName calls skip
        // it until settleReservedName releases it or replaces it with the name claimed.
        output.writtenPaths.add (file.getFullPathName());

        if (output.stillBeingWritten != nullptr)
            output.stillBeingWritten->add (file.getFullPathName());
    }

    return files;
}

void writeBufferFiles (const RenderRequest& request, const juce::AudioBuffer<double>& buffer, BufferFiles& files,
                       const CancelTest& isCancelled)
{
    if (files.files.empty())
        return;

    const double projectRate = request.sampleRate;
    // One overview is taken from the project-rate buffer and shared by every format's file.
    const auto overview = makeWaveformOverview (buffer, projectRate, writtenFileOverviewBuckets, isCancelled);

    // Converted copies for this buffer only, one per whole-number rate.
    std::map<juce::int64, juce::AudioBuffer<double>> convertedCopies;

    for (auto& planned : files.files)
    {
        if (korvid::isCancelled (isCancelled))
            return;

        // Marked before the planning-error test so that recordBufferFiles reports the error. An
        // entry with a planning error is the last one planned, so returning here skips no planned
        // file.
        planned.reached = true;

        if (planned.planningError.isNotEmpty())
            return;

        const juce::AudioBuffer<double>* audio = &buffer;

        // Rates within half a hertz count as equal. Copies are keyed by the rounded rate, so two
        // entries at 96000 share one resampling.
        if (std::abs (planned.writtenRate - projectRate) > 0.5)
        {
            const auto rateKey = (juce::int64) std::llround (planned.writtenRate);
            auto found = convertedCopies.find (rateKey);

            if (found == convertedCopies.end())
            {
                auto converted = resampleBuffer (buffer, projectRate, planned.writtenRate, isCancelled);

                // A converted buffer with no channels is taken as a failed or cancelled
                // conversion.
                if (converted.getNumChannels() == 0)
                {
                    // A cancel is reported by the cue itself, not as an error.
                    if (! korvid::isCancelled (isCancelled))
                        files.writingError = "Could not convert '" + files.label + "' to " + kiloHertzText (planned.writtenRate)
                                           + " kHz: the audio is too long or there is not enough memory for it.";
                    return;
                }

                found = convertedCopies.emplace (rateKey, std::move (converted)).first;
            }

            audio = &found->second;
        }

        // Set for every entry that got this far, resampled or not. recordBufferFiles reads its
        // absence as a conversion that failed.
        planned.converted = true;
        juce::String error;
        auto encoder = makeEncoder (planned.codec, error);

        if (encoder == nullptr)
        {
            files.writingError = error;
            return;
        }

        // Taken from the audio actually encoded, after any conversion.
        planned.settings.channels = audio->getNumChannels();
        SafeFileWriter writer (planned.file);

        // Counted as it goes to the file, before the encoder holds it to full scale.
        const auto clipped = countSamplesAtOrAbove (*audio, 1.0, isCancelled);

        if (! encoder->encodeInto (*audio, writer, planned.settings, error, isCancelled))
        {
            if (! korvid::isCancelled (isCancelled))
                files.writingError = files.label + " -> " + planned.file.getFileName() + ": " + error;
            return;
        }

        juce::File claimed;

        // claimFinalName writes its failure straight into writingError.
        if (! claimFinalName (writer, request, planned, files.label, claimed, files.writingError))
            return;

        auto& written = planned.result;
        written.file = claimed;
        written.label = files.label;
        written.formatDescription = planned.settings.toText();
        written.sampleRate = planned.writtenRate;
        written.lossless = isLosslessCodec (planned.codec);
        written.kind = files.kind;
        // The size is read from the claimed file, which may have another name than planned.file
        // when the policy versions names.
        written.sizeBytes = claimed.getSize();
        written.overview = overview;
        written.levelDb = files.levelDb;
        written.ownGain = files.ownGain;
        written.clippedSamples = clipped;
        planned.written = true;
    }
}

bool recordBufferFiles (const CueOutput& output, const BufferFiles& files)
{
    auto& report = output.report;
    bool complete = true;

    for (const auto& planned : files.files)
    {
        // Every reservation is settled, including entries after the first failure, which is why
        // this comes before the complete test.
        settleReservedName (output, planned);

        // Only the first failure is reported; later entries add nothing.
        if (! complete)
            continue;

        // A cancel came before this entry.
        if (! planned.reached)
        {
            complete = false;
            continue;
        }

        // The rate warning is reported even when the entry goes on to fail.
        if (planned.rateWarning.isNotEmpty())
            report.warnings.addIfNotAlreadyThere (planned.rateWarning);

        // writingError is empty when the conversion was cancelled, so a cancel adds no error.
        if (planned.planningError.isEmpty() && ! planned.converted)
        {
            // The conversion to the written rate failed or was cancelled.
            if (files.writingError.isNotEmpty())
                report.errors.add (files.writingError);

            complete = false;
            continue;
        }

        // Naming warnings are added before the planning error, so both are reported when planning
        // stopped at this entry.
        for (const auto& warning : planned.namingWarnings)
            report.warnings.addIfNotAlreadyThere (warning);

        if (planned.planningError.isNotEmpty())
        {
            report.errors.add (planned.planningError);
            complete = false;
            continue;
        }

        // The encoder could not be made, encoding failed or the final name could not be claimed.
        // Any message is in writingError.
        if (! planned.written)
        {
            if (files.writingError.isNotEmpty())
                report.errors.add (files.writingError);

            complete = false;
            continue;
        }

        report.files.push_back (planned.result);
    }

    return complete;
}

void settleReservedName (const CueOutput& output, const PlannedFile& planned)
{
    // An entry whose planning failed before its name was chosen reserved nothing.
    if (planned.file == juce::File())
        return;

    const auto reserved = planned.file.getFullPathName();

    if (output.stillBeingWritten != nullptr)
        output.stillBeingWritten->removeString (reserved, true);

    // A name nobody wrote is free again for later outputs; the file may have been written
    // under another name than the one reserved.
    output.writtenPaths.removeString (reserved, true);

    // The name actually claimed takes the reservation's place, so later outputs do not get it.
    if (planned.written)
        output.writtenPaths.add (planned.result.file.getFullPathName());
}

bool isStemExported (const RequestStem& stem)
{
    // A stem with no track files still writes a file when its policy asks for silence.
    return ! stem.trackFiles.empty() || stem.emptyPolicy == EmptyPolicy::exportSilence;
}

std::vector<int> assignFileIndices (const RenderRequest& request)
{
    const auto& settings = request.preset.exportSettings;
    std::vector<int> indices (request.stems.size(), 0);

    int next = firstStemNumber (settings, (int) request.preset.schema.submixes.size());

    for (size_t i = 0; i < request.stems.size(); ++i)
    {
        const auto& stem = request.stems[i];

        // With schemaIndex, every stem keeps its schema index, exported or not. Otherwise only
        // exported stems take numbers, in request order, and the rest stay 0. Example: starting at
        // 3, stems [exported, not, exported] get 3, 0 and 4.
        if (settings.naming.numbering == Numbering::schemaIndex)
            indices[i] = stem.index;
        else if (isStemExported (stem))
            indices[i] = next++;
    }

    return indices;
}

} // namespace korvid
