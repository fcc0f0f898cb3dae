#include "core/storage/DocumentReading.h"

#include "core/storage/TextDecoding.h"
#include "core/model/PathGuards.h"

namespace korvid
{
    DocumentRead readDocumentText (const juce::File& file, juce::int64 maxBytes, juce::String& text, juce::String* why)
    {
        text.clear();

        if (! file.existsAsFile())
            return DocumentRead::unreadable;

        // Refused before a byte is read: a far larger file would hold up whoever waits for it.
        if (file.getSize() > maxBytes)
            return DocumentRead::tooLarge;

        juce::FileInputStream input (file);

        // The framework gives the system's words, begun in capitals, so that they open a
        // sentence; here they close one.
        const auto unreadable = [&input, why]
        {
            if (why != nullptr)
            {
                const auto words = input.getStatus().getErrorMessage().trim();
                *why = words.substring (0, 1).toLowerCase() + words.substring (1);
            }

            return DocumentRead::unreadable;
        };

        if (! input.openedOk())
            return unreadable();

        juce::MemoryBlock bytes;
        input.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

        // A read the disk broke off (an input/output error) gives what came before it, or
        // nothing: never a document to judge.
        if (input.getStatus().failed())
            return unreadable();

        if ((juce::int64) bytes.getSize() > maxBytes)
            return DocumentRead::tooLarge;

        text = textFromBytes (bytes.getData(), bytes.getSize());
        return DocumentRead::ok;
    }

    juce::File unusedAsideFile (const juce::File& file, const juce::String& tag)
    {
        const auto folder = file.getParentDirectory();
        const auto stem = file.getFileNameWithoutExtension() + "." + tag;
        const auto extension = file.getFileExtension();

        auto candidate = fileInFolder (folder, stem + extension);

        for (int counter = 2; candidate.exists() && counter < 10000; ++counter)
            candidate = fileInFolder (folder, stem + "-" + juce::String (counter) + extension);

        return candidate.exists() ? juce::File() : candidate;
    }
}
