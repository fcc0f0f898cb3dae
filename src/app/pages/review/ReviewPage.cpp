/*
 * Builds the Review page and keeps it in step with the session. The constructor creates and wires
 * the controls, joins the session's and waveform cache's listener lists, builds the tree once and
 * starts the timer. Session notifications only raise flags. At timerHz, the timer callback
 * rebuilds the tree at most once per tick and then refreshes the status line and player from one
 * snapshot of the selection. Layout takes the rows from the top down, shares the toolbar's width
 * through squeezeWidths, and widens the audition label by bisection when it has to explain why
 * nothing plays.
 */
#include "app/pages/review/ReviewPage.h"

#include "app/AppState.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"
#include "ui/WidthSqueeze.h"

namespace korvid::ui
{
    namespace
    {
        // Cuts never reach past what is left of the row, so nothing gets a negative size.
        juce::Rectangle<int> cutLeft (juce::Rectangle<int>& row, int width)
        {
            return row.removeFromLeft (juce::jmin (width, row.getWidth()));
        }

        juce::Rectangle<int> cutRight (juce::Rectangle<int>& row, int width)
        {
            return row.removeFromRight (juce::jmin (width, row.getWidth()));
        }

        juce::Rectangle<int> insetVertically (juce::Rectangle<int> area, int inset)
        {
            // The inset is capped at half the height: an inset of 4 on a 6-pixel area takes 3 from
            // each side and leaves height 0, never a negative height.
            return area.reduced (0, juce::jmin (inset, area.getHeight() / 2));
        }

        const char* const cueBoxTooltip = "Which cue this page is about. Each one is a separate delivery, so what you "
                                          "hear here is what that cue alone will contain.";
    }

    ReviewPage::ReviewPage (AppState& state)
        : appState (state)
    {
        // The controls come first because rebuildTree works on the root item that buildControls
        // installs in the tree.
        buildControls();

        appState.session.addListener (this);
        appState.waveforms.listeners.add (this);
        // The first tree is built at once rather than waiting for a tick.
        rebuildTree();
        startTimerHz (timerHz);
    }

    ReviewPage::~ReviewPage()
    {
        // The timer stops first, so no tick runs on a page being torn down. root is declared after
        // tree and so is destroyed first; detaching it keeps the tree from holding a deleted root.
        stopTimer();
        appState.session.removeListener (this);
        appState.waveforms.listeners.remove (this);
        tree.setRootItem (nullptr);
    }

    void ReviewPage::buildControls()
    {
        addAllAndMakeVisible (*this, { &rerunButton, &undoButton, &redoButton, &assignButton, &lockButton,
                                       &unlockButton, &ruleButton, &expandButton, &collapseButton, &trackButton,
                                       &mixButton, &mixBox, &player, &filterLabel, &filterBox, &cueLabel, &cueBox,
                                       &tree, &statusLabel, &auditionLabel });

        rerunButton.setTooltip ("Run the keyword engine again. Locked assignments are left alone.");
        assignButton.setTooltip ("Move every selected track to one stem.");
        lockButton.setTooltip ("Pin the selected assignments so automatic passes cannot change them.");
        ruleButton.setTooltip ("Turn a correction into a keyword rule in this session's preset. "
                               "The preset library is only changed when you save it.");

        trackButton.setTooltip ("Audition the selection, or stop it. A track plays on its own. A stem heading plays "
                                "everything under it, summed.");
        mixButton.setTooltip ("Audition the sum of every assigned track in the chosen cue, or stop it. Choose a cue "
                              "first: separate cues are separate pieces of music and are never summed together.");
        mixBox.setTooltip ("What the Mix button plays: everything, or one of the alternative mixes defined in step 2.");
        player.setTooltip ("What is being auditioned. Click anywhere to jump to that point.");
        player.setEmptyText ("Press Track or Mix to audition");

        filterLabel.setJustificationType (juce::Justification::centredRight);
        cueLabel.setJustificationType (juce::Justification::centredRight);
        setLabelTone (filterLabel, 1);
        setLabelTone (cueLabel, 1);
        setLabelTone (statusLabel, 1);
        setLabelTone (auditionLabel, 1);

        cueBox.setTooltip (cueBoxTooltip);
        cueBox.onChange = [this] { cueBoxChanged(); };

        // The item ids are the Filter values plus one: id 1 is everything, up to id 4 for
        // ambiguousOnly.
        filterBox.addItem ("Everything", 1);
        filterBox.addItem ("Needs attention", 2);
        filterBox.addItem ("Unassigned only", 3);
        filterBox.addItem ("Ambiguous only", 4);
        // No notification, so choosing the default does not run filterBoxChanged during
        // construction.
        filterBox.setSelectedId (1, juce::dontSendNotification);
        filterBox.onChange = [this] { filterBoxChanged(); };

        rerunButton.onClick = [this] { appState.session.autoAssignAll(); };
        undoButton.onClick = [this] { appState.session.undo(); };
        redoButton.onClick = [this] { appState.session.redo(); };
        assignButton.onClick = [this] { buildAssignMenu (false); };
        lockButton.onClick = [this] { setSelectedLocked (true); };
        unlockButton.onClick = [this] { setSelectedLocked (false); };
        ruleButton.onClick = [this] { showRuleMenu(); };
        trackButton.onClick = [this] { auditionSelection (std::nullopt); };
        mixButton.onClick = [this] { auditionMix(); };
        mixBox.onChange = [this] { mixBoxChanged(); };
        player.onSeek = [this] (double fraction) { seekFromPlayer (fraction); };
        expandButton.onClick = [this] { setAllGroupsOpen (true); };
        collapseButton.onClick = [this] { setAllGroupsOpen (false); };

        tree.setDefaultOpenness (true);
        tree.setMultiSelectEnabled (true);
        tree.setRootItemVisible (false);
        tree.setIndentSize (indentSize);
        // The page owns the root through the unique_ptr; the tree is only given the pointer.
        root = std::make_unique<RootNode>();
        tree.setRootItem (root.get());
    }

    //==============================================================================
    void ReviewPage::paint (juce::Graphics& g)
    {
        g.fillAll (colours::windowBackground);
    }

    void ReviewPage::resized()
    {
        // Every cut is capped by what is left, so a short window starves the tree first. At height
        // 100 the content is 76; toolbar 30, gap 6 and transport 38 leave 2, the next gap takes
        // those, and the status line and tree get 0.
        auto content = getLocalBounds().reduced (12);

        layoutToolbar (content.removeFromTop (juce::jmin (30, content.getHeight())));

        content.removeFromTop (juce::jmin (6, content.getHeight()));
        auto transport = content.removeFromTop (juce::jmin (38, content.getHeight()));
        // On the left Track takes 110, Mix 86 and the mix chooser 170; on the right Collapse takes
        // 110 and Expand 100. What lies between is the audition area.
        trackButton.setBounds (insetVertically (cutLeft (transport, 110), 4));
        cutLeft (transport, 5);
        mixButton.setBounds (insetVertically (cutLeft (transport, 86), 4));
        cutLeft (transport, 5);
        mixBox.setBounds (insetVertically (cutLeft (transport, 170), 5));
        cutLeft (transport, 12);

        collapseButton.setBounds (insetVertically (cutRight (transport, 110), 4));
        cutRight (transport, 5);
        expandButton.setBounds (insetVertically (cutRight (transport, 100), 4));
        cutRight (transport, 12);

        // The area is kept so that layoutAudition can lay the label and player out again from it
        // alone.
        auditionArea = transport;
        layoutAudition();

        content.removeFromTop (juce::jmin (6, content.getHeight()));
        statusLabel.setBounds (content.removeFromBottom (juce::jmin (22, content.getHeight())));
        content.removeFromBottom (juce::jmin (6, content.getHeight()));
        tree.setBounds (content);
    }

    void ReviewPage::layoutAudition()
    {
        auto area = auditionArea;
        constexpr int gap = 6, leastPlayerWidth = 120;
        // The label's usual width is a third of the area, at most 240: a 600-wide area gives 200.
        int labelWidth = juce::jmin (240, area.getWidth() / 3);

        // A sentence saying why nothing plays takes from the player, which has nothing of that
        // audition to show, the room it needs to read whole in the lines the row holds; the
        // player gives way altogether rather than stay as a sliver.
        if (auditionLabelSaysWhy)
        {
            auto& look = getLookAndFeel();
            const auto font = look.getLabelFont (auditionLabel);
            const auto border = look.getLabelBorderSize (auditionLabel);
            // This is how many text lines fit inside the border, at least one. Height 30, a border
            // of 2 above and below, and a 13-pixel font give 26 / 13 = 2 lines.
            const int lines = juce::jmax (1, (int) ((float) (area.getHeight() - border.getTopAndBottom()) / font.getHeight()));
            const auto readsWhole = [&] (int width)
            {
                return fitsWhole (auditionLabel.getText(), font, (float) (width - border.getLeftAndRight()), lines);
            };

            // The narrowest width that holds it, between the usual one and the whole area.
            if (! readsWhole (labelWidth))
            {
                // tooNarrow is known not to fit; wideEnough starts at the whole area and fits from
                // then on. Halving the gap until it is 1 leaves wideEnough as the narrowest width
                // that fits. If even the whole area does not fit, the label keeps the whole area.
                int tooNarrow = labelWidth, wideEnough = area.getWidth();

                while (wideEnough - tooNarrow > 1)
                {
                    const int middle = (tooNarrow + wideEnough) / 2;

                    if (readsWhole (middle))
                        wideEnough = middle;
                    else
                        tooNarrow = middle;
                }

                labelWidth = wideEnough;
            }

            // If less than 120 pixels would be left for the player after the label and gap, the
            // label takes the whole area and the player's area is empty.
            if (area.getWidth() - labelWidth - gap < leastPlayerWidth)
                labelWidth = area.getWidth();
        }

        auditionLabel.setBounds (cutRight (area, labelWidth));
        cutRight (area, gap);
        player.setBounds (area);
        // An empty area hides the player instead of leaving a zero-sized component.
        player.setVisible (! area.isEmpty());
    }

    void ReviewPage::layoutToolbar (juce::Rectangle<int> toolbar)
    {
        // The buttons at their own widths, the filter at the right end and the cue chooser
        // before it, as wide as its longest cue. A row short of room narrows the buttons
        // first, down to their texts, then the filter down to its longest choice, and only
        // then the cue chooser: its cue is still read whole in its list, its tooltip and the
        // status line.
        const std::pair<juce::TextButton*, int> buttons[] = {
            { &rerunButton, 150 }, { &undoButton, 64 }, { &redoButton, 64 }, { &assignButton, 110 },
            { &lockButton, 64 }, { &unlockButton, 74 }, { &ruleButton, 130 }
        };
        const int gapsAfter[] = { 5, 5, 12, 5, 5, 5, 0 };
        constexpr int filterWidth = 160, filterLabelWidth = 46, cueGap = 12;

        // With the cue box hidden, neither its label nor its two gaps are counted.
        const bool withCue = cueBox.isVisible();
        const int cueLabelWidth = juce::jmax (40, labelWidthFor (cueLabel));
        // This is the width that never squeezes. With a cue and a 40-pixel cue label, it is 46 +
        // 24 + 40 = 110, and the button gaps below add 37, for 147.
        int fixed = filterLabelWidth + (withCue ? 2 * cueGap + cueLabelWidth : 0);
        std::vector<SqueezableWidth> items;

        for (size_t i = 0; i < std::size (buttons); ++i)
        {
            // Each item is its usual width, the least it may narrow to, and its place in the
            // squeezing order (0 first). The jmin keeps the least width from exceeding the usual
            // one when a button's text needs more than its usual width.
            items.push_back ({ buttons[i].second, juce::jmin (buttons[i].second, textButtonWidth (*buttons[i].first)), 0 });
            fixed += gapsAfter[i];
        }

        items.push_back ({ filterWidth, juce::jmin (filterWidth, comboBoxWidthFor (filterBox)), 1 });

        // The cue chooser may narrow to nothing, and it squeezes last.
        if (withCue)
            items.push_back ({ juce::jmax (200, comboBoxWidthFor (cueBox)), 0, 2 });

        // The widths follow the items' order: buttons 0 to 6, the filter at index 7, and the cue
        // chooser last when it is shown.
        const auto widths = squeezeWidths (items, toolbar.getWidth() - fixed);

        // The right end is laid out first (filter, its label, then the cue chooser and its label),
        // and the buttons then fill from the left.
        filterBox.setBounds (cutRight (toolbar, widths[std::size (buttons)]));
        filterLabel.setBounds (cutRight (toolbar, filterLabelWidth));

        if (withCue)
        {
            cutRight (toolbar, cueGap);
            cueBox.setBounds (cutRight (toolbar, widths.back()));
            cueLabel.setBounds (cutRight (toolbar, cueLabelWidth));
            cutRight (toolbar, cueGap);
        }

        for (size_t i = 0; i < std::size (buttons); ++i)
        {
            buttons[i].first->setBounds (cutLeft (toolbar, widths[i]));
            cutLeft (toolbar, gapsAfter[i]);
        }

        // The cue box's width may have just changed, so whether its text shows whole is checked
        // again after every layout.
        updateCueTooltip();
    }

    void ReviewPage::updateCueTooltip()
    {
        // A cue too long for the box is read whole in its tooltip.
        const bool cut = cueBox.isVisible() && ! comboBoxShowsTextWhole (cueBox);
        // A cut-off cue name leads the tooltip on its own line, followed by the usual text.
        cueBox.setTooltip (cut ? cueBox.getText() + "\n" + cueBoxTooltip : juce::String (cueBoxTooltip));
    }

    //==============================================================================
    void ReviewPage::visibilityChanged()
    {
        // Showing the page catches it up at once instead of up to a tick (100 ms at 10 Hz) later.
        if (isVisible())
            timerCallback();
    }

    void ReviewPage::tracksChanged()      { rebuildPending = cueChoicesStale = true; }
    void ReviewPage::assignmentsChanged() { rebuildPending = cueChoicesStale = true; }
    void ReviewPage::presetChanged()      { rebuildPending = cueChoicesStale = true; }
    // Waveform changes update the player at once instead of waiting for the timer.
    void ReviewPage::waveformsChanged()   { updatePlayer(); }

    void ReviewPage::timerCallback()
    {
        // Behind another page of the window the tree waits: it catches up as the page shows.
        if (getParentComponent() != nullptr && ! isVisible())
            return;

        if (rebuildPending)
        {
            // The flag is cleared before the rebuild, so a session change raised during
            // rebuildItems marks the next tick instead of being lost.
            rebuildPending = false;
            rebuildItems();
        }

        // One walk over the selection serves the status line, the buttons and the player.
        const auto selectedIds = selectedTrackIds();
        updateStatusLine (selectedIds);
        updatePlayer (selectedIds);
        updateAuditionLabel();
    }
}
