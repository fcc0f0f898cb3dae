/*
 * Lays out and paints the scrollable body of the export page: the preset line, the settings blocks
 * arranged in columns, and the analysis report below them. The constructor builds every control
 * onto a settings layer that covers the whole body, then a drag handle per block directly on the
 * body, so handles and splitters sit above the layer. Each resize first places the blocks into
 * columns from the layout text and column fractions, then stacks the report under the lowest
 * column, records the total height in requiredHeight, and finally pins each handle to the top of
 * its block. Setters that change layout inputs call relayoutFromInside, which reruns that pass,
 * repaints and fires onLayoutChanged.
 */
#include "app/pages/export/ExportContent.h"

#include "app/pages/export/ExportBlockArrangement.h"
#include "app/pages/export/ExportBlockMoves.h"
#include "core/model/CodecCapabilities.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/TextFit.h"

#include <algorithm>
#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Vertical space between consecutive parts of the report: status, cue table, gated list,
        // issue list.
        constexpr int reportGap = 6;
        // Inset on every side of a block inside its panel; place subtracts it twice from the
        // column width and adds it twice to the used height.
        constexpr int blockPadding = 10;

        // The rows a label of several lines takes at that width: its lines are wrapped at words,
        // and a finding that names a long path takes more than one.
        int wrappedLineCount (const juce::Label& label, int width)
        {
            // Each source line is wrapped on its own at the label's inner width, and its row count
            // is its wrapped height divided by the font height, rounded: a line that wraps to a 42
            // px box with a 14 px font counts 3.
            const auto text = label.getText();
            const auto font = label.getFont();
            // The border is taken off a rectangle of the given width; the height of 1 only
            // satisfies the call and is never read.
            const auto textWidth = (float) label.getBorderSize().subtractedFrom (juce::Rectangle<int> (width, 1)).getWidth();
            int rows = 0;

            for (const auto& line : juce::StringArray::fromLines (text))
            {
                juce::GlyphArrangement wrapped;
                // At least one pixel, so a label narrower than its border still lays out instead
                // of getting a zero or negative width.
                wrapped.addJustifiedText (font, line, 0.0f, 0.0f, juce::jmax (1.0f, textWidth), juce::Justification::left);
                const auto height = wrapped.getBoundingBox (0, -1, true).getHeight();
                // An empty line has no glyphs and a zero-height box, yet it still takes one row on
                // screen, hence the floor of 1.
                rows += juce::jmax (1, juce::roundToInt (height / font.getHeight()));
            }

            // Empty text reports one row, so the issue list never collapses to zero height.
            return juce::jmax (1, rows);
        }

        // Ids are assigned from 1 in list order, since a JUCE combo box reserves 0 for no
        // selection; reordering the texts changes which id each choice carries.
        void addItems (juce::ComboBox& box, std::initializer_list<const char*> texts)
        {
            int id = 1;

            for (const auto* text : texts)
                box.addItem (text, id++);
        }
    }

    // The two report lists are created before buildControls, which adds them to the settings layer
    // and would otherwise dereference null pointers.
    ExportPage::Content::Content()
    {
        cueTable = std::make_unique<CueResultList>();
        gatedList = std::make_unique<GatedTrackList>();

        // The layer spans the whole body, so it lets presses on itself fall through to this
        // component's mouseDown while its children still receive theirs.
        settingsLayer.setInterceptsMouseClicks (false, true);
        addAndMakeVisible (presetLine);
        addAndMakeVisible (settingsLayer);
        presetLine.setFont (smallFont());
        setLabelTone (presetLine, 1);

        // Everything added here lands on the settings layer, so setSettingsEnabled can switch it
        // all in one call.
        buildControls();

        statusText.font = smallMonoFont();
        statusText.colour = colours::textPrimary;
        statusText.lineSpacing = 1.5f;
        addAllAndMakeVisible (*this, { &reportHeader, &statusText, &issueList });

        // Monospaced, so the texts after "ERROR" and "warning" start in one column.
        issueList.setFont (smallMonoFont());
        issueList.setJustificationType (juce::Justification::topLeft);
        setLabelTone (issueList, 3);

        // Handles are added after the settings layer, as children of the body, so they stack above
        // it and are not disabled with the settings.
        buildHandles();

        // A change in the gated list's size moves the issue list and the total height, so the
        // whole layout is rerun.
        gatedList->onLayoutChanged = [this] { relayoutFromInside(); };
        showReadyForAnalysis();
    }

    ExportPage::Content::~Content() = default;

    // Resets the report to its idle state: a fixed message and empty cue and gated rows.
    void ExportPage::Content::showReadyForAnalysis()
    {
        statusText.text = "Ready for analysis.\nAnalyse levels to see the gain, the peaks and the cue names before "
                          "anything is written.";
        statusText.repaint();
        cueTable->setRows ({});
        gatedList->setRows ({});
    }

    void ExportPage::Content::buildControls()
    {
        // Cues
        cueLine.setFont (captionFont());
        setLabelTone (cueLine, 2);
        addItems (folderNameBox, { "Do not use the folder name", "Folder name becomes the cue", "Folder name becomes the project" });
        folderNameBox.setTooltip ("The folder that holds a set of stems names the track it belongs to.");
        addItems (gainScopeBox, { "Each cue reaches the target on its own", "One gain for the whole run",
                                  "Each cue, and each alternative mix, on its own" });
        gainScopeBox.setTooltip ("One gain for the whole run keeps the cues at the loudness they have against each "
                                 "other. Use it for an album.");
        folderPerCueToggle.setTooltip ("One folder per cue, named after the cue, directly under the export folder. For "
                                       "when the sources have no structure to reproduce - a pile of files dropped in at once.");

        // Headroom
        targetSlider.setTooltip ("The peak level the whole delivery is scaled to reach.");
        addItems (measureBox, { "Sample peak", "True peak (recommended)" });
        addItems (gainModeBox, { "Always reach the target", "Attenuate only" });

        // Here the item id is the factor itself, 2, 4 or 8, not a 1-based position like the boxes
        // filled by addItems.
        for (const int factor : { 2, 4, 8 })
            oversamplingBox.addItem (juce::String (factor) + "x", factor);

        // The id is the rate rounded to whole hertz, for example 44100, so fractional rates would
        // share an id with their rounded neighbour.
        for (const double rate : losslessSampleRates())
            projectRateBox.addItem (formatSampleRate (rate), juce::roundToInt (rate));

        remeasureToggle.setTooltip ("Off, the level after the gain is worked out from the level before it, which is "
                                    "exact: a constant gain scales a true peak by the same amount. On, the mix is "
                                    "measured a second time so the figure comes from the delivered samples rather than "
                                    "from the arithmetic. It checks the program, not the audio, and it is the slowest "
                                    "thing in a render after writing the files.");

        // Naming
        stemTemplateEditor.setCaption ("Stem file name");
        mixTemplateEditor.setCaption ("Full & alternative mix file name");
        mixTemplateEditor.setPaletteVisible (false);
        centreTextInField (fullMixNameEditor);
        fullMixNameEditor.setTooltip ("Goes into the mix file name wherever the template has Stem name. Typed exactly: "
                                      "\"FullMix\" stays \"FullMix\".");

        // The id equals the digit count, 1 to 4.
        for (int digits = 1; digits <= 4; ++digits)
            indexPaddingBox.addItem (juce::String (digits) + (digits == 1 ? " digit" : " digits"), digits);

        addItems (numberingBox, { "Keep the schema number (gaps where stems are skipped)",
                                  "Renumber the exported stems 1..N (no gaps)" });
        numberingBox.setTooltip ("Some publishers want 04 to mean the same stem in every cue. Others want 1 to N with no "
                                 "gaps in each delivery.");
        mixesFirstToggle.setTooltip ("On: the full mix is 01, the alternative mixes take the numbers after it, and the "
                                     "stems carry on from there - one run through the whole delivery.\n\nOff: the mixes "
                                     "and the stems are numbered separately, so there is an 01 mix and an 01 stem. They "
                                     "are in different folders, so nothing is overwritten either way.");
        addItems (collisionBox, { "Overwrite", "Increment the version", "Stop and ask" });
        previewLabel.setFont (strongFont());
        previewText.font = smallMonoFont();
        previewText.colour = colours::textSecondary;
        previewText.lineSpacing = 1.5f;
        // The files of a delivery share their start (the cue) and differ at the end.
        previewText.setCutLinesInTheMiddle (true);
        // The preview takes the pointer for its tooltips; a press on it still reaches the
        // body, which ends typing in a field so the preview shows what was typed.
        previewText.addMouseListener (this, false);

        // Cleanup
        cleanupToggle.setTooltip ("A track exported from a DAW runs the whole cue whether its instrument is playing or "
                                  "not, and where it is not it usually carries a noise floor rather than silence. Summed "
                                  "across forty tracks that becomes audible.");
        thresholdSlider.setTooltip ("The level a track has to stay under to count as not playing.");
        minimumSlider.setTooltip ("How long it has to stay there before it counts as a rest. Short values work inside "
                                  "phrasing, which is heard as the cleanup opening and closing under the cue.");
        fadeOutSlider.setTooltip ("The ramp down into each silenced stretch. It acts inside the stretch, so it never "
                                  "touches audio that is still playing - what it follows is the decay that has already "
                                  "fallen below the threshold.");
        fadeInSlider.setTooltip ("The ramp back up out of each silenced stretch, before the instrument returns. Usually "
                                 "shorter than the fade out: a long one lets the noise floor back in ahead of the note "
                                 "that justifies it.");
        floorSlider.setTooltip ("How far down a cleaned stretch is taken. All the way at the bottom of the range, which "
                                "removes it outright; anything else leaves the room or the tail under the cue, quieter "
                                "but present.");

        // Rules
        addItems (emptyStemsBox, { "Do not export empty stems", "Export empty stems as silence",
                                   "Treat an empty stem as an error" });
        exportAlternativeMixesToggle.setTooltip ("The alternative mixes defined in step 2. Switch it off and they stay in "
                                                 "the preset, unwritten this time round.");
        stemsFolderToggle.setTooltip ("Only the stems move down into it. The full mix and the alternative mixes stay at "
                                      "the top of the cue folder.");

        // Gives the listed captions tone 1; the cleanup captions are not in this list and keep
        // their own tone.
        for (auto* caption : { &folderNameLabel, &gainScopeLabel, &targetLabel, &measureLabel, &gainModeLabel,
                               &oversamplingLabel, &projectRateLabel, &fullMixNameLabel, &indexPaddingLabel,
                               &numberingLabel, &collisionLabel, &emptyStemsLabel })
            setLabelTone (*caption, 1);

        // Anything that must follow setSettingsEnabled has to be added to the layer here rather
        // than to the body.
        addAllAndMakeVisible (settingsLayer, {
            &cuesHeader, &cueLine, &folderNameLabel, &folderNameBox, &gainScopeLabel, &gainScopeBox,
            &mirrorFoldersToggle, &folderPerCueToggle,
            &headroomHeader, &targetLabel, &targetSlider, &measureLabel, &measureBox, &gainModeLabel, &gainModeBox,
            &oversamplingLabel, &oversamplingBox, &projectRateLabel, &projectRateBox, &remeasureToggle,
            &formatsHeader, &formatCaptions,
            &namingHeader, &namingRulesHeader, &stemTemplateEditor, &mixTemplateEditor, &fullMixNameLabel,
            &fullMixNameEditor, &indexPaddingLabel, &indexPaddingBox, &numberingLabel, &numberingBox,
            &mixesFirstToggle, &collisionLabel, &collisionBox, &separatorChooser, &previewLabel, &previewText,
            &cleanupHeader, &cleanupToggle, &thresholdLabel, &thresholdSlider, &minimumLabel, &minimumSlider,
            &fadeOutLabel, &fadeOutSlider, &fadeInLabel, &fadeInSlider, &floorLabel, &floorSlider,
            &rulesHeader, &emptyStemsLabel, &emptyStemsBox, &refuseUnassignedToggle, &exportFullMixToggle,
            &exportAlternativeMixesToggle, &stemsFolderToggle });

        // Added hidden; layOutReport only gives them bounds and space while they are visible. The
        // layer has the body's bounds, so body coordinates work for them unchanged.
        settingsLayer.addChildComponent (cueTable.get());
        settingsLayer.addChildComponent (gatedList.get());
    }

    void ExportPage::Content::buildHandles()
    {
        // One handle per block key, hidden until resized finds a placement for it. Dragging shows
        // the drop indicator; dropping clears it and moves the block; releasing without a drop
        // only clears it.
        for (const auto& key : blockKeys())
        {
            auto* handle = handles.add (new BlockHandle (key));
            addChildComponent (handle);

            handle->onDrag = [this] (juce::String blockKey, juce::Point<int> position) { showDropIndicator (blockKey, position); };
            handle->onDrop = [this] (juce::String blockKey, juce::Point<int> position)
            {
                clearDropIndicator();
                moveBlock (blockKey, position);
                repaint();
            };
            handle->onRelease = [this]
            {
                clearDropIndicator();
                repaint();
            };
        }
    }

    //==============================================================================
    void ExportPage::Content::setSettingsEnabled (bool enabled)
    {
        // Disables every control on the layer; handles and splitters are children of the body
        // itself and stay usable.
        settingsLayer.setEnabled (enabled);
    }

    void ExportPage::Content::addFormatRow (std::unique_ptr<FormatRow> row)
    {
        // Made visible on the layer first, then ownership passes to formatRows, which deletes the
        // row with the body.
        settingsLayer.addAndMakeVisible (row.get());
        formatRows.add (row.release());
    }

    void ExportPage::Content::setBlockLayoutText (const juce::String& text)
    {
        // The text is normalised first, and the layout is rerun at once so the blocks follow the
        // new arrangement.
        layoutText = closeColumnGaps (text);
        relayoutFromInside();
    }

    void ExportPage::Content::setColumnFractions (std::vector<double> fractions)
    {
        columnFractions = std::move (fractions);
        relayoutFromInside();
    }

    // Shared by the setters and the gated list: recompute the bounds, repaint, then let the
    // listener react to the new requiredHeight.
    void ExportPage::Content::relayoutFromInside()
    {
        resized();
        repaint();

        if (onLayoutChanged)
            onLayoutChanged();
    }

    // Only focus held by a descendant of this body is released, so a field elsewhere on the page
    // keeps its typing.
    void ExportPage::Content::mouseDown (const juce::MouseEvent&)
    {
        // A press on the body itself ends typing in a field, which commits it.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
            focused->giveAwayKeyboardFocus();
    }

    void ExportPage::Content::paint (juce::Graphics& g)
    {
        // Painted back to front: block panels, dividers, the tint of the hovered column, then the
        // drop indicator so it shows over everything.
        for (const auto& panel : panels)
            drawPanel (g, panel);

        g.setColour (colours::subtleOutline);

        for (const auto& divider : dividers)
            g.fillRect (divider);

        // Any hoverColumn outside 0..count-1, such as -1, draws no tint.
        if (juce::isPositiveAndBelow (hoverColumn, (int) columnRects.size()))
        {
            g.setColour (colours::accent.withAlpha (0.1f));
            g.fillRect (columnRects[(size_t) hoverColumn]);
        }

        // An empty indicator rectangle means no drag is in progress; otherwise the bar is drawn
        // with an 8 px tick at each end rising 3 px above it.
        if (dropIndicator.getWidth() >= 1 && dropIndicator.getHeight() >= 1)
        {
            g.setColour (colours::accent);
            g.fillRect (dropIndicator);
            g.fillRect (dropIndicator.getX(), dropIndicator.getY() - 3, 2, 8);
            g.fillRect (dropIndicator.getRight() - 2, dropIndicator.getY() - 3, 2, 8);
        }
    }

    //==============================================================================
    void ExportPage::Content::resized()
    {
        // place and layOutReport append to these, so stale entries from the previous size must go
        // before anything is laid out.
        panels.clear();
        dividers.clear();
        placements.clear();
        settingsLayer.setBounds (getLocalBounds());

        // The content width between the side margins, never negative on a very narrow body.
        const int width = juce::jmax (0, getWidth() - 2 * margin);
        const int left = margin;

        // The preset line above the columns: which preset the settings below belong to.
        presetLine.setBounds (left + 10, margin, juce::jmax (0, width - 10), presetLineHeight);
        // The columns start 6 px under the preset line.
        const int top = margin + presetLineHeight + 6;

        layOutBlocks (width, top);

        int columnsBottom = top;

        for (const auto& rect : columnRects)
            columnsBottom = juce::jmax (columnsBottom, rect.getBottom());

        // Each column's nextY ends one blockGap past its last panel, so that gap is subtracted
        // here and layOutReport adds it back: lowest nextY 900 with a 20 px gap starts the report
        // at 880 and its header at 900. With no columns the report starts at top.
        const int bottom = layOutReport (width, top + juce::jmax (0, columnsBottom - top - blockGap));
        // The bottom margin is included, so whoever sizes the body can use this height as is.
        requiredHeight = bottom + margin;

        // Each handle covers the top handleHeight pixels of its block and is raised above the
        // settings layer so it wins the press.
        for (const auto& placement : placements)
        {
            if (auto* handle = handleFor (placement.key))
            {
                handle->setBounds (placement.bounds.withHeight (handleHeight));
                handle->setVisible (true);
                handle->toFront (false);
            }
        }
    }

    void ExportPage::Content::layOutBlocks (int width, int top)
    {
        const int left = margin;
        // Column widths come from the arrangement text and the user's fractions; their count
        // bounds every column index below.
        const auto layout = computeColumns (width, layoutText, columnFractions);
        const int count = (int) layout.widths.size();

        struct Column
        {
            int x = 0;
            int width = 0;
            int nextY = 0;
            int blocks = 0;
            juce::StringArray groups;
        };

        std::vector<Column> columns;
        int x = left;

        // Columns run left to right from the margin with columnGap between them, all starting at
        // the same top.
        for (const int columnWidth : layout.widths)
        {
            columns.push_back ({ x, columnWidth, top, 0, {} });
            x += columnWidth + columnGap;
        }

        struct Block
        {
            juce::String key;
            int minimumWidth;
            std::function<void (juce::Rectangle<int>&)> layOut;
            bool handled = false;
        };

        // Minimum widths decide which columns can take a block: the 620 px ones need a wide
        // column, the rest fit in 440 px.
        std::vector<Block> blocks {
            { "naming",      620, [this] (juce::Rectangle<int>& a) { layOutNaming (a); } },
            { "namingRules", 440, [this] (juce::Rectangle<int>& a) { layOutNamingRules (a); } },
            { "cues",        440, [this] (juce::Rectangle<int>& a) { layOutCues (a); } },
            { "cleanup",     440, [this] (juce::Rectangle<int>& a) { layOutCleanup (a); } },
            { "rules",       440, [this] (juce::Rectangle<int>& a) { layOutRules (a); } },
            { "formats",     620, [this] (juce::Rectangle<int>& a) { layOutFormats (a); } },
            { "headroom",    440, [this] (juce::Rectangle<int>& a) { layOutHeadroom (a); } },
        };

        // A block lays itself out in an area with an effectively unbounded height and moves the
        // area's top down as it consumes space; the panel is that consumed height plus padding.
        // Example: start at 110, layOut ends at 410, panel 300 + 20 = 320 tall.
        const auto place = [&] (Block& block, int c)
        {
            auto& column = columns[(size_t) c];
            juce::Rectangle<int> area (column.x + blockPadding, column.nextY + blockPadding,
                                       juce::jmax (0, column.width - 2 * blockPadding), 65536);
            const int startY = area.getY();
            block.layOut (area);

            const juce::Rectangle<int> bounds (column.x, column.nextY, column.width, area.getY() - startY + 2 * blockPadding);
            panels.push_back (bounds);
            column.nextY += bounds.getHeight() + blockGap;
            ++column.blocks;
            placements.push_back ({ block.key, c, bounds });

            if (const auto group = blockGroup (block.key); group.isNotEmpty())
                column.groups.addIfNotAlreadyThere (group);
        };

        std::vector<Block*> automatic;

        // Each text line names a block before its colon; only the first line for a key counts
        // because handled blocks are skipped. A named block goes to its column only when that
        // column exists and is wide enough; otherwise it joins the automatic ones.
        for (const auto& line : juce::StringArray::fromLines (layoutText))
        {
            const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto found = std::find_if (blocks.begin(), blocks.end(),
                                             [&key] (const Block& b) { return b.key == key && ! b.handled; });

            if (found == blocks.end())
                continue;

            found->handled = true;
            const int column = columnOfLine (line);

            if (column >= 0 && column < count && columns[(size_t) column].width >= found->minimumWidth)
                place (*found, column);
            else
                automatic.push_back (&*found);
        }

        // Blocks the text never names are placed automatically after the named ones that did not
        // fit.
        for (auto& block : blocks)
            if (! block.handled)
                automatic.push_back (&block);

        // Widest requirement first, so the 620 px blocks claim the wide columns before narrower
        // ones fill them; the stable sort keeps text order among equals.
        std::stable_sort (automatic.begin(), automatic.end(),
                          [] (const Block* a, const Block* b) { return a->minimumWidth > b->minimumWidth; });

        for (auto* block : automatic)
        {
            // While any column is still empty, group affinity is ignored, so every column gets a
            // block before blocks cluster by group.
            const bool anyEmpty = std::any_of (columns.begin(), columns.end(), [] (const Column& c) { return c.blocks == 0; });
            const auto group = blockGroup (block->key);

            // Picks the shortest column, the one with the lowest nextY, that is wide enough and,
            // when byGroup is set, already holds the block's group; ties go to the leftmost
            // because the comparison is strict.
            const auto best = [&] (bool byGroup)
            {
                int chosen = -1;

                for (int c = 0; c < count; ++c)
                {
                    const auto& column = columns[(size_t) c];

                    if (column.width < block->minimumWidth || (byGroup && ! column.groups.contains (group)))
                        continue;

                    if (chosen < 0 || column.nextY < columns[(size_t) chosen].nextY)
                        chosen = c;
                }

                return chosen;
            };

            // Without a group, or while a column is empty, only the width rule applies; a group
            // search that finds nothing falls back to it as well.
            int chosen = (group.isNotEmpty() && ! anyEmpty) ? best (true) : -1;

            if (chosen < 0)
                chosen = best (false);

            // No column is wide enough: the widest one cuts the block least (the first on a tie).
            if (chosen < 0)
            {
                chosen = 0;

                for (int c = 1; c < count; ++c)
                    if (columns[(size_t) c].width > columns[(size_t) chosen].width)
                        chosen = c;
            }

            place (*block, chosen);
        }

        // Column rectangles, widths and the splitters in the gaps.
        int bottom = top;

        // Every column rectangle runs to the lowest column's nextY, so the hover tint covers the
        // full height of the arrangement.
        for (const auto& column : columns)
            bottom = juce::jmax (bottom, column.nextY);

        columnRects.clear();
        columnWidths.clear();

        for (const auto& column : columns)
        {
            columnRects.emplace_back (column.x, top, column.width, bottom - top);
            columnWidths.push_back (column.width);
        }

        // Splitters are created as needed and never deleted; each keeps the index it was created
        // with, and any beyond count - 1 are hidden below.
        while (splitters.size() < count - 1)
        {
            auto* splitter = splitters.add (new ColumnSplitter (splitters.size()));
            addChildComponent (splitter);
            splitter->onPress = [this] (int index) { pressSplitter (index); };
            splitter->onDrag = [this] (int index, int dragX) { dragSplitter (index, dragX); };
        }

        for (int i = 0; i < splitters.size(); ++i)
        {
            auto* splitter = splitters[i];
            splitter->setVisible (i < count - 1);

            if (i < count - 1)
            {
                // Splitter i fills the gap to the right of column i, over the whole column height.
                splitter->setBounds (columns[(size_t) i].x + columns[(size_t) i].width, top, columnGap, bottom - top);
                splitter->toFront (false);
            }
        }

        // The total width left to the columns once the gaps are removed: 1200 px with three
        // columns and a 20 px gap gives 1160.
        usableWidth = width - columnGap * (count - 1);
        columnsLeft = left;
    }

    int ExportPage::Content::layOutReport (int width, int top)
    {
        // No height here is cut by the first, unbounded pass: the body gets what it needs.
        const int left = margin;
        // The report header sits one blockGap below where the columns end.
        int y = top + blockGap;

        reportHeader.setBounds (left + 10, y, juce::jmax (0, width - 10), headerHeight);
        reportTop = y;
        y += headerHeight;

        const int statusHeight = statusText.getPreferredHeight (2);
        statusText.setBounds (left, y, width, statusHeight);
        y += statusHeight + reportGap;

        if (cueTable->isVisible())
        {
            const int tableHeight = cueTable->getRequiredHeight();
            cueTable->setBounds (left, y, width, tableHeight);
            y += tableHeight + reportGap;
        }

        if (gatedList->isVisible())
        {
            const int listHeight = gatedList->getRequiredHeight();
            gatedList->setBounds (left, y, width, listHeight);
            // Only the gated list gets a panel drawn behind it; the cue table and the issue list
            // do not.
            panels.push_back (gatedList->getBounds());
            y += listHeight + reportGap;
        }

        const auto fontHeight = issueList.getFont().getHeight();

        // Counting rows lays out glyphs for every line, so it is redone only when the width, the
        // font height or the text has changed since the last pass.
        if (issueRows.width != width || issueRows.fontHeight != fontHeight || issueRows.text != issueList.getText())
            issueRows = { issueList.getText(), width, fontHeight, wrappedLineCount (issueList, width) };

        // Each row takes the font height rounded up plus 3 px: a 13.2 px font gives 17 px rows, so
        // 4 rows take 68 px.
        const int issueHeight = ((int) std::ceil (fontHeight) + 3) * issueRows.rows;
        issueList.setBounds (left, y, width, issueHeight);
        // The bottom of the issue list is the bottom of the whole body before the margin.
        return issueList.getBottom();
    }
}
