// ours
#include "TradeTable.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    // The code is a std::string because some cases hold NULs, which a plain C string would cut
    // short.
    struct CodeCase {
        std::string code;
        const char* name; // nullptr: refused
    };

    // Gtest calls this to describe a case. Bytes outside printable ASCII become '?', so the code
    // "ADA\0" is shown as ADA?.
    void PrintTo(const CodeCase& c, std::ostream* os)
    {
        for (char ch : c.code)
            *os << (ch >= ' ' && ch <= '~' ? ch : '?');
    }

    class GameCodeTest : public ::testing::TestWithParam<CodeCase> { };

    TEST_P(GameCodeTest, AcceptsExactlyTheCodesOfTheGameTable)
    {
        const auto& c = GetParam();
        const auto name = TradeTable::gameName(c.code);
        if (c.name) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, c.name);
        } else {
            EXPECT_FALSE(name.has_value());
        }
    }

    // The explicit length in std::string("ADA\0", 4) keeps the NUL. Without it the string would
    // stop at three characters and merely repeat the "ADA" case.
    INSTANTIATE_TEST_SUITE_P(Codes, GameCodeTest,
        ::testing::Values(CodeCase { "ADAE", "Pokémon Diamond" },
            CodeCase { "APAE", "Pokémon Pearl" }, CodeCase { "adae", nullptr },
            CodeCase { "apae", nullptr }, CodeCase { "ADAX", nullptr },
            CodeCase { "ADA ", nullptr }, CodeCase { std::string("ADA\0", 4), nullptr },
            CodeCase { std::string(4, '\0'), nullptr }, CodeCase { "ADAEX", nullptr },
            CodeCase { "ADA", nullptr }, CodeCase { "CPUE", "Pokémon Platinum" },
            CodeCase { "IPKE", "Pokémon HeartGold" }, CodeCase { "IPGE", "Pokémon SoulSilver" },
            CodeCase { "cpue", nullptr }, CodeCase { "CPUX", nullptr }));

    // Trades lie 80 bytes apart: 59117216 + 80 = 59117296. Within a trade the offered species
    // comes first, the ID 32 bytes after it, the item 60 and the requested species 76.
    TEST(TradeTableTest, OffsetsMatchTheShippedTable)
    {
        // Requested, offered, item, ID for trades 1 to 4, as the games lay them out.
        const std::int64_t expected[4][4] = {
            { 59117216, 59117140, 59117200, 59117172 },
            { 59117296, 59117220, 59117280, 59117252 },
            { 59117376, 59117300, 59117360, 59117332 },
            { 59117456, 59117380, 59117440, 59117412 },
        };
        // Must keep the column order of `expected`, since `f` indexes both.
        const TradeField order[4] = { TradeField::RequestedSpecies, TradeField::OfferedSpecies,
            TradeField::HeldItem, TradeField::IdNo };
        for (int trade = 1; trade <= 4; ++trade)
            for (int f = 0; f < 4; ++f)
                EXPECT_EQ(TradeTable::fieldOffset(trade, order[f]), expected[trade - 1][f])
                    << "trade " << trade << " field " << f;
        // The same offsets in hex: 0x3860E54 is 59117140, and 0x3860F91 is 59117456 + 1, the
        // second byte of trade 4's requested species.
        EXPECT_EQ(TradeTable::fieldOffset(1, TradeField::OfferedSpecies), 0x3860E54);
        EXPECT_EQ(TradeTable::fieldOffset(4, TradeField::RequestedSpecies) + 1, 0x3860F91);
    }

    // The trade number is passed as text. Numbers outside 1 to 4 and empty text give an empty
    // name, not an error.
    TEST(TradeTableTest, PlacesByTradeNumber)
    {
        EXPECT_EQ(TradeTable::placeName("1"), "Oreburgh City");
        EXPECT_EQ(TradeTable::placeName("2"), "Eterna City");
        EXPECT_EQ(TradeTable::placeName("3"), "Snowpoint City");
        EXPECT_EQ(TradeTable::placeName("4"), "Route 226");
        EXPECT_EQ(TradeTable::placeName("5"), "");
        EXPECT_EQ(TradeTable::placeName(""), "");
    }

} // namespace
} // namespace quendle
