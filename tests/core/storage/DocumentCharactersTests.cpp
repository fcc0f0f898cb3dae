/*
 * Round-trips text through each document the storage layer writes (a single preset file, the
 * preset library, a project file and the template store) and checks that it reads back unchanged.
 * The first group of tests writes characters beyond the Basic Multilingual Plane. The second group
 * writes bytes that are not well-formed UTF-8, or escaped halves of a surrogate pair, straight
 * into a document and expects one reading both before and after the program's own writer saves it
 * again. Helpers in the anonymous namespaces each do one write-and-read. Every test case gets its
 * own ScratchFolder, so no case ever finds another case's files.
 */
#include "core/storage/PresetDocument.h"
#include "core/storage/PresetStore.h"
#include "core/storage/ProjectFile.h"
#include "core/storage/ScratchFolder.h"
#include "core/storage/TemplateStore.h"
#include "core/session/Session.h"
#include "core/session/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace korvid;

// Every document the program writes gives back every character of every text, those beyond
// the Basic Multilingual Plane included (the writer spells them as escape pairs).
namespace
{
    // Builds a one-character string from a code point, so every non-ASCII character in these tests
    // is written as its number rather than as raw text in the source.
    juce::String character (juce::juce_wchar c) { return juce::String::charToString (c); }

    // A viola (U+1F3BB), the G clef (U+1D11E), a CJK ideograph (U+20BB7) and a BMP letter.
    const juce::String beyondThePlane = "Cue " + character (0x1f3bb) + " " + character (0x1d11e)
                                      + character (0x20bb7) + " " + character (0xe9);

    // The ways a preset is written and read again.
    struct PresetDocumentKind
    {
        // Label for SCOPED_TRACE, so a failure names the document kind.
        const char* name;
        // Writes the preset and returns what was read back. Failures are reported through EXPECT
        // inside the helper, and the helper still returns a preset, so the comparisons that follow
        // also run.
        std::function<Preset (const Preset&, const test::ScratchFolder&)> writeAndRead;
    };

    // Saves to one file in the scratch folder and loads that file again. If the save or load
    // fails, read.preset is still returned, so the test's field comparison fails too instead of
    // stopping the loop.
    Preset throughPresetFile (const Preset& preset, const test::ScratchFolder& scratch)
    {
        const auto file = scratch.file ("Exported.korvid.json");
        juce::String error;
        EXPECT_TRUE (savePresetFile (preset, file, error)) << error;
        const auto read = loadPresetFile (file);
        EXPECT_TRUE (read.ok) << read.validation.toText();
        return read.preset;
    }

    // Saves through one PresetStore and reads through a second store opened on the same root, so
    // the preset is found by listing the folder on disk rather than by the first store's own
    // entries.
    Preset throughLibrary (const Preset& preset, const test::ScratchFolder& scratch)
    {
        const auto root = scratch.file ("Library");
        juce::String error;
        EXPECT_TRUE (PresetStore (root).savePreset (preset, error)) << error;
        const PresetStore reopened (root);
        const auto read = reopened.loadPreset (preset.id);
        EXPECT_TRUE (read.ok) << read.validation.toText();
        return read.preset;
    }

    // Carries the preset inside a Session saved as a project and returns only the preset part of
    // the project read back.
    Preset throughProject (const Preset& preset, const test::ScratchFolder& scratch)
    {
        Session session;
        session.setPreset (preset);
        const auto file = scratch.file ("Film.vlpr");
        juce::String error;
        // The empty second argument is the output folder. The test of folder and take names passes
        // a real path here instead.
        EXPECT_TRUE (saveProjectFile (session, {}, file, error)) << error;
        const auto read = loadProjectFile (file);
        EXPECT_TRUE (read.ok) << read.validation.toText();
        return read.project.preset;
    }

    // One text of a preset, made to exist when it is an entry of a list.
    struct PresetField
    {
        // Label added to the SCOPED_TRACE.
        const char* name;
        // Returns a reference into the preset, so one accessor both sets the text before writing
        // and fetches it from the preset read back.
        std::function<juce::String& (Preset&)> text;
    };

    // List fields may be empty in the test preset. Adding a placeholder makes entry 0 exist so its
    // reference can be assigned, and the test then overwrites the placeholder. On the read-back
    // preset, an empty list also gains the placeholder, which then fails the comparison with the
    // written text.
    juce::String& firstEntry (juce::StringArray& list)
    {
        if (list.isEmpty())
            list.add ("word");

        return list.getReference (0);
    }

    // Two stems make stems[1] exist for the stem-exclusion field, and the added submix makes
    // submixes[0] exist for the alternative-mix field. A fresh Uuid for the preset and for the mix
    // keeps ids distinct between cases.
    Preset presetWithAnAlternativeMix()
    {
        auto preset = test::makeTestPreset ({ test::makeTestStem ("Strings", { "violin" }),
                                              test::makeTestStem ("Brass", { "horn" }) });
        preset.id = juce::Uuid().toString();
        Submix mix;
        mix.id = juce::Uuid().toString();
        mix.name = "Orchestra";
        mix.shortCode = "ORC";
        mix.stems = { "stem-Strings", "stem-Brass" };
        preset.schema.submixes.push_back (mix);
        return preset;
    }
} // namespace

TEST (DocumentCharacters, EveryPresetTextComesBackFromEveryDocumentThatHoldsAPreset)
{
    // Three ways of writing a preset, each crossed with every field below: 3 × 14 cases.
    const PresetDocumentKind documents[] {
        { "preset file", throughPresetFile },
        { "preset library", throughLibrary },
        { "project", throughProject },
    };

    // Each accessor reaches one text of the preset, down to list entries inside the first rule and
    // the second stem.
    const PresetField fields[] {
        { "preset name", [] (Preset& p) -> juce::String& { return p.name; } },
        { "description", [] (Preset& p) -> juce::String& { return p.description; } },
        { "composer", [] (Preset& p) -> juce::String& { return p.metadata.composer; } },
        { "schema name", [] (Preset& p) -> juce::String& { return p.schema.name; } },
        { "stem name", [] (Preset& p) -> juce::String& { return p.schema.stems[0].displayName; } },
        { "file-name token", [] (Preset& p) -> juce::String& { return p.schema.stems[0].fileNameToken; } },
        { "keyword", [] (Preset& p) -> juce::String& { return p.schema.stems[0].rules[0].pattern; } },
        { "rule note", [] (Preset& p) -> juce::String& { return p.schema.stems[0].rules[0].note; } },
        { "rule exclusion", [] (Preset& p) -> juce::String& { return firstEntry (p.schema.stems[0].rules[0].excludes); } },
        { "stem exclusion", [] (Preset& p) -> juce::String& { return firstEntry (p.schema.stems[1].excludeKeywords); } },
        { "alternative mix", [] (Preset& p) -> juce::String& { return p.schema.submixes[0].name; } },
        { "full mix name", [] (Preset& p) -> juce::String& { return p.exportSettings.fullMixName; } },
        { "stem template", [] (Preset& p) -> juce::String& { return p.exportSettings.naming.stemTemplate; } },
        { "stems folder", [] (Preset& p) -> juce::String& { return p.exportSettings.stemsSubFolder; } },
    };

    for (const auto& document : documents)
    {
        for (const auto& field : fields)
        {
            // Names both the document kind and the field, so a failure among the 42 cases can be
            // located.
            SCOPED_TRACE (juce::String (document.name) + ", " + field.name);
            // A new scratch folder per case, so file names such as "Library" or "Film.vlpr" never
            // hold a previous case's document.
            const test::ScratchFolder scratch;

            auto preset = presetWithAnAlternativeMix();
            // Only the stem-template field keeps the {stemName} placeholder in front of the test
            // text. Every other field is set to the test text alone.
            field.text (preset) = field.name == juce::String ("stem template") ? "{stemName} " + beyondThePlane
                                                                               : beyondThePlane;
            // Copies the value before the round trip, because field.text returns a reference into
            // the preset.
            const auto written = field.text (preset);

            auto read = document.writeAndRead (preset, scratch);
            // Checks that the one changed field came back with every character.
            EXPECT_EQ (field.text (read), written);
            // Checks that the whole preset compares equal, so the escape pairs did not disturb any
            // other field.
            EXPECT_TRUE (read == preset);
        }
    }
}

// The folder, the take's file name, the output folder and the cue name all carry characters beyond
// the plane. The project must keep each of them, find the folder and take on disk again, and
// restore the take's locked stem.
TEST (DocumentCharacters, AProjectKeepsFolderTakeCueAndOutputNamesAndFindsItsTakesAgain)
{
    const test::ScratchFolder scratch;
    // The folder path itself holds a character beyond the plane, so every path the project writes
    // carries one.
    const auto folder = scratch.file ("Cue " + character (0x1f3bb));
    const auto take = folder.getChildFile ("Take " + character (0x1d11e) + character (0x20bb7) + ".wav");
    test::writeShortWav (take);
    // A take named by the Strings stem's keyword. Together with the odd-named take it makes the
    // two tracks asserted below.
    test::writeShortWav (folder.getChildFile ("violin.wav"));
    const auto output = scratch.file ("Out " + character (0x1f3bb)).getFullPathName();

    Session session;
    session.setPreset (test::makeTestPreset ({ test::makeTestStem ("Strings", { "violin" }),
                                               test::makeTestStem ("Brass", { "horn" }) }));
    session.importFiles ({ folder.getFullPathName() }, false);
    ASSERT_EQ (session.getTracks().size(), 2u);
    const auto takeId = test::trackIdOf (session, take.getFileName());
    // The odd-named take holds no stem keyword, so only this assignment puts it on stem-Brass. The
    // reopened session later shows that assignment as locked.
    session.assignTracks ({ takeId }, "stem-Brass", true);
    // Importing the one folder gives one cue, which is renamed to the test text.
    ASSERT_TRUE (session.renameCue (session.getCues().front().id, beyondThePlane));

    const auto file = scratch.file ("Film.vlpr");
    juce::String error;
    ASSERT_TRUE (saveProjectFile (session, output, file, error)) << error;
    const auto read = loadProjectFile (file);
    ASSERT_TRUE (read.ok) << read.validation.toText();

    // An empty missingFolders list shows that the folder path read from the document resolves to
    // the folder on disk.
    EXPECT_TRUE (read.missingFolders.isEmpty()) << read.missingFolders.joinIntoString ("\n");
    ASSERT_EQ (read.project.importedFolders.size(), 1);
    EXPECT_EQ (read.project.importedFolders[0], folder);
    EXPECT_EQ (read.project.outputFolder.getFullPathName(), output);
    ASSERT_EQ (read.project.cues.size(), 1u);
    EXPECT_EQ (read.project.cues[0].folder, folder);
    EXPECT_EQ (read.project.cues[0].name, beyondThePlane);

    // Collects every track path so that a failure prints all of them.
    juce::StringArray paths;

    for (const auto& track : read.project.tracks)
        paths.add (track.path);

    EXPECT_TRUE (paths.contains (take.getFullPathName())) << paths.joinIntoString ("\n");

    // Applied, the take is found again on its locked stem and nothing is missing.
    Session reopened;
    // Starts from the folders the load already reported missing, so applyProject adds its own
    // findings to the same list.
    juce::StringArray missing;
    missing.addArray (read.missingFolders);
    reopened.applyProject (read.project, missing);
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");
    ASSERT_EQ (reopened.getTracks().size(), 2u);
    // The take is looked up again by its file name in the reopened session, which proves the path
    // read from the project still names the file.
    const auto* restored = reopened.findTrack (test::trackIdOf (reopened, take.getFileName()));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->stemId, "stem-Brass");
    EXPECT_EQ (restored->source, AssignmentSource::locked);
    EXPECT_EQ (reopened.getCues().front().name, beyondThePlane);
}

// Writes one stem template whose texts hold characters beyond the plane, then opens a new store on
// the same file and compares each text.
TEST (DocumentCharacters, EveryTemplateTextComesBackAfterARestart)
{
    const test::ScratchFolder scratch;
    const auto file = scratch.file ("StemTemplates.json");

    const auto viola = character (0x1f3bb);
    // The fourth argument, a literal colour-like number, is not checked after the restart. Only
    // the two names and the two keyword lists are compared.
    const StemTemplate written ("User", "Strings " + viola, viola + character (0x1d11e), 0xff112233,
                                { "violin", beyondThePlane }, { character (0x20bb7) + " solo" });
    {
        // The braces end this store's lifetime before a second store reads the file.
        TemplateStore store (file);
        juce::String error;
        ASSERT_TRUE (store.addOrReplace (written, error)) << error;
    }

    // A separate store on the same file, so its templates come only from the file on disk.
    const TemplateStore restarted (file);
    ASSERT_EQ (restarted.templates.size(), 1u);
    const auto& read = restarted.templates.front();
    EXPECT_EQ (read.displayName, written.displayName);
    EXPECT_EQ (read.shortCode, written.shortCode);
    EXPECT_EQ (read.keywords, written.keywords);
    EXPECT_EQ (read.excludeKeywords, written.excludeKeywords);
}

// Every document reads a text that is not UTF-8, or an escaped half of a surrogate pair, by one
// rule (each ill-formed part is U+FFFD), and what the program then writes reads back the same:
// the template store, a preset file and a project, where a take of that name keeps its lock.
namespace
{
    // Bytes that each ill-formed part is expected to read as. One case also holds them raw, to
    // show these bytes pass through both readings unchanged.
    const std::string R ("\xef\xbf\xbd");

    // Uses the explicit length, so the bytes are taken exactly as given.
    juce::String fromUtf8 (const std::string& bytes)
    {
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

    // One test input: a label, the raw bytes held inside the document, and the text every reading
    // must contain.
    struct HeldText
    {
        const char* name;
        // Written as-is between the quotes of a JSON string, with no escaping.
        std::string held;       // the bytes of the document, inside a JSON string
        // Expected to appear inside every text that a round trip records.
        juce::String read;      // the text every reading gives
    };

    // The document's bytes with each "@TEXT@" replaced by the held bytes.
    void writeWithHeldText (const juce::File& file, const juce::String& document, const std::string& held)
    {
        // Works on a std::string rather than a juce::String, because the held bytes may not be
        // valid UTF-8 and must reach the file byte for byte.
        std::string bytes (document.toRawUTF8());
        const std::string marker ("@TEXT@");

        // The search resumes after the inserted bytes, so a held text that itself contains the
        // marker is never replaced again.
        for (auto at = bytes.find (marker); at != std::string::npos; at = bytes.find (marker, at + held.size()))
            bytes.replace (at, marker.size(), held);

        // An ASSERT here ends only this helper. The caller goes on and fails on the document it
        // then reads.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    }

    // Writes the document holding the text, reads it, saves what was read with the program's
    // own writer and reads that again; gives the texts of each reading.
    using DocumentRoundTrip = std::function<juce::StringArray (const test::ScratchFolder&, const std::string&,
                                                               const juce::String&)>;

    // The third argument is unused here. The template file holds the text in the display name, the
    // short code, the second keyword and the exclusion, and each reading records those four texts.
    juce::StringArray heldThroughTemplateStore (const test::ScratchFolder& scratch, const std::string& held,
                                            const juce::String&)
    {
        const auto file = scratch.file ("StemTemplates.json");
        writeWithHeldText (file, R"({"format": "velvane.stemtemplates", "schemaVersion": 1, "templates": [
            {"displayName": "Horn @TEXT@", "shortCode": "@TEXT@", "keywords": ["horn", "@TEXT@"],
             "excludeKeywords": ["@TEXT@"]}]})", held);

        juce::StringArray texts;
        // A store that does not hold exactly one template records a single note instead of four
        // texts. The note never contains the expected text, and the count it leaves is caught by
        // the even-count check.
        const auto textsOf = [&texts] (const TemplateStore& store)
        {
            if (store.templates.size() != 1)
                return texts.add ("(" + juce::String ((int) store.templates.size()) + " templates)");

            const auto& read = store.templates.front();
            texts.addArray ({ read.displayName, read.shortCode, read.keywords[1], read.excludeKeywords[0] });
        };

        // First reading, from the hand-written file.
        TemplateStore store (file);
        textsOf (store);
        juce::String error;
        // The program's writer saves what was read over the same file, and a new store reads it
        // for the second reading.
        EXPECT_TRUE (store.save (error)) << error;
        textsOf (TemplateStore (file));
        return texts;
    }

    // Starts from presetToJson of a valid preset with markers in four texts, so every other byte
    // of the document is the writer's own and only the held bytes are foreign.
    juce::StringArray heldThroughPresetFile (const test::ScratchFolder& scratch, const std::string& held,
                                         const juce::String&)
    {
        auto preset = presetWithAnAlternativeMix();
        preset.name = "Horn @TEXT@";
        // One chained assignment puts the marker into the description, the first stem's display
        // name and its first rule's pattern.
        preset.description = preset.schema.stems[0].displayName = preset.schema.stems[0].rules[0].pattern = "@TEXT@";
        const auto file = scratch.file ("Exported.korvid.json");
        writeWithHeldText (file, presetToJson (preset), held);

        juce::StringArray texts;
        const auto textsOf = [&texts] (const PresetLoadResult& read)
        {
            EXPECT_TRUE (read.ok) << read.validation.toText();
            const auto& p = read.preset;
            texts.add (p.name);

            // The name is always recorded. The other three texts are recorded only when the stem
            // and rule exist, so a damaged reading leaves a count that fails the even-count check.
            if (! p.schema.stems.empty() && ! p.schema.stems[0].rules.empty())
                texts.addArray ({ p.description, p.schema.stems[0].displayName, p.schema.stems[0].rules[0].pattern });
        };

        const auto read = loadPresetFile (file);
        textsOf (read);
        juce::String error;
        // The program's writer saves the read preset over the same file, and the second load is
        // the reading after a write.
        EXPECT_TRUE (savePresetFile (read.preset, file, error)) << error;
        textsOf (loadPresetFile (file));
        return texts;
    }

    // The take on the disk is named by the text the document reads as, so it is found and locked.
    juce::StringArray heldThroughProject (const test::ScratchFolder& scratch, const std::string& held,
                                      const juce::String& read)
    {
        const auto folder = scratch.file ("Cue " + read);
        const auto take = folder.getChildFile ("take " + read + ".wav");
        test::writeShortWav (take);
        test::writeShortWav (folder.getChildFile ("violin.wav"));

        // The Brass keyword is one that no held text contains. Each take name starts with a word
        // such as "Horn", so a Brass keyword that matched it would hide whether the lock was kept.
        // With this keyword, only the locked assignment can put the take on stem-Brass.
        const auto preset = test::makeTestPreset ({ test::makeTestStem ("Strings", { "violin" }),
                                                    test::makeTestStem ("Brass", { "trumpet" }) });
        // The same folder path is written three times into the document: as an imported folder, as
        // the cue's folder and inside the take's path.
        const auto folderInDocument = scratch.folder.getFullPathName() + "/Cue @TEXT@";
        const auto file = scratch.file ("Film.vlpr");
        // Built by hand with the held bytes in place of each marker. The preset is embedded as the
        // writer's own JSON, and the one track is stored locked on stem-Brass.
        writeWithHeldText (file, R"({"format": "velvane.project", "schemaVersion": 1,
            "importedFolders": [")" + folderInDocument + R"("],
            "cues": [{"folder": ")" + folderInDocument + R"(", "name": "Cue @TEXT@"}],
            "tracks": [{"path": ")" + folderInDocument + R"(/take @TEXT@.wav", "stemId": "stem-Brass",
                        "source": "locked", "locked": true}],
            "preset": )" + presetToJson (preset) + "}", held);

        juce::StringArray texts;
        // Loads a project, applies it to a new Session, checks the take is found and still locked,
        // records the cue name and the take's file name, and saves the session under a new name. A
        // failure returns before recording or saving, leaving fewer texts.
        const auto openAndSave = [&] (const juce::File& document, const juce::File& savedAs)
        {
            const auto loaded = loadProjectFile (document);
            EXPECT_TRUE (loaded.ok) << loaded.validation.toText();
            EXPECT_TRUE (loaded.missingFolders.isEmpty()) << loaded.missingFolders.joinIntoString ("\n");

            Session session;
            juce::StringArray missing;
            session.applyProject (loaded.project, missing);
            EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");

            const auto* restored = session.findTrack (test::trackIdOf (session, take.getFileName()));
            EXPECT_NE (restored, nullptr) << "take not found again";

            // Without a restored take or a cue, there is nothing to record and no session worth
            // saving.
            if (restored == nullptr || session.getCues().empty())
                return;

            EXPECT_EQ (restored->source, AssignmentSource::locked);
            EXPECT_EQ (restored->stemId, "stem-Brass");
            // Two texts per reading: the cue name holds the text after "Cue ", and the take's file
            // name holds it inside "take … .wav".
            texts.addArray ({ session.getCues().front().name, restored->file.getFileName() });

            juce::String error;
            EXPECT_TRUE (saveProjectFile (session, {}, savedAs, error)) << error;
        };

        // The first call reads the hand-made document and saves its reading. The second call reads
        // that save and writes a third file, giving the reading after a write.
        const auto resaved = scratch.file ("Film 2.vlpr");
        openAndSave (file, resaved);
        openAndSave (resaved, scratch.file ("Film 3.vlpr"));
        return texts;
    }
} // namespace

TEST (DocumentCharacters, BytesThatAreNotTextAndLoneEscapedHalvesReadOneWayAndBackAfterAWrite)
{
    const auto viola = character (0x1f3bb);

    // Each case pairs held bytes with the reading every document must give. Escaped forms are
    // written with a doubled backslash, so the JSON reader, not the C++ compiler, sees the escape.
    const HeldText texts[] {
        { "latin-1", "Horn \xe9 01", fromUtf8 ("Horn " + R + " 01") },
        { "a byte that never occurs", "Horn \xff", fromUtf8 ("Horn " + R) },
        { "a cut sequence", "Horn \xe3\x81 01", fromUtf8 ("Horn " + R + " 01") },
        { "an overlong zero before a long tail", "Strings \xc0\x80 01 with some more words after it",
          fromUtf8 ("Strings " + R + R + " 01 with some more words after it") },
        { "an overlong slash", "Horn \xc0\xaf 01", fromUtf8 ("Horn " + R + R + " 01") },
        { "a raw half of a pair", "Horn \xed\xa0\xbc", fromUtf8 ("Horn " + R + R + R) },
        { "an escaped half of a pair", "Horn \\ud83c", fromUtf8 ("Horn " + R) },
        { "an escaped second half", "Horn \\udfbb 01", fromUtf8 ("Horn " + R + " 01") },
        { "an escaped pair", "Horn \\ud83c\\udfbb", "Horn " + viola },
        { "the replacement character", "Horn " + R, fromUtf8 ("Horn " + R) },
    };

    // The three round trips, each run once for every held text.
    const std::pair<const char*, DocumentRoundTrip> documents[] {
        { "template store", heldThroughTemplateStore },
        { "preset file", heldThroughPresetFile },
        { "project", heldThroughProject },
    };

    for (const auto& [document, roundTrip] : documents)
    {
        for (const auto& text : texts)
        {
            SCOPED_TRACE (juce::String (document) + ", " + text.name);
            // A fresh scratch folder per pairing, because the project round trip creates folders
            // named with the expected text.
            const test::ScratchFolder scratch;
            const auto read = roundTrip (scratch, text.held, text.read);

            // Every round trip records its texts twice in the same order: the first half comes
            // from the first reading and the second half from the reading after the program's
            // write. An odd count means a reading was cut short.
            ASSERT_EQ (read.size() % 2, 0) << read.joinIntoString ("\n");
            const auto half = read.size() / 2;

            for (int i = 0; i < half; ++i)
            {
                // Checks containment rather than equality, because the recorded texts add their
                // own words around the held text, such as "Horn ", "Cue " or ".wav".
                EXPECT_TRUE (read[i].contains (text.read)) << read[i];
                // The text at the same position after the write must equal the first reading, so
                // the writer kept whatever replacement characters the reader produced.
                EXPECT_EQ (read[i + half], read[i]) << "after a write";
            }
        }
    }
}
