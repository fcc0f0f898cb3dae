/*
 * Decides whether a file may be renamed within its own folder, words any refusal for the user, and
 * then carries out an allowed rename. checkFileRename builds the target once and settles the cases
 * that need no rename. It hands the rest to whyNameCannotBeUsed, whose checks run in a fixed order
 * so that the first rule broken is the one reported. renameCheckedFile is meant to be called
 * afterwards with the target the check approved.
 */
#include "core/session/FileRenameCheck.h"

#include "core/model/OutputNaming.h"
#include "core/model/PathGuards.h"
#include "core/platform/FileMoves.h"
#include "core/session/Session.h"
#include "core/session/TrackFiles.h"

namespace korvid
{

namespace
{
    juce::String whyFileIsNotThere (RenamedFile kind)
    {
        if (kind == RenamedFile::take)
            return "That file is not where it was imported from. It may have been moved or renamed since it "
                   "was added to the list.";

        return "That file is not where the report says it is. It may have been moved or renamed since it was written.";
    }

    juce::String whyNameCannotBeUsed (const juce::File& file, const juce::File& target, const Session* takes,
                                      const juce::StringArray& readers)
    {
        // Only a file that some track reads has to meet the rule for take names.
        if (! readers.isEmpty())
            if (const auto refusal = whyTakeCannotTakeName (target); refusal.isNotEmpty())
                return refusal;

        if (! isWithinFolder (file.getParentDirectory(), target))
            return "That name would put the file outside its own folder.";

        if (! isPathLengthAllowed (target))
            return "That name makes the path too long for this system.";

        if (const auto tooLong = whyFileNameIsTooLong (target); tooLong.isNotEmpty())
            return tooLong;

        if (isFileNameTaken (target, file))
            return "There is already a file called '" + target.getFileName() + "' in that folder.";

        // A take gone from the disk still names its track: a file renamed onto that name would
        // be read as that take. Those reading this very file go with it and are no clash.
        if (takes != nullptr)
            return takes->whyNameIsTakenByAnotherTrack (target, readers);

        return {};
    }
}

FileRenameCheck checkFileRename (const juce::File& file, const juce::String& newName, RenamedFile kind,
                                 const Session* takes, const juce::StringArray& readers)
{
    FileRenameCheck check;
    // The target is built before any check, so a caller gets it back even with a refusal.
    check.target = fileRenamedInPlace (file, newName);

    // The file's absence is reported before anything about the name. The full paths are compared
    // as text, so a change of letter case only, such as x.wav to X.wav, is not "nothing" and goes
    // on to the name checks.
    if (! file.existsAsFile())
        check.refusal = whyFileIsNotThere (kind);
    else if (check.target == juce::File())
        check.refusal = "That name has nothing in it that can be used for a file name.";
    else if (check.target.getFullPathName() == file.getFullPathName())
        check.changesNothing = true;
    else
        check.refusal = whyNameCannotBeUsed (file, check.target, takes, readers);

    return check;
}

bool renameCheckedFile (const juce::File& file, const juce::File& target, juce::String& error)
{
    // A move that never replaces means a file that appears under the target name after the check
    // is not overwritten.
    if (moveFileWithoutReplacing (file, target))
    {
        // Cleared on success, so a caller that reuses the string sees no old message.
        error.clear();
        return true;
    }

    // The system's own reason is not passed on: every failed move gives this one sentence.
    error = "The file could not be renamed. It may be open in another program.";
    return false;
}

} // namespace korvid
