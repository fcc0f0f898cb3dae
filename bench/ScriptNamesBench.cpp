#include "PageBenchSupport.h"

#include "app/pages/import/ImportPage.h"

#include <benchmark/benchmark.h>

#include <memory>

// The Import table of 2048 tracks scrolled a screen at a time and painted, with the cue
// folders and takes named in Japanese (drawn from a typeface installed beside the look's
// own) and in Latin letters (drawn by the look's own typeface): the two should cost alike.
namespace
{
constexpr int cueCount = 64;

const char* const latinWords[] = { "Dawn", "Chase", "Harbour", "Lantern", "Snowfall", "Orchard", "Ember",
                                   "Tide", "Mirror", "Compass", "Falcon", "Meadow" };
const char* const japaneseWords[] = { "夜明け", "追跡", "港町", "提灯", "雪景色", "果樹園", "残り火",
                                      "潮騒", "鏡の間", "羅針盤", "隼", "草原" };
const char* const latinParts[] = { "Strings", "Brass", "Choir", "Piano", "Drums", "Harp", "Synth", "Bass" };
const char* const japaneseParts[] = { "弦楽", "金管", "合唱", "ピアノ", "太鼓", "ハープ", "シンセ", "低音" };

enum class Script : int { latin = 0, japanese = 1 };

juce::String word (Script script, int i)
{
    return juce::String::fromUTF8 (script == Script::latin ? latinWords[i % 12] : japaneseWords[i % 12]);
}

/** "1M05 Ember Tide" or "1M05 残り火 潮騒". */
juce::String cueName (Script script, int cue)
{
    return "1M" + juce::String (cue + 1).paddedLeft ('0', 2) + " " + word (script, cue) + " " + word (script, cue / 12 + 5);
}

/** "kw017 Strings Dawn 0273.wav": the keyword puts take t on stem t % 256. */
juce::String takeName (Script script, int take)
{
    const auto part = juce::String::fromUTF8 (script == Script::latin ? latinParts[take % 8] : japaneseParts[take % 8]);
    return "kw" + juce::String (take % korvid::bench::pageStemCount).paddedLeft ('0', 3) + " " + part + " "
         + word (script, take / 8) + " " + juce::String (take).paddedLeft ('0', 4) + ".wav";
}

/** The album's cue folders, written once and kept between runs. */
juce::StringArray albumFolders (Script script)
{
    const auto album = korvid::bench::pageBenchRoot().getChildFile (script == Script::latin ? "latin names" : "japanese names");
    juce::StringArray folders;

    for (int c = 0; c < cueCount; ++c)
        folders.add (album.getFullPathName() + "/" + cueName (script, c));

    const auto done = album.getChildFile ("complete");

    if (done.existsAsFile())
        return folders;

    for (const auto& folder : folders)
        juce::File (folder).createDirectory();

    for (int t = 0; t < korvid::bench::pageTrackCount; ++t)
        korvid::bench::writeBenchTake (juce::File (folders[t % cueCount] + "/" + takeName (script, t)), 0.0f);

    done.create();
    return folders;
}

/** The Import page over the album, in the application's look, on the display. */
struct NamedTable
{
    explicit NamedTable (Script script)
    {
        korvid::bench::pageBenchWorld();
        look = std::make_unique<korvid::ui::testsupport::ScopedAppLookAndFeel>();
        state = std::make_unique<korvid::ui::AppState> (korvid::ui::PreviewEngine::OutputMode::none);
        state->session.setPreset (korvid::bench::manyStemsPreset());
        state->session.importFiles (albumFolders (script), false);
        page = std::make_unique<korvid::ui::ImportPage> (*state);
        page->setSize (korvid::bench::pageWidth, korvid::bench::pageHeight);
        korvid::bench::showOnDesktop (*page);
        korvid::bench::letTheWindowSettle();
    }

    ~NamedTable()
    {
        page.reset();
        state.reset();
    }

    std::unique_ptr<korvid::ui::testsupport::ScopedAppLookAndFeel> look;
    std::unique_ptr<korvid::ui::AppState> state;
    std::unique_ptr<korvid::ui::ImportPage> page;
};

// One screen further down the table (back to the top at the end), the page painted whole.
void BM_ScrollTableOfNamesInScript (benchmark::State& bench)
{
    const auto script = (Script) bench.range (0);
    NamedTable table (script);
    auto& list = table.page->getTrackTable();
    juce::Image canvas (juce::Image::ARGB, korvid::bench::pageWidth, korvid::bench::pageHeight, true);
    int top = 0;

    for (auto _ : bench)
    {
        auto* view = list.getViewport();
        const int screen = view->getViewHeight();
        const int end = view->getViewedComponent()->getHeight() - screen;
        top = top >= end ? 0 : juce::jmin (end, top + screen);
        view->setViewPosition (0, top);

        juce::Graphics g (canvas);
        table.page->paintEntireComponent (g, false);
    }

    bench.counters["rows"] = (double) list.getNumRows();
    bench.SetLabel (script == Script::latin ? "Latin names" : "Japanese names");
}
BENCHMARK (BM_ScrollTableOfNamesInScript)->ArgName ("japanese")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
}
