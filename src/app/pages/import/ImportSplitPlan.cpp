#include "app/pages/import/ImportSplitPlan.h"

#include "core/model/OutputNaming.h"
#include "core/platform/FileNameLength.h"
#include "core/session/TrackFiles.h"
#include "core/model/PathGuards.h"

namespace korvid::ui
{
    bool planTrackSplitFiles (const juce::File& trackFile, const juce::String& name, TrackSplitFiles& files,
                              juce::String& error)
    {
        const auto safeName = sanitiseFileName (name.trim(), "-", {}, 120);

        if (safeName.isEmpty())
        {
            error = "That name has nothing in it that can be used for a file name.";
            return false;
        }

        const auto folder = trackFile.getParentDirectory();
        const auto extension = trackFile.getFileExtension();
        const auto secondPart = nonexistentFileInFolder (folder, safeName, extension);

        // Imports skip such names as the sources of earlier splits: the part would vanish.
        if (const auto refusal = whyTakeCannotTakeName (secondPart); refusal.isNotEmpty())
        {
            error = refusal;
            return false;
        }

        const auto keptSource = nonexistentFileInFolder (folder, trackFile.getFileNameWithoutExtension() + "_splitted",
                                                         extension);

        // Before the part's own length: no name typed for the part would help here.
        if (! isFileNameLengthAllowed (keptSource.getFileName()))
        {
            error = "The original cannot be kept beside its parts: its name with _splitted added "
                  + fileNameExcessText (keptSource.getFileName()) + ". Give the take a shorter name first.";
            return false;
        }

        if (const auto tooLong = whyFileNameIsTooLong (secondPart); tooLong.isNotEmpty())
        {
            error = tooLong;
            return false;
        }

        files.firstPart = trackFile;
        files.secondPart = secondPart;
        files.keptSource = keptSource;
        error.clear();
        return true;
    }

    juce::String proposedSplitPartName (const juce::File& trackFile)
    {
        const auto base = trackFile.getFileNameWithoutExtension();
        const auto folder = trackFile.getParentDirectory();
        const auto extension = trackFile.getFileExtension();

        // A very long name loses its number to the length limit; then the split's own
        // numbering has to do.
        for (int number = 2; number < 10000; ++number)
        {
            const auto name = base + " " + juce::String (number);
            const auto safeName = sanitiseFileName (name, "-", {}, 120);

            if (! safeName.endsWith (juce::String (number)))
                break;

            // As it will be written: a character no file name may hold is shown replaced.
            if (! fileInFolder (folder, safeName + extension).exists())
                return safeName;
        }

        return sanitiseFileName (base + " 2", "-", {}, 120);
    }
}
