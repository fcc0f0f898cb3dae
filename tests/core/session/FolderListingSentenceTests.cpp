#include "core/session/FolderListingSentence.h"

#include <gtest/gtest.h>

using namespace korvid;

// A listing that stops part way cannot be made on purpose on a disk that works, so its
// sentence is shown here beside the others, each with the system's own reason.
TEST (FolderListingSentence, SaysWhyAFolderWasNotListedOrListedOnlyInPart)
{
    const struct
    {
        const char* label;
        bool listed;
        std::errc error;   // std::errc() for none
        const char* sentence;
    } cases[] = {
        { "listed whole", true, std::errc(), "" },
        { "no permission", false, std::errc::permission_denied,
          "'Film/Cue 2' could not be listed: permission denied; the takes in it were not imported." },
        { "gone meanwhile", false, std::errc::no_such_file_or_directory,
          "'Film/Cue 2' could not be listed: no such file or directory; the takes in it were not imported." },
        { "a read error part way", true, std::errc::io_error,
          "'Film/Cue 2' could be listed only in part: input/output error; some of the takes in it may not have been "
          "imported." },
    };

    for (const auto& c : cases)
    {
        FolderListing listing;
        listing.listed = c.listed;
        listing.error = c.error == std::errc() ? std::error_code() : std::make_error_code (c.error);

        EXPECT_EQ (sentenceForIncompleteListing ("Film/Cue 2", listing), c.sentence) << c.label;
    }
}
