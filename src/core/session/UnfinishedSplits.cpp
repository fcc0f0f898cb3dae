#include "core/session/UnfinishedSplits.h"

#include "core/audio/AudioProbe.h"
#include "core/model/OneLineText.h"
#include "core/model/PathGuards.h"
#include "core/platform/DiskNames.h"
#include "core/platform/FileMoves.h"
#include "core/platform/FilePresence.h"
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

    // A name the note gives must name a file of its own folder, nothing else.
    bool isPlainName (const juce::String& name)
    {
        return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\")
            && ! name.containsChar (0);
    }

    enum class NoteRead { read, unreadable, notANote };

    NoteRead readSplitNote (const juce::File& noteFile, SplitNote& note)
    {
        const auto size = noteFile.getSize();

        if (size > largestNoteBytes)
            return NoteRead::unreadable;

        juce::MemoryBlock bytes;

        if (! noteFile.loadFileAsData (bytes))
            return NoteRead::unreadable;

        const std::string_view view (static_cast<const char*> (bytes.getData()), bytes.getSize());
        juce::String text;

        if (! textFromDiskBytes (view, text))
            return NoteRead::notANote;

        const auto parsed = juce::JSON::parse (text);
        const auto folder = noteFile.getParentDirectory();
        const auto take = parsed[takeKey].toString();
        const auto kept = parsed[keptKey].toString();
        const auto second = parsed[secondKey].toString();

        if (! isPlainName (take) || ! isPlainName (kept) || ! isPlainName (second))
            return NoteRead::notANote;

        note.original = fileInFolder (folder, take);
        note.keptSource = fileInFolder (folder, kept);
        note.secondPart = fileInFolder (folder, second);

        // Only ever a kept original goes back, and only to a name of its own kind.
        if (! isSplitSource (note.keptSource) || isSplitSource (note.original)
            || ! note.keptSource.getFileExtension().equalsIgnoreCase (note.original.getFileExtension()))
            return NoteRead::notANote;

        return NoteRead::read;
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

        const auto opening = "The split of " + quoted (note.original) + " in " + shownOnOneLine (folder.getFullPathName())
                           + " was cut off before it finished";

        if (! isFileNameTaken (note.original, note.keptSource))
        {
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

            if (note.secondPart.exists())
                sentence << " " << quoted (note.secondPart) << ", which that split had begun, was left as it is.";

            found.sentences.add (sentence);
            return;
        }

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
    TemporaryFileWriter writer;
    return file.getFileName().startsWithChar ('.') && file.getFileExtension().equalsIgnoreCase (noteExtension)
        && temporaryFileWriterOf (file, writer);
}

UnfinishedSplits settleUnfinishedSplits (const juce::File& folder, const std::vector<juce::File>& folderFiles)
{
    UnfinishedSplits found;

    for (const auto& file : folderFiles)
    {
        if (! isSplitNoteFile (file) || ! isWriterGone (file))
            continue;

        SplitNote note;
        const auto read = readSplitNote (file, note);

        // Cut short while it was written: its split had not moved anything yet.
        if (read == NoteRead::notANote)
            removeSplitNote (file);

        if (read == NoteRead::read)
            settle (folder, file, note, found);
    }

    return found;
}

} // namespace korvid
