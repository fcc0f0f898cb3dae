#include "app/DocumentSaves.h"

#include "core/model/OneLineText.h"
#include "core/platform/DetachedThreads.h"
#include "core/platform/MessagePosting.h"
#include "core/platform/TemporaryFiles.h"

#include <algorithm>
#include <utility>

namespace korvid::ui
{
    DocumentSaves::DocumentSaves() = default;

    DocumentSaves::~DocumentSaves()
    {
        abandoned->store (true);
        masterReference.clear();
    }

    void DocumentSaves::save (Document document, Ended whenEnded)
    {
        Save save;
        save.number = ++lastNumber;
        save.document = std::move (document);
        save.whenEnded = std::move (whenEnded);
        saves.push_back (std::move (save));

        // What this save does is said now; what ended before it is old news.
        lastSaved.clear();

        beginWhatMayBegin();
        listeners.call ([] (Listener& l) { l.documentSavesChanged(); });
    }

    void DocumentSaves::beginWhatMayBegin()
    {
        for (size_t i = 0; i < saves.size(); ++i)
        {
            auto& candidate = saves[i];

            if (candidate.begun)
                continue;

            // Behind an earlier save of the same file: the later text replaces the earlier one.
            const bool behindAnother = std::any_of (saves.begin(), saves.begin() + (std::ptrdiff_t) i, [&candidate] (const Save& s)
            {
                return s.document.target == candidate.document.target;
            });

            if (! behindAnother)
                begin (candidate);
        }
    }

    void DocumentSaves::begin (Save& save)
    {
        save.begun = true;
        juce::WeakReference<DocumentSaves> owner (this);

        // A thread of its own for every file: however many saves hang on a share that stopped
        // answering, a save to a disk that answers begins at once.
        const bool started = startDetachedThread ("Velvane document save",
                                                  [owner, number = save.number, document = save.document, gone = abandoned]
        {
            juce::String error;
            const bool ok = writeFileSafely (document.target, document.text, error, document.lineEnds,
                                             [gone] { return gone->load(); });

            postToMessageThread ([owner, number, ok, error]
            {
                if (auto* self = owner.get())
                    self->ended (number, ok, error);
            });

            // What a save cut off by the end of its process left beside the file goes now,
            // once the composer has been told: the folder may be long to list on a share.
            // Only temporaries of writers that have ended go, never one still being written.
            if (ok)
                removeLeftoverTemporaryFilesOf (document.target);
        });

        if (! started)
        {
            juce::MessageManager::callAsync ([owner, number = save.number]
            {
                if (auto* self = owner.get())
                    self->ended (number, false, "No thread could be started for the save.");
            });
        }
    }

    void DocumentSaves::ended (int number, bool ok, const juce::String& error)
    {
        const auto found = std::find_if (saves.begin(), saves.end(), [number] (const Save& s) { return s.number == number; });

        if (found == saves.end())
            return;

        if (! ok)
            ++failures;

        lastSaved = ok ? "Saved " + found->document.what + " to '" + shownOnOneLine (found->document.target.getFullPathName()) + "'."
                       : juce::String();
        lastSavedAt = juce::Time::getMillisecondCounter();

        // Taken out first: the answer may ask for another save.
        const auto whenEnded = std::move (found->whenEnded);
        const auto target = found->document.target;
        saves.erase (found);

        beginWhatMayBegin();
        juce::WeakReference<DocumentSaves> stillHere (this);

        if (whenEnded != nullptr)
            whenEnded (ok, error);

        if (stillHere == nullptr)
            return;

        // The file is settled once its last save has ended, and only then read back.
        if (! isSaving (target))
        {
            std::vector<Ended> toTell;

            for (auto reader = readers.begin(); reader != readers.end();)
            {
                if (reader->target == target)
                {
                    toTell.push_back (std::move (reader->then));
                    reader = readers.erase (reader);
                }
                else
                {
                    ++reader;
                }
            }

            for (const auto& then : toTell)
                if (stillHere != nullptr && then != nullptr)
                    then (ok, error);
        }

        if (stillHere != nullptr)
            listeners.call ([] (Listener& l) { l.documentSavesChanged(); });
    }

    bool DocumentSaves::isSaving (const juce::File& target) const
    {
        return std::any_of (saves.begin(), saves.end(), [&target] (const Save& s) { return s.document.target == target; });
    }

    void DocumentSaves::whenSaved (const juce::File& target, Ended then)
    {
        if (isSaving (target))
            readers.push_back ({ target, std::move (then) });
        else if (then != nullptr)
            then (true, {});
    }

    juce::String DocumentSaves::savingText() const
    {
        if (saves.empty())
            return {};

        const auto& oldest = saves.front().document;
        auto text = "Saving " + oldest.what + " to '" + shownOnOneLine (oldest.target.getFullPathName()) + "'...";

        if (saves.size() > 1)
            text << "   (" << (int) saves.size() - 1 << " more to save)";

        return text;
    }

    juce::String DocumentSaves::waitText() const
    {
        if (saves.empty())
            return {};

        const auto& oldest = saves.front().document;
        auto text = "Waiting for " + oldest.what + " to be saved to '" + shownOnOneLine (oldest.target.getFileName()) + "'";

        if (saves.size() > 1)
            text << " (and " << (int) saves.size() - 1 << (saves.size() == 2 ? " more save)" : " more saves)");

        return text + ".";
    }

    juce::String DocumentSaves::savedText() const
    {
        if (juce::Time::getMillisecondCounter() - lastSavedAt > savedTextShownMs)
            return {};

        return lastSaved;
    }
}
