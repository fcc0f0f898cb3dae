#include "app/SettingsFile.h"
#include "app/TemplateChanges.h"
#include "app/AppState.h"
#include "support/OtherWindow.h"

#include <benchmark/benchmark.h>

#include <functional>

// A change to the settings and one to the stem templates, made while another window, in a
// process of its own, holds the lock of the folder they share for half a second and then lets
// go. The figure to read is the message thread's longest stall from the change until it is
// written: how long the window stood still. The real time is mostly the other window's hold.
namespace
{
constexpr double holdMs = 500.0;

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

struct SharedFolder
{
    SharedFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("velvane-shared-folder-bench", {}, false)),
          folder (root.getChildFile ("Velvane"))
    {
        folder.createDirectory();
    }

    ~SharedFolder() { root.deleteRecursively(); }

    juce::File root, folder;
};

// `change` starts the change and calls its argument once the change has ended.
void measureStall (benchmark::State& state, const juce::File& folder,
                   const std::function<void (std::function<void()>)>& change)
{
    juce::MessageManager::getInstance();
    double longestStall = 0.0, longestWait = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        korvid::test::OtherWindow other;

        if (! other.holdLockOf (folder))
        {
            state.SkipWithError ("The other window did not take the lock.");
            break;
        }

        state.ResumeTiming();

        bool ended = false;
        const auto started = now();
        change ([&ended] { ended = true; });
        auto last = now();
        longestStall = juce::jmax (longestStall, last - started);
        bool holding = true;

        while (! ended)
        {
            if (holding && last - started >= holdMs)
            {
                // Ending the other process is the benchmark's own wait, not the window's.
                other.end();
                holding = false;
                last = now();
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            const auto t = now();
            longestStall = juce::jmax (longestStall, t - last);
            last = t;
        }

        longestWait = juce::jmax (longestWait, now() - started);
    }

    state.counters["longest stall ms"] = longestStall;
    state.counters["longest wait ms"] = longestWait;
}

void BM_SettingsSaveWhileAnotherProcessHoldsTheLock (benchmark::State& state)
{
    const SharedFolder shared;
    korvid::ui::SettingsFile settings (shared.folder.getChildFile ("Velvane.settings"),
                                       korvid::ui::AppState::settingsOptionsFor ("Velvane"));
    int round = 0;

    measureStall (state, shared.folder, [&settings, &round] (std::function<void()> ended)
    {
        settings.setValue ("uiScalePercent", 100 + ++round % 20);
        settings.save();
        settings.whenSaved ([ended] (korvid::ui::SettingsFile::SaveEnd) { ended(); });
    });
}
BENCHMARK (BM_SettingsSaveWhileAnotherProcessHoldsTheLock)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

void BM_TemplateChangeWhileAnotherProcessHoldsTheLock (benchmark::State& state)
{
    const SharedFolder shared;
    korvid::TemplateStore store (shared.folder.getChildFile ("StemTemplates.json"));
    korvid::ui::TemplateChanges changes (store, {});
    int round = 0;

    measureStall (state, shared.folder, [&changes, &round] (std::function<void()> ended)
    {
        const korvid::StemTemplate added ({}, "Template " + juce::String (++round), {}, 0xff8a8f94, { "word" }, {});

        changes.make ([added] (korvid::TemplateStore& s, const korvid::FolderLock& lock, juce::String& error)
        {
            return s.addOrReplace (added, lock, error);
        },
        [ended] (bool, const juce::String&) { ended(); });
    });
}
BENCHMARK (BM_TemplateChangeWhileAnotherProcessHoldsTheLock)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
}
