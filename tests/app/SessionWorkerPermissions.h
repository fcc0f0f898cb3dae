#pragma once

#include "app/SessionJobs.h"
#include "support/FolderPermissionsForRoot.h"
#include "support/MessageLoop.h"

#include <memory>
#include <optional>

namespace korvid::test
{
    /** Makes folder permissions hold on the session's worker for the life of the object, as
        FolderPermissionsForRoot does for the thread that makes it: imports and project opens
        read the disk there. Capabilities belong to a thread, so a job of its own lays them
        down before the jobs under test and another takes them up again after them; the worker
        is one thread that runs its jobs in order. */
    class SessionWorkerPermissions
    {
    public:
        explicit SessionWorkerPermissions (ui::SessionJobs& sessionJobs) : jobs (sessionJobs)
        {
            jobs.start ("Waiting for the test.", [held = held] (const CancelTest&) -> ui::SessionJobs::Answer
            {
                held->emplace();
                return {};
            });
        }

        /** Runs the message loop until the worker has its capabilities back. */
        ~SessionWorkerPermissions()
        {
            const auto job = jobs.start ("Waiting for the test.", [held = held] (const CancelTest&) -> ui::SessionJobs::Answer
            {
                held->reset();
                return {};
            });

            pumpMessagesUntil ([this, job] { return ! jobs.isRunning (job); });
        }

        SessionWorkerPermissions (const SessionWorkerPermissions&) = delete;
        SessionWorkerPermissions& operator= (const SessionWorkerPermissions&) = delete;

    private:
        ui::SessionJobs& jobs;
        std::shared_ptr<std::optional<FolderPermissionsForRoot>> held = std::make_shared<std::optional<FolderPermissionsForRoot>>();
    };
}
