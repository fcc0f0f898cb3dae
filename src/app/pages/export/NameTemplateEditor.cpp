/*
 * Lets the user build a file-name template from chips: a palette of tokens, the user's own words
 * and a word adder sits above a sequence holding the template's pieces. The `pieces` vector holds
 * the template; after each change the sequence chips are rebuilt from it, so chip i carries piece
 * index i. Chips start drags with a text description made by dragDescription; the Sequence, as
 * drop target, works out an insertion index and passes the description to handleDrop, which parses
 * it and moves or inserts a piece. Clicks reach the same insert, remove and edit calls directly.
 * Words are typed in one text editor laid over the chip being edited, and `editingPiece` holds
 * that piece's index, or -1 when no edit is open.
 */
#include "app/pages/export/NameTemplateEditor.h"

#include "ui/Dialogs.h"
#include "ui/DraggingHandCursor.h"
#include "ui/FocusReturn.h"
#include "ui/Fonts.h"
#include "ui/LayoutHelpers.h"
#include "ui/Palette.h"
#include "ui/ScopedDialogOwner.h"

#include <cmath>
#include <cstring>

namespace korvid::ui
{
    namespace
    {
        constexpr int paletteCaptionGap = 16;
        constexpr int captionHeight = 22;
        constexpr int captionGap = 10;
        // Insets of the sequence's chips from its box; flow is given `width - sequenceInsetX` as
        // its right edge, so the margin is the same on both sides.
        constexpr int sequenceInsetX = 8;
        constexpr int sequenceInsetY = 6;

        /** Places chips of these widths left to right from (startX, startY); a chip that would
            end beyond `right` starts a new row, unless it is the first of its row. */
        std::vector<juce::Rectangle<int>> flow (const std::vector<int>& widths, int startX, int startY, int right)
        {
            std::vector<juce::Rectangle<int>> places;
            int x = startX, y = startY;

            for (const int width : widths)
            {
                // The `x > startX` test keeps a chip wider than the whole row from leaving an
                // empty row above it. Example: right 100, widths 60 and 60: the first goes at x 0,
                // then x becomes 60 + chipGap, and 60 + chipGap + 60 > 100 sends the second to a
                // new row one rowPitch lower.
                if (x > startX && x + width > right)
                {
                    x = startX;
                    y += NameTemplateEditor::rowPitch;
                }

                places.emplace_back (x, y, width, NameTemplateEditor::chipHeight);
                x += width + NameTemplateEditor::chipGap;
            }

            return places;
        }

        int rowsOf (const std::vector<juce::Rectangle<int>>& places, int startY)
        {
            // An empty list still counts as one row, so an empty sequence keeps room for its box
            // and placeholder text.
            if (places.empty())
                return 1;

            // Rows are counted from the last chip's top. Example: startY 6 with the last chip at 6
            // + 2 * rowPitch gives 3.
            return (places.back().getY() - startY) / NameTemplateEditor::rowPitch + 1;
        }

        // Widths come out in chip order, so the rectangles flow returns line up with the chips by
        // index.
        std::vector<int> widthsOf (const juce::OwnedArray<NameTemplateEditor::Chip>& chips)
        {
            std::vector<int> widths;

            for (auto* chip : chips)
                widths.push_back (NameTemplateEditor::chipWidth (chip->shownText(), chip->isRemovable()));

            return widths;
        }

        /** A word as the template may hold it: no braces, which would make it a token, and no
            separator characters at its ends. */
        juce::String cleanWord (const juce::String& text)
        {
            // Braces go wherever they are, then whitespace is trimmed and separator characters are
            // stripped from both ends one at a time; separators inside the word stay. The result
            // may be empty, which callers treat as no word at all.
            const auto& separators = namingSeparatorChars();
            auto word = text.removeCharacters ("{}").trim();

            while (word.isNotEmpty() && separators.containsChar (word[0]))
                word = word.substring (1);

            while (word.isNotEmpty() && separators.containsChar (word.getLastCharacter()))
                word = word.dropLastCharacters (1);

            return word;
        }
    }

    //==============================================================================
    NameTemplateEditor::NameTemplateEditor()
    {
        // Both parts must exist before addAllAndMakeVisible takes their pointers; the word editor
        // stays hidden until beginWordEdit places it.
        palette = std::make_unique<Palette> (*this);
        sequence = std::make_unique<Sequence> (*this);

        addAllAndMakeVisible (*this, { palette.get(), sequence.get(), &caption, &wordEditor });
        wordEditor.setVisible (false);

        caption.setFont (strongFont());
        wordEditor.setFont (bodyFont());
        wordEditor.setSelectAllWhenFocused (true);
        // Return and focus loss commit, Escape discards; all three end in finishWordEdit, which
        // does nothing once the editor is hidden.
        wordEditor.onReturnKey = [this] { finishWordEdit (true); };
        wordEditor.onFocusLost = [this] { finishWordEdit (true); };
        wordEditor.onEscapeKey = [this] { finishWordEdit (false); };

        palette->rebuild (vocabulary);
    }

    NameTemplateEditor::~NameTemplateEditor() = default;

    juce::String NameTemplateEditor::tokenLabel (const juce::String& token)
    {
        if (token == "{project}")
            return "PubCode";

        const auto bare = token.removeCharacters ("{}");

        if (bare.isEmpty())
            return bare;

        // The first letter is capitalised and each later capital becomes a space plus its
        // lower-case form, so "{takeNumber}" shows as "Take number". A token that is only braces
        // gives an empty label.
        juce::String label = bare.substring (0, 1).toUpperCase();

        for (int i = 1; i < bare.length(); ++i)
        {
            const auto c = bare[i];

            if (c >= 'A' && c <= 'Z')
                label << " " << juce::String::charToString (c).toLowerCase();
            else
                label << juce::String::charToString (c);
        }

        return label;
    }

    juce::String NameTemplateEditor::dragDescription (int kind, int index, bool isToken, const juce::String& text)
    {
        // Fields are prefix, "move" or "add", index, "t" or "x" for token or word, then the text.
        // Only piece chips make "move" drags. The text comes last so it may hold ":"; handleDrop
        // relies on that.
        return juce::String (dragPrefix) + (kind == pieceChip ? "move" : "add") + ":" + juce::String (index) + ":"
             + (isToken ? "t" : "x") + ":" + text;
    }

    int NameTemplateEditor::chipWidth (const juce::String& shownText, bool removable)
    {
        // The text width is rounded up, then 22 px of padding are added, plus 16 px for the cross
        // on removable chips. Example: 40.3 px of text gives 63, or 79 with a cross. flow lays
        // chips out with these same widths, so layout and painting agree.
        return (int) std::ceil (bodyFont().getStringWidthFloat (shownText)) + 22 + (removable ? 16 : 0);
    }

    //==============================================================================
    void NameTemplateEditor::setTemplate (const juce::String& templateText)
    {
        // `met` starts as the current separator and is filled in by the split; the separator
        // changes only when the split reports a different one.
        auto met = separator;
        pieces = splitNamingTemplate (templateText, &met, separator);

        if (met != separator)
            separator = met;

        // The idle editor is hidden before the chips it could overlay are rebuilt, and layout
        // comes last so the new chips get their bounds.
        hideIdleWordEditor();
        rebuildSequence();
        resized();
    }

    juce::String NameTemplateEditor::getTemplate() const
    {
        return joinNamingPieces (pieces, separator);
    }

    void NameTemplateEditor::setSeparator (const juce::String& newSeparator)
    {
        if (newSeparator == separator)
            return;

        separator = newSeparator;
        hideIdleWordEditor();
        rebuildSequence();
        resized();
    }

    void NameTemplateEditor::setVocabulary (const juce::StringArray& words)
    {
        // Equal words skip the rebuild, which would otherwise delete and recreate every palette
        // chip for nothing.
        if (words == vocabulary)
            return;

        vocabulary = words;
        palette->rebuild (vocabulary);
        resized();
    }

    void NameTemplateEditor::setPaletteVisible (bool shouldBeVisible)
    {
        if (shouldBeVisible == paletteVisible)
            return;

        paletteVisible = shouldBeVisible;
        palette->setVisible (paletteVisible);
        resized();
    }

    void NameTemplateEditor::setCaption (const juce::String& text)
    {
        caption.setText (text, juce::dontSendNotification);
    }

    int NameTemplateEditor::getPreferredHeight (int width) const
    {
        // The extra 56 and 40 px match resized: caption 22 + gap 10 + sequence padding 8 = 40,
        // plus the 16 px palette gap = 56. Example: two palette rows and one sequence row give 3 *
        // rowPitch + 56.
        const int w = juce::jmax (width, 200);
        const int paletteRows = paletteVisible ? palette->rowCount (w) : 0;
        const int sequenceRows = juce::jmax (1, sequence->rowCount (w));

        if (paletteRows >= 1)
            return (paletteRows + sequenceRows) * rowPitch + 56;

        return sequenceRows * rowPitch + 40;
    }

    void NameTemplateEditor::resized()
    {
        auto area = getLocalBounds();
        // Each slice is clamped to what is left, so a short component gives smaller or empty
        // slices and never a negative height.
        const auto take = [&area] (int height) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), height)); };

        if (paletteVisible)
        {
            palette->setBounds (take (palette->rowCount (getWidth()) * rowPitch));
            take (paletteCaptionGap);
        }

        caption.setBounds (take (captionHeight));
        take (captionGap);
        sequence->setBounds (take (juce::jmax (sequence->rowCount (getWidth()), 1) * rowPitch + 8));

        // Layout may have moved the chip being edited, so the editor follows it; chip bounds are
        // relative to the sequence, hence the added sequence position, and the editor overhangs
        // the chip by 2 px on each side.
        if (wordEditor.isVisible() && juce::isPositiveAndBelow (editingPiece, sequence->chips.size()))
        {
            const auto chip = sequence->chips[editingPiece]->getBounds() + sequence->getPosition();
            wordEditor.setBounds (chip.getX() - 2, chip.getY(), chip.getWidth() + 4, chip.getHeight());
        }
    }

    //==============================================================================
    void NameTemplateEditor::rebuildSequence()
    {
        sequence->rebuild (pieces);
    }

    void NameTemplateEditor::hideIdleWordEditor()
    {
        // While a piece is being edited the editor stays up across rebuilds; only an editor with
        // no piece behind it is hidden.
        if (wordEditor.isVisible() && editingPiece < 0)
            hideFieldKeepingKeys (wordEditor, *this);
    }

    void NameTemplateEditor::notifyChanged()
    {
        hideIdleWordEditor();
        rebuildSequence();
        resized();

        if (onTemplateChanged)
            onTemplateChanged();
    }

    // A word that cleans to nothing becomes an empty word piece opened for typing rather than an
    // empty piece in the template.
    void NameTemplateEditor::insertPiece (NamingPiece piece, int position)
    {
        if (! piece.isToken)
        {
            piece.text = cleanWord (piece.text);

            if (piece.text.isEmpty())
            {
                insertWordAndEdit (position);
                return;
            }
        }

        const int count = (int) pieces.size();
        // A negative or too large position appends: with 3 pieces, position 7 inserts at 3.
        const int at = position < 0 ? count : juce::jmin (position, count);
        pieces.insert (pieces.begin() + at, std::move (piece));
        notifyChanged();
    }

    void NameTemplateEditor::insertWordAndEdit (int position)
    {
        const int count = (int) pieces.size();
        const int at = (position < 0 || position > count) ? count : position;
        // The empty word is not reported yet; finishWordEdit reports it once it holds text.
        pieces.insert (pieces.begin() + at, NamingPiece { false, {} });

        hideIdleWordEditor();
        // The chip must be rebuilt and laid out before beginWordEdit, which places the editor over
        // that chip's bounds.
        rebuildSequence();
        resized();
        beginWordEdit (at);
    }

    void NameTemplateEditor::removePiece (int index)
    {
        if (! juce::isPositiveAndBelow (index, (int) pieces.size()))
            return;

        pieces.erase (pieces.begin() + index);
        notifyChanged();
    }

    void NameTemplateEditor::beginWordEdit (int index)
    {
        // The piece must exist and be a word, and its chip must exist too, since beginWordEdit
        // reads the chip's bounds.
        if (! juce::isPositiveAndBelow (index, (int) pieces.size()) || pieces[(size_t) index].isToken
            || ! juce::isPositiveAndBelow (index, sequence->chips.size()))
            return;

        editingPiece = index;
        const auto chip = sequence->chips[index]->getBounds() + sequence->getPosition();
        wordEditor.setBounds (chip.getX() - 2, chip.getY(), juce::jmax (0, chip.getWidth() + 4), juce::jmax (0, chip.getHeight()));
        wordEditor.setText (pieces[(size_t) index].text, juce::dontSendNotification);
        wordEditor.setVisible (true);
        wordEditor.toFront (true);
        wordEditor.grabKeyboardFocus();
        wordEditor.selectAll();
    }

    void NameTemplateEditor::finishWordEdit (bool commit)
    {
        if (! wordEditor.isVisible())
            return;

        const auto typed = wordEditor.getText().trim();
        // The index is taken and editingPiece cleared before hiding, so the hide and anything it
        // triggers see no edit in progress.
        const int index = editingPiece;
        editingPiece = -1;
        hideFieldKeepingKeys (wordEditor, *this);

        if (! juce::isPositiveAndBelow (index, (int) pieces.size()) || pieces[(size_t) index].isToken)
            return;

        auto& piece = pieces[(size_t) index];
        const bool hadText = piece.text.isNotEmpty();

        if (commit && typed.isNotEmpty())
        {
            // Typed text is cleaned like any other word; if nothing is left, the piece is removed
            // as if deleted.
            const auto word = cleanWord (typed);

            if (word.isEmpty())
            {
                removePiece (index);
                return;
            }

            const bool changed = word != piece.text;
            piece.text = word;

            // The vocabulary check ignores case; a word not yet in it is offered to the owner
            // through onWordAdded.
            if (! vocabulary.contains (word, true) && onWordAdded)
                onWordAdded (word);

            // A placeholder that just got its first text counts as a change even if the text
            // equals nothing before.
            if (changed || ! hadText)
                notifyChanged();

            return;
        }

        pieces.erase (pieces.begin() + index);

        // A piece that had text was part of the reported template, so its removal is reported; an
        // empty placeholder was never reported, so it is dropped with only a rebuild.
        if (hadText)
        {
            notifyChanged();
        }
        else
        {
            hideIdleWordEditor();
            rebuildSequence();
            resized();
        }
    }

    void NameTemplateEditor::confirmRemoveFromVocabulary (const juce::String& word)
    {
        if (dialogs == nullptr)
            return;

        // The dialog answers later, so the callback reaches the editor through a SafePointer and
        // does nothing if the editor is gone or the answer is Cancel.
        juce::Component::SafePointer<NameTemplateEditor> safeThis (this);
        const ScopedDialogOwner owner (*dialogs, this);

        dialogs->confirm (juce::MessageBoxIconType::QuestionIcon, "Forget this word?",
                          "\"" + word + "\" will no longer be offered when you build a file name.\n\n"
                          "Names that already use it are not affected.",
                          "OK", "Cancel",
                          [safeThis, word] (bool forget)
                          {
                              auto* editor = safeThis.getComponent();

                              if (forget && editor != nullptr && editor->onWordForgotten)
                                  editor->onWordForgotten (word);
                          });
    }

    void NameTemplateEditor::handleDrop (const juce::String& description, int insertionIndex)
    {
        if (! description.startsWith (dragPrefix))
            return;

        // Operation, index and type are the first three fields; the text may hold ":" itself.
        auto rest = description.substring ((int) std::strlen (dragPrefix));
        const auto operation = rest.upToFirstOccurrenceOf (":", false, false);
        rest = rest.fromFirstOccurrenceOf (":", false, false);
        const auto indexText = rest.upToFirstOccurrenceOf (":", false, false);
        rest = rest.fromFirstOccurrenceOf (":", false, false);
        const auto type = rest.upToFirstOccurrenceOf (":", false, false);
        const auto text = rest.fromFirstOccurrenceOf (":", false, false);

        if (operation == "move")
        {
            // In a move the index field is the piece's position; an out-of-range index drops the
            // whole drop.
            const int from = indexText.getIntValue();

            if (! juce::isPositiveAndBelow (from, (int) pieces.size()))
                return;

            auto piece = pieces[(size_t) from];
            pieces.erase (pieces.begin() + from);
            int to = insertionIndex;

            // Removing the piece first shifts later positions down by one. Example: A B C D,
            // dragging A from 0 to insertion index 3 (before D): after the erase B C D remain, to
            // becomes 2, giving B C A D.
            if (from < to)
                --to;

            to = juce::jlimit (0, (int) pieces.size(), to);
            pieces.insert (pieces.begin() + to, std::move (piece));
            notifyChanged();
            return;
        }

        // "Add" drags ignore the index field. A word with empty text comes from the word adder and
        // opens a new word for typing; anything else is inserted as a token when its type is "t".
        if (type != "x" || text.isNotEmpty())
            insertPiece ({ type == "t", text }, insertionIndex);
        else
            insertWordAndEdit (insertionIndex);
    }

    //==============================================================================
    NameTemplateEditor::Chip::Chip (NameTemplateEditor& ownerEditor, const juce::String& chipText, bool token,
                                    int chipKind, int pieceIndex)
        : owner (ownerEditor), text (chipText), isToken (token), kind (chipKind), index (pieceIndex)
    {
        setMouseCursor (getDraggingHandCursor());

        // Each kind gets its own tooltip; the default branch covers the word adder chip.
        switch (kind)
        {
            case pieceChip:
                setTooltip (isToken ? "Drag to reorder, or click the cross to remove."
                                    : "Click to retype it, drag to reorder, cross to remove.");
                break;
            case tokenChip:    setTooltip ("Drag down into the name below."); break;
            case ownWordChip:  setTooltip ("One of your words. Drag it in, or click the cross to forget it."); break;
            default:           setTooltip ("Adds a word of your own, ready to type."); break;
        }
    }

    juce::String NameTemplateEditor::Chip::shownText() const
    {
        if (kind == wordAdderChip)
            return "Text...";

        if (isToken)
            return tokenLabel (text);

        // An empty word piece shows the placeholder "Text", other words show in quotes.
        return text.isEmpty() ? juce::String ("Text") : "\"" + text + "\"";
    }

    bool NameTemplateEditor::Chip::isOverCross (juce::Point<int> position) const
    {
        // Only removable chips have a cross, and it is the rightmost crossWidth pixels.
        return isRemovable() && position.x >= getWidth() - crossWidth;
    }

    void NameTemplateEditor::Chip::mouseMove (const juce::MouseEvent& e)
    {
        const bool over = isOverCross (e.getPosition());

        if (over != crossHover)
        {
            crossHover = over;
            repaint();
        }
    }

    void NameTemplateEditor::Chip::mouseEnter (const juce::MouseEvent&)
    {
        hover = true;
        repaint();
    }

    void NameTemplateEditor::Chip::mouseExit (const juce::MouseEvent&)
    {
        hover = false;
        crossHover = false;
        repaint();
    }

    void NameTemplateEditor::Chip::mouseDown (const juce::MouseEvent&)
    {
        dragStarted = false;
    }

    void NameTemplateEditor::Chip::mouseDrag (const juce::MouseEvent& e)
    {
        // A drag starts at most once per press; dragStarted is cleared again on the next
        // mouseDown.
        if (dragStarted || ! e.mouseWasDraggedSinceMouseDown())
            return;

        dragStarted = true;

        // Without a DragAndDropContainer among the parents nothing is dragged, though the press
        // still counts as a drag and gives no click.
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            container->startDragging (dragDescription (kind, index, isToken, text), this, juce::ScaledImage(), false);
    }

    void NameTemplateEditor::Chip::mouseUp (const juce::MouseEvent& e)
    {
        // A press that moved is a drag, not a click, even if no drag could start.
        if (dragStarted || e.mouseWasDraggedSinceMouseDown())
        {
            dragStarted = false;
            return;
        }

        click (e.getPosition());   // may delete this chip: nothing may follow
    }

    void NameTemplateEditor::Chip::click (juce::Point<int> position)
    {
        // Every branch calls into the editor and then only breaks: removing or inserting pieces
        // rebuilds the sequence chips, and forgetting a word may lead the owner to rebuild the
        // palette, either of which can delete this chip.
        auto& editor = owner;

        switch (kind)
        {
            case pieceChip:
                if (isOverCross (position))
                    editor.removePiece (index);
                else if (! isToken)
                    editor.beginWordEdit (index);
                break;

            case tokenChip:
                editor.insertPiece ({ true, text }, -1);
                break;

            case ownWordChip:
                if (isOverCross (position))
                    editor.confirmRemoveFromVocabulary (text);
                else
                    editor.insertPiece ({ false, text }, -1);
                break;

            default:
                editor.insertWordAndEdit (-1);
                break;
        }
    }

    void NameTemplateEditor::Chip::paint (juce::Graphics& g)
    {
        // Tokens use the accent colour and words the good colour; hovering raises the fill's alpha
        // from 0.22 to 0.34.
        const auto base = isToken ? colours::accent : colours::good;
        const auto area = getLocalBounds().toFloat().reduced (0.5f);

        g.setColour (base.withAlpha (hover ? 0.34f : 0.22f));
        g.fillRoundedRectangle (area, 11.0f);
        g.setColour (base.withAlpha (0.75f));
        g.drawRoundedRectangle (area, 11.0f, 1.0f);

        // The text keeps 10 px from each side, and the cross takes the last 16 px of that area,
        // clamped for narrow chips.
        auto textArea = juce::Rectangle<int> (10, 0, juce::jmax (0, getWidth() - 20), getHeight());

        if (isRemovable())
        {
            const auto cross = textArea.removeFromRight (juce::jmin (16, textArea.getWidth()));
            const float left = (float) cross.getX() + 4.0f;
            const float top = (float) getHeight() / 2.0f - 4.0f;
            g.setColour (crossHover ? colours::bad : colours::textSecondary);
            g.drawLine (left, top, left + 8.0f, top + 8.0f, 1.4f);
            g.drawLine (left, top + 8.0f, left + 8.0f, top, 1.4f);
        }

        g.setColour (colours::textPrimary);
        g.setFont (bodyFont());
        g.drawText (shownText(), textArea, juce::Justification::centredLeft, true);
    }

    //==============================================================================
    NameTemplateEditor::Palette::Palette (NameTemplateEditor& ownerEditor)
        : owner (ownerEditor)
    {
    }

    void NameTemplateEditor::Palette::rebuild (const juce::StringArray& vocabulary)
    {
        // Clearing the owned array deletes the old chips. Tokens come first, then the user's
        // words, then the adder; none is a piece, so each index is -1.
        chips.clear();

        for (const auto& token : namingTokens())
            chips.add (new Chip (owner, token, true, tokenChip, -1));

        for (const auto& word : vocabulary)
            chips.add (new Chip (owner, word, false, ownWordChip, -1));

        chips.add (new Chip (owner, {}, false, wordAdderChip, -1));

        for (auto* chip : chips)
            addAndMakeVisible (chip);

        resized();
    }

    int NameTemplateEditor::Palette::rowCount (int width) const
    {
        // The same flow as resized, so the row count matches the layout it will get.
        return rowsOf (flow (widthsOf (chips), 0, 0, width), 0);
    }

    void NameTemplateEditor::Palette::resized()
    {
        const auto places = flow (widthsOf (chips), 0, 0, getWidth());

        for (int i = 0; i < chips.size(); ++i)
            chips[i]->setBounds (places[(size_t) i]);
    }

    //==============================================================================
    NameTemplateEditor::Sequence::Sequence (NameTemplateEditor& ownerEditor)
        : owner (ownerEditor)
    {
    }

    void NameTemplateEditor::Sequence::rebuild (const std::vector<NamingPiece>& pieces)
    {
        // Chip i carries piece index i, which handleDrop and click use to find the piece.
        chips.clear();

        for (size_t i = 0; i < pieces.size(); ++i)
            addAndMakeVisible (chips.add (new Chip (owner, pieces[i].text, pieces[i].isToken, pieceChip, (int) i)));

        resized();
        repaint();
    }

    int NameTemplateEditor::Sequence::rowCount (int width) const
    {
        return rowsOf (flow (widthsOf (chips), sequenceInsetX, sequenceInsetY, width - sequenceInsetX), sequenceInsetY);
    }

    int NameTemplateEditor::Sequence::insertionIndexAt (int x, int y) const
    {
        // Returns the first chip whose bottom is below the pointer and whose centre is to its
        // right; chips in rows above the pointer fail the bottom test, and a point past every chip
        // appends.
        for (int i = 0; i < chips.size(); ++i)
        {
            const auto bounds = chips[i]->getBounds();

            if (bounds.getBottom() > y && bounds.getCentreX() > x)
                return i;
        }

        return chips.size();
    }

    void NameTemplateEditor::Sequence::resized()
    {
        const auto places = flow (widthsOf (chips), sequenceInsetX, sequenceInsetY, getWidth() - sequenceInsetX);

        for (int i = 0; i < chips.size(); ++i)
            chips[i]->setBounds (places[(size_t) i]);
    }

    void NameTemplateEditor::Sequence::paint (juce::Graphics& g)
    {
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (colours::controlBackground.withAlpha (0.55f));
        g.fillRoundedRectangle (area, 4.0f);

        if (dragOver)
        {
            g.setColour (colours::accent);
            g.drawRoundedRectangle (area, 4.0f, 1.8f);
        }
        else
        {
            g.setColour (colours::outline);
            g.drawRoundedRectangle (area, 4.0f, 1.0f);
        }

        if (chips.isEmpty())
        {
            g.setColour (colours::textDisabled);
            g.setFont (bodyFont());
            g.drawText ("Drag pieces here to build the file name", getLocalBounds(), juce::Justification::centred, true);
        }

        // The insertion mark sits 2 px before the chip it precedes, 2 px after the last chip, or
        // at the left inset when the sequence is empty.
        if (dragOver && insertIndex >= 0)
        {
            int x = sequenceInsetX;

            if (insertIndex < chips.size())
                x = chips[insertIndex]->getX() - 2;
            else if (! chips.isEmpty())
                x = chips.getLast()->getRight() + 2;

            g.setColour (colours::accent);
            g.fillRect (juce::Rectangle<float> ((float) x - 1.0f, 4.0f, 2.0f, juce::jmax (0.0f, (float) getHeight() - 8.0f)));
        }
    }

    bool NameTemplateEditor::Sequence::isInterestedInDragSource (const SourceDetails& details)
    {
        // Only descriptions made by dragDescription are accepted.
        const auto description = details.description.toString();

        if (! description.startsWith (dragPrefix))
            return false;

        const auto operation = description.substring ((int) std::strlen (dragPrefix)).upToFirstOccurrenceOf (":", false, false);

        // Pieces move only within their own editor; palette chips may go to any editor.
        if (operation != "move")
            return true;

        auto* source = details.sourceComponent.get();
        // A move index refers to the source editor's pieces, so a move is taken only when the
        // dragged chip lies inside this sequence.
        return source != nullptr && isParentOf (source);
    }

    void NameTemplateEditor::Sequence::itemDragEnter (const SourceDetails& details)
    {
        // Entering is handled as a move so the insertion mark appears at once.
        itemDragMove (details);
    }

    void NameTemplateEditor::Sequence::itemDragMove (const SourceDetails& details)
    {
        dragOver = true;
        insertIndex = insertionIndexAt (details.localPosition.x, details.localPosition.y);
        repaint();
    }

    void NameTemplateEditor::Sequence::itemDragExit (const SourceDetails&)
    {
        dragOver = false;
        insertIndex = -1;
        repaint();
    }

    void NameTemplateEditor::Sequence::itemDropped (const SourceDetails& details)
    {
        // The insertion index is read before the drag state is reset; handleDrop goes last because
        // it rebuilds the chips, the dragged one included.
        const int at = insertionIndexAt (details.localPosition.x, details.localPosition.y);
        dragOver = false;
        insertIndex = -1;
        repaint();
        owner.handleDrop (details.description.toString(), at);   // rebuilds the chips
    }
}
