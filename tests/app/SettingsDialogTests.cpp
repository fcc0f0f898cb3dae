/*
 * Tests the settings dialog. It is built on its own to check which size it offers and how it lays
 * out the palette rows in two columns. It is then opened from the main component, where choosing a
 * size, switching between Default and Custom colours, editing the accent through a colour call-out
 * and resetting are each checked against the live palette and the settings file. Stored settings
 * are also checked to apply at start-up. Helpers find the open dialog and colour selector among
 * desktop components, and the fixture clears modal windows and scale so nothing carries into the
 * next test.
 */
#include "app/MainTestSupport.h"

#include "app/SettingsDialog.h"
#include "ui/PaletteText.h"
#include "ui/UiScale.h"

namespace korvid::ui
{
namespace
{
    using maintest::MainComponentTest;
    using maintest::pump;

    TEST (SettingsDialogTests, OffersTheNearestSizeAndLaysTheRowsOutInTwoColumns)
    {
        struct Case { int percent, expected; };
        // The expectations imply the sizes 80 to 120 in steps of 10. Percentages midway between
        // two sizes (85, 95, 105) take the smaller one, out-of-range ones (50, 130) clamp to the
        // nearest end, and 116 goes to 120.
        const Case cases[] = { { 85, 80 }, { 95, 90 }, { 105, 100 }, { 130, 120 }, { 100, 100 }, { 50, 80 }, { 116, 120 } };

        for (const auto& c : cases)
        {
            SettingsDialog dialog (c.percent, false, {});
            EXPECT_EQ (dialog.scaleBox.getSelectedId(), c.expected) << c.percent;
            EXPECT_EQ (dialog.scaleBox.getText(), juce::String (c.expected) + "%");
        }

        SettingsDialog dialog (100, false, {});
        ASSERT_EQ (dialog.getWidth(), 860);
        ASSERT_EQ (dialog.getHeight(), 450);
        ASSERT_EQ (dialog.rows.size(), (size_t) paletteRoleCount);

        // The margin is 12, so the box starts at 12 + 130 = 142.
        EXPECT_EQ (dialog.scaleLabel.getBounds(), juce::Rectangle<int> (12, 12, 130, 30));
        EXPECT_EQ (dialog.scaleBox.getBounds(), juce::Rectangle<int> (142, 12, 140, 30));
        // The top is 12 + 30 + 12 = 54, and the height 342 runs to 12 above the reset button at
        // 408.
        EXPECT_EQ (dialog.viewport.getBounds(), juce::Rectangle<int> (12, 54, 836, 342));
        // 408 = 450 − 12 − 30, a 30-high button 12 from the bottom.
        EXPECT_EQ (dialog.resetButton.getBounds(), juce::Rectangle<int> (12, 408, 200, 30));
        // 11 rows of 30 give 330, the height of the taller, first column.
        EXPECT_EQ (dialog.rowHolder.getHeight(), 330);

        const int holderWidth = dialog.rowHolder.getWidth();
        EXPECT_EQ (holderWidth, 836 - dialog.viewport.getScrollBarThickness());
        // The columns are separated by a 24-wide gap; with a holder 826 wide, for instance, each
        // column is (826 − 24) / 2 = 401.
        const int columnWidth = (holderWidth - 24) / 2;
        // Row 10 is the last of the first column, at 10 × 30 = 300.
        EXPECT_EQ (dialog.rows[10]->getBounds(), juce::Rectangle<int> (0, 300, columnWidth, 30));
        // Row 11 starts the second column at the top.
        EXPECT_EQ (dialog.rows[11]->getBounds(), juce::Rectangle<int> (columnWidth + 24, 0, columnWidth, 30));
        // Row 20 is nine rows into the second column: 9 × 30 = 270.
        EXPECT_EQ (dialog.rows[20]->getBounds(), juce::Rectangle<int> (columnWidth + 24, 270, columnWidth, 30));

        // In Default mode the rows cannot be used and the reset does nothing.
        EXPECT_FALSE (dialog.viewport.isEnabled());
        // Disabled rows are shown dimmed, at 0.4 alpha.
        EXPECT_FLOAT_EQ (dialog.viewport.getAlpha(), 0.4f);
        EXPECT_FALSE (dialog.resetButton.isEnabled());
    }

    /** The settings dialog the main component opened, found on the desktop. */
    SettingsDialog* findOpenSettingsDialog (juce::DialogWindow*& window)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            if (auto* dialogWindow = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            {
                // The window is matched by exact title; `window` is set only when it matches, and
                // null comes back if its content is not a SettingsDialog.
                if (dialogWindow->getName() == "Velvane settings")
                {
                    window = dialogWindow;
                    return dynamic_cast<SettingsDialog*> (dialogWindow->getContentComponent());
                }
            }
        }

        return nullptr;
    }

    /** The colour selector of the call-out box open inside one of the windows. */
    juce::ColourSelector* findOpenColourSelector()
    {
        auto& desktop = juce::Desktop::getInstance();

        // Only two levels are searched: direct children of each desktop component, then direct
        // children of a call-out box.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            for (auto* inWindow : desktop.getComponent (i)->getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (inWindow))
                    for (auto* child : box->getChildren())
                        if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                            return selector;

        return nullptr;
    }

    class SettingsDialogFromMain : public MainComponentTest
    {
    protected:
        void TearDown() override
        {
            // Any dialog still open is cancelled and the pump lets its closing run before the
            // scale is reset to 100, so the global scale factor starts at 1.0 in the next test.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump();
            applyUiScale (100);
            MainComponentTest::TearDown();
        }

        // The fixture holds the default palette for its lifetime.
        testsupport::ScopedPalette palette { defaultPalette() };
    };

    TEST_F (SettingsDialogFromMain, SizeAndColoursAreAppliedAndSavedAtOnce)
    {
        writeSettings ({ { "uiScalePercent", "95" } });
        auto& main = build();

        main.showSettingsDialog();
        pump();
        juce::DialogWindow* window = nullptr;
        auto* dialog = findOpenSettingsDialog (window);
        ASSERT_NE (dialog, nullptr);
        // The stored 95 is shown as 90 under the nearest-size rule.
        EXPECT_EQ (dialog->scaleBox.getSelectedId(), 90);
        EXPECT_EQ (dialog->colourModeBox.getText(), "Default");

        // Choosing a size stores and applies it at once.
        dialog->scaleBox.setSelectedId (110, juce::sendNotificationSync);
        EXPECT_EQ (settingsOnDisk()->getIntValue ("uiScalePercent"), 110);
        // 110% becomes a global scale factor of 1.1.
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.1f);

        // Custom with nothing stored applies the default palette and opens the rows.
        dialog->colourModeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_TRUE (settingsOnDisk()->getBoolValue ("useCustomPalette"));
        EXPECT_TRUE (dialog->viewport.isEnabled());
        EXPECT_FLOAT_EQ (dialog->viewport.getAlpha(), 1.0f);
        EXPECT_TRUE (dialog->resetButton.isEnabled());
        EXPECT_EQ (getCurrentPalette().accent, defaultPalette().accent);

        // The window's focus arrives from the display later; a call-out box opened before it
        // would take that arrival for a click elsewhere and close.
        for (int attempt = 0; attempt < 40 && ! (window->getPeer() != nullptr && window->getPeer()->isFocused()); ++attempt)
            pump (50);

        pump (100);

        // Editing the accent row recolours at once and saves the palette.
        auto* accentRow = dialog->rows[10].get();
        // Row 10 is the accent row.
        ASSERT_EQ (juce::String (accentRow->entry.key), "accent");
        // The mouse-up is delivered directly, at a point inside the row, to open the colour
        // call-out.
        accentRow->mouseUp (testsupport::mouseEventAt (*accentRow, 5, 5));

        // The call-out box opens asynchronously; a busy machine can take a while.
        juce::ColourSelector* selector = nullptr;

        // Up to 250 × 20 ms, about 5 s, plus whatever time the pumps take.
        for (int attempt = 0; attempt < 250 && selector == nullptr; ++attempt)
        {
            pump (20);
            selector = findOpenColourSelector();
        }

        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getCurrentColour(), defaultPalette().accent);
        selector->setCurrentColour (juce::Colour (0xff123456));
        pump();
        EXPECT_EQ (getCurrentPalette().accent, juce::Colour (0xff123456));
        // The saved palette text records the accent as "accent:" followed by its hex value.
        EXPECT_TRUE (settingsOnDisk()->getValue ("customPalette").contains ("accent:ff123456"));

        // Default again: the default palette, with the custom text kept for next time.
        dialog->colourModeBox.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (getCurrentPalette().accent, defaultPalette().accent);
        EXPECT_FALSE (settingsOnDisk()->getBoolValue ("useCustomPalette"));
        // Turning Custom off clears only the flag; the custom text stays for the next switch back.
        EXPECT_TRUE (settingsOnDisk()->getValue ("customPalette").contains ("accent:ff123456"));

        // Back to Custom brings the stored colours; the reset stores the default text.
        dialog->colourModeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (getCurrentPalette().accent, juce::Colour (0xff123456));
        dialog->resetButton.triggerClick();
        pump();
        EXPECT_EQ (getCurrentPalette().accent, defaultPalette().accent);
        // The reset writes the default palette's full text, not just an empty custom setting.
        EXPECT_EQ (settingsOnDisk()->getValue ("customPalette"), paletteToText (defaultPalette()));

        // Escape closes the window; what was applied stays.
        EXPECT_TRUE (static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        pump();
        EXPECT_EQ (findOpenSettingsDialog (window), nullptr);
        // Closing the dialog does not undo the size chosen while it was open.
        EXPECT_EQ (settingsOnDisk()->getIntValue ("uiScalePercent"), 110);
    }

    TEST_F (SettingsDialogFromMain, TheStoredCustomPaletteAndSizeApplyAtStartUp)
    {
        // The unknown token is ignored and unlisted roles keep their defaults; 200% lies above the
        // largest size, 120%, so the scale comes out at 1.2.
        writeSettings ({ { "useCustomPalette", "1" }, { "customPalette", "accent:ff102030 bogus" }, { "uiScalePercent", "200" } });
        build();
        EXPECT_EQ (getCurrentPalette().accent, juce::Colour (0xff102030));
        EXPECT_EQ (getCurrentPalette().outline, defaultPalette().outline);
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.2f);
    }
}
}
