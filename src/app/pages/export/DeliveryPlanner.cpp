#include "app/pages/export/DeliveryPlanner.h"

#include "app/pages/export/NamingPreview.h"
#include "core/render/OutputFiles.h"

#include <algorithm>

namespace korvid::ui
{
    std::vector<Track> tracksForPlanning (const std::vector<Track>& tracks)
    {
        std::vector<Track> copies;
        copies.reserve (tracks.size());

        for (const auto& track : tracks)
        {
            Track copy;
            copy.file = track.file;
            copy.info = track.info;
            copy.cueId = track.cueId;
            copy.error = track.error;
            copy.stemId = track.stemId;
            copies.push_back (std::move (copy));
        }

        return copies;
    }

    PlannedDelivery planDelivery (const PlanningInputs& inputs, RenderPlanningCache& cache, const CancelTest& cancelled)
    {
        PlannedDelivery delivery;
        delivery.sessionVersion = inputs.sessionVersion;
        delivery.preset = inputs.preset;
        delivery.exportFolder = inputs.exportFolder;
        delivery.analysisOnly = inputs.analysisOnly;
        delivery.plan = cache.plan (*inputs.preset, *inputs.tracks, *inputs.cues, inputs.exportFolder,
                                    inputs.analysisOnly, cancelled);
        // Not a reason to refuse the run: the rest is delivered, and the report names these.
        if (inputs.keptPart != nullptr && ! inputs.keptPart->isEmpty())
        {
            auto items = keptAsideItems (*inputs.keptPart, *inputs.cues);

            for (const auto& item : items)
                delivery.plan.issues.warnings.add (keptAsideSentence (item));

            delivery.keptAside = std::make_shared<const std::vector<KeptAsideItem>> (std::move (items));
        }

        if (! inputs.analysisOnly)
            return delivery;

        // The first cue's files as the render names them; until a cue writes a stem, the
        // preset's own stems show how the names will look.
        const auto& requests = delivery.plan.requests;
        const bool writesStems = ! inputs.cues->empty() && ! requests.empty()
            && std::any_of (requests.front().request.stems.begin(), requests.front().request.stems.end(),
                            [] (const RequestStem& stem) { return isStemExported (stem); });

        delivery.namingPreview = writesStems ? namingPreviewText (requests.front().request)
                                             : namingPreviewText (*inputs.preset, *inputs.cues);

        return delivery;
    }

    //==============================================================================
    DeliveryPlanner::~DeliveryPlanner()
    {
        newest->analysis.store (-1);
        newest->render.store (-1);
        pool.cancelAll();
    }

    int DeliveryPlanner::request (PlanningInputs inputs, Callback onPlanned)
    {
        const int number = ++lastNumber;
        newest->of (inputs.analysisOnly).store (number);

        // Said as a plan that cannot be used, should no thread take the request.
        auto refused = std::make_shared<PlannedDelivery>();
        refused->number = number;
        refused->sessionVersion = inputs.sessionVersion;
        refused->preset = inputs.preset;
        refused->exportFolder = inputs.exportFolder;
        refused->analysisOnly = inputs.analysisOnly;
        auto answer = onPlanned;

        const bool added = pool.add ([cacheToUse = cache, newestRequests = newest, number, inputs = std::move (inputs),
                   onPlanned = std::move (onPlanned)] (const WorkerPool::StopTest& shouldStop)
        {
            // A newer request came while this one waited: its plan would be dropped anyway.
            if (number != newestRequests->of (inputs.analysisOnly).load())
                return;

            auto delivery = std::make_shared<PlannedDelivery> (planDelivery (inputs, *cacheToUse, shouldStop));

            if (shouldStop())
                return;

            delivery->number = number;
            onPlanned (std::move (delivery));
        });

        if (! added)
        {
            refused->plan.issues.errors.add (pool.whyRefused());
            answer (std::move (refused));
        }

        return number;
    }

    void DeliveryPlanner::discard (std::shared_ptr<PlannedDelivery> delivery)
    {
        // The job holds the only reference until the worker lets it go.
        if (delivery != nullptr)
            pool.add ([toFree = std::move (delivery)] (const WorkerPool::StopTest&) mutable { toFree.reset(); });
    }
}
