/*
 * Lays out and drives the rows that describe one output format each, plus the captions above them.
 * formatColumns cuts fixed-width columns from the left of a row. formatRowStacks decides whether
 * the sub-folder field and its button fit beside those columns or move to a second line, and
 * formatRowHeightFor turns that into a height. A FormatRow fills its combo boxes from the codec
 * tables through refillChoices and reads them back through currentFormat. showFormat fills the row
 * while `updating` keeps changed() from reporting. The sub-folder chooser answers later, so its
 * answer is checked against the export folder and settings owner captured when it was asked.
 */
#include "app/pages/export/ExportFormatRow.h"

#include "core/model/CodecCapabilities.h"
#include "core/model/PathGuards.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/LabelTones.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"
#include "ui/TextFit.h"

#include <cmath>

namespace korvid::ui
{
    namespace
    {
        // Rate box item id meaning "use the project rate". Every real rate uses its rounded value
        // in Hz as its id, so no real rate can collide with 1.
        constexpr int projectRateId = 1;
        constexpr int columnGap = 5;
        constexpr int pickWidth = 36;
        constexpr int noteHeight = 17;
        // Rows narrower than the choosers plus the gap, the button and this width stack: 515 + 5 +
        // 36 + 150 = 706, so a row 706 wide stays on one line and 705 stacks.
        constexpr int minimumSubFolderWidth = 150;   // room for a folder name to be read
        // Tick, format, word length, sample rate and dither, each followed by its gap.
        constexpr int chooserColumnsWidth = 26 + 72 + 100 + 107 + 185 + 5 * columnGap;

        const char* const ditherNames[] = { "No dither", "TPDF auto-black", "Shaped TPDF auto-black",
                                            "TPDF continuous", "Shaped TPDF continuous" };

        // Clamps the cut to the width that is left, so a narrow row gives empty columns rather
        // than negative widths.
        juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int amount)
        {
            return row.removeFromLeft (juce::jlimit (0, row.getWidth(), amount));
        }

        juce::String wordLengthText (SampleFormat format)
        {
            if (format == SampleFormat::float32)
                return "32-bit float";

            return juce::String (bitsPerSample (format)) + "-bit";
        }

        // Item ids are the codec's enumerator plus one, because a ComboBox id of 0 means no
        // selection. An unselected box (id 0) clamps to the first enumerator, and ids above 4
        // clamp to the fourth.
        Codec codecForId (int id)
        {
            return static_cast<Codec> (juce::jlimit (0, 3, id - 1));
        }

        juce::String codecName (Codec codec)
        {
            return toString (codec).toUpperCase();
        }
    }

    // Every column keeps the row's full height. The sub-folder and pick areas stay empty
    // rectangles when the row stacks, and resized places those two controls itself.
    FormatColumns formatColumns (juce::Rectangle<int> row)
    {
        FormatColumns columns;
        columns.tick = takeLeft (row, 26);
        takeLeft (row, columnGap);
        columns.format = takeLeft (row, 72);
        takeLeft (row, columnGap);
        columns.wordLength = takeLeft (row, 100);
        takeLeft (row, columnGap);
        columns.sampleRate = takeLeft (row, 107);
        takeLeft (row, columnGap);
        columns.dither = takeLeft (row, 185);   // "Shaped TPDF continuous" whole
        takeLeft (row, columnGap);

        // row.getRight() has not moved while columns were cut from the left, so this passes the
        // width of the whole row, not of what is left.
        if (formatRowStacks (row.getRight() - columns.tick.getX()))
            return columns;

        columns.pick = row.removeFromRight (juce::jmin (pickWidth, row.getWidth()));
        row.removeFromRight (juce::jmin (columnGap, row.getWidth()));
        columns.subFolder = row;
        return columns;
    }

    bool formatRowStacks (int rowWidth)
    {
        return rowWidth - chooserColumnsWidth - columnGap - pickWidth < minimumSubFolderWidth;
    }

    // One line is 30 for the controls, 5 of gap and 17 for the note, which makes 52. A stacked row
    // adds another 30 + 5, which makes 87.
    int formatRowHeightFor (int rowWidth)
    {
        const int oneLine = ExportPage::FormatRow::controlHeight + 5 + noteHeight;
        return formatRowStacks (rowWidth) ? oneLine + ExportPage::FormatRow::controlHeight + 5 : oneLine;
    }

    //==============================================================================
    ExportPage::FormatRow::FormatRow (int rowIndex, std::function<void()> changeCallback,
                                      std::function<juce::File()> folderOfExport,
                                      std::function<juce::String()> ownerOfSettings, Dialogs& dialogsToUse)
        : index (rowIndex),
          onChange (std::move (changeCallback)),
          exportFolder (std::move (folderOfExport)),
          settingsOwner (std::move (ownerOfSettings)),
          dialogs (dialogsToUse)
    {
        // Ids begin at 1 for the same reason as the codec box, so reading back id 0 always means
        // nothing chosen.
        enabledToggle.setTooltip ("Write this format.");
        subFolderEditor.setTextToShowWhenEmpty ("sub-folder (optional)", colours::textDisabled);
        centreTextInField (subFolderEditor);
        subFolderEditor.setTooltip ("A folder underneath the export folder. Type a name, or use the button to pick one.");
        pickButton.setTooltip ("Pick a folder inside the export folder.");
        noteLabel.setFont (captionFont());
        setLabelTone (noteLabel, 3);

        for (auto codec : offeredCodecs())
            codecBox.addItem (codecName (codec), (int) codec + 1);

        for (auto* child : std::initializer_list<juce::Component*> { &enabledToggle, &codecBox, &wordLengthBox, &rateBox,
                                                                       &ditherBox, &subFolderEditor, &pickButton,
                                                                       &noteLabel })
            addAndMakeVisible (child);

        // A new codec can offer other word lengths and rates, so the lists are rebuilt before the
        // change is reported and read back.
        codecBox.onChange = [this]
        {
            refillChoices();
            changed();
        };

        wordLengthBox.onChange = [this] { changed(); };
        rateBox.onChange = [this] { changed(); };
        ditherBox.onChange = [this] { changed(); };
        enabledToggle.onClick = [this] { changed(); };
        // The sub-folder text is committed only when focus leaves or Return is pressed, not on
        // every keystroke.
        subFolderEditor.onFocusLost = [this] { changed(); };
        subFolderEditor.onReturnKey = [this]
        {
            changed();
            subFolderEditor.giveAwayKeyboardFocus();
        };
        pickButton.onClick = [this] { chooseSubFolder(); };
    }

    // The selections are read before the boxes are cleared, because clearing drops them.
    // Notifications are off, so rebuilding the lists never calls changed() by itself.
    void ExportPage::FormatRow::refillChoices()
    {
        const auto codec = codecForId (codecBox.getSelectedId());
        const int wordLengthId = wordLengthBox.getSelectedId();
        const int rateId = rateBox.getSelectedId();

        wordLengthBox.clear (juce::dontSendNotification);

        for (auto format : supportedSampleFormats (codec))
            wordLengthBox.addItem (wordLengthText (format), (int) format + 1);

        // A word length the new codec lacks falls back to the codec's default.
        const bool keepsWordLength = wordLengthBox.indexOfItemId (wordLengthId) >= 0;
        wordLengthBox.setSelectedId (keepsWordLength ? wordLengthId : (int) defaultSampleFormat (codec) + 1,
                                     juce::dontSendNotification);

        rateBox.clear (juce::dontSendNotification);
        rateBox.addItem ("Project rate", projectRateId);

        for (auto rate : supportedSampleRates (codec))
            rateBox.addItem (formatSampleRate (rate), juce::roundToInt (rate));

        // An empty selection (id 0) is not kept and becomes the project-rate item.
        const bool keepsRate = rateId != 0 && rateBox.indexOfItemId (rateId) >= 0;
        rateBox.setSelectedId (keepsRate ? rateId : projectRateId, juce::dontSendNotification);

        // Dither choices do not depend on the codec, so they are added only the first time.
        if (ditherBox.getNumItems() == 0)
            for (int i = 0; i < (int) std::size (ditherNames); ++i)
                ditherBox.addItem (ditherNames[i], i + 1);
    }

    OutputFormat ExportPage::FormatRow::currentFormat() const
    {
        OutputFormat format;
        format.enabled = enabledToggle.getToggleState();
        format.codec = codecForId (codecBox.getSelectedId());
        // The id is clamped into the first three sample formats and then passed through
        // coerceSampleFormat, so the result is always something the codec accepts.
        format.sampleFormat = coerceSampleFormat (format.codec,
                                                  static_cast<SampleFormat> (juce::jlimit (0, 2, wordLengthBox.getSelectedId() - 1)));
        const int rateId = rateBox.getSelectedId();
        // Both the project-rate item and no selection read back as 0.0, the value showFormat takes
        // as meaning the project rate.
        format.sampleRate = rateId > projectRateId ? (double) rateId : 0.0;
        format.mp3Bitrate = 320;
        // With an empty dither box the upper bound is 0, so the result is the first Dither
        // enumerator.
        format.dither = static_cast<Dither> (juce::jlimit (0, juce::jmax (0, ditherBox.getNumItems() - 1),
                                                           ditherBox.getSelectedId() - 1));
        format.subFolder = subFolderEditor.getText().trim();
        return format;
    }

    void ExportPage::FormatRow::showFormat (const OutputFormat& format, double masterSampleRate)
    {
        // Set before any box is touched and cleared only at the end. Any changed() triggered while
        // filling therefore returns early, and the owner is not told about its own settings.
        updating = true;
        projectRate = masterSampleRate;
        enabledToggle.setToggleState (format.enabled, juce::dontSendNotification);

        // A codec that is not available here is shown as WAV, and the word length is coerced for
        // the codec actually shown.
        const auto codec = isCodecAvailable (format.codec) ? format.codec : Codec::wav;
        sampleFormat = (int) coerceSampleFormat (codec, format.sampleFormat);
        codecBox.setSelectedId ((int) codec + 1, juce::dontSendNotification);
        // Rebuilds the lists for the codec just selected, before the stored word length is
        // selected in them.
        refillChoices();
        wordLengthBox.setSelectedId (sampleFormat + 1, juce::dontSendNotification);

        // A rate the codec does not offer shows no selection, and reads back as the master rate.
        rateBox.setSelectedId (format.sampleRate > 0.0 ? juce::roundToInt (format.sampleRate) : projectRateId,
                               juce::dontSendNotification);
        ditherBox.setSelectedId ((int) format.dither + 1, juce::dontSendNotification);
        subFolderEditor.setText (format.subFolder, juce::dontSendNotification);
        updating = false;
        // Run after `updating` is cleared so the note reflects the filled row. updateNote does not
        // call the owner.
        updateNote();
    }

    void ExportPage::FormatRow::updateNote()
    {
        const auto format = currentFormat();
        // A rate of 0 means the project rate, so the note compares against the master rate passed
        // to showFormat. For example, if nearestSupportedSampleRate gave 48000 for an asked 44100,
        // the two differ by more than 0.5 Hz and the note reads "cannot store 44.1 kHz: it will be
        // resampled to 48.0 kHz."
        const double asked = format.sampleRate > 0.0 ? format.sampleRate : projectRate;
        const double stored = nearestSupportedSampleRate (format.codec, asked);

        juce::String note;

        if (std::abs (stored - asked) > 0.5)
            note = codecName (format.codec) + " cannot store " + juce::String (asked / 1000.0, 1)
                 + " kHz: it will be resampled to " + juce::String (stored / 1000.0, 1) + " kHz.";

        if (format.sampleFormat == SampleFormat::float32 && format.dither != Dither::none)
        {
            if (note.isNotEmpty())
                note << "  ";

            note << "Dither is skipped for floating point output.";
        }

        noteLabel.setText (note, juce::dontSendNotification);
    }

    void ExportPage::FormatRow::changed()
    {
        if (updating)
            return;

        updateNote();

        if (onChange)
            onChange();
    }

    void ExportPage::FormatRow::chooseSubFolder()
    {
        // A missing callback gives an empty File and an empty owner text. A root that is not a
        // directory then makes the chooser start in the user's music folder.
        const auto root = exportFolder ? exportFolder() : juce::File();
        const auto owner = settingsOwner ? settingsOwner() : juce::String();

        FileRequest request;
        request.chooseFolder = true;
        request.title = "Choose a sub-folder inside the export folder";
        request.start = root.isDirectory() ? root : juce::File::getSpecialLocation (juce::File::userMusicDirectory);

        // What its answer is checked against: the settings the row shows, and the export folder.
        request.subject = owner + " in " + root.getFullPathName();

        // The chooser answers after this call returns, and the row may be deleted by then. The
        // SafePointer turns that case into a no-op, and an empty File (nothing chosen) is ignored
        // too.
        juce::Component::SafePointer<FormatRow> safeThis (this);
        const ScopedDialogOwner dialogOwner (dialogs, this);

        dialogs.chooseFile (request, [safeThis, root, owner] (juce::File chosen)
        {
            if (auto* row = safeThis.getComponent(); row != nullptr && chosen != juce::File())
                row->useChosenSubFolder (chosen, root, owner);
        });
    }

    void ExportPage::FormatRow::useChosenSubFolder (const juce::File& folder, const juce::File& askedRoot,
                                                     const juce::String& askedOwner)
    {
        // The export folder is read again now, not taken from the request, so it can be compared
        // with the one captured when the chooser opened.
        const auto root = exportFolder ? exportFolder() : juce::File();
        // refuse returns void, so each check below can end the method with `return refuse (...)`.
        const auto refuse = [this] (const juce::String& title, const juce::String& message)
        {
            const ScopedDialogOwner dialogOwner (dialogs, this);
            dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, title, message);
        };

        // The chooser leaves the window free: the row may show another project's or preset's
        // format by now, or the folder was chosen inside an export folder no longer in force.
        if ((settingsOwner ? settingsOwner() : juce::String()) != askedOwner)
            return refuse ("The sub-folder was not set", "Another project or preset was opened while the file chooser "
                                                         "was open. Choose the sub-folder again if you want it in this one.");

        if (root != askedRoot)
            return refuse ("The sub-folder was not set", "The export folder changed while the file chooser was open. "
                                                         "Choose the sub-folder again inside the one in force now.");

        // Choosing the export folder itself is refused too, so the relative path written below is
        // never empty.
        if (! root.isDirectory() || ! isWithinFolder (root, folder) || folder == root)
            return refuse ("That folder is not inside the export folder",
                           "A format's sub-folder has to sit underneath the export folder. Pick a folder inside it, "
                           "or type a relative name.");

        // Backslashes become forward slashes, so the stored path reads the same on every platform.
        // changed() then reports the edit like a typed name.
        subFolderEditor.setText (folder.getRelativePathFrom (root).replaceCharacter ('\\', '/'), juce::dontSendNotification);
        changed();
    }

    void ExportPage::FormatRow::resized()
    {
        auto area = getLocalBounds();
        // Each removeFromTop is capped at the height left, so a short row squeezes its lines
        // instead of producing negative sizes.
        const auto top = area.removeFromTop (juce::jmin (controlHeight, area.getHeight()));
        const auto columns = formatColumns (top);

        enabledToggle.setBounds (columns.tick);
        codecBox.setBounds (columns.format);
        wordLengthBox.setBounds (columns.wordLength);
        rateBox.setBounds (columns.sampleRate);
        ditherBox.setBounds (columns.dither);
        subFolderEditor.setBounds (columns.subFolder);
        pickButton.setBounds (columns.pick);

        if (formatRowStacks (getWidth()))
        {
            // Too narrow beside the choosers: the sub-folder takes a line of its own below them.
            area.removeFromTop (juce::jmin (5, area.getHeight()));
            // The second line starts under the format column, not under the tick.
            auto line = area.removeFromTop (juce::jmin (controlHeight, area.getHeight())).withLeft (columns.format.getX());
            pickButton.setBounds (line.removeFromRight (juce::jmin (pickWidth, line.getWidth())));
            line.removeFromRight (juce::jmin (columnGap, line.getWidth()));
            subFolderEditor.setBounds (line);
        }

        area.removeFromTop (juce::jmin (5, area.getHeight()));
        const auto noteLine = area.removeFromTop (juce::jmin (noteHeight, area.getHeight()));
        // The note also starts under the format column, below the controls or below the stacked
        // sub-folder line.
        noteLabel.setBounds (noteLine.withLeft (columns.format.getX()));
    }

    //==============================================================================
    ExportPage::FormatCaptions::FormatCaptions()
    {
        // The captions only paint and take no clicks, so clicks reach whatever lies beneath them.
        setInterceptsMouseClicks (false, false);
    }

    void ExportPage::FormatCaptions::paint (juce::Graphics& g)
    {
        // Uses the same column cuts as the rows, so each caption sits over its control. When the
        // captions' width stacks, "Sub-folder" gets an empty area.
        const auto columns = formatColumns (getLocalBounds());
        g.setFont (captionFont());
        g.setColour (colours::textDisabled);

        const std::pair<const char*, juce::Rectangle<int>> captions[] = {
            { "Format", columns.format },       { "Word length", columns.wordLength },
            { "Sample rate", columns.sampleRate }, { "Dither", columns.dither },
            { "Sub-folder", columns.subFolder }
        };

        for (const auto& [caption, area] : captions)
            g.drawText (caption, area, juce::Justification::centredLeft, false);
    }
}
