/*
 * Shows one row per file, grouped under cue headers, each with play and next keys, a label with
 * how much was taken down, and a zoomable waveform window that shades the cleaned regions and
 * their fades. Zooming, the wheel, folding and resetting change viewStart/viewEnd and restart a
 * settle timer. When it fires, fetchDetails queues finer waveform reads for the visible window on
 * a worker pool, and storeDetail takes the results back on the message thread, checked against the
 * generation that setRows bumps. walk() rebuilds the vertical layout on demand and is shared by
 * painting, hit testing, rowBounds and getRequiredHeight. Playback, seeking and layout changes go
 * out through the callback members.
 */
#include "app/pages/export/GatedTrackList.h"

#include "core/platform/MessagePosting.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/WaveformView.h"

#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Slack for floating error, so a detail read for exactly the current window still counts
        // as covering it after the view values are recomputed.
        constexpr double coverTolerance = 1e-9;

        // True when [start, end] lies inside the detail's window, widened by the tolerance on each
        // side; an empty default Detail covers little or nothing, and callers also check its
        // minima.
        bool covers (const ExportPage::GatedTrackList::Detail& detail, double start, double end)
        {
            return start >= detail.startFraction - coverTolerance && end <= detail.endFraction + coverTolerance;
        }
    }

    /** Restarted by every zoom, fold and reset; when the view has been still for a moment
        the list reads finer waveforms. */
    class ExportPage::GatedTrackList::SettleTimer : public juce::Timer
    {
    public:
        explicit SettleTimer (GatedTrackList& owner) : list (owner) {}

        // Stopping first makes the timer one-shot: each viewChanged restarts it, so details are
        // fetched only once the view has stayed unchanged for settleMs.
        void timerCallback() override
        {
            stopTimer();
            list.fetchDetails();
        }

    private:
        GatedTrackList& list;
    };

    /** Reads one row's window on the list's pool. Works on copies; its result goes to the
        message thread, where a gone list, newer rows or another file drop it. */
    class ExportPage::GatedTrackList::DetailJob
    {
    public:
        DetailJob (juce::Component::SafePointer<GatedTrackList> owner, juce::File source, double start, double end,
                   int rowIndex, int rowsGeneration)
            : list (owner), file (std::move (source)), startFraction (start), endFraction (end),
              index (rowIndex), generation (rowsGeneration)
        {
        }

        // Runs on a pool thread; shouldStop becomes true when the pool cancels, which lets a long
        // read end early.
        void run (const WorkerPool::StopTest& shouldStop)
        {
            juce::String error;
            auto overview = readWaveformWindow (file, startFraction, endFraction, detailBuckets, error, shouldStop);

            // Empty minima are taken as a failed read, so nothing is posted and the row keeps what
            // it shows.
            if (shouldStop() || overview.minima.empty())
                return;

            Detail detail { startFraction, endFraction, std::move (overview) };

            // The lambda holds its own copies, so it does not depend on the job living on; mutable
            // lets the detail be moved into storeDetail.
            postToMessageThread ([owner = list, index = index, generation = generation, source = file,
                                  result = std::move (detail)]() mutable
            {
                // The SafePointer is null once the list is deleted, and then the result is simply
                // dropped.
                if (auto* target = owner.getComponent())
                    target->storeDetail (index, generation, source, std::move (result));
            });
        }

    private:
        // Window bounds are fractions of the take's length, 0 to 1, matching viewStart and
        // viewEnd.
        juce::Component::SafePointer<GatedTrackList> list;
        const juce::File file;
        const double startFraction, endFraction;
        const int index, generation;
    };

    //==============================================================================
    ExportPage::GatedTrackList::GatedTrackList()
        : settleTimer (std::make_unique<SettleTimer> (*this))
    {
        // Focus is needed for space and the arrow keys in keyPressed; mouseDown grabs it on every
        // click.
        setWantsKeyboardFocus (true);
        setInterceptsMouseClicks (true, false);
    }

    ExportPage::GatedTrackList::~GatedTrackList()
    {
        // Stopping the timer first keeps fetchDetails from being called on a list that is being
        // destroyed.
        settleTimer->stopTimer();

        if (detailPool != nullptr)
            detailPool->cancelAll();
    }

    void ExportPage::GatedTrackList::setRows (std::vector<Row>&& newRows)
    {
        // Reads asked for the rows before are of no use any more.
        ++generation;

        // Cancelling drops queued reads for the old rows; any that still post are rejected by the
        // generation check in storeDetail.
        if (detailPool != nullptr)
            detailPool->cancelAll();

        rows = std::move (newRows);
        collapsedCues.clear();
        // One empty Detail per row keeps details the same size as rows, so paintRow can index it
        // directly and falls back to each row's own overview.
        details.assign (rows.size(), Detail {});

        int widest = 0;
        const juce::Font labelFont (13.5f);

        for (const auto& row : rows)
            widest = juce::jmax (widest, (int) std::ceil (labelFont.getStringWidthFloat (row.fileName)));

        // The widest name at 13.5 pt plus 162 px, clamped: a 200 px name gives 362, a 50 px name
        // gives 212, which is raised to 280.
        labelWidth = juce::jlimit (280, 620, widest + 162);
        setVisible (! rows.empty());
        repaint();
    }

    // Changes the display name of every row with this cue id and returns whether any row changed.
    // Folding is kept by name in collapsedCues, so a folded cue that is renamed shows unfolded.
    bool ExportPage::GatedTrackList::renameCue (const juce::String& cueId, const juce::String& newName)
    {
        bool changed = false;

        for (auto& row : rows)
        {
            if (row.cueId == cueId && row.cueName != newName)
            {
                row.cueName = newName;
                changed = true;
            }
        }

        if (changed)
            repaint();

        return changed;
    }

    //==============================================================================
    void ExportPage::GatedTrackList::viewChanged()
    {
        // Repaint at once with whatever detail is held, then restart the countdown so a burst of
        // wheel steps ends in a single fetch.
        repaint();
        settleTimer->startTimer (settleMs);
    }

    void ExportPage::GatedTrackList::zoomBy (double factor)
    {
        // The new span is clamped to smallestSpan..1 and kept around the old centre. With a view
        // of 0.2..0.4 and factor 0.5: span 0.1, centre 0.3, view 0.25..0.35. With factor 4: span
        // 0.8, start clamped from -0.1 to 0, view 0..0.8.
        const double span = juce::jlimit (smallestSpan, 1.0, (viewEnd - viewStart) * factor);
        const double centre = (viewStart + viewEnd) / 2.0;
        viewStart = juce::jlimit (0.0, 1.0 - span, centre - span / 2.0);
        viewEnd = viewStart + span;
        viewChanged();
    }

    void ExportPage::GatedTrackList::resetView()
    {
        viewStart = 0.0;
        viewEnd = 1.0;
        viewChanged();
    }

    void ExportPage::GatedTrackList::changeRowHeight (bool taller)
    {
        // Taller adds a step up to tallestRow. Shorter snaps to shortestRow once below 42 and
        // otherwise removes a step.
        const int height = taller ? juce::jmin (rowHeight + rowHeightStep, tallestRow)
                                  : (rowHeight < 42 ? shortestRow : rowHeight - rowHeightStep);

        // No change, so no layout callback and no repaint, e.g. when already at tallestRow.
        if (height == rowHeight)
            return;

        rowHeight = height;

        if (onLayoutChanged)
            onLayoutChanged();

        repaint();
    }

    // Flips the fold state of every header with this name. The layout callback follows because
    // getRequiredHeight changes, and viewChanged lets rows that were just unfolded get details
    // after the settle delay, since fetchDetails skips folded rows.
    void ExportPage::GatedTrackList::toggleCue (const juce::String& cueName)
    {
        if (collapsedCues.contains (cueName))
            collapsedCues.removeString (cueName);
        else
            collapsedCues.add (cueName);

        if (onLayoutChanged)
            onLayoutChanged();

        viewChanged();
    }

    bool ExportPage::GatedTrackList::isSettling() const
    {
        // True while a view change is still waiting for its fetch.
        return settleTimer->isTimerRunning();
    }

    int ExportPage::GatedTrackList::pendingDetailJobs() const
    {
        // Zero before the first fetch, because the pool is made lazily.
        return detailPool != nullptr ? detailPool->getNumJobs() : 0;
    }

    //==============================================================================
    void ExportPage::GatedTrackList::fetchDetails()
    {
        // With no rows nothing is read, and the pool is not made.
        if (rows.empty())
            return;

        if (detailPool == nullptr)
            detailPool = std::make_unique<WorkerPool> ("Velvane gated detail");

        // Only the latest window is worth reading, so earlier queued reads are dropped before new
        // ones are added.
        detailPool->cancelAll();

        // When more than a quarter of the take is visible, the whole-take overview is used.
        // Details are cleared so paintRow falls back to it.
        if (viewEnd - viewStart > 0.25)
        {
            details.assign (rows.size(), Detail {});
            repaint();
            return;
        }

        // Unlike assign, resize keeps earlier details so rows whose detail still fits are not read
        // again.
        details.resize (rows.size());
        const double span = viewEnd - viewStart;
        juce::Component::SafePointer<GatedTrackList> safeThis (this);

        for (size_t i = 0; i < rows.size(); ++i)
        {
            if (isFolded ((int) i) || ! rows[i].file.existsAsFile())
                continue;

            const auto& detail = details[i];
            // A detail is kept when it covers the view and its window is at most 1.6 times the
            // view span. With a view of 0.05..0.15 (span 0.1), a held window of 0.0..0.2 covers it
            // but is 0.2 wide, more than 0.16, so it is read again at the finer scale.
            const bool useful = ! detail.overview.minima.empty() && covers (detail, viewStart, viewEnd)
                             && detail.endFraction - detail.startFraction <= 1.6 * span;

            if (! useful)
            {
                // Shared ownership lets the pool's function object be copied while all copies run
                // the same job.
                auto job = std::make_shared<DetailJob> (safeThis, rows[i].file, viewStart, viewEnd, (int) i, generation);

                // Refused, the rows keep the whole take's waveform: nothing waits for a detail.
                if (! detailPool->add ([job] (const WorkerPool::StopTest& shouldStop) { job->run (shouldStop); }))
                    break;
            }
        }
    }

    void ExportPage::GatedTrackList::storeDetail (int index, int rowsGeneration, const juce::File& file, Detail detail)
    {
        // Results are dropped when setRows has run since the read was queued, when the index is
        // out of range, or when that row now has another file.
        if (rowsGeneration != generation || ! juce::isPositiveAndBelow (index, (int) details.size())
            || ! juce::isPositiveAndBelow (index, (int) rows.size()) || rows[(size_t) index].file != file)
            return;

        details[(size_t) index] = std::move (detail);
        repaint();
    }

    //==============================================================================
    double ExportPage::GatedTrackList::playStartSeconds (const Row& row)
    {
        // When the first cleaned region starts at the very beginning (within 1e-4 of the take),
        // playing starts where its floor ends, skipping the leading quiet. With a 120 s take and
        // floorEnd 0.05, that is 6 s.
        if (! row.regions.empty() && row.regions.front().start <= 1e-4)
            return row.regions.front().floorEnd * row.lengthSeconds;

        return 0.0;
    }

    bool ExportPage::GatedTrackList::jumpPlaying (bool forward)
    {
        // Without the isPlaying callback no row can be found, so the key is left unhandled.
        if (! isPlaying)
            return false;

        // Only the first playing row in order is used.
        for (size_t i = 0; i < rows.size(); ++i)
            if (isPlaying (rows[i]))
                return jumpWithin ((int) i, forward);

        return false;
    }

    bool ExportPage::GatedTrackList::jumpWithin (int index, bool forward)
    {
        if (! juce::isPositiveAndBelow (index, (int) rows.size()))
            return false;

        const auto& row = rows[(size_t) index];
        // A negative position means unknown. Forward then takes the first return point, and
        // backward takes the last one, because the limit becomes 1.
        const double position = playFraction ? playFraction (row) : -1.0;
        const double current = position >= 0.0 ? position : -1.0;
        const double limit = position >= 0.0 ? position : 1.0;
        // One second as a fraction of the take, or zero when the length is not positive.
        const double oneSecond = row.lengthSeconds > 0.0 ? 1.0 / row.lengthSeconds : 0.0;

        double target = -1.0;

        for (const auto& region : row.regions)
        {
            // Where cleaned sound comes back: the end of a floor that a fade-in follows.
            if (region.floorEnd >= region.end)
                continue;

            // Forward: the first region in order whose return point lies past the playhead, with
            // 1e-6 slack so the current point is not chosen again.
            if (forward)
            {
                if (region.floorEnd > current + 1e-6)
                {
                    target = region.floorEnd;
                    break;
                }
            }
            else if (region.floorEnd < limit - oneSecond)
            {
                target = region.floorEnd;
            }
        }

        // Nothing found or nobody to seek: the caller learns that the key did nothing.
        if (target < 0.0 || ! onSeekOrAudition)
            return false;

        onSeekOrAudition (row, target * row.lengthSeconds);
        repaint();
        return true;
    }

    //==============================================================================
    juce::Rectangle<int> ExportPage::GatedTrackList::contentArea() const
    {
        return getLocalBounds().reduced (padding);
    }

    bool ExportPage::GatedTrackList::isFolded (int index) const
    {
        // The index must be valid, because it is not checked here.
        return collapsedCues.contains (rows[(size_t) index].cueName);
    }

    int ExportPage::GatedTrackList::groupSize (const juce::String& cueName) const
    {
        // Counts every row with this cue name, including rows that are not next to each other,
        // which walk() would give separate headers.
        int count = 0;

        for (const auto& row : rows)
            if (row.cueName == cueName)
                ++count;

        return count;
    }

    std::vector<ExportPage::GatedTrackList::Item> ExportPage::GatedTrackList::walk() const
    {
        std::vector<Item> items;
        // Layout starts below the top padding and the summary line, in local coordinates.
        int y = padding + summaryHeight;

        for (size_t i = 0; i < rows.size(); ++i)
        {
            // A header opens each run of rows with the same cue name. Its index is the first row
            // of that run, which paintHeader and mouseDown use to find the name.
            if (i == 0 || rows[i].cueName != rows[i - 1].cueName)
            {
                items.push_back ({ true, (int) i, y, groupHeight });
                y += groupHeight;
            }

            // Folded rows take no space, but their header stays.
            if (! isFolded ((int) i))
            {
                items.push_back ({ false, (int) i, y, rowHeight });
                y += rowHeight;
            }
        }

        return items;
    }

    int ExportPage::GatedTrackList::getRequiredHeight() const
    {
        if (rows.empty())
            return 0;

        // Top and bottom padding plus the summary line plus every header and visible row.
        int height = 2 * padding + summaryHeight;

        for (const auto& item : walk())
            height += item.height;

        return height;
    }

    juce::Rectangle<int> ExportPage::GatedTrackList::rowBounds (int index) const
    {
        const auto area = contentArea();

        for (const auto& item : walk())
            if (! item.header && item.index == index)
                return { area.getX(), item.y, area.getWidth(), item.height };

        // Empty for folded rows and indices that are not in the list.
        return {};
    }

    ExportPage::GatedTrackList::Spot ExportPage::GatedTrackList::spotAt (juce::Point<int> position) const
    {
        const auto area = contentArea();

        for (const auto& item : walk())
        {
            // Points in the padding or the summary line match no item and fall through to the
            // default Spot.
            if (position.y < item.y || position.y >= item.y + item.height
                || position.x < area.getX() || position.x >= area.getRight())
                continue;

            if (item.header)
                return { Spot::Kind::header, item.index };

            const int x = position.x - area.getX();

            // Columns from the left: play key, next key, the label up to labelWidth + 5, then the
            // waveform.
            if (x < buttonWidth)
                return { Spot::Kind::play, item.index };

            if (x < 2 * buttonWidth)
                return { Spot::Kind::next, item.index };

            if (x >= labelWidth + 5)
                return { Spot::Kind::waveform, item.index };

            return { Spot::Kind::row, item.index };
        }

        return {};
    }

    //==============================================================================
    void ExportPage::GatedTrackList::mouseDown (const juce::MouseEvent& e)
    {
        // Taking focus here makes space and the arrows work right after any click on the list.
        grabKeyboardFocus();
        const auto spot = spotAt (e.getPosition());

        // The label area and empty space do nothing on a click.
        if (spot.kind == Spot::Kind::none || spot.kind == Spot::Kind::row)
            return;

        const auto& row = rows[(size_t) spot.index];

        switch (spot.kind)
        {
            case Spot::Kind::header:
                // The header's index is the first row of its group, so this toggles that group's
                // cue.
                toggleCue (row.cueName);
                break;

            case Spot::Kind::play:
                if (onAudition)
                    onAudition (row, playStartSeconds (row));

                repaint();
                break;

            case Spot::Kind::next:
                jumpWithin (spot.index, true);
                break;

            case Spot::Kind::waveform:
            {
                if (! onSeekOrAudition)
                    return;

                const auto area = contentArea();
                const int waveLeft = area.getX() + labelWidth + 5;
                const int waveWidth = juce::jmax (0, area.getRight() - waveLeft);
                // Widths under 2 px are treated as 1 so the division stays finite.
                const double width = waveWidth < 2 ? 1.0 : (double) waveWidth;
                // Pixel to take fraction. With a view of 0.2..0.4, a 400 px wave starting at x
                // 300, and a click at 400: 0.2 + 100 × 0.2 / 400 = 0.25.
                double t = viewStart + (e.x - waveLeft) * (viewEnd - viewStart) / width;

                // Inside a cleaned stretch: from where the sound comes back.
                for (const auto& region : row.regions)
                {
                    // A click inside a cleaned region seeks to its floorEnd, the first region in
                    // order that contains the point.
                    if (t >= region.start && t <= region.end)
                    {
                        t = region.floorEnd;
                        break;
                    }
                }

                onSeekOrAudition (row, t * row.lengthSeconds);
                repaint();
                break;
            }

            default:
                break;
        }
    }

    void ExportPage::GatedTrackList::mouseDoubleClick (const juce::MouseEvent&)
    {
        resetView();
    }

    void ExportPage::GatedTrackList::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        const auto area = contentArea();
        const int waveLeft = area.getX() + labelWidth + 5;
        const int waveWidth = area.getRight() - waveLeft;
        // Only the waveform column below the summary zooms; elsewhere the wheel goes to the base
        // class, which can hand it on to a parent.
        const bool overWaveforms = e.x >= waveLeft && e.x < area.getRight() && e.y >= area.getY() + summaryHeight
                                && e.y < area.getBottom() && waveWidth > 0;

        if (! overWaveforms || wheel.deltaY == 0.0f)
        {
            juce::Component::mouseWheelMove (e, wheel);
            return;
        }

        const double span = viewEnd - viewStart;
        // Wheel up narrows the span by a factor of 0.9, wheel down widens it by dividing by 0.9,
        // and smallestSpan..1 bounds it.
        const double newSpan = juce::jlimit (smallestSpan, 1.0, wheel.deltaY > 0.0f ? span * 0.9 : span / 0.9);
        const double anchor = viewStart + juce::jlimit (0.0, 1.0, (double) (e.x - waveLeft) / waveWidth) * span;
        // Keeps the fraction under the pointer in place. With a view of 0..1, the pointer at the
        // middle and wheel up: anchor 0.5, new start 0.5 − 0.9 × 0.5 = 0.05, view 0.05..0.95.
        // Clamping at the edges can shift the anchor.
        viewStart = juce::jlimit (0.0, 1.0 - newSpan, anchor - newSpan / span * (anchor - viewStart));
        viewEnd = viewStart + newSpan;
        viewChanged();
    }

    bool ExportPage::GatedTrackList::keyPressed (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();

        // Keys with modifiers are left to other handlers.
        if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
            return false;

        if (key.getKeyCode() == juce::KeyPress::spaceKey)
        {
            // Space is always consumed, even when no toggle callback is set.
            if (onToggle)
                onToggle();

            return true;
        }

        // The arrows are consumed only when a jump happened, so otherwise they pass on.
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return jumpPlaying (true);

        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return jumpPlaying (false);

        return false;
    }

    //==============================================================================
    juce::String ExportPage::GatedTrackList::summaryText() const
    {
        int touched = 0;
        double seconds = 0.0;

        for (const auto& row : rows)
        {
            // Touched counts rows with at least one gated run, while the seconds are summed over
            // every row, shown to one decimal, e.g. "3 of 5 tracks touched, 12.4 s taken down."
            if (row.gatedRuns > 0)
                ++touched;

            seconds += row.gatedSeconds;
        }

        return juce::String (touched) + " of " + juce::String ((int) rows.size()) + " tracks touched, "
             + juce::String (seconds, 1) + " s taken down. Shaded is what was cleaned, blue its fades. Click one to "
               "hear it come back.";
    }

    void ExportPage::GatedTrackList::paint (juce::Graphics& g)
    {
        if (rows.empty())
            return;

        const auto area = contentArea();
        g.setColour (colours::textSecondary);
        g.setFont (juce::Font (12.0f));
        // The summary is drawn in the top strip, narrowed on the right and cut to summaryHeight.
        g.drawText (summaryText(), area.getX(), area.getY(), juce::jmax (0, area.getWidth() - 189),
                    juce::jmin (area.getHeight(), summaryHeight), juce::Justification::centredLeft, true);

        const auto clip = g.getClipBounds();

        for (const auto& item : walk())
        {
            // Items wholly outside the clip are skipped, so a repaint of one row draws little.
            if (item.y > clip.getBottom() || item.y + item.height < clip.getY())
                continue;

            const juce::Rectangle<int> bounds (area.getX(), item.y, area.getWidth(), item.height);

            if (item.header)
                paintHeader (g, bounds, item.index);
            else
                paintRow (g, bounds, item.index);
        }
    }

    void ExportPage::GatedTrackList::paintHeader (juce::Graphics& g, const juce::Rectangle<int>& bounds, int index)
    {
        const auto& cueName = rows[(size_t) index].cueName;
        const bool folded = collapsedCues.contains (cueName);

        g.setColour (colours::windowBackground);
        g.fillRect (bounds);

        // The triangle is centred in the leftmost 22 px, or in less when the header is narrower.
        // It points right when folded and down when open.
        const float x0 = (float) bounds.getX() + (float) (juce::jmin (bounds.getWidth(), 22) - 12) / 2.0f + 1.0f;
        const float y0 = (float) bounds.getY() + (float) (groupHeight - 12) / 2.0f + 1.0f;
        juce::Path triangle;

        if (folded)
            triangle.addTriangle (x0, y0, x0, y0 + 10.0f, x0 + 10.0f, y0 + 5.0f);
        else
            triangle.addTriangle (x0, y0, x0 + 10.0f, y0, x0 + 5.0f, y0 + 10.0f);

        g.setColour (colours::textSecondary);
        g.fillPath (triangle);

        auto text = cueName;

        // A folded header shows the count of rows with this name, because its rows are hidden.
        if (folded)
            text << "   (" << groupSize (cueName) << " tracks)";

        g.setColour (colours::textPrimary);
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawText (text, bounds.getX() + 22, bounds.getY() + 4, juce::jmax (0, bounds.getWidth() - 22), 26,
                    juce::Justification::bottomLeft, true);
    }

    void ExportPage::GatedTrackList::paintRow (juce::Graphics& g, const juce::Rectangle<int>& bounds, int index)
    {
        const auto& row = rows[(size_t) index];
        const int x = bounds.getX();
        const int innerTop = bounds.getY() + 2;
        const int innerHeight = juce::jmax (0, bounds.getHeight() - 4);

        // Odd rows get a faint band so rows stay apart.
        if (index % 2 == 1)
        {
            g.setColour (colours::raisedBackground.withAlpha (0.45f));
            g.fillRect (bounds);
        }

        // Play and next buttons: a key each, with its icon in a square inset from the box.
        const auto drawKey = [&g] (juce::Rectangle<float> box)
        {
            // The key square is 3 px smaller than the shorter side of its box.
            const float side = juce::jmax (0.0f, juce::jmin (box.getWidth(), box.getHeight()) - 3.0f);
            const auto square = juce::Rectangle<float> (side, side).withCentre (box.getCentre());
            g.setColour (colours::controlBackground);
            g.fillRoundedRectangle (square, 4.0f);
            g.setColour (colours::subtleOutline);
            g.drawRoundedRectangle (square, 4.0f, 1.0f);
        };

        const auto iconSquare = [] (juce::Rectangle<float> box, float insetFraction)
        {
            const float smaller = juce::jmin (box.getWidth(), box.getHeight());
            // The icon square is inset by the given fraction of the shorter side on each side. A
            // 30 px box at 0.26 gives a side of 30 − 15.6 = 14.4 px.
            const float side = juce::jmax (0.0f, smaller - 2.0f * insetFraction * smaller);
            return juce::Rectangle<float> (side, side).withCentre (box.getCentre());
        };

        const auto playBox = juce::Rectangle<float> ((float) x, (float) innerTop, (float) buttonWidth, (float) innerHeight);
        drawKey (playBox);
        const auto playIcon = iconSquare (playBox, 0.26f);

        // A playing row shows a stop square, and other rows show a play triangle.
        if (isPlaying && isPlaying (row))
        {
            g.setColour (colours::accent);
            g.fillRect (playIcon);
        }
        else
        {
            juce::Path triangle;
            triangle.addTriangle (playIcon.getX(), playIcon.getY(), playIcon.getX(), playIcon.getBottom(),
                                  playIcon.getRight(), playIcon.getCentreY());
            g.setColour (colours::textPrimary);
            g.fillPath (triangle);
        }

        const auto nextBox = playBox.translated ((float) buttonWidth, 0.0f);
        drawKey (nextBox);
        const auto nextIcon = iconSquare (nextBox, 0.28f);
        const float arrowWidth = nextIcon.getWidth() * 0.78f;
        // The bar sits right of the arrow, starting 40% of the way into the gap, so arrow and bar
        // do not touch.
        const float barLeft = nextIcon.getX() + arrowWidth + 0.4f * (nextIcon.getWidth() - arrowWidth);
        juce::Path next;
        next.addTriangle (nextIcon.getX(), nextIcon.getY(), nextIcon.getX(), nextIcon.getBottom(),
                          nextIcon.getX() + arrowWidth, nextIcon.getCentreY());
        next.addRectangle (barLeft, nextIcon.getY(), juce::jmax (0.0f, nextIcon.getRight() - barLeft), nextIcon.getHeight());
        // The next icon is greyed when the row has no cleaned regions. A click still reaches
        // jumpWithin, which then finds nothing.
        g.setColour (row.regions.empty() ? colours::textDisabled : colours::textPrimary);
        g.fillPath (next);

        // Name and how much was taken down.
        g.setFont (juce::Font (13.5f));
        g.setColour (row.gatedRuns < 1 ? colours::textSecondary : colours::textPrimary);
        g.drawText (row.fileName, x + 2 * buttonWidth, innerTop, juce::jmax (0, labelWidth - 152), innerHeight,
                    juce::Justification::centredLeft, false);

        // "all of it" for a wholly silent file, the gated seconds when runs were taken down,
        // otherwise a dash.
        const juce::String taken = row.wholeFileSilent ? juce::String ("all of it")
                                 : row.gatedRuns > 0   ? juce::String (row.gatedSeconds, 1) + " s"
                                                       : juce::String ("-");
        g.setFont (juce::Font (11.0f));
        g.setColour (colours::textSecondary);
        g.drawText (taken, x + labelWidth - 100, innerTop, 100, innerHeight, juce::Justification::centredRight, true);

        // The waveform of the visible window, the cleaned stretches and their fades.
        const int waveLeft = x + labelWidth + 5;
        const auto wave = juce::Rectangle<int> (waveLeft, innerTop, juce::jmax (0, bounds.getRight() - waveLeft), innerHeight);

        if (wave.isEmpty())
            return;

        const auto& detail = details[(size_t) index];

        // The finer detail is used only while it covers the view. Otherwise the whole-take
        // overview is drawn over 0..1 and windowed to the view.
        if (! detail.overview.minima.empty() && covers (detail, viewStart, viewEnd))
            WaveformView::drawMiniWaveform (g, wave.toFloat(), detail.overview, colours::stem, false,
                                            detail.startFraction, detail.endFraction, viewStart, viewEnd);
        else
            WaveformView::drawMiniWaveform (g, wave.toFloat(), row.overview, colours::stem, false, 0.0, 1.0,
                                            viewStart, viewEnd);

        juce::Graphics::ScopedSaveState saved (g);
        // Regions reaching past the visible window are clipped to the waveform so shading does not
        // cover the label.
        g.reduceClipRegion (wave);
        const double span = viewEnd - viewStart;
        // Fraction to pixel. With a view of 0.2..0.4 and a 400 px wave at x 300, 0.25 maps to 300
        // + 0.05 / 0.2 × 400 = 400.
        const auto toX = [&] (double f) { return (float) wave.getX() + (float) ((f - viewStart) / span * wave.getWidth()); };
        const float top = (float) wave.getY(), height = (float) wave.getHeight();

        for (const auto& region : row.regions)
        {
            const float start = toX (region.start), end = toX (region.end);
            g.setColour (shadeColour.withAlpha (0.16f));
            g.fillRect (juce::Rectangle<float> (start, top, juce::jmax (0.0f, end - start), height));

            const auto fade = [&] (float from, float to)
            {
                // Fades under 1 px wide are not drawn. Wider fades get a tinted fill with a solid
                // 1 px line at each edge.
                if (to - from < 1.0f)
                    return;

                g.setColour (fadeColour.withAlpha (0.42f));
                g.fillRect (juce::Rectangle<float> (from, top, to - from, height));
                g.setColour (fadeColour.withAlpha (0.95f));
                g.fillRect (juce::Rectangle<float> (from, top, 1.0f, height));
                g.fillRect (juce::Rectangle<float> (to - 1.0f, top, 1.0f, height));
            };

            // Start to floorStart is the fade down into the floor, and floorEnd to end is the fade
            // back in. Either is drawn only when it has width.
            if (region.floorStart > region.start)
                fade (start, toX (region.floorStart));

            if (region.floorEnd < region.end)
                fade (toX (region.floorEnd), end);
        }

        if (playFraction)
        {
            const double position = playFraction (row);

            // The playhead is drawn only when its position is known and lies inside the visible
            // window.
            if (position >= 0.0 && position >= viewStart && position <= viewEnd)
            {
                g.setColour (colours::playhead);
                g.fillRect (juce::Rectangle<float> (toX (position) - 0.8f, top, 1.6f, height));
            }
        }
    }
}
