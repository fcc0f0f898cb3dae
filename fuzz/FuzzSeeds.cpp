// Writes the seed corpus of the fuzzers: for every fuzzer named on the command line
// it empties <corpus root>/<name> (where a short run keeps what it finds, started
// afresh each time so its length stays bounded) and fills <seed root>/<name> for
// the fuzzers it knows.
//
//   velvane_fuzz_seeds <corpus root> <seed root> <fuzzer name>...

#include "core/audio/ForeignAudioFiles.h"
#include "core/model/BuiltInPresets.h"
#include "core/platform/TextLocale.h"
#include "core/session/Session.h"
#include "core/storage/PresetDocument.h"
#include "core/storage/ProjectFile.h"
#include "core/storage/TemplateStore.h"
#include "support/NamesThatAreNotText.h"

#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
    // Written as it stands into version1.json, so the preset fuzzer also starts from a
    // schemaVersion 1 document with per-stem keywords and exclusions, not only from what
    // presetToJson produces.
    const char* const versionOneDocument = R"({
  "schemaVersion": 1,
  "preset": {
    "id": "old-1",
    "name": "Old Delivery",
    "kind": "publisher",
    "schema": {
      "publisher": "Osmerine",
      "stems": [
        { "id": "s1", "index": 1, "displayName": "Strings", "shortCode": "STR", "colour": "#00ff00",
          "keywords": ["string pads", "violin"], "exclude": ["synth"] },
        { "id": "s2", "index": 2, "displayName": "Brass", "keywords": [] }
      ]
    },
    "export": {
      "masterSampleRate": 48000,
      "headroomDb": -6,
      "peakMode": "samplePeak",
      "exportFullMix": false,
      "fullMixName": "Everything",
      "naming": { "stemTemplate": "{cue}_{stemName}" }
    }
  }
})";

    // Mixes types on purpose in one document: a submix's stems list holds a number and a string,
    // formats holds an object and a bare string, and the colour has no leading '#'.
    const char* const versionTwoDocument = R"({"schemaVersion": 2, "preset": {"name": "Two",
  "schema": {"stems": [{"displayName": "Drums", "rules": ["kick", "snare top"], "colour": "ABCDEF"}],
             "submixes": [{"name": "Beat", "stems": [1, "x"]}]},
  "export": {"formats": [{"codec": "flac", "sampleFormat": "pcm16"}, "wav"],
             "silenceGate": {"enabled": true, "fadeSeconds": 0.5}, "fullMix": {"index": 0}}}})";

    // Starts from the built-in hybrid example and moves several fields off their built-in values,
    // so seeds made from it carry a project-kind, non-built-in preset with an exclusion, a rule
    // note, an extra submix and the silence gate on. It needs the example's first stem to have at
    // least one rule, since front() and [0] are used without checks.
    korvid::Preset makeVariedPreset()
    {
        auto preset = korvid::makeHybridOrchestraExamplePreset();
        // The id is fixed, not generated, so each run writes byte-for-byte the same seed files.
        preset.id = "7d4c9a10-5b2e-4f3a-9c61-2e8d0b7a4f55";
        preset.isBuiltIn = false;
        preset.kind = korvid::PresetKind::project;
        preset.schema.matchPlurals = false;
        preset.schema.stems[0].emptyPolicy = korvid::EmptyPolicy::exportSilence;
        preset.schema.stems[0].rules.front().excludes.add ("synth");
        preset.schema.stems[0].rules.front().note = "note";
        preset.schema.addSubmix ("Underscore");
        preset.exportSettings.silenceGate.enabled = true;
        return preset;
    }

    // Writes the text's UTF-8 bytes over the file and reports a failure on stderr, returning false
    // so callers can fold each result into their running ok with &=.
    bool write (const juce::File& file, const juce::String& text)
    {
        if (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return true;

        std::cerr << "Could not write " << file.getFullPathName() << std::endl;
        return false;
    }

    // Bytes as they stand, for seeds that hold what is not UTF-8 text.
    bool writeBytes (const juce::File& file, std::string_view bytes)
    {
        // No juce::String lies between the bytes and the file, so sequences that are not UTF-8
        // reach the disk exactly as given.
        if (file.replaceWithData (bytes.data(), bytes.size()))
            return true;

        std::cerr << "Could not write " << file.getFullPathName() << std::endl;
        return false;
    }

    // Texts a document may hold that are not text, raw or escaped: Latin-1, a cut sequence,
    // an overlong zero before a long tail, an overlong slash, a raw and an escaped half of a
    // surrogate pair, and a whole escaped pair.
    const std::pair<const char*, std::string_view> notText[] {
        { "latin1", "Horn \xe9 01" },
        { "ff", "Horn \xff" },
        { "cut", "Horn \xe3\x81" },
        { "overlongzero", "Strings \xc0\x80 01 with some more words after it" },
        { "overlongslash", "Horn \xc0\xaf 01" },
        { "rawhalf", "Horn \xed\xa0\xbc" },
        { "escapedhalf", "Horn \\ud83c" },
        { "escapedpair", "Horn \\ud83c\\udfbb" },
    };

    // The document with each of those texts where it holds `marker`.
    bool writeNotTextSeeds (const juce::File& folder, const juce::String& name, const juce::String& document,
                            const juce::String& marker)
    {
        // Works on std::string so the replacement can splice in byte sequences that are not UTF-8.
        const std::string text (document.toRawUTF8());
        const std::string key (marker.toRawUTF8());
        bool ok = true;

        for (const auto& [kind, bytes] : notText)
        {
            auto seed = text;

            // The next search starts just past the inserted bytes, so replaced text is never
            // searched again. With the marker at offset 10 and an 8-byte replacement, the search
            // resumes at 18.
            for (auto at = seed.find (key); at != std::string::npos; at = seed.find (key, at + bytes.size()))
                seed.replace (at, key.size(), bytes);

            // One file per entry of notText, eight per document, named like "store-latin1.json".
            ok &= writeBytes (folder.getChildFile (name + "-" + kind + ".json"), seed);
        }

        return ok;
    }

    bool writeTemplateStoreSeeds (const juce::File& folder)
    {
        // The second template holds the marker in its name, short code, a keyword and an
        // exclusion, so one replacement puts each odd text into all four fields at once.
        const std::vector<korvid::StemTemplate> templates {
            { "User", "Strings", "STR", 0xff8a8f94, { "violin", "cello" }, { "synth" } },
            { "User", "@TEXT@", "@TEXT@", 0, { "@TEXT@", "horn" }, { "@TEXT@" } },
        };

        const auto document = korvid::templateStoreToJson (templates);
        // The plain seed swaps the marker for ordinary text. The marked document itself is kept
        // for the not-text seeds.
        bool ok = write (folder.getChildFile ("store.json"), document.replace ("@TEXT@", "Brass"));
        ok &= writeNotTextSeeds (folder, "store", document, "@TEXT@");
        return ok;
    }

    bool writePresetSeeds (const juce::File& folder)
    {
        // Each preset is written twice: as presetToJson spells it, and as a "-line" copy.
        const std::pair<const char*, korvid::Preset> presets[] {
            { "empty", korvid::makeEmptyPreset() },
            { "hybrid", korvid::makeHybridOrchestraExamplePreset() },
            { "varied", makeVariedPreset() },
        };

        bool ok = true;

        for (const auto& [name, preset] : presets)
        {
            const auto document = korvid::presetToJson (preset);
            ok &= write (folder.getChildFile (juce::String (name) + ".json"), document);
            // Parsed and written back by juce::JSON with everything on one line and at most 15
            // decimal places, giving the parser the same content in a second layout.
            ok &= write (folder.getChildFile (juce::String (name) + "-line.json"),
                         juce::JSON::toString (juce::JSON::parse (document), true, 15));
        }

        ok &= write (folder.getChildFile ("version1.json"), versionOneDocument);
        ok &= write (folder.getChildFile ("version2.json"), versionTwoDocument);
        // A document whose version number sits under a "korvid" key, with a preset that is empty.
        ok &= write (folder.getChildFile ("newer.json"), R"({"korvid": {"schemaVersion": 4}, "preset": {}})");

        auto marked = makeVariedPreset();
        // The chained assignment puts the marker into the preset name, the first stem's display
        // name and its first rule's pattern.
        marked.name = marked.schema.stems[0].displayName = marked.schema.stems[0].rules[0].pattern = "@TEXT@";
        ok &= writeNotTextSeeds (folder, "preset", korvid::presetToJson (marked), "@TEXT@");

        // Numbers the framework's writer cannot spell exactly, or its parser reads short.
        auto numbers = makeVariedPreset();
        // These values are chosen so their spelling can be found in the JSON text. If presetToJson
        // does not spell them as "-11.0" and "-333.0", the replaces below change nothing and
        // numbers.json is just the varied preset.
        numbers.exportSettings.headroom.targetDb = -11.0;
        numbers.exportSettings.silenceGate.floorDb = -333.0;
        ok &= write (folder.getChildFile ("numbers.json"), korvid::presetToJson (numbers)
                                                               .replace ("-11.0", "-0.0000012345678901234567")
                                                               .replace ("-333.0", "-1.2345678901234567e-7"));
        return ok;
    }

    // A project as the application writes it, and one with cues, tracks and mix overrides.
    bool writeProjectSeeds (const juce::File& folder)
    {
        // A session holding the varied preset, serialised by writeProjectFile, gives the seed in
        // the application's own project layout.
        korvid::Session session;
        session.setPreset (makeVariedPreset());

        const auto hybrid = korvid::presetToJson (korvid::makeHybridOrchestraExamplePreset());
        // Hand-written to hold values the writer would not produce: a root, a missing and an empty
        // imported folder, a negative trim, a numeric stemId, an empty path and a relative cue
        // folder.
        const auto withCues = R"({"format": "velvane.project", "schemaVersion": 1, "outputFolder": "/tmp/out",
  "recurseSubfolders": false, "importedFolders": ["/", "/no/such/folder", ""],
  "cues": [{"folder": "/music/Opening", "name": "Opening", "included": false, "trimStartSeconds": 1.5,
            "submixOverrides": {"mix-a": "stem-1\nstem-2"}, "relativeFolder": "Album/Opening"},
           {"folder": "relative", "name": "", "trimStartSeconds": -3}],
  "tracks": [{"path": "/music/Opening/Drums.wav", "stemId": "stem-1", "source": "locked", "locked": true},
             {"path": "", "stemId": 7}],
  "preset": )" + hybrid + "}";

        bool ok = write (folder.getChildFile ("session.json"), korvid::writeProjectFile (session, "/tmp/out", true));
        ok &= write (folder.getChildFile ("cues.json"), withCues);
        // Shares its name with the preset seed of the same name, but each fuzzer has its own seed
        // folder, so neither overwrites the other.
        ok &= write (folder.getChildFile ("newer.json"), R"({"format": "velvane.project", "schemaVersion": 2, "preset": {}})");

        // A locked take and its cue whose names hold the texts above.
        const auto locked = R"({"format": "velvane.project", "schemaVersion": 1, "outputFolder": "/tmp/@TEXT@",
  "importedFolders": ["/music/@TEXT@"],
  "cues": [{"folder": "/music/@TEXT@", "name": "@TEXT@", "relativeFolder": "@TEXT@"}],
  "tracks": [{"path": "/music/@TEXT@/@TEXT@.wav", "stemId": "stem-1", "source": "locked", "locked": true}],
  "preset": )" + hybrid + "}";
        // Every occurrence of the marker is replaced, so the path, cue name, folders and output
        // folder all carry the same odd text in each seed.
        ok &= writeNotTextSeeds (folder, "locked", locked, "@TEXT@");
        // The search strings must match withCues exactly, spacing included. If they miss, this
        // seed is a copy of cues.json.
        ok &= write (folder.getChildFile ("numbers.json"),
                     juce::String (withCues).replace ("\"trimStartSeconds\": 1.5", "\"trimStartSeconds\": 1234567.8912345678")
                                            .replace ("\"trimStartSeconds\": -3", "\"trimStartSeconds\": 0.00007420383184216917"));
        return ok;
    }

    // Names as the disk may hold them: text at the edges of UTF-8, and the bytes the tests'
    // table holds, which are not text.
    bool writeNameSeeds (const juce::File& folder)
    {
        // The last name holds a literal backslash, x, E9 sequence, which is the case where the
        // disk-name fuzzer skips its unescape round trip.
        std::vector<std::string> names { "Horn 01.wav", "Horn \xC3\xA9 01.wav", "\xF0\x9F\x94\xA5",
                                         "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF", "a\\xE9b" };

        // Each entry of the tests' table is wrapped in ordinary text on both sides.
        for (const auto& name : korvid::test::bytesThatAreNotText())
            names.push_back ("Horn " + name.bytes + " 01.wav");

        bool ok = true;

        for (size_t i = 0; i < names.size(); ++i)
        {
            // The name goes into the file's contents, not its file name, so the file system never
            // has to accept these bytes. Files are simply numbered name0, name1 and so on.
            const auto file = folder.getChildFile ("name" + juce::String ((int) i));
            ok &= file.replaceWithData (names[i].data(), names[i].size());
        }

        if (! ok)
            std::cerr << "Could not write the name seeds in " << folder.getFullPathName() << std::endl;

        return ok;
    }

    bool writeAudio (const juce::File& file, char kind, const juce::MemoryBlock& bytes)
    {
        // The kind byte comes first and the audio bytes follow it.
        juce::MemoryBlock seed (&kind, 1);
        seed.append (bytes.getData(), bytes.getSize());

        // An empty result from a byte builder counts as a failure too, so a format that produced
        // nothing is reported rather than written as a one-byte seed.
        if (bytes.isEmpty() || ! file.replaceWithData (seed.getData(), seed.getSize()))
        {
            std::cerr << "Could not write " << file.getFullPathName() << std::endl;
            return false;
        }

        return true;
    }

    korvid::test::IntegerChannels sine (int channels, int frames, int bits)
    {
        korvid::test::IntegerChannels samples ((size_t) channels, std::vector<int> ((size_t) frames));
        // Amplitude is 2^(bits-2), half of full scale: for 16 bits that is 16384 against a full
        // scale of 32768, which keeps every sample inside the signed range.
        const double peak = std::ldexp (0.5, bits - 1);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frames; ++i)
                samples[(size_t) ch][(size_t) i] = (int) (peak * std::sin (0.05 * i + ch));

        return samples;
    }

    // Small files of each kind the tests write; the leading byte chooses the kind (0 WAV,
    // 1 AIFF, 2 FLAC).
    bool writeAudioSeeds (const juce::File& folder)
    {
        using namespace korvid::test;
        const auto file = [&folder] (const char* name) { return folder.getChildFile (name); };
        const auto stereo16 = sine (2, 200, 16);
        const auto mono20 = sine (1, 200, 20);
        const auto mono24 = sine (1, 150, 24);
        const auto mono8 = sine (1, 300, 8);

        bool ok = writeAudio (file ("pcm16.wav"), 0, wavBytes ({ 1, 1, 16, 2 }, 48000, stereo16));
        ok &= writeAudio (file ("20in24.wav"), 0, wavBytes ({ 1, 1, 20, 3 }, 44100, mono20));
        ok &= writeAudio (file ("extensible12in16.wav"), 0, wavBytes ({ 0xfffe, 1, 12, 2 }, 48000, sine (2, 100, 12)));
        ok &= writeAudio (file ("streamed8.wav"), 0, wavBytes ({ 1, 1, 8, 1, true }, 8000, mono8));
        ok &= writeAudio (file ("float.wav"), 0, wavBytes ({ 3, 3, 32, 4 }, 96000, stereo16));
        ok &= writeAudio (file ("double.wav"), 0, wavBytes ({ 3, 3, 64, 8 }, 48000, mono8));
        ok &= writeAudio (file ("pcm16.aif"), 1, aiffBytes (16, 48000, stereo16));
        ok &= writeAudio (file ("pcm20.aif"), 1, aiffBytes (20, 44100, mono20));
        ok &= writeAudio (file ("sowt24.aif"), 1, aiffBytes (24, 48000, mono24, "sowt"));
        ok &= writeAudio (file ("float.aif"), 1, aiffBytes (32, 48000, mono8, "fl32"));
        ok &= writeAudio (file ("block192.flac"), 2, flacBytes (sine (1, 600, 16), 16, 48000, 192));
        ok &= writeAudio (file ("nototal.flac"), 2, flacBytes (sine (2, 300, 16), 16, 44100, 576, false));
        ok &= writeAudio (file ("variable.flac"), 2, variableBlockFlacBytes (mono8, 8, 48000, { 100, 17, 200 }));
        return ok;
    }
} // namespace

int main (int argc, char** argv)
{
    // Sets the same text locale the fuzzers set before anything else runs.
    korvid::setTextLocale();

    // Only the two roots are required. With no fuzzer names the loop does nothing and the program
    // exits 0.
    if (argc < 3)
    {
        std::cerr << "usage: velvane_fuzz_seeds <corpus root> <seed root> <fuzzer name>..." << std::endl;
        return 2;
    }

    // A relative argument is resolved against the working directory, and an absolute one is used
    // as given.
    const juce::File corpusRoot (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File seedRoot (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    bool ok = true;

    for (int i = 3; i < argc; ++i)
    {
        const juce::String name (argv[i]);
        const auto seeds = seedRoot.getChildFile (name);
        const auto corpus = corpusRoot.getChildFile (name);
        corpus.deleteRecursively();
        // The corpus folder is created again empty after deletion. A failure here marks the run as
        // failed but does not stop the remaining names.
        ok &= corpus.createDirectory().wasOk();
        ok &= seeds.createDirectory().wasOk();

        // A name not listed here still gets an empty corpus folder and a seed folder, but no seeds
        // and no error.
        if (name == "PresetDocumentFuzzer")
            ok &= writePresetSeeds (seeds);
        else if (name == "ProjectFileFuzzer")
            ok &= writeProjectSeeds (seeds);
        else if (name == "TemplateStoreFuzzer")
            ok &= writeTemplateStoreSeeds (seeds);
        else if (name == "AudioFileFuzzer")
            ok &= writeAudioSeeds (seeds);
        else if (name == "DiskNameFuzzer")
            ok &= writeNameSeeds (seeds);
    }

    // Returns 1 if any directory or seed write failed, after every named fuzzer has been
    // processed.
    return ok ? 0 : 1;
}
