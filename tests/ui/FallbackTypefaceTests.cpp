#include "ui/LookAndFeel.h"
#include "ui/TextFit.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

// Names in the scripts composers name cues in, drawn through the application's look and
// feel: each character as itself (never the box a typeface draws for a character it lacks),
// with the width it is measured at.
namespace korvid::ui
{
namespace
{
    using testsupport::ScopedAppLookAndFeel;

    /** A cue name, and the same name with one character of its script replaced. */
    struct ScriptName
    {
        const char* script;
        const char* name;
        const char* variant;
    };

    const ScriptName scriptNames[] = {
        { "Japanese", "1M03 夜明け", "1M03 昼明け" },
        { "Chinese", "第三乐章 黎明", "第四乐章 黎明" },
        { "Korean", "한밤의 추격", "한낮의 추격" },
        { "Devanagari", "सुबह का राग", "सुबह का भाग" },
        { "Cyrillic", "Рассвет", "Расцвет" },
        { "Greek", "Αυγή", "Αυλή" },
        { "Hebrew", "שחר", "שער" },
        { "Arabic", "فجر", "فخر" },
        { "emoji", "1M02 Chase 🔥", "1M02 Chase 🌊" },
    };

    juce::String utf8 (const char* text)   { return juce::String::fromUTF8 (text); }

    /** The fonts names are shown in: labels and cells, headings, the monospaced text blocks. */
    std::vector<std::pair<const char*, juce::Font>> nameFonts()
    {
        return { { "body", bodyFont() }, { "strong", strongFont() }, { "tiny", tinyFont() },
                 { "mono", smallMonoFont() } };
    }

    /** The text drawn white on transparent, its baseline a line below the top, in an image as
        wide as `width` (or the text's measured width and room around it). */
    juce::Image drawnText (const juce::String& text, const juce::Font& font, int width = 0)
    {
        const int room = (int) std::ceil (font.getHeight());

        if (width <= 0)
            width = (int) std::ceil (font.getStringWidthFloat (text)) + 2 * room;

        juce::Image image (juce::Image::ARGB, width, 3 * room, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawSingleLineText (text, room, 2 * room);
        return image;
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    /** The columns from the first to the last that hold any ink; {-1, -1} for none. */
    juce::Range<int> inkColumns (const juce::Image& image)
    {
        int first = -1, last = -1;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    if (first < 0)
                        first = x;

                    last = x;
                    break;
                }

        return { first, last };
    }

    juce::Image snapshotOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    /** A character no installed typeface has: the look's typeface draws its box for it. */
    const juce::String missingCharacter = juce::String::charToString ((juce::juce_wchar) 0x10fffd);

    TEST (FallbackTypefaceTests, EveryCharacterOfANameInAnyScriptIsDrawnAsItselfInEveryFont)
    {
        const ScopedAppLookAndFeel look;
        std::set<juce::juce_wchar> characters;

        for (const auto& entry : scriptNames)
            for (const auto& text : { utf8 (entry.name), utf8 (entry.variant) })
                for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
                    if (*t > 0x7f)
                        characters.insert (*t);

        for (const auto& [fontName, font] : nameFonts())
        {
            const int width = (int) std::ceil (font.getHeight()) * 5;
            const auto box = drawnText (missingCharacter, font, width);
            std::vector<std::pair<juce::juce_wchar, juce::Image>> glyphs;

            for (const auto c : characters)
            {
                const auto text = juce::String::charToString (c);
                auto image = drawnText (text, font, width);
                EXPECT_GE (inkColumns (image).getStart(), 0) << fontName << ": U+" << juce::String::toHexString ((int) c);
                EXPECT_FALSE (sameImage (image, box))
                    << fontName << ": U+" << juce::String::toHexString ((int) c) << " is drawn as the missing-character box";

                for (const auto& [other, otherImage] : glyphs)
                    EXPECT_FALSE (sameImage (image, otherImage))
                        << fontName << ": U+" << juce::String::toHexString ((int) c) << " is drawn as U+"
                        << juce::String::toHexString ((int) other);

                glyphs.emplace_back (c, std::move (image));
            }
        }
    }

    int inkOf (const juce::Image& image)
    {
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getAlpha();

        return ink;
    }

    TEST (FallbackTypefaceTests, ACharacterFromAnotherTypefaceHasTheSizeAndWeightOfItsNeighbours)
    {
        const ScopedAppLookAndFeel look;
        const auto ideograph = utf8 ("夜");

        // An ideograph is one em wide, as the em dash of the look's (proportional) typeface is.
        for (const auto& font : { bodyFont(), captionFont(), tinyFont() })
            EXPECT_NEAR (font.getStringWidthFloat (ideograph), font.getStringWidthFloat (utf8 ("—")), 0.05f)
                << font.getHeight();

        // A typeface without a bold of its own is thickened for bold text.
        const auto plain = bodyFont();
        const auto bold = strongFont();
        ASSERT_EQ (plain.getHeight(), bold.getHeight());
        EXPECT_GT (inkOf (drawnText (ideograph, bold, 60)), inkOf (drawnText (ideograph, plain, 60)) * 11 / 10);
    }

    TEST (FallbackTypefaceTests, TheWidthMeasuredIsTheWidthDrawnAndCut)
    {
        const ScopedAppLookAndFeel look;

        for (const auto& [fontName, font] : nameFonts())
        {
            for (const auto& entry : scriptNames)
            {
                const auto name = utf8 (entry.name);
                const auto context = juce::String (fontName) + ", " + entry.script;
                const auto width = font.getStringWidthFloat (name);

                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                font.getGlyphPositions (name, glyphs, offsets);
                ASSERT_EQ (glyphs.size(), name.length()) << context << ": one glyph per character";
                EXPECT_NEAR (offsets.getLast(), width, 0.01f) << context;

                juce::GlyphArrangement line;
                line.addLineOfText (font, name, 0.0f, 0.0f);
                EXPECT_NEAR (line.getBoundingBox (0, -1, true).getRight(), width, 0.01f) << context;

                // Laid out in its measured width it is whole; a little less and it is cut.
                EXPECT_TRUE (fitsWhole (name, font, std::ceil (width), 1)) << context;
                EXPECT_FALSE (fitsWhole (name, font, width - 2.0f, 1)) << context;
                EXPECT_EQ (elideEnd (name, font, std::ceil (width)), name) << context;

                // The ink stays inside the measured width, and the last glyph draws in its own
                // place at the end of it.
                const auto image = drawnText (name, font);
                const int room = (int) std::ceil (font.getHeight());
                const auto ink = inkColumns (image);
                EXPECT_LE ((float) ink.getEnd(), (float) room + width + 1.0f) << context;
                EXPECT_GE ((float) ink.getEnd(), (float) room + offsets[offsets.size() - 2] - 1.0f) << context;
            }
        }
    }

    TEST (FallbackTypefaceTests, TextTheLooksTypefaceHasKeepsItsGlyphsWidthsAndKerning)
    {
        const ScopedAppLookAndFeel look;
        // The monospaced face has no Hebrew letters: they come from another face there.
        const std::pair<const char*, bool> texts[] = {
            { "AVAWAY Tango, Yes. 1M03 v2", true }, { "Émilie à la Fête – Überraschung", true }, { "Рассвет", true },
            { "Αυγή", true }, { "שחר", false }, { "فجر", true }, { "→ ♪ … ™", true } };

        for (const auto& [fontName, font] : nameFonts())
        {
            const auto own = juce::Font::getDefaultTypefaceForFont (font);
            const auto used = font.getTypefacePtr();
            const bool mono = font.getTypefaceName() == monoTypefaceName;

            for (const auto& [text, inMono] : texts)
            {
                if (mono && ! inMono)
                    continue;

                const auto s = utf8 (text);
                juce::Array<int> ownGlyphs, usedGlyphs;
                juce::Array<float> ownOffsets, usedOffsets;
                own->getGlyphPositions (s, ownGlyphs, ownOffsets);
                used->getGlyphPositions (s, usedGlyphs, usedOffsets);
                EXPECT_EQ (usedGlyphs, ownGlyphs) << fontName << ": " << text;
                EXPECT_EQ (usedOffsets, ownOffsets) << fontName << ": " << text;
                EXPECT_EQ (used->getStringWidth (s), own->getStringWidth (s)) << fontName << ": " << text;
            }

            // Next to a character from another typeface, a kerned pair keeps its kerning.
            juce::Array<int> ownGlyphs, mixedGlyphs;
            juce::Array<float> ownOffsets, mixedOffsets;
            own->getGlyphPositions ("AV", ownGlyphs, ownOffsets);
            used->getGlyphPositions (utf8 ("AV🔥"), mixedGlyphs, mixedOffsets);
            ASSERT_EQ (mixedOffsets.size(), 4) << fontName;
            EXPECT_EQ (mixedOffsets[1], ownOffsets[1]) << fontName;
            EXPECT_EQ (mixedOffsets[2], ownOffsets[2]) << fontName;
            EXPECT_GT (mixedOffsets[3], mixedOffsets[2]) << fontName;
        }
    }

    TEST (FallbackTypefaceTests, ACharacterNoTypefaceHasIsTheBoxAsBeforeAndAnInvisibleOneIsNothing)
    {
        const ScopedAppLookAndFeel look;
        const auto font = bodyFont();
        const auto own = juce::Font::getDefaultTypefaceForFont (font);
        const auto text = "1M03 " + missingCharacter;

        EXPECT_EQ (font.getTypefacePtr()->getStringWidth (text), own->getStringWidth (text));
        EXPECT_TRUE (sameImage (drawnText (text, font, 200), drawnText (text, juce::Font (own).withHeight (font.getHeight()), 200)));

        // An ideographic variation selector no typeface has: the character it follows is
        // drawn as it is without it, and nothing else.
        const auto plain = utf8 ("葛飾");
        const auto selected = utf8 ("葛") + juce::String::charToString ((juce::juce_wchar) 0xe0100) + utf8 ("飾");
        EXPECT_EQ (font.getStringWidthFloat (selected), font.getStringWidthFloat (plain));
        EXPECT_TRUE (sameImage (drawnText (selected, font, 200), drawnText (plain, font, 200)));
    }

    /** A table whose cells paint names as the pages' tables do. */
    struct NameTable final : public juce::TableListBoxModel
    {
        juce::StringArray names;

        int getNumRows() override   { return names.size(); }
        void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}

        void paintCell (juce::Graphics& g, int row, int, int width, int height, bool) override
        {
            g.setColour (colours::textPrimary);
            g.setFont (bodyFont());
            g.drawText (names[row], 6, 0, width - 12, height, juce::Justification::centredLeft, true);
        }
    };

    /** What each place that shows a name draws for it. */
    struct NameViews
    {
        explicit NameViews (const juce::String& name)
        {
            label.setFont (bodyFont());
            label.setText (name, juce::dontSendNotification);
            label.setSize (300, 24);

            model.names.add (name);
            table.setModel (&model);
            table.getHeader().addColumn ("Cue", 1, 280);
            table.setSize (300, 80);

            // Typed a character at a time, as the composer types a rename.
            field.setFont (bodyFont());
            field.setSize (300, 28);

            for (auto t = name.getCharPointer(); ! t.isEmpty(); ++t)
                field.insertTextAtCaret (juce::String::charToString (*t));

            field.setCaretVisible (false);

            box.reset (lookAndFeel.createAlertWindow ("Rename the cue", "The cue \"" + name + "\" is renamed.", "OK", {}, {},
                                                      juce::MessageBoxIconType::InfoIcon, 1, nullptr));
        }

        ~NameViews()
        {
            table.setModel (nullptr);
        }

        std::vector<std::pair<const char*, juce::Image>> snapshots()
        {
            return { { "label", snapshotOf (label) }, { "table cell", snapshotOf (table) },
                     { "text field", snapshotOf (field) }, { "message box", snapshotOf (*box) } };
        }

        AppLookAndFeel& lookAndFeel = static_cast<AppLookAndFeel&> (juce::LookAndFeel::getDefaultLookAndFeel());
        juce::Label label;
        NameTable model;
        juce::TableListBox table;
        juce::TextEditor field;
        std::unique_ptr<juce::AlertWindow> box;
    };

    TEST (FallbackTypefaceTests, LabelsTableCellsTextFieldsAndMessageBoxesDrawEachCharacterOfAName)
    {
        const ScopedAppLookAndFeel look;

        for (const auto& entry : scriptNames)
        {
            NameViews name (utf8 (entry.name));
            NameViews variant (utf8 (entry.variant));
            const auto drawn = name.snapshots();
            const auto drawnVariant = variant.snapshots();

            for (size_t i = 0; i < drawn.size(); ++i)
                EXPECT_FALSE (sameImage (drawn[i].second, drawnVariant[i].second))
                    << entry.script << ": the " << drawn[i].first << " draws two names that differ in one character alike";
        }
    }

    TEST (FallbackTypefaceTests, ATextFieldPutsTheCaretWhereTheTypedNameEnds)
    {
        const ScopedAppLookAndFeel look;

        for (const auto& entry : scriptNames)
        {
            const auto name = utf8 (entry.name);
            NameViews views (name);
            views.field.setCaretPosition (0);
            const auto start = views.field.getCaretRectangle().getX();
            views.field.setCaretPosition (name.length());
            const auto end = views.field.getCaretRectangle().getX();

            EXPECT_NEAR ((float) (end - start), bodyFont().getStringWidthFloat (name), 1.0f) << entry.script;
        }
    }
}
}
