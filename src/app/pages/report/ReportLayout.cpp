/*
 * Lays out the Report page and runs the grip that sizes its player. resized cuts a 12 px margin,
 * then splits the rest into a left column (headline, cue list, summary panel) and a right column
 * handed to layOutRightColumn. Without delivery rows, the right column holds only the share
 * buttons below the table. Otherwise the table sits above a player whose height comes from
 * transportHeight. Text blocks are rewrapped before their preferred height is read, and the panel
 * rectangles stored here are what paint fills. The grip records the height at mouse-down; each
 * drag sends that height minus the drag distance through setTransportHeight, which clamps it,
 * saves it and lays the page out again.
 */
#include "app/pages/report/ReportPage.h"

#include "app/AppState.h"
#include "ui/Palette.h"

#include <cmath>

// Where everything on the Report page goes, and the grip that sizes the player.
namespace korvid::ui
{
    namespace
    {
        // Each line of the text with line breaks put between its words, so that no line is
        // wider than the width; a single word wider than that keeps a line of its own.
        juce::String wrapToWidth (const juce::String& text, const juce::Font& font, int width)
        {
            // Each source line adds at least one entry here, so blank lines in the text survive as
            // blank lines.
            juce::StringArray lines;

            for (const auto& source : juce::StringArray::fromLines (text))
            {
                juce::String line;
                bool started = false;

                for (const auto& word : juce::StringArray::fromTokens (source, " ", {}))
                {
                    // The first word of a line is taken alone, so a line never starts with a
                    // space.
                    const auto candidate = started ? line + " " + word : word;

                    // A break happens only once the line already holds a word, so an over-wide
                    // first word stays put. Example: at width 100, if "aa bb" measures 110, "aa"
                    // is stored and "bb" starts the next line.
                    if (started && line.isNotEmpty() && (int) std::ceil (font.getStringWidthFloat (candidate)) > width)
                    {
                        lines.add (line);
                        line = word;
                    }
                    else
                    {
                        line = candidate;
                    }

                    started = true;
                }

                // The last, still-open line is always added, even when the source line had no
                // words.
                lines.add (line);
            }

            return lines.joinIntoString ("\n");
        }

        // The four take helpers clamp the request to between zero and what is left. A negative or
        // oversized amount then takes nothing or the whole remainder, and the area never goes
        // negative.
        juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
        {
            return area.removeFromTop (juce::jlimit (0, area.getHeight(), height));
        }

        juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int height)
        {
            return area.removeFromBottom (juce::jlimit (0, area.getHeight(), height));
        }

        juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
        {
            return area.removeFromLeft (juce::jlimit (0, area.getWidth(), width));
        }

        juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width)
        {
            return area.removeFromRight (juce::jlimit (0, area.getWidth(), width));
        }
    }

    void ReportPage::resized()
    {
        const auto content = getLocalBounds().reduced (12);
        const int width = content.getWidth();
        const int height = content.getHeight();

        // With one cue the list is hidden and selectedCue returns that cue directly. paint checks
        // this visibility before filling the list's panel.
        cueList.setVisible (appState.lastReport.cues.size() > 1);

        // The left column is 290 px, or the whole width when narrower. The gap shrinks to what
        // remains: at width 295 the gap is 5 and the right column has zero width.
        const int leftWidth = juce::jmin (290, width);
        const int gap = juce::jmin (12, width - leftWidth);
        auto left = content.withWidth (leftWidth);
        const auto right = content.withTrimmedLeft (leftWidth + gap);

        // Wrapping must come before getPreferredHeight below. The width is 12 less because the
        // text is inset 6 px on each side of its panel.
        showWrapped (summaryText, summarySource, leftWidth - 12);

        headline.setBounds (takeTop (left, headlineHeight (leftWidth)));
        takeTop (left, 6);
        // The summary panel is the text's height plus 12 for the inset, taken from the bottom. It
        // is kept as a member for paint.
        summaryPanel = takeBottom (left, summaryText.getPreferredHeight (1) + 12);
        summaryText.setBounds (summaryPanel.reduced (6));
        takeBottom (left, 12);
        // The cue list gets whatever remains between the headline and the summary, and may end up
        // empty.
        cueListPanel = left;
        cueList.setBounds (cueListPanel);

        layOutRightColumn (right, height);
        // The stored panel rectangles may have moved, so the background is redrawn.
        repaint();
    }

    int ReportPage::headlineHeight (int width) const
    {
        // The label squeezes a line to 70 % of its width at most; a verdict longer than that
        // (what was kept aside counted beside a large run) takes a second line, never an
        // ellipsis.
        constexpr float mostSqueeze = 0.7f;
        const auto font = headline.getFont();
        // The room is the label's width less its left and right border.
        const auto room = (float) (width - headline.getBorderSize().getLeftAndRight());

        // Example: text 400 px wide in 290 px of room gives 400 × 0.7 = 280 ≤ 290, so one 30 px
        // line is enough.
        if (font.getStringWidthFloat (headline.getText()) * mostSqueeze <= room)
            return 30;

        // The height holds two lines of the font plus the label's vertical border and 6 px.
        return (int) std::ceil (font.getHeight() * 2.0f) + headline.getBorderSize().getTopAndBottom() + 6;
    }

    void ReportPage::showWrapped (TextBlock& block, const juce::String& source, int width)
    {
        // A negative width is treated as zero, which puts every word on its own line.
        const auto wrapped = wrapToWidth (source, block.font, juce::jmax (0, width));

        // resized runs on every drag of the grip, so the block is repainted only when the wrap
        // actually changes.
        if (wrapped != block.text)
        {
            block.text = wrapped;
            block.repaint();
        }
    }

    void ReportPage::layOutRightColumn (juce::Rectangle<int> column, int contentHeight)
    {
        juce::Rectangle<int> tableArea;

        // No rows shown: the player is hidden and the buttons take the bottom 30 px. The table is
        // given the content height less 36, which is the button row plus a 6 px gap.
        if (deliveryTable->getNumRowsShown() == 0)
        {
            setPlayerVisible (false);
            auto buttonRow = column.withTrimmedTop (juce::jmax (0, column.getHeight() - 30));
            layOutShareButtons (buttonRow);
            tableArea = column.withHeight (juce::jmax (0, contentHeight - 36));
        }
        else
        {
            setPlayerVisible (true);

            // In a narrow window the buttons, and then the file's name and time, get rows of
            // their own under the transport. The player grows by the buttons' row, which would
            // otherwise leave the spectrogram a sliver.
            const int transportRowWidth = juce::jmax (0, column.getWidth() - (96 + 5 + 110 + 12));
            // The subtracted amount is the play button, the toggle and their gaps (96 + 5 + 110 +
            // 12 = 223). A 700 px column leaves 477 px for the buttons and caption.
            const bool buttonsWrap = transportRowWidth < shareButtonsWidth;
            // The caption gets what the buttons leave on the first row, or the whole remainder
            // once the buttons have moved down.
            const bool captionWraps = (buttonsWrap ? transportRowWidth : transportRowWidth - shareButtonsWidth)
                                    < minimumCaptionRowWidth;

            // The ceiling is two thirds of the content height but never below the minimum, so the
            // jlimit range below stays valid even in a short window.
            const int tallest = juce::jmax (minimumTransportHeight, (2 * contentHeight) / 3);
            // Example: transportHeight 260 with content 300 gives tallest 200, so 200 (234 with
            // wrapped buttons). The final jmin caps the result at 300.
            const int playerHeight = juce::jmin (juce::jlimit (minimumTransportHeight, tallest, transportHeight)
                                                     + (buttonsWrap ? 4 + 30 : 0),
                                                 contentHeight);
            auto rest = column;
            // From the bottom: the player, then the 10 px grip, then a 6 px gap. The table area is
            // what lies above.
            auto player = takeBottom (rest, playerHeight);
            transportGrip->setBounds (takeBottom (rest, 10));
            takeBottom (rest, 6);
            tableArea = rest;

            // This trims 6 px off the top and ends 6 px above the player's bottom, using
            // playerHeight - 12.
            auto inner = player.withTrimmedTop (juce::jmin (6, player.getHeight()))
                               .withHeight (juce::jmax (0, playerHeight - 12));
            auto firstRow = takeTop (inner, 30);
            playButton.setBounds (takeLeft (firstRow, 96));
            takeLeft (firstRow, 5);
            autoplayToggle.setBounds (takeLeft (firstRow, 110));
            takeLeft (firstRow, 12);

            if (buttonsWrap)
            {
                takeTop (inner, 4);
                auto buttonRow = takeTop (inner, 30);
                layOutShareButtons (buttonRow);
            }
            else
            {
                // layOutShareButtons shrinks the row from the right, so firstRow keeps only the
                // middle for the caption.
                layOutShareButtons (firstRow);
            }

            auto captionRow = firstRow;

            if (captionWraps)
            {
                takeTop (inner, 4);
                captionRow = takeTop (inner, 22);
            }

            // The time takes 170 px at the right and the file's name gets the rest.
            timeLabel.setBounds (takeRight (captionRow, 170));
            takeRight (captionRow, 6);
            fileCaption.setBounds (captionRow);

            takeTop (inner, 6);
            // The waveform is a fixed 44 px strip at the bottom, and the spectrogram takes every
            // remaining pixel.
            waveformView.setBounds (takeBottom (inner, 44));
            takeBottom (inner, 5);
            spectrogramView.setBounds (inner);
        }

        // The problems text is wrapped to the table's width and may use at most a third of the
        // table area.
        if (problemsText.isVisible())
        {
            showWrapped (problemsText, problemsSource, tableArea.getWidth());
            problemsText.setBounds (takeTop (tableArea, juce::jmin (problemsText.getPreferredHeight (1),
                                                                    tableArea.getHeight() / 3)));
            takeTop (tableArea, 6);
        }

        deliveryTable->setBounds (tableArea);
    }

    // The buttons are placed from right to left, 690 px in all including gaps. The row is narrowed
    // by reference, so the caller sees only what is left of it.
    void ReportPage::layOutShareButtons (juce::Rectangle<int>& row)
    {
        openFolderButton.setBounds (takeRight (row, 170));
        takeRight (row, 5);
        copyListButton.setBounds (takeRight (row, 150));
        takeRight (row, 5);
        saveTextButton.setBounds (takeRight (row, 92));
        takeRight (row, 5);
        saveHtmlButton.setBounds (takeRight (row, 96));
        takeRight (row, 5);
        openInBrowserButton.setBounds (takeRight (row, 150));
        takeRight (row, 12);
    }

    void ReportPage::setPlayerVisible (bool shouldBeVisible)
    {
        // The grip belongs to this set, so it is hidden along with the player when there are no
        // rows.
        for (auto* component : std::initializer_list<juce::Component*> { &playButton, &autoplayToggle, &spectrogramView,
                                                                           &waveformView, &fileCaption, &timeLabel,
                                                                           transportGrip.get() })
            component->setVisible (shouldBeVisible);
    }

    void ReportPage::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);
        g.setColour (colours::panelBackground);

        // The panels are the rectangles stored by the last layout, and empty ones are skipped.
        if (cueList.isVisible() && ! cueListPanel.isEmpty())
            g.fillRect (cueListPanel);

        if (! summaryPanel.isEmpty())
            g.fillRect (summaryPanel);
    }

    void ReportPage::setTransportHeight (int height)
    {
        // The equality check means a drag beyond either limit neither rewrites the setting nor
        // lays the page out again.
        const int limited = juce::jlimit (minimumTransportHeight, maximumTransportHeight, height);

        if (limited == transportHeight)
            return;

        transportHeight = limited;
        appState.settings->setValue (transportHeightKey, transportHeight);   // the file's own delayed save writes it
        resized();
    }

    //==============================================================================
    ReportPage::TransportGrip::TransportGrip (ReportPage* owner)
        : page (owner)
    {
        // The up-down cursor marks the strip as draggable.
        setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    }

    void ReportPage::TransportGrip::mouseEnter (const juce::MouseEvent&)
    {
        pointerOver = true;
        repaint();
    }

    void ReportPage::TransportGrip::mouseExit (const juce::MouseEvent&)
    {
        pointerOver = false;
        repaint();
    }

    void ReportPage::TransportGrip::mouseDown (const juce::MouseEvent&)
    {
        // The height at the press is kept, so each drag step is measured from the start and not
        // added onto the last step.
        dragStartHeight = page->transportHeight;
    }

    void ReportPage::TransportGrip::mouseDrag (const juce::MouseEvent& e)
    {
        // Up makes the player taller.
        page->setTransportHeight (dragStartHeight - e.getDistanceFromDragStartY());
    }

    void ReportPage::TransportGrip::paint (juce::Graphics& g)
    {
        // The bars are drawn at full strength while the pointer is over the grip.
        g.setColour (colours::outline.withAlpha (pointerOver ? 1.0f : 0.7f));

        // Three 28 px bars, 1 px thick and 3 px apart, are centred in the grip.
        const float x = (float) getWidth() * 0.5f - 14.0f;
        const float centre = (float) getHeight() * 0.5f - 0.5f;

        for (const float offset : { -3.0f, 0.0f, 3.0f })
            g.fillRect (x, centre + offset, 28.0f, 1.0f);
    }
}
