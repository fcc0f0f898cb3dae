#include "core/storage/ProjectFile.h"
#include "core/storage/DocumentReading.h"

#include "core/model/IdHash.h"
#include "core/model/OneLineText.h"
#include "core/model/OutputNaming.h"
#include "core/session/Session.h"
#include "core/storage/JsonFieldReaders.h"
#include "core/storage/JsonParsing.h"
#include "core/storage/PresetDocument.h"
#include "core/storage/ProjectPresetReader.h"
#include "core/platform/SafeFileWriter.h"
#include "core/platform/SystemErrorText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace korvid
{

namespace
{
    const juce::String projectFormat ("velvane.project");
    constexpr int projectSchemaVersion = 1;

    const juce::String notAProject ("That file is not a Velvane project.");
    /** The subject of a refusal: the file named on one line when it is known, as the other
        refusals of a file name it (the user may have picked the wrong one of several). */
    juce::String projectSubject (const juce::File& file, const char* withoutFile)
    {
        return file != juce::File() ? "The project file " + shownOnOneLine (file.getFullPathName()) : juce::String (withoutFile);
    }

    juce::String noVersion (const juce::File& file)
    {
        return projectSubject (file, "That project file") + " does not say which version it is.";
    }

    juce::String newerVersion (const juce::File& file)
    {
        return projectSubject (file, "That project") + " was saved by a newer version of Velvane. Update to open it.";
    }

    juce::String noPreset (const juce::File& file)
    {
        return projectSubject (file, "That project") + " has no preset in it.";
    }

    juce::String tooManyEntries (const juce::File& file, const char* what)
    {
        return projectSubject (file, "That project") + " names more " + what + " than Velvane will open.";
    }

    juce::String tooLarge (const juce::File& file)
    {
        return projectSubject (file, "That project file") + " is far larger than any project should be.";
    }

    const juce::String nothingInIt ("That project has nothing in it.");

    // A value as text: strings unchanged, numbers in decimal; objects, arrays and
    // absent values give nothing.
    juce::String textForm (const juce::var& value)
    {
        if (value.isString() || isJsonNumber (value) || value.isBool())
            return value.toString();

        return {};
    }

    // A value as a number, never through int first, so 1e10 stays 1e10; a text holding a
    // number counts as that number. Anything else is NaN, which every range test rejects.
    double numberForm (const juce::var& value)
    {
        if (value.isInt())
            return (double) static_cast<int> (value);

        if (value.isInt64())
            return (double) static_cast<juce::int64> (value);

        if (value.isDouble())
            return static_cast<double> (value);

        if (value.isString() && value.toString().trim().isNotEmpty())
            return numberAsWritten (value.toString().trim().getDoubleValue());

        return std::numeric_limits<double>::quiet_NaN();
    }

    // A relative path would be resolved against whatever the working folder happens to be.
    juce::File fileFromText (const juce::String& text)
    {
        return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
    }

    // The same clean-up the import gives each part, so a hand-edited document cannot
    // steer output folders outside the export folder.
    juce::String cleanRelativeFolder (const juce::String& text)
    {
        juce::StringArray parts;
        parts.addTokens (text, "/\\", {});
        parts.removeEmptyStrings (false);

        for (auto& part : parts)
            part = sanitiseFileName (part, "-", "untitled", 120);

        return parts.joinIntoString ("/");
    }

    const juce::Array<juce::var>* arrayMember (const juce::var& root, const char* key)
    {
        return root[key].getArray();
    }

    // The preset's own document as a tree, parsed as every document is read, so a character
    // its writer spelt as an escape pair comes back whole.
    juce::var presetDocumentTree (const Preset& preset)
    {
        juce::var tree;
        juce::String unused;
        parseJsonDocument (presetToJson (preset), tree, unused);
        return tree;
    }

    juce::var cueToJson (const ProjectCue& cue)
    {
        auto* object = new juce::DynamicObject();
        juce::var value (object);
        object->setProperty ("folder", cue.folder);
        object->setProperty ("name", cue.name);
        object->setProperty ("included", cue.included);
        object->setProperty ("trimStartSeconds", cue.trimStartSeconds);

        if (! cue.submixOverrides.empty())
        {
            auto* overrides = new juce::DynamicObject();
            juce::var overridesValue (overrides);

            // The map keeps the mix ids in ascending order.
            for (const auto& [mixId, stems] : cue.submixOverrides)
                if (mixId.isNotEmpty())
                    overrides->setProperty (mixId, stems.joinIntoString ("\n"));

            object->setProperty ("submixOverrides", overridesValue);
        }

        if (cue.relativeFolder.has_value())
            object->setProperty ("relativeFolder", *cue.relativeFolder);

        return value;
    }

    juce::var trackToJson (const ProjectTrack& track)
    {
        auto* object = new juce::DynamicObject();
        juce::var value (object);
        object->setProperty ("path", track.path);
        object->setProperty ("stemId", track.stemId);
        object->setProperty ("source", toString (track.source));
        object->setProperty ("locked", track.locked);
        object->setProperty ("unassignedByUser", track.unassignedByUser);

        // Optional members an older reader passes over, so no new schema version.
        if (const auto& identity = track.identity; identity.isComplete())
        {
            object->setProperty ("fileBytes", identity.fileBytes);
            object->setProperty ("lengthInFrames", identity.lengthInFrames);
            object->setProperty ("sampleRate", identity.sampleRate);
            object->setProperty ("channels", identity.channels);
            object->setProperty ("modifiedUtcMs", identity.modifiedUtcMs);
        }

        return value;
    }

    ProjectTrack savedTrack (const Track& track)
    {
        ProjectTrack saved;
        saved.path = track.file.getFullPathName();
        saved.stemId = track.stemId;
        saved.source = track.source;
        saved.locked = track.source == AssignmentSource::locked;
        saved.unassignedByUser = track.unassignedByUser;
        saved.identity = identityOf (track);
        return saved;
    }

    ProjectCue readCue (const juce::var& entry)
    {
        ProjectCue cue;
        cue.folder = textForm (entry["folder"]);
        cue.name = textForm (entry["name"]);
        cue.included = readProjectBool (entry, "included", true);

        const auto trim = numberForm (entry["trimStartSeconds"]);
        cue.trimStartSeconds = (std::isfinite (trim) && trim > 0.0) ? trim : 0.0;

        if (auto* overrides = entry["submixOverrides"].getDynamicObject())
        {
            for (const auto& member : overrides->getProperties())
            {
                juce::StringArray pieces;
                pieces.addTokens (textForm (member.value), "\n", {});

                juce::StringArray stems;

                for (const auto& piece : pieces)
                    if (piece.trim().isNotEmpty())
                        stems.add (piece);

                cue.submixOverrides[member.name.toString()] = stems;
            }
        }

        if (entry["relativeFolder"].isString())
            cue.relativeFolder = cleanRelativeFolder (entry["relativeFolder"].toString());

        return cue;
    }

    // A whole number written as one: a text, a fraction or one beyond 64 bits is none.
    std::optional<juce::int64> wholeNumber (const juce::var& value)
    {
        if (value.isInt() || value.isInt64())
            return static_cast<juce::int64> (value);

        if (value.isDouble())
        {
            const auto number = static_cast<double> (value);

            if (std::isfinite (number) && number == std::floor (number) && std::abs (number) < 9.0e18)
                return (juce::int64) number;
        }

        return std::nullopt;
    }

    // All of it or nothing: a take known by part of what tells it apart could be taken for
    // another recording of its name.
    TakeIdentity readTakeIdentity (const juce::var& entry)
    {
        const auto bytes = wholeNumber (entry["fileBytes"]);
        const auto frames = wholeNumber (entry["lengthInFrames"]);
        const auto channels = wholeNumber (entry["channels"]);
        const auto modified = wholeNumber (entry["modifiedUtcMs"]);
        const auto& rate = entry["sampleRate"];

        if (! bytes || ! frames || ! channels || ! modified || ! isJsonNumber (rate) || ! std::isfinite (numberForm (rate))
            || *channels < 1 || *channels > std::numeric_limits<int>::max())
            return {};

        TakeIdentity identity;
        identity.fileBytes = *bytes;
        identity.lengthInFrames = *frames;
        identity.sampleRate = numberForm (rate);
        identity.channels = (int) *channels;
        identity.modifiedUtcMs = *modified;
        return identity.isComplete() ? identity : TakeIdentity();
    }

    bool readTrack (const juce::var& entry, ProjectTrack& track)
    {
        track.path = textForm (entry["path"]);

        if (track.path.isEmpty())
            return false;

        track.stemId = textForm (entry["stemId"]);

        if (! fromString (textForm (entry["source"]), track.source))
            track.source = AssignmentSource::none;

        track.locked = readProjectBool (entry, "locked", false);
        track.unassignedByUser = readProjectBool (entry, "unassignedByUser", false);
        track.identity = readTakeIdentity (entry);
        return true;
    }

    // Reads the rest of the document once the preset is in; false after a refusal.
    bool readEntries (const juce::var& root, ProjectLoadResult& result, const juce::File& file)
    {
        auto& project = result.project;
        auto& errors = result.validation.errors;

        if (const auto* folders = arrayMember (root, "importedFolders"))
        {
            if (folders->size() > maxProjectEntries)
            {
                errors.add (tooManyEntries (file, "folders"));
                return false;
            }

            for (const auto& entry : *folders)
                if (const auto path = textForm (entry); path.isNotEmpty())
                    result.foldersToLookAt.add (path);
        }

        if (const auto* cues = arrayMember (root, "cues"))
        {
            if (cues->size() > maxProjectEntries)
            {
                errors.add (tooManyEntries (file, "cues"));
                return false;
            }

            for (const auto& entry : *cues)
                project.cues.push_back (readCue (entry));
        }

        if (const auto* tracks = arrayMember (root, "tracks"))
        {
            if (tracks->size() > maxProjectEntries)
            {
                errors.add (tooManyEntries (file, "tracks"));
                return false;
            }

            for (const auto& entry : *tracks)
            {
                ProjectTrack track;

                if (readTrack (entry, track))
                    project.tracks.push_back (std::move (track));
            }
        }

        return true;
    }
} // namespace

bool readProjectBool (const juce::var& object, const juce::String& key, bool defaultValue)
{
    if (! hasJsonField (object, key))
        return defaultValue;

    const auto& value = object[juce::Identifier (key)];
    return value.isBool() ? static_cast<bool> (value) : defaultValue;
}

ProjectDocumentParts projectDocumentParts (const Session& session)
{
    const auto listed = session.cuesWithTracks();
    const auto& kept = session.getKeptProjectPart();

    // What the disk would not show at the open is not what the user removed: each kept cue
    // goes back after the nearest cue saved before it that the list still holds, or else
    // before the nearest saved after it, so the project reopens in the order it was saved in.
    // (What the list holds again has left the kept part already.)
    std::vector<juce::String> listedIds, keptIds;

    for (const auto& cue : listed)
        listedIds.push_back (cue.id);

    for (const auto& cue : kept.cues)
        keptIds.push_back (juce::File::isAbsolutePath (cue.saved.folder) ? cueIdForFolder (juce::File (cue.saved.folder))
                                                                         : juce::String());

    ProjectDocumentParts parts;
    parts.cues.reserve (listed.size() + kept.cues.size());

    for (const auto& slot : layOutAsSaved (kept.savedCueIds, listedIds, keptIds))
        parts.cues.push_back (slot.placed ? kept.cues[slot.index].saved : projectCueOf (listed[slot.index]));

    // The folders in cue order, each once however a hand-edited file spelled it ("//", a
    // trailing '/'): the import of them on the next open lays the cues out so, and lists each
    // once. Looked up in a set, as a project holds up to thousands.
    IdSet foldersWritten;
    const auto addFolder = [&] (const juce::String& path)
    {
        const auto once = folderPathNamedOnce (path);

        if (foldersWritten.insert (once).second)
            parts.folderPaths.add (once);
    };

    for (const auto& cue : parts.cues)
        addFolder (cue.folder);

    for (const auto& folder : kept.folderPaths())
        addFolder (folder);

    parts.tracks.reserve (session.getTracks().size() + kept.tracks.size());

    for (const auto& track : session.getTracks())
        parts.tracks.push_back (savedTrack (track));

    for (const auto& take : kept.tracks)
        parts.tracks.push_back (take.saved);

    return parts;
}

juce::String writeProjectFile (const Session& session, const juce::String& outputFolder, bool recurseSubfolders)
{
    const auto parts = projectDocumentParts (session);
    return projectToJson (session.getPreset(), parts.folderPaths, parts.cues, parts.tracks, outputFolder,
                          recurseSubfolders);
}

juce::String projectToJson (const Preset& preset, const juce::StringArray& folderPaths,
                            const std::vector<ProjectCue>& cues, const std::vector<ProjectTrack>& tracks,
                            const juce::String& outputFolder, bool recurseSubfolders)
{
    juce::Array<juce::var> folders;

    for (const auto& path : folderPaths)
        folders.add (path);

    juce::Array<juce::var> cueObjects;

    for (const auto& cue : cues)
        cueObjects.add (cueToJson (cue));

    juce::Array<juce::var> trackObjects;

    for (const auto& track : tracks)
        trackObjects.add (trackToJson (track));

    auto* root = new juce::DynamicObject();
    juce::var rootValue (root);
    root->setProperty ("format", projectFormat);
    root->setProperty ("schemaVersion", projectSchemaVersion);
    root->setProperty ("savedUtc", juce::Time::getCurrentTime().toISO8601 (true));
    root->setProperty ("outputFolder", outputFolder);
    root->setProperty ("recurseSubfolders", recurseSubfolders);
    root->setProperty ("preset", presetDocumentTree (preset));
    root->setProperty ("importedFolders", folders);
    root->setProperty ("cues", cueObjects);
    root->setProperty ("tracks", trackObjects);

    return juce::JSON::toString (rootValue, false, 15);
}

ProjectLoadResult readProjectFile (const juce::String& documentText, bool lookAtFolders)
{
    return readProjectFile (documentText, lookAtFolders, juce::File());
}

ProjectLoadResult readProjectFile (const juce::String& documentText, bool lookAtFolders, const juce::File& file)
{
    ProjectLoadResult result;
    auto& errors = result.validation.errors;

    juce::var root;
    juce::String parseError;

    if (! parseJsonDocument (documentText, root, parseError) || ! isJsonObject (root)
        || textForm (root["format"]) != projectFormat)
    {
        // Named on one line, as the other refusals of a file name it: the user may have
        // picked the wrong one of several.
        errors.add (file != juce::File() ? "The file " + shownOnOneLine (file.getFullPathName())
                                               + " is not a Velvane project."
                                         : notAProject);
        return result;
    }

    // Compared as a double: a huge version must read as newer, never wrap round to "none".
    const auto version = numberForm (root["schemaVersion"]);

    if (! (version >= 1.0))
    {
        errors.add (noVersion (file));
        return result;
    }

    if (version >= (double) (projectSchemaVersion + 1))
    {
        errors.add (newerVersion (file));
        return result;
    }

    const auto& presetDocument = root["preset"];

    if (! isJsonObject (presetDocument))
    {
        errors.add (noPreset (file));
        return result;
    }

    if (! readProjectPreset (presetDocument, result.project.preset, result.validation))
        return result;

    result.project.outputFolder = fileFromText (textForm (root["outputFolder"]));
    result.project.recurseSubfolders = readProjectBool (root, "recurseSubfolders", true);

    if (! readEntries (root, result, file))
        return result;

    result.ok = result.validation.isValid();

    if (lookAtFolders)
        lookAtSavedFolders (result);

    return result;
}

void lookAtSavedFolders (ProjectLoadResult& result)
{
    // A folder a hand-edited file names twice, by two spellings ("/a//1M02//", "/a/1M02"), is
    // looked at, imported and named once.
    IdSet lookedAt;

    for (const auto& path : result.foldersToLookAt)
    {
        if (! lookedAt.insert (folderPathNamedOnce (path)).second)
            continue;

        const auto folder = fileFromText (path);
        std::error_code why;

        // Behind a folder this user may not search, a folder is not gone: the disk only
        // would not say.
        if (folder != juce::File() && folder.isDirectory())
            result.project.importedFolders.add (folder);
        else if (folder != juce::File() && filePresence (folder, why) == FilePresence::unknown)
            result.foldersNotShown.push_back ({ path, systemErrorText (why) });
        else
            result.missingFolders.addIfNotAlreadyThere (path);
    }

    result.foldersToLookAt.clear();

    if (result.ok && result.project.importedFolders.isEmpty() && result.project.tracks.empty())
        result.validation.warnings.add (nothingInIt);
}

bool readProjectFileText (const juce::File& file, juce::String& text, juce::String& error)
{
    // The file named on one line: a line break in its name must not break the sentence in two.
    if (! file.existsAsFile())
    {
        error = "There is no file at " + shownOnOneLine (file.getFullPathName()) + ".";
        return false;
    }

    juce::String why;

    switch (readDocumentText (file, maxProjectFileBytes, text, &why))
    {
        case DocumentRead::tooLarge:
            error = tooLarge (file);
            return false;

        case DocumentRead::unreadable:
            error = "The project file " + shownOnOneLine (file.getFullPathName()) + " could not be read"
                  + (why.isNotEmpty() ? ": " + shownOnOneLine (why) : juce::String()) + ".";
            return false;

        case DocumentRead::ok:
            break;
    }

    return true;
}

ProjectLoadResult loadProjectFile (const juce::File& file)
{
    juce::String text, error;

    if (! readProjectFileText (file, text, error))
    {
        ProjectLoadResult result;
        result.validation.errors.add (error);
        return result;
    }

    return readProjectFile (text, true, file);
}

bool makeProjectDocument (const Session& session, const juce::String& outputFolder, juce::String& text,
                          juce::String& error)
{
    // A project that could not be opened again would lose the session: refuse to write one
    // whose preset the reader would refuse (validation findings alone are fine mid-edit).
    Preset unused;
    ValidationResult findings;

    if (! readProjectPreset (presetDocumentTree (session.getPreset()), unused, findings))
    {
        error = "The project was not saved because its preset could not be read back: "
              + findings.errors.joinIntoString (" ");
        return false;
    }

    // Nor one of more entries than an open reads: what the project keeps aside is written
    // beside the list.
    const auto parts = projectDocumentParts (session);

    if (const auto tooMany = whyProjectHasTooManyEntries (parts, session.getKeptProjectPart()); tooMany.isNotEmpty())
    {
        error = tooMany;
        return false;
    }

    auto document = projectToJson (session.getPreset(), parts.folderPaths, parts.cues, parts.tracks, outputFolder, true);

    if ((juce::int64) document.getNumBytesAsUTF8() > maxProjectFileBytes)
    {
        error = "The project file would be larger than the " + juce::String (maxProjectFileBytes / 1048576)
              + " MB an open reads, so it could not be opened again.";
        return false;
    }

    text = std::move (document);
    return true;
}

bool saveProjectFile (const Session& session, const juce::String& outputFolder, const juce::File& target,
                      juce::String& error)
{
    juce::String text;
    return makeProjectDocument (session, outputFolder, text, error) && writeFileSafely (target, text, error);
}

juce::String whyProjectHasTooManyEntries (const ProjectDocumentParts& parts, const KeptProjectPart& kept)
{
    const auto counted = [] (int count, const char* one, const char* many)
    {
        return juce::String (count) + " " + (count == 1 ? one : many);
    };

    const struct
    {
        int count, keptCount;
        const char *one, *many, *keptOne, *keptMany;
        KeptPlaces (*placesOf) (const KeptProjectPart&);
    } entries[] = {
        { (int) parts.tracks.size(), (int) kept.tracks.size(), "track", "tracks", "take", "takes", placesOfKeptTakes },
        { (int) parts.cues.size(), (int) kept.cues.size(), "cue", "cues", "cue", "cues", placesOfKeptCues },
        { parts.folderPaths.size(), kept.folderPaths().size(), "folder", "folders", "folder", "folders",
          [] (const KeptProjectPart& part) { return placesOfKeptPart (part); } },
    };

    for (const auto& entry : entries)
    {
        if (entry.count <= maxProjectEntries)
            continue;

        const auto name = counted (entry.count, entry.one, entry.many) + ", but a project may name at most "
                        + juce::String (maxProjectEntries) + ", or it would not open again. Remove "
                        + counted (entry.count - maxProjectEntries, entry.one, entry.many) + " from the list";

        if (entry.keptCount == 0)
            return "The project would name " + name + ".";

        // Each cause named as the open's box names it.
        const auto places = entry.placesOf (kept);
        const bool folders = &entry == &entries[2];
        const auto where = folders ? juce::String (" that ")
                                   : ", in " + (places.folders.size() == 1 ? juce::String ("a folder")
                                                                           : juce::String (places.folders.size()) + " folders")
                                         + " that ";

        return "With the " + counted (entry.keptCount, entry.keptOne, entry.keptMany) + " it keeps aside" + where
             + places.causeText() + " when it was opened, the project would name " + name
             + ", or let go of what is kept aside: choose Let go of kept takes in the Menu.";
    }

    return {};
}

} // namespace korvid
