#include "core/storage/TemplateStore.h"
#include "core/storage/DocumentReading.h"

#include "core/storage/JsonParsing.h"
#include "core/platform/FolderLock.h"
#include "core/platform/SafeFileWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvid
{

namespace
{
    constexpr int maxTextLength = 4096;
    constexpr int maxWordsPerList = 2000;
    constexpr juce::uint32 defaultColour = 0xff8a8f94;

    // Objects and arrays have no text of their own; they read as empty.
    juce::String textOf (const juce::var& value)
    {
        if (value.isObject() || value.isArray())
            return {};

        return value.toString();
    }

    // A name or short code as the reader keeps it: cut, then trimmed.
    juce::String keptText (const juce::String& text)
    {
        return text.substring (0, maxTextLength).trim();
    }

    // What the reader made of one word list, and how much of it was left out.
    struct WordsRead
    {
        juce::StringArray words;
        int given = 0;       // non-blank words in the file
        int longWords = 0;   // kept words cut to maxTextLength
    };

    WordsRead readWords (const juce::var& element, const juce::String& key)
    {
        WordsRead read;

        if (! element.isObject())
            return read;

        const auto list = element.getProperty (juce::Identifier (key), {});
        const auto* values = list.getArray();

        if (values == nullptr)
            return read;

        for (const auto& value : *values)
        {
            const auto word = textOf (value).trim();

            if (word.isEmpty())
                continue;

            // Counted on past the limit, so a notice can say how many there were.
            if (++read.given > maxWordsPerList)
                continue;

            if (word.length() > maxTextLength)
                ++read.longWords;

            read.words.add (word.substring (0, maxTextLength));
        }

        return read;
    }

    juce::String plural (int count, const juce::String& noun)
    {
        return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
    }

    // What the reader left out of one template, as a line of a notice; empty when nothing was.
    juce::String shorteningOf (const juce::var& element, const StemTemplate& kept, const WordsRead& keywords,
                               const WordsRead& exclusions)
    {
        juce::StringArray cuts;
        const auto limit = juce::String (maxTextLength);

        const struct { const char* key; const char* what; } texts[] { { "displayName", "a name" },
                                                                        { "shortCode", "a short code" } };

        for (const auto& text : texts)
        {
            // Blanks in front count: the reader cuts before it trims.
            const auto written = textOf (element.getProperty (text.key, {})).trimEnd();

            if (keptText (written) != written.trimStart())
                cuts.add (juce::String (text.what) + " of " + juce::String (written.length())
                          + " characters, cut to its first " + limit);
        }

        const auto countWords = [&] (const WordsRead& read, const juce::String& noun)
        {
            if (read.given > maxWordsPerList)
                cuts.add (plural (read.given, noun) + ", of which the first " + juce::String (maxWordsPerList) + " are kept");

            if (read.longWords > 0)
                cuts.add (plural (read.longWords, noun) + " longer than " + limit + " characters, "
                          + (read.longWords == 1 ? "cut to its first " : "each cut to its first ") + limit);
        };

        countWords (keywords, "keyword");
        countWords (exclusions, "exclusion");

        if (cuts.isEmpty())
            return {};

        // A name of thousands of characters would bury the notice.
        const auto name = kept.displayName.length() > 60 ? kept.displayName.substring (0, 60) + "..." : kept.displayName;
        return "'" + name + "': " + cuts.joinIntoString ("; ") + ".";
    }

    // The value as a 64-bit integer the way the JSON library converts it, but without
    // its undefined corners: overflowing digit strings wrap and out-of-range or
    // non-finite numbers give 0. Only the low 32 bits are used, so wrapping changes nothing.
    juce::uint64 integerOf (const juce::var& value)
    {
        if (value.isString())
        {
            auto p = value.toString().getCharPointer().findEndOfWhitespace();
            const bool negative = *p == '-';

            if (negative)
                ++p;

            juce::uint64 result = 0;

            for (; ! p.isEmpty() && *p >= '0' && *p <= '9'; ++p)
                result = result * 10 + (juce::uint64) (*p - '0');

            return negative ? 0 - result : result;
        }

        if (value.isDouble())
        {
            const auto number = (double) value;

            if (! std::isfinite (number) || number >= 9.2233720368547758e18 || number <= -9.2233720368547758e18)
                return 0;

            return (juce::uint64) (juce::int64) number;
        }

        return (juce::uint64) (juce::int64) value;
    }

    juce::uint32 colourOf (const juce::var& element)
    {
        const auto value = integerOf (element.getProperty ("colourARGB", {}));
        return value == 0 ? defaultColour : (juce::uint32) (value & 0xffffffffu);
    }

    // "4 MB" for the reader's limit.
    juce::String limitText()
    {
        return juce::String (TemplateStore::maxFileBytes / (1024 * 1024)) + " MB";
    }

    // Megabytes with one decimal, rounded up, so a size just past the limit never reads as the limit.
    juce::String megabytesText (juce::int64 bytes)
    {
        return juce::String (std::ceil ((double) bytes * 10.0 / (1024.0 * 1024.0)) / 10.0, 1) + " MB";
    }

    // The reader refuses a larger file and would start with no templates at all, so a
    // document it would refuse is never written. The writer drops the carriage returns.
    bool documentWithinLimit (const std::vector<StemTemplate>& templates, juce::String& document, juce::String& error)
    {
        document = templateStoreToJson (templates).removeCharacters ("\r");
        const auto bytes = (juce::int64) document.getNumBytesAsUTF8();

        if (bytes <= TemplateStore::maxFileBytes)
            return true;

        error = "The stem templates would take " + megabytesText (bytes) + ", more than the " + limitText()
                + " their file may hold, so the change was not saved.";
        return false;
    }

    // The reader keeps only so much of a template; one it would give back shorter is not
    // written, so a saved template always comes back as it was kept. Its name and short
    // code come trimmed: the reader cuts before it trims, so blanks in front would count.
    bool readsBackWhole (const StemTemplate& stemTemplate, juce::String& error)
    {
        const auto limitOf = [] (int limit) { return juce::String (limit); };

        if (stemTemplate.displayName.length() > maxTextLength)
        {
            error = "A template's name can hold at most " + limitOf (maxTextLength) + " characters, and this one has "
                  + juce::String (stemTemplate.displayName.length()) + ".";
            return false;
        }

        if (stemTemplate.shortCode.length() > maxTextLength)
        {
            error = "A template's short code can hold at most " + limitOf (maxTextLength) + " characters, and this one has "
                  + juce::String (stemTemplate.shortCode.length()) + ".";
            return false;
        }

        const auto checkList = [&] (const juce::StringArray& words, const juce::String& what, const juce::String& each)
        {
            if (words.size() > maxWordsPerList)
            {
                error = "A template can keep at most " + limitOf (maxWordsPerList) + " " + what + ", and this one has "
                      + juce::String (words.size()) + ".";
                return false;
            }

            for (int i = 0; i < words.size(); ++i)
            {
                if (const auto length = words[i].trim().length(); length > maxTextLength)
                {
                    error = each + " " + juce::String (i + 1) + " has " + juce::String (length)
                          + " characters; a template keeps at most " + limitOf (maxTextLength) + " in each.";
                    return false;
                }
            }

            return true;
        };

        return checkList (stemTemplate.keywords, "keywords", "Keyword")
            && checkList (stemTemplate.excludeKeywords, "exclusions", "Exclusion");
    }

    // Names, codes and words as the reader gives them back; false, with the sentence, when
    // the template itself is refused, whatever the store holds.
    bool isKeepable (StemTemplate& stemTemplate, juce::String& error)
    {
        stemTemplate.category = "User";
        stemTemplate.displayName = stemTemplate.displayName.trim();
        stemTemplate.shortCode = stemTemplate.shortCode.trim();

        if (stemTemplate.displayName.isEmpty())
        {
            error = "A template needs a name.";
            return false;
        }

        if (stemTemplate.keywords.isEmpty())
        {
            error = "A template needs at least one keyword, or it would match nothing.";
            return false;
        }

        return readsBackWhole (stemTemplate, error);
    }

    bool holdsName (const std::vector<StemTemplate>& templates, const juce::String& name)
    {
        return templateNamed (templates, name) != nullptr;
    }

    const juce::String uncutTag ("uncut");

    const juce::String busySentence ("Another open window is saving the stem templates right now, so this change "
                                     "was not saved; try again in a moment.");

    // Held while the file is read again, changed and written, so another window's change
    // made at the same moment comes before or after this one, never in its middle.
    FolderLock lockFolderOf (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        return FolderLock (file.getParentDirectory(), FolderLock::defaultTimeoutMs);
    }

    // False, with the sentence, when another window held the lock too long.
    bool mayChange (const FolderLock& lock, juce::String& error)
    {
        if (! lock.timedOut())
            return true;

        error = busySentence;
        return false;
    }

    juce::var wordsToJson (const juce::StringArray& words)
    {
        juce::Array<juce::var> list;

        for (const auto& word : words)
            list.add (word);

        return list;
    }
} // namespace

const StemTemplate* templateNamed (const std::vector<StemTemplate>& templates, const juce::String& name)
{
    const auto found = std::find_if (templates.begin(), templates.end(), [&] (const StemTemplate& held)
    {
        return held.displayName.equalsIgnoreCase (name);
    });

    return found != templates.end() ? &*found : nullptr;
}

juce::StringArray templateNames (const std::vector<StemTemplate>& templates)
{
    juce::StringArray names;

    for (const auto& held : templates)
        names.add (held.displayName);

    return names;
}

juce::StringArray readWordList (const juce::var& element, const juce::String& key)
{
    return readWords (element, key).words;
}

bool parseTemplateStoreJson (const juce::String& text, std::vector<StemTemplate>& result, juce::StringArray* shortened)
{
    result.clear();

    if (shortened != nullptr)
        shortened->clear();

    juce::var root;
    juce::String parseError;

    if (! parseJsonDocument (text, root, parseError) || ! root.isObject())
        return false;

    const auto list = root.getProperty ("templates", {});
    const auto* elements = list.getArray();

    if (elements == nullptr)
        return false;

    for (const auto& element : *elements)
    {
        if ((int) result.size() >= TemplateStore::maxTemplates)
            break;

        StemTemplate stemTemplate;
        stemTemplate.category = "User";

        if (element.isObject())
        {
            stemTemplate.displayName = keptText (textOf (element.getProperty ("displayName", {})));
            stemTemplate.shortCode = keptText (textOf (element.getProperty ("shortCode", {})));
        }

        auto keywords = readWords (element, "keywords");
        auto exclusions = readWords (element, "excludeKeywords");
        stemTemplate.keywords = keywords.words;
        stemTemplate.excludeKeywords = exclusions.words;
        stemTemplate.colourARGB = element.isObject() ? colourOf (element) : defaultColour;

        if (stemTemplate.displayName.isEmpty() || stemTemplate.keywords.isEmpty())
            continue;

        if (shortened != nullptr)
            if (const auto line = shorteningOf (element, stemTemplate, keywords, exclusions); line.isNotEmpty())
                shortened->add (line);

        result.push_back (std::move (stemTemplate));
    }

    return true;
}

juce::String templateStoreToJson (const std::vector<StemTemplate>& templates)
{
    auto list = juce::Array<juce::var>();

    for (const auto& held : templates)
    {
        auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
        object->setProperty ("displayName", held.displayName);
        object->setProperty ("shortCode", held.shortCode);
        object->setProperty ("colourARGB", (juce::int64) held.colourARGB);
        object->setProperty ("keywords", wordsToJson (held.keywords));
        object->setProperty ("excludeKeywords", wordsToJson (held.excludeKeywords));
        list.add (juce::var (object.get()));
    }

    auto document = juce::DynamicObject::Ptr (new juce::DynamicObject());
    document->setProperty ("format", "velvane.stemtemplates");
    document->setProperty ("schemaVersion", 1);
    document->setProperty ("templates", list);

    return juce::JSON::toString (juce::var (document.get()), false, 15);
}

TemplateStore::TemplateStore (juce::File storeFile)
    : file (std::move (storeFile))
{
    load();
}

juce::File TemplateStore::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Velvane")
        .getChildFile ("StemTemplates.json");
}

void TemplateStore::load()
{
    templates.clear();
    fileWasUnreadable = false;
    unreadableReason.clear();
    shortened.clear();

    if (! file.existsAsFile())
        return;

    // Whatever cannot be read is kept until it is set aside or the first save moves it. A
    // file far larger than any store is not read at all: parsing it would hold up the start.
    juce::String text;

    switch (readDocumentText (file, maxFileBytes, text))
    {
        case DocumentRead::unreadable: unreadableReason = "The file could not be opened for reading."; break;
        case DocumentRead::tooLarge:   unreadableReason = "The file is larger than the " + limitText() + " limit."; break;
        case DocumentRead::ok:
            if (! parseTemplateStoreJson (text, templates, &shortened))
                unreadableReason = "The file does not hold a list of stem templates.";
            break;
    }

    // An empty file holds nothing to lose.
    fileWasUnreadable = unreadableReason.isNotEmpty() && file.getSize() > 0;

    if (! fileWasUnreadable)
        unreadableReason.clear();
}

bool TemplateStore::addOrReplace (StemTemplate stemTemplate, juce::String& error)
{
    return addOrReplace (std::move (stemTemplate), lockFolderOf (file), error);
}

bool TemplateStore::addOrReplace (StemTemplate stemTemplate, const FolderLock& lock, juce::String& error)
{
    return storeTemplate (std::move (stemTemplate), true, lock, error);
}

bool TemplateStore::addIfNew (StemTemplate stemTemplate, juce::String& error)
{
    return addIfNew (std::move (stemTemplate), lockFolderOf (file), error);
}

bool TemplateStore::addIfNew (StemTemplate stemTemplate, const FolderLock& lock, juce::String& error)
{
    return storeTemplate (std::move (stemTemplate), false, lock, error);
}

bool TemplateStore::storeTemplate (StemTemplate stemTemplate, bool replaceExisting, const FolderLock& lock,
                                   juce::String& error)
{
    // What is wrong with the template itself needs no look at the file, unless one of its
    // name there would be kept instead.
    if (replaceExisting && ! isKeepable (stemTemplate, error))
        return false;

    if (! mayChange (lock, error))
        return false;

    reloadKeepingShownList();

    if (! replaceExisting && holdsName (templates, stemTemplate.displayName.trim()))
        return true;

    std::vector<StemTemplate> changed;
    juce::String document;

    // A change too large to save is not kept either: every later save would carry it.
    if (! listWith (std::move (stemTemplate), changed, document, error))
        return false;

    templates = std::move (changed);
    return writeDocument (document, error);
}

// Another window may have saved since this one last read the file, so the change is made to
// the file as it stands. A file that holds no list now was cut or removed by something else
// (another window always writes a whole one): the list this window shows stands in for it.
void TemplateStore::reloadKeepingShownList()
{
    auto shown = templates;
    load();

    if (templates.empty() && (fileWasUnreadable || file.getSize() <= 0))
        templates = std::move (shown);
}

bool TemplateStore::canTake (const StemTemplate& stemTemplate) const
{
    std::vector<StemTemplate> changed;
    juce::String document, error;
    return listWith (stemTemplate, changed, document, error);
}

bool TemplateStore::listWith (StemTemplate stemTemplate, std::vector<StemTemplate>& changed, juce::String& document,
                              juce::String& error) const
{
    if (! isKeepable (stemTemplate, error))
        return false;

    changed = templates;

    const auto existing = std::find_if (changed.begin(), changed.end(), [&] (const StemTemplate& held)
    {
        return held.displayName.equalsIgnoreCase (stemTemplate.displayName);
    });

    if (existing != changed.end())
    {
        *existing = std::move (stemTemplate);
    }
    else
    {
        if ((int) changed.size() >= maxTemplates)
        {
            error = "That is as many templates as you can keep.";
            return false;
        }

        changed.push_back (std::move (stemTemplate));
    }

    std::sort (changed.begin(), changed.end(), [] (const StemTemplate& a, const StemTemplate& b)
    {
        return a.displayName.compareIgnoreCase (b.displayName) < 0;
    });

    return documentWithinLimit (changed, document, error);
}

bool TemplateStore::remove (const juce::String& displayName, juce::String& error)
{
    return remove (displayName, lockFolderOf (file), error);
}

bool TemplateStore::remove (const juce::String& displayName, const FolderLock& lock, juce::String& error)
{
    if (! mayChange (lock, error))
        return false;

    reloadKeepingShownList();
    auto changed = templates;

    changed.erase (std::remove_if (changed.begin(), changed.end(), [&] (const StemTemplate& held)
    {
        return held.displayName.equalsIgnoreCase (displayName);
    }), changed.end());

    if (changed.size() == templates.size())
        return true;

    return saveList (std::move (changed), error);
}

bool TemplateStore::save (juce::String& error)
{
    const auto lock = lockFolderOf (file);

    if (! mayChange (lock, error))
        return false;

    juce::String document;
    return documentWithinLimit (templates, document, error) && writeDocument (document, error);
}

juce::String TemplateStore::setAsideUnreadableFile()
{
    if (! fileWasUnreadable || ! file.existsAsFile())
        return {};

    return setAsideUnreadableFile (lockFolderOf (file));
}

juce::String TemplateStore::setAsideUnreadableFile (const FolderLock& lock)
{
    // Only a file read under the lock is called unreadable: another window may have put a
    // new file in its place meanwhile, which is read, not moved.
    if (! fileWasUnreadable || ! file.existsAsFile() || lock.timedOut())
        return {};

    load();

    if (! fileWasUnreadable || ! file.existsAsFile())
        return {};

    const auto opening = "The stem templates could not be read, so the list of your own templates starts empty. "
                         + unreadableReason + "\n\n";
    juce::File aside;

    if (moveUnreadableFileAside (aside))
        return opening + "The file was kept as " + aside.getFullPathName() + ".";

    return opening + "The file could not be set aside, so it was left as it is, and no template can be saved "
                     "until it is moved or removed.";
}

juce::String TemplateStore::takeChangeNotice()
{
    return std::exchange (changeNotice, {});
}

juce::String TemplateStore::shortenedTemplatesNotice() const
{
    if (shortened.isEmpty())
        return {};

    constexpr int linesShown = 10;
    juce::StringArray lines;

    for (int i = 0; i < juce::jmin (linesShown, shortened.size()); ++i)
        lines.add (shortened[i]);

    if (shortened.size() > linesShown)
        lines.add ("And " + juce::String (shortened.size() - linesShown) + " more.");

    const auto aside = unusedAsideFile (file, uncutTag);
    const auto ending = aside == juce::File()
        ? juce::String ("The file is left as it is, and no template can be saved until it is moved or removed.")
        : "The file is left as it is until a template is next saved. That save writes the shortened copies, so the "
          "file is first kept as " + aside.getFullPathName() + ".";

    return "Some of your stem templates hold more than this version keeps, so they are used shortened:\n\n"
         + lines.joinIntoString ("\n") + "\n\n" + ending;
}

bool TemplateStore::saveList (std::vector<StemTemplate> changed, juce::String& error)
{
    // A change too large to save is not kept either: every later save would carry it.
    juce::String document;

    if (! documentWithinLimit (changed, document, error))
        return false;

    templates = std::move (changed);
    return writeDocument (document, error);
}

bool TemplateStore::writeDocument (const juce::String& document, juce::String& error)
{
    // The former content was never loaded: keep it beside the new file.
    const auto reason = unreadableReason;
    juce::File aside;

    if (! moveUnreadableFileAside (aside))
    {
        error = "'" + file.getFileName() + "' could not be read and could not be moved aside, "
                "so it was not replaced.";
        return false;
    }

    if (! copyShortenedFileAside (error))
        return false;

    file.getParentDirectory().createDirectory();
    const bool written = writeFileSafely (file, document, error);

    // Said only as it turned out: the file set aside stays there whether or not the new one
    // could be written.
    if (aside != juce::File())
    {
        if (written)
            changeNotice = "The stem templates file could not be read when your change was saved. " + reason
                         + "\n\nThe file was kept as " + aside.getFullPathName() + ", and a new one holds the "
                         + plural ((int) templates.size(), "template") + " this window shows, your change included.";
        else
            error << " The stem templates file, which could not be read, was kept as " << aside.getFullPathName() << ".";
    }

    return written;
}

bool TemplateStore::copyShortenedFileAside (juce::String& error)
{
    // Copied, not moved: another window starting meanwhile still finds the file in its place.
    if (! shortened.isEmpty() && file.existsAsFile())
    {
        const auto aside = unusedAsideFile (file, uncutTag);

        juce::String copyError;

        if (aside == juce::File() || ! copyToNewFile (file, aside, copyError))
        {
            error = "'" + file.getFileName() + "' holds templates longer than this version keeps and could not be "
                    "copied aside, so it was not replaced.";
            return false;
        }
    }

    shortened.clear();
    return true;
}

bool TemplateStore::moveUnreadableFileAside (juce::File& aside)
{
    if (fileWasUnreadable && file.existsAsFile())
    {
        aside = unusedAsideFile (file);

        if (aside == juce::File() || ! file.moveFileTo (aside))
            return false;
    }

    fileWasUnreadable = false;
    unreadableReason.clear();
    return true;
}

} // namespace korvid
