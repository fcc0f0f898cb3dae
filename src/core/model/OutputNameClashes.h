#pragma once

#include "core/model/Preset.h"

namespace korvid
{

// One sentence for every output of a cue that would get the same file name as another,
// named in every format entry written exactly as the render names it. Pairs the schema and
// preset checks already refuse (same token, same short code, same mix name) are left to them.
struct OutputNameClashes
{
    // Refused by validatePreset: stems alike, mixes alike (an alternative mix named or coded
    // like the full mix among them).
    juce::StringArray presetErrors;

    // Refused by planning only, so that a preset with them can still be stored and read: a
    // stem beside a mix without a stems folder, and two format entries naming their files
    // alike in one folder. A sub-folder sets either right.
    juce::StringArray deliveryErrors;

    // Before any cue only: outputs whose names a placeholder makes too long to keep whole, so
    // that the cut alone makes them alike, where some fill of the empty fields keeps them apart.
    // What fills the field decides, and planning judges the names again with it, so these only
    // inform. Names the cut makes alike whatever the fields hold are clashes.
    juce::StringArray namesTooLong;
};

// The names as the run writes them, from the preset's metadata as it stands: a request's
// preset, whose fields planning has filled for its cue, with no placeholder where the run
// leaves a field empty.
OutputNameClashes findNameClashes (const Preset& preset);

// The names of a preset before any cue exists: placeholders stand in for its empty fields,
// which planning may fill per cue, so a template leaning on one is judged as it will be used.
OutputNameClashes findNameClashesBeforeCues (const Preset& preset);

} // namespace korvid
