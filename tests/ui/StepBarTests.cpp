/*
 * Exercises StepBar through its public calls: clicks, hover, arrow keys, per-step enabling and
 * painting. Recorder hooks the bar's onStep and onDisabledStep callbacks into vectors, so each
 * case checks exactly which steps the bar reported. The paint test makes a palette of far-apart
 * colours current, snapshots the bar and reads pixels. strongestInk and inkName then say which
 * text colour filled each number or name box.
 */
#include "ui/StepBar.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvid::ui
{
namespace
{
    using testsupport::coloursNear;

    // Keeps page indices as ints, in the order the bar reported them, so cases can compare them
    // with a plain vector.
    struct Recorder
    {
        std::vector<int> steps;
        std::vector<int> disabledSteps;

        void attach (StepBar& bar)
        {
            bar.onStep = [this] (Page page) { steps.push_back (static_cast<int> (page)); };
            bar.onDisabledStep = [this] (Page page) { disabledSteps.push_back (static_cast<int> (page)); };
        }
    };

    // Sets every index from 0 to pageCount - 1, so unlisted steps are disabled: {0, 1, 4} leaves
    // steps 2 and 3 off.
    void enableOnly (StepBar& bar, std::initializer_list<int> steps)
    {
        for (int i = 0; i < pageCount; ++i)
            bar.setStepEnabled (i, std::find (steps.begin(), steps.end(), i) != steps.end());
    }

    TEST (StepBarTests, ClicksReportEnabledStepsInFullColumnsOnly)
    {
        StepBar bar;
        // 503 / 5 gives five 100-pixel columns, covering x 0..499. Pixels 500..502 belong to no
        // step, and a case below checks them.
        bar.setSize (503, 60);
        Recorder recorder;
        recorder.attach (bar);
        bar.setStepEnabled (2, false);

        // A click on a disabled step is reported apart, so that its owner can say why.
        struct Case { int x, y; std::optional<int> expected; std::optional<int> disabled; };
        // y 59 is the last row that still counts, and y 60 is outside. A disabled step fills only
        // the disabled list, never both lists.
        const Case cases[] = {
            { 0, 0, 0, {} }, { 99, 59, 0, {} }, { 100, 30, 1, {} }, { 499, 30, 4, {} },
            { 250, 30, std::nullopt, 2 },              // disabled step
            { 500, 30, std::nullopt, std::nullopt },   // the 3 pixels right of the fifth column
            { 150, 60, std::nullopt, std::nullopt },   // below the bar
            { -1, 30, std::nullopt, std::nullopt },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
            // Cleared before each click, so a case sees only the callbacks its own click caused.
            recorder.steps.clear();
            recorder.disabledSteps.clear();
            // Only a mouse-up is sent, so the bar reports a step without a preceding mouse-down.
            bar.mouseUp (testsupport::mouseEventAt (bar, c.x, c.y));

            if (c.expected.has_value())
                EXPECT_EQ (recorder.steps, std::vector<int> { *c.expected });
            else
                EXPECT_TRUE (recorder.steps.empty());

            if (c.disabled.has_value())
                EXPECT_EQ (recorder.disabledSteps, std::vector<int> { *c.disabled });
            else
                EXPECT_TRUE (recorder.disabledSteps.empty());
        }

        // The bar does not move itself: the owner does that after switching pages.
        EXPECT_EQ (bar.getCurrentStep(), 0);
    }

    TEST (StepBarTests, StepEnabledIgnoresStepsOutsideTheFive)
    {
        StepBar bar;

        // Out-of-range indices read back as disabled. The loop after it shows the writes did not
        // reach any of the five real steps.
        for (const int step : { -1, 5, 99 })
        {
            bar.setStepEnabled (step, false);
            EXPECT_FALSE (bar.isStepEnabled (step));
        }

        for (int i = 0; i < pageCount; ++i)
            EXPECT_TRUE (bar.isStepEnabled (i));

        EXPECT_EQ (bar.getTitle(), "Workflow steps");
        EXPECT_TRUE (bar.getWantsKeyboardFocus());
    }

    TEST (StepBarTests, ArrowKeysWalkToTheNextEnabledStepAndWrap)
    {
        struct Case { const char* name; std::initializer_list<int> enabledSteps; int current; int key; int expected; };
        // For "wraps and skips", right from 2 passes disabled 3, 4 and 0 and lands on 1. When the
        // current step is the only one enabled, the walk comes back to it and still reports it.
        const Case cases[] = {
            { "skips disabled, right", { 0, 1, 4 }, 1, juce::KeyPress::rightKey, 4 },
            { "skips disabled, left", { 0, 1, 4 }, 1, juce::KeyPress::leftKey, 0 },
            { "wraps past the last", { 0, 1, 2, 3, 4 }, 4, juce::KeyPress::rightKey, 0 },
            { "wraps past the first", { 0, 1, 2, 3, 4 }, 0, juce::KeyPress::leftKey, 4 },
            { "wraps and skips", { 1, 2 }, 2, juce::KeyPress::rightKey, 1 },
            { "nothing else enabled, right", { 3 }, 3, juce::KeyPress::rightKey, 3 },
            { "nothing else enabled, left", { 3 }, 3, juce::KeyPress::leftKey, 3 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Each case gets a fresh bar, so enabled steps from the previous case do not carry
            // over.
            StepBar bar;
            Recorder recorder;
            recorder.attach (bar);
            enableOnly (bar, c.enabledSteps);
            bar.setCurrentStep (c.current);

            EXPECT_TRUE (bar.keyPressed (juce::KeyPress (c.key)));
            EXPECT_EQ (recorder.steps, std::vector<int> { c.expected });
        }

        StepBar bar;
        // No Recorder is attached here, so onStep is unset, yet the key is still consumed. Up and
        // letter keys return false and are left to other handlers.
        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey))) << "consumed without a callback";
        EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('a')));
    }

    // Which text colour a box was drawn in: the pixel that differs most from the background.
    juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> box, juce::Colour background)
    {
        juce::Colour strongest = background;
        int best = 0;

        for (int y = box.getY(); y < box.getBottom(); ++y)
        {
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // The sum of channel differences ranges 0..765. Ties keep the first pixel found. A
                // box with no ink returns the background itself, which inkName names "none".
                const auto difference = std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                                      + std::abs (c.getBlue() - background.getBlue());
                if (difference > best)
                {
                    best = difference;
                    strongest = c;
                }
            }
        }

        return strongest;
    }

    // The palette's text colours are pure white, green and red, so the hue tells them apart.
    const char* inkName (juce::Colour c)
    {
        // White is tested first, because its green and red would also pass the two tests below it.
        if (c.getRed() > 128 && c.getGreen() > 128)
            return "textPrimary";
        if (c.getGreen() > 100 && c.getRed() < 60)
            return "textSecondary";
        if (c.getRed() > 100 && c.getGreen() < 60)
            return "textDisabled";
        return "none";
    }

    TEST (StepBarTests, PaintShowsCurrentHoveredAndDisabledSteps)
    {
        const testsupport::ScopedPalette scoped (testsupport::distinctPalette());
        const auto& p = currentPalette;

        StepBar bar;
        // 500 wide gives 100-pixel columns. The current step spans x 100..199, and the hover at x
        // 250 is step 2.
        bar.setSize (500, 60);
        bar.setCurrentStep (1);
        bar.setStepEnabled (3, false);
        bar.mouseMove (testsupport::mouseEventAt (bar, 250, 30));
        EXPECT_EQ (bar.getHoverStep(), 2);

        auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        // Halfway between panel and raised: with black and pure blue, that is about half-strength
        // blue.
        const auto hoverFill = p.panelBackground.interpolatedWith (p.raisedBackground, 0.5f);

        struct Probe { const char* what; int x, y; juce::Colour expected; };
        // The accent bar shows at row 57. Row 56 is still raised fill, and the bottom line paints
        // over row 59. Dividers run from y 8 up to but not including 52.
        const Probe probes[] = {
            { "plain step", 50, 3, p.panelBackground },
            { "current step", 150, 3, p.raisedBackground },
            { "current step's bar", 150, 57, p.accent },
            { "current step's bar is 3 high", 150, 56, p.raisedBackground },
            { "bottom line over the bar", 150, 59, p.subtleOutline },
            { "bottom line", 50, 59, p.subtleOutline },
            { "hovered enabled step", 250, 3, hoverFill },
            { "divider", 100, 30, p.subtleOutline },
            { "divider starts at 8", 100, 7, p.raisedBackground },
            { "divider ends 8 above the bottom", 400, 52, p.panelBackground },
        };

        for (const auto& probe : probes)
            EXPECT_TRUE (coloursNear (image.getPixelAt (probe.x, probe.y), probe.expected, 3))
                << probe.what << ": " << image.getPixelAt (probe.x, probe.y).toDisplayString (true);

        // Number lines at y 6..25, names below: which colour each was written in.
        struct Ink { int step; bool name; const char* expected; };
        // The current step's name is primary while its number stays secondary. The disabled step
        // uses the disabled colour for both, and step 2 is left out because its hover fill would
        // change the background.
        const Ink inks[] = {
            { 0, false, "textSecondary" }, { 0, true, "textSecondary" },
            { 1, false, "textSecondary" }, { 1, true, "textPrimary" },
            { 3, false, "textDisabled" }, { 3, true, "textDisabled" },
            { 4, false, "textSecondary" }, { 4, true, "textSecondary" },
        };

        for (const auto& ink : inks)
        {
            // Each box is inset 6 pixels within its 100-pixel column (x s*100+6 .. s*100+93).
            // Numbers sit in rows 6..24 and names in rows 25..53.
            const juce::Rectangle<int> box (ink.step * 100 + 6, ink.name ? 25 : 6, 88, ink.name ? 29 : 19);
            // Only step 1 is current, so only its box is measured against the raised fill.
            const auto background = ink.step == 1 ? p.raisedBackground : p.panelBackground;
            EXPECT_STREQ (inkName (strongestInk (image, box, background)), ink.expected)
                << "step " << ink.step << (ink.name ? " name" : " number");
        }

        // Hovering a disabled step records it but draws no highlight.
        bar.mouseMove (testsupport::mouseEventAt (bar, 350, 30));
        EXPECT_EQ (bar.getHoverStep(), 3);
        // The earlier snapshot predates this move, so a new one is taken.
        image = bar.createComponentSnapshot (bar.getLocalBounds());
        EXPECT_TRUE (coloursNear (image.getPixelAt (350, 3), p.panelBackground, 3));
        EXPECT_TRUE (coloursNear (image.getPixelAt (250, 3), p.panelBackground, 3)) << "old hover still drawn";

        bar.mouseExit (testsupport::mouseEventAt (bar, 600, 30));
        // A mouse exit clears the hover to -1, wherever the exit point lies.
        EXPECT_EQ (bar.getHoverStep(), -1);
    }
}
}
