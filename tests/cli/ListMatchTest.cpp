// ours
#include "ListMatch.h"
#include "GameList.h"

// std
#include <string>
#include <vector>

// GoogleTest
#include <gtest/gtest.h>

// ICU
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

namespace quendle {

namespace {

    // The fold as ICU gives it for a whole text: the program's table is
    // worked out one code point at a time, and must come to the same.
    std::string icuFolded(const std::string& text)
    {
        // ICU calls that are handed a failed status return without doing anything, so one status
        // runs through the calls below and is looked at once, before the trimming.
        UErrorCode status = U_ZERO_ERROR;
        // Looked up on the first call only, since the tests call this for each assigned code
        // point. ICU owns both instances, so they must not be deleted.
        static const icu::Normalizer2* const nfd = icu::Normalizer2::getNFDInstance(status);
        static const icu::Normalizer2* const nfc = icu::Normalizer2::getNFCInstance(status);
        // The nonspacing marks, category Mn, which are what counts as an accent here. Parsing the
        // pattern is slow, hence static as well.
        static const icu::UnicodeSet marks(u"[:Mn:]", status);
        icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
        for (const char16_t quote : { u'\u2018', u'\u2019', u'\u02BC' })
            s.findAndReplace(icu::UnicodeString(quote), icu::UnicodeString(u'\''));
        s.foldCase(U_FOLD_CASE_DEFAULT);
        // Splits é into e and U+0301, so that the mark stands alone and can be left out. A letter
        // without a decomposition keeps its stroke: "Łódź" ends as "łodz".
        const icu::UnicodeString decomposed = nfd->normalize(s, status);
        icu::UnicodeString kept;
        // Steps by code point, not by UTF-16 unit, so that a surrogate pair is looked up as one
        // character.
        for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
            // The kana voicing marks are in Mn too, so ば is kept as は.
            if (!marks.contains(decomposed.char32At(i)))
                kept.append(decomposed.char32At(i));
        }
        std::string out;
        // Puts together again what the decomposition split without leaving a mark out, such as a
        // Hangul syllable, whose parts are letters.
        nfc->normalize(kept, status).toUTF8String(out);
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void.
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        // Trims spaces and tabs only, and only at the ends. A text of nothing else gives the empty
        // string, as substr would throw on npos.
        const auto first = out.find_first_not_of(" \t");
        if (first == std::string::npos)
            return {};
        // For "  ho-oh\t" the first kept byte is 2 and the last is 6, so five bytes are taken.
        return out.substr(first, out.find_last_not_of(" \t") - first + 1);
    }

    std::string utf8(UChar32 c)
    {
        std::string out;
        icu::UnicodeString(c).toUTF8String(out);
        return out;
    }

    TEST(ListMatchTest, FoldsEveryCodePointAsIcuDoes)
    {
        int differing = 0;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            // A lone surrogate has no UTF-8 form. What is unassigned is judged by the ICU linked
            // in, so the range tested follows its Unicode version.
            if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED)
                continue;
            const std::string text = utf8(c);
            // The count goes up on a mismatch only, and keeps going after the fifth, the last one
            // to be printed. A broken table thus gives a few examples and the full number, not a
            // flood.
            if (ListMatch::folded(text) != icuFolded(text) && ++differing <= 5)
                ADD_FAILURE() << "U+" << std::hex << c << ": " << ListMatch::folded(text)
                              << " instead of " << icuFolded(text);
        }
        EXPECT_EQ(differing, 0);
    }

    // Squeezed: folded, then each space and punctuation mark as ICU classes
    // them left out, the two signs of sex as letters.
    TEST(ListMatchTest, SqueezesEveryCodePointAsIcuClassesIt)
    {
        int differing = 0;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
            if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED)
                continue;
            // The letters on both sides keep a space from being trimmed as an end of the text, and
            // give a combining mark a base: for U+0020 the text is "a b" and the result "ab".
            const std::string text = "a" + utf8(c) + "b";
            // Starts from ICU's fold and not from ListMatch::folded, so that the expected text
            // owes nothing to the code under test.
            const icu::UnicodeString folded = icu::UnicodeString::fromUTF8(icuFolded(text));
            std::string expected;
            for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
                const UChar32 part = folded.char32At(i);
                // Both signs are symbols to ICU, not punctuation, so without these two branches
                // they would stay as they are. The letters are lower case because the text has
                // been folded by now.
                if (part == 0x2640)
                    expected += 'f';
                else if (part == 0x2642)
                    expected += 'm';
                else if (!(U_GET_GC_MASK(part) & (U_GC_Z_MASK | U_GC_P_MASK)))
                    expected += utf8(part);
            }
            if (ListMatch::squeezed(text) != expected && ++differing <= 5)
                ADD_FAILURE() << "U+" << std::hex << c << ": " << ListMatch::squeezed(text)
                              << " instead of " << expected;
        }
        EXPECT_EQ(differing, 0);
    }

    TEST(ListMatchTest, FoldsTextsAndEveryListRowAsIcuDoes)
    {
        // Whole texts, for what a single code point cannot show: marks after their base, blanks at
        // the ends, a sigma at the end of a word (folded like any other sigma), and letters that
        // fold to two, as the ligature in "ﬁne".
        std::vector<std::string> texts { "Poké Ball", "POKÉ BALL", "Poke\u0301 Ball", "  Ho-Oh\t",
            "Farfetch\u2019d", "ΌΣΟΣ", "Straße", "İstanbul", "ǅemal", "\u212Bngström", "ﬁne",
            "Nidoran♀", "ポケモン", "ば", "Łódź" };
        // The item lists are taken per game family because their spelling differs: row 4 has its
        // accent in Platinum and none in the default list.
        const GameList* lists[] = { &GameList::species(), &GameList::natures(),
            &GameList::items(GameFamily::DiamondPearl), &GameList::items(GameFamily::Platinum),
            &GameList::items(GameFamily::HeartGoldSoulSilver) };
        for (const GameList* list : lists) {
            for (int row = 0; row < list->rowCount(); ++row)
                texts.emplace_back(list->row(row));
        }
        for (const std::string& text : texts)
            EXPECT_EQ(ListMatch::folded(text), icuFolded(text)) << text;
    }

    TEST(ListMatchTest, KeepsBytesThatAreNoUtf8)
    {
        // FF occurs nowhere in UTF-8, and C3 opens a sequence that never comes. Both bytes pass
        // through as they are, while the letter before them is still folded.
        EXPECT_EQ(ListMatch::folded("A\xFF\xC3"), "a\xFF\xC3");
        EXPECT_EQ(ListMatch::folded("\xED\xA0\x80"), "\xED\xA0\x80"); // a surrogate
        // Decoded without a check on length, C1 81 would give 0x41 and come back as "a".
        EXPECT_EQ(ListMatch::folded("\xC1\x81"), "\xC1\x81"); // an overlong 'A'
    }

    // A text to look up and the row it must give. The list is held by reference, so it has to
    // outlive the case.
    struct Found {
        const GameList& list;
        std::string text;
        int row;
    };

    template <std::size_t N> void expectFound(const Found (&cases)[N])
    {
        for (const Found& c : cases) {
            // "row" is the noun the messages use for an entry, as in "no row is named"; it plays
            // no part in the expected row.
            const auto result = ListMatch::find(c.list, "row", c.text);
            EXPECT_EQ(result.row, c.row) << c.text << ": " << result.error;
        }
    }

    TEST(ListMatchTest, NamesMatchWithoutRegardToCaseOrAccents)
    {
        // The default item list has "Poke Ball" at row 4, so there the typed accent must be
        // dropped; further down the accent to drop is the row's own. Both sides of the comparison
        // have to be folded.
        const Found cases[] = {
            { GameList::items(), "Poké Ball", 4 },
            { GameList::items(), "POKE BALL", 4 },
            { GameList::items(), "poke ball", 4 },
            { GameList::items(), "  PoKé bAlL ", 4 },
            { GameList::items(), "Poke\u0301 Ball", 4 },
            // Rows that carry the accent themselves.
            { GameList::items(GameFamily::Platinum), "POKE BALL", 4 },
            { GameList::items(GameFamily::HeartGoldSoulSilver), "poké doll", 63 },
            { GameList::species(), "FARFETCH\u2019D", 83 },
            { GameList::species(), "farfetch'd", 83 },
            { GameList::natures(), "MODEST", 15 },
        };
        expectFound(cases);
    }

    // The spellings people type for the names with marks, spaces and signs.
    TEST(ListMatchTest, NamesMatchWithoutSpacesOrPunctuation)
    {
        // The species list writes row 122 as "Mr.Mime", so even the usual "Mr. Mime" is found only
        // with spaces and punctuation left out. "Nidoran F" and the name with its sign meet at
        // "nidoranf", while Porygon2 and Porygon-Z stay apart as "porygon2" and "porygonz".
        const Found cases[] = {
            { GameList::species(), "Mr. Mime", 122 },
            { GameList::species(), "mr mime", 122 },
            { GameList::species(), "MrMime", 122 },
            { GameList::species(), "MR.MIME", 122 },
            { GameList::species(), "Mime Jr.", 439 },
            { GameList::species(), "mime jr", 439 },
            { GameList::species(), "Porygon2", 233 },
            { GameList::species(), "Porygon 2", 233 },
            { GameList::species(), "porygon-z", 474 },
            { GameList::species(), "Porygon Z", 474 },
            { GameList::species(), "Nidoran\u2640", 29 },
            { GameList::species(), "Nidoran F", 29 },
            { GameList::species(), "nidoran-f", 29 },
            { GameList::species(), "NidoranF", 29 },
            { GameList::species(), "Nidoran\u2642", 32 },
            { GameList::species(), "nidoran m", 32 },
            { GameList::species(), "Farfetchd", 83 },
            { GameList::species(), "Farfetch\u2019d", 83 },
            { GameList::species(), "Ho-Oh", 250 },
            { GameList::species(), "hooh", 250 },
            { GameList::species(), "HO OH", 250 },
            { GameList::items(), "pokeball", 4 },
            { GameList::items(), "Pok\u00E9ball", 4 },
            { GameList::items(GameFamily::Platinum), "pokeball", 4 },
            { GameList::items(GameFamily::HeartGoldSoulSilver), "POKE-BALL", 4 },
            { GameList::items(), "xattack", 57 },
            { GameList::items(), "tm 01", 328 },
        };
        expectFound(cases);
    }

    // A name spelled exactly as one row wins over the rows that differ from it
    // only in spaces and punctuation; among those alone there is no choosing.
    TEST(ListMatchTest, ASqueezedNameThatFitsSeveralRowsIsRefused)
    {
        // The first three rows all squeeze to "mrmime" but fold to three different texts; "Mime"
        // is there to show that a mere part of the name is not counted.
        const std::vector<std::string_view> rows { "Mr. Mime", "Mr Mime", "MR-MIME", "Mime" };
        // Folded, this equals row 1 and no other, so the exact match decides before squeezing is
        // tried.
        EXPECT_EQ(ListMatch::find(rows, "species", "mr mime").row, 1);
        // No row folds to "mrmime", so the squeezed forms are compared, and three rows fit.
        const auto result = ListMatch::find(rows, "species", "MrMime");
        EXPECT_FALSE(result.row);
        EXPECT_EQ(result.error,
            "\"MrMime\" names 3 rows of the species list: 0 Mr. Mime, 1 Mr Mime, 2 MR-MIME; give "
            "the row number");
        // Nothing but signs is no name to squeeze: these are the rows it contains.
        EXPECT_EQ(ListMatch::find(rows, "species", ". ").error,
            "no species is named \". \"; rows that contain it: 0 Mr. Mime");
    }

    TEST(ListMatchTest, SqueezesSpacesAndPunctuationOfEveryScript)
    {
        // Pairs of a typed text and its squeezed form. The fullwidth digit stays because it is a
        // number and canonical decomposition leaves it alone. In the last pair the broken byte is
        // kept and the hyphen after it still goes.
        const struct {
            std::string text;
            std::string squeezed;
        } cases[] = {
            { "Mr. Mime", "mrmime" },
            { "Nidoran\u2640", "nidoranf" },
            { "Nidoran\u2642", "nidoranm" },
            { "Farfetch\u2019d", "farfetchd" },
            { "Pok\u00E9\u00A0Ball", "pokeball" }, // a no-break space
            { "\u00BFQu\u00E9?", "que" },
            { "\u30EA\u30F3\uFF12", "\u30EA\u30F3\uFF12" },
            { "\u30A2\u30A4\u30FB\u30A6\u30A8",
                "\u30A2\u30A4\u30A6\u30A8" }, // a katakana middle dot
            { "\u3000a\u3001b", "ab" }, // ideographic space and comma
            { "a+b=c$", "a+b=c$" }, // signs that are no punctuation stay
            { "A\xFF-", "a\xFF" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(ListMatch::squeezed(c.text), c.squeezed) << c.text;
        EXPECT_TRUE(ListMatch::sameName("Mr. Mime", "mr mime"));
        EXPECT_TRUE(ListMatch::sameName("Poké Ball", "POKEBALL"));
        EXPECT_FALSE(ListMatch::sameName("Mr. Mime", "Mime Jr."));
        // Both squeeze to nothing, and two empty names must not count as the same one; otherwise
        // any two texts of mere signs would match.
        EXPECT_FALSE(ListMatch::sameName("???", "!!!"));
    }

    struct Missed {
        const GameList& list;
        std::string text;
        std::string error;
    };

    TEST(ListMatchTest, AMissListsTheNearestRowsOrNone)
    {
        // Nearest means fewest edits between squeezed names: "pokebull" is one away from
        // "pokeball" and two from "pokedoll". "HM09" is one away from TM09 and from several HM
        // rows, so row order decides which three are shown. "Pikach" is one edit from Pikachu too,
        // but a row that contains the text is reported as such.
        const Missed cases[] = {
            { GameList::species(), "Pikachuu",
                "no row is named \"Pikachuu\"; the nearest: 25 Pikachu" },
            // Spaces and punctuation left out, the edits are counted on what remains.
            { GameList::items(), "Poke Bull",
                "no row is named \"Poke Bull\"; the nearest: 4 Poke Ball, 63 Poke Doll" },
            { GameList::items(GameFamily::Platinum), "Pokeba11",
                "no row is named \"Pokeba11\"; the nearest: 4 Poké Ball" },
            { GameList::species(), "Mr. Mine",
                "no row is named \"Mr. Mine\"; the nearest: 122 Mr.Mime" },
            // Nearest first, then by row; a few at most.
            { GameList::species(), "Slakng",
                "no row is named \"Slakng\"; the nearest: 289 Slaking, 119 Seaking" },
            { GameList::items(), "HM09",
                "no row is named \"HM09\"; the nearest: 336 TM09, 420 HM01, 421 HM02" },
            { GameList::species(), "Pikach",
                "no row is named \"Pikach\"; rows that contain it: 25 Pikachu" },
            { GameList::species(), "Qwxyzzy", "no row is named \"Qwxyzzy\"" },
        };
        for (const Missed& c : cases) {
            const auto result = ListMatch::find(c.list, "row", c.text);
            EXPECT_FALSE(result.row) << c.text;
            EXPECT_EQ(result.error, c.error);
        }
    }

    TEST(ListMatchTest, DistanceCountsCodePoints)
    {
        // Three edits: k to s, e to i, and a g added.
        EXPECT_EQ(ListMatch::distance("kitten", "sitting"), 3u);
        EXPECT_EQ(ListMatch::distance("", "abc"), 3u);
        // One, though é takes two bytes in UTF-8: counted in bytes it would be two. It also shows
        // that distance does not fold; its caller has to.
        EXPECT_EQ(ListMatch::distance("poké", "poke"), 1u);
        EXPECT_EQ(ListMatch::distance("same", "same"), 0u);
    }

} // namespace

} // namespace quendle
