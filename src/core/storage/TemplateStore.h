#pragma once

#include <juce_core/juce_core.h>

#include "core/model/StemTemplate.h"
#include "core/platform/FolderLock.h"

#include <vector>

namespace korvid
{

/** The user's own stem templates, kept in "StemTemplates.json". Every template held
    here has the category "User", a trimmed non-empty name and at least one keyword.

    Several windows of the program share the file. Each change (add, replace, remove) is
    made to the file as it stands at that moment, read again under a lock on its folder, so
    the templates another window saved are kept and the list shows them afterwards; two
    changes at the same moment follow each other. When the file as it stands holds no list
    (missing, empty, or unreadable: cut by another program after this window read it), the
    list this window holds stands in for it, so a change never drops a template the window
    shows; an unreadable file is first kept aside, and takeChangeNotice says where.

    A window makes each change with a lock it took without waiting (the overloads taking a
    FolderLock); the others wait for the lock themselves, up to FolderLock::defaultTimeoutMs.
    One thread at a time; each window has its own store. */
class TemplateStore
{
public:
    /** Keeps the file and loads it. */
    explicit TemplateStore (juce::File storeFile);

    /** The user's application-data folder / "Velvane" / "StemTemplates.json". */
    static juce::File defaultFile();

    /** Replaces the list by the file's content, in the file's order, keeping the first
        500 usable templates. A missing or unreadable file gives an empty list, and so does
        a file larger than maxFileBytes, which is not read at all. Templates that hold more
        than the reader keeps (written by an earlier version) are taken shortened, and
        shortenedTemplatesNotice says which. */
    void load();

    /** Stores the template under its name (a template of the same name, ignoring case,
        is replaced), in the file as it stands now, sorts the list by name and saves. Its
        name and short code are kept trimmed, as load gives them back. A change the store
        could not save for its size (see save), or a template load would give back shorter
        (a text longer than 4096 characters, more than 2000 keywords or exclusions), is
        refused with a sentence, and nothing is written or moved; the list then shows the
        file as it stands (or, when that holds no list, what it showed). */
    bool addOrReplace (StemTemplate stemTemplate, juce::String& error);

    /** The same under a lock the caller took on the store's folder: held or unavailable, or
        timed out, which refuses the change with a sentence. Likewise for addIfNew and remove. */
    bool addOrReplace (StemTemplate stemTemplate, const FolderLock& lock, juce::String& error);

    /** As addOrReplace, but a template of that name (ignoring case) in the file as it stands
        is kept as it is: true, and nothing is written. */
    bool addIfNew (StemTemplate stemTemplate, juce::String& error);
    bool addIfNew (StemTemplate stemTemplate, const FolderLock& lock, juce::String& error);

    /** Whether addOrReplace would keep that template now: the same checks (its name and
        keywords, what load gives back whole, the count, the file's size) on the list as
        last read, without saving anything. */
    bool canTake (const StemTemplate& stemTemplate) const;

    /** Removes every template of that name, ignoring case, from the file as it stands now;
        saves only when one went. */
    bool remove (const juce::String& displayName, juce::String& error);
    bool remove (const juce::String& displayName, const FolderLock& lock, juce::String& error);

    /** After a change that found the file unreadable, the user's sentences: why, where it was
        kept, and that the new file holds the templates this window shows. Emptied by taking
        it; empty when there is nothing to say. */
    juce::String takeChangeNotice();

    /** Writes the whole list as it is held. A document larger than maxFileBytes, which load
        would not read back, is refused with a sentence naming the limit and nothing is
        written. A file that could not be read at load is first moved aside
        ("StemTemplates.unreadable.json"), and one whose templates load shortened is first
        copied aside ("StemTemplates.uncut.json"): neither is ever written over. */
    bool save (juce::String& error);

    /** When the file could not be read at load, reads it again under the lock (a file
        another window was replacing is read whole then); when it still cannot be read, moves
        it aside and gives the user's sentences: why it was not read and where it was kept, or
        that it stays where it is and nothing can be saved over it. Empty when there is
        nothing to say, and when the lock timed out: nothing is moved without it. */
    juce::String setAsideUnreadableFile();
    juce::String setAsideUnreadableFile (const FolderLock& lock);

    /** The last load could not read the file (it was not missing or empty). */
    bool couldNotReadFile() const noexcept   { return fileWasUnreadable; }

    /** When the last load shortened templates, the user's sentences: which ones and how, and
        that the file is kept aside, where, before a save writes the shortened copies. Empty
        when there is nothing to say. */
    juce::String shortenedTemplatesNotice() const;

    juce::File file;
    std::vector<StemTemplate> templates;

    static constexpr int maxTemplates = 500;

    /** The largest file that is read: 500 templates with dozens of words each take a
        fraction of it. */
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;

private:
    bool fileWasUnreadable = false;
    juce::String unreadableReason;    // one sentence, while fileWasUnreadable
    juce::StringArray shortened;      // what the last load cut, one line per template
    juce::String changeNotice;        // said after a change that kept an unreadable file aside

    bool storeTemplate (StemTemplate stemTemplate, bool replaceExisting, const FolderLock& lock, juce::String& error);
    void reloadKeepingShownList();

    /** The list as addOrReplace would store it with that template, and its document;
        false, with the sentence, when the store would refuse it. */
    bool listWith (StemTemplate stemTemplate, std::vector<StemTemplate>& changed, juce::String& document,
                   juce::String& error) const;
    bool saveList (std::vector<StemTemplate> changed, juce::String& error);
    bool writeDocument (const juce::String& document, juce::String& error);
    bool moveUnreadableFileAside (juce::File& aside);
    bool copyShortenedFileAside (juce::String& error);
};

/** The words of an array under `key` of a template object: trimmed, blanks dropped,
    each cut to 4096 characters, at most 2000. Anything else gives an empty list. */
juce::StringArray readWordList (const juce::var& element, const juce::String& key);

/** Reads the text of a template store into `result` (emptied first). Gives false when
    the text is not a JSON object holding a "templates" array, or is JSON the safe parser
    refuses (too deeply nested, overlong numbers); `result` is then empty. When given,
    `shortened` gets one line for each kept template that was read shorter than it is
    written (its name, what was cut). */
bool parseTemplateStoreJson (const juce::String& text, std::vector<StemTemplate>& result,
                             juce::StringArray* shortened = nullptr);

/** The template of that name, ignoring case, as the store keys its templates; nullptr when
    none is so named. A menu keeps the names it showed and finds its template by this when
    it answers, since the list may have changed in the meantime. */
const StemTemplate* templateNamed (const std::vector<StemTemplate>& templates, const juce::String& name);

/** The templates' names, in their order. */
juce::StringArray templateNames (const std::vector<StemTemplate>& templates);

/** The store's document for these templates, in their order (multi-line JSON). */
juce::String templateStoreToJson (const std::vector<StemTemplate>& templates);

} // namespace korvid
