/*
 * Works out, from a render request, which request stems each alternative mix sums, in the order
 * the schema lists its members. It also derives two numbers from those lists: the file index of
 * each written mix after the full mix, and the most finished stems held at once while a mix waits
 * for a member listed ahead of them.
 */
#include "core/render/AlternativeMixMembers.h"

#include "core/render/OutputFiles.h"

#include <set>

namespace korvid
{

std::vector<AlternativeMixMembers> alternativeMixMembers (const RenderRequest& request)
{
    const auto& preset = request.preset;
    std::vector<AlternativeMixMembers> mixes;

    if (! preset.exportSettings.exportSubmixes)
        return mixes;

    for (size_t m = 0; m < preset.schema.submixes.size(); ++m)
    {
        AlternativeMixMembers mix;
        mix.submixIndex = m;

        // Each listed id takes the first exported request stem with that id that the mix does not
        // hold yet, so mix.stems follows the member list, not stem order.
        for (const auto& id : preset.schema.submixes[m].stems)
        {
            for (size_t s = 0; s < request.stems.size(); ++s)
            {
                const auto& stem = request.stems[s];

                // A member listed twice is still summed once.
                if (stem.id == id && isStemExported (stem)
                    && std::find (mix.stems.begin(), mix.stems.end(), s) == mix.stems.end())
                {
                    mix.stems.push_back (s);
                    break;
                }
            }
        }

        mixes.push_back (std::move (mix));
    }

    return mixes;
}

int mostMembersWaiting (const std::vector<AlternativeMixMembers>& mixes, size_t stemCount)
{
    std::vector<size_t> summed (mixes.size(), 0);   // members each mix has summed so far
    int most = 0;

    for (size_t finished = 0; finished < stemCount; ++finished)
    {
        std::set<size_t> waiting;

        for (size_t m = 0; m < mixes.size(); ++m)
        {
            const auto& members = mixes[m].stems;

            // Finished members are summed in list order. The first unfinished member stops the
            // mix, and any finished member after it is held. Example: members {2, 0} hold stem 0
            // while stems 0 and 1 finish, then sum both once stem 2 finishes, so the result is 1.
            while (summed[m] < members.size() && members[summed[m]] <= finished)
                ++summed[m];

            for (size_t j = summed[m]; j < members.size(); ++j)
                if (members[j] <= finished)
                    waiting.insert (members[j]);
        }

        // The set counts a stem held for several mixes once.
        most = juce::jmax (most, (int) waiting.size());
    }

    return most;
}

int alternativeMixFileIndex (int fullMixIndex, const std::vector<AlternativeMixMembers>& mixes, size_t position)
{
    int writtenBefore = 0;

    // Mixes without members write no file, so they take no number. With full mix index 5 and mixes
    // [written, empty, written], position 2 gets 5 + 1 + 1 = 7.
    for (size_t m = 0; m < position && m < mixes.size(); ++m)
        if (! mixes[m].stems.empty())
            ++writtenBefore;

    return fullMixIndex + 1 + writtenBefore;
}

} // namespace korvid
