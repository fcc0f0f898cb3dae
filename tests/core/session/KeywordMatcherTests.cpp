/*
 * Tests the keyword matcher that assigns an audio file to a stem by its name. A file name is
 * tokenised into lower-cased, composed words; rule words are normalised the same way, and token
 * rules may also match plural variants. Each stem's rules, modes (token, phrase, exact, fuzzy) and
 * exclusions yield hits, and matching stems are ranked into candidates. The result then names a
 * stem with a confidence and a reason, or names none when the leaders tie or nothing matched. The
 * helpers build stems and schemas in place and run one file name through matchFileName, so each
 * case names only the inputs it varies.
 */
#include "core/session/KeywordMatcher.h"

#include <gtest/gtest.h>

using namespace korvid;

namespace
{
    // The test strings hold UTF-8 bytes, which juce::String would not read as UTF-8 from a plain
    // char pointer.
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    // Defaults to a token rule of priority 0 with no exclusions, the plain case most tests use.
    KeywordRule rule (const juce::String& pattern, KeywordMode mode = KeywordMode::token,
                      int priority = 0, const juce::StringArray& excludes = {})
    {
        KeywordRule r (pattern, priority);
        r.mode = mode;
        r.excludes = excludes;
        return r;
    }

    // The id is "id-" plus the name, which the expected stemId values rely on.
    Stem stem (const juce::String& name, std::vector<KeywordRule> rules,
               int priority = 0, const juce::StringArray& excludes = {})
    {
        Stem s (name, {}, 0xff808080, false, priority, std::move (rules), excludes);
        s.id = "id-" + name;
        return s;
    }

    // Plural matching is on unless a case turns it off.
    StemSchema schemaOf (std::vector<Stem> stems, bool matchPlurals = true)
    {
        StemSchema schema;
        schema.matchPlurals = matchPlurals;

        for (auto& s : stems)
            schema.stems.push_back (std::move (s));

        return schema;
    }

    // A fresh result on each call, so nothing from an earlier match can leak into the checks.
    MatchResult matchName (const StemSchema& schema, const juce::String& fileName,
                           KeywordMatcher settings = {})
    {
        MatchResult result;
        matchFileName (settings, result, schema, fileName);
        return result;
    }

    // Candidate stem names joined with '|' in ranking order, giving an empty string when no stem
    // matched.
    juce::String candidateNames (const MatchResult& result)
    {
        juce::StringArray names;

        for (const auto& c : result.candidates)
            names.add (c.stemName);

        return names.joinIntoString ("|");
    }

    // A rule hits when its single stem becomes a candidate at all, whatever the confidence.
    bool singleRuleHits (const KeywordRule& r, const juce::String& fileName, bool matchPlurals,
                         KeywordMatcher settings = {})
    {
        return ! matchName (schemaOf ({ stem ("S", { r }) }, matchPlurals), fileName, settings).candidates.empty();
    }
} // namespace

// Camel humps split only before a lone capital ("StringsHigh", "ViolinsA") and not before a run of
// capitals ("celloFX"), and letters split from digits. Only the final dot part counts as an
// extension, and only when it is short and made of letters and digits.
TEST (KeywordMatcher, TokenisesFileNames)
{
    const struct
    {
        const char* fileName;
        const char* baseName;
        const char* normalised;
        const char* tokens;
    } cases[] = {
        { "Vln1_Pizz-take 3.wav", "Vln1_Pizz-take 3", "vln 1 pizz take 3", "vln|1|pizz|take|3" },
        { "StringsHigh_01.wav", "StringsHigh_01", "strings high 01", "strings|high|01" },
        { "celloFX.wav", "celloFX", "cellofx", "cellofx" },
        { "ViolinsA.wav", "ViolinsA", "violins a", "violins|a" },          // hump with nothing after it
        { "Bass2Low.aiff", "Bass2Low", "bass 2 low", "bass|2|low" },
        { "take.final.wav", "take.final", "take final", "take|final" },   // only the last extension
        { "mix.backup", "mix.backup", "mix backup", "mix|backup" },       // six letters: not an extension
        { "track.w-v", "track.w-v", "track w v", "track|w|v" },           // not letters and digits
        { ".wav", ".wav", "wav", "wav" },                                 // a leading dot is no extension
        { "___.wav", "___", "", "" },
        { "  (Drums)  .flac", "  (Drums)  ", "drums", "drums" },
        { "ÉCLAT_Cordes.wav", "ÉCLAT_Cordes", "éclat cordes", "éclat|cordes" },
        { "Brass—Low.wav", "Brass—Low", "brass—low", "brass—low" },       // non-ASCII dash is a word character
        { "Ho\xcc\x88rner_01.wav", "Ho\xcc\x88rner_01", "h\xc3\xb6rner 01", "h\xc3\xb6rner|01" }, // words composed, names as given
    };

    // The file name and base name keep the text as given, while the normalised text and the tokens
    // hold composed, lower-cased words.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto name = tokeniseFileName (utf8 (c.fileName));
        EXPECT_EQ (name.fileName, utf8 (c.fileName));
        EXPECT_EQ (name.baseName, utf8 (c.baseName));
        EXPECT_EQ (name.normalised, utf8 (c.normalised));
        EXPECT_EQ (name.tokens.joinIntoString ("|"), utf8 (c.tokens));
    }
}

TEST (KeywordMatcher, RuleWordsAreNormalisedWords)
{
    // Punctuation and underscores are dropped and camel humps split, exactly as in file names, so
    // rule words line up with file tokens.
    EXPECT_EQ (ruleWords ("  Sound__Design! ").joinIntoString ("|"), "sound|design");
    EXPECT_EQ (ruleWords ("FrenchHorn2").joinIntoString ("|"), "french|horn|2");
    // A pattern with no word characters yields no words, so it can never hit.
    EXPECT_TRUE (ruleWords ("-- . --").isEmpty());
    EXPECT_EQ (normaliseForMatching ("a  -  B"), "a b");
}

// Trace "bodies": the variants add "bodieses", then "body" by -ies to -y, "bodi" by dropping -es
// and "bodie" by dropping -s. Words ending in s, such as "brass" and "bus", get -es but not -s,
// and "ox" gets no variants at all.
TEST (KeywordMatcher, PluralVariants)
{
    const struct
    {
        const char* word;
        const char* variants;
    } cases[] = {
        { "string", "string|strings|stringes" },
        { "strings", "strings|stringses|string" },
        { "body", "body|bodys|bodyes|bodies" },
        { "day", "day|days|dayes" },                          // too short for -ies
        { "key", "key|keys|keyes" },
        { " Keys ", "keys|keyses|key" },                      // trimmed and lower-cased
        { "brass", "brass|brasses" },
        { "bodies", "bodies|bodieses|body|bodi|bodie" },
        { "boxes", "boxes|boxeses|box|boxe" },
        { "bus", "bus|buses" },
        { "ox", "ox" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.word);
        EXPECT_EQ (pluralVariants (c.word).joinIntoString ("|"), c.variants);
    }
}

// The variant list doubles as the hit list: each variant hits with plurals on, and only the word
// itself hits with them off.
TEST (KeywordMatcher, TokenRuleHitsExactlyThePluralVariants)
{
    const char* words[] = { "string", "strings", "body", "day", "keys", "brass", "bodies", "boxes", "bus", "ox" };

    for (auto word : words)
    {
        SCOPED_TRACE (word);
        const auto variants = pluralVariants (word);

        for (const auto& variant : variants)
        {
            EXPECT_TRUE (singleRuleHits (rule (word), variant + ".wav", true)) << variant;
            EXPECT_EQ (singleRuleHits (rule (word), variant + ".wav", false), variant == word) << variant;
        }

        // Near misses outside the list must not hit; one that happens to be a variant of the
        // current word is skipped, since it would hit.
        for (auto other : { "x", "stringy", "bodie", "boxs", "bu", "oxes" })
        {
            if (! variants.contains (other))
            {
                EXPECT_FALSE (singleRuleHits (rule (word), juce::String (other) + ".wav", true)) << other;
            }
        }
    }
}

// The limit caps the work: past it the result is limit + 1 rather than the true distance. Trace
// "abc"/"abcdef" at limit 1: the lengths differ by 3, so 2 comes back at once. A swap such as
// "strings"/"strigns" costs two edits.
TEST (KeywordMatcher, EditDistance)
{
    const struct
    {
        const char* a;
        const char* b;
        int limit;
        int expected;
    } cases[] = {
        { "kitten", "sitting", 5, 3 },
        { "abc", "abcdef", 1, 2 },          // lengths differ by 3: limit + 1 at once
        { "abc", "abcdef", 5, 3 },
        { "abcd", "wxyz", 1, 2 },           // a row beyond the limit stops early
        { "abcd", "wxyz", 10, 4 },
        { "strings", "strigns", 1, 2 },
        { "strings", "strigns", 2, 2 },
        { "strings", "string", 1, 1 },
        { "", "abc", 5, 3 },
        { "", "", 0, 0 },
        { "éa", "ea", 1, 1 },               // code points, not bytes
        { "same", "same", 0, 0 },
    };

    // The expected distances are counted in code points, so "éa" against "ea" is one edit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (utf8 (c.a) + " / " + utf8 (c.b));
        EXPECT_EQ (editDistance (utf8 (c.a), utf8 (c.b), c.limit), c.expected);
    }
}

// Strings matches 'vln' and Synths matches 'pad'. With equal priorities both stay candidates and
// the result names no stem (ambiguous). With different stem priorities the higher one wins, but
// only as review, since a single keyword won while another stem matched too.
TEST (KeywordMatcher, OutcomesAndReasons)
{
    const struct
    {
        const char* fileName;
        int stringsPriority;
        int synthsPriority;
        const char* stemId;
        Confidence confidence;
        const char* reason;
        const char* candidates;
    } cases[] = {
        { "Vln_01.wav", 0, 0, "id-Strings", Confidence::confident,
          "Matched Strings on 'vln'.", "Strings" },
        { "Vln_Pad.wav", 0, 0, "", Confidence::ambiguous,
          "Equally strong match for Strings (vln), Synths (pad). Velvane will not choose for you.", "Strings|Synths" },
        { "Pad_Vln.wav", 10, 20, "id-Synths", Confidence::review,
          "Matched Synths on 'pad'; ahead of Strings (vln). Only one keyword matched while another stem also matched, "
          "so this is worth a check.", "Synths|Strings" },
        { "Vln_Pad.wav", 20, 10, "id-Strings", Confidence::review,
          "Matched Strings on 'vln'; ahead of Synths (pad). Only one keyword matched while another stem also matched, "
          "so this is worth a check.", "Strings|Synths" },
        { "___.wav", 0, 0, "", Confidence::unassigned,
          "No keyword from the schema appears in this file name.", "" },
    };

    // The schema is rebuilt for each case because the stem priorities change from row to row.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto schema = schemaOf ({ stem ("Strings", { rule ("vln") }, c.stringsPriority),
                                        stem ("Synths", { rule ("pad") }, c.synthsPriority) });
        const auto result = matchName (schema, c.fileName);
        EXPECT_EQ (result.stemId, c.stemId);
        EXPECT_EQ (result.confidence, c.confidence);
        EXPECT_EQ (result.reason, c.reason);
        EXPECT_EQ (candidateNames (result), c.candidates);
    }
}

TEST (KeywordMatcher, ReasonDescribesEveryHitOfTheWinner)
{
    // Fuzzy rules hit only when the settings turn them on, so the 'whooshs' rule would be skipped
    // with default settings.
    KeywordMatcher fuzzy;
    fuzzy.fuzzyEnabled = true;

    const auto schema = schemaOf ({ stem ("FX", { rule ("riser"),
                                                  rule ("sound design", KeywordMode::phrase),
                                                  rule ("whooshs", KeywordMode::fuzzy),
                                                  rule ("riser", KeywordMode::token, 5) }),
                                    stem ("Synths", { rule ("riser"), rule ("Riser") }),
                                    stem ("Piano", { rule ("piano", KeywordMode::exact) }) });

    // FX hits four times: 'riser', the phrase 'sound design', 'whooshs' at one edit from "whoosh",
    // and the second 'riser' rule. The reason lists every hit, while matchedKeywords lists each
    // keyword once.
    auto result = matchName (schema, "Sound_Design_Riser_Whoosh.wav", fuzzy);
    EXPECT_EQ (result.stemId, "id-FX");
    EXPECT_EQ (result.confidence, Confidence::confident);
    EXPECT_EQ (result.reason, "Matched FX on 'riser', 'sound design' (phrase), 'whooshs' (approximate), 'riser'; "
                              "ahead of Synths (riser, Riser).");
    EXPECT_EQ (result.matchedKeywords.joinIntoString ("|"), "riser|sound design|whooshs");

    // Piano is absent: an exact rule needs the whole name to be "piano".
    ASSERT_EQ (result.candidates.size(), 2u);
    const auto& fx = result.candidates[0];
    EXPECT_TRUE (fx.phrase);
    EXPECT_FALSE (fx.exact);
    // Both 'riser' rules count, so there are four matched rules, and the best rule priority comes
    // from the second one, at 5.
    EXPECT_EQ (fx.matchedRules, 4);
    EXPECT_EQ (fx.bestRulePriority, 5);
    ASSERT_EQ (fx.hits.size(), 4u);
    EXPECT_EQ (fx.hits[2].mode, KeywordMode::fuzzy);

    // An exact match is described as matched on the whole name, and the candidate is marked exact.
    result = matchName (schema, "PIANO.flac");
    EXPECT_EQ (result.reason, "Matched Piano on 'piano' (whole name).");
    EXPECT_TRUE (result.candidates[0].exact);

    // Two token rules make a confident match even with another stem behind; every hit is described.
    result = matchName (schema, "Riser_Piano.wav");
    // FX and Synths each match two rules here, and FX still leads on its best rule priority of 5.
    EXPECT_EQ (result.stemId, "id-FX");
    EXPECT_EQ (result.confidence, Confidence::confident);
    EXPECT_EQ (result.reason, "Matched FX on 'riser', 'riser'; ahead of Synths (riser, Riser).");
    EXPECT_EQ (result.matchedKeywords.joinIntoString ("|"), "riser");
}

// Case and accents of the pattern fold away. A phrase must appear as consecutive words in order,
// and only its last word takes plural forms. A token rule of two words also matches a camel-cased
// "SoundDesign". An exact rule needs the whole normalised name, so "Piano 2" and "Pianos" miss.
TEST (KeywordMatcher, ModesAndPlurals)
{
    const struct
    {
        const char* pattern;
        KeywordMode mode;
        const char* fileName;
        bool plurals;
        bool hits;
    } cases[] = {
        { "string", KeywordMode::token, "Strings_A.wav", true, true },
        { "string", KeywordMode::token, "Strings_A.wav", false, false },
        { "Vln", KeywordMode::token, "vln2.wav", false, true },
        { "ÉCLAT", KeywordMode::token, "éclat.wav", false, true },
        { "---", KeywordMode::token, "---.wav", true, false },
        { "sound design", KeywordMode::phrase, "Sound_Design_FX.wav", false, true },
        { "sound design", KeywordMode::phrase, "the sound designs.wav", true, true },
        { "sound design", KeywordMode::phrase, "the sound designs.wav", false, false },
        { "sound designs", KeywordMode::phrase, "sounds design.wav", true, false }, // only the last word varies
        { "sound design", KeywordMode::phrase, "design sound.wav", true, false },
        { "sound design", KeywordMode::phrase, "sound x design.wav", true, false },
        { "sound design", KeywordMode::token, "SoundDesign.wav", true, true },
        { "pad", KeywordMode::phrase, "pads.wav", true, true },
        { "piano", KeywordMode::exact, "Piano.wav", true, true },
        { "piano", KeywordMode::exact, "PIANO.flac", true, true },
        { "piano", KeywordMode::exact, "Piano 2.wav", true, false },
        { "piano", KeywordMode::exact, "Pianos.wav", true, false },
        { "Grand Piano", KeywordMode::exact, "grand-piano.wav", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (utf8 (c.pattern) + " / " + utf8 (c.fileName));
        EXPECT_EQ (singleRuleHits (rule (utf8 (c.pattern), c.mode),
                                   utf8 (c.fileName), c.plurals), c.hits);
    }
}

TEST (KeywordMatcher, TokenRuleOfSeveralWordsCountsAsPhrase)
{
    // A token rule whose pattern holds two words is reported as a phrase, both on the candidate
    // and in its hit.
    const auto result = matchName (schemaOf ({ stem ("Horns", { rule ("french horn") }) }), "French_Horn_1.wav");
    ASSERT_EQ (result.candidates.size(), 1u);
    EXPECT_TRUE (result.candidates[0].phrase);
    EXPECT_EQ (result.candidates[0].hits[0].mode, KeywordMode::phrase);
    EXPECT_EQ (result.reason, "Matched Horns on 'french horn' (phrase).");
}

// A stem exclusion removes the whole stem from the candidates, and a rule exclusion vetoes only
// that rule. Exclusions match plural forms, and a phrase exclusion needs its words in order:
// "vocal backing" leaves 'lead' counting, while "backing vocals" vetoes it.
TEST (KeywordMatcher, Exclusions)
{
    const struct
    {
        const char* fileName;
        const char* candidates;
        int vocalRules;
    } cases[] = {
        { "Vox_Lead.wav", "Vocals", 2 },
        { "Lead.wav", "Vocals", 1 },
        { "Vox_Choir.wav", "", 0 },                    // stem-wide exclusion removes the stem
        { "Vox_Choirs.wav", "", 0 },                   // exclusions take plural forms too
        { "Vox_Lead_Dbl.wav", "Vocals", 1 },           // the lead rule is vetoed, vox still counts
        { "Lead_Dbl.wav", "", 0 },
        { "Vox_Vocal_Backing_Lead.wav", "Vocals", 2 }, // a phrase exclusion needs its words in order
        { "Vox_Lead_Backing_Vocals.wav", "Vocals", 1 },
    };

    // Exclusions with no words, such as " -- ", veto nothing, as "Lead.wav" still matches.
    const auto schema = schemaOf ({ stem ("Vocals",
                                          { rule ("vox"),
                                            rule ("lead", KeywordMode::token, 0, { "dbl", " -- ", "backing vocal" }) },
                                          0, { "choir", "" }) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto result = matchName (schema, c.fileName);
        EXPECT_EQ (candidateNames (result), c.candidates);

        if (! result.candidates.empty())
        {
            EXPECT_EQ (result.candidates[0].matchedRules, c.vocalRules);
        }
    }
}

// "strings" against "strigns" is two edits, past the one allowed. Patterns or tokens as short as
// three letters never match approximately, and phrases never do. Accented letters count as edits:
// "ebene" is two away from the pattern and "ébene" only one.
TEST (KeywordMatcher, FuzzyRules)
{
    const struct
    {
        bool enabled;
        const char* pattern;
        const char* fileName;
        bool hits;
    } cases[] = {
        { false, "strings", "strings.wav", false },
        { true, "strings", "string.wav", true },     // one deletion
        { true, "strings", "stringz.wav", true },    // one substitution
        { true, "strings", "strigns.wav", false },   // two edits
        { true, "strings", "str.wav", false },       // token shorter than the minimum
        { true, "pad", "pad.wav", false },           // pattern shorter than the minimum
        { true, "sound design", "sound design.wav", false }, // only single words
        { true, "Ébène", "ebene.wav", false },
        { true, "Ébène", "ébene.wav", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (utf8 (c.pattern) + " / " + utf8 (c.fileName));
        KeywordMatcher settings;
        settings.fuzzyEnabled = c.enabled;
        EXPECT_EQ (singleRuleHits (rule (utf8 (c.pattern), KeywordMode::fuzzy),
                                   utf8 (c.fileName), true, settings), c.hits);
    }
}

// Order of precedence as traced: an exact match first, then a phrase, then the count of matched
// rules, then the best rule priority, then the stem priority, and finally the stem name without
// regard to case.
TEST (KeywordMatcher, RankingOrder)
{
    // Each stem matches "Bass_Synth_Low.wav" with a different strength.
    const auto schema = schemaOf ({
        stem ("alpha", { rule ("bass") }),                                     // 1 rule
        stem ("Beta", { rule ("bass") }),                                      // same as alpha: name decides
        stem ("Gamma", { rule ("bass") }, 3),                                  // stem priority
        stem ("Delta", { rule ("bass", KeywordMode::token, 2) }),              // rule priority beats stem priority
        stem ("Epsilon", { rule ("bass"), rule ("low") }),                     // more rules beat priorities
        stem ("Zeta", { rule ("synth low", KeywordMode::phrase) }),            // phrase beats rule count
        stem ("Eta", { rule ("bass synth low", KeywordMode::exact) }),         // exact beats all
        stem ("Theta", { rule ("bass", KeywordMode::token, -5) }, 0, { "low" }), // excluded
        stem ("iota", { rule ("bass", KeywordMode::token, -5) }),              // negative priority counts as 0
    });

    // Theta is missing because its exclusion "low" is in the name. iota ranks last among the
    // single-rule stems because its -5 rule priority counts as 0, leaving only the name to
    // separate it from alpha and Beta.
    const auto result = matchName (schema, "Bass_Synth_Low.wav");
    EXPECT_EQ (candidateNames (result), "Eta|Zeta|Epsilon|Delta|Gamma|alpha|Beta|iota");
    // The last candidate, iota, reports 0 and not -5.
    EXPECT_EQ (result.candidates.back().bestRulePriority, 0);
    EXPECT_EQ (result.stemId, "id-Eta");
    EXPECT_EQ (result.reason, "Matched Eta on 'bass synth low' (whole name); ahead of Zeta (synth low).");

    // The tie among alpha, Beta and iota names every tied stem in ranking order, each with its own words.
    const auto tied = matchName (schemaOf ({ stem ("iota", { rule ("bass", KeywordMode::token, -5) }),
                                             stem ("Beta", { rule ("bass") }),
                                             stem ("alpha", { rule ("bass") }),
                                             stem ("Gamma", { rule ("bass") }, -1) }),
                                 "bass.wav");
    // Gamma's stem priority of -1 puts it behind the three tied stems, so the reason names only
    // alpha, Beta and iota, in that ranking order.
    EXPECT_EQ (tied.confidence, Confidence::ambiguous);
    EXPECT_TRUE (tied.stemId.isEmpty());
    EXPECT_EQ (tied.matchedKeywords.joinIntoString ("|"), "bass");
    EXPECT_EQ (tied.reason, "Equally strong match for alpha (bass), Beta (bass), iota (bass). Velvane will not choose for you.");
}

// The result starts full of stale values, so each reset is visible in the checks below.
TEST (KeywordMatcher, MatchReplacesAnEarlierResult)
{
    MatchResult result;
    result.stemId = "old";
    result.confidence = Confidence::confident;
    result.matchedKeywords.add ("old");
    result.candidates.resize (3);

    const KeywordMatcher settings;
    // match runs straight on a tokenised name; "pad.wav" matches nothing, so every field must come
    // back empty or unassigned.
    settings.match (result, schemaOf ({ stem ("Strings", { rule ("vln") }) }), tokeniseFileName ("pad.wav"));
    EXPECT_TRUE (result.stemId.isEmpty());
    EXPECT_EQ (result.confidence, Confidence::unassigned);
    EXPECT_TRUE (result.matchedKeywords.isEmpty());
    EXPECT_TRUE (result.candidates.empty());
}

// Each case puts one form on the rule side and the other on the file side, in every mode and in
// both kinds of exclusion. Reasons quote the rule exactly as it was written.
TEST (KeywordMatcher, ComposedAndDecomposedFormsOfAWordAreOneWord)
{
    // "Hörner" and "Électrique" as typed (one character per accented letter) and as some
    // systems store file names (the base letter followed by a combining accent).
    const char* const hornerComposed = "H\xc3\xb6rner";
    const char* const hornerDecomposed = "Ho\xcc\x88rner";
    const char* const electriqueComposed = "\xc3\xa9lectrique";
    const char* const electriqueDecomposed = "E\xcc\x81lectrique";

    KeywordMatcher fuzzy;
    fuzzy.fuzzyEnabled = true;

    const struct
    {
        const char* what;
        StemSchema schema;
        juce::String fileName;
        KeywordMatcher settings;
        const char* stemId;
        juce::String reason;
    } cases[] = {
        { "typed rule, stored name",
          schemaOf ({ stem ("Horns", { rule (utf8 (hornerComposed)) }) }),
          utf8 (hornerDecomposed) + " 01.wav", {}, "id-Horns", "Matched Horns on '" + utf8 (hornerComposed) + "'." },
        { "stored rule, typed name",
          schemaOf ({ stem ("Horns", { rule (utf8 (hornerDecomposed)) }) }),
          utf8 (hornerComposed) + " 01.wav", {}, "id-Horns", "Matched Horns on '" + utf8 (hornerDecomposed) + "'." },
        { "plural of a stored name",
          schemaOf ({ stem ("Horns", { rule (utf8 (hornerComposed)) }) }),
          utf8 (hornerDecomposed) + "s.wav", {}, "id-Horns", "Matched Horns on '" + utf8 (hornerComposed) + "'." },
        { "whole name",
          schemaOf ({ stem ("Horns", { rule (utf8 (hornerComposed), KeywordMode::exact) }) }),
          utf8 (hornerDecomposed) + ".wav", {}, "id-Horns", "Matched Horns on '" + utf8 (hornerComposed) + "' (whole name)." },
        { "approximate: no distance between the two forms",
          schemaOf ({ stem ("Horns", { rule (utf8 (hornerComposed), KeywordMode::fuzzy) }) }),
          utf8 (hornerDecomposed) + "x.wav", fuzzy, "id-Horns", "Matched Horns on '" + utf8 (hornerComposed) + "' (approximate)." },
        { "stem-wide exclusion",
          schemaOf ({ stem ("Piano", { rule ("piano") }, 0, { utf8 (electriqueComposed) }),
                      stem ("Keys", { rule ("piano " + utf8 (electriqueComposed), KeywordMode::phrase) }) }),
          "Piano " + utf8 (electriqueDecomposed) + " 01.wav", {}, "id-Keys",
          "Matched Keys on 'piano " + utf8 (electriqueComposed) + "' (phrase)." },
        { "rule exclusion",
          schemaOf ({ stem ("Piano", { rule ("piano", KeywordMode::token, 0, { utf8 (electriqueDecomposed) }) }) }),
          "Piano " + utf8 (electriqueComposed) + ".wav", {}, "", "No keyword from the schema appears in this file name." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = matchName (c.schema, c.fileName, c.settings);
        EXPECT_EQ (result.stemId, c.stemId);
        EXPECT_EQ (result.reason, c.reason);
    }

    // Rule words are composed as well as lower-cased, and the composed form comes first in the
    // joined result.
    EXPECT_EQ (ruleWords (utf8 (electriqueDecomposed) + " Piano").joinIntoString ("|"),
               utf8 (electriqueComposed) + "|piano");
    EXPECT_EQ (normaliseForMatching (utf8 (hornerDecomposed)), normaliseForMatching (utf8 (hornerComposed)));
}

// A surrogate on its own is kept as part of a word; it is not dropped or used to split.
TEST (KeywordMatcher, TextThatIsNotWellFormedKeepsEveryCharacter)
{
    // A lone surrogate stays a word character of its word and blocks composition across it;
    // the decomposed letter before it is still composed.
    const auto surrogate = juce::String::charToString (0xd800);
    // The composed, lower-cased word and the lone surrogate form one token, and the character
    // after the underscore forms a second token.
    const auto name = tokeniseFileName (utf8 ("Ho\xcc\x88rner") + surrogate + "_\xf0\x9d\x84\x9e.wav");
    EXPECT_EQ (name.tokens.joinIntoString ("|"), utf8 ("h\xc3\xb6rner") + surrogate + "|" + utf8 ("\xf0\x9d\x84\x9e"));
}
