/*
 * Writes and reads the recent list as text, one path a line. recentPathsText writes a path plainly
 * only when reading it back by trimming would give it whole, and otherwise as a JSON string;
 * recentPathsFromText trims each line and decodes the lines that begin with a double quote, so
 * each written path reads back as itself.
 */
#include "app/RecentPaths.h"

#include "core/storage/JsonParsing.h"

namespace korvid::ui
{
    namespace
    {
        bool readsBackAsPlainLine (const juce::String& path)
        {
            // Reading trims each line, and a leading quote marks a JSON string.
            if (path.trim() != path || path.startsWithChar ('"'))
                return false;

            for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
                if (*p < 32 || *p == 127)
                    return false;

            return true;
        }

        bool readQuotedLine (const juce::String& line, juce::String& path)
        {
            // The document reader, not the framework's string reader, so that a character
            // written as an escaped UTF-16 pair reads as itself.
            juce::var parsed;
            juce::String error;

            // The brackets make the line an array: exactly one string must come out, so a line
            // such as "a","b" is refused.
            if (! parseJsonDocument ("[" + line + "]", parsed, error) || parsed.size() != 1 || ! parsed[0].isString())
                return false;

            path = parsed[0].toString();
            return true;
        }
    }

    juce::String recentPathsText (const juce::StringArray& paths)
    {
        juce::StringArray lines;

        for (const auto& path : paths)
            lines.add (readsBackAsPlainLine (path) ? path : juce::JSON::toString (path));

        return lines.joinIntoString ("\n");
    }

    juce::StringArray recentPathsFromText (const juce::String& text)
    {
        juce::StringArray lines, paths;
        lines.addLines (text);

        for (const auto& line : lines)
        {
            auto path = line.trim();

            // A quoted line that fails to read is dropped, not kept as typed.
            if (path.startsWithChar ('"') && ! readQuotedLine (path, path))
                continue;

            if (path.isNotEmpty())
                paths.add (path);
        }

        return paths;
    }
}
