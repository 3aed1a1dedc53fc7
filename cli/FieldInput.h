#pragma once

// ours
#include "GameTable.h"
#include "TradeRecord.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// A value for one record field as a user or a file gives it, turned into what
// the record holds and checked against the field's list or range. Messages
// name the field and what it takes.
class FieldInput {
public:
    struct Result {
        std::optional<std::uint32_t> value;
        std::string error;
    };

    // Text from the command line or a JSON string: species and items as a
    // row number or name, the ID No. by the window's rules, the language as
    // its number or name, the trainer gender as 0, 1, male or female, every
    // other field as a decimal or 0x-prefixed hexadecimal number.
    static Result fromText(const GameInfo& game, RecordField field, std::string_view text);
    // A JSON number; the ID No. rounds fractions as the window does.
    static Result fromNumber(const GameInfo& game, RecordField field, long long value);
    static Result fromFraction(const GameInfo& game, RecordField field, double value);

    // Row of GameList::natures(), by number or name.
    static Result nature(std::string_view text);

    // Whole decimal or 0x-prefixed hexadecimal text; values too large for a
    // long long come back as its largest, which every range refuses.
    static std::optional<long long> integer(std::string_view text);
};

} // namespace quendle
