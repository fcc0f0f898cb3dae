#pragma once

#include "core/model/OutputNaming.h"
#include "core/render/RenderPlanning.h"
#include "core/report/FileKind.h"

#include <vector>

namespace korvid
{

/** One output a request writes, a file in each format entry written. */
struct DeliveredOutput
{
    FileKind kind = FileKind::stem;
    OutputNameSource name;
};

/** The request's outputs in the order the render writes them, numbered as it numbers them:
    each stem that writes a file, the full mix when it is exported and each alternative mix
    that has members. */
std::vector<DeliveredOutput> deliveredOutputs (const RenderRequest& request);

/** The folder files of this kind go to for one format entry: the request's output folder
    or the sub-folder below it. Touches no disk. False, with one sentence, for a sub-folder
    that is no valid relative path. */
bool deliveredFolder (const RenderRequest& request, const OutputFormat& format, FileKind kind,
                      juce::File& folder, juce::String& error);

/** The file an output gets in that folder for one format entry, named as the template
    names it, before a free name is looked for. Unknown tokens go to the list when given. */
juce::File deliveredFile (const RenderRequest& request, const juce::File& folder, const OutputFormat& format,
                          const OutputNameSource& name, juce::StringArray* unknownTokens = nullptr);

/** The longest full path among every file the request writes, in every format entry
    written; the empty file when it writes none. Touches no disk. */
juce::File longestDeliveredPath (const RenderRequest& request);

/** Why a path the request would write breaks the path rule: the cue, the path, its length
    and the limit, in one sentence with what to do about it. */
juce::String pathTooLongSentence (const RenderRequest& request, const juce::File& file);

/** The path rule on every file of the request, checked before anything of it is written or
    created: false, with pathTooLongSentence of the longest path, when that one is longer
    than maxPathLength, and that path in `tooLong` when given. A request without an output
    folder passes: it fails elsewhere. */
bool checkDeliveredPaths (const RenderRequest& request, juce::String& error, juce::File* tooLong = nullptr);

} // namespace korvid
