#include "core/model/TakeIdentity.h"

#include <cmath>

namespace korvid
{

bool TakeIdentity::isComplete() const noexcept
{
    return fileBytes > 0 && lengthInFrames > 0 && sampleRate > 0.0 && channels > 0 && modifiedUtcMs != 0;
}

bool isSameRecording (const TakeIdentity& a, const TakeIdentity& b) noexcept
{
    return a.isComplete() && b.isComplete() && a.fileBytes == b.fileBytes && a.lengthInFrames == b.lengthInFrames
        && a.sampleRate == b.sampleRate && a.channels == b.channels
        // As doubles: a hand-edited document's extreme times must not overflow the difference.
        && std::abs ((double) a.modifiedUtcMs - (double) b.modifiedUtcMs) <= (double) sameModificationTimeMs;
}

} // namespace korvid
