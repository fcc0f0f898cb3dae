#include "core/render/DeliveredPaths.h"

#include "RenderTestSupport.h"

#include "core/audio/AudioTestFiles.h"
#include "core/model/PathGuards.h"
#include "core/render/OutputFiles.h"
#include "core/render/RenderContext.h"

#include <gtest/gtest.h>

using namespace korvid;
using namespace korvid::rendertest;

namespace
{
    // A cue of two stems with a take each and one without, in two formats with folders of
    // their own, the stems in a folder below them, the full mix and an alternative mix: every
    // kind of file, in every folder a delivery makes.
    struct CueFixture
    {
        CueFixture()
            : preset (makeRenderPreset ({ "Drums", "Bass", "Strings" }))
        {
            preset.metadata.cue = "1M01 Main Title";
            auto& settings = preset.exportSettings;
            OutputFormat wav;
            wav.subFolder = "WAV 24";
            OutputFormat flac;
            flac.codec = Codec::flac;
            flac.subFolder = "FLAC";
            settings.formats = { wav, flac };
            settings.stemsSubFolder = "STEMS";
            settings.exportFullMix = true;
            settings.exportSubmixes = true;
            preset.schema.submixes = { { "alt", "Rhythm Section Only", "RHY", { "stem-Drums", "stem-Bass" } } };

            for (const auto* name : { "Drums", "Bass" })
            {
                const auto file = temp.file ("Source").getChildFile (juce::String (name) + ".wav");
                writeWav (file, makeNoise (2, 4800, 0.1f, 1));
                tracks.push_back (makeTrack (file, "stem-" + juce::String (name)));
            }
        }

        // As planned, findings aside; an analysis makes no folder while it is planned.
        RenderRequest request (const juce::File& output, bool analysisOnly = true) const
        {
            auto request = makeRenderRequest (preset, tracks, output, analysisOnly).request;
            request.cueName = "1M01 Main Title";
            return request;
        }

        test::TempFolder temp;
        Preset preset;
        std::vector<Track> tracks;
    };
}

// The rule is checked on the files the render writes, so its longest path is the longest
// written, and it knows every one of them.
TEST (DeliveredPaths, TheLongestPathIsThatOfTheLongestFileTheRenderWrites)
{
    CueFixture cue;
    const auto request = cue.request (cue.temp.file ("Out"), false);
    const auto report = RenderContext (request, {}, {}).run();
    ASSERT_TRUE (report.completed) << report.errors.joinIntoString ("\n");

    juce::File longestWritten;

    for (const auto& written : report.files)
        if (pathLength (written.file) > pathLength (longestWritten))
            longestWritten = written.file;

    // Two stems, the full mix and the mix, in each of the two formats.
    EXPECT_EQ (deliveredOutputs (request).size(), 4u);
    EXPECT_EQ (report.files.size(), 8u);
    EXPECT_EQ (longestDeliveredPath (request), longestWritten);
    EXPECT_EQ (longestWritten.getRelativePathFrom (cue.temp.file ("Out")),
               "WAV 24/PRJ_1M01 Main Title_Rhythm Section Only.wav");
}

// 240 characters pass and 241 do not, counted as characters; a refused cue is refused whole,
// by the plan and again by the render, before a folder of it is made.
TEST (DeliveredPaths, ThePathRuleAllows240CharactersAndARefusedCueMakesNothing)
{
    CueFixture cue;
    const auto base = cue.temp.file ("Out");
    const int overFolder = pathLength (longestDeliveredPath (cue.request (base))) - pathLength (base);

    for (const int length : { 240, 241 })
    {
        SCOPED_TRACE (length);
        const auto output = folderWithPathLength (cue.temp.file ("Out" + juce::String (length)), length - overFolder);
        const auto request = cue.request (output);
        const auto longest = longestDeliveredPath (request);
        ASSERT_EQ (pathLength (longest), length);

        juce::String error;
        EXPECT_EQ (checkDeliveredPaths (request, error), length == 240);

        if (length == 240)
        {
            EXPECT_TRUE (error.isEmpty());
            continue;
        }

        const auto sentence = "The longest path of cue '1M01 Main Title' would have 241 characters, more than the 240 a path "
                              "may have: '" + longest.getFullPathName() + "'. Choose a shorter export folder or shorter names.";
        EXPECT_EQ (error, sentence);

        // The plan: an error for a render, a warning for an analysis, which writes nothing.
        auto planned = makeRenderRequest (cue.preset, cue.tracks, output, false);
        planned.request.cueName = "1M01 Main Title";
        EXPECT_TRUE (validateRenderRequest (planned.request).errors.contains (sentence));
        planned.request.analysisOnly = true;
        EXPECT_TRUE (validateRenderRequest (planned.request).warnings.contains (sentence));
        planned.request.analysisOnly = false;

        // The render refuses it by the same sentence and makes nothing, not even the folder.
        const auto report = RenderContext (planned.request, {}, {}).run();
        EXPECT_FALSE (report.completed);
        EXPECT_TRUE (report.files.empty());
        EXPECT_TRUE (report.errors.contains (sentence)) << report.errors.joinIntoString ("\n");
        EXPECT_FALSE (output.exists());
        EXPECT_FALSE (cue.temp.file ("Out241").exists());

        // Without a cue the sentence speaks of the delivery.
        planned.request.cueName = {};
        checkDeliveredPaths (planned.request, error);
        EXPECT_TRUE (error.startsWith ("The longest path of this delivery would have 241 characters")) << error;
    }

    // Accented letters count one character each, as the rule counts them.
    const auto accented = base.getChildFile (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 40));
    const auto accentedLongest = longestDeliveredPath (cue.request (accented));
    EXPECT_EQ (pathLength (accentedLongest), pathLength (base) + 41 + overFolder);
}

// The writer keeps the rule by itself too (a version number may lengthen a name): a file it
// refuses makes no folder on the way.
TEST (DeliveredPaths, TheWriterRefusesALongPathBeforeMakingItsFolders)
{
    CueFixture cue;
    const auto base = cue.temp.file ("Out");
    const int overFolder = pathLength (longestDeliveredPath (cue.request (base))) - pathLength (base);
    const auto output = folderWithPathLength (base, 241 - overFolder);
    ASSERT_TRUE (output.createDirectory());

    auto request = cue.request (output);
    request.analysisOnly = false;

    CueReport report;
    juce::StringArray written;
    const CueOutput writing { request, report, written, {} };
    const auto& settings = request.preset.exportSettings;
    const auto files = planBufferFiles (writing, settings.naming.mixTemplate, "Rhythm Section Only", "RHY",
                                        settings.fullMixIndex + 1, "Rhythm Section Only", FileKind::alternativeMix,
                                        -400.0, false);

    ASSERT_FALSE (files.files.empty());
    EXPECT_EQ (files.files.back().planningError, pathTooLongSentence (request, longestDeliveredPath (request)));
    EXPECT_TRUE (listEntries (output).isEmpty()) << listEntries (output).joinIntoString ("\n");
    EXPECT_TRUE (written.isEmpty());
}
