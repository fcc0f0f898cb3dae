/*
 * Tests of the export page's output-folder line, the column layout of a format row, and how the
 * format rows read and write the session's preset. The ExportPageTest fixture supplies the app
 * state, the page, a scratch root folder and a scripted dialogs object. Files queued in
 * dialogs->files answer the file choosers, and every dialog shown is recorded in dialogs->asked.
 * Each test drives a control through a click or a synchronous selection, pumps the message loop so
 * asynchronous callbacks run, then checks labels, recorded dialogs and the preset. The last test
 * holds a chooser's answer back, changes the state, then releases the answer.
 */
#include "app/pages/export/ExportPageTestSupport.h"
#include "app/ProjectSaving.h"
#include "app/ProjectOpening.h"

namespace korvid::ui::exporttest
{
namespace
{
    /** Counts the session's preset notifications. */
    struct PresetCounter : Session::Listener
    {
        // Registers on construction and unregisters in the destructor, so it counts only
        // notifications sent while it lives and must not outlive the session it listens to.
        explicit PresetCounter (Session& s) : session (s)   { session.addListener (this); }
        ~PresetCounter() override                          { session.removeListener (this); }
        void presetChanged() override                      { ++count; }

        Session& session;
        int count = 0;
    };

    int filesIn (const juce::File& folder)
    {
        // Counts both files and folders directly inside the folder, not in its sub-folders, so any
        // probe file left behind by the writability check makes the count non-zero.
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
    }

    using ExportFolderTest = ExportPageTest;
    using ExportFormatRowTest = ExportPageTest;

    //==============================================================================
    TEST_F (ExportFolderTest, TheChosenFolderIsUsedOnlyWhenItCanTakeTheDelivery)
    {
        auto& line = bar().folderLabel;
        EXPECT_EQ (line.getText(), "No folder chosen yet");
        EXPECT_EQ (line.getTooltip(), "Where the delivery is written.");
        // The open button is disabled only while no folder is in force; from the first accepted
        // case on, it stays enabled even after later refusals.
        EXPECT_FALSE (bar().openFolderButton.isEnabled());   // nothing to show yet

        const auto existing = root.getChildFile ("Existing");
        ASSERT_TRUE (existing.createDirectory());
        const auto aFile = root.getChildFile ("file.txt");
        ASSERT_TRUE (aFile.replaceWithText ("x"));

        struct Case
        {
            const char* name;
            juce::File answer;
            // An empty refusal marks a case that is accepted; a non-empty one must equal the
            // warning's message exactly.
            const char* refusal;   // empty when the folder is taken
        };

        // The order matters: `current` keeps the last accepted answer, so each refused case checks
        // that the folder taken before it stays in force. For example, after root/New/Deep is
        // taken, the file case leaves outputFolder at root/New/Deep. The last case relies on the
        // system having a /proc folder.
        const Case cases[] = {
            { "an existing folder", existing, "" },
            { "a missing folder, made on the way", root.getChildFile ("New").getChildFile ("Deep"), "" },
            { "a file", aFile, "The output folder is an existing file." },
            { "the root", juce::File ("/"), "Writing a delivery to the root of a volume is not allowed." },
            { "a folder nothing may write to", juce::File ("/proc/self"), "The output folder is not writable." },
        };

        juce::File current;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Cleared on each pass so index 0 is always this pass's chooser and index 1 its
            // warning, if any.
            dialogs->asked.clear();
            dialogs->files.push_back (c.answer);
            bar().chooseFolderButton.triggerClick();
            // The chooser answers asynchronously, so the message loop must run before the folder
            // checks and the label update have happened.
            pump (30);

            ASSERT_GE (dialogs->asked.size(), 1u);
            EXPECT_EQ (dialogs->asked[0].title, "Choose the export folder");
            EXPECT_TRUE (dialogs->asked[0].fileRequest.chooseFolder);

            if (juce::String (c.refusal).isEmpty())
            {
                current = c.answer;
                EXPECT_EQ (dialogs->asked.size(), 1u);
                // The missing folder is created on the way, so "New/Deep" exists after it is
                // chosen.
                EXPECT_TRUE (c.answer.isDirectory());
                EXPECT_EQ (filesIn (c.answer), 0);   // the write check leaves nothing behind
            }
            else
            {
                ASSERT_EQ (dialogs->asked.size(), 2u);
                EXPECT_EQ (dialogs->asked[1].title, "That folder cannot be used");
                EXPECT_EQ (dialogs->asked[1].icon, juce::MessageBoxIconType::WarningIcon);
                EXPECT_EQ (dialogs->asked[1].message, juce::String (c.refusal));
            }

            EXPECT_EQ (state->outputFolder, current);
            EXPECT_EQ (line.getText(), current.getFullPathName());
            EXPECT_EQ (line.getTooltip(), current.getFullPathName());
            EXPECT_TRUE (bar().openFolderButton.isEnabled());
        }

        // The next chooser starts in the folder in force; a cancelled one changes nothing.
        dialogs->asked.clear();
        // dialogs->files is empty here because each pass used up its one answer.
        page->chooseOutputFolder();
        EXPECT_EQ (dialogs->asked[0].fileRequest.start, current);
        EXPECT_EQ (state->outputFolder, current);
    }

    TEST_F (ExportFolderTest, TheFolderLineFollowsTheApplicationStateWhoeverChangesIt)
    {
        const auto elsewhere = root.getChildFile ("Elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());

        // A project remembers its folder; opening it sets the folder after the session's
        // preset has changed.
        state->setOutputFolder (elsewhere);
        const auto project = root.getChildFile ("Delivery.vlpr");
        juce::String error;
        ASSERT_TRUE (test::saveProjectAndWait (*state, project, error)) << error;

        const auto meanwhile = root.getChildFile ("Meanwhile");
        ASSERT_TRUE (meanwhile.createDirectory());
        // The page's own choice changes the folder; the project saved before still holds
        // "Elsewhere".
        page->useChosenOutputFolder (meanwhile);
        EXPECT_EQ (bar().folderLabel.getText(), meanwhile.getFullPathName());

        juce::StringArray missing;
        ASSERT_TRUE (korvid::test::openProjectAndWait (*state, project, error, missing)) << error;
        // Lets the state's change notification reach the label before it is read.
        pump (30);
        EXPECT_EQ (state->outputFolder, elsewhere);
        EXPECT_EQ (bar().folderLabel.getText(), elsewhere.getFullPathName());
        EXPECT_EQ (bar().folderLabel.getTooltip(), elsewhere.getFullPathName());
    }

    //==============================================================================
    TEST (ExportFormatColumns, DivideARowAmongTheColumns)
    {
        // The seven widths plus six 5-pixel gaps add up to exactly 800: 26+72+100+107+185+244+36 =
        // 770, plus 30.
        const auto columns = formatColumns ({ 0, 0, 800, 30 });
        EXPECT_EQ (columns.tick, juce::Rectangle<int> (0, 0, 26, 30));
        EXPECT_EQ (columns.format, juce::Rectangle<int> (31, 0, 72, 30));
        EXPECT_EQ (columns.wordLength, juce::Rectangle<int> (108, 0, 100, 30));
        EXPECT_EQ (columns.sampleRate, juce::Rectangle<int> (213, 0, 107, 30));
        EXPECT_EQ (columns.dither, juce::Rectangle<int> (325, 0, 185, 30));
        EXPECT_EQ (columns.subFolder, juce::Rectangle<int> (515, 0, 244, 30));
        EXPECT_EQ (columns.pick, juce::Rectangle<int> (764, 0, 36, 30));

        // Too narrow: everything is cut to what is left, nothing goes negative.
        const auto narrow = formatColumns ({ 0, 0, 100, 30 });
        // 100 wide: the tick takes 26, its gap 5, and the format column gets the 69 left over
        // instead of its usual 72; later columns get 0.
        EXPECT_EQ (narrow.format.getWidth(), 69);
        EXPECT_EQ (narrow.dither.getWidth(), 0);
        EXPECT_EQ (narrow.subFolder.getWidth(), 0);
    }

    TEST_F (ExportFormatRowTest, ANarrowRowPutsItsSubFolderOnALineOfItsOwn)
    {
        auto& formatRow = row (0);

        // Wide enough: one line; the narrowest main column of the smallest window: two.
        for (const int width : { 848, 593 })
        {
            SCOPED_TRACE (width);
            // 848 stays on one line and 593 stacks, because the split falls at a width of 700.
            const bool stacks = formatRowStacks (width);
            EXPECT_EQ (stacks, width < 700);
            // The row gets the height the page would give it for this width, so a stacked row has
            // room for its second line.
            formatRow.setBounds (0, 0, width, formatRowHeightFor (width));

            const auto dither = formatRow.ditherBox.getBounds();
            const auto subFolder = formatRow.subFolderEditor.getBounds();
            EXPECT_GE (subFolder.getWidth(), 150) << "room to read a folder name";
            EXPECT_FALSE (subFolder.intersects (dither));
            EXPECT_LE (subFolder.getRight(), width);
            // Stacking is read from the geometry: the sub-folder editor sits below the dither box
            // only when the row stacks.
            EXPECT_EQ (subFolder.getY() > dither.getY(), stacks);

            // The note line stays below every control.
            for (auto* control : std::initializer_list<juce::Component*> { &formatRow.ditherBox, &formatRow.subFolderEditor })
                EXPECT_LE (control->getBottom(), formatRow.noteLabel.getY());

            EXPECT_LE (formatRow.noteLabel.getBottom(), formatRow.getHeight());
            // In a stacked row the header's sub-folder column is empty, so no caption is drawn
            // over it.
            EXPECT_EQ (formatColumns ({ 0, 0, width, 30 }).subFolder.isEmpty(), stacks) << "no caption over an empty column";
        }
    }

    TEST_F (ExportFormatRowTest, RowsOfferOnlyWhatTheCodecStoresAndSayWhatIsChanged)
    {
        auto onlyOne = presetWithStems ({ "Strings" });
        // A preset with one default format; the page still shows a second row, filled with
        // defaults and unticked.
        onlyOne.exportSettings.formats = { OutputFormat {} };
        state->session.setPreset (onlyOne);
        auto& first = row (0);
        auto& second = row (1);

        // A preset of one format: the second row is the unticked default.
        EXPECT_TRUE (first.enabledToggle.getToggleState());
        EXPECT_FALSE (second.enabledToggle.getToggleState());
        EXPECT_EQ (second.codecBox.getText(), "WAV");
        EXPECT_EQ (second.wordLengthBox.getText(), "24-bit");
        EXPECT_EQ (second.rateBox.getText(), "Project rate");
        EXPECT_EQ (second.ditherBox.getText(), "Shaped TPDF auto-black");
        EXPECT_EQ (first.codecBox.getNumItems(), 3);
        EXPECT_EQ (first.ditherBox.getNumItems(), 5);

        // WAV float to FLAC takes 24-bit; back to WAV it stays.
        first.wordLengthBox.setSelectedId ((int) SampleFormat::float32 + 1, juce::sendNotificationSync);
        // The note appears for float output while a dither other than none is selected.
        EXPECT_EQ (first.noteLabel.getText(), "Dither is skipped for floating point output.");
        // FLAC offers two word lengths and float is not one of them, so the selection falls to
        // 24-bit. Switching back to WAV keeps 24-bit instead of restoring float.
        first.codecBox.setSelectedId ((int) Codec::flac + 1, juce::sendNotificationSync);
        EXPECT_EQ (first.wordLengthBox.getText(), "24-bit");
        EXPECT_EQ (first.wordLengthBox.getNumItems(), 2);
        first.codecBox.setSelectedId ((int) Codec::wav + 1, juce::sendNotificationSync);
        EXPECT_EQ (first.wordLengthBox.getText(), "24-bit");
        EXPECT_EQ (first.noteLabel.getText(), "");

        // A rate both codecs offer survives the switch.
        first.rateBox.setSelectedId (96000, juce::sendNotificationSync);
        first.codecBox.setSelectedId ((int) Codec::aiff + 1, juce::sendNotificationSync);
        EXPECT_EQ (first.rateBox.getText(), "96 kHz");
        // Each edit writes through to the session's preset at once, with no separate apply step.
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].codec, Codec::aiff);
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].sampleRate, 96000.0);

        // Float without dither has no note.
        first.codecBox.setSelectedId ((int) Codec::wav + 1, juce::sendNotificationSync);
        first.wordLengthBox.setSelectedId ((int) SampleFormat::float32 + 1, juce::sendNotificationSync);
        first.ditherBox.setSelectedId ((int) Dither::none + 1, juce::sendNotificationSync);
        EXPECT_EQ (first.noteLabel.getText(), "");
    }

    TEST_F (ExportFormatRowTest, RowsShowThePresetWithoutWritingItBack)
    {
        auto preset = presetWithStems ({ "Strings" });
        // 32 kHz is the master rate, and the FLAC format asks for it too, though FLAC does not
        // offer it.
        preset.exportSettings.masterSampleRate = 32000.0;
        OutputFormat flac;
        flac.codec = Codec::flac;
        flac.sampleFormat = SampleFormat::pcm16;
        flac.sampleRate = 32000.0;   // not offered for FLAC
        flac.dither = Dither::tpdf;
        flac.subFolder = "flac";
        OutputFormat wav;
        wav.enabled = false;
        OutputFormat mp3;
        mp3.codec = Codec::mp3;
        mp3.mp3Bitrate = 256;
        preset.exportSettings.formats = { flac, wav, mp3 };

        // Created before setPreset, so that call itself makes the single expected notification.
        PresetCounter counter (state->session);
        state->session.setPreset (preset);
        pump (30);
        EXPECT_EQ (counter.count, 1);   // filling the rows reported no change
        EXPECT_EQ (state->session.getPreset().exportSettings.formats.size(), 3u);

        auto& first = row (0);
        EXPECT_EQ (first.codecBox.getText(), "FLAC");
        EXPECT_EQ (first.wordLengthBox.getText(), "16-bit");
        EXPECT_EQ (first.rateBox.getSelectedId(), 0);            // a rate the codec cannot take shows none
        // A rate the row cannot show reads back as 0.0, which the note treats as the master rate;
        // the note then names 44.1 kHz as the rate it will be resampled to.
        EXPECT_EQ (first.currentFormat().sampleRate, 0.0);      // and reads back as the master rate
        EXPECT_EQ (first.ditherBox.getText(), "TPDF auto-black");
        EXPECT_EQ (first.subFolderEditor.getText(), "flac");
        EXPECT_EQ (first.noteLabel.getText(), "FLAC cannot store 32.0 kHz: it will be resampled to 44.1 kHz.");
        EXPECT_FALSE (row (1).enabledToggle.getToggleState());

        // An edit on the page writes both rows, and only them, without refreshing the rows.
        row (1).enabledToggle.setToggleState (true, juce::sendNotificationSync);
        // The page writes its two rows back, so the MP3 format, third in the preset, is dropped.
        // The FLAC rate is written as the 0.0 shown, not the 32000 stored. The count rises by one
        // for the edit.
        const auto& formats = state->session.getPreset().exportSettings.formats;
        ASSERT_EQ (formats.size(), 2u);
        EXPECT_EQ (formats[0].codec, Codec::flac);
        EXPECT_EQ (formats[0].sampleRate, 0.0);
        EXPECT_TRUE (formats[1].enabled);
        EXPECT_EQ (counter.count, 2);

        // Another preset brings its own formats, and the next edit writes those.
        auto other = presetWithStems ({ "Brass" });
        OutputFormat aiff;
        aiff.codec = Codec::aiff;
        other.exportSettings.formats = { aiff };
        // Setting another preset refreshes the rows. Row 1 falls back to the unticked default, and
        // the next edit writes the AIFF format rather than the earlier FLAC one.
        state->session.setPreset (other);
        EXPECT_EQ (row (0).codecBox.getText(), "AIFF");
        EXPECT_FALSE (row (1).enabledToggle.getToggleState());
        row (0).ditherBox.setSelectedId ((int) Dither::none + 1, juce::sendNotificationSync);
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].codec, Codec::aiff);
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].dither, Dither::none);
    }

    TEST_F (ExportFormatRowTest, APickedSubFolderMustLieInsideTheExportFolder)
    {
        auto& first = row (0);
        const juce::String outsideText ("A format's sub-folder has to sit underneath the export folder. Pick a folder "
                                        "inside it, or type a relative name.");

        // No export folder yet: nothing can be inside it.
        dialogs->files.push_back (root.getChildFile ("Anything"));
        // With no export folder in force, every picked folder is refused, whatever it is.
        first.pickButton.triggerClick();
        pump (30);
        ASSERT_NE (lastQuestion(), nullptr);
        EXPECT_EQ (lastQuestion()->title, "That folder is not inside the export folder");
        EXPECT_EQ (lastQuestion()->message, outsideText);

        const auto out = useOutputFolder();
        const auto mix = out.getChildFile ("Stems").getChildFile ("Mix");
        ASSERT_TRUE (mix.createDirectory());

        dialogs->asked.clear();
        dialogs->files.push_back (mix);
        first.chooseSubFolder();
        EXPECT_EQ (dialogs->asked[0].title, "Choose a sub-folder inside the export folder");
        EXPECT_EQ (dialogs->asked[0].fileRequest.start, out);
        // The pick is stored as a path relative to the export folder, with forward slashes.
        EXPECT_EQ (first.subFolderEditor.getText(), "Stems/Mix");
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].subFolder, "Stems/Mix");

        // A typed name that climbs out of the export folder is an error of the plan.
        first.subFolderEditor.setText ("../elsewhere", juce::dontSendNotification);
        // The return key commits typed text without the chooser's check, so even a climbing path
        // reaches the preset. The plan check then reports it asynchronously as an error line,
        // hence the wait.
        first.subFolderEditor.onReturnKey();
        EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].subFolder, "../elsewhere");
        EXPECT_TRUE (pumpUntil ([this] { return body().issueList.getText().contains ("ERROR    "); }))
            << body().issueList.getText();
        // Restores a valid sub-folder so the loop below can check that refused picks leave
        // "Stems/Mix" in place.
        first.subFolderEditor.setText ("Stems/Mix", juce::dontSendNotification);
        first.subFolderEditor.onReturnKey();

        // The export folder itself and a folder beside it are both refused; neither is strictly
        // inside.
        for (const auto& refused : { out, root.getChildFile ("Outside") })
        {
            dialogs->asked.clear();
            dialogs->files.push_back (refused);
            first.chooseSubFolder();
            ASSERT_EQ (dialogs->asked.size(), 2u);
            EXPECT_EQ (dialogs->asked[1].title, "That folder is not inside the export folder");
            EXPECT_EQ (first.subFolderEditor.getText(), "Stems/Mix");
        }
    }
    // The chooser leaves the window free. A sub-folder chosen inside one export folder is not
    // written as a path below another that took its place meanwhile; nor into the format of
    // another preset put in place meanwhile.
    TEST_F (ExportFormatRowTest, APickedSubFolderAnsweredAfterTheFolderOrThePresetChangedIsNotSet)
    {
        auto& first = row (0);
        const auto out = useOutputFolder();
        const auto mix = out.getChildFile ("Stems");
        ASSERT_TRUE (mix.createDirectory());

        const struct
        {
            const char* label;
            std::function<void()> meanwhile;
            const char* refusal;
        } cases[] = {
            { "another export folder, holding the same folder", [&] { state->setOutputFolder (root); },
              "The export folder changed while the file chooser was open. Choose the sub-folder again inside the one "
              "in force now." },
            { "another preset", [&]
              {
                  auto preset = state->session.getPreset();
                  // A copy with a fresh id is enough to count as another preset, even though its
                  // content is the same.
                  preset.id = newUuidString();
                  state->session.setPreset (preset);
              },
              "Another project or preset was opened while the file chooser was open. Choose the sub-folder again if "
              "you want it in this one." },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            // Reset on every pass, because the first case moves the export folder to root.
            state->setOutputFolder (out);
            dialogs->asked.clear();
            // Holds the chooser's answer back so the state can change while it is open. The flag
            // is set back to true at once, so the warning that follows is answered straight away.
            dialogs->answerAtOnce = false;
            dialogs->files.push_back (mix);
            first.chooseSubFolder();
            dialogs->answerAtOnce = true;

            // In the first case the picked folder still lies under the new export folder, root,
            // and it is refused all the same: the check compares the folder in force, not just
            // where the pick lies.
            c.meanwhile();
            pump (30);
            dialogs->answerPending();

            // Nothing is written: the editor and the preset keep their empty sub-folder.
            EXPECT_EQ (first.subFolderEditor.getText(), "");
            EXPECT_EQ (state->session.getPreset().exportSettings.formats[0].subFolder, "");
            ASSERT_EQ (dialogs->asked.size(), 2u);
            EXPECT_EQ (dialogs->asked[1].title, "The sub-folder was not set");
            EXPECT_EQ (dialogs->asked[1].message, c.refusal);
        }
    }
}
}
