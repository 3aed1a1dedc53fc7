// ours
#include "Personality.h"
#include "GameList.h"

// std
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace quendle {
namespace {

    // Straight from the definitions, one value at a time: slow but beyond doubt.
    // Gives up after `limit` values, saying so through `exhausted`.
    std::optional<std::uint32_t> bruteSmallest(std::uint32_t start, int nature,
        std::uint16_t publicId, std::uint16_t secretId, bool shiny, std::uint64_t limit,
        bool& exhausted)
    {
        // Separates the two ways of returning nothing: with exhausted false no fitting value
        // exists up to 0xFFFFFFFF, with it true the search merely stopped.
        exhausted = false;
        std::uint64_t steps = 0;
        // The counter has 64 bits because a 32-bit one would wrap to 0 after 0xFFFFFFFF and the
        // loop would never end. The start itself is tried first, so a start that fits is its own
        // answer.
        for (std::uint64_t x = start; x <= 0xFFFFFFFFu; ++x, ++steps) {
            // Tested before the value is looked at, so a stopped search has covered exactly start
            // to start + limit - 1.
            if (steps == limit) {
                exhausted = true;
                return std::nullopt;
            }
            const auto pv = static_cast<std::uint32_t>(x);
            if (Personality::nature(pv) == nature
                && Personality::isShiny(pv, publicId, secretId) == shiny)
                return pv;
        }
        return std::nullopt;
    }

    // More steps than there are 32-bit values, so the search always runs to a hit or to the top.
    constexpr std::uint64_t kUnlimited = ~std::uint64_t { 0 };

    // A shiny value with the given high half for these IDs.
    std::uint32_t shinyWithHigh(
        std::uint16_t high, std::uint16_t publicId, std::uint16_t secretId, unsigned k)
    {
        // XORing the result's two halves with both IDs leaves k, so any k below 8 makes the value
        // shiny. With high 0x1234, IDs 7 and 0 and k 0, the low half is 0x1233, and 0x1234 ^
        // 0x1233 ^ 7 ^ 0 = 0.
        const std::uint32_t low = (high ^ publicId ^ secretId ^ k) & 0xFFFF;
        return (std::uint32_t { high } << 16) | low;
    }

    // Compares a picker's answer with the brute force. Within the limit the two must be equal,
    // including both finding nothing.
    void expectAgreesWithBruteForce(std::uint32_t start, std::uint16_t publicId,
        std::uint16_t secretId, int nature, bool shiny, std::optional<std::uint32_t> got,
        std::uint64_t limit)
    {
        bool exhausted = false;
        const auto want = bruteSmallest(start, nature, publicId, secretId, shiny, limit, exhausted);
        if (exhausted) {
            // Beyond what the brute force looked at: only the bound is known.
            if (got) {
                // The brute force found no hit among the first limit values, so an answer nearer
                // than that would be wrong. The subtraction is done in 64 bits to match the limit.
                EXPECT_GE(*got - std::uint64_t { start }, limit);
            }
        } else {
            EXPECT_EQ(got, want) << "start " << start << " ids " << publicId << "/" << secretId
                                 << " nature " << nature << " shiny " << shiny;
        }
    }

    // A nature's number is used as its row in this list, so the order matters as much as the
    // names. A moved row would put the wrong name on a value.
    TEST(PersonalityTest, NaturesAreTheGamesOrder)
    {
        const auto& natures = GameList::natures();
        ASSERT_EQ(natures.rowCount(), Personality::kNatureCount);
        const char* const expected[]
            = { "Hardy", "Lonely", "Brave", "Adamant", "Naughty", "Bold", "Docile", "Relaxed",
                  "Impish", "Lax", "Timid", "Hasty", "Serious", "Jolly", "Naive", "Modest", "Mild",
                  "Quiet", "Bashful", "Rash", "Calm", "Gentle", "Sassy", "Careful", "Quirky" };
        for (int i = 0; i < natures.rowCount(); ++i)
            EXPECT_EQ(natures.row(i), expected[i]) << "row " << i;
    }

    // The nature is the remainder by 25: 142 gives 17, 2151 gives 1, 136 gives 11 and 1116 gives
    // 16. The row lookup then ties that number to the name.
    TEST(PersonalityTest, ShippedTradesHaveTheirNaturesAndAreNotShiny)
    {
        struct Shipped {
            std::uint32_t personality;
            std::uint16_t id;
            int nature;
            const char* name;
        };
        const Shipped trades[] = { { 142, 25643, 17, "Quiet" }, { 2151, 44142, 1, "Lonely" },
            { 136, 19248, 11, "Hasty" }, { 1116, 53277, 16, "Mild" } };
        for (const auto& t : trades) {
            EXPECT_EQ(Personality::nature(t.personality), t.nature) << t.personality;
            EXPECT_EQ(GameList::natures().row(Personality::nature(t.personality)), t.name);
            // The secret ID is taken as 0. For the first trade the XOR is 142 ^ 25643 = 0x64A5,
            // far above 7.
            EXPECT_FALSE(Personality::isShiny(t.personality, t.id, 0)) << t.personality;
        }
    }

    TEST(PersonalityTest, ShinyWhenTheFourHalvesXorBelowEight)
    {
        struct Case {
            std::uint32_t personality;
            std::uint16_t publicId;
            std::uint16_t secretId;
            bool shiny;
        };
        // The cases sit on both sides of the limit between 7 and 8. In 0x12341234 the halves
        // cancel out, so the IDs alone decide: 7 is shiny, 8 is not. The public and the secret ID
        // take turns in carrying the difference.
        const Case cases[] = {
            { 0x00000000, 0, 0, true },
            { 0x00000007, 0, 0, true },
            { 0x00000008, 0, 0, false },
            { 0x12341234, 0, 0, true },
            { 0x12341234, 7, 0, true },
            { 0x12341234, 0, 8, false },
            { 0xFFFF0000, 0xFF00, 0x00F8, true }, // xor 7 exactly
            { 0xFFFF0000, 0xFF00, 0x00F0, false }, // xor 15
            { 0xFFFFFFFF, 0, 0, true },
            { 0xFFFFFFFF, 0xFFFF, 0, false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(Personality::isShiny(c.personality, c.publicId, c.secretId), c.shiny)
                << std::hex << c.personality << " " << c.publicId << " " << c.secretId;
    }

    // The pickers search from the given value inclusive, so asking for what it already has must
    // return it unchanged. The last value, 0xFFFFFFFF, leaves no room to search further.
    TEST(PersonalityTest, PickersKeepAValueThatAlreadyFits)
    {
        for (std::uint32_t pv : { 0u, 142u, 0x12341234u, 0xFFFFFFFFu }) {
            const bool shiny = Personality::isShiny(pv, 25643, 0);
            EXPECT_EQ(Personality::withNature(pv, 25643, 0, Personality::nature(pv)), pv);
            EXPECT_EQ(Personality::withShininess(pv, 25643, 0, shiny), pv);
        }
    }

    // Natures run from 0 to 24. The numbers just outside give no value, rather than being wrapped
    // into the range.
    TEST(PersonalityTest, NoNatureOutsideTheList)
    {
        EXPECT_EQ(Personality::withNature(142, 25643, 0, -1), std::nullopt);
        EXPECT_EQ(Personality::withNature(142, 25643, 0, 25), std::nullopt);
    }

    TEST(PersonalityTest, NaturePickerIsTheSmallestWithTheSameShininess)
    {
        // A fixed seed lets a failing round be run again with the same numbers.
        std::mt19937 random(2151);
        for (int round = 0; round < 40; ++round) {
            const auto publicId = static_cast<std::uint16_t>(random());
            const auto secretId = static_cast<std::uint16_t>(random());
            // Half the starts shiny, the hard case: the answer must be shiny too.
            const std::uint32_t start = round % 2 == 0
                ? static_cast<std::uint32_t>(random())
                : shinyWithHigh(static_cast<std::uint16_t>(random()), publicId, secretId,
                    static_cast<unsigned>(random() % 8));
            const int nature = static_cast<int>(random() % 25);
            // The limit of 1 << 22 values spans 64 high halves. A high half has eight shiny low
            // halves in a row, which cover 8 of the 25 natures, so about one high half in three
            // holds a hit and the limit is normally enough.
            expectAgreesWithBruteForce(start, publicId, secretId, nature,
                Personality::isShiny(start, publicId, secretId),
                Personality::withNature(start, publicId, secretId, nature), 1u << 22);
        }
    }

    // The mirror of the test above: here the nature is kept and the shininess is chosen.
    TEST(PersonalityTest, ShinyPickerIsTheSmallestWithTheSameNature)
    {
        std::mt19937 random(1116);
        for (int round = 0; round < 40; ++round) {
            const auto publicId = static_cast<std::uint16_t>(random());
            const auto secretId = static_cast<std::uint16_t>(random());
            const std::uint32_t start = round % 2 == 0
                ? static_cast<std::uint32_t>(random())
                : shinyWithHigh(static_cast<std::uint16_t>(random()), publicId, secretId,
                    static_cast<unsigned>(random() % 8));
            // One of the two is what the start already has, so that pass expects the start back.
            // The other makes the picker search.
            for (bool shiny : { true, false })
                expectAgreesWithBruteForce(start, publicId, secretId, Personality::nature(start),
                    shiny, Personality::withShininess(start, publicId, secretId, shiny), 1u << 22);
        }
    }

    TEST(PersonalityTest, PickersNearTheTopMatchBruteForceIncludingNone)
    {
        // From these starts the brute force can run to the end, so "none" is
        // checked as well as the values.
        const std::uint32_t starts[] = { 0xFFFF0000, 0xFFFF8000, 0xFFFFFF00, 0xFFFFFFE0, 0xFFFFFFF7,
            0xFFFFFFF8, 0xFFFFFFFF };
        // With high half 0xFFFF and IDs 0 and 0, the shiny low halves are 0xFFF8 to 0xFFFF; with 8
        // and 0 they are 0xFFF0 to 0xFFF7. The starts 0xFFFFFFF7 and 0xFFFFFFF8 lie on either side
        // of that border.
        const std::pair<std::uint16_t, std::uint16_t> ids[]
            = { { 0, 0 }, { 7, 0 }, { 8, 0 }, { 0xFFFF, 0 }, { 0x1234, 0xFFF0 }, { 25643, 0 } };
        // At most 65536 values remain above any of these starts, which is what makes the unlimited
        // search affordable. From 0xFFFFFFFF a single value is left, of nature 20, so asking for
        // another nature must give nothing.
        for (std::uint32_t start : starts) {
            for (const auto& [publicId, secretId] : ids) {
                for (bool shiny : { true, false })
                    expectAgreesWithBruteForce(start, publicId, secretId,
                        Personality::nature(start), shiny,
                        Personality::withShininess(start, publicId, secretId, shiny), kUnlimited);
                // withNature keeps the start's shininess, so the brute force has to look for that
                // same shininess.
                const bool shiny = Personality::isShiny(start, publicId, secretId);
                for (int nature = 0; nature < Personality::kNatureCount; ++nature)
                    expectAgreesWithBruteForce(start, publicId, secretId, nature, shiny,
                        Personality::withNature(start, publicId, secretId, nature), kUnlimited);
            }
        }
    }

    TEST(PersonalityTest, ShinySearchFromEveryNatureAtZeroIsShinyWithThatNature)
    {
        // Each pick from 0 searches many high halves for some IDs; the result
        // must still be a hit, and nothing smaller may be a hit.
        for (std::uint16_t trainer :
            { std::uint16_t { 0 }, std::uint16_t { 0x5A5A }, std::uint16_t { 0xFFFF } }) {
            // A start below 25 is its own nature, so using the nature number as the start is the
            // shortest way to get each one.
            for (int nature = 0; nature < Personality::kNatureCount; ++nature) {
                // IDs xoring to 0, nature 15, from high half 4: eight high halves
                // without a hit, the longest run found in a survey of the IDs.
                const std::uint32_t start = trainer == 0 && nature == 15
                    ? 0x40000u + (15 + 25 - 0x40000u % 25) % 25
                    : static_cast<std::uint32_t>(nature);
                // withShininess keeps the nature of its start, so the start must already have the
                // wanted one. In the special case 0x40000 % 25 is 19 and (15 + 25 - 19) % 25 is
                // 21, which gives 0x40015, of nature 15.
                const auto got = Personality::withShininess(start, trainer, 0, true);
                // Stops the test here if nothing was found, because the lines below dereference
                // the result.
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(Personality::nature(*got), nature);
                EXPECT_TRUE(Personality::isShiny(*got, trainer, 0));
                // The checks above show that the value is a hit; this one shows that no smaller
                // hit was passed over.
                expectAgreesWithBruteForce(
                    start, trainer, 0, nature, true, got, std::uint64_t { 1 } << 22);
            }
        }
    }

} // namespace
} // namespace quendle
