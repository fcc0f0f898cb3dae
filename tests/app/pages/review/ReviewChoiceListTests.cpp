#include "app/pages/review/ReviewPageTestSupport.h"
#include "ui/DisplayClient.h"
#include "ui/DisplayQueueDrain.h"
#include "ui/OnAScreenOfItsOwn.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"

#include <memory>
#include <utility>
#include <vector>

namespace korvid::ui::reviewtest
{
    namespace
    {
        /** The page in a window with the system's title bar, as the main window holds it. A
            close asked of it is counted and refused. */
        struct TitledWindow final : juce::DocumentWindow
        {
            explicit TitledWindow (juce::Component& page)
                : juce::DocumentWindow ("Review", colours::windowBackground, juce::DocumentWindow::allButtons, false)
            {
                setUsingNativeTitleBar (true);
                setContentNonOwned (&page, true);
                setTopLeftPosition (10, 10);
                addToDesktop();
                setVisible (true);
            }

            void closeButtonPressed() override   { ++closeRequests; }

            int closeRequests = 0;
        };

        /** The list or menu open now: the framework holds it modal while it shows. */
        juce::Component* openList()
        {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            return modal != nullptr && modal->getName() == "menu" && modal->isShowing() ? modal : nullptr;
        }

        /** A list's items as they read, in order, each with the component that shows it. */
        std::vector<std::pair<juce::String, juce::Component*>> itemsOf (juce::Component& list)
        {
            std::vector<std::pair<juce::String, juce::Component*>> items;

            for (auto* child : list.getChildren())
                if (auto* handler = child->getAccessibilityHandler())
                    if (handler->getTitle().isNotEmpty())
                        items.emplace_back (handler->getTitle(), child);

            return items;
        }

        juce::StringArray textsOf (juce::Component& list)
        {
            juce::StringArray texts;

            for (const auto& item : itemsOf (list))
                texts.add (item.first);

            return texts;
        }

        class ReviewChoiceListTest : public ReviewPageTest
        {
        protected:
            /** The six stems of a composer's preset. */
            void useSixStems()
            {
                auto preset = makeEmptyPreset();
                preset.schema.addStem (Stem ("Strings", "STR", 0xff3366cc, false, 0, { KeywordRule ("strings") }));
                preset.schema.addStem (Stem ("Keys", "KEY", 0xff33cccc, false, 0, { KeywordRule ("keys") }));
                preset.schema.addStem (Stem ("Brass", "BRS", 0xffcccc33, false, 0, { KeywordRule ("brass") }));
                preset.schema.addStem (Stem ("Perc", "PRC", 0xffcc6633, false, 0, { KeywordRule ("perc") }));
                preset.schema.addStem (Stem ("Bass", "BAS", 0xff33cc66, false, 0, { KeywordRule ("bass") }));
                preset.schema.addStem (Stem ("Synth", "SYN", 0xffcc33cc, false, 0, { KeywordRule ("synth") }));
                state->session.setPreset (preset);
            }

            /** Runs the message loop until what was posted so far has run: a list's answer, and
                what a notice handled before now posted. */
            void settle()
            {
                const auto reached = std::make_shared<bool> (false);
                juce::MessageManager::callAsync ([reached] { *reached = true; });
                EXPECT_TRUE (pumpUntil ([reached] { return *reached; }));
            }

            /** Clicks the component on the display, as a user does, and waits for the list or
                menu it opens. Then the window manager tells the window its place and size, as it
                does after every size hint the window sets (on its first repaint after a pause, and
                after each move): the list is still open once the window has handled that notice. */
            juce::Component* clickToOpen (juce::Component& opener, const juce::String& what)
            {
                EXPECT_EQ (openList(), nullptr) << "a list was open before the click on " << what;
                EXPECT_TRUE (testsupport::clickOnDisplay (opener, opener.getLocalBounds().getCentre()));

                if (! pumpUntil ([] { return openList() != nullptr; }))
                {
                    ADD_FAILURE() << "the click on " << what << " opened no list";
                    return nullptr;
                }

                auto* list = openList();
                const auto openedAt = juce::Time::getMillisecondCounter();
                const int closesBefore = window->closeRequests;

                // The close request comes after the notice on the same connection: once it has
                // been heard, so has the notice.
                EXPECT_TRUE (testsupport::sendGeometryNotice (*window));
                EXPECT_TRUE (testsupport::askToClose (*window));
                EXPECT_TRUE (pumpUntil ([&] { return window->closeRequests > closesBefore; }));
                settle();

                if (openList() != list)
                {
                    ADD_FAILURE() << "the list of " << what << " went when the window heard of its place and size";
                    return nullptr;
                }

                // A release in the list's first quarter second is taken for the end of the click
                // that opened it, never for a choice.
                pumpUntil ([openedAt] { return juce::Time::getMillisecondCounter() > openedAt + 300; });
                return list;
            }

            /** Clicks the item of the open list that reads `text` (or ends with it) and waits
                until the list has gone and its answer has been taken. */
            void clickItem (juce::Component& list, const juce::String& text)
            {
                for (const auto& [itemText, item] : itemsOf (list))
                {
                    if (itemText == text || itemText.endsWith (text))
                    {
                        EXPECT_TRUE (testsupport::clickOnDisplay (*item, item->getLocalBounds().getCentre()));
                        EXPECT_TRUE (pumpUntil ([] { return openList() == nullptr; }))
                            << "the list stayed after " << text;
                        settle();
                        return;
                    }
                }

                ADD_FAILURE() << "no item " << text << " in " << textsOf (list).joinIntoString (" | ");
            }

            /** Opens the box's list with a click, reads it back and clicks the item of that text. */
            void choose (juce::ComboBox& box, const juce::String& what, const juce::String& text)
            {
                SCOPED_TRACE (what + " -> " + text);

                if (auto* list = clickToOpen (box, what))
                {
                    EXPECT_EQ (textsOf (*list), comboTexts (box));
                    clickItem (*list, text);
                }

                EXPECT_EQ (box.getText(), text);
            }

            /** The row's middle, in the tree's own coordinates. */
            juce::Point<int> middleOfRow (const juce::String& trackId)
            {
                auto* row = page->findRow (trackId);
                return row != nullptr ? row->getItemPosition (true).getCentre() : juce::Point<int>();
            }

            std::unique_ptr<TitledWindow> window;
        };
    }

    // A composer's corrections on an album: the filter to the unassigned takes, three of them
    // shift-clicked and moved with "Assign to...", the filter back to everything, and the mix
    // box, over and over. Each click on a box opens its list, and it stays open while the
    // window manager tells the window its geometry, which it does after every size hint the
    // window sets: a list in a window of its own went at that moment, so on a loaded display a
    // box clicked after a pause opened nothing, and a filter meant to be taken was not.
    TEST_F (ReviewChoiceListTest, EveryClickOnABoxOpensItsListWhileTheWindowHearsOfItsGeometry)
    {
        // The display's pointer and focus of its own: another test's window that takes the
        // focus closes an open list.
        testsupport::onAScreenOfItsOwn ([this]
        {
            const testsupport::ScopedAppLookAndFeel look;
            const DisplayQueueDrain drain;   // as the application has: the lists' clicks are read at once
            makePage();
            useSixStems();

            for (const auto* cue : { "1m01 Opening", "1m02 Chase", "2m01 Lament" })
                importTakes (cue, { "Strings 01.wav", "Keys 02.wav", "Pad 03.wav", "Room tone 04.wav", "Brass 05.wav",
                                    "Choir FX 06.wav", "Misc take 07.wav", "Perc 08.wav" });

            tick();
            window = std::make_unique<TitledWindow> (*page);
            window->toFront (true);
            ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr
                                                    && window->getPeer()->isFocused(); }));

            choose (page->getCueBox(), "Cue box", "All cues");
            const auto keys = stemId ("Keys");

            for (int round = 1; round <= 3; ++round)
            {
                SCOPED_TRACE ("round " + juce::String (round));
                choose (page->getFilterBox(), "Show box", "Unassigned only");
                ASSERT_TRUE (pumpUntil ([this] { return page->getFilter() == ReviewPage::unassignedOnly; }));

                // Three of the unassigned takes: a click on the first row, a shift-click on the third.
                auto* unassigned = page->findGroup ({});
                ASSERT_NE (unassigned, nullptr);
                ASSERT_GE (unassigned->getNumSubItems(), 3);
                juce::StringArray three;

                for (int i = 0; i < 3; ++i)
                    if (auto* row = dynamic_cast<ReviewPage::TrackNode*> (unassigned->getSubItem (i)))
                        three.add (row->trackId);

                ASSERT_EQ (three.size(), 3);
                auto& tree = page->getTree();
                ASSERT_TRUE (testsupport::clickOnDisplay (tree, middleOfRow (three[0])));
                ASSERT_TRUE (testsupport::clickOnDisplay (tree, middleOfRow (three[2]),
                                                          juce::ModifierKeys::shiftModifier));
                ASSERT_TRUE (pumpUntil ([&] { return page->selectedTrackIds() == three; }))
                    << page->selectedTrackIds().joinIntoString (", ");
                // The button follows the selection at the page's next tick.
                ASSERT_TRUE (pumpUntil ([this] { return page->getAssignButton().isEnabled(); }));

                if (auto* menu = clickToOpen (page->getAssignButton(), "Assign to..."))
                    clickItem (*menu, "Keys");

                for (const auto& id : three)
                    EXPECT_EQ (track (id) != nullptr ? track (id)->stemId : juce::String(), keys) << nameOf (id);

                choose (page->getFilterBox(), "Show box", "Everything");
                ASSERT_TRUE (pumpUntil ([this] { return page->getFilter() == ReviewPage::everything; }));
                choose (page->getMixBox(), "Full mix box", "Full mix");
            }

            window = nullptr;
        }, 1600, 1000);
    }
}
