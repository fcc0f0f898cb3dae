#include "core/platform/ChooserAnswer.h"

#include "core/platform/DiskNames.h"

#include <filesystem>

namespace korvid
{
    namespace
    {
        constexpr const char* renameAdvice = " is not valid text: rename the file or folder (for example with convmv) "
                                             "and choose it again.";

        void readLine (std::string_view line, ChooserAnswer& answer)
        {
            if (line.empty())
                return;

            juce::File file;

            if (line.front() == '/' && fileFromDiskPath (std::filesystem::path (line), file))
            {
                answer.files.push_back (file);
                return;
            }

            // A chooser that could not make text of a name prints something that is no path.
            answer.problems.addIfNotAlreadyThere (line.front() == '/'
                                                      ? "'" + escapedDiskBytes (line) + "'" + renameAdvice
                                                      : juce::String ("The chosen name") + renameAdvice);
        }
    }

    ChooserAnswer readChooserAnswer (std::string_view printed)
    {
        ChooserAnswer answer;

        // Only line breaks part the paths: a name may begin or end with a blank.
        while (! printed.empty())
        {
            const auto end = printed.find ('\n');
            readLine (printed.substr (0, end), answer);

            if (end == std::string_view::npos)
                break;

            printed.remove_prefix (end + 1);
        }

        return answer;
    }
}
