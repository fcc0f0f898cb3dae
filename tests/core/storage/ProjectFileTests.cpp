#include "core/storage/ProjectFile.h"

#include "core/model/PresetChecks.h"
#include "core/storage/PresetDocument.h"
#include "core/storage/PresetDocumentTestUtils.h"
#include "core/storage/ProjectPresetReader.h"
#include "core/session/SessionTestSupport.h"

#include "support/FileSizeCap.h"
#include "support/FolderPermissionsForRoot.h"
#include "support/UnlistableFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace korvid;

namespace
{
    const char* const notAProject = "That file is not a Velvane project.";
    // How a sentence that names what a project keeps aside says to let go of it.
    const char* const letGoOfKept = " To let go of what the project keeps aside and keep the list as it is, choose Let "
                                    "go of kept takes in the Menu.";
    const char* const noVersion = "That project file does not say which version it is.";
    const char* const newerVersion = "That project was saved by a newer version of Velvane. Update to open it.";

    // A folder of its own: the shared temporary folder takes the first free numbered name,
    // which test runs in other processes can take at the same moment.
    struct UniqueFolder
    {
        UniqueFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velvane-project-test-" + juce::Uuid().toString()))
        {
            folder.createDirectory();
        }

        ~UniqueFolder() { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        juce::File folder;
    };

    Preset makeProjectPreset()
    {
        auto preset = test::makeTestPreset ({ test::makeTestStem ("Strings", { "violin" }),
                                              test::makeTestStem ("Drums", { "drums" }),
                                              test::makeTestStem ("Bass", { "bass" }),
                                              test::makeTestStem ("Keys", { "piano" }) });
        Submix rhythm;
        rhythm.id = "mix-rhythm";
        rhythm.name = "Rhythm";
        rhythm.shortCode = "RHY";
        rhythm.stems = { "stem-Drums", "stem-Bass" };
        preset.schema.submixes.push_back (rhythm);
        return preset;
    }

    // Two cues below Album, imported from the folder above it, so each cue's folder
    // lies two levels below the import root.
    struct ProjectFileSession : ::testing::Test
    {
        void SetUp() override
        {
            for (auto* name : { "violin.wav", "drums.wav", "mystery.wav" })
                test::writeShortWav (cue1.getChildFile (name));

            for (auto* name : { "bass.wav", "piano.wav" })
                test::writeShortWav (cue2.getChildFile (name));

            ASSERT_TRUE (validatePreset (makeProjectPreset()).isValid());
            session.setPreset (makeProjectPreset());
            session.importFiles ({ temp.folder.getFullPathName() }, true);
            ASSERT_EQ (session.getTracks().size(), 5u);
        }

        juce::String trackId (const char* fileName) const { return test::trackIdOf (session, fileName); }

        juce::var document() const
        {
            return juce::JSON::parse (writeProjectFile (session, exportFolder.getFullPathName(), true));
        }

        // Reads the document into a fresh session; the missing list as the caller builds it.
        juce::StringArray open (const juce::var& doc, Session& target) const
        {
            const auto loaded = readProjectFile (juce::JSON::toString (doc));
            EXPECT_TRUE (loaded.ok) << loaded.validation.toText();
            auto missing = loaded.missingFolders;
            target.applyProject (loaded.project, missing);
            return missing;
        }

        /** Opens the project into `target` as the program does while `locked` is left with
            only `mode`: the list as the disk shows it, what it would not show kept aside.
            Gives the lines that name what is kept. */
        juce::StringArray openWhileUnreadable (const ProjectFile& project, Session& target,
                                               const juce::File& locked, mode_t mode) const
        {
            const test::UnlistableFolder unreadable (locked, mode);
            EXPECT_TRUE (unreadable.isInForce());

            auto folders = prepareImport (makeProjectImportRequest (project, target.getMatcherSettings()));
            const auto takes = findSavedTakesOnDisk (project);
            foreseeKeptPart (folders, project, {}, takes);
            juce::StringArray lacking;
            KeptPartSaid said;
            target.applyProject (project, folders, lacking);
            target.keepProjectPart (keptProjectPart (project, {}, folders, takes, lacking, said));
            return said.notShown;
        }

        UniqueFolder temp;
        juce::File album = temp.file ("Album");
        juce::File cue1 = album.getChildFile ("Cue1");
        juce::File cue2 = album.getChildFile ("Cue2");
        juce::File exportFolder = temp.file ("Export");
        Session session;
    };

    const Track* trackWithFile (const Session& session, const juce::File& file)
    {
        for (const auto& track : session.getTracks())
            if (track.file == file)
                return &track;

        return nullptr;
    }

    juce::var arrayOf (int count, const juce::var& entry)
    {
        juce::Array<juce::var> array;

        for (int i = 0; i < count; ++i)
            array.add (entry);

        return array;
    }

    juce::var trackEntry (const juce::String& path, const juce::String& stemId, const juce::String& source,
                          bool locked = false)
    {
        auto* object = new juce::DynamicObject();
        juce::var value (object);
        object->setProperty ("path", path);
        object->setProperty ("stemId", stemId);
        object->setProperty ("source", source);
        object->setProperty ("locked", locked);
        return value;
    }

    juce::DynamicObject& root (const juce::var& doc)   { return *doc.getDynamicObject(); }

    // The listed takes the project did not hold, as the open tells them after its worker
    // looked at the disk.
    juce::StringArray takesNotIn (const ProjectFile& project, const Session& opened)
    {
        auto folders = prepareImport (makeProjectImportRequest (project, opened.getMatcherSettings()));
        foreseeKeptPart (folders, project, {}, findSavedTakesOnDisk (project));
        return opened.takesNotInProject (project, folders);
    }

    // Lists and files as plain text, so a failure shows what differs.
    std::string shown (const juce::StringArray& list)   { return list.joinIntoString (" | ").toStdString(); }
    std::string shown (const juce::File& file)          { return file.getFullPathName().toStdString(); }

    std::string shown (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;

        for (const auto& file : files)
            paths.add (file.getFullPathName());

        return shown (paths);
    }
} // namespace

//==============================================================================
TEST_F (ProjectFileSession, SavedAndReopenedGivesTheSameCuesAndTheUsersAssignments)
{
    const auto c1 = cueIdForFolder (cue1);
    const auto c2 = cueIdForFolder (cue2);
    session.assignTracks ({ trackId ("mystery.wav") }, "stem-Keys", false);
    session.assignTracks ({ trackId ("drums.wav") }, "stem-Strings", true);
    ASSERT_TRUE (session.renameCue (c1, "Opening"));
    session.setCueIncluded (c2, false);
    session.setCueTrimStart (c1, 1.5);
    session.setSubmixOverride (c1, session.getPreset().schema.submixes[0], "stem-Bass", false);

    const auto projectFile = temp.file ("Night.vlpr");
    juce::String error;
    ASSERT_TRUE (saveProjectFile (session, exportFolder.getFullPathName(), projectFile, error)) << error;

    const auto text = projectFile.loadFileAsString();
    EXPECT_FALSE (text.containsChar ('\r'));

    const auto doc = juce::JSON::parse (text);
    juce::StringArray keys;

    for (const auto& member : root (doc).getProperties())
        keys.add (member.name.toString());

    EXPECT_EQ (keys.joinIntoString (","),
               "format,schemaVersion,savedUtc,outputFolder,recurseSubfolders,preset,importedFolders,cues,tracks");
    const auto saved = juce::Time::fromISO8601 (doc["savedUtc"].toString());
    EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - saved).inSeconds()), 60.0);
    EXPECT_TRUE (doc["preset"]["korvid"].getDynamicObject() != nullptr);

    const auto loaded = loadProjectFile (projectFile);
    ASSERT_TRUE (loaded.ok) << loaded.validation.toText();
    EXPECT_TRUE (loaded.validation.warnings.isEmpty());
    EXPECT_EQ (shown (loaded.project.outputFolder), shown (exportFolder));

    Session reopened;
    auto missing = loaded.missingFolders;
    reopened.applyProject (loaded.project, missing);
    EXPECT_TRUE (missing.isEmpty()) << missing.joinIntoString ("\n");
    EXPECT_TRUE (presetsFullyEqual (reopened.getPreset(), session.getPreset()));

    ASSERT_EQ (reopened.getCues().size(), session.getCues().size());

    for (const auto& cue : session.getCues())
    {
        const auto* again = reopened.findCue (cue.id);
        ASSERT_NE (again, nullptr) << cue.name;
        EXPECT_EQ (again->name, cue.name);
        EXPECT_EQ (again->included, cue.included);
        EXPECT_EQ (again->trimStartSeconds, cue.trimStartSeconds);
        EXPECT_EQ (again->submixOverrides, cue.submixOverrides) << cue.name;
        // Same output layout: the cue's place below the import root survives.
        EXPECT_EQ (again->relativeFolder, cue.relativeFolder);
        EXPECT_EQ (shown (cueOutputFolder (*again, exportFolder, true, true)),
                   shown (cueOutputFolder (cue, exportFolder, true, true)));
    }

    EXPECT_EQ (shown (reopened.findCue (c1)->submixOverrides.at ("mix-rhythm")), "stem-Drums");
    EXPECT_EQ (reopened.findCue (c1)->relativeFolder, "Album/Cue1");

    for (const auto& track : session.getTracks())
    {
        const auto* again = trackWithFile (reopened, track.file);
        ASSERT_NE (again, nullptr) << track.file.getFileName();
        EXPECT_EQ (again->stemId, track.stemId) << track.file.getFileName();
        EXPECT_EQ (again->source, track.source) << track.file.getFileName();
    }

    EXPECT_EQ (trackWithFile (reopened, cue1.getChildFile ("drums.wav"))->source, AssignmentSource::locked);
    EXPECT_EQ (trackWithFile (reopened, cue1.getChildFile ("mystery.wav"))->source, AssignmentSource::manual);
    EXPECT_EQ (trackWithFile (reopened, cue1.getChildFile ("violin.wav"))->source, AssignmentSource::automatic);
}

#if ! JUCE_WINDOWS
TEST_F (ProjectFileSession, ASaveCutShortByAFullDiskKeepsTheOldProject)
{
    const auto projectFile = temp.file ("Night.vlpr");
    juce::String error;
    ASSERT_TRUE (saveProjectFile (session, exportFolder.getFullPathName(), projectFile, error)) << error;
    const auto before = projectFile.loadFileAsString();

    ASSERT_TRUE (session.renameCue (cueIdForFolder (cue1), "Opening titles"));
    bool saved = true;

    {
        const test::FileSizeCap cap (projectFile.getSize() - 10);
        saved = saveProjectFile (session, exportFolder.getFullPathName(), projectFile, error);
    }

    EXPECT_FALSE (saved);
    EXPECT_EQ (error, "Writing failed, the disk may be full.");
    EXPECT_EQ (projectFile.loadFileAsString(), before);
    EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}
#endif

TEST_F (ProjectFileSession, OnlyHandMadeAssignmentsAreRestored)
{
    struct Case
    {
        const char* file;
        const char* savedStem;
        const char* savedSource;
        bool savedLocked;
        const char* expectedStem;
        AssignmentSource expectedSource;
    };

    const Case cases[] = {
        { "violin.wav",  "stem-Keys",    "automatic", false, "stem-Strings", AssignmentSource::automatic },
        { "bass.wav",    "",             "manual",    false, "stem-Bass",    AssignmentSource::automatic },
        { "piano.wav",   "stem-Unknown", "manual",    false, "",             AssignmentSource::none },
        { "mystery.wav", "stem-Drums",   "LOCKED ",   true,  "stem-Drums",   AssignmentSource::locked },
        { "drums.wav",   "stem-Bass",    "bogus",     false, "stem-Drums",   AssignmentSource::automatic },
    };

    juce::Array<juce::var> tracks;

    for (const auto& c : cases)
    {
        const auto folder = juce::String (c.file) == "bass.wav" || juce::String (c.file) == "piano.wav" ? cue2 : cue1;
        tracks.add (trackEntry (folder.getChildFile (c.file).getFullPathName(), c.savedStem, c.savedSource,
                                c.savedLocked));
    }

    const auto doc = document();
    test::put (root (doc), "tracks", tracks);

    Session reopened;
    open (doc, reopened);

    for (const auto& c : cases)
    {
        const auto folder = juce::String (c.file) == "bass.wav" || juce::String (c.file) == "piano.wav" ? cue2 : cue1;
        const auto* track = trackWithFile (reopened, folder.getChildFile (c.file));
        ASSERT_NE (track, nullptr) << c.file;
        EXPECT_EQ (track->stemId, juce::String (c.expectedStem)) << c.file;
        EXPECT_EQ (track->source, c.expectedSource) << c.file;
    }
}

// A take the user unassigned comes back unassigned, and the next import leaves it so; a
// document written before the mark existed reads as it always did (the take is matched).
TEST_F (ProjectFileSession, AnUnassignmentByTheUserIsKeptAndOlderDocumentsReadAsBefore)
{
    session.assignTracks ({ trackId ("violin.wav") }, {}, false);
    const auto violin = cue1.getChildFile ("violin.wav");
    ASSERT_TRUE (session.findTrack (trackId ("violin.wav"))->unassignedByUser);

    const auto doc = document();
    juce::DynamicObject* saved = nullptr;

    for (const auto& entry : *doc["tracks"].getArray())
        if (entry["path"].toString() == violin.getFullPathName())
            saved = entry.getDynamicObject();

    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getProperty ("source").toString(), "none");
    EXPECT_TRUE (saved->getProperty ("unassignedByUser").isBool());
    EXPECT_TRUE ((bool) saved->getProperty ("unassignedByUser"));

    {
        Session reopened;
        open (doc, reopened);
        const auto* track = trackWithFile (reopened, violin);
        ASSERT_NE (track, nullptr);
        EXPECT_TRUE (track->stemId.isEmpty());
        EXPECT_EQ (track->source, AssignmentSource::none);
        EXPECT_EQ (track->reason, "Unassigned by the user.");
        EXPECT_TRUE (track->unassignedByUser);

        // More takes come into the reopened project: the unassignment stays.
        const auto more = temp.file ("More");
        test::writeShortWav (more.getChildFile ("violin_2.wav"));
        reopened.importFiles ({ more.getFullPathName() }, false);
        EXPECT_TRUE (trackWithFile (reopened, violin)->stemId.isEmpty());
        EXPECT_EQ (trackWithFile (reopened, more.getChildFile ("violin_2.wav"))->stemId, "stem-Strings");
    }

    saved->removeProperty ("unassignedByUser");
    Session older;
    open (doc, older);
    const auto* track = trackWithFile (older, violin);
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->stemId, "stem-Strings");
    EXPECT_EQ (track->source, AssignmentSource::automatic);
    EXPECT_FALSE (track->unassignedByUser);
}

TEST_F (ProjectFileSession, TheCuesPlaceBelowItsImportRootIsKeptAndKeptSafe)
{
    const auto c1 = cueIdForFolder (cue1);

    struct Case
    {
        const char* name;
        std::optional<juce::String> saved;   // absent: the key is not in the document
        juce::String expected;
    };

    const Case cases[] = {
        { "kept",                  juce::String ("Album/Cue1"),  "Album/Cue1" },
        { "absent, as before",     std::nullopt,                 "Cue1" },   // the import of the folder decides
        { "climbing out is cut",   juce::String ("../../x\\y"),  "untitled/untitled/x/y" },
    };

    for (const auto& c : cases)
    {
        const auto doc = document();
        auto& cueObject = *doc["cues"][0].getDynamicObject();
        ASSERT_EQ (cueObject.getProperty ("folder").toString(), cue1.getFullPathName());

        if (c.saved.has_value())
            test::put (cueObject, "relativeFolder", *c.saved);
        else
            cueObject.removeProperty ("relativeFolder");

        Session reopened;
        open (doc, reopened);
        const auto* cue = reopened.findCue (c1);
        ASSERT_NE (cue, nullptr) << c.name;
        EXPECT_EQ (cue->relativeFolder, c.expected) << c.name;
        EXPECT_TRUE (cueOutputFolder (*cue, exportFolder, true, true).isAChildOf (exportFolder)) << c.name;
    }
}

TEST_F (ProjectFileSession, MissingFoldersAndFilesAreListedOnceEach)
{
    const auto doc = document();
    const auto violin = cue1.getChildFile ("violin.wav").getFullPathName();

    // The same file saved twice, and a folder named twice.
    auto* tracks = doc["tracks"].getArray();
    tracks->add (trackEntry (violin, "stem-Strings", "manual"));
    doc["importedFolders"].getArray()->add (cue2.getFullPathName());

    ASSERT_TRUE (cue1.getChildFile ("violin.wav").deleteFile());
    ASSERT_TRUE (cue2.deleteRecursively());

    const auto loaded = readProjectFile (juce::JSON::toString (doc));
    ASSERT_TRUE (loaded.ok) << loaded.validation.toText();
    EXPECT_EQ (shown (loaded.missingFolders), shown (cue2));
    EXPECT_EQ (shown (loaded.project.importedFolders), shown (cue1));

    Session reopened;
    auto missing = loaded.missingFolders;
    reopened.applyProject (loaded.project, missing);

    juce::StringArray expected { cue2.getFullPathName(), violin,
                                 cue2.getChildFile ("bass.wav").getFullPathName(),
                                 cue2.getChildFile ("piano.wav").getFullPathName() };
    EXPECT_EQ (shown (missing), shown (expected));
    EXPECT_EQ (reopened.getTracks().size(), 2u);
}

// The takes a reopened list holds that the project did not: a take removed before the save
// and one new since, in list order. A saved take spelled through a linked folder is the
// project's own, and so is one the user left without a stem.
TEST_F (ProjectFileSession, TheListedTakesTheProjectDidNotHoldAreNamed)
{
    session.removeTracks ({ trackId ("mystery.wav") });
    session.assignTracks ({ trackId ("drums.wav") }, {}, false);
    const auto doc = document();

    const auto linked = temp.file ("Linked");
    ASSERT_TRUE (cue2.createSymbolicLink (linked, true));
    const auto bass = cue2.getChildFile ("bass.wav").getFullPathName();

    for (auto& entry : *doc["tracks"].getArray())
        if (entry["path"].toString() == bass)
            entry.getDynamicObject()->setProperty ("path", linked.getChildFile ("bass.wav").getFullPathName());

    const auto project = readProjectFile (juce::JSON::toString (doc)).project;
    const auto mystery = cue1.getChildFile ("mystery.wav").getFullPathName();

    Session reopened;
    EXPECT_TRUE (open (doc, reopened).isEmpty());
    EXPECT_EQ (shown (takesNotIn (project, reopened)), shown (juce::StringArray { mystery }));

    test::writeShortWav (cue2.getChildFile ("cello.wav"));
    open (doc, reopened);
    EXPECT_EQ (shown (takesNotIn (project, reopened)),
               shown (juce::StringArray { mystery, cue2.getChildFile ("cello.wav").getFullPathName() }));

    // Saved with every take: nothing.
    EXPECT_TRUE (takesNotIn (readProjectFile (writeProjectFile (reopened, {}, true)).project, reopened).isEmpty());
}

// What the disk would not show at the open (a cue folder left readable but not searchable) is
// kept as saved: a save writes it back, take, lock and cue, and it comes back once the folder
// can be read. Imported again meanwhile, the list's own take and cue stand instead; a cleared
// list keeps nothing.
TEST_F (ProjectFileSession, WhatTheDiskWouldNotShowIsKeptByASave)
{
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    ASSERT_TRUE (session.renameCue (session.findTrack (trackId ("bass.wav"))->cueId, "Low End"));
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    Session reopened;
    {
        const auto said = openWhileUnreadable (saved.project, reopened, cue2, 0644);
        const auto bass = cue2.getChildFile ("bass.wav").getFullPathName();
        const auto piano = cue2.getChildFile ("piano.wav").getFullPathName();
        EXPECT_EQ (shown (said), shown (juce::StringArray { bass + ": Its folder cannot be read (permission denied).",
                                                            piano + ": Its folder cannot be read (permission denied)." }));
        EXPECT_EQ (reopened.getTracks().size(), 3u);
    }

    const auto savedAgain = juce::JSON::parse (writeProjectFile (reopened, {}, true));
    Session back;
    EXPECT_TRUE (open (savedAgain, back).isEmpty());
    ASSERT_EQ (back.getTracks().size(), 5u);
    const auto* bass = trackWithFile (back, cue2.getChildFile ("bass.wav"));
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->stemId, "stem-Keys");
    EXPECT_EQ (bass->source, AssignmentSource::locked);
    EXPECT_EQ (back.findCue (bass->cueId)->name, "Low End");

    // Imported again once readable and assigned anew: the list's word, once.
    reopened.importFiles ({ cue2.getFullPathName() }, true);
    const auto* listed = trackWithFile (reopened, cue2.getChildFile ("bass.wav"));
    ASSERT_NE (listed, nullptr);
    reopened.assignTracks ({ listed->id }, "stem-Drums", false);
    const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
    EXPECT_EQ (written["tracks"].getArray()->size(), 5);
    EXPECT_EQ (written["cues"].getArray()->size(), 2);
    EXPECT_EQ (written["importedFolders"].getArray()->size(), 2);

    for (const auto& entry : *written["tracks"].getArray())
    {
        if (entry["path"].toString() == listed->file.getFullPathName())
        {
            EXPECT_EQ (entry["stemId"].toString(), "stem-Drums");
        }
    }

    reopened.clear();
    EXPECT_TRUE (juce::JSON::parse (writeProjectFile (reopened, {}, true))["tracks"].getArray()->isEmpty());
}

// What the project keeps aside yields to the list from the moment the list holds it again, by
// any spelling: the list's own word (a removal, a new assignment, a cue renamed) is what a save
// writes, and what the list has not reached stays kept.
TEST_F (ProjectFileSession, WhatIsKeptYieldsToTheListThatHoldsItAgainByAnySpelling)
{
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    ASSERT_TRUE (session.renameCue (cueIdForFolder (cue2), "Low End"));
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    const auto linkToAlbum = temp.file ("Album link");
    ASSERT_TRUE (album.createSymbolicLink (linkToAlbum, true));
    const auto bassFile = cue2.getChildFile ("bass.wav");
    const auto pianoFile = cue2.getChildFile ("piano.wav");

    const struct
    {
        const char* label;
        juce::File added;
        juce::File listedBass;      // the path the list holds bass under
        bool pianoStaysKept;        // the take alone leaves its neighbour where it was
    } cases[] = {
        { "its own path", cue2, bassFile, false },
        { "through a link to its parent", linkToAlbum.getChildFile ("Cue2"), linkToAlbum.getChildFile ("Cue2/bass.wav"), false },
        { "its parent folder", album, bassFile, false },
        { "the take alone", bassFile, bassFile, true },
    };

    const auto openWithCue2Unreadable = [&] (Session& reopened)
    {
        openWhileUnreadable (saved.project, reopened, cue2, 0);
        ASSERT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u);
        ASSERT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);
    };

    const auto keptPaths = [] (const Session& s)
    {
        juce::StringArray paths;

        for (const auto& take : s.getKeptProjectPart().tracks)
            paths.add (take.saved.path);

        return paths;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // Taken back, then removed: the next open does not bring it back locked as it was kept.
        {
            Session reopened;
            openWithCue2Unreadable (reopened);
            reopened.importFiles ({ c.added.getFullPathName() }, true);
            const auto* listed = trackWithFile (reopened, c.listedBass);
            ASSERT_NE (listed, nullptr);

            EXPECT_EQ (shown (keptPaths (reopened)),
                       shown (c.pianoStaysKept ? juce::StringArray (pianoFile.getFullPathName()) : juce::StringArray()));
            EXPECT_TRUE (reopened.getKeptProjectPart().cues.empty());

            reopened.removeTracks ({ listed->id });
            Session back;
            open (juce::JSON::parse (writeProjectFile (reopened, {}, true)), back);
            const auto* bass = trackWithFile (back, c.listedBass);
            ASSERT_NE (bass, nullptr);   // its folder brings it in again, as a take the project did not hold
            EXPECT_NE (bass->source, AssignmentSource::locked);
            EXPECT_EQ (bass->stemId, "stem-Bass");
        }

        // Taken back and changed: the list's assignment and cue name are saved, once each.
        {
            Session reopened;
            openWithCue2Unreadable (reopened);
            reopened.importFiles ({ c.added.getFullPathName() }, true);
            const auto* listed = trackWithFile (reopened, c.listedBass);
            ASSERT_NE (listed, nullptr);
            reopened.assignTracks ({ listed->id }, "stem-Drums", true);
            ASSERT_TRUE (reopened.renameCue (listed->cueId, "Chase"));

            const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
            EXPECT_EQ (written["tracks"].getArray()->size(), 5);
            EXPECT_EQ (written["cues"].getArray()->size(), 2);

            Session back;
            EXPECT_TRUE (open (written, back).isEmpty());
            const auto* bass = trackWithFile (back, c.listedBass);
            ASSERT_NE (bass, nullptr);
            EXPECT_EQ (bass->stemId, "stem-Drums");
            EXPECT_EQ (bass->source, AssignmentSource::locked);
            EXPECT_EQ (back.findCue (bass->cueId)->name, "Chase");
        }
    }

    // Nothing of the kept part is reached by another folder's import.
    Session reopened;
    openWithCue2Unreadable (reopened);
    reopened.importFiles ({ cue1.getFullPathName() }, true);
    EXPECT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u);
    EXPECT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);
}

// A kept cue goes back to its place among the others, so the project reopens in the order it
// was saved in.
TEST_F (ProjectFileSession, AKeptCueIsSavedInItsPlace)
{
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    Session reopened;
    openWhileUnreadable (saved.project, reopened, cue1, 0);
    ASSERT_EQ (reopened.getCues().size(), 1u);

    const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
    juce::StringArray folders, cueFolders;

    for (const auto& folder : *written["importedFolders"].getArray())
        folders.add (folder.toString());

    for (const auto& cue : *written["cues"].getArray())
        cueFolders.add (cue["folder"].toString());

    const juce::StringArray inSavedOrder (cue1.getFullPathName(), cue2.getFullPathName());
    EXPECT_EQ (shown (folders), shown (inSavedOrder));
    EXPECT_EQ (shown (cueFolders), shown (inSavedOrder));

    Session back;
    open (written, back);
    ASSERT_EQ (back.getCues().size(), 2u);
    EXPECT_EQ (shown (back.getCues()[0].folder), shown (cue1));
    EXPECT_EQ (shown (back.getCues()[1].folder), shown (cue2));
}

namespace
{
    // Copies of one short take, so that a project at the limit is quick to lay out.
    void writeTakes (const juce::File& folder, const juce::String& prefix, int count)
    {
        const auto first = folder.getChildFile (prefix + "-0001.wav");
        test::writeShortWav (first, 48000.0, 1, 16);

        for (int i = 2; i <= count; ++i)
            ASSERT_TRUE (first.copyFileTo (folder.getChildFile (prefix + "-" + juce::String (i).paddedLeft ('0', 4) + ".wav")));
    }

    juce::StringArray cueFoldersOf (const Session& session)
    {
        juce::StringArray folders;

        for (const auto& cue : session.getCues())
            folders.add (cue.folder.getFullPathName());

        return folders;
    }
}

// A project at the track limit whose folder could not be read: the import that would pass the
// limit stops where the takes kept aside begin, and says so; the save writes what an open reads;
// the kept takes come back whatever the room, as they only change places; and an open leaves
// the list room for what it keeps, though its folders hold more takes than it saved.
TEST_F (ProjectFileSession, WhatIsKeptCountsTowardTheLimitOfEveryImportSaveAndOpen)
{
    const auto film = temp.file ("Film");
    const auto big = film.getChildFile ("Big"), locked = film.getChildFile ("Locked"), later = film.getChildFile ("Later");
    writeTakes (big, "take", 2040);
    writeTakes (locked, "horn", 8);
    writeTakes (later, "extra", 8);

    Session full;
    full.setPreset (makeProjectPreset());
    full.importFiles ({ big.getFullPathName(), locked.getFullPathName() }, true);
    ASSERT_EQ ((int) full.getTracks().size(), Session::maxTracks);
    const auto horn = locked.getChildFile ("horn-0001.wav");
    full.assignTracks ({ trackWithFile (full, horn)->id }, "stem-Keys", true);
    const auto saved = readProjectFile (writeProjectFile (full, {}, true));
    ASSERT_TRUE (saved.ok);

    Session reopened;
    openWhileUnreadable (saved.project, reopened, locked, 0);
    ASSERT_EQ (reopened.getTracks().size(), 2040u);
    ASSERT_EQ (reopened.getKeptProjectPart().tracks.size(), 8u);

    const auto past = reopened.importFiles ({ later.getFullPathName() }, true);
    EXPECT_EQ (past.imported, 0);
    EXPECT_EQ (reopened.getTracks().size(), 2040u);
    EXPECT_EQ (shown (past.problems), ("Stopped at the limit of 2048 tracks: the list holds 2040 and the project keeps 8 "
                                      "more aside, in a folder that could not be read when it was opened: "
                                      + locked.getFullPathName() + ". 8 takes were "
                                      "left out: Later/extra-0001.wav, Later/extra-0002.wav, Later/extra-0003.wav, "
                                      "Later/extra-0004.wav, Later/extra-0005.wav, Later/extra-0006.wav, "
                                      "Later/extra-0007.wav, Later/extra-0008.wav." + letGoOfKept).toStdString());

    const auto projectFile = temp.file ("Full.vlpr");
    juce::String error;
    ASSERT_TRUE (saveProjectFile (reopened, {}, projectFile, error)) << error;
    const auto loaded = loadProjectFile (projectFile);
    ASSERT_TRUE (loaded.ok) << loaded.validation.toText();
    EXPECT_EQ ((int) loaded.project.tracks.size(), Session::maxTracks);

    // Once the folder can be read, its takes come back into the full list, the lock with them.
    {
        Session back;
        juce::StringArray missing;
        back.applyProject (loaded.project, missing);
        EXPECT_EQ ((int) back.getTracks().size(), Session::maxTracks);
        ASSERT_NE (trackWithFile (back, horn), nullptr);
        EXPECT_EQ (trackWithFile (back, horn)->source, AssignmentSource::locked);
    }

    const auto takenBack = reopened.importFiles ({ locked.getFullPathName() }, true);
    EXPECT_EQ (takenBack.imported, 8) << shown (takenBack.problems);
    EXPECT_EQ ((int) reopened.getTracks().size(), Session::maxTracks);
    EXPECT_TRUE (reopened.getKeptProjectPart().isEmpty());
    ASSERT_NE (trackWithFile (reopened, horn), nullptr);
    EXPECT_EQ (trackWithFile (reopened, horn)->source, AssignmentSource::locked);

    // Big holds 8 takes more than the project saved: the open lists only what leaves room for
    // the takes it keeps aside, and its save opens again.
    writeTakes (big, "zz-new", 8);
    Session again;
    openWhileUnreadable (loaded.project, again, locked, 0);
    EXPECT_EQ (again.getTracks().size(), 2040u);
    EXPECT_EQ (again.getKeptProjectPart().tracks.size(), 8u);
    ASSERT_TRUE (saveProjectFile (again, {}, projectFile, error)) << error;
    EXPECT_TRUE (loadProjectFile (projectFile).ok);
}

// A save never writes a document an open would refuse: past any limit, with what is kept aside
// counted, it refuses with a sentence and leaves the file as it was. An import meets those
// limits first and says why it stopped.
TEST_F (ProjectFileSession, ASaveNeverWritesWhatAnOpenWouldRefuse)
{
    const auto target = temp.file ("Kept.vlpr");
    ASSERT_TRUE (target.replaceWithText ("the project as it was"));
    const auto newCue = temp.file ("Later/Cue9");
    test::writeShortWav (newCue.getChildFile ("cello.wav"));

    const auto keptTakes = [] (int count)
    {
        KeptProjectPart kept;

        for (int i = 0; i < count; ++i)
        {
            KeptProjectPart::KeptTake take;
            take.saved.path = "/gone/Locked/take-" + juce::String (i) + ".wav";
            take.why = "permission denied";
            kept.tracks.push_back (take);
        }

        return kept;
    };

    const auto keptCues = [] (int count)
    {
        KeptProjectPart kept;

        for (int i = 0; i < count; ++i)
        {
            KeptProjectPart::KeptCue cue;
            cue.saved.folder = "/gone/Cue-" + juce::String (i);
            cue.saved.name = "Cue " + juce::String (i);
            cue.why = "permission denied";
            kept.cues.push_back (cue);
        }

        return kept;
    };

    const auto keptFolders = [] (int count)
    {
        KeptProjectPart kept;

        for (int i = 0; i < count; ++i)
            kept.folders.push_back ({ "/gone/Folder-" + juce::String (i), "permission denied" });

        return kept;
    };

    const auto keep = [] (const char* rest)
    {
        return juce::String (", but a project may name at most 2048, or it would not open again. Remove ") + rest
             + " from the list, or let go of what is kept aside: choose Let go of kept takes in the Menu.";
    };

    // The first ten kept folders are named.
    const auto firstTen = [] (const char* prefix)
    {
        juce::StringArray names;

        for (int i = 0; i < 10; ++i)
            names.add ("/gone/" + juce::String (prefix) + juce::String (i));

        return names.joinIntoString (", ") + " and 2036 more";
    };

    // The fixture's list: 5 takes in 2 cues.
    const struct
    {
        const char* label;
        KeptProjectPart kept;
        juce::String importStops;
        juce::String saveRefusal;
    } cases[] = {
        { "takes", keptTakes (2044), {},
          "With the 2044 takes it keeps aside, in a folder that could not be read when it was opened, the project would "
          "name 2049 tracks" + keep ("1 track") },
        { "cues", keptCues (2047), {},
          "With the 2047 cues it keeps aside, in 2047 folders that could not be read when it was opened, the project "
          "would name 2049 cues" + keep ("1 cue") },
        { "folders", keptFolders (2047), {},
          "With the 2047 folders it keeps aside that could not be read when it was opened, the project would name 2049 "
          "folders" + keep ("1 folder") },
        { "cues at the limit", keptCues (2046),
          "Stopped at the limit of 2048 cues: the list holds 2 and the project keeps 2046 more aside, in 2046 folders "
          "that could not be read when it was opened: " + firstTen ("Cue-") + ". 1 take was left out: Cue9/cello.wav."
          + letGoOfKept, {} },
        { "folders at the limit", keptFolders (2046),
          "Stopped at the limit of 2048 folders a project can name: the list's cues take 2 and the project keeps 2046 "
          "more aside that could not be read when it was opened: " + firstTen ("Folder-") + ". 1 take was left out: "
          "Cue9/cello.wav." + letGoOfKept, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Session s;
        s.setPreset (makeProjectPreset());
        s.importFiles ({ temp.folder.getChildFile ("Album").getFullPathName() }, true);
        ASSERT_EQ (s.getTracks().size(), 5u);
        s.keepProjectPart (c.kept);

        if (c.importStops.isNotEmpty())
        {
            const auto result = s.importFiles ({ newCue.getFullPathName() }, true);
            EXPECT_EQ (result.imported, 0);
            EXPECT_EQ (shown (result.problems), c.importStops.toStdString());
        }

        juce::String error;
        EXPECT_EQ (saveProjectFile (s, {}, target, error), c.saveRefusal.isEmpty()) << error;
        EXPECT_EQ (error, c.saveRefusal);

        if (c.saveRefusal.isNotEmpty())
        {
            EXPECT_EQ (target.loadFileAsString(), "the project as it was");
            EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
        }
        else
        {
            EXPECT_TRUE (loadProjectFile (target).ok);
            ASSERT_TRUE (target.replaceWithText ("the project as it was"));
        }
    }
}

// What the list takes back of what the project kept aside comes back as the project saved it,
// as the open would have given it once the folder could be read: the cue's name, switch, trim,
// mix members and output place, each take's lock or hand unassignment, by any spelling. What
// was not reached stays kept as saved, and a save and an open give it all back the same.
TEST_F (ProjectFileSession, WhatTheListTakesBackComesBackAsSaved)
{
    const auto c2 = cueIdForFolder (cue2);
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    session.assignTracks ({ trackId ("piano.wav") }, {}, false);
    ASSERT_TRUE (session.renameCue (c2, "Low End ALT"));
    session.setCueIncluded (c2, false);
    session.setCueTrimStart (c2, 1.5);
    session.setSubmixOverride (c2, session.getPreset().schema.submixes[0], "stem-Keys", true);
    const auto savedCue = *session.findCue (c2);
    ASSERT_TRUE (savedCue.relativeFolder.isNotEmpty());
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    const auto linkToAlbum = temp.file ("Album link");
    ASSERT_TRUE (album.createSymbolicLink (linkToAlbum, true));
    const auto linkedCue2 = linkToAlbum.getChildFile ("Cue2");

    const auto expectCueAsSaved = [&] (const Session& s, const juce::File& folder)
    {
        const auto* cue = s.findCue (cueIdForFolder (folder));
        ASSERT_NE (cue, nullptr) << shown (folder);
        EXPECT_EQ (cue->name, "Low End ALT");
        EXPECT_FALSE (cue->included);
        EXPECT_EQ (cue->trimStartSeconds, 1.5);
        EXPECT_EQ (cue->submixOverrides, savedCue.submixOverrides);
        EXPECT_EQ (cue->relativeFolder, savedCue.relativeFolder);
    };

    // Bass locked to Keys, piano unassigned by hand, wherever each is now.
    const auto expectTakeAsSaved = [&] (const Session& s, const juce::File& file)
    {
        const auto* track = trackWithFile (s, file);
        ASSERT_NE (track, nullptr) << shown (file);

        if (file.getFileName() == "bass.wav")
        {
            EXPECT_EQ (track->stemId, "stem-Keys");
            EXPECT_EQ (track->source, AssignmentSource::locked);
        }
        else
        {
            EXPECT_TRUE (track->stemId.isEmpty());
            EXPECT_TRUE (track->unassignedByUser);
        }
    };

    const struct
    {
        const char* label;
        juce::File added, listedCue;
        const char* keptStill;   // the take the import did not reach, or nothing
    } cases[] = {
        { "the folder again", cue2, cue2, nullptr },
        { "the folder through a link to its parent", linkedCue2, linkedCue2, nullptr },
        { "the parent folder", album, cue2, nullptr },
        { "bass alone", cue2.getChildFile ("bass.wav"), cue2, "piano.wav" },
        { "piano alone", cue2.getChildFile ("piano.wav"), cue2, "bass.wav" },
        { "piano alone through the link", linkedCue2.getChildFile ("piano.wav"), linkedCue2, "bass.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Session reopened;
        openWhileUnreadable (saved.project, reopened, cue2, 0);
        ASSERT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);

        reopened.importFiles ({ c.added.getFullPathName() }, true);
        expectCueAsSaved (reopened, c.listedCue);
        EXPECT_TRUE (reopened.getKeptProjectPart().cues.empty());

        for (const auto* name : { "bass.wav", "piano.wav" })
        {
            if (c.keptStill != nullptr && juce::String (name) == c.keptStill)
                EXPECT_EQ (trackWithFile (reopened, c.listedCue.getChildFile (name)), nullptr);
            else
                expectTakeAsSaved (reopened, c.listedCue.getChildFile (name));
        }

        const auto& keptTakes = reopened.getKeptProjectPart().tracks;
        ASSERT_EQ (keptTakes.size(), c.keptStill != nullptr ? 1u : 0u);

        if (c.keptStill != nullptr)
        {
            EXPECT_EQ (keptTakes[0].saved.path, cue2.getChildFile (c.keptStill).getFullPathName());
        }

        // Saved and opened once the folder can be read: all of it as saved, once.
        const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
        EXPECT_EQ (written["cues"].getArray()->size(), 2);
        EXPECT_EQ (written["tracks"].getArray()->size(), 5);
        Session back;
        EXPECT_TRUE (open (written, back).isEmpty());
        ASSERT_EQ (back.getCues().size(), 2u);
        expectCueAsSaved (back, c.listedCue);
        expectTakeAsSaved (back, c.listedCue.getChildFile ("bass.wav"));
        expectTakeAsSaved (back, c.listedCue.getChildFile ("piano.wav"));
    }

    // Bass taken back alone, then removed: the cue stays with the piano the project still keeps,
    // as saved, and bass comes back later only as any take removed from a listed folder does.
    Session reopened;
    openWhileUnreadable (saved.project, reopened, cue2, 0);
    reopened.importFiles ({ cue2.getChildFile ("bass.wav").getFullPathName() }, true);
    reopened.removeTracks ({ trackWithFile (reopened, cue2.getChildFile ("bass.wav"))->id });
    ASSERT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);
    EXPECT_EQ (reopened.getKeptProjectPart().cues[0].saved.name, "Low End ALT");
    EXPECT_EQ (shown (cueFoldersOf (reopened)), shown (juce::StringArray (cue1.getFullPathName())));

    const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
    EXPECT_EQ (written["cues"].getArray()->size(), 2);
    Session back;
    open (written, back);
    expectCueAsSaved (back, cue2);
    expectTakeAsSaved (back, cue2.getChildFile ("piano.wav"));
    const auto* bass = trackWithFile (back, cue2.getChildFile ("bass.wav"));
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->stemId, "stem-Bass");
    EXPECT_EQ (bass->source, AssignmentSource::automatic);
}

// A kept cue goes back after the nearest cue saved before it that the list still holds, or else
// before the nearest saved after it: the project reopens in the order it was saved in, whatever
// left the list around it.
TEST_F (ProjectFileSession, AKeptCueGoesBackBesideTheCuesSavedAroundIt)
{
    const auto cue3 = album.getChildFile ("Cue3");
    test::writeShortWav (cue3.getChildFile ("cello.wav"));
    session.importFiles ({ cue3.getFullPathName() }, true);
    ASSERT_EQ (shown (cueFoldersOf (session)),
               shown (juce::StringArray (cue1.getFullPathName(), cue2.getFullPathName(), cue3.getFullPathName())));
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    const auto cue0 = temp.file ("Later/Cue0");
    test::writeShortWav (cue0.getChildFile ("harp.wav"));
    const auto movedCue1 = temp.file ("Moved Cue1");

    const auto removeCue = [] (Session& s, const juce::File& folder)
    {
        juce::StringArray ids;

        for (const auto& track : s.getTracks())
            if (track.file.getParentDirectory() == folder)
                ids.add (track.id);

        s.removeTracks (ids);
    };

    const auto c1 = cue1.getFullPathName(), c2 = cue2.getFullPathName(), c3 = cue3.getFullPathName(),
               c0 = cue0.getFullPathName();

    const struct
    {
        const char* label;
        std::function<void (Session&)> change;
        bool moveCue1Away;
        juce::StringArray listed;   // the list's cues after the change
        juce::StringArray order;    // those a save writes, and the next open lists
    } cases[] = {
        { "the first cue removed", [&] (Session& s) { removeCue (s, cue1); }, false, { c3 }, { c2, c3 } },
        { "the last cue removed", [&] (Session& s) { removeCue (s, cue3); }, false, { c1 }, { c1, c2 } },
        // Away at the open, it is kept too, in its place, and listed once it is back.
        { "the first cue's folder moved away before the open", [] (Session&) {}, true, { c3 }, { c1, c2, c3 } },
        { "the first and last removed, a cue added", [&] (Session& s) { removeCue (s, cue1); removeCue (s, cue3);
                                                                         s.importFiles ({ c0 }, true); },
          false, { c0 }, { c2, c0 } },
        // Taken back, it is listed where the open would have listed it, not after the others.
        { "the kept cue's folder added again", [&] (Session& s) { s.importFiles ({ c2 }, true); }, false,
          { c1, c2, c3 }, { c1, c2, c3 } },
        { "a take of it added alone, the first removed", [&] (Session& s) { removeCue (s, cue1);
                                                                             s.importFiles ({ cue2.getChildFile ("bass.wav").getFullPathName() }, true); },
          false, { c2, c3 }, { c2, c3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        if (c.moveCue1Away)
        {
            ASSERT_TRUE (cue1.moveFileTo (movedCue1));
        }

        Session reopened;
        openWhileUnreadable (saved.project, reopened, cue2, 0);
        c.change (reopened);
        EXPECT_EQ (shown (cueFoldersOf (reopened)), shown (c.listed));
        const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));

        juce::StringArray folders;

        for (const auto& folder : *written["importedFolders"].getArray())
            folders.add (folder.toString());

        EXPECT_EQ (shown (folders), shown (c.order));

        if (c.moveCue1Away)
        {
            ASSERT_TRUE (movedCue1.moveFileTo (cue1));
        }

        Session back;
        open (written, back);
        EXPECT_EQ (shown (cueFoldersOf (back)), shown (c.order));
    }
}

// Odd entries a hand (or a later version) left in a project file are read for a kept cue as for
// a listed one: one folder is one cue, its entries laid on in turn; a name a cue may not take
// leaves the one it had (the folder's); a take saved twice is one take.
TEST_F (ProjectFileSession, KeptEntriesAreReadAsListedOnesAre)
{
    const auto base = document();
    const auto cueEntry = [] (const juce::File& folder, const juce::String& name)
    {
        auto* object = new juce::DynamicObject();
        juce::var value (object);
        object->setProperty ("folder", folder.getFullPathName());
        object->setProperty ("name", name);
        return value;
    };

    const struct
    {
        const char* label;
        juce::StringArray names;   // Cue2's entries, in order
        const char* name;
    } cases[] = {
        { "named twice", { "Chase", "Chase ALT" }, "Chase ALT" },
        { "then a name with a line break", { "Chase", "Night\nDrive" }, "Chase" },
        { "only a name with a line break", { "Night\nDrive" }, "Cue2" },
        { "only a path for a name", { "../Chase" }, "Cue2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::Array<juce::var> cues { cueEntry (cue1, "Cue1") };

        for (const auto& name : c.names)
            cues.add (cueEntry (cue2, name));

        auto tracks = *base["tracks"].getArray();
        tracks.add (trackEntry (cue2.getChildFile ("bass.wav").getFullPathName(), "stem-Keys", "locked", true));

        const auto doc = juce::JSON::parse (juce::JSON::toString (base));
        root (doc).setProperty ("cues", cues);
        root (doc).setProperty ("tracks", tracks);

        Session listed;
        open (doc, listed);
        ASSERT_EQ (listed.getCues().size(), 2u);
        EXPECT_EQ (listed.findCue (cueIdForFolder (cue2))->name, c.name);

        const auto loaded = readProjectFile (juce::JSON::toString (doc));
        ASSERT_TRUE (loaded.ok);
        Session reopened;
        openWhileUnreadable (loaded.project, reopened, cue2, 0);
        const auto& kept = reopened.getKeptProjectPart();
        ASSERT_EQ (kept.cues.size(), 1u);
        EXPECT_EQ (kept.cues[0].saved.name, c.name);
        EXPECT_EQ (kept.tracks.size(), 2u);

        const auto items = keptAsideItems (kept, reopened.getCues());
        ASSERT_EQ (items.size(), 1u);
        EXPECT_EQ (keptAsideCountText (items), "1 cue");
        EXPECT_EQ (items[0].takeCount, 2);
        EXPECT_FALSE (keptAsideSentence (items[0]).containsAnyOf ("\r\n"));

        const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
        EXPECT_EQ (written["cues"].getArray()->size(), 2);
        EXPECT_EQ (written["tracks"].getArray()->size(), 5);
    }
}

//==============================================================================
TEST (ProjectFile, RefusalsGiveOneSentenceAndNothingElse)
{
    Session empty;
    const auto base = writeProjectFile (empty, {}, true);

    const auto mutated = [&base] (const std::function<void (juce::DynamicObject&)>& change)
    {
        auto doc = juce::JSON::parse (base);
        change (*doc.getDynamicObject());
        return juce::JSON::toString (doc);
    };

    const auto set = [&mutated] (const char* key, const juce::var& value)
    {
        return mutated ([key, value] (juce::DynamicObject& r) { test::put (r, key, value); });
    };

    const auto entries = [&set] (const char* key, int count)
    {
        auto* object = new juce::DynamicObject();
        juce::var entry (object);
        object->setProperty ("path", "/nowhere/take.wav");
        object->setProperty ("folder", "/nowhere");
        return set (key, arrayOf (count, juce::String (key) == "importedFolders" ? juce::var ("/nowhere") : entry));
    };

    struct Case
    {
        const char* name;
        juce::String text;
        juce::String expectedError;   // empty: the project opens
    };

    const Case cases[] = {
        { "no JSON",                 "{ \"format\": ",                                          notAProject },
        { "empty text",              "",                                                        notAProject },
        { "a JSON array",            "[ { \"format\": \"velvane.project\" } ]",                  notAProject },
        { "format in other case",    set ("format", "Velvane.Project"),                         notAProject },
        { "no format",               mutated ([] (auto& r) { r.removeProperty ("format"); }),    notAProject },
        { "no version",              mutated ([] (auto& r) { r.removeProperty ("schemaVersion"); }), noVersion },
        { "version 0",               set ("schemaVersion", 0),                                  noVersion },
        { "version 0.5",             set ("schemaVersion", 0.5),                                noVersion },
        { "version -1e10",           set ("schemaVersion", -1.0e10),                            noVersion },
        { "version as a word",       set ("schemaVersion", "one"),                              noVersion },
        { "version true",            set ("schemaVersion", true),                               noVersion },
        { "version 2",               set ("schemaVersion", 2),                                  newerVersion },
        { "version 1e10",            set ("schemaVersion", 1.0e10),                             newerVersion },
        { "version 1e300",           set ("schemaVersion", 1.0e300),                            newerVersion },
        { "version 2^32 + 1",        set ("schemaVersion", (juce::int64) 4294967297LL),         newerVersion },
        { "version as the text 1",   set ("schemaVersion", "1"),                                {} },
        { "no preset",               mutated ([] (auto& r) { r.removeProperty ("preset"); }),    "That project has no preset in it." },
        { "preset not an object",    set ("preset", "builtin-empty"),                           "That project has no preset in it." },
        { "newer preset",
          mutated ([] (auto& r) { test::put (test::objectAt (juce::var (&r), { "preset", "korvid" }), "schemaVersion", 4); }),
          "This preset was written by a newer version of Velvane (schema version 4, this build understands up to 3)." },
        { "unreadable preset value",
          mutated ([] (auto& r) { test::put (test::objectAt (juce::var (&r), { "preset", "preset", "export" }), "masterSampleRate", "48000"); }),
          "preset.export.masterSampleRate must be a number." },
        { "2048 folders",            entries ("importedFolders", 2048),                         {} },
        { "2049 folders",            entries ("importedFolders", 2049),                         "That project names more folders than Velvane will open." },
        { "2048 cues",               entries ("cues", 2048),                                    {} },
        { "2049 cues",               entries ("cues", 2049),                                    "That project names more cues than Velvane will open." },
        { "2048 tracks",             entries ("tracks", 2048),                                  {} },
        { "2049 tracks",             entries ("tracks", 2049),                                  "That project names more tracks than Velvane will open." },
    };

    for (const auto& c : cases)
    {
        const auto result = readProjectFile (c.text);

        if (c.expectedError.isEmpty())
        {
            EXPECT_TRUE (result.ok) << c.name << ": " << result.validation.toText();
            continue;
        }

        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (shown (result.validation.errors), c.expectedError.toStdString()) << c.name;
        EXPECT_TRUE (result.project.tracks.empty() && result.project.cues.empty()) << c.name;
    }

    EXPECT_EQ (readProjectFile (entries ("tracks", 2048)).project.tracks.size(), 2048u);
}

TEST (ProjectFile, LoaderChecksPresenceAndSizeBeforeReading)
{
    UniqueFolder temp;

    const auto missing = temp.file ("gone.vlpr");
    EXPECT_EQ (shown (loadProjectFile (missing).validation.errors),
               "There is no file at " + shown (missing) + ".");
    EXPECT_EQ (shown (loadProjectFile (temp.file ("gone\nold.vlpr")).validation.errors),
               "There is no file at " + shown (temp.folder) + "/gone\\x0Aold.vlpr.");

    // Another user's, say; named on one line too.
    const auto unreadable = temp.file ("Film\nold.vlpr");
    ASSERT_TRUE (unreadable.replaceWithText ("{}"));
    {
        const test::FolderPermissionsForRoot permissions;
        ASSERT_EQ (::chmod (unreadable.getFullPathName().toRawUTF8(), 0), 0);
        EXPECT_EQ (shown (loadProjectFile (unreadable).validation.errors),
                   "The project file " + shown (temp.folder) + "/Film\\x0Aold.vlpr could not be read: permission denied.");
    }

    // A file that is no project is named too, on one line.
    const auto atLimit = temp.file ("limit\n.vlpr");
    test::makeSparseFile (atLimit, maxProjectFileBytes);
    EXPECT_EQ (shown (loadProjectFile (atLimit).validation.errors),
               "The file " + shown (temp.folder) + "/limit\\x0A.vlpr is not a Velvane project.");

    const auto over = temp.file ("over.vlpr");
    test::makeSparseFile (over, maxProjectFileBytes + 1);
    EXPECT_EQ (shown (loadProjectFile (over).validation.errors),
               "The project file " + shown (over) + " is far larger than any project should be.");

    // A disk that breaks a read off: what it gave is no document to judge. Reading this
    // process's memory from its first address fails at once with an input/output error.
    const juce::File brokenOff ("/proc/self/mem");
    ASSERT_TRUE (brokenOff.existsAsFile());
    EXPECT_EQ (shown (loadProjectFile (brokenOff).validation.errors),
               "The project file /proc/self/mem could not be read: input/output error.");
}

// Refusals that find what is wrong inside the document name the file they read, as those of
// a file that cannot be read do; without a file they say "That project".
TEST (ProjectFile, RefusalsNameTheFileTheyRead)
{
    const juce::File file ("/Music/Film\nScore.vlpr");
    const auto named = [&file] (const juce::String& text) { return shown (readProjectFile (text, false, file).validation.errors); };
    const juce::String subject = "The project file /Music/Film\\x0AScore.vlpr";   // on one line

    auto root = juce::JSON::parse (R"({"format": "velvane.project"})");
    EXPECT_EQ (named (juce::JSON::toString (root)), subject + " does not say which version it is.");

    root.getDynamicObject()->setProperty ("schemaVersion", 2);
    EXPECT_EQ (named (juce::JSON::toString (root)), subject + " was saved by a newer version of Velvane. Update to open it.");

    root.getDynamicObject()->setProperty ("schemaVersion", 1);
    EXPECT_EQ (named (juce::JSON::toString (root)), subject + " has no preset in it.");
}

TEST (ProjectFile, APresetStillBeingEditedOpensWithItsFindingsAsWarnings)
{
    // An unnamed stem, a duplicate short code and an empty rule: refused by the preset
    // library, yet what a project is saved with in the middle of an edit.
    auto preset = makeProjectPreset();
    preset.schema.stems[1].displayName = {};
    preset.schema.stems[2].shortCode = "STR";
    preset.schema.stems[3].rules.emplace_back (" ");
    const auto findings = validatePreset (preset);
    ASSERT_FALSE (findings.isValid());

    Session session;
    session.setPreset (preset);
    const auto result = readProjectFile (writeProjectFile (session, {}, true));

    ASSERT_TRUE (result.ok) << result.validation.toText();

    for (const auto& sentence : findings.errors)
        EXPECT_TRUE (result.validation.warnings.contains (sentence)) << sentence;

    EXPECT_TRUE (result.validation.warnings.contains ("That project has nothing in it."));
    EXPECT_TRUE (presetsFullyEqual (result.project.preset, preset));

    // The same reading as the preset reader, value for value, for a valid and a broken preset.
    auto rich = test::makeRichPreset();

    for (auto broken : { false, true })
    {
        if (broken)
            rich.schema.stems[0].displayName = " ";

        Preset read;
        ValidationResult richFindings;
        ASSERT_TRUE (readProjectPreset (juce::JSON::parse (presetToJson (rich)), read, richFindings)) << broken;
        EXPECT_TRUE (richFindings.errors.isEmpty());
        EXPECT_TRUE (presetsFullyEqual (read, broken ? rich : parsePresetJson (presetToJson (rich)).preset)) << broken;
        const auto expected = validatePreset (rich);
        EXPECT_EQ (expected.isValid(), ! broken);

        for (const auto& sentence : expected.errors)
            EXPECT_TRUE (richFindings.warnings.contains (sentence)) << sentence;
    }
}

TEST (ProjectFile, EntriesAreReadLeniently)
{
    UniqueFolder temp;
    Session empty;
    auto doc = juce::JSON::parse (writeProjectFile (empty, "relative/out", true));
    auto& r = *doc.getDynamicObject();

    test::put (r, "recurseSubfolders", "no");
    test::put (r, "importedFolders", juce::JSON::parse ("[\"" + temp.folder.getFullPathName()
                                                       + "\", \".\", \"/does/not/exist\", \"/does/not/exist\", \"\"]"));
    test::put (r, "cues", juce::JSON::parse (R"([
        { "folder": "/a", "trimStartSeconds": -3, "included": false },
        "not an object",
        { "trimStartSeconds": "2.5", "included": "yes", "submixOverrides": { "m1": "s1\n\n  \n s2", "m2": 7 } }
    ])"));
    test::put (r, "tracks", juce::JSON::parse (R"([
        { "stemId": "s1", "source": "manual" },
        5,
        { "path": "/a/take.wav", "stemId": 7, "source": "bogus", "locked": "true" },
        { "path": "/a/other.wav", "source": " Manual ", "locked": true }
    ])"));

    const auto result = readProjectFile (juce::JSON::toString (doc));
    ASSERT_TRUE (result.ok) << result.validation.toText();
    EXPECT_FALSE (result.validation.warnings.contains ("That project has nothing in it."));

    const auto& project = result.project;
    EXPECT_EQ (shown (project.outputFolder), "");   // a relative path names no folder
    EXPECT_TRUE (project.recurseSubfolders);
    EXPECT_EQ (shown (project.importedFolders), shown (temp.folder));
    EXPECT_EQ (shown (result.missingFolders), ". | /does/not/exist");

    ASSERT_EQ (project.cues.size(), 3u);
    EXPECT_EQ (project.cues[0].folder, "/a");
    EXPECT_EQ (project.cues[0].trimStartSeconds, 0.0);
    EXPECT_FALSE (project.cues[0].included);
    EXPECT_TRUE (project.cues[1].included);
    EXPECT_TRUE (project.cues[1].folder.isEmpty());
    EXPECT_EQ (project.cues[2].trimStartSeconds, 2.5);
    EXPECT_TRUE (project.cues[2].included);
    EXPECT_EQ (shown (project.cues[2].submixOverrides.at ("m1")), "s1 |  s2");
    EXPECT_EQ (shown (project.cues[2].submixOverrides.at ("m2")), "7");
    EXPECT_FALSE (project.cues[2].relativeFolder.has_value());

    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].path, "/a/take.wav");
    EXPECT_EQ (project.tracks[0].stemId, "7");
    EXPECT_EQ (project.tracks[0].source, AssignmentSource::none);
    EXPECT_FALSE (project.tracks[0].locked);
    EXPECT_EQ (project.tracks[1].source, AssignmentSource::manual);
    EXPECT_TRUE (project.tracks[1].locked);
}

// Each readable take is saved with what tells its recording from another of its name, as its
// probe found it; a take that could not be read is saved without. The reader takes the fields
// whole or not at all, so a hand-edited or older entry never passes for another recording.
TEST_F (ProjectFileSession, ATakeIsSavedWithWhatTellsItApartAndReadWholeOrNotAtAll)
{
    test::writeTextFile (cue1.getChildFile ("broken.wav"), "not audio");
    session.importFiles ({ cue1.getFullPathName() }, false);

    const auto doc = document();
    const juce::StringArray fields { "fileBytes", "lengthInFrames", "sampleRate", "channels", "modifiedUtcMs" };

    for (const auto& entry : *doc["tracks"].getArray())
    {
        const juce::File take (entry["path"].toString());
        const auto* object = entry.getDynamicObject();

        if (take.getFileName() == "broken.wav")
        {
            for (const auto& field : fields)
                EXPECT_FALSE (object->hasProperty (field)) << field;

            continue;
        }

        const auto* track = trackWithFile (session, take);
        ASSERT_NE (track, nullptr) << shown (take);
        EXPECT_EQ ((juce::int64) entry["fileBytes"], take.getSize());
        EXPECT_EQ ((juce::int64) entry["lengthInFrames"], track->info.lengthInSamples);
        EXPECT_EQ ((double) entry["sampleRate"], track->info.sampleRate);
        EXPECT_EQ ((int) entry["channels"], track->info.numChannels);
        EXPECT_EQ ((juce::int64) entry["modifiedUtcMs"], take.getLastModificationTime().toMilliseconds());
    }

    const auto loaded = readProjectFile (juce::JSON::toString (doc));
    ASSERT_TRUE (loaded.ok);

    for (const auto& saved : loaded.project.tracks)
    {
        const auto* track = trackWithFile (session, juce::File (saved.path));
        ASSERT_NE (track, nullptr) << saved.path;
        EXPECT_EQ (saved.identity.isComplete(), track->error.isEmpty()) << saved.path;
        EXPECT_TRUE (saved.identity.isComplete() == isSameRecording (saved.identity, identityOf (*track))) << saved.path;
    }

    const juce::String whole (R"("fileBytes": 38444, "lengthInFrames": 9600, "sampleRate": 48000.0, "channels": 2)");
    const struct
    {
        const char* label;
        juce::String fields;
        bool complete;
    } cases[] = {
        { "whole", whole + R"(, "modifiedUtcMs": 1767225600000)", true },
        { "a rate written as a whole number", R"("fileBytes": 38444, "lengthInFrames": 9600, "sampleRate": 48000, )"
                                               R"("channels": 2, "modifiedUtcMs": 1767225600000)", true },
        { "written before: none of them", "\"locked\": false", false },
        { "the time missing", whole, false },
        { "the time as text", whole + R"(, "modifiedUtcMs": "1767225600000")", false },
        { "a fraction of a frame", R"("fileBytes": 38444, "lengthInFrames": 9600.5, "sampleRate": 48000.0, )"
                                   R"("channels": 2, "modifiedUtcMs": 1767225600000)", false },
        { "no channels", R"("fileBytes": 38444, "lengthInFrames": 9600, "sampleRate": 48000.0, "channels": 0, )"
                         R"("modifiedUtcMs": 1767225600000)", false },
        { "more channels than a number holds", R"("fileBytes": 38444, "lengthInFrames": 9600, "sampleRate": 48000.0, )"
                                               R"("channels": 4294967298, "modifiedUtcMs": 1767225600000)", false },
        { "a negative count of channels that wraps to two", R"("fileBytes": 38444, "lengthInFrames": 9600, )"
                                                              R"("sampleRate": 48000.0, "channels": -4294967294, )"
                                                              R"("modifiedUtcMs": 1767225600000)", false },
        { "a negative size", R"("fileBytes": -1, "lengthInFrames": 9600, "sampleRate": 48000.0, "channels": 2, )"
                             R"("modifiedUtcMs": 1767225600000)", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto edited = juce::JSON::parse (writeProjectFile (Session(), {}, true));
        test::put (*edited.getDynamicObject(), "tracks",
                   juce::JSON::parse ("[ { \"path\": \"/a/take.wav\", " + c.fields + " } ]"));
        const auto read = readProjectFile (juce::JSON::toString (edited));
        ASSERT_TRUE (read.ok) << read.validation.toText();
        ASSERT_EQ (read.project.tracks.size(), 1u);
        const auto& identity = read.project.tracks[0].identity;
        EXPECT_EQ (identity.isComplete(), c.complete);

        if (c.complete)
        {
            EXPECT_TRUE (isSameRecording (identity, { 38444, 9600, 48000.0, 2, 1767225600000 }));
        }

        // Written back as read: whole, or not at all.
        const auto again = juce::JSON::parse (projectToJson (Preset(), {}, {}, read.project.tracks, {}, true));
        EXPECT_EQ (again["tracks"][0].getDynamicObject()->hasProperty ("modifiedUtcMs"), c.complete);
    }
}

TEST_F (ProjectFileSession, AnEmptyProjectEmptiesTheSessionUnderItsPreset)
{
    Session emptySession;
    auto preset = makeProjectPreset();
    preset.name = "Saved";
    emptySession.setPreset (preset);

    const auto result = readProjectFile (writeProjectFile (emptySession, {}, true));
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (shown (result.validation.warnings), "That project has nothing in it.");

    juce::StringArray missing;
    session.applyProject (result.project, missing);
    EXPECT_TRUE (session.getTracks().empty());
    EXPECT_TRUE (session.getCues().empty());
    EXPECT_EQ (session.getPreset().name, "Saved");
    EXPECT_TRUE (missing.isEmpty());
}

namespace
{
    // The list as a save keeps it: each cue's name, switch, trim and mixes, each take's stem and
    // how it came there.
    juce::StringArray stateOf (const Session& s)
    {
        juce::StringArray lines;

        for (const auto& cue : s.getCues())
        {
            juce::StringArray mixes;

            for (const auto& [mixId, stems] : cue.submixOverrides)
                mixes.add (mixId + "=" + stems.joinIntoString (","));

            lines.add (cue.folder.getFileName() + ": " + cue.name + (cue.included ? ", on" : ", off") + ", trim "
                       + juce::String (cue.trimStartSeconds) + ", mixes " + mixes.joinIntoString (";"));
        }

        for (const auto& track : s.getTracks())
            lines.add (track.file.getFileName() + ": " + track.stemId + " " + toString (track.source)
                       + (track.unassignedByUser ? ", unassigned by the user" : ""));

        return lines;
    }
}

// What an open lays on the list is the project as it was saved, not an edit made now: the pages
// are told once, nothing can be undone right after it, and an undo never walks into the history
// of the project open before. What a take-back lays on is part of its import: no undo takes a
// restored lock, hand assignment or name back, and the steps before it stay as they were.
TEST_F (ProjectFileSession, AnOpenAndATakeBackLayTheSavedWorkOnAsSavedNotAsEdits)
{
    const auto c1 = cueIdForFolder (cue1), c2 = cueIdForFolder (cue2);
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    session.assignTracks ({ trackId ("piano.wav") }, "stem-Drums", false);
    session.assignTracks ({ trackId ("mystery.wav") }, {}, false);
    ASSERT_TRUE (session.renameCue (c2, "Low End ALT"));
    session.setCueIncluded (c2, false);
    session.setCueTrimStart (c2, 1.5);
    session.setSubmixOverride (c2, session.getPreset().schema.submixes[0], "stem-Keys", true);
    const auto asSaved = stateOf (session);
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    // The project open before, with a history of its own.
    Session reopened;
    reopened.setPreset (makeProjectPreset());
    reopened.importFiles ({ cue1.getFullPathName() }, true);
    reopened.assignTracks ({ test::trackIdOf (reopened, "violin.wav") }, "stem-Bass", true);
    ASSERT_TRUE (reopened.renameCue (c1, "Earlier"));
    ASSERT_GE (reopened.getUndoIndex(), 3);

    // In the steps the window takes: the saved settings are laid on at once, the pages told once.
    test::RecordingListener told (reopened);
    reopened.startProject (saved.project);
    const auto folders = prepareImport (makeProjectImportRequest (saved.project, reopened.getMatcherSettings()));
    reopened.finishImport (folders);
    told.take();
    juce::StringArray missing;
    reopened.restoreProjectSettings (saved.project, folders, missing);
    EXPECT_EQ (told.take(), "AT");
    EXPECT_TRUE (missing.isEmpty());
    EXPECT_EQ (shown (stateOf (reopened)), shown (asSaved));
    EXPECT_EQ (reopened.getUndoIndex(), 0);
    EXPECT_EQ (reopened.getUndoDepth(), 1);

    for (int press = 1; press <= 4; ++press)
    {
        reopened.undo();
        EXPECT_EQ (shown (stateOf (reopened)), shown (asSaved)) << "undo " << press;
    }

    EXPECT_EQ (told.take(), "");

    // An edit made now is undone back to the project as saved, and no further.
    reopened.assignTracks ({ test::trackIdOf (reopened, "bass.wav") }, "stem-Drums", false);
    reopened.undo();
    reopened.undo();
    EXPECT_EQ (shown (stateOf (reopened)), shown (asSaved));
    reopened.redo();
    EXPECT_EQ (reopened.findTrack (test::trackIdOf (reopened, "bass.wav"))->stemId, "stem-Drums");

    // Cue2 kept aside at the open; the list renamed; then cue2 added again.
    Session takenBack;
    openWhileUnreadable (saved.project, takenBack, cue2, 0);
    ASSERT_EQ (takenBack.getKeptProjectPart().cues.size(), 1u);
    EXPECT_EQ (takenBack.getUndoIndex(), 0);
    ASSERT_TRUE (takenBack.renameCue (c1, "Opening"));
    ASSERT_TRUE (session.renameCue (c1, "Opening"));
    const auto withRename = stateOf (session);

    test::RecordingListener toldAgain (takenBack);
    takenBack.importFiles ({ cue2.getFullPathName() }, true);
    EXPECT_EQ (toldAgain.take(), "TA");
    EXPECT_EQ (shown (stateOf (takenBack)), shown (withRename));
    EXPECT_EQ (takenBack.getUndoIndex(), 2);

    // The import's own step: what came back stays as saved.
    takenBack.undo();
    EXPECT_EQ (shown (stateOf (takenBack)), shown (withRename));

    // The step before it: the rename, undone as before.
    for (int press = 1; press <= 3; ++press)
    {
        takenBack.undo();
        EXPECT_EQ (shown (stateOf (takenBack)), shown (asSaved)) << "undo " << press;
    }

    // Redone, the rename and the import come back, the take-back as saved with them.
    takenBack.redo();
    takenBack.redo();
    EXPECT_EQ (shown (stateOf (takenBack)), shown (withRename));

    // Undone past the import again, then a take it brought in placed by hand: an undo of that
    // comes back to the take as saved, though the step it returns to is older than the import.
    takenBack.undo();
    takenBack.undo();
    takenBack.assignTracks ({ test::trackIdOf (takenBack, "bass.wav") }, "stem-Strings", true);
    takenBack.undo();
    EXPECT_EQ (shown (stateOf (takenBack)), shown (asSaved));
}

// A take saved by hand on a stem the preset no longer has comes back as a listed take is left
// when its stem goes: without a stem, with the sentence, for review, and never locked to what
// the matcher would guess. The same at a take-back and at an open; a lock whose stem is there
// still locks.
TEST_F (ProjectFileSession, ALockNeverLandsOnAStemNobodyChose)
{
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    session.assignTracks ({ trackId ("piano.wav") }, "stem-Drums", false);
    const auto saved = readProjectFile (juce::JSON::toString (document()));
    ASSERT_TRUE (saved.ok);

    auto withoutKeys = makeProjectPreset();
    withoutKeys.schema.removeStem ("stem-Keys");

    // A listed take under the same deletion: the state every case must reach.
    Session listed;
    open (juce::JSON::parse (juce::JSON::toString (document())), listed);
    listed.updatePreset (withoutKeys);
    const auto* listedBass = trackWithFile (listed, cue2.getChildFile ("bass.wav"));
    ASSERT_NE (listedBass, nullptr);
    ASSERT_TRUE (listedBass->stemId.isEmpty());

    // Another preset whose stems have other ids: every saved stem is gone.
    const auto otherPreset = test::makeTestPreset ({ test::makeTestStem ("Low", { "bass" }),
                                                     test::makeTestStem ("Hits", { "drums" }) });

    enum class Then { takeBack, saveAndOpen };
    const struct
    {
        const char* label;
        Preset meanwhile;
        bool anotherPreset;   // chosen whole, or the current one edited as the Preset page deletes a stem
        Then then;
    } cases[] = {
        { "Keys deleted, then the folder added again", withoutKeys, false, Then::takeBack },
        { "Keys deleted, saved, opened once readable", withoutKeys, false, Then::saveAndOpen },
        { "another preset chosen, then the folder added again", otherPreset, true, Then::takeBack },
        { "another preset chosen, saved, opened once readable", otherPreset, true, Then::saveAndOpen },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Session reopened;
        openWhileUnreadable (saved.project, reopened, cue2, 0);
        ASSERT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u);

        if (c.anotherPreset)
            reopened.setPreset (c.meanwhile);
        else
            reopened.updatePreset (c.meanwhile);

        Session back;
        const Session* result = &reopened;

        if (c.then == Then::takeBack)
        {
            reopened.importFiles ({ cue2.getFullPathName() }, true);
        }
        else
        {
            const auto written = writeProjectFile (reopened, {}, true);
            EXPECT_TRUE (written.contains ("\"stem-Keys\"")) << "kept as it was saved";
            open (juce::JSON::parse (written), back);
            result = &back;
        }

        const auto* bass = trackWithFile (*result, cue2.getChildFile ("bass.wav"));
        ASSERT_NE (bass, nullptr);
        EXPECT_TRUE (bass->stemId.isEmpty()) << bass->stemId;
        EXPECT_EQ (bass->source, AssignmentSource::none);
        EXPECT_EQ (bass->confidence, Confidence::unassigned);
        EXPECT_EQ (bass->reason, listedBass->reason);
        EXPECT_TRUE (bass->matchedKeywords.isEmpty());

        const auto* piano = trackWithFile (*result, cue2.getChildFile ("piano.wav"));
        ASSERT_NE (piano, nullptr);
        EXPECT_EQ (piano->stemId, c.anotherPreset ? juce::String() : juce::String ("stem-Drums"));
        EXPECT_EQ (piano->source, c.anotherPreset ? AssignmentSource::none : AssignmentSource::manual);

        // Not locked: "Re-run auto assign" places it.
        auto& placed = const_cast<Session&> (*result);
        placed.autoAssignAll();
        EXPECT_EQ (trackWithFile (placed, cue2.getChildFile ("bass.wav"))->source, AssignmentSource::automatic);
    }

    // With its stem still there, the lock comes back.
    Session reopened;
    openWhileUnreadable (saved.project, reopened, cue2, 0);
    reopened.importFiles ({ cue2.getFullPathName() }, true);
    const auto* bass = trackWithFile (reopened, cue2.getChildFile ("bass.wav"));
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (bass->stemId, "stem-Keys");
    EXPECT_EQ (bass->source, AssignmentSource::locked);
}

// An undo or a redo never changes what the step it lands on holds for the takes and cues it knew:
// a stem the preset lacks is cleared in the list, not in the history. A step that did not know a
// take yet (one taken back or imported after the open) learns it as the step that brought it in
// knew it, not as the missing stem left it in the list. So once the project's preset is back,
// Undo to the open gives the saved lock and hand assignment back, and the take its stem, whether
// or not the history was looked at while the stem was gone.
TEST_F (ProjectFileSession, AStepOfTheHistoryKeepsWhatItKnewWhateverThePresetLacks)
{
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    session.assignTracks ({ trackId ("piano.wav") }, "stem-Drums", false);
    ASSERT_TRUE (session.renameCue (cueIdForFolder (cue2), "Low End"));
    const auto asSaved = stateOf (session);
    const auto doc = document();
    const auto saved = readProjectFile (juce::JSON::toString (doc));
    ASSERT_TRUE (saved.ok);

    auto withoutKeys = makeProjectPreset();
    withoutKeys.schema.removeStem ("stem-Keys");
    const auto otherPreset = test::makeTestPreset ({ test::makeTestStem ("Low", { "bass" }),
                                                     test::makeTestStem ("Hits", { "drums" }) });
    const auto bass = cue2.getChildFile ("bass.wav");

    // A take of another folder, outside those the project imports; Keys by its name.
    UniqueFolder elsewhere;
    const auto later = elsewhere.file ("Later");
    const auto laterPiano = later.getChildFile ("piano 2.wav");
    test::writeShortWav (laterPiano);

    enum class Came { withTheOpen, takenBack, importedAfterTheOpen };

    const struct
    {
        const char* label;
        Came came;            // how the take on Keys came into the list
        bool anotherPreset;   // chosen whole, or Keys deleted from the current one
        bool lookedBack;      // undone to the open and redone while the stem was gone
    } cases[] = {
        { "Keys deleted, looked back at while it was gone", Came::withTheOpen, false, true },
        { "Keys deleted, not looked back at", Came::withTheOpen, false, false },
        { "another preset chosen, looked back at while its stems were gone", Came::withTheOpen, true, true },
        { "another preset chosen, not looked back at", Came::withTheOpen, true, false },
        { "taken back, Keys deleted, looked back at", Came::takenBack, false, true },
        { "taken back, Keys deleted, not looked back at", Came::takenBack, false, false },
        { "taken back, another preset chosen, looked back at", Came::takenBack, true, true },
        { "taken back, another preset chosen, not looked back at", Came::takenBack, true, false },
        { "imported after the open, Keys deleted, looked back at", Came::importedAfterTheOpen, false, true },
        { "imported after the open, Keys deleted, not looked back at", Came::importedAfterTheOpen, false, false },
        { "imported after the open, another preset chosen, looked back at", Came::importedAfterTheOpen, true, true },
        { "imported after the open, another preset chosen, not looked back at", Came::importedAfterTheOpen, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Session reopened;
        auto take = bass;

        if (c.came == Came::takenBack)
        {
            openWhileUnreadable (saved.project, reopened, cue2, 0);
            ASSERT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u);
            reopened.importFiles ({ cue2.getFullPathName() }, true);
            ASSERT_TRUE (reopened.getKeptProjectPart().isEmpty());
        }
        else
        {
            open (doc, reopened);
        }

        if (c.came == Came::importedAfterTheOpen)
        {
            reopened.importFiles ({ later.getFullPathName() }, true);
            take = laterPiano;
        }

        const auto before = stateOf (reopened);

        if (c.came != Came::importedAfterTheOpen)
        {
            ASSERT_EQ (shown (before), shown (asSaved));
        }

        ASSERT_NE (trackWithFile (reopened, take), nullptr);
        ASSERT_EQ (trackWithFile (reopened, take)->stemId, "stem-Keys");

        if (c.anotherPreset)
            reopened.setPreset (otherPreset);
        else
            reopened.updatePreset (withoutKeys);

        ASSERT_NE (trackWithFile (reopened, take)->stemId, "stem-Keys");

        if (c.lookedBack)
        {
            while (reopened.getUndoIndex() > 0)
                reopened.undo();

            // The list shows no stem the preset lacks.
            EXPECT_TRUE (trackWithFile (reopened, take)->stemId.isEmpty());
            EXPECT_TRUE (trackWithFile (reopened, cue2.getChildFile ("piano.wav"))->stemId.isEmpty() == c.anotherPreset);

            while (reopened.getUndoIndex() + 1 < reopened.getUndoDepth())
                reopened.redo();
        }

        // The project's preset loaded from the library again.
        reopened.setPreset (makeProjectPreset());

        while (reopened.getUndoIndex() > 0)
            reopened.undo();

        EXPECT_EQ (shown (stateOf (reopened)), shown (before));
    }
}

// The open's last step, on the message thread, asks the disk nothing: what a saved path is on the
// disk is what the open's worker found. Here the link the project names its takes through is
// gone by the time that step runs, as a share may stop answering; the step still knows the take.
TEST_F (ProjectFileSession, TheOpensLastStepLooksUpWhatItsWorkerFound)
{
    session.assignTracks ({ trackId ("bass.wav") }, "stem-Keys", true);
    const auto linkToCue2 = temp.file ("Cue2 link"), linkToAlbum = temp.file ("Album link");
    ASSERT_TRUE (cue2.createSymbolicLink (linkToCue2, true));
    ASSERT_TRUE (album.createSymbolicLink (linkToAlbum, true));

    // Bass saved through a link; in the second case named twice, directly and through the album's link.
    const auto doc = document();
    const auto bassPath = cue2.getChildFile ("bass.wav").getFullPathName();

    for (auto& entry : *doc["tracks"].getArray())
        if (entry["path"].toString() == bassPath)
            entry.getDynamicObject()->setProperty ("path", linkToCue2.getChildFile ("bass.wav").getFullPathName());

    auto twice = juce::JSON::parse (juce::JSON::toString (doc));
    twice["tracks"].getArray()->add (trackEntry (bassPath, "stem-Keys", "locked", true));
    twice["tracks"].getArray()->add (trackEntry (linkToAlbum.getChildFile ("Cue2/bass.wav").getFullPathName(),
                                                 "stem-Keys", "locked", true));

    // And spelled loosely through the album's link, Cue2's folder too: "//", a trailing "/".
    auto loose = juce::JSON::parse (juce::JSON::toString (doc));
    loose["tracks"].getArray()->add (trackEntry (linkToAlbum.getFullPathName() + "//Cue2//bass.wav",
                                                 "stem-Keys", "locked", true));

    for (auto& cue : *loose["cues"].getArray())
        if (cue["folder"].toString() == cue2.getFullPathName())
            cue.getDynamicObject()->setProperty ("folder", linkToAlbum.getFullPathName() + "/Cue2/");

    const struct
    {
        const char* label;
        juce::var document;
        bool cue2Shut;   // at the worker's look, as for a user who may not read it
    } cases[] = {
        { "every folder readable", doc, false },
        { "Cue2 shut at the worker's look", twice, true },
        { "Cue2 shut, named loosely through a link", loose, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto read = readProjectFile (juce::JSON::toString (c.document));
        ASSERT_TRUE (read.ok) << read.validation.toText();
        const auto& project = read.project;
        Session reopened;

        // The worker's part.
        PreparedImport folders;
        SavedTakesOnDisk takes;
        {
            std::optional<test::UnlistableFolder> shut;

            if (c.cue2Shut)
            {
                shut.emplace (cue2, 0);
                ASSERT_TRUE (shut->isInForce());
            }

            folders = prepareImport (makeProjectImportRequest (project, reopened.getMatcherSettings()));
            takes = findSavedTakesOnDisk (project);
            foreseeKeptPart (folders, project, {}, takes);
        }

        // Gone before the message thread's part.
        ASSERT_TRUE (linkToCue2.deleteFile());
        ASSERT_TRUE (linkToAlbum.deleteFile());

        reopened.startProject (project);
        reopened.finishImport (folders);
        juce::StringArray missing;
        KeptPartSaid said;
        reopened.restoreProjectSettings (project, folders, missing);
        reopened.keepProjectPart (keptProjectPart (project, {}, folders, takes, missing, said));

        if (c.cue2Shut)
        {
            // Bass and piano kept once each, whichever spelling named them, and their cue.
            EXPECT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u) << shown (said.notShown);
            EXPECT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);
        }
        else
        {
            EXPECT_TRUE (missing.isEmpty()) << shown (missing);
            const auto* bass = trackWithFile (reopened, cue2.getChildFile ("bass.wav"));
            ASSERT_NE (bass, nullptr);
            EXPECT_EQ (bass->stemId, "stem-Keys");
            EXPECT_EQ (bass->source, AssignmentSource::locked);
            EXPECT_TRUE (reopened.takesNotInProject (project, folders).isEmpty());
        }

        ASSERT_TRUE (cue2.createSymbolicLink (linkToCue2, true));
        ASSERT_TRUE (album.createSymbolicLink (linkToAlbum, true));
    }
}

// A hand-edited file may name one take twice, by two spellings, with different settings: the
// first entry stands, at the open and at the take-back alike, and a lock goes only with its own
// entry's stem.
TEST_F (ProjectFileSession, OneEntryPerTakeTheFirst)
{
    const auto bassPath = cue2.getChildFile ("bass.wav").getFullPathName();
    const auto otherSpelling = album.getFullPathName() + "/./Cue2/bass.wav";

    const struct
    {
        const char* label;
        juce::var first, second;
        const char* stemId;
        AssignmentSource source;
    } cases[] = {
        { "Keys locked, then Strings by hand", trackEntry (bassPath, "stem-Keys", "locked", true),
          trackEntry (otherSpelling, "stem-Strings", "manual"), "stem-Keys", AssignmentSource::locked },
        { "Strings by hand, then Keys locked", trackEntry (otherSpelling, "stem-Strings", "manual"),
          trackEntry (bassPath, "stem-Keys", "locked", true), "stem-Strings", AssignmentSource::manual },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto doc = document();
        auto* tracks = doc["tracks"].getArray();
        tracks->removeIf ([&] (const juce::var& entry) { return entry["path"].toString() == bassPath; });
        tracks->add (c.first);
        tracks->add (c.second);
        const auto read = readProjectFile (juce::JSON::toString (doc));
        ASSERT_TRUE (read.ok) << read.validation.toText();

        Session readable, takenBack;
        juce::StringArray missing;
        readable.applyProject (read.project, missing);
        openWhileUnreadable (read.project, takenBack, cue2, 0);
        takenBack.importFiles ({ cue2.getFullPathName() }, true);

        for (const auto* opened : { &readable, &takenBack })
        {
            SCOPED_TRACE (opened == &readable ? "open" : "take-back");
            const auto* bass = trackWithFile (*opened, cue2.getChildFile ("bass.wav"));
            ASSERT_NE (bass, nullptr);
            EXPECT_EQ (bass->stemId, c.stemId);
            EXPECT_EQ (bass->source, c.source);
        }
    }
}

// A hand-edited file may name one take or one folder by two spellings ("/./", "//", a link, a
// trailing "/"), each of them through a link too: while the folder cannot be read, the project
// keeps each once, its cue with its saved name and trim, as the list lists it once when it can,
// and a save writes each once.
TEST_F (ProjectFileSession, WhatIsKeptIsCountedOnceByWhatItIsOnTheDisk)
{
    const auto linkToAlbum = temp.file ("Album link");
    ASSERT_TRUE (album.createSymbolicLink (linkToAlbum, true));
    ASSERT_TRUE (session.renameCue (cueIdForFolder (cue2), "Low End"));
    session.setCueTrimStart (cueIdForFolder (cue2), 1.5);

    const auto albumPath = album.getFullPathName(), linkPath = linkToAlbum.getFullPathName();

    const struct
    {
        const char* label;
        juce::String bass, piano;   // a second entry for each
        juce::String cueFolder;     // Cue2's folder in a second entry, or in its only one
        bool onlySpelling;          // the project names Cue2's folder only so
    } cases[] = {
        { "'/./' and '//', the cue also through a link", albumPath + "/./Cue2/bass.wav", albumPath + "//Cue2/piano.wav",
          linkPath + "/Cue2", false },
        { "through a link with '//', the cue only through it with a trailing '/'", linkPath + "//Cue2//bass.wav",
          linkPath + "/Cue2/piano.wav", linkPath + "/Cue2/", true },
        { "through a link with '/./', the cue only through it with '//'", linkPath + "/./Cue2/./bass.wav",
          linkPath + "//Cue2//piano.wav", linkPath + "//Cue2", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto doc = document();
        auto* tracks = doc["tracks"].getArray();
        tracks->add (trackEntry (c.bass, "stem-Keys", "locked", true));
        tracks->add (trackEntry (c.piano, "", "automatic"));
        auto& cues = *doc["cues"].getArray();
        auto& folders = *doc["importedFolders"].getArray();

        if (c.onlySpelling)
        {
            for (auto& cue : cues)
                if (cue["folder"].toString() == cue2.getFullPathName())
                    cue.getDynamicObject()->setProperty ("folder", c.cueFolder);

            folders.removeAllInstancesOf (cue2.getFullPathName());
        }
        else
        {
            auto linkedCue = juce::JSON::parse (juce::JSON::toString (cues[1]));
            linkedCue.getDynamicObject()->setProperty ("folder", c.cueFolder);
            cues.add (linkedCue);
        }

        folders.add (c.cueFolder);
        const auto project = readProjectFile (juce::JSON::toString (doc));
        ASSERT_TRUE (project.ok) << project.validation.toText();

        Session reopened;
        const auto said = openWhileUnreadable (project.project, reopened, cue2, 0);
        EXPECT_EQ (reopened.getKeptProjectPart().tracks.size(), 2u) << shown (said);
        ASSERT_EQ (reopened.getKeptProjectPart().cues.size(), 1u);
        EXPECT_EQ (reopened.getKeptProjectPart().cues[0].saved.name, "Low End");
        EXPECT_EQ (reopened.getKeptProjectPart().cues[0].saved.trimStartSeconds, 1.5);

        const auto items = keptAsideItems (reopened.getKeptProjectPart(), reopened.getCues());
        ASSERT_EQ (items.size(), 1u);
        EXPECT_TRUE (keptAsideSentence (items[0]).startsWith ("Low End: The cue and its 2 takes are not rendered"))
            << keptAsideSentence (items[0]);

        const auto written = juce::JSON::parse (writeProjectFile (reopened, {}, true));
        EXPECT_EQ (written["tracks"].getArray()->size(), 5);
        EXPECT_EQ (written["cues"].getArray()->size(), 2);

        // The same file read with the folder readable: one cue, each take once.
        Session readable;
        juce::StringArray missing = project.missingFolders;
        readable.applyProject (project.project, missing);
        EXPECT_EQ (readable.getTracks().size(), 5u);
        EXPECT_EQ (readable.getCues().size(), 2u);
    }
}

// The sentence an import stopped at the track limit says counts the list and what is kept as the
// import ended, and names each take it left out once, whichever way the import came to them.
TEST_F (ProjectFileSession, TheLimitSentenceCountsWhereTheImportEndedAndNamesWhatItLeftOut)
{
    const auto film = temp.file ("Film");
    const auto big = film.getChildFile ("Big"), locked = film.getChildFile ("Locked");
    writeTakes (big, "take", 2040);
    writeTakes (locked, "horn", 8);

    Session full;
    full.setPreset (makeProjectPreset());
    full.importFiles ({ big.getFullPathName(), locked.getFullPathName() }, true);
    ASSERT_EQ ((int) full.getTracks().size(), Session::maxTracks);
    const auto saved = readProjectFile (writeProjectFile (full, {}, true));
    ASSERT_TRUE (saved.ok);

    // A new folder beside them, and a link to it.
    const auto extraFolder = film.getChildFile ("Extra"), extraLink = film.getChildFile ("Extra link");

    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        test::writeShortWav (extraFolder.getChildFile (name));

    ASSERT_TRUE (extraFolder.createSymbolicLink (extraLink, true));
    const auto extraLeftOut = "Stopped at the limit of 2048 tracks: the list holds 2048. 7 takes were left out: "
                              "Extra/a.wav, Extra/b.wav, Extra/c.wav, Locked/extra-0001.wav, Locked/extra-0002.wav, "
                              "Locked/extra-0003.wav, Locked/extra-0004.wav.";

    // New takes put into the kept folder before it can be read again; by name they come first.
    writeTakes (locked, "extra", 4);
    const auto extra = [&] (int i) { return locked.getChildFile ("extra-000" + juce::String (i) + ".wav").getFullPathName(); };
    const auto horn = [&] (int i) { return locked.getChildFile ("horn-000" + juce::String (i) + ".wav").getFullPathName(); };
    const auto linkToExtra = film.getChildFile ("extra link.wav");
    ASSERT_TRUE (juce::File (extra (1)).createSymbolicLink (linkToExtra, true));

    const struct
    {
        const char* label;
        juce::StringArray added;
        int imported;
        juce::String sentence;
    } cases[] = {
        { "the whole folder", { locked.getFullPathName() }, 8,
          "Stopped at the limit of 2048 tracks: the list holds 2048. 4 takes were left out: Locked/extra-0001.wav, "
          "Locked/extra-0002.wav, Locked/extra-0003.wav, Locked/extra-0004.wav." },
        { "two kept takes around a new one", { horn (1), extra (1), horn (2) }, 2,
          "Stopped at the limit of 2048 tracks: the list holds 2042 and the project keeps 6 more aside, in a folder that "
          "could not be read when it was opened: " + locked.getFullPathName() + ". 1 take was left out: "
          "Locked/extra-0001.wav." + letGoOfKept },
        { "new takes alone", { extra (1), extra (2) }, 0,
          "Stopped at the limit of 2048 tracks: the list holds 2040 and the project keeps 8 more aside, in a folder that "
          "could not be read when it was opened: " + locked.getFullPathName() + ". 2 takes were left out: "
          "Locked/extra-0001.wav, Locked/extra-0002.wav." + letGoOfKept },

        // "Add files": the folder's takes chosen one by one, the kept ones first, and a link to a new one.
        { "the kept takes chosen before the new ones", { horn (1), horn (2), horn (3), horn (4), horn (5), horn (6),
                                                          horn (7), horn (8), extra (1), extra (2), extra (3), extra (4),
                                                          linkToExtra.getFullPathName() }, 8,
          "Stopped at the limit of 2048 tracks: the list holds 2048. 4 takes were left out: Locked/extra-0001.wav, "
          "Locked/extra-0002.wav, Locked/extra-0003.wav, Locked/extra-0004.wav." },

        // Each take left out counted and named once, however many paths led to it.
        { "a new folder with the kept one", { extraFolder.getFullPathName(), locked.getFullPathName() }, 8, {} },
        { "a new folder and a link to it", { extraFolder.getFullPathName(), extraLink.getFullPathName(),
                                             locked.getFullPathName() }, 8, {} },
        { "a new folder chosen twice", { extraFolder.getFullPathName(), extraFolder.getFullPathName(),
                                         locked.getFullPathName() }, 8, {} },
        { "a take chosen with its folder", { extraFolder.getChildFile ("a.wav").getFullPathName(),
                                             extraFolder.getFullPathName(), locked.getFullPathName() }, 8, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Session reopened;
        openWhileUnreadable (saved.project, reopened, locked, 0);
        ASSERT_EQ (reopened.getKeptProjectPart().tracks.size(), 8u);

        const auto result = reopened.importFiles (c.added, true);
        EXPECT_EQ (result.imported, c.imported);
        EXPECT_EQ (shown (result.problems), (c.sentence.isNotEmpty() ? c.sentence : juce::String (extraLeftOut)).toStdString());
    }
}
