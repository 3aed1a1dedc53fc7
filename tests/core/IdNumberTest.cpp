// ours
#include "IdNumber.h"

// std
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quendle {
namespace {

    // Checks IdNumber::toFieldValue row by row: each IdCase pairs a typed text with its 16-bit
    // value or with a refusal, and the one TEST_P runs once per row.
    struct IdCase {
        const char* text;
        std::optional<std::uint16_t> stored; // nullopt: refused with the range warning
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // IdCase. The quotes make texts of blanks visible.
    void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

    class IdNumberTest : public ::testing::TestWithParam<IdCase> { };

    TEST_P(IdNumberTest, TextBecomesTheStoredValue)
    {
        EXPECT_EQ(IdNumber::toFieldValue(GetParam().text), GetParam().stored)
            << "text \"" << GetParam().text << "\"";
    }

    // The range is checked before rounding: "65535.4" and "-0.4" are refused although they would
    // round to 65535 and 0. "1e-310" still fits a double as a subnormal and gives 0, while
    // "1e-400" underflows and is refused.
    INSTANTIATE_TEST_SUITE_P(Texts, IdNumberTest,
        ::testing::Values(IdCase { "0", 0 }, IdCase { "65535", 65535 }, IdCase { "65536", {} },
            IdCase { "-1", {} }, IdCase { "12.4", 12 }, IdCase { "12.6", 13 },
            // An exact half rounds up.
            IdCase { "12.5", 13 }, IdCase { "0.5", 1 }, IdCase { "65535.4", {} },
            IdCase { "65535.5", {} }, IdCase { "-0.4", {} }, IdCase { " 42 ", 42 },
            IdCase { "\t7", 7 }, IdCase { "+7", 7 }, IdCase { "007", 7 }, IdCase { "1e3", 1000 },
            IdCase { "", {} }, IdCase { "   ", {} }, IdCase { "abc", {} }, IdCase { "12a", {} },
            IdCase { "1 2", {} }, IdCase { "1,5", {} }, IdCase { "0x10", {} }, IdCase { "inf", {} },
            IdCase { "nan", {} }, IdCase { "1e999", {} }, IdCase { "+-1", {} }, IdCase { ".", {} },
            IdCase { "++1", {} }, IdCase { ".5", 1 }, IdCase { "5.", 5 }, IdCase { "1e-400", {} },
            IdCase { "1e-310", 0 }, IdCase { "-", {} }, IdCase { "1e", {} },
            IdCase { "12.5e0", 13 }));

} // namespace
} // namespace quendle
