#include "core/session/UnfinishedSplits.h"

#include "core/audio/AudioFormats.h"
#include "core/audio/AudioProbe.h"
#include "core/audio/SplitPartCheck.h"
#include "core/model/OneLineText.h"
#include "core/model/PathGuards.h"
#include "core/platform/DiskNames.h"
#include "core/platform/FileMoves.h"
#include "core/platform/FilePresence.h"
#include "core/platform/FolderLock.h"
#include "core/platform/JsonSurrogatePairs.h"
#include "core/platform/SafeFileWriter.h"
#include "core/platform/TemporaryFiles.h"
#include "core/session/TrackFiles.h"

namespace korvid
{

namespace
{
    const char* const noteExtension = ".vlsplit";
    const char* const takeKey = "take";
    const char* const keptKey = "keptAs";
    const char* const secondKey = "secondPart";
    constexpr juce::int64 largestNoteBytes = 16 * 1024;

    // Another window settling the folder reads whole takes to tell its parts.
    constexpr int settleLockTimeoutMs = 30000;

    // A split takes no day: a writer that cannot be asked (another machine on a shared
    // folder) and has left its note alone that long is gone, as a temporary file's is.
    const juce::RelativeTime abandonedAge = juce::RelativeTime::days (1);

    bool isKnownMark (const juce::String& mark)
    {
        return mark.isNotEmpty() && mark.containsAnyOf ("123456789abcdef");
    }

    /** Whether the process that wrote the note has surely ended: it wrote on this machine and
        has ended, or this machine has been started again since, or the note is a day old. */
    bool isWriterGone (const juce::File& noteFile)
    {
        TemporaryFileWriter writer;

        if (! temporaryFileWriterOf (noteFile, writer))
            return false;

        if (! isTemporaryFileWriterRunning (writer))
            return true;

        const auto& self = thisTemporaryFileWriter();

        if (isKnownMark (self.machine) && isKnownMark (self.boot) && writer.machine == self.machine
            && isKnownMark (writer.boot) && writer.boot != self.boot)
            return true;

        const auto modified = noteFile.getLastModificationTime();
        return modified.toMilliseconds() > 0 && juce::Time::getCurrentTime() - modified >= abandonedAge;
    }

    // A name the note gives must name a file of its own folder, nothing else. Any other
    // character is one a take's name may hold here, a backslash on this system too.
    bool isPlainName (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == ".." || name.containsChar (0)
            || name.containsChar (juce::File::getSeparatorChar()))
            return false;

       #if JUCE_WINDOWS
        if (name.containsChar ('/'))
            return false;
       #endif

        return true;
    }

    /** The take's own file, as the split made the kept name of it; only for a kept name
        (isSplitSource). */
    juce::File originalOfKept (const juce::File& kept)
    {
        juce::String original;
        takeNameOfSplitSource (kept, original);
        return fileInFolder (kept.getParentDirectory(), original + kept.getFileExtension());
    }

    /** Whether the note's own name, which carries the kept name as a temporary file carries
        its target's, names this file. */
    bool isKeptNamedByNote (const juce::File& kept, const juce::File& noteFile)
    {
        juce::String namePart;
        bool mayBeCutShort = false;

        if (! temporaryFileNamePart (noteFile, namePart, mayBeCutShort))
            return false;

        const auto base = kept.getFileNameWithoutExtension();
        return base == namePart || (mayBeCutShort && namePart.isNotEmpty() && base.startsWith (namePart));
    }

    // A note is one object of three names: nothing nested, which the framework's parser
    // would go into once per level however deep a note that is not ours goes.
    bool holdsOneFlatObject (const juce::String& text)
    {
        int objects = 0;
        char quote = 0;

        for (auto* p = text.toRawUTF8(); *p != 0; ++p)
        {
            if (quote != 0)
            {
                if (*p == '\\' && p[1] != 0)
                    ++p;
                else if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '[' || (*p == '{' && ++objects > 1))
                return false;
        }

        return true;
    }

    /** The note as its split wrote it: false for one that cannot be read whole, or whose
        names do not agree with each other and with its own name (a changed byte, a hand's
        edit), whatever it reads as. */
    bool readSplitNote (const juce::File& noteFile, SplitNote& note)
    {
        if (noteFile.getSize() > largestNoteBytes)
            return false;

        juce::MemoryBlock bytes;

        if (! noteFile.loadFileAsData (bytes))
            return false;

        const std::string_view view (static_cast<const char*> (bytes.getData()), bytes.getSize());
        juce::String text;

        if (! textFromDiskBytes (view, text) || ! holdsOneFlatObject (text))
            return false;

        // The framework's writer spells a name beyond the Basic Multilingual Plane in escaped
        // pairs its parser does not join.
        juce::var parsed;

        if (juce::JSON::parse (withEscapedSurrogatePairsJoined (text), parsed).failed() || ! parsed.isObject())
            return false;

        const auto& take = parsed[takeKey];
        const auto& kept = parsed[keptKey];
        const auto& second = parsed[secondKey];

        if (! take.isString() || ! kept.isString() || ! second.isString() || ! isPlainName (take.toString())
            || ! isPlainName (kept.toString()) || ! isPlainName (second.toString()))
            return false;

        const auto folder = noteFile.getParentDirectory();
        note.original = fileInFolder (folder, take.toString());
        note.keptSource = fileInFolder (folder, kept.toString());
        note.secondPart = fileInFolder (folder, second.toString());

        // Only ever a kept original goes back, to the name it was kept from, and only the part
        // the split began beside it is looked at.
        return isSplitSource (note.keptSource) && ! isSplitSource (note.original) && ! isSplitSource (note.secondPart)
            && note.original == originalOfKept (note.keptSource) && isKeptNamedByNote (note.keptSource, noteFile)
            && note.secondPart != note.original && note.secondPart != note.keptSource;
    }

    /** A part as the split writes it: readable, as long as the original, at its rate and with
        its channels. */
    bool isWholePart (const juce::File& part, const AudioFileInfo& source)
    {
        AudioFileInfo info;
        juce::String error;

        return part.existsAsFile() && probeAudioFile (part, info, error) && info.lengthInSamples == source.lengthInSamples
            && info.numChannels == source.numChannels && info.sampleRate == source.sampleRate;
    }

    juce::String quoted (const juce::File& file)
    {
        return "'" + shownOnOneLine (file.getFileName()) + "'";
    }

    juce::String cutOffOpening (const juce::File& folder, const juce::File& original)
    {
        return "The split of " + quoted (original) + " in " + shownOnOneLine (folder.getFullPathName())
             + " was cut off before it finished";
    }

    void settle (const juce::File& folder, const juce::File& noteFile, const SplitNote& note, UnfinishedSplits& found)
    {
        std::error_code why;
        const auto kept = filePresence (note.keptSource, why);

        // The disk would not say: another import looks again.
        if (kept == FilePresence::unknown)
            return;

        // Put back, or settled by hand since.
        if (kept == FilePresence::absent)
        {
            removeSplitNote (noteFile);
            return;
        }

        const auto opening = cutOffOpening (folder, note.original);

        if (isFileNameTaken (note.original, note.keptSource))
        {
            AudioFileInfo source;
            juce::String error;
            const bool sourceRead = probeAudioFile (note.keptSource, source, error);
            const bool firstWhole = sourceRead && isWholePart (note.original, source);
            const bool secondWhole = sourceRead && isWholePart (note.secondPart, source);

            // It had ended; only the note was left behind.
            if (firstWhole && secondWhole)
            {
                removeSplitNote (noteFile);
                return;
            }

            // A first part the split wrote whole holds nothing its original does not: it goes,
            // and the original takes its name back. Anything else there is never touched.
            if (firstWhole && isSplitPartOf (note.original, note.keptSource, SplitPartSide::first)
                && note.original.deleteFile())
            {
                found.removed.add (note.original);
            }
            else
            {
                auto sentence = opening + ". Its original is kept as " + quoted (note.keptSource) + "; ";

                if (firstWhole)
                    sentence << quoted (note.original) << " holds its first part, but its second part, " << quoted (note.secondPart)
                             << ", is " << (note.secondPart.exists() ? "cut short" : "missing");
                else
                    sentence << quoted (note.original) << " beside it is not a whole part of it";

                sentence << ". To take the split back, move " << quoted (note.original) << " out of the folder and rename "
                         << quoted (note.keptSource) << " to " << quoted (note.original) << ".";
                found.sentences.add (sentence);
                found.stillKept.add (note.keptSource);
                return;
            }
        }

        if (! moveFileWithoutReplacing (note.keptSource, note.original))
        {
            found.sentences.add (opening + ". Its original is kept as " + quoted (note.keptSource)
                                 + ", which could not be given its own name back: rename it to "
                                 + quoted (note.original) + " to have the take back.");
            found.stillKept.add (note.keptSource);
            return;
        }

        removeSplitNote (noteFile);
        found.putBack.push_back ({ note.keptSource, note.original });

        auto sentence = opening + "; its original is back under its own name.";

        // A second part written whole goes the same way; whatever else has its name stays.
        if (note.secondPart.exists())
        {
            if (isSplitPartOf (note.secondPart, note.original, SplitPartSide::second) && note.secondPart.deleteFile())
                found.removed.add (note.secondPart);
            else
                sentence << " " << quoted (note.secondPart) << ", which that split had begun, was left as it is.";
        }

        found.sentences.add (sentence);
    }

    /** A note that cannot be read is never taken at its word, nor ever dropped while what it
        kept aside is there: the original its own name points to (a split source of that name)
        is named with how to take the split back, and the note stays until that is done. A note
        that points to none (cut short while it was written, before anything moved, or settled
        by hand) goes. */
    void sayUnreadableNote (const juce::File& folder, const juce::File& noteFile, const std::vector<juce::File>& folderFiles,
                            UnfinishedSplits& found)
    {
        juce::Array<juce::File> keptFiles;

        for (const auto& file : folderFiles)
            if (isSplitSource (file) && matchesAudioFileWildcard (file) && isKeptNamedByNote (file, noteFile)
                && file.existsAsFile())
                keptFiles.add (file);

        if (keptFiles.isEmpty())
        {
            removeSplitNote (noteFile);
            return;
        }

        for (const auto& kept : keptFiles)
        {
            const auto original = originalOfKept (kept);
            auto sentence = cutOffOpening (folder, original) + ", and the note it left cannot be read. Its original is kept as "
                          + quoted (kept) + "; to take the split back, ";

            if (isFileNameTaken (original, kept))
                sentence << "move " << quoted (original) << " out of the folder and ";

            sentence << "rename " << quoted (kept) << " to " << quoted (original) << ".";
            found.sentences.add (sentence);
            found.stillKept.add (kept);
        }
    }

    /** An audio file a writer of ours began beside its target and never named: never a take. */
    bool isLeftoverAudio (const juce::File& file)
    {
        return file.getFileName().startsWithChar ('.') && matchesAudioFileWildcard (file) && isLeftoverTemporaryFile (file);
    }
}

bool writeSplitNote (const SplitNote& note, juce::File& noteFile, juce::String& error)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (takeKey, note.original.getFileName());
    object->setProperty (keptKey, note.keptSource.getFileName());
    object->setProperty (secondKey, note.secondPart.getFileName());
    const juce::var value (object);

    const auto folder = note.original.getParentDirectory();
    const auto file = temporaryFileFor (fileInFolder (folder, note.keptSource.getFileNameWithoutExtension() + noteExtension));

    if (! writeFileSafely (file, juce::JSON::toString (value, true), error))
        return false;

    noteFile = file;
    return true;
}

void removeSplitNote (const juce::File& noteFile)
{
    if (noteFile != juce::File())
        noteFile.deleteFile();
}

bool isSplitNoteFile (const juce::File& file)
{
    return file.getFileExtension().equalsIgnoreCase (noteExtension) && isTemporaryFileName (file);
}

UnfinishedSplits settleUnfinishedSplits (const juce::File& folder, const std::vector<juce::File>& folderFiles)
{
    UnfinishedSplits found;

    std::vector<juce::File> notes;

    for (const auto& file : folderFiles)
        if (isSplitNoteFile (file) && isWriterGone (file))
            notes.push_back (file);

    if (! notes.empty())
    {
        // Two windows importing the folder at once would settle the same split, one deleting
        // a part the other has just put the original in place of: one at a time, each looking
        // again at what the other left. One that waits too long leaves it to the next import.
        const FolderLock lock (folder, settleLockTimeoutMs);

        for (const auto& file : notes)
        {
            if (lock.timedOut() || ! file.existsAsFile())
                continue;

            SplitNote note;

            if (readSplitNote (file, note))
                settle (folder, file, note, found);
            else
                sayUnreadableNote (folder, file, folderFiles, found);
        }
    }

    // What a writer that has gone began and never named (a split's parts, cut off half-way):
    // each is made of audio held elsewhere, never the only copy of it.
    for (const auto& file : folderFiles)
        if (isLeftoverAudio (file) && file.deleteFile())
            found.removed.add (file);

    return found;
}

} // namespace korvid
