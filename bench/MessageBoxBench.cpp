#include "PageBenchSupport.h"

#include "app/ProjectOpenNotes.h"
#include "ui/JuceDialogs.h"
#include "ui/LookAndFeel.h"

#include <benchmark/benchmark.h>

// The longest texts the program gives a message box, in the application's look over a window
// of 1100 x 720: the note after opening a project whose 2048 takes all went missing, each path
// at the 240-character limit, and one line of 40,000 characters without a break. Each box is
// timed on the message thread from asking for it until it is on the display, laid out and
// painted; BM_MessageBoxEnd then times the End key in its text until the last line is painted.
// Run under xvfb-run.
namespace
{
using korvid::ui::JuceDialogs;

/** A path of exactly `length` characters, without a space to break it at. */
juce::String pathAtTheLimit (int take, int length)
{
    const auto path = "/media/composer/Backup/" + juce::String::repeatedString ("Film_score_reel_", length / 16 + 1)
                    + "Take_" + juce::String (take).paddedLeft ('0', 4) + ".wav";
    return "/media" + path.substring (path.length() - length + 6);
}

juce::String missingTakesNote()
{
    korvid::ui::ProjectOpenNotes notes;

    for (int take = 0; take < 2048; ++take)
        notes.missingSources.add (pathAtTheLimit (take, 240));

    return korvid::ui::describeProjectOpen (notes)->text;
}

juce::String oneUnbrokenLine()
{
    return juce::String::repeatedString ("Take_0123456789", 40000 / 15 + 1).substring (0, 40000);
}

juce::String sixtyShortNames()
{
    juce::StringArray names;

    for (int i = 0; i < 60; ++i)
        names.add ("Take " + juce::String (i + 1) + ".wav");

    return names.joinIntoString ("\n");
}

enum TextKind { missingTakes, unbrokenLine, shortNames };

juce::String benchText (int kind)
{
    switch (kind)
    {
        case missingTakes:  return missingTakesNote();
        case unbrokenLine:  return oneUnbrokenLine();
        default:            return sixtyShortNames();
    }
}

const char* benchLabel (int kind)
{
    switch (kind)
    {
        case missingTakes:  return "2048 paths of 240 characters";
        case unbrokenLine:  return "one line of 40000 characters";
        default:            return "60 short names";
    }
}

class BoxBench
{
public:
    BoxBench()
    {
        korvid::bench::pageBenchWorld();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        owner.setSize (1100, 720);
        korvid::bench::showOnDesktop (owner);
        dialogs.setOwner (&owner);
        korvid::bench::letTheWindowSettle();
    }

    ~BoxBench()
    {
        owner.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Asks for the box and paints it: it is open and shown when this returns. */
    juce::AlertWindow* open (const juce::String& text)
    {
        dialogs.showMessage (juce::MessageBoxIconType::InfoIcon, "Some sources were not found", text);
        auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));

        if (window != nullptr && window->getPeer() != nullptr)
            window->getPeer()->performAnyPendingRepaintsNow();

        return window;
    }

    /** The End key in the box's text, and the paint that shows its last line. */
    static void pressEnd (juce::AlertWindow& window)
    {
        for (auto* child : window.getChildren())
            if (child->getWantsKeyboardFocus() && dynamic_cast<juce::Button*> (child) == nullptr)
                child->grabKeyboardFocus();

        window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::endKey));
        window.getPeer()->performAnyPendingRepaintsNow();
    }

    static void close (juce::AlertWindow* window)
    {
        if (window != nullptr)
            window->exitModalState (0);

        korvid::bench::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        korvid::bench::letTheWindowSettle();
    }

private:
    korvid::ui::AppLookAndFeel look;
    juce::Component owner;
    JuceDialogs dialogs;
};

void BM_MessageBoxOpen (benchmark::State& bench)
{
    BoxBench box;
    const auto text = benchText ((int) bench.range (0));
    bench.SetLabel (benchLabel ((int) bench.range (0)));

    for (auto _ : bench)
    {
        auto* window = box.open (text);

        bench.PauseTiming();
        if (window == nullptr)
            bench.SkipWithError ("no box opened");
        BoxBench::close (window);
        bench.ResumeTiming();
    }
}
BENCHMARK (BM_MessageBoxOpen)->ArgName ("text")->DenseRange (missingTakes, shortNames)
    ->Unit (benchmark::kMillisecond)->Iterations (3);

void BM_MessageBoxEnd (benchmark::State& bench)
{
    BoxBench box;
    const auto text = benchText ((int) bench.range (0));
    bench.SetLabel (benchLabel ((int) bench.range (0)));

    for (auto _ : bench)
    {
        bench.PauseTiming();
        auto* window = box.open (text);
        if (window == nullptr)
        {
            bench.SkipWithError ("no box opened");
            break;
        }
        korvid::bench::letTheWindowSettle();   // the first paint has reached the display
        bench.ResumeTiming();

        BoxBench::pressEnd (*window);

        bench.PauseTiming();
        BoxBench::close (window);
        bench.ResumeTiming();
    }
}
BENCHMARK (BM_MessageBoxEnd)->ArgName ("text")->DenseRange (missingTakes, unbrokenLine)
    ->Unit (benchmark::kMillisecond)->Iterations (3);

// The note's text itself, made on the message thread after an open: 2048 names in each of its
// lists, each of 240 characters holding a line break and a character beyond the Basic
// Multilingual Plane, every one shown on its line, and a name of 40,000 characters.
void BM_ProjectOpenNoteText (benchmark::State& bench)
{
    korvid::ui::ProjectOpenNotes notes;
    const auto odd = juce::String ("\n") + juce::String::charToString ((juce::juce_wchar) 0x1F3BB);

    for (int take = 0; take < 2048; ++take)
    {
        const auto path = pathAtTheLimit (take, 237) + odd;
        notes.missingSources.add (path);
        notes.takesLeftOut.add (path + ": The list reached its limit of 2048 tracks before it.");
        notes.takesNotInProject.add (path);
        notes.keptNotShown.add (path + ": Its folder cannot be read (permission denied).");
    }

    notes.missingSources.add (oneUnbrokenLine() + odd);

    for (auto _ : bench)
        benchmark::DoNotOptimize (korvid::ui::describeProjectOpen (notes)->text.length());
}
BENCHMARK (BM_ProjectOpenNoteText)->Unit (benchmark::kMillisecond);
}
