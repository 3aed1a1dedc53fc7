// ours
#include "Language.h"

// std
#include <gtest/gtest.h>
#include <string_view>

namespace quendle {
namespace {

    // Checks Language's number and name lookups against one table, in both directions, then their
    // handling of letter case and of unknown input.
    TEST(LanguageTest, NumbersAndNamesGoBothWays)
    {
        const std::pair<std::uint32_t, std::string_view> expected[]
            = { { 1, "Japanese" }, { 2, "English" }, { 3, "French" }, { 4, "Italian" },
                  { 5, "German" }, { 7, "Spanish" }, { 8, "Korean" } };
        for (const auto& [number, name] : expected) {
            EXPECT_TRUE(Language::isValid(number)) << number;
            EXPECT_EQ(Language::name(number), name);
            EXPECT_EQ(Language::fromName(name), number) << name;
        }
        // A language added to kAll without a row in the table above fails here.
        EXPECT_EQ(Language::kAll.size(), std::size(expected));
    }

    TEST(LanguageTest, NamesAreFoundWhateverTheirCase)
    {
        for (std::string_view name : { "german", "GERMAN", "gErMaN" })
            EXPECT_EQ(Language::fromName(name), 5u) << name;
    }

    TEST(LanguageTest, NoLanguageForOtherNumbersOrNames)
    {
        // 0 and 9 lie just outside the numbers in use, and 6 is the gap between them.
        for (std::uint32_t number : { 0u, 6u, 9u, 0xFFFFFFFFu }) {
            EXPECT_FALSE(Language::isValid(number)) << number;
            EXPECT_EQ(Language::name(number), "") << number;
        }
        // The whole name must match: a prefix, a blank at either end, or the number as text finds
        // nothing.
        for (std::string_view name : { "", "Germa", "German ", " German", "Deutsch", "5" })
            EXPECT_EQ(Language::fromName(name), std::nullopt) << '"' << name << '"';
    }

} // namespace
} // namespace quendle
