/*
 * Renders a WaveformView into an image and checks the pixels: where the outline, texts, lines and
 * bars land and in which colours. Each drawing test builds a ViewFixture, which installs the test
 * palette, sizes the view to 206 x 106 and gives it a known waveform colour. Overviews come from
 * runs of symmetric buckets, so the outline's top in a column shows the bucket's amplitude. Text
 * checks compare the smallest box of matching pixels in the view's snapshot with the same box from
 * a reference drawn by expectedTextInk. The static drawMiniWaveform is drawn straight into a bare
 * image.
 */
#include "ui/WaveformView.h"

#include "core/model/Types.h"
#include "ui/Fonts.h"
#include "ui/views/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvid::ui
{
namespace
{
    using namespace viewtesting;
    using testsupport::coloursNear;
    using testsupport::ScopedPalette;

    // A 206 x 106 view draws into the area (3, 3, 200, 100): its middle is y = 53, half height 50.
    constexpr int viewWidth = 206, viewHeight = 106;
    // Only the green channel is lit, so isWaveInk matches this colour, while isRedInk and
    // isWhiteInk, which both need red above 90, never do.
    const juce::Colour waveGreen (0xff00ff00);

    // The playhead checks compare pixels with colours::playhead while this palette is installed,
    // so the playhead gets a fixed colour of its own here.
    Palette testPalette()
    {
        auto p = testsupport::distinctPalette();
        p.playhead = juce::Colour (0xff00ffff);
        return p;
    }

    // Buckets of a symmetric amplitude each.
    WaveformOverview overviewOf (std::initializer_list<std::pair<int, float>> runs)
    {
        // Each run adds count buckets with minimum -amplitude and maximum +amplitude, so { { 50,
        // 0.5f }, { 50, 1.0f } } gives 100 buckets, the first 50 spanning -0.5 to 0.5.
        WaveformOverview o;

        for (const auto& [count, amplitude] : runs)
            for (int i = 0; i < count; ++i)
            {
                o.minima.push_back (-amplitude);
                o.maxima.push_back (amplitude);
            }

        // updatePeak runs once, after every bucket is in. The view scales by this peak, which is
        // why an all-quiet overview still reaches the loud top of y = 7.
        o.updatePeak();
        return o;
    }

    // Needs green above 100 and at least 50 above red, so black ground, grey or white text and red
    // disabled text are all rejected.
    bool isWaveInk (juce::Colour c) { return c.getGreen() > 100 && c.getGreen() > c.getRed() + 50; }

    // The highest waveform pixel of a column above the middle line, or -1.
    int waveTop (const juce::Image& image, int x)
    {
        // Only rows 0 to 52, above the middle line at y = 53, are scanned. A symmetric bucket of
        // amplitude a then tops out near 53 - 0.92 x 50 x a: 7 for a = 1, 30 for a = 0.5.
        for (int y = 0; y < 53; ++y)
            if (isWaveInk (image.getPixelAt (x, y)))
                return y;

        // No ink above the middle, as in columns outside the data range.
        return -1;
    }

    // The line through the middle of a mini waveform's area, which its texts are written over.
    std::function<void (juce::Graphics&)> centreLine (juce::Rectangle<float> area)
    {
        // The area is captured by value so the drawing still works after the call returns. Drawing
        // it under the reference text makes the anti-aliased text edges blend as they do in the
        // view.
        return [area] (juce::Graphics& g)
        {
            g.setColour (colours::outline.withAlpha (0.6f));
            g.drawHorizontalLine ((int) area.getCentreY(), area.getX(), area.getRight());
        };
    }

    // The palette is declared before the view, so it is installed before the view is built and
    // removed only after the view is destroyed.
    struct ViewFixture
    {
        ScopedPalette palette { testPalette() };
        WaveformView view;

        ViewFixture()
        {
            view.setSize (viewWidth, viewHeight);
            // Every wave-ink check depends on this colour; without it the view would draw in the
            // palette's own colour.
            view.setWaveformColour (waveGreen);
        }

        // Paints the whole view into a new image, with no window needed.
        juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds()); }
    };

    // A column's top shows which bucket the view maps to that pixel once the data and visible
    // ranges are applied.
    TEST (WaveformViewTests, DrawsTheShownPartOfTheOverviewScaledToItsPeak)
    {
        // 50 quiet buckets (0.5) then 50 loud ones (1.0). The loudest reaches 92 % of the half
        // height: a loud column's top is 53 - 46 = 7, a quiet one's 53 - 23 = 30.
        const auto quietThenLoud = overviewOf ({ { 50, 0.5f }, { 50, 1.0f } });
        const auto allQuiet = overviewOf ({ { 100, 0.5f } });

        struct Probe { int x; int top; };
        struct Case
        {
            const char* name;
            const WaveformOverview* overview;
            double dataStart, dataEnd, visibleStart, visibleEnd;
            std::vector<Probe> probes;
        };

        // In "data covering the second half" the 100 buckets fill only x 103 to 203. At x = 120
        // the view fraction is (120 - 3) / 200 = 0.585, which is 0.17 into the data, a quiet
        // bucket with top 30. At x = 190 it is 0.935, or 0.87 into the data, a loud bucket with
        // top 7. Columns 10 and 95 lie before the data and stay empty.
        const Case cases[] = {
            { "whole take", &quietThenLoud, 0, 1, 0, 1, { { 4, 30 }, { 50, 30 }, { 150, 7 }, { 202, 7 } } },
            { "second quarter fills the width", &quietThenLoud, 0, 1, 0.25, 0.5, { { 3, 30 }, { 103, 30 }, { 202, 30 } } },
            { "second half fills the width", &quietThenLoud, 0, 1, 0.5, 1, { { 3, 30 }, { 8, 7 }, { 202, 7 } } },   // bucket 49 is quiet
            { "data covering the second half", &quietThenLoud, 0.5, 1, 0, 1,
              { { 10, -1 }, { 95, -1 }, { 120, 30 }, { 190, 7 } } },
            { "scaled to its own peak", &allQuiet, 0, 1, 0, 1, { { 10, 7 }, { 200, 7 } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ViewFixture f;
            // The overview goes in first, then the data range, then the visible range, the same
            // order as for a real take.
            f.view.setOverview (*c.overview);
            f.view.setDataRange (c.dataStart, c.dataEnd);
            f.view.setVisibleRange (c.visibleStart, c.visibleEnd);
            const auto image = f.snapshot();

            for (const auto& probe : c.probes)
            {
                const auto top = waveTop (image, probe.x);

                // A negative expected top means the column must have no wave ink at all. Otherwise
                // one pixel of anti-aliasing slack is allowed.
                if (probe.top < 0)
                    EXPECT_EQ (top, -1) << "x " << probe.x;
                else
                    EXPECT_NEAR (top, probe.top, 1) << "x " << probe.x;
            }

            // Symmetric buckets give a symmetric outline, and nothing is drawn in the inset.
            EXPECT_TRUE (inkBounds (image, { 0, 0, 3, viewHeight }, isWaveInk).isEmpty());
            EXPECT_TRUE (inkBounds (image, { 203, 0, 3, viewHeight }, isWaveInk).isEmpty());
        }
    }

    // Each case must leave red ink in exactly the box a reference drawing of its text gives, which
    // pins down the text, its font height and its centring together.
    TEST (WaveformViewTests, PlaceholderTextsAreCentredInTheirFonts)
    {
        // The view's drawing area: its 206 x 106 bounds less a 3-pixel inset on each side.
        const juce::Rectangle<float> area (3, 3, 200, 100);

        struct Case
        {
            const char* name;
            std::function<void (WaveformView&)> prepare;
            juce::String text;
            float height;
            bool centreLine = false;
        };

        // Ten buckets of zero: an overview that has buckets but a peak of zero.
        WaveformOverview silent;
        silent.minima.assign (10, 0.0f);
        silent.maxima.assign (10, 0.0f);
        silent.updatePeak();

        // The two overview cases draw the centre line under their text, so their reference must
        // draw it too. "cleared" checks that clear() after a silent overview brings back the empty
        // text and its larger font.
        const Case cases[] = {
            { "nothing given", [] (WaveformView&) {}, "Nothing to show", 14.5f },
            { "own empty text", [] (WaveformView& v) { v.setEmptyText ("Pick a track"); }, "Pick a track", 14.5f },
            { "loading without a percentage", [] (WaveformView& v) { v.setLoading (true); }, "reading...", 12.0f },
            { "loading with its own text", [] (WaveformView& v) { v.setLoading (true); v.setLoadingText ("mixing..."); },
              "mixing...", 12.0f },
            { "overview without buckets", [] (WaveformView& v) { v.setOverview ({}); }, "no waveform", 12.0f, true },
            { "silent overview", [silent] (WaveformView& v) { v.setOverview (silent); }, "silence", 12.0f, true },
            { "cleared", [silent] (WaveformView& v) { v.setOverview (silent); v.clear(); }, "Nothing to show", 14.5f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ViewFixture f;
            c.prepare (f.view);
            // A blank image would give an empty box for both drawings and match by accident, so
            // the box is first required to be non-empty.
            const auto ink = inkBounds (f.snapshot(), isRedInk);
            EXPECT_FALSE (ink.isEmpty());
            EXPECT_EQ (ink, expectedTextInk ({ viewWidth, viewHeight }, c.text, bodyFont().withHeight (c.height),
                                             colours::textDisabled, area, juce::Justification::centred, isRedInk,
                                             c.centreLine ? centreLine (area) : nullptr));
        }

        // The list cells' compact form writes smaller.
        for (const bool compact : { false, true })
        {
            // A null pointer picks the empty overview none, which must show "no waveform". The
            // silent one must show "silence".
            for (const WaveformOverview* overview : std::initializer_list<const WaveformOverview*> { &silent, nullptr })
            {
                // drawMiniWaveform is static and no fixture exists here, so the palette is
                // installed for each pass.
                const ScopedPalette palette (testPalette());
                const WaveformOverview none;
                const auto& shown = overview != nullptr ? *overview : none;
                juce::Image image (juce::Image::ARGB, 120, 30, true);
                {
                    juce::Graphics g (image);
                    g.fillAll (juce::Colours::black);
                    WaveformView::drawMiniWaveform (g, { 10, 5, 100, 20 }, shown, waveGreen, compact, 0, 1, 0, 1);
                }
                // The compact form writes at 10 pixels high and the normal one at 12. Both are
                // centred over the centre line of the 100 x 20 area.
                EXPECT_EQ (inkBounds (image, isRedInk),
                           expectedTextInk ({ 120, 30 }, overview != nullptr ? "silence" : "no waveform",
                                            bodyFont().withHeight (compact ? 10.0f : 12.0f), colours::textDisabled,
                                            { 10, 5, 100, 20 }, juce::Justification::centred, isRedInk,
                                            centreLine ({ 10, 5, 100, 20 })))
                    << "compact " << compact;

                // The centre line, in the outline colour, runs along y = 15.
                EXPECT_TRUE (coloursNear (image.getPixelAt (12, 15), juce::Colours::black.interpolatedWith (colours::outline, 0.6f), 6));
                // Two rows above the line at x = 12 stays pure black: the line covers only row 15
                // there.
                EXPECT_EQ (image.getPixelAt (12, 13), juce::Colours::black);
            }
        }
    }

    // The loading state with a percentage draws its text and a bar in one block. Without a
    // percentage it falls back to the plain loading text.
    TEST (WaveformViewTests, ProgressShowsWholePercentagesAndABar)
    {
        ViewFixture f;
        f.view.setOverview (overviewOf ({ { 10, 1.0f } }));
        f.view.setLoading (true);

        struct Step { double input; double stored; };
        // The percent is cut down, not rounded: 0.459 gives 45 and 0.46 gives 46. 1.7 clamps to
        // 100. A negative value or NaN gives -1, meaning no percentage. The last step shows that a
        // value can be set again after -1.
        const Step steps[] = { { 0.456, 45 }, { 0.459, 45 }, { 0.4549, 45 }, { 0.46, 46 }, { 1.7, 100 },
                               { -3, -1 }, { 0.0, 0 }, { std::nan (""), -1 }, { 0.456, 45 } };

        for (const auto& step : steps)
        {
            f.view.setProgress (step.input);
            EXPECT_EQ (f.view.getProgressPercent(), step.stored) << "after " << step.input;
        }

        // The block: 184 x 34, at (11, 36); the text in its top 16 pixels, the bar 4 high at y = 58.
        const auto image = f.snapshot();
        const auto font = bodyFont().withHeight (12.0f);
        // The reference puts three spaces between the loading text and the percent. White ink sets
        // the block's text apart from the red of the plain loading text.
        EXPECT_EQ (inkBounds (image, [] (juce::Colour c) { return isWhiteInk (c); }),
                   expectedTextInk ({ viewWidth, viewHeight }, "reading...   45%", font, juce::Colours::white,
                                    { 11, 36, 184, 16 }, juce::Justification::centred, isWhiteInk));

        // The fill covers 45 % of the 184-pixel bar from x = 11, so pixel 91 is still filled and
        // pixel 96 shows the unfilled track: disabled text at a quarter over black.
        const auto fillEnd = 11.0f + 184.0f * 0.45f;   // 93.8
        EXPECT_TRUE (coloursNear (image.getPixelAt (40, 60), waveGreen));
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) fillEnd - 2, 60), waveGreen));
        EXPECT_TRUE (coloursNear (image.getPixelAt ((int) fillEnd + 3, 60), juce::Colours::black.interpolatedWith (colours::textDisabled, 0.25f)));
        // The bar covers rows 58 to 61, so row 56 lies in the gap above it and row 63 below it.
        EXPECT_EQ (image.getPixelAt (100, 56), juce::Colours::black) << "gap between text and bar";
        EXPECT_EQ (image.getPixelAt (100, 63), juce::Colours::black) << "below the bar";

        // Without a percentage the loading text stands alone, centred, in the disabled colour.
        f.view.setProgress (-3);
        // With no percentage there is no bar, so no green ink. The text is then centred in the
        // whole drawing area, not in the block.
        const auto plain = f.snapshot();
        EXPECT_TRUE (inkBounds (plain, isWaveInk).isEmpty());
        EXPECT_EQ (inkBounds (plain, isRedInk),
                   expectedTextInk ({ viewWidth, viewHeight }, "reading...", font, colours::textDisabled,
                                    { 3, 3, 200, 100 }, juce::Justification::centred, isRedInk));
    }

    // The three fraction setters share the rules that checkPositionSetter walks through.
    TEST (WaveformViewTests, PositionSettersClampAndIgnoreTinyMoves)
    {
        checkPositionSetter<WaveformView> ("playhead", &WaveformView::setPlayheadFraction, &WaveformView::getPlayheadFraction);
        checkPositionSetter<WaveformView> ("marker", &WaveformView::setMarkerFraction, &WaveformView::getMarkerFraction);
        checkPositionSetter<WaveformView> ("hover", &WaveformView::setHoverFraction, &WaveformView::getHoverFraction);

        WaveformView view;
        struct Range { double start, end, storedEnd; };
        // An end at or before its start is stored as start + 1e-9, for the data range and the
        // visible range alike: (0.5, 0.2) keeps 0.5 and ends at 0.5 + 1e-9.
        const Range ranges[] = { { 0.1, 0.4, 0.4 }, { 0.5, 0.2, 0.5 + 1e-9 }, { 0.3, 0.3, 0.3 + 1e-9 } };

        for (const auto& r : ranges)
        {
            view.setDataRange (r.start, r.end);
            view.setVisibleRange (r.start, r.end);
            EXPECT_EQ (view.getDataStart(), r.start);
            EXPECT_EQ (view.getDataEnd(), r.storedEnd);
            EXPECT_EQ (view.getVisibleStart(), r.start);
            EXPECT_EQ (view.getVisibleEnd(), r.storedEnd);
        }

        // A negative duration or NaN is stored as 0.
        for (const auto& [input, stored] : std::initializer_list<std::pair<double, double>> { { 12.5, 12.5 }, { -4.0, 0.0 }, { std::nan (""), 0.0 } })
        {
            view.setDurationSeconds (input);
            EXPECT_EQ (view.getDurationSeconds(), stored);
        }
    }

    TEST (WaveformViewTests, PlayheadMarkerAndHoverLineLandOnTheirPixels)
    {
        const auto loud = overviewOf ({ { 100, 1.0f } });
        ViewFixture plain;
        plain.view.setOverview (loud);
        // The playhead starts hidden, so this pixel is the outline with no shading, the base that
        // later colours are mixed from.
        const auto unshaded = plain.snapshot().getPixelAt (50, 50);

        // Each x is 3 + fraction x 200: 0.25 gives 53, 0.5 gives 103 and 0.75 gives 153. 1.7 is
        // clamped to 1 and gives 203.
        struct Case { const char* name; double playhead, marker, hover; int playheadX, markerX, hoverX; };
        const Case cases[] = {
            { "middle", 0.5, 0.25, 0.75, 103, 53, 153 },
            { "past the end sits at the right edge", 1.7, 1.0, 1.0, 203, 203, 203 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            ViewFixture f;
            f.view.setOverview (loud);
            f.view.setPlayheadFraction (c.playhead);
            const auto image = f.snapshot();

            const auto playhead = colours::playhead;
            // The playhead is two pixels wide, at x - 1 and x. Three pixels left of x there is no
            // playhead colour, and a dot sits at the top row 4.
            EXPECT_TRUE (coloursNear (image.getPixelAt (c.playheadX - 1, 80), playhead));
            EXPECT_TRUE (coloursNear (image.getPixelAt (c.playheadX, 80), playhead));
            EXPECT_FALSE (coloursNear (image.getPixelAt (c.playheadX - 3, 80), playhead, 40));
            EXPECT_TRUE (coloursNear (image.getPixelAt (c.playheadX, 4), playhead)) << "the dot at the top";

            // The played part is shaded with black at a quarter.
            EXPECT_TRUE (coloursNear (image.getPixelAt (50, 50), unshaded.interpolatedWith (juce::Colours::black, 0.25f), 3));

            // Hiding the playhead also drops the shading: pixel (50, 50), left of it in both
            // cases, must match the unshaded base exactly.
            f.view.setPlayheadFraction (-0.2);
            f.view.setMarkerFraction (c.marker);
            f.view.setHoverFraction (c.hover);
            const auto marked = f.snapshot();
            EXPECT_EQ (marked.getPixelAt (50, 50), unshaded) << "the playhead is hidden";

            const auto warning = colours::warning;
            EXPECT_TRUE (coloursNear (marked.getPixelAt (c.markerX - 1, 50), warning));
            EXPECT_TRUE (coloursNear (marked.getPixelAt (c.markerX, 50), warning));
            // The marker's ticks reach at least 4 pixels left of its line in the top and bottom
            // rows, but not in the middle.
            EXPECT_TRUE (coloursNear (marked.getPixelAt (c.markerX - 4, 4), warning)) << "top tick";
            EXPECT_TRUE (coloursNear (marked.getPixelAt (c.markerX - 4, 101), warning)) << "bottom tick";
            EXPECT_FALSE (coloursNear (marked.getPixelAt (c.markerX - 4, 50), warning, 40)) << "ticks only at the ends";

            // In the past-the-end case the hover and the marker share x = 203, so the hover line
            // could not be told apart there.
            if (c.hoverX != c.markerX)
            {
                // The hover line mixes the warning colour at 90 % over the base and covers only
                // its own column.
                EXPECT_TRUE (coloursNear (marked.getPixelAt (c.hoverX, 50), unshaded.interpolatedWith (warning, 0.9f), 6));
                EXPECT_EQ (marked.getPixelAt (c.hoverX + 1, 50), unshaded) << "one pixel wide";
                EXPECT_EQ (marked.getPixelAt (c.hoverX - 1, 50), unshaded);
            }
        }
    }

    // PointerOver needs a screen of the test's own, since the view asks the display where the
    // pointer is while it paints.
    TEST (WaveformViewTests, HoverBubbleShowsTheTimeUnderThePointerOnlyWhenItIsOverTheView)
    {
        // 100 s shown from 20 % to 60 %: the pointer at a fraction f points at (0.2 + 0.4 f) x 100 s.
        onAScreenOfItsOwn ([]
        {
            struct Case { int pointerX; double fraction; bool leftOfLine; };
            // The fraction is (x - 3) / 200: x = 53 gives 0.25, a time of 30 s, and x = 200 gives
            // 0.985, a time of 59.4 s. Near the right edge the bubble moves to the left of the
            // line.
            const Case cases[] = { { 53, 0.25, false }, { 200, 0.985, true } };

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.pointerX);
                ViewFixture f;
                // One loud bucket keeps the rest of the outline (top at y = 39) clear of the bubble.
                f.view.setOverview (overviewOf ({ { 1, 1.0f }, { 99, 0.3f } }));
                f.view.setDurationSeconds (100.0);
                f.view.setVisibleRange (0.2, 0.6);
                // The view stays on the desktop, with the pointer over it, until this object is
                // destroyed at the end of the iteration, so the snapshot below sees the hover.
                const PointerOver pointer (f.view, { c.pointerX, 50 });
                ASSERT_TRUE (f.view.isMouseOver());
                ASSERT_DOUBLE_EQ (f.view.getHoverFraction(), c.fraction);

                const auto text = formatDuration ((0.2 + 0.4 * c.fraction) * 100.0);
                // The bubble is the text width rounded up plus 8, but at least 34 wide. The line's
                // x is cut to a whole pixel, 53 or 200, and the bubble sits 4 pixels to the right
                // or to the left of it, from y = 5, 13 high.
                const auto width = juce::jmax (std::ceil (tinyFont().getStringWidthFloat (text)) + 8.0f, 34.0f);
                const auto lineX = (float) (int) (3.0 + c.fraction * 200.0);
                const juce::Rectangle<float> box (c.leftOfLine ? lineX - 4.0f - width : lineX + 4.0f, 5.0f, width, 13.0f);

                const auto image = f.snapshot();
                EXPECT_EQ (inkBounds (image, isWhiteInk),
                           expectedTextInk ({ viewWidth, viewHeight }, text, tinyFont(), juce::Colours::white, box,
                                            juce::Justification::centred, isWhiteInk));
                // Two pixels inside the bubble on row 11 there is no text, so the pixel shows the
                // bubble's ground: the window background at 78 % over black.
                EXPECT_TRUE (coloursNear (image.getPixelAt ((int) box.getX() + 2, 11),
                                          juce::Colours::black.interpolatedWith (colours::windowBackground, 0.78f)))
                    << "bubble ground";
            }
        });

        // The same hover set by the owner, with the pointer elsewhere, draws the line but no time.
        ViewFixture f;
        // This runs outside the screen of the test's own, so the view has no pointer over it and
        // must draw no white bubble text.
        f.view.setOverview (overviewOf ({ { 100, 0.3f } }));
        f.view.setDurationSeconds (100.0);
        f.view.setHoverFraction (0.25);
        EXPECT_TRUE (inkBounds (f.snapshot(), isWhiteInk).isEmpty());
    }

    TEST (WaveformViewTests, GesturesReportFractionsOfTheDrawingWidth)
    {
        checkGestures<WaveformView>();

        // Without a drawing width every gesture still reports, at 0.
        const auto log = gesturesOnANarrowView<WaveformView> (6);
        EXPECT_EQ (log.hovers, std::vector<double> { 0.0 });
        EXPECT_EQ (log.seeks, (std::vector<double> { 0.0, 0.0 }));
        EXPECT_EQ (log.rightClicks, std::vector<double> { 0.0 });
        EXPECT_EQ (log.wheels.size(), 1u);
    }

    // Widths or heights of 7 or less leave at most one pixel inside the inset, so nothing but the
    // background may appear. Only red, green and blue must be zero; alpha is not checked.
    TEST (WaveformViewTests, TinyViewsAndAreasDrawOnlyTheBackground)
    {
        const auto loud = overviewOf ({ { 100, 1.0f } });

        for (const auto& [w, h] : std::initializer_list<std::pair<int, int>> { { 7, 60 }, { 60, 7 }, { 1, 1 } })
        {
            SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
            ViewFixture f;
            f.view.setSize (w, h);
            f.view.setOverview (loud);
            f.view.setPlayheadFraction (0.5);
            f.view.setMarkerFraction (0.5);
            const auto image = f.snapshot();

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    EXPECT_TRUE (pixel.getRed() == 0 && pixel.getGreen() == 0 && pixel.getBlue() == 0) << x << "," << y;
                }
        }

        // An area of 8 pixels has a 2-pixel inner area, which draws.
        ViewFixture f;
        // A height of 8 less two insets of 3 leaves 2 pixels, enough for the outline to draw.
        f.view.setSize (60, 8);
        f.view.setOverview (loud);
        EXPECT_FALSE (inkBounds (f.snapshot(), isWaveInk).isEmpty());
    }

    TEST (WaveformViewTests, MiniWaveformFillsWholeColumnsOfItsAreaWithAGradient)
    {
        const ScopedPalette palette (testPalette());
        const auto loud = overviewOf ({ { 300, 1.0f } });

        juce::Image image (juce::Image::ARGB, 80, 50, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::black);
            // The area runs from x = 10.5 to 50.5 and so touches columns 10 to 50. Its centre is y
            // = 25 and 92 % of its half height of 20 is 18.4, giving ink from about 6.6 to 43.4.
            WaveformView::drawMiniWaveform (g, { 10.5f, 5.0f, 40.0f, 40.0f }, loud, waveGreen, true, 0, 1, 0, 1);
            // An area 1.5 wide and one 1.9 high, both under 2 pixels, which must draw nothing in
            // columns 55 and beyond.
            WaveformView::drawMiniWaveform (g, { 60.0f, 5.0f, 1.5f, 40.0f }, loud, waveGreen, true, 0, 1, 0, 1);
            WaveformView::drawMiniWaveform (g, { 60.0f, 5.0f, 20.0f, 1.9f }, loud, waveGreen, true, 0, 1, 0, 1);
        }

        // Columns 10 to 50 (the pixels the area touches), from 25 - 18.4 to 25 + 18.4.
        const auto ink = inkBounds (image, isWaveInk);
        EXPECT_EQ (ink.getX(), 10);
        EXPECT_EQ (ink.getRight(), 51);
        EXPECT_NEAR (ink.getY(), 6, 1);
        EXPECT_NEAR (ink.getBottom(), 44, 1);

        // Bright at the top of the area, dark at its bottom.
        const juce::ColourGradient gradient (waveGreen.brighter (0.35f), 0.0f, 5.0f, waveGreen.darker (0.45f), 0.0f, 45.0f, false);
        // Each row is sampled at its pixel centre, as a position down the 40-pixel area: row 25
        // gives (25.5 - 5) / 40 = 0.5125.
        for (const int y : { 8, 25, 42 })
            EXPECT_TRUE (coloursNear (image.getPixelAt (30, y), gradient.getColourAtPosition ((y + 0.5 - 5.0) / 40.0), 8)) << y;

        // The areas below 2 pixels drew nothing at all.
        EXPECT_TRUE (inkBounds (image, { 55, 0, 25, 50 }, [] (juce::Colour c) { return c != juce::Colours::black; }).isEmpty());
    }
}
}
