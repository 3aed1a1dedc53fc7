// ours
#include "NameRules.h"
#include "MessageFile.h"
#include "ShippedFiles.h"
#include "TextCharacters.h"
#include "TextCodec.h"

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = NameRules::Kind;

    // Checks what names a game accepts, with the rules chosen by its four-letter code, and the
    // character codes behind them. The tests cover the codes of kana and Hangul, the length
    // limits, the script each language allows and, last, the English rule against the shipped
    // message banks. NameRules::check gives an empty string for a name it accepts and otherwise
    // the reason. The result of find is dereferenced at once, so a code must be one that GameTable
    // knows.
    NameRules rulesOf(const char* code) { return NameRules(*GameTable::find(code)); }

    TEST(NameRulesTest, KanaAndHangulRoundTripThroughTheirCodes)
    {
        const struct {
            const char* text;
            std::vector<std::uint16_t> codes;
        } cases[] = {
            { "あいう", { 0x0003, 0x0005, 0x0007 } },
            { "ケーシィ", { 0x0062, 0x00F1, 0x0068, 0x0054 } },
            { "ＡＺ０９", { 0x00AC, 0x00C5, 0x00A2, 0x00AB } },
            { "가각", { 0x0401, 0x0402 } }, // the two sources that agree
            { "힝", { 0x0D2E } },
        };
        // Each direction is compared with the table and not with the other, so an encoder and a
        // decoder that share a mistake do not pass.
        for (const auto& c : cases) {
            std::string problem;
            EXPECT_EQ(TextCodec::encode(c.text, problem), c.codes) << c.text << ": " << problem;
            EXPECT_EQ(TextCodec::decode(c.codes), c.text);
        }
        // The one code the sources give to 가 and the table does not.
        EXPECT_EQ(TextCharacters::character(0x0400), nullptr);
    }

    TEST(NameRulesTest, TheLimitsAreThoseOfTheRomsLanguage)
    {
        // In these rows the codes ending in J or K allow 5 characters for both kinds; the others
        // allow 10 for a nickname and 7 for a trainer.
        const struct {
            const char* code;
            std::size_t nickname;
            std::size_t trainer;
        } cases[] = { { "ADAJ", 5, 5 }, { "CPUK", 5, 5 }, { "IPGK", 5, 5 }, { "IPKJ", 5, 5 },
            { "ADAE", 10, 7 }, { "CPUD", 10, 7 }, { "IPGS", 10, 7 } };
        for (const auto& c : cases) {
            const NameRules rules = rulesOf(c.code);
            EXPECT_EQ(rules.limit(Kind::Nickname), c.nickname) << c.code;
            EXPECT_EQ(rules.limit(Kind::Trainer), c.trainer) << c.code;
        }
        // Exactly at the limit. Characters are counted, not bytes: these five kana take 15 bytes
        // in UTF-8.
        EXPECT_EQ(rulesOf("CPUJ").check(Kind::Nickname, "あいうえお"), "");
        EXPECT_EQ(rulesOf("CPUJ").check(Kind::Trainer, "あいうえおか"),
            "has 6 characters; the game shows at most 5.");
        EXPECT_EQ(rulesOf("IPGK").check(Kind::Nickname, "가나다라마바"),
            "has 6 characters; the game shows at most 5.");
        // Ten letters just fit a nickname, while eight are already one too many for a trainer in
        // the same game.
        EXPECT_EQ(rulesOf("ADAE").check(Kind::Nickname, "Abcdefghij"), "");
        EXPECT_EQ(rulesOf("ADAE").check(Kind::Trainer, "Abcdefgh"),
            "has 8 characters; the game shows at most 7.");
        EXPECT_EQ(rulesOf("ADAE").check(Kind::Trainer, ""),
            "is empty: a name needs at least one character.");
    }

    TEST(NameRulesTest, ANameMustBeInTheScriptOfTheRomsLanguage)
    {
        // No name here is longer than five characters, the smallest limit, so a refusal for length
        // can never stand in for one about the script.
        const struct {
            const char* code;
            const char* name;
            bool allowed;
        } cases[] = {
            { "CPUJ", "ケンジ", true },
            { "CPUJ", "ＫＥＮ１", true }, // full-width Latin is the Japanese games' own
            { "CPUJ", "Ken", false }, // half-width is not
            { "CPUJ", "ケン1", false },
            { "CPUJ", "가나", false },
            { "IPGK", "가나다", true },
            { "IPGK", "가나1!", true }, // digits and punctuation the Korean texts borrow
            { "IPGK", "가A", false }, // but no Latin letter
            { "IPGK", "가é", false },
            { "IPGK", "ケン", false },
            { "ADAD", "Käthe", true },
            { "CPUF", "Œuf×2", true },
            { "IPKE", "Nido♂", true },
            { "IPKE", "Nido㊛", true }, // as the English texts write a female species
            { "ADAE", "ケン", false },
            { "ADAE", "ＫＥＮ", false },
            { "IPKS", "가", false },
        };
        for (const auto& c : cases) {
            const std::string refusal = rulesOf(c.code).check(Kind::Nickname, c.name);
            if (c.allowed) {
                EXPECT_EQ(refusal, "") << c.code << " " << c.name;
            } else {
                // The wording tells a refusal for the script from one for length or for a
                // character the table lacks.
                EXPECT_NE(refusal.find("is not one the game's"), std::string::npos)
                    << c.code << " " << c.name << ": " << refusal;
            }
        }
        // The message names the first character that is refused, here "K", and the language of the
        // game.
        EXPECT_EQ(rulesOf("CPUJ").check(Kind::Nickname, "Ken"),
            "cannot be written: the character \"K\" is not one the game's Japanese texts use.");
        // A character the table lacks is refused as before, naming it.
        EXPECT_EQ(rulesOf("ADAE")
                      .check(Kind::Nickname, "日本")
                      .rfind("cannot be written: the character \"日\" (U+65E5)", 0),
            0u);
        EXPECT_FALSE(NameRules::allowedIn(6, 0x012B)); // 6 is no language
        EXPECT_FALSE(NameRules::allowedIn(2, 0xE000)); // a line break is no character
    }

    // The rule stands on the games' own texts: every character of every
    // shipped English bank, names and dialogue, passes it for English, and
    // none of them for Japanese.
    TEST(NameRulesTest, TheShippedEnglishTextsKeepToTheirRule)
    {
        const struct {
            GameFamily family;
            std::vector<int> banks;
        } cases[] = { { GameFamily::DiamondPearl, { 67, 89, 171, 326, 584 } },
            { GameFamily::Platinum, { 74, 97, 180, 370, 643 } },
            { GameFamily::HeartGoldSoulSilver,
                { 47, 200, 344, 345, 388, 463, 535, 537, 562, 596, 608, 634 } } };
        // Counts the characters checked, so that the test cannot pass by having looked at nothing.
        std::size_t characters = 0;
        for (const auto& c : cases) {
            for (int bank : c.banks) {
                // Goes through the same decoder as any message file, so a bank it refuses stops
                // the test with its number and the reason.
                const auto bytes = ShippedFiles::messageBank(c.family, bank);
                std::string problem;
                const auto file = MessageFile::decode(bytes.data(), bytes.size(), problem);
                ASSERT_TRUE(file) << bank << ": " << problem;
                for (const auto& text : file->texts()) {
                    for (std::size_t i = 0; i < text.size(); ++i) {
                        const std::uint16_t code = text[i];
                        if (code == 0xFFFE) { // a command: id, argument count, arguments
                            // Lands on the command's last argument, and the loop's ++i then steps
                            // past it. For 0xFFFE, id, 2, a, b at index 0, i becomes 0 + 2 + 2 =
                            // 4, the place of b. Without this, ids and arguments would be tested
                            // as characters. If the text ends before the count, 0 is used and the
                            // loop ends.
                            i += 2 + (i + 2 < text.size() ? text[i + 2] : 0);
                            continue;
                        }
                        // These marks are no characters and allowedIn refuses 0xE000, so they must
                        // be left out before the check.
                        if (code == 0xE000 || code == 0x25BC || code == 0x25BD)
                            continue; // line, paragraph and scroll marks
                        ++characters;
                        // 2 is English in the numbering of Language, and 1 in the next check is
                        // Japanese.
                        EXPECT_TRUE(NameRules::allowedIn(2, code))
                            << bank << " " << std::hex << code;
                        // Codes below 0x0100 are exempt, since the Japanese rule may allow them as
                        // well; from 0x0100 up, each code found in the English texts must be
                        // refused for Japanese.
                        EXPECT_FALSE(NameRules::allowedIn(1, code) && code >= 0x0100)
                            << bank << " " << std::hex << code;
                    }
                }
            }
        }
        // A floor, not an exact count: it fails if banks come back nearly empty or if the skipping
        // above swallows most of the text.
        EXPECT_GT(characters, 20000u);
    }

} // namespace
} // namespace quendle
