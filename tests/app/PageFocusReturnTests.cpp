#include "app/MainTestSupport.h"
#include "app/MainWindow.h"
#include "app/pages/export/ExportContent.h"
#include "app/pages/export/ExportPage.h"
#include "app/pages/preset/PresetPage.h"
#include "app/pages/report/ReportPage.h"
#include "app/pages/report/ReportTestSupport.h"
#include "core/model/BuiltInPresets.h"
#include "support/MessageLoop.h"
#include "ui/JuceDialogs.h"
#include "ui/PointerGestures.h"
#include "ui/PreviewTestAudio.h"

#include <functional>

namespace korvid::ui
{
namespace
{
    using maintest::pump;
    using K = juce::KeyPress;

    /** The main window on the display with scripted dialogs, over a cue of takes, the stems
        01 Strings, 02 Bass, 03 Drums and 04 Brass, and a delivery of one take, so that every
        page has something to show. Keys go in through the window as the display hands them
        over: to the component with the keyboard focus, or to the window when nothing has it. */
    class PageFocusReturnTest : public maintest::MainComponentTest
    {
    protected:
        void SetUp() override
        {
            MainComponentTest::SetUp();
            window = std::make_unique<MainWindow>();

            if (opensRealBoxes())
                main = std::make_unique<MainComponent> (PreviewEngine::OutputMode::none, std::make_unique<JuceDialogs>());
            else
                build();

            content = main.get();
            window->showMainComponent (std::move (main));

            auto preset = makeEmptyPreset();

            for (const auto* name : { "Strings", "Bass", "Drums", "Brass" })
                preset.schema.addStem (Stem (name, {}, 0xff3366cc, false, 0, { KeywordRule (juce::String (name).toLowerCase()) }));

            state().session.setPreset (preset);

            const auto cue = home->folder.getChildFile ("takes").getChildFile ("1M01");
            ASSERT_TRUE (cue.createDirectory());
            const auto samples = test::makeSignal (1, 8000, [] (int, int) { return 0.25f; });

            for (const auto* name : { "strings_long.wav", "bass_low.wav", "noise.wav" })
                ASSERT_TRUE (test::writeWav (cue.getChildFile (name), samples, 8000.0));

            state().session.importFiles ({ cue.getFullPathName() }, false);
            ASSERT_EQ (state().session.getTracks().size(), 3u);

            // A delivery of one file, so that the Report page has something to act on.
            auto delivered = reporttest::completedCue ("1M01", 1.0);
            delivered.files.push_back (reporttest::writtenFile (cue.getChildFile ("noise.wav"), "noise"));
            BatchReport report;
            report.allCompleted = true;
            report.cues.push_back (std::move (delivered));
            state().setLastReport (std::move (report));

            window->toFront (true);
        }

        void TearDown() override
        {
            window.reset();
            MainComponentTest::TearDown();
        }

        /** Whether the dialogs are the application's own boxes on the display, not a script. */
        virtual bool opensRealBoxes() const   { return false; }

        AppState& state()                { return content->getAppState(); }
        juce::ComponentPeer& peer()      { return *window->getPeer(); }

        bool windowHasDisplayFocus()
        {
            return test::pumpMessagesUntil ([this] { return peer().isFocused(); }, 2000);
        }

        bool press (const K& key)        { return peer().handleKeyPress (key); }

        const Track& trackNamed (const juce::String& fileName)
        {
            for (const auto& track : state().session.getTracks())
                if (track.file.getFileName() == fileName)
                    return track;

            ADD_FAILURE() << "no track " << fileName;
            return state().session.getTracks().front();
        }

        juce::String stemNamed (const juce::String& name)
        {
            for (const auto& stem : state().session.getPreset().schema.stems)
                if (stem.displayName == name)
                    return stem.id;

            return {};
        }

        /** The first button on the page that can take the keyboard focus now. */
        static juce::Button* focusableButtonIn (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* button = dynamic_cast<juce::Button*> (child);
                    button != nullptr && button->isShowing() && button->isEnabled() && button->getWantsKeyboardFocus())
                    return button;

                if (auto* found = focusableButtonIn (*child))
                    return found;
            }

            return nullptr;
        }

        static juce::String focusedName()
        {
            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            return focused == nullptr ? juce::String ("nothing")
                                      : juce::String (typeid (*focused).name()) + " '" + focused->getName() + "'";
        }

        /** Ctrl+Z takes back an assignment made just before, and a digit shows that page,
            which then holds the focus: the keys reach the page and the window. */
        void expectPageKeysWork (Page next)
        {
            const auto& bass = trackNamed ("bass_low.wav");
            const auto id = bass.id;
            const auto stemBefore = bass.stemId;
            state().session.assignTracks ({ id }, stemNamed ("Drums"), false);
            ASSERT_NE (state().session.findTrack (id)->stemId, stemBefore);

            EXPECT_TRUE (press (K ('z', juce::ModifierKeys::ctrlModifier, 0)));
            EXPECT_EQ (state().session.findTrack (id)->stemId, stemBefore) << "Ctrl+Z did nothing";

            EXPECT_TRUE (press (K ('1' + static_cast<int> (next))));
            EXPECT_EQ (content->getCurrentPage(), next) << "the digit did nothing";
            EXPECT_TRUE (content->getCurrentPageComponent()->hasKeyboardFocus (true)) << "focus is on " << focusedName();
        }

        std::unique_ptr<MainWindow> window;
        MainComponent* content = nullptr;
    };

    TEST_F (PageFocusReturnTest, AfterAssignToDisablesItsButtonTheReviewPagesKeysStillWork)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        content->showPage (Page::reviewPage);
        auto& review = *content->getReviewPage();
        const auto strings = trackNamed ("strings_long.wav").id;
        review.selectTracks ({ strings });

        // The press on "Assign to..." gave the button the focus; "04 Brass" is chosen.
        auto& assign = review.getAssignButton();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return assign.isEnabled(); }, 5000));   // the page's next tick
        assign.grabKeyboardFocus();
        ASSERT_TRUE (assign.hasKeyboardFocus (false)) << "focus is on " << focusedName();
        const auto context = review.takeAssignMenuContext();
        review.assignMenuItemChosen (ReviewPage::firstStemId + 3, context);
        ASSERT_EQ (state().session.findTrack (strings)->stemId, stemNamed ("Brass"));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! assign.isEnabled(); }, 5000))
            << "the button stays enabled, so the case is not made";
        EXPECT_TRUE (review.hasKeyboardFocus (true)) << "focus is on " << focusedName();

        EXPECT_TRUE (press (K ('z', juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_EQ (state().session.findTrack (strings)->stemId, stemNamed ("Strings")) << "Ctrl+Z did nothing";

        EXPECT_TRUE (press (K ('4')));
        EXPECT_EQ (content->getCurrentPage(), Page::exportPage) << "the digit did nothing";
    }

    TEST_F (PageFocusReturnTest, AFocusedControlDisabledOrHiddenLeavesTheFocusWithItsPageOnEveryPage)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        for (const bool hide : { false, true })
        {
            for (int index = 0; index < pageCount; ++index)
            {
                const auto shown = static_cast<Page> (index);
                SCOPED_TRACE ("page " + juce::String (index + 1) + (hide ? ", control hidden" : ", control disabled"));

                content->showPage (shown);
                pump();
                auto* button = focusableButtonIn (*content->getCurrentPageComponent());
                ASSERT_NE (button, nullptr);

                button->grabKeyboardFocus();
                ASSERT_TRUE (button->hasKeyboardFocus (false)) << "focus is on " << focusedName();

                if (hide)
                    button->setVisible (false);
                else
                    button->setEnabled (false);

                EXPECT_TRUE (content->getCurrentPageComponent()->hasKeyboardFocus (true)) << "focus is on " << focusedName();
                expectPageKeysWork (static_cast<Page> ((index + 1) % pageCount));

                button->setVisible (true);
                button->setEnabled (true);
            }
        }
    }

    // A word typed into a file-name template on the Levels & export page and taken with
    // Return or a click beside it (or dropped with Escape): the framework would hand the keys
    // to the page's next field, "Full mix name", and the page key 3 would become part of the
    // delivered name.
    TEST_F (PageFocusReturnTest, AWordTakenInTheNameTemplateLeavesTheKeysWithTheEditorAndThePage)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        auto& exportPage = *content->getExportPage();
        auto& body = exportPage.getContent();
        const auto delivery = [this] { return state().session.getPreset().exportSettings; };
        const auto fullMixName = delivery().fullMixName;
        const auto stemTemplate = [] (const ExportSettings& s) { return s.naming.stemTemplate; };
        const auto mixTemplate = [] (const ExportSettings& s) { return s.naming.mixTemplate; };

        // "Text..." clicked in the palette, which adds a word to the stem names; the mix
        // editor shows no palette and takes the chip dropped on it.
        const auto clickTextChip = [&]
        {
            auto& adder = *body.stemTemplateEditor.getPalette().chips.getLast();
            ASSERT_EQ (adder.shownText(), "Text...");
            const auto inBody = body.getLocalArea (&adder, adder.getLocalBounds());
            exportPage.getViewport().setViewPosition (0, juce::jmax (0, inBody.getY() - 80));
            pump();
            testsupport::PointerGestures::clickAt (adder, testsupport::PointerGestures::centreOf (adder));
        };

        const auto dropTextChipOnMixNames = [&]
        {
            body.mixTemplateEditor.handleDrop (NameTemplateEditor::dragDescription (NameTemplateEditor::wordAdderChip, -1,
                                                                                    false, {}), 0);
        };

        // The field hears of Return and Escape through a message of its own.
        const auto pressReturn = [this] { press (K (K::returnKey)); pump(); };
        const auto pressEscape = [this] { press (K (K::escapeKey)); pump(); };

        // A press on the body itself, below the stem names where no control lies.
        const auto clickBeside = [&]
        {
            const auto area = body.getLocalArea (&body.stemTemplateEditor, body.stemTemplateEditor.getLocalBounds());

            for (int y = area.getBottom(); y < area.getBottom() + 60; y += 2)
            {
                if (body.getComponentAt (area.getX() + 4, y) == &body)
                {
                    testsupport::PointerGestures::clickAt (body, { area.getX() + 4, y });
                    pump();
                    return;
                }
            }

            ADD_FAILURE() << "no bare point of the body below the stem names";
        };

        struct Case
        {
            const char* name;
            NameTemplateEditor& editor;
            std::function<void()> open;
            std::function<void()> close;
            bool taken;
            std::function<juce::String (const ExportSettings&)> templateOf;
            const char* word;
        };

        const Case cases[] = {
            { "stem names, Return", body.stemTemplateEditor, clickTextChip, pressReturn, true, stemTemplate, "take" },
            { "stem names, Escape", body.stemTemplateEditor, clickTextChip, pressEscape, false, stemTemplate, "alt" },
            { "stem names, a click beside", body.stemTemplateEditor, clickTextChip, clickBeside, true, stemTemplate, "mixdown" },
            { "mix names, Return", body.mixTemplateEditor, dropTextChipOnMixNames, pressReturn, true, mixTemplate, "print" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            content->showPage (Page::exportPage);
            pump();

            const auto templateBefore = c.templateOf (delivery());
            c.open();
            pump();
            ASSERT_TRUE (c.editor.getWordEditor().hasKeyboardFocus (false)) << "focus is on " << focusedName();

            for (const auto letter : juce::String (c.word))
                press (K (letter, 0, letter));

            c.close();
            EXPECT_FALSE (c.editor.getWordEditor().isVisible());
            EXPECT_EQ (c.templateOf (delivery()).contains (c.word), c.taken) << c.templateOf (delivery());

            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            EXPECT_EQ (dynamic_cast<const juce::TextEditor*> (focused), nullptr) << "focus is on " << focusedName();
            EXPECT_TRUE (exportPage.hasKeyboardFocus (true)) << "focus is on " << focusedName();

            EXPECT_TRUE (press (K ('3', 0, '3')));
            EXPECT_EQ (content->getCurrentPage(), Page::reviewPage) << "the digit did nothing";
            pump();
            EXPECT_EQ (delivery().fullMixName, fullMixName);
            EXPECT_EQ (body.fullMixNameEditor.getText(), fullMixName);

            if (! c.taken)
            {
                EXPECT_EQ (c.templateOf (delivery()), templateBefore);
            }
        }
    }

    // Every other field that is shown for a while and hidden while it holds the keys leaves
    // them with what it edits, never with the next text field of the page.
    TEST_F (PageFocusReturnTest, AFieldShownForAWhileLeavesTheKeysWithItsOwnerWhenHidden)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        auto& exportBody = content->getExportPage()->getContent();
        auto& separator = exportBody.separatorChooser;
        const auto pressReturn = [this]
        {
            press (K (K::returnKey));
            pump();   // the field hears of Return through a message of its own
        };

        struct Case
        {
            const char* name;
            Page page;
            std::function<juce::TextEditor&()> open;   // shows the field, with the focus
            const char* typed;
            std::function<void()> close;
        };

        const Case cases[] = {
            { "a delivered file renamed on the Report page", Page::reportPage, [this]() -> juce::TextEditor&
              {
                  auto& table = content->getReportPage()->getDeliveryTable();
                  EXPECT_TRUE (test::pumpMessagesUntil ([&] { return table.getNumRowsShown() == 1; }, 5000));
                  table.beginRename (0);
                  return table.getRenameEditor();
              }, "", pressReturn },
            { "a stem renamed in the list of the Preset page", Page::presetPage, [this]() -> juce::TextEditor&
              {
                  content->getPresetPage()->startInlineRename (0);
                  return content->getPresetPage()->getInlineNameEditor();
              }, "", pressReturn },
            { "a cue renamed in the cue table", Page::exportPage, [this, &exportBody]() -> juce::TextEditor&
              {
                  std::vector<ExportPage::CueResultList::Row> rows (1);
                  rows[0].cueId = state().session.getCues().front().id;
                  rows[0].name = state().session.getCues().front().name;
                  exportBody.cueTable->setRows (std::move (rows));
                  exportBody.cueTable->beginEdit (0, ExportPage::CueResultList::EditMode::name);
                  return exportBody.cueTable->getEditor();
              }, "Opening", pressReturn },
            // The separator's own field stays after Return; it goes when the preset brings one
            // of the usual separators while the field is open.
            { "the separator typed after \"custom...\"", Page::exportPage, [&separator]() -> juce::TextEditor&
              {
                  separator.choice.setSelectedId (SeparatorChooser::customId, juce::sendNotificationSync);
                  return separator.customText;
              }, "", [this]
              {
                  auto preset = state().session.getPreset();
                  preset.exportSettings.naming.separator = "-";
                  state().session.updatePreset (preset);
                  pump();
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            content->showPage (c.page);
            pump();

            auto& field = c.open();
            pump();
            ASSERT_TRUE (field.isVisible());
            ASSERT_TRUE (field.hasKeyboardFocus (false)) << "focus is on " << focusedName();

            for (const auto letter : juce::String (c.typed))
                press (K (letter, 0, letter));

            c.close();
            EXPECT_FALSE (field.isVisible());

            const auto* focused = juce::Component::getCurrentlyFocusedComponent();
            EXPECT_EQ (dynamic_cast<const juce::TextEditor*> (focused), nullptr) << "focus is on " << focusedName();
            EXPECT_TRUE (content->getCurrentPageComponent()->hasKeyboardFocus (true)) << "focus is on " << focusedName();

            const auto next = static_cast<Page> ((static_cast<int> (c.page) + 1) % pageCount);
            const auto digit = (juce::juce_wchar) ('1' + static_cast<int> (next));
            EXPECT_TRUE (press (K ((int) digit, 0, digit)));
            EXPECT_EQ (content->getCurrentPage(), next) << "the digit did nothing";
        }

        EXPECT_EQ (state().session.getCues().front().name, "Opening");
        EXPECT_EQ (separator.choice.getSelectedId(), 2);   // "hyphen  -"
    }

    /** The same window with the application's own message boxes. */
    class PageFocusReturnWithBoxesTest : public PageFocusReturnTest
    {
    protected:
        bool opensRealBoxes() const override   { return true; }

        void TearDown() override
        {
            closeBoxes();
            PageFocusReturnTest::TearDown();
        }

        static juce::AlertWindow* openBox()
        {
            return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        }

        static void closeBoxes()
        {
            for (int i = 0; i < 10 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
            {
                juce::Component::getCurrentlyModalComponent()->exitModalState (0);
                pump (50);
            }
        }

        /** Once a box has gone, a window manager hands the display's focus back to the window;
            without one the display gives it to no window, and the test asks for it the same
            way, through the window's peer, so the framework hears of it as from a manager. */
        bool displayFocusComesBack()
        {
            if (! test::pumpMessagesUntil ([this] { return peer().isFocused(); }, 500))
                peer().grabFocus();

            return test::pumpMessagesUntil ([this] { return peer().isFocused(); }, 5000);
        }
    };

    // The question is answered with its OK: the list is emptied and "Clear list" disabled
    // while the box still had the display's focus.
    TEST_F (PageFocusReturnWithBoxesTest, AfterClearListIsConfirmedTheImportPageHoldsTheFocus)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        content->showPage (Page::importPage);
        auto& import = *content->getImportPage();
        auto& clear = import.getClearButton();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return clear.isEnabled(); }, 5000));

        testsupport::PointerGestures::clickAt (clear, testsupport::PointerGestures::centreOf (clear));
        ASSERT_TRUE (test::pumpMessagesUntil ([] { return openBox() != nullptr; }, 5000)) << "no question was asked";
        auto* box = openBox();
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return box->getPeer() != nullptr && box->getPeer()->isFocused(); }, 5000))
            << "the box never had the display's focus";

        ASSERT_TRUE (box->getPeer()->handleKeyPress (K (K::returnKey)));
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return state().session.getTracks().empty() && openBox() == nullptr; }, 5000));
        ASSERT_TRUE (displayFocusComesBack());

        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return import.hasKeyboardFocus (true); }, 3000))
            << "focus is on " << focusedName();
        EXPECT_TRUE (press (K ('2')));
        EXPECT_EQ (content->getCurrentPage(), Page::presetPage) << "the digit did nothing";
        EXPECT_TRUE (content->getCurrentPageComponent()->hasKeyboardFocus (true)) << "focus is on " << focusedName();
    }

    // A box opened in the same turn as the focused control is disabled, before it or after
    // it: the page takes the focus back only where it takes it from no box.
    TEST_F (PageFocusReturnWithBoxesTest, AFocusReturnTakesNothingFromABoxThatOpenedMeanwhile)
    {
        if (! windowHasDisplayFocus())
            GTEST_SKIP() << "the display gives no window the focus";

        auto& dialogs = *state().dialogs;

        for (int round = 0; round < 6; ++round)
        {
            const bool boxFirst = round % 2 == 0;
            SCOPED_TRACE (juce::String ("round ") + juce::String (round) + (boxFirst ? ": box first" : ": disable first"));
            ASSERT_TRUE (displayFocusComesBack());

            content->showPage (Page::importPage);
            pump();
            auto* button = focusableButtonIn (*content->getCurrentPageComponent());
            ASSERT_NE (button, nullptr);
            button->grabKeyboardFocus();
            ASSERT_TRUE (button->hasKeyboardFocus (false)) << "focus is on " << focusedName();

            const auto open = [&] { dialogs.showMessage (juce::MessageBoxIconType::WarningIcon, "The stem was not split",
                                                         "The disk is full."); };

            if (boxFirst)
            {
                open();
                button->setEnabled (false);
            }
            else
            {
                button->setEnabled (false);
                open();
            }

            ASSERT_NE (openBox(), nullptr);
            auto* box = openBox();
            EXPECT_TRUE (test::pumpMessagesUntil ([&] { return box->getPeer()->isFocused(); }, 3000))
                << "the box never had the display's focus";
            pump (300);
            EXPECT_TRUE (box->getPeer()->isFocused()) << "the box lost the display's focus";
            EXPECT_FALSE (peer().isFocused()) << "the main window took the display's focus from the box";

            closeBoxes();
            button->setEnabled (true);
        }
    }
}
}
