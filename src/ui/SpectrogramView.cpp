/*
 * Draws a spectrogram on a log frequency axis, with playhead, hover and marker overlays, and turns
 * mouse gestures into fractions passed to callbacks. setSpectrogram and resized rebuild one image
 * sized to the component, capped at 2000 by 600. paint then stretches the visible part of that
 * image into the drawing area, where visibleStart..visibleEnd is read against dataStart..dataEnd.
 * While analysing, or without an image, paint shows a message instead. The owner can call
 * giveUpOnUnansweredRead to abandon an analysis whose file read does not answer.
 */
#include "ui/SpectrogramView.h"

#include "core/platform/ReadsInFlight.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PositionOverlays.h"

#include <cmath>
#include <vector>

namespace korvid::ui
{
    namespace
    {
        // A larger component gets a picture no bigger than this, stretched when painted, so one
        // rebuild sets at most 2000 × 600 pixels.
        constexpr int maxImageWidth = 2000;
        constexpr int maxImageHeight = 600;

        // Empty data with a -90 dB floor; canBeDrawn rejects it, so no picture is ever made from
        // it.
        korvid::SpectrogramData emptySpectrogram()
        {
            korvid::SpectrogramData empty;
            empty.floorDb = -90.0f;
            return empty;
        }

        // Data a picture can be made of; anything else (no grid, no rate, no FFT size) would
        // divide by zero or index outside the bins.
        bool canBeDrawn (const korvid::SpectrogramData& data)
        {
            return ! data.magnitudes.empty() && data.numFrames > 0 && data.numBins > 0 && data.fftSize > 0
                && data.sampleRate > 0.0 && std::isfinite (data.sampleRate);
        }

        // The log frequency axis: from lo at the bottom to hi at the top.
        struct FrequencyScale
        {
            double nyquist, lo, hi, lnLo, lnHi;

            // lo is the lowest bin's frequency but at least 30 Hz, and hi is Nyquist but at least
            // twice lo. That keeps lnHi above lnLo, so heightOf never divides by zero. At 48000 Hz
            // with bin 0 below 30 Hz, the axis runs from 30 to 24000 Hz.
            explicit FrequencyScale (const korvid::SpectrogramData& data)
                : nyquist (data.sampleRate / 2.0),
                  lo (juce::jmax (data.binFrequency (0), 30.0)),
                  hi (juce::jmax (nyquist, 2.0 * lo)),
                  lnLo (std::log (lo)),
                  lnHi (std::log (hi))
            {
            }

            // 0 at lo, 1 at hi.
            double heightOf (double frequency) const { return (std::log (frequency) - lnLo) / (lnHi - lnLo); }
        };

        // The colours of the level ramp, read from the current palette once per picture.
        struct LevelRamp
        {
            juce::Colour background = colours::panelBackground;
            juce::Colour quiet = colours::spectrogram;
            juce::Colour quietBright = quiet.brighter (0.9f);
            juce::Colour loud = colours::spectrogramPeak;

            juce::Colour colourOf (float levelDb, float floorDb) const
            {
                const auto range = 0.0 - (double) floorDb;
                // t maps floorDb..0 dB onto 0..1; with a floor of -90, a level of -45 gives 0.5. A
                // floor of 0 or above leaves no range, so t is 1 at or above 0 dB and 0 below it.
                auto t = range > 0.0 ? ((double) levelDb - (double) floorDb) / range : (levelDb >= 0.0f ? 1.0 : 0.0);

                if (! (t > 0.0))   // also a NaN level
                    t = 0.0;

                t = juce::jmin (t, 1.0);

                // The lowest quarter fades from background to quiet, the next quarter from quiet
                // to quietBright, and the upper half from quietBright to loud. With a -90 floor,
                // -67.5 dB is exactly quiet.
                if (t < 0.25)
                    return background.interpolatedWith (quiet, (float) (4.0 * t));

                if (t < 0.5)
                    return quiet.interpolatedWith (quietBright, (float) (4.0 * (t - 0.25)));

                return quietBright.interpolatedWith (loud, (float) (2.0 * (t - 0.5)));
            }
        };
    }

    SpectrogramView::SpectrogramView()
        : data (emptySpectrogram())
    {
        // Clicks reach this component and none of its children.
        setInterceptsMouseClicks (true, false);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    // Ends the analysing state and drops any unavailable sentence, so the next paint shows the new
    // picture, which is built here rather than in paint.
    void SpectrogramView::setSpectrogram (korvid::SpectrogramData newData)
    {
        data = std::move (newData);
        analysing = false;
        unavailableText.clear();
        rebuildImage();
        repaint();
    }

    // Leaves analysing as it is; without an image, paint falls back to unavailableText or "No file
    // selected".
    void SpectrogramView::clear()
    {
        data = emptySpectrogram();
        image = {};
        unavailableText.clear();
        repaint();
    }

    // Acts only while analysing and only when the pool names a file whose read has not answered.
    // It then cancels all the pool's work and shows the disk sentence in place of the picture. It
    // returns false, changing nothing, in every other case.
    bool SpectrogramView::giveUpOnUnansweredRead (WorkerPool& pool)
    {
        if (! analysing)
            return false;

        const auto unanswered = pool.getUnansweredFile();

        if (unanswered == juce::File())
            return false;

        pool.cancelAll();
        showUnavailable (diskDoesNotAnswerSentence (unanswered));
        return true;
    }

    void SpectrogramView::showUnavailable (const juce::String& sentence)
    {
        // clear empties unavailableText, so the sentence must be set after it. Leaving analysing
        // lets paint reach the sentence rather than "analysing...".
        clear();
        analysing = false;
        unavailableText = sentence;
    }

    void SpectrogramView::setAnalysing (bool isAnalysing)
    {
        // An unchanged state returns without a repaint. Starting an analysis discards an earlier
        // unavailable sentence.
        if (isAnalysing == analysing)
            return;

        analysing = isAnalysing;

        if (analysing)
            unavailableText.clear();

        repaint();
    }

    void SpectrogramView::setDataRange (double start, double end)
    {
        dataStart = start;
        // end stays at least 1e-9 above start, so paintImage always sees a positive span; a range
        // of 0.5..0.5 becomes 0.5..0.5+1e-9.
        dataEnd = juce::jmax (end, start + 1.0e-9);
        repaint();
    }

    void SpectrogramView::setVisibleRange (double start, double end)
    {
        visibleStart = start;
        visibleEnd = juce::jmax (end, start + 1.0e-9);
        repaint();
    }

    void SpectrogramView::setPlayheadFraction (double fraction)
    {
        // Repaints only when storePositionFraction returns true; the marker and hover setters
        // follow the same pattern.
        if (storePositionFraction (playheadFraction, fraction))
            repaint();
    }

    void SpectrogramView::setMarkerFraction (double fraction)
    {
        if (storePositionFraction (markerFraction, fraction))
            repaint();
    }

    void SpectrogramView::setHoverFraction (double fraction)
    {
        if (storePositionFraction (hoverFraction, fraction))
            repaint();
    }

    void SpectrogramView::setDurationSeconds (double seconds)
    {
        // Zero, negative and NaN durations all become 0, which hides the hover time bubble.
        durationSeconds = seconds > 0.0 ? seconds : 0.0;
        repaint();
    }

    juce::Colour SpectrogramView::levelColour (float levelDb, float floorDb)
    {
        // A fresh ramp reads the current palette colours on every call.
        return LevelRamp().colourOf (levelDb, floorDb);
    }

    void SpectrogramView::resized()
    {
        rebuildImage();
    }

    void SpectrogramView::rebuildImage()
    {
        const auto width = juce::jmin (getWidth(), maxImageWidth);
        const auto height = juce::jmin (getHeight(), maxImageHeight);

        // The rows are spread over height - 1 steps, so a picture needs two rows at least.
        if (! canBeDrawn (data) || width < 1 || height < 2)
        {
            image = {};
            return;
        }

        const FrequencyScale scale (data);
        // Row bins are clamped to this index, so no frequency can index past the last bin.
        const auto lastBin = (double) (data.numBins - 1);

        std::vector<int> rowBins ((size_t) height);

        // Row 0 at the top is hi and the last row is lo, with the frequencies spaced evenly in
        // log. A frequency f falls in bin f * fftSize / rate; at 48000 Hz with an FFT of 4096, the
        // top row's 24000 Hz gives bin 2048.
        for (int j = 0; j < height; ++j)
        {
            const auto position = 1.0 - (double) j / (double) (height - 1);
            const auto frequency = std::exp (position * (scale.lnHi - scale.lnLo) + scale.lnLo);
            const auto bin = frequency * (double) data.fftSize / data.sampleRate;
            // std::round takes halves away from zero; clamp before turning it into an int.
            rowBins[(size_t) j] = (int) juce::jlimit (0.0, lastBin, std::round (bin));
        }

        const LevelRamp ramp;
        juce::Image picture (juce::Image::RGB, width, height, false);

        {
            // The inner scope ends the pixel access before picture is copied into image.
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

            for (int i = 0; i < width; ++i)
            {
                // Columns sample frames rather than average them. With 1000 frames over 2000
                // columns, each frame fills two columns; with 4000 frames, every other frame is
                // skipped.
                const auto frame = juce::jlimit (0, data.numFrames - 1,
                                                 (int) std::floor ((double) data.numFrames * i / (double) width));

                for (int j = 0; j < height; ++j)
                    pixels.setPixelColour (i, j, ramp.colourOf (data.valueAt (frame, rowBins[(size_t) j]), data.floorDb));
            }
        }

        image = picture;
    }

    void SpectrogramView::paint (juce::Graphics& g)
    {
        g.setColour (colours::panelBackground);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

        const auto area = drawingAreaOf (getLocalBounds());

        // The analysing message takes precedence over any picture; below it, later drawing lands
        // on top of earlier drawing.
        if (analysing)
        {
            paintCentredMessage (g, "analysing...");
            return;
        }

        if (! image.isValid())
        {
            paintCentredMessage (g, unavailableText.isNotEmpty() ? unavailableText : juce::String ("No file selected"));
            return;
        }

        paintImage (g, area);
        paintFrequencyGrid (g, area);

        if (hoverFraction >= 0.0)
            drawHoverLine (g, area, hoverFraction);

        if (playheadFraction >= 0.0)
        {
            // The playhead is 2 px wide, centred on its fraction of the drawing area.
            const auto x = (float) ((double) area.getX() + playheadFraction * (double) area.getWidth());
            g.setColour (colours::accent);
            g.fillRect (juce::Rectangle<float> (x - 1.0f, (float) area.getY(), 2.0f, (float) area.getHeight()));
        }

        // The hover fraction is read within the visible range of the whole take. With a visible
        // range of 0.25..0.75, a hover at 0.5 and 120 s in total, the bubble shows 60 s.
        if (hoverFraction >= 0.0 && durationSeconds > 0.0 && isMouseOver())
            drawHoverTimeBubble (g, area, hoverLineX (area, hoverFraction),
                                 (visibleStart + (visibleEnd - visibleStart) * hoverFraction) * durationSeconds);

        if (markerFraction >= 0.0)
            drawMarker (g, area, markerFraction);

        g.setColour (colours::subtleOutline);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 4.0f, 1.0f);
    }

    void SpectrogramView::paintCentredMessage (juce::Graphics& g, const juce::String& text) const
    {
        g.setColour (colours::textDisabled);
        g.setFont (bodyFont());
        // Long sentences wrap onto at most two lines.
        g.drawFittedText (text, getLocalBounds().reduced (8, 4), juce::Justification::centred, 2);
    }

    void SpectrogramView::paintImage (juce::Graphics& g, juce::Rectangle<int> area) const
    {
        if (area.isEmpty())
            return;

        const auto span = dataEnd - dataStart;
        // a and b are the visible range as fractions of the data range, clamped to 0..1. With data
        // 0..1, a visible range of 0.25..0.5 and a 2000-wide image, sourceX is 500 and sourceWidth
        // is 500.
        const auto a = span > 0.0 ? juce::jlimit (0.0, 1.0, (visibleStart - dataStart) / span) : 0.0;
        const auto b = span > 0.0 ? juce::jlimit (0.0, 1.0, (visibleEnd - dataStart) / span) : 1.0;
        const auto imageWidth = image.getWidth();

        // A visible range past the data's end still names a column that exists: the last one.
        const auto sourceX = juce::jlimit (0, imageWidth - 1, (int) std::floor ((double) imageWidth * a));
        // At least one column, and never past the image's right edge.
        const auto sourceWidth = juce::jmin (imageWidth - sourceX,
                                             juce::jmax ((int) std::ceil ((double) imageWidth * (b - a)), 1));

        g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     sourceX, 0, sourceWidth, image.getHeight());
    }

    void SpectrogramView::paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<int> area) const
    {
        const FrequencyScale scale (data);
        g.setFont (tinyFont());

        for (const int frequency : { 100, 1000, 10000 })
        {
            // Only lines strictly between lo and Nyquist are drawn; at 16000 Hz, Nyquist is 8000,
            // so the 10k line is left out.
            if (! ((double) frequency > scale.lo && (double) frequency < scale.nyquist))
                continue;

            const auto y = (int) ((double) area.getBottom() - scale.heightOf ((double) frequency) * (double) area.getHeight());
            // 1000 becomes "1k" and 10000 becomes "10k"; 100 stays "100".
            const auto label = frequency >= 1000 ? juce::String (frequency / 1000) + "k" : juce::String (frequency);

            g.setColour (juce::Colours::white.withAlpha (0.14f));
            g.fillRect (area.getX(), y, area.getWidth(), 1);
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.drawText (label, juce::Rectangle<int> (area.getX() + 4, y - 12, 40, 12), juce::Justification::centredLeft);
        }
    }

    void SpectrogramView::mouseMove (const juce::MouseEvent& e)
    {
        // A component 6 px wide or narrower ignores the mouse; every other mouse handler below
        // checks the same width.
        if (getWidth() - 6 <= 0)
            return;

        hoverFraction = fractionAcross (e.position.x, getWidth());
        repaint();

        if (onHover)
            onHover (hoverFraction);
    }

    void SpectrogramView::mouseExit (const juce::MouseEvent&)
    {
        // Leaving with no hover shown does nothing. Otherwise -1 clears the line and is passed on
        // to onHover.
        if (hoverFraction < 0.0)
            return;

        hoverFraction = -1.0;
        repaint();

        if (onHover)
            onHover (-1.0);
    }

    void SpectrogramView::mouseDown (const juce::MouseEvent& e)
    {
        if (getWidth() - 6 <= 0)
            return;

        const auto fraction = fractionAcross (e.position.x, getWidth());

        // A right press goes only to onRightClick; any other press seeks.
        if (e.mods.isRightButtonDown())
        {
            if (onRightClick)
                onRightClick (fraction);
        }
        else if (onSeek)
        {
            onSeek (fraction);
        }
    }

    void SpectrogramView::mouseDrag (const juce::MouseEvent& e)
    {
        // A right-button drag never seeks.
        if (getWidth() - 6 <= 0 || e.mods.isRightButtonDown())
            return;

        if (onSeek)
            onSeek (fractionAcross (e.position.x, getWidth()));
    }

    void SpectrogramView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        if (getWidth() - 6 <= 0)
            return;

        // onWheel receives the vertical wheel delta together with the fraction under the pointer.
        if (onWheel)
            onWheel (wheel.deltaY, fractionAcross (e.position.x, getWidth()));
    }
}
