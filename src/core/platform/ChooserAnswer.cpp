#include "core/platform/ChooserAnswer.h"

#include "core/platform/DiskNames.h"

#include <filesystem>
#include <optional>
#include <string>

namespace korvid
{
    namespace
    {
        constexpr const char* renameAdvice = " is not valid text: rename the file or folder (for example with convmv) "
                                             "and choose it again.";

        constexpr const char* lineBreakRefusal = "A chosen name holds a line break, which the desktop's file chooser "
                                                 "cannot pass on whole: rename the file or folder and choose it again.";

        void readPath (std::string_view path, ChooserAnswer& answer)
        {
            if (path.empty())
                return;

            juce::File file;

            if (path.front() == '/' && fileFromDiskPath (std::filesystem::path (path), file))
            {
                answer.files.push_back (file);
                return;
            }

            // A chooser that could not make text of a name prints something that is no path.
            answer.problems.addIfNotAlreadyThere (path.front() == '/'
                                                      ? "'" + escapedDiskBytes (path) + "'" + renameAdvice
                                                      : juce::String ("The chosen name") + renameAdvice);
        }

        /** The parts of `printed` between the separators, in order. */
        std::vector<std::string_view> partsOf (std::string_view printed, std::string_view separator)
        {
            std::vector<std::string_view> parts;

            for (;;)
            {
                const auto end = printed.find (separator);
                parts.push_back (printed.substr (0, end));

                if (end == std::string_view::npos)
                    return parts;

                printed.remove_prefix (end + separator.size());
            }
        }

        // Several files are picked in one folder: a line that is no path, or that lies in
        // another folder than the others, is what is left of a name cut at its line break.
        bool linesWereCut (const std::vector<std::string_view>& lines)
        {
            std::optional<std::string_view> folder;

            for (const auto& line : lines)
            {
                // What the chooser prints for a name it cannot show is said as such.
                if (line == "(null)")
                    continue;

                if (line.empty() || line.front() != '/')
                    return true;

                const auto lineFolder = line.substr (0, line.rfind ('/') + 1);

                if (folder.has_value() && *folder != lineFolder)
                    return true;

                folder = lineFolder;
            }

            return false;
        }
    }

    ChooserAnswer readChooserAnswer (std::string_view printed, ChooserFraming framing)
    {
        ChooserAnswer answer;

        // The one line break that ends the answer belongs to no name.
        if (! printed.empty() && printed.back() == '\n')
            printed.remove_suffix (1);

        if (printed.empty())
            return answer;

        if (framing == ChooserFraming::onePath)
        {
            readPath (printed, answer);
            return answer;
        }

        const auto parts = partsOf (printed, framing == ChooserFraming::joinedPaths ? std::string_view (chosenPathSeparator)
                                                                                    : std::string_view ("\n"));

        if (framing == ChooserFraming::onePathALine && linesWereCut (parts))
        {
            answer.problems.add (lineBreakRefusal);
            return answer;
        }

        for (const auto& part : parts)
            readPath (part, answer);

        return answer;
    }
}
