/*
 * Checks the app's look and feel and its layout helpers against the current palette. ScopedPalette
 * switches the palette for the length of a scope and switches back at its end, and colours::
 * values read through it follow whichever palette is current. Drawing is checked by painting into
 * images or taking snapshots and reading single pixels. Other tests cover label tones, colour ids,
 * slider layout, the parent given to popup menus, component group helpers, the shared fonts and
 * the UI scale.
 */
#include "support/MessageLoop.h"
#include "ui/LookAndFeel.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace korvid::ui
{
namespace
{
    using testsupport::coloursNear;
    using testsupport::ScopedPalette;

    juce::Colour labelColour (const juce::Label& label)
    {
        return label.findColour (juce::Label::textColourId);
    }

    TEST (LabelToneTests, ToneIsStoredAsGivenAndColoursFromTheCurrentPalette)
    {
        // With the distinct palette, each role can be told apart by its colour.
        const ScopedPalette scoped (testsupport::distinctPalette());

        // Tones 0 to 3 give primary text, secondary text, disabled text and warning. Any other
        // value, such as 7 or −1, falls back to primary text, yet the property still keeps the
        // number exactly as given.
        const std::pair<int, juce::Colour> tones[] = {
            { 0, colours::textPrimary }, { 1, colours::textSecondary }, { 2, colours::textDisabled },
            { 3, colours::warning }, { 7, colours::textPrimary }, { -1, colours::textPrimary } };

        for (const auto& [tone, colour] : tones)
        {
            juce::Label label;
            setLabelTone (label, tone);
            EXPECT_EQ (static_cast<int> (label.getProperties()[labelToneProperty]), tone);
            EXPECT_EQ (labelColour (label), colour) << "tone " << tone;
        }
    }

    TEST (LabelToneTests, TonedLabelsFollowAPaletteSwitchAndOthersKeepTheirColour)
    {
        // The window is put on the desktop, and the warning label is nested one level down, inside
        // group.
        juce::Component window, group;
        juce::Label toned, nestedWarning, direct;
        window.setSize (200, 100);
        window.addAndMakeVisible (toned);
        window.addAndMakeVisible (group);
        group.addAndMakeVisible (nestedWarning);
        group.addAndMakeVisible (direct);
        window.addToDesktop (0);

        setLabelTone (toned, 1);
        setLabelTone (nestedWarning, 3);
        // direct gets its colour set by hand, with no tone.
        direct.setColour (juce::Label::textColourId, colours::textSecondary);
        // This captures the default palette's secondary text colour before the switch.
        const auto before = colours::textSecondary;

        auto custom = defaultPalette();
        custom.textSecondary = juce::Colour (0xff112233);
        custom.warning = juce::Colour (0xff445566);

        {
            const ScopedPalette scoped (custom);
            EXPECT_EQ (labelColour (toned), custom.textSecondary);
            EXPECT_EQ (labelColour (nestedWarning), custom.warning);
            // The untoned label keeps the colour it was given, whatever the palette.
            EXPECT_EQ (labelColour (direct), before);
        }

        // Switching back recolours them again.
        EXPECT_EQ (labelColour (toned), defaultPalette().textSecondary);
        EXPECT_EQ (labelColour (nestedWarning), defaultPalette().warning);
        // Takes the window off the desktop before the components go out of scope.
        window.removeFromDesktop();
    }

    TEST (AppLookAndFeelTests, ColourIdsTakeTheirRolesAfterTheScheme)
    {
        auto custom = testsupport::distinctPalette();
        // Gives controlHover its own value for the table header check below.
        custom.controlHover = juce::Colour (0xff224466);
        const ScopedPalette scoped (custom);
        AppLookAndFeel lookAndFeel;

        // Some ids use a role with alpha applied: the on-button takes accent at 0.35, and the
        // selected tree item takes accent at 0.25. The label background is fully transparent.
        const std::pair<int, juce::Colour> ids[] = {
            { juce::ResizableWindow::backgroundColourId, custom.windowBackground },
            { juce::Label::backgroundColourId, juce::Colour (0x00000000) },
            { juce::TextButton::buttonColourId, custom.controlBackground },
            { juce::TextButton::buttonOnColourId, custom.accent.withAlpha (0.35f) },
            { juce::ToggleButton::tickDisabledColourId, custom.outline },
            { juce::ComboBox::arrowColourId, custom.textSecondary },
            { juce::PopupMenu::backgroundColourId, custom.raisedBackground },
            { juce::TextEditor::focusedOutlineColourId, custom.accent },
            { juce::ListBox::backgroundColourId, custom.panelBackground },
            { juce::ListBox::outlineColourId, custom.subtleOutline },
            { juce::TableHeaderComponent::highlightColourId, custom.controlHover },
            { juce::TreeView::selectedItemBackgroundColourId, custom.accent.withAlpha (0.25f) },
            { juce::ScrollBar::thumbColourId, custom.outline },
            { juce::ProgressBar::foregroundColourId, custom.accent },
            { juce::TooltipWindow::backgroundColourId, custom.raisedBackground },
            { juce::AlertWindow::backgroundColourId, custom.panelBackground },
            { juce::Slider::trackColourId, custom.outline },
            { juce::Slider::textBoxOutlineColourId, custom.outline },
        };

        for (const auto& [id, colour] : ids)
            EXPECT_EQ (lookAndFeel.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);

        // The scheme's highlightedFill must also be the window background.
        EXPECT_EQ (lookAndFeel.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::highlightedFill),
                   custom.windowBackground);
    }

    TEST (AppLookAndFeelTests, ProgressBarFillsUpToTheClampedProgress)
    {
        const ScopedPalette scoped (testsupport::distinctPalette());
        AppLookAndFeel lookAndFeel;
        // The bar holds a reference to value, but each case passes its progress straight to
        // drawProgressBar, so value itself stays 0.
        double value = 0.0;
        juce::ProgressBar bar (value);
        bar.setLookAndFeel (&lookAndFeel);
        const auto track = bar.findColour (juce::ProgressBar::backgroundColourId);
        const auto fill = bar.findColour (juce::ProgressBar::foregroundColourId);

        struct Case { double progress; juce::String text; bool leftFilled, rightFilled, hasText; };
        // Progress above 1 fills the whole track, and progress at or below 0 fills none of it. At
        // 0.5, the pixel at x=10 of the 200-pixel bar is filled and the one at x=190 is not.
        const Case cases[] = {
            { 1.7, "", true, true, false },
            { 0.5, "", true, false, false },
            { 0.0, "", false, false, false },
            { -1.0, "", false, false, false },
            { 0.5, "Rendering", true, false, true },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.progress);
            // Each case paints into a fresh transparent 200 by 20 image.
            juce::Image image (juce::Image::ARGB, 200, 20, true);
            juce::Graphics g (image);
            lookAndFeel.drawProgressBar (g, bar, 200, 20, c.progress, c.text);

            EXPECT_EQ (image.getPixelAt (10, 2), c.leftFilled ? fill : track);
            EXPECT_EQ (image.getPixelAt (190, 2), c.rightFilled ? fill : track);

            // Text counts as present if any pixel lies within 40 of the primary text colour. An
            // empty text must draw none.
            bool sawText = false;
            for (int x = 0; x < 200; ++x)
                for (int y = 0; y < 20; ++y)
                    sawText = sawText || coloursNear (image.getPixelAt (x, y), colours::textPrimary, 40);

            EXPECT_EQ (sawText, c.hasText);
        }

        // Detaches the look and feel, so the bar no longer points at it when it goes.
        bar.setLookAndFeel (nullptr);
    }

    TEST (AppLookAndFeelTests, FocusedButtonGetsTheThickAccentBorder)
    {
        const ScopedPalette scoped (testsupport::distinctPalette());
        AppLookAndFeel lookAndFeel;
        juce::Component window;
        juce::TextButton focused ("A"), plain ("B");
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 200, 60);
        focused.setBounds (10, 10, 80, 30);
        plain.setBounds (100, 10, 80, 30);
        window.addAndMakeVisible (focused);
        window.addAndMakeVisible (plain);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        focused.setWantsKeyboardFocus (true);

        // A window manager gives the window the display's focus only once it has mapped it.
        if (! test::pumpMessagesUntil ([&] { focused.grabKeyboardFocus(); return focused.hasKeyboardFocus (false); }, 1000))
        {
            window.removeFromDesktop();
            window.setLookAndFeel (nullptr);
            GTEST_SKIP() << "the display gives no keyboard focus";
        }

        // This is the button's fill colour, used to tell column 1 apart from the border.
        const auto fill = colours::controlBackground;

        for (auto* button : { &focused, &plain })
        {
            const bool hasFocus = button == &focused;
            SCOPED_TRACE (hasFocus ? "focused" : "not focused");
            // Snapshots each button by itself and samples the middle row.
            const auto image = button->createComponentSnapshot (button->getLocalBounds());
            const auto y = image.getHeight() / 2;
            // Column 0 shows the border: accent when the button has focus, outline when it does
            // not.
            EXPECT_TRUE (coloursNear (image.getPixelAt (0, y), hasFocus ? colours::accent : colours::outline));
            // 1.6 px from x = 0.5 reaches into the second column; 1.0 px does not.
            EXPECT_EQ (coloursNear (image.getPixelAt (1, y), fill), ! hasFocus);
        }

        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    TEST (AppLookAndFeelTests, OnlyIncDecSlidersMoveRight)
    {
        AppLookAndFeel lookAndFeel;
        juce::LookAndFeel_V4 base;

        for (const auto style : { juce::Slider::IncDecButtons, juce::Slider::LinearHorizontal })
        {
            juce::Slider slider (style, juce::Slider::TextBoxLeft);
            slider.setBounds (0, 0, 160, 24);
            // The stock LookAndFeel_V4 layout is the reference. IncDec sliders lose 3 pixels on
            // the left, moving them right, and every other style must match it exactly.
            const auto expected = base.getSliderLayout (slider).sliderBounds;
            const auto actual = lookAndFeel.getSliderLayout (slider).sliderBounds;

            if (style == juce::Slider::IncDecButtons)
                EXPECT_EQ (actual, expected.withTrimmedLeft (3));
            else
                EXPECT_EQ (actual, expected);
        }
    }

    // A menu opens inside the window it was opened from, where no place and size the window
    // is told can close it: one that names a parent keeps it, a box's list or a button's menu
    // goes into the window of its box or button, one placed on the screen alone stays there.
    TEST (AppLookAndFeelTests, MenusOpenInsideTheWindowTheyWereOpenedFrom)
    {
        AppLookAndFeel lookAndFeel;
        juce::Component window, panel, other;
        juce::ComboBox box;
        window.addChildComponent (panel);
        panel.addChildComponent (box);
        const juce::PopupMenu::Options placed = juce::PopupMenu::Options().withTargetScreenArea ({ 150, 120, 100, 20 });
        // The combo box's own Label child is what gets passed when its popup options are asked
        // for.
        juce::Label* boxText = nullptr;

        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                boxText = label;

        ASSERT_NE (boxText, nullptr);

        const struct
        {
            const char* what;
            juce::PopupMenu::Options options;
            juce::Component* parent;
        } cases[] = {
            { "a parent of its own", placed.withParentComponent (&other), &other },
            { "a box's list", lookAndFeel.getOptionsForComboBoxPopupMenu (box, *boxText),
              &window },
            { "a button's menu", placed.withTargetComponent (&panel), &window },
            { "a place on the screen", placed, nullptr },
        };

        for (const auto& c : cases)
            EXPECT_EQ (lookAndFeel.getParentComponentForMenuOptions (c.options), c.parent) << c.what;
    }

    TEST (LayoutHelperTests, PanelFillsAndOutlinesButDrawsNothingWithoutArea)
    {
        const ScopedPalette scoped (testsupport::distinctPalette());

        // With zero width or zero height, nothing is drawn, so the pixels stay transparent.
        for (const auto& area : { juce::Rectangle<int> (10, 10, 0, 30), juce::Rectangle<int> (10, 10, 30, 0) })
        {
            juce::Image image (juce::Image::ARGB, 50, 50, true);
            juce::Graphics g (image);
            drawPanel (g, area);
            EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (11, 20).getAlpha(), 0);
        }

        juce::Image image (juce::Image::ARGB, 50, 50, true);
        juce::Graphics g (image);
        // For a 40 by 40 panel at (5, 5), the fill shows at its centre and the subtle outline on
        // its top edge at y=5. Nothing is drawn at x=2, outside it.
        drawPanel (g, { 5, 5, 40, 40 });
        EXPECT_EQ (image.getPixelAt (25, 25), colours::panelBackground);
        EXPECT_TRUE (coloursNear (image.getPixelAt (25, 5), colours::subtleOutline));
        EXPECT_EQ (image.getPixelAt (2, 25).getAlpha(), 0);
    }

    TEST (LayoutHelperTests, GroupHelpersSkipNullAndSetVisibility)
    {
        juce::Component parent, a, b;
        // addAllAndMakeVisible adds and shows, while addAllChildren adds without showing. Both
        // skip nullptr, which leaves two children.
        addAllAndMakeVisible (parent, { &a, nullptr });
        addAllChildren (parent, { nullptr, &b });
        EXPECT_EQ (parent.getNumChildComponents(), 2);
        EXPECT_EQ (parent.getChildComponent (0), &a);
        EXPECT_TRUE (a.isVisible());
        EXPECT_FALSE (b.isVisible());

        // Both helpers skip nullptr too. b is not in the setAllEnabled list, so it stays enabled.
        setAllBounds ({ &a, nullptr, &b }, { 1, 2, 3, 4 });
        setAllEnabled ({ &a, nullptr }, false);
        EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_FALSE (a.isEnabled());
        EXPECT_TRUE (b.isEnabled());
    }

    TEST (FontTests, SharedFontsUseTheNamedFaces)
    {
        // Each case names a shared font with its expected height, boldness and typeface name.
        struct Case { const char* name; juce::Font font; float height; bool bold; const char* face; };
        const Case cases[] = {
            { "body", bodyFont(), 14.5f, false, sansTypefaceName },
            { "strong", strongFont(), 14.5f, true, sansTypefaceName },
            { "caption", captionFont(), 12.5f, false, sansTypefaceName },
            { "heading", headingFont(), 16.0f, true, sansTypefaceName },
            { "title", titleFont(), 24.0f, true, sansTypefaceName },
            { "small", smallFont(), 13.0f, false, sansTypefaceName },
            { "tiny", tinyFont(), 12.0f, false, sansTypefaceName },
            { "step title", stepTitleFont(), 17.0f, true, sansTypefaceName },
            { "step number", stepNumberFont(), 13.5f, false, sansTypefaceName },
            { "mono", monoFont(), 13.5f, false, monoTypefaceName },
            { "small mono", smallMonoFont(), 12.0f, false, monoTypefaceName },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
            EXPECT_EQ (c.font.isBold(), c.bold);
            EXPECT_EQ (c.font.getTypefaceName(), juce::String (c.face));
            // A face the system does not have draws nothing at all.
            EXPECT_GT (c.font.getStringWidthFloat ("Velvane"), 0.0f);
        }

        // The monospaced faces really are: "i" and "W" take the same width.
        EXPECT_FLOAT_EQ (monoFont().getStringWidthFloat ("iiii"), monoFont().getStringWidthFloat ("WWWW"));
    }

    TEST (UiScaleTests, ScaleIsClampedAndOversizedWindowsShrinkToTheirDisplay)
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

        if (display == nullptr)
            GTEST_SKIP() << "no display";

        // A percentage becomes a factor clamped to 0.8 to 1.2. So 50 gives 0.8, 200 gives 1.2, 110
        // gives 1.1 and 100 gives 1.0.
        const std::pair<int, float> scales[] = { { 50, 0.8f }, { 200, 1.2f }, { 110, 1.1f }, { 100, 1.0f } };

        for (const auto& [percent, factor] : scales)
        {
            applyUiScale (percent);
            EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), factor) << percent;
        }

        juce::Component big, small;
        big.setBounds (0, 0, 20000, 30);
        small.setBounds (0, 0, 120, 80);
        big.addToDesktop (0);
        small.addToDesktop (0);

        // After the scale is applied, the 20000-pixel-wide window shrinks to the width of its
        // display's user area. Its 30-pixel height and the small 120 by 80 window stay as they
        // were.
        applyUiScale (100);
        const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (big.getScreenBounds())->userArea;
        EXPECT_EQ (big.getWidth(), area.getWidth());
        EXPECT_EQ (big.getHeight(), 30) << "a side that fits is kept";
        EXPECT_EQ (small.getBounds().getWidth(), 120);
        EXPECT_EQ (small.getBounds().getHeight(), 80);

        // Takes both windows off the desktop before they go out of scope.
        big.removeFromDesktop();
        small.removeFromDesktop();
    }
}
}
