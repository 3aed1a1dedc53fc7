// ours
#include "TextCodec.h"
#include "TextCharacters.h"

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Codes = TextCodec::Codes;

    struct Known {
        const char* text;
        Codes codes;
    };

    TEST(TextCodecTest, KnownTextsEncodeToTheGamesCodesAndBack)
    {
        const Known cases[] = {
            { "Kazza", { 0x0135, 0x0145, 0x015E, 0x015E, 0x0145 } },
            { "Meister", { 0x0137, 0x0149, 0x014D, 0x0157, 0x0158, 0x0149, 0x0156 } },
            { "A 0", { 0x012B, 0x01DE, 0x0121 } },
            { "Éé♂♀…", { 0x0168, 0x0188, 0x01BB, 0x01BC, 0x01AF } },
            { "\xE2\x80\x89", { 0x01E2 } }, // thin space, not the plain one
            { "", {} },
        };
        for (const Known& c : cases) {
            std::string problem;
            EXPECT_EQ(TextCodec::encode(c.text, problem), c.codes) << c.text << ": " << problem;
            EXPECT_EQ(TextCodec::decode(c.codes), c.text);
        }
    }

    TEST(TextCodecTest, EveryCodeOfTheTableRoundTripsAndNoOtherDoes)
    {
        std::size_t found = 0;
        for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
            const Codes one { static_cast<std::uint16_t>(code) };
            const std::string text = TextCodec::decode(one);
            std::string problem;
            const auto back = TextCodec::encode(text, problem);
            if (TextCharacters::character(one[0])) {
                ++found;
                EXPECT_EQ(back, one) << std::hex << code;
            } else {
                // Shown escaped, and never written back as some other code.
                EXPECT_EQ(text.front(), '[') << std::hex << code;
                EXPECT_FALSE(back.has_value()) << std::hex << code;
            }
        }
        EXPECT_EQ(found, TextCharacters::count());
        // Japanese, Western and Korean: the whole table of the generation.
        EXPECT_EQ(found, 2872u);
    }

    TEST(TextCodecTest, UnknownCodesAreShownAsTheirNumber)
    {
        // 0400 is where one source puts the first Hangul syllable; the table
        // follows the two that put it at 0401.
        EXPECT_EQ(TextCodec::decode({ 0x012B, 0x0400, 0xFFFE }), "A[0400][FFFE]");
    }

    TEST(TextCodecTest, RefusalsNameTheCharacter)
    {
        const std::pair<std::string, std::string> cases[] = {
            { "Ka[z", "the character \"[\" (U+005B)" }, { "Tab\there", "the character U+0009" },
            { "日本", "the character \"日\" (U+65E5)" },
            { "e\xCC\x81", "the character \"\xCC\x81\" (U+0301)" }, // decomposed é
            { "\xF0\x9F\x98\x80", "(U+1F600)" }, { "\xC3", "not valid UTF-8" }, // cut short
            { "\xC0\xAF", "not valid UTF-8" }, // overlong '/'
            { "\xED\xA0\x80", "not valid UTF-8" }, // a surrogate
            { "a\x80", "not valid UTF-8" },
            { "\xF4\x90\x80\x80", "not valid UTF-8" }, // past U+10FFFF
        };
        for (const auto& [text, expected] : cases) {
            std::string problem;
            EXPECT_FALSE(TextCodec::encode(text, problem).has_value()) << text;
            EXPECT_NE(problem.find(expected), std::string::npos) << text << ": " << problem;
        }
    }

} // namespace
} // namespace quendle
