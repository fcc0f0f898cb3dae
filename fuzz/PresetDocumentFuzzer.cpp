#include "core/platform/TextLocale.h"
#include "core/storage/PresetDocument.h"
#include "core/storage/TextDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    korvid::setTextLocale();
    return 0;
}

// The reader must refuse bad input with at least one sentence, and whatever it accepts
// must be written as a document that reads back as the same preset, every text and list
// of it included.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same conversion a preset file goes through when it is loaded.
    const auto text = korvid::textFromBytes (data, size);
    const auto result = korvid::parsePresetJson (text);

    if (! result.ok)
    {
        if (result.validation.errors.isEmpty())
            std::abort();

        return 0;
    }

    const auto again = korvid::parsePresetJson (korvid::presetToJson (result.preset));

    if (! again.ok || ! korvid::presetsFullyEqual (again.preset, result.preset)
        || again.preset.modifiedUtcMs != result.preset.modifiedUtcMs
        || again.validation.warnings != result.validation.warnings)
        std::abort();

    return 0;
}
