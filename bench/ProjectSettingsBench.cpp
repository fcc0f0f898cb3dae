#include "PageBenchSupport.h"

#include "app/MainComponent.h"
#include "app/SessionWorkerPermissions.h"
#include "app/pages/export/ExportPage.h"
#include "app/pages/import/ImportPage.h"
#include "core/storage/ProjectFile.h"
#include "ui/ScriptedDialogs.h"

#include <sys/stat.h>

// A project laid on the list as it was saved, in the whole window: every page built and
// listening. Each cue holds Brass and Piano (one take per cue at 2048 cues, the track limit);
// in the project "with settings" every cue is renamed, every other one switched off, each
// trimmed, each Brass locked to Percussion High and each Piano placed by hand on Drones; the
// plain project holds the same takes as imported. Timed from the choice until the window has
// settled with the project in it (real time); "longestMs" is the longest the message thread
// was busy at a stretch meanwhile.
//
// BM_ProjectOpen opens the project from the menu. BM_ProjectOpenWhileShut opens it while its
// album cannot be read, so that every cue and take is kept aside and the open's last step finds
// none of the saved takes in the list. BM_ProjectTakeBack opens it so, then times "Add folder" of
// the album once it can be read, which takes every cue and take back as saved. Run under xvfb-run.
namespace
{
using korvid::bench::pageBenchWorld;
using korvid::ui::MainComponent;
using korvid::ui::Page;

korvid::Preset settingsBenchPreset()
{
    auto preset = korvid::makeEmptyPreset();

    for (const auto* name : { "Brass", "Piano", "Percussion High", "Drones" })
        preset.schema.addStem (korvid::Stem (name, {}, 0xff336699, false, 0,
                                             { korvid::KeywordRule (juce::String (name).toLowerCase().upToFirstOccurrenceOf (" ", false, false)) }));

    return preset;
}

int takesPerCue (int cueCount)
{
    return juce::jlimit (1, 2, korvid::Session::maxTracks / cueCount);
}

/** The album of that many cues, written once and kept between runs. */
juce::File settingsBenchAlbum (int cueCount)
{
    const auto album = korvid::bench::pageBenchRoot().getChildFile ("settings " + juce::String (cueCount) + " cues")
                           .getChildFile ("Album");
    const auto done = album.getSiblingFile ("complete");

    if (done.existsAsFile())
        return album;

    for (int c = 0; c < cueCount; ++c)
    {
        const auto folder = album.getChildFile ("Cue " + juce::String (c).paddedLeft ('0', 4));
        folder.createDirectory();
        korvid::bench::writeBenchTake (folder.getChildFile ("Brass.wav"), 0.25f);

        if (takesPerCue (cueCount) > 1)
            korvid::bench::writeBenchTake (folder.getChildFile ("Piano.wav"), 0.25f);
    }

    done.create();
    return album;
}

juce::String stemIdNamed (const korvid::Preset& preset, const juce::String& name)
{
    for (const auto& stem : preset.schema.stems)
        if (stem.displayName == name)
            return stem.id;

    return {};
}

/** The plain project of the album and the same with every cue's settings, written once per run. */
struct BenchProjects
{
    juce::File plain, withSettings, album;
};

BenchProjects writeBenchProjects (int cueCount)
{
    BenchProjects projects;
    projects.album = settingsBenchAlbum (cueCount);
    projects.plain = projects.album.getSiblingFile ("plain.vlpr");
    projects.withSettings = projects.album.getSiblingFile ("with settings.vlpr");

    korvid::Session session;
    session.setPreset (settingsBenchPreset());
    session.importFiles ({ projects.album.getFullPathName() }, true);
    const auto text = korvid::writeProjectFile (session, {}, true);
    projects.plain.replaceWithText (text);

    // The settings written into the document itself: laying them on through the session
    // would cost the set-up what the benchmark measures.
    const auto& preset = session.getPreset();
    const auto percussion = stemIdNamed (preset, "Percussion High");
    const auto drones = stemIdNamed (preset, "Drones");
    auto document = juce::JSON::parse (text);
    int index = 0;

    for (auto& cue : *document["cues"].getArray())
    {
        auto* entry = cue.getDynamicObject();
        entry->setProperty ("name", juce::File (entry->getProperty ("folder").toString()).getFileName() + " Alt");
        entry->setProperty ("included", index++ % 2 == 0);
        entry->setProperty ("trimStartSeconds", 0.25);
    }

    for (auto& track : *document["tracks"].getArray())
    {
        auto* entry = track.getDynamicObject();
        const bool brass = entry->getProperty ("path").toString().endsWith ("Brass.wav");
        entry->setProperty ("stemId", brass ? percussion : drones);
        entry->setProperty ("source", brass ? "locked" : "manual");
        entry->setProperty ("locked", brass);
    }

    projects.withSettings.replaceWithText (juce::JSON::toString (document, false, 15));
    return projects;
}

struct ProjectWindow
{
    ProjectWindow()
    {
        pageBenchWorld();   // the display, the GUI and a home folder of its own
        auto dialogs = std::make_unique<korvid::ui::testing::ScriptedDialogs>();
        main = std::make_unique<MainComponent> (korvid::ui::PreviewEngine::OutputMode::none, std::move (dialogs));
        main->setSize (1360, 860);
        korvid::bench::showOnDesktop (*main);
        main->showPage (Page::importPage);
        settle();
    }

    ~ProjectWindow()
    {
        main.reset();
    }

    korvid::ui::AppState& state() const { return main->getAppState(); }

    void settle()
    {
        korvid::bench::letTheWindowSettle();
        korvid::bench::pumpUntil ([this] { return main->getExportPage()->isPlanCurrent(); });
    }

    /** Runs the message loop until `busy` is false and the plan is current, noting the
        longest pass. */
    void runUntilDone (const std::function<bool()>& busy)
    {
        while (busy() || ! main->getExportPage()->isPlanCurrent())
            longest.runOnePass();
    }

    void open (const juce::File& project)
    {
        main->loadProjectFile (project);
        runUntilDone ([this] { return state().isOpeningProject(); });
    }

    void report (benchmark::State& bench) const
    {
        longest.report (bench);
        bench.counters["tracks"] = (double) state().session.getTracks().size();
        bench.counters["undoSteps"] = (double) state().session.getUndoIndex();
    }

    std::unique_ptr<MainComponent> main;
    korvid::bench::LongestPass longest;
};

void settingsCueCounts (benchmark::internal::Benchmark* bench)
{
    bench->ArgNames ({ "cues", "settings" })
         ->ArgsProduct ({ { 300, 500, 2048 }, { 0, 1 } })
         ->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
}

void BM_ProjectOpen (benchmark::State& bench)
{
    const auto projects = writeBenchProjects ((int) bench.range (0));
    const auto& project = bench.range (1) != 0 ? projects.withSettings : projects.plain;
    ProjectWindow window;

    for (auto _ : bench)
    {
        window.open (project);
        window.settle();
    }

    window.report (bench);
}
BENCHMARK (BM_ProjectOpen)->Apply (settingsCueCounts);

/** Opens the project while its album cannot be read: on the session's worker as for any user
    but root, who reads every folder. */
void openWhileShut (ProjectWindow& window, const juce::File& project, const juce::File& album)
{
    const auto albumPath = album.getFullPathName().toStdString();
    const korvid::test::SessionWorkerPermissions permissions (window.state().sessionJobs);
    ::chmod (albumPath.c_str(), 0);
    window.open (project);
    ::chmod (albumPath.c_str(), 0755);
}

void BM_ProjectOpenWhileShut (benchmark::State& bench)
{
    const auto projects = writeBenchProjects ((int) bench.range (0));
    const auto& project = bench.range (1) != 0 ? projects.withSettings : projects.plain;
    ProjectWindow window;

    for (auto _ : bench)
    {
        openWhileShut (window, project, projects.album);
        window.settle();
    }

    window.report (bench);
    bench.counters["kept"] = (double) window.state().session.getKeptProjectPart().tracks.size();
}
BENCHMARK (BM_ProjectOpenWhileShut)->Apply (settingsCueCounts);

void BM_ProjectTakeBack (benchmark::State& bench)
{
    const auto projects = writeBenchProjects ((int) bench.range (0));
    const auto& project = bench.range (1) != 0 ? projects.withSettings : projects.plain;
    ProjectWindow window;

    for (auto _ : bench)
    {
        bench.PauseTiming();
        openWhileShut (window, project, projects.album);
        window.settle();

        if (window.state().session.getKeptProjectPart().tracks.empty())
        {
            bench.SkipWithError ("Nothing was kept aside at the open.");
            return;
        }

        window.longest = {};
        bench.ResumeTiming();

        auto& page = *window.main->getImportPage();
        page.importPaths ({ projects.album });
        window.runUntilDone ([&page] { return page.isImporting(); });
        window.settle();
    }

    window.report (bench);
    bench.counters["keptAfter"] = (double) window.state().session.getKeptProjectPart().tracks.size();
}
BENCHMARK (BM_ProjectTakeBack)->Apply (settingsCueCounts);
} // namespace
