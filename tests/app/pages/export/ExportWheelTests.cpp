/*
 * Tests of the export page shown in a desktop window of its own, driven by real wheel, move and
 * click events. Over any kind of control, the wheel scrolls the page's viewport and leaves the
 * preset alone. A slider that holds keyboard focus keeps the wheel instead, and its new value is
 * written to the preset. Grips and name chips show the app's own dragging hand. A press away from
 * a text field commits the name typed there. The fixture builds the page, counts the session's
 * preset-change callbacks and puts the page on the desktop. Each case scrolls its control into
 * view before acting, and tests that need keyboard focus skip when the display gives none.
 */
#include "app/pages/export/ExportBlockMoves.h"
#include "app/pages/export/ExportPageTestSupport.h"
#include "ui/DraggingHandCursor.h"
#include "ui/PointerGestures.h"
#include "ui/UiTestSupport.h"

namespace korvid::ui::exporttest
{
    using testsupport::PointerGestures;
    using testsupport::valueBoxOf;

    /** The page in a window of its own, so the wheel and clicks travel as they do on screen. */
    class ExportWheelTest : public ExportPageTest,
                            private Session::Listener
    {
    protected:
        void SetUp() override
        {
            ExportPageTest::SetUp();
            // The look and feel is installed before makePage, so it is already in place when the
            // page's controls are built.
            lookAndFeel.emplace();
            makePage();
            // The counter starts at zero here, so any preset change a test's gestures cause shows
            // up in presetChanges.
            state->session.addListener (this);
            testsupport::prepareDisplayForWindows();
            // The page becomes a top-level window with no style flags, and pump then lets its
            // first events through before a test acts on it.
            page->addToDesktop (0);
            page->setVisible (true);
            pump (30);
        }

        void TearDown() override
        {
            // The listener is removed while state is still reachable. The look and feel is reset
            // only after the base teardown, so it outlives whatever that teardown destroys.
            state->session.removeListener (this);
            ExportPageTest::TearDown();
            lookAndFeel.reset();
        }

        /** Scrolls the body so that the control shows a little below the top of the view,
            with room left to scroll up. */
        void bringIntoView (juce::Component& control)
        {
            // The control's bounds are mapped into body coordinates. A control at y = 500 in the
            // body gives a view position of 420. A control above y = 80 clamps to 0, which leaves
            // no room to scroll up.
            const auto inBody = body().getLocalArea (&control, control.getLocalBounds());
            page->getViewport().setViewPosition (0, juce::jmax (0, inBody.getY() - 80));
        }

        int viewTop()   { return page->getViewport().getViewPositionY(); }

        bool focusAvailable()
        {
            // The window must be in front before a grab can succeed. The grab is retried for up to
            // 1000 with events pumped in between. The result is false when the display never gives
            // focus, and the name editor is left focused when it does.
            page->toFront (true);
            pump (100);
            auto& probe = body().fullMixNameEditor;
            return pumpUntil ([&] { probe.grabKeyboardFocus(); return probe.hasKeyboardFocus (false); }, 1000);
        }

        // Held in an optional so SetUp can create it and TearDown can drop it at a chosen point.
        std::optional<testsupport::ScopedAppLookAndFeel> lookAndFeel;
        int presetChanges = 0;

    private:
        // Called by the session on each preset change while the fixture is registered.
        void presetChanged() override   { ++presetChanges; }
    };

    TEST_F (ExportWheelTest, TheWheelScrollsThePageOverEveryKindOfControl)
    {
        auto& c = body();
        // A body no taller than its view cannot scroll, so no case below could show movement.
        ASSERT_GT (c.getHeight(), page->getViewport().getHeight()) << "the body must be taller than its view";

        const auto before = state->session.getPreset();
        auto& slider = c.targetSlider;
        // The track's own bounds come from the look and feel's slider layout, so the pointer lands
        // on the track and not on the slider's value box.
        const juce::Rectangle<int> track = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;

        struct Case
        {
            const char* name;
            juce::Component* under;   // what the pointer lies over
            juce::Point<int> at;
        };

        // The last case covers a value box whose slider is disabled: the wheel must still reach
        // the page there.
        const Case cases[] = {
            { "a slider", &slider, track.getCentre() },
            { "a slider's value box", &valueBoxOf (slider), PointerGestures::centreOf (valueBoxOf (slider)) },
            { "a chooser", &c.numberingBox, PointerGestures::centreOf (c.numberingBox) },
            { "a chooser of a format row", &row (0).ditherBox, PointerGestures::centreOf (row (0).ditherBox) },
            { "a text field", &c.fullMixNameEditor, PointerGestures::centreOf (c.fullMixNameEditor) },
            { "a disabled slider's value box", &valueBoxOf (c.floorSlider), PointerGestures::centreOf (valueBoxOf (c.floorSlider)) },
        };

        for (const auto& k : cases)
        {
            SCOPED_TRACE (k.name);
            bringIntoView (*k.under);
            const int top = viewTop();
            // A top of 0 would leave nowhere to scroll up, and the check below could not fail for
            // the right reason.
            ASSERT_GT (top, 0);

            // A positive delta of 0.25 scrolls the view up, so its top must fall below the
            // recorded value.
            PointerGestures::wheelAt (*k.under, k.at, 0.25f);
            pump();

            EXPECT_LT (viewTop(), top) << "the page did not move";
            EXPECT_EQ (presetChanges, 0);
            // Comparing the settings themselves also catches a change made without a presetChanged
            // callback.
            EXPECT_TRUE (state->session.getPreset().exportSettings == before.exportSettings);
        }
    }

    TEST_F (ExportWheelTest, BlockHandlesAndNameChipsShowOurOwnDraggingHand)
    {
        // The wheel carries the pointer over these; JUCE's own dragging hand would then be
        // decoded from its GIF, a read out of bounds.
        auto& c = body();
        // Gathers a handle for each placement, then every chip that is showing in the sequence and
        // the palette of both template editors.
        juce::Array<juce::Component*> grips;

        for (const auto& placement : c.getPlacements())
            grips.add (c.handleFor (placement.key));

        for (auto* editor : { &c.stemTemplateEditor, &c.mixTemplateEditor })
            for (auto* chips : { &editor->getSequence().chips, &editor->getPalette().chips })
                for (auto* chip : *chips)
                    if (chip->isShowing())
                        grips.add (chip);

        // More grips than placements means at least one name chip was showing.
        ASSERT_GT (grips.size(), c.getPlacements().size()) << "no name chip shows";

        for (auto* grip : grips)
        {
            ASSERT_NE (grip, nullptr);
            SCOPED_TRACE (grips.indexOf (grip));
            bringIntoView (*grip);
            pump();

            // Late events of the display's real pointer can carry it elsewhere: move again.
            auto mouse = juce::Desktop::getInstance().getMainMouseSource();
            ASSERT_TRUE (pumpUntil ([&] {
                // The point is 4 px in from the left edge at mid-height, inside the grip. The move
                // is repeated for up to 3000 until the main mouse source reports the grip under
                // it.
                PointerGestures::moveTo (*grip, { 4, grip->getHeight() / 2 });
                pump();
                return mouse.getComponentUnderMouse() == grip;
            }, 3000));

            auto* under = mouse.getComponentUnderMouse();
            EXPECT_TRUE (under->getMouseCursor() == getDraggingHandCursor());
            // The cursor must be the one getDraggingHandCursor returns, and not JUCE's standard
            // dragging hand.
            EXPECT_TRUE (under->getMouseCursor() != juce::MouseCursor::DraggingHandCursor);
        }
    }

    TEST_F (ExportWheelTest, ASliderTheUserClickedOrTabbedIntoTakesTheWheel)
    {
        if (! focusAvailable())
            GTEST_SKIP() << "the display gives no keyboard focus";

        // Each case puts focus on the slider in a different way, then wheels over its value box.
        // The value rises, the page stays put, and the preset's headroom target follows.
        auto& slider = body().targetSlider;
        auto& valueBox = valueBoxOf (slider);

        struct Case
        {
            const char* name;
            std::function<void()> enter;
        };

        const Case cases[] = {
            { "clicked into its value box", [&] { PointerGestures::clickAt (valueBox, PointerGestures::centreOf (valueBox)); } },
            { "clicked on its track", [&] { PointerGestures::clickAt (slider, { slider.getWidth() / 4, slider.getHeight() / 2 }); } },
            { "tabbed into", [&] { slider.grabKeyboardFocus(); } },
        };

        for (const auto& k : cases)
        {
            SCOPED_TRACE (k.name);
            // Focus is cleared first so that the earlier case, or focusAvailable, cannot satisfy
            // the focus assertion on its own.
            juce::Component::unfocusAllComponents();
            bringIntoView (slider);
            k.enter();
            pump();
            ASSERT_TRUE (slider.hasKeyboardFocus (true));

            const int top = viewTop();
            const double value = slider.getValue();
            PointerGestures::wheelAt (valueBox, PointerGestures::centreOf (valueBox), 0.25f);
            pump();

            // A positive wheel delta raises the value.
            EXPECT_GT (slider.getValue(), value);
            EXPECT_EQ (viewTop(), top) << "a focused slider keeps the wheel";
            EXPECT_DOUBLE_EQ (state->session.getPreset().exportSettings.headroom.targetDb, slider.getValue())
                << "the change is written to the preset";
        }
    }

    // A press outside every control ends typing in a field: the name is committed and the
    // naming preview shows it. The preview takes the pointer for its tooltips and still lets
    // the press through.
    TEST_F (ExportWheelTest, APressOnTheBodyOrOnTheNamingPreviewCommitsATypedName)
    {
        if (! focusAvailable())
            GTEST_SKIP() << "the display gives no keyboard focus";

        auto& c = body();
        auto& field = c.fullMixNameEditor;
        // The press on the preview only proves something if the preview takes the pointer, which
        // this assertion ties to cutsLinesInTheMiddle.
        ASSERT_TRUE (c.previewText.cutsLinesInTheMiddle()) << "the preview takes no pointer, so the case is not made";

        // A point of the body that no control covers, near the preview.
        const auto barePointNear = [&] (const juce::Component& near)
        {
            // The search area is the preview's bounds grown by 40 px on each side. It is scanned
            // in 2 px steps, row by row, and returns the first point inside the body whose topmost
            // component is the body itself, or (-1, -1) when there is none.
            const auto area = c.getLocalArea (&near, near.getLocalBounds()).expanded (40);

            for (int y = area.getY(); y < area.getBottom(); y += 2)
                for (int x = area.getX(); x < area.getRight(); x += 2)
                    if (c.getLocalBounds().contains (x, y) && c.getComponentAt (x, y) == &c)
                        return juce::Point<int> (x, y);

            return juce::Point<int> (-1, -1);
        };

        struct Case
        {
            const char* name;
            juce::Component* pressed;
            juce::Point<int> at;
            const char* typed;
        };

        const auto bare = barePointNear (c.previewText);
        ASSERT_GE (bare.x, 0) << "no bare point on the body";

        const Case cases[] = {
            { "the naming preview", &c.previewText, PointerGestures::centreOf (c.previewText), "MasterPrint" },
            { "the body beside it", &c, bare, "FinalBounce" },
        };

        for (const auto& k : cases)
        {
            SCOPED_TRACE (k.name);
            bringIntoView (field);
            field.grabKeyboardFocus();
            ASSERT_TRUE (field.hasKeyboardFocus (false));
            // Everything in the field is replaced by the case's name, so each case starts from a
            // known text.
            field.selectAll();
            field.insertTextAtCaret (k.typed);
            pump();
            // Typing alone must leave the preset's name unchanged. Otherwise the press would prove
            // nothing.
            ASSERT_NE (state->session.getPreset().exportSettings.fullMixName, k.typed) << "typing alone committed the name";

            // Scrolling may move the preview, so the point's owner is checked again before the
            // click.
            bringIntoView (c.previewText);
            ASSERT_EQ (c.getComponentAt (c.getLocalPoint (k.pressed, k.at)), k.pressed) << "something else lies under the press";
            PointerGestures::clickAt (*k.pressed, k.at);
            pump();

            EXPECT_FALSE (field.hasKeyboardFocus (false)) << "the field kept the keyboard";
            EXPECT_EQ (state->session.getPreset().exportSettings.fullMixName, k.typed);
            // The preview may update late, so it is awaited for up to 10000. The failure message
            // prints the preview's text.
            EXPECT_TRUE (pumpUntil ([&] { return c.previewText.text.contains (k.typed); }, 10000)) << c.previewText.text;
        }
    }
}
