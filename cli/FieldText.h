#pragma once

// ours
#include "GameTable.h"
#include "TradeRecord.h"

// std
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// How the program shows a field's value to a person and names it in JSON,
// with the lists of the ROM's game.
class FieldText {
public:
    // The list row, language or gender the value stands for; nothing for a
    // field without names or a value with no row.
    static std::optional<std::string> name(
        const GameInfo& game, RecordField field, std::uint32_t value);
    // The name when there is one, else the number: "Machop", "600 (no row)".
    static std::string shown(const GameInfo& game, RecordField field, std::uint32_t value);
    // Number and name, for change lines: "66 (Machop)".
    static std::string full(const GameInfo& game, RecordField field, std::uint32_t value);
    // The command-line option for a field: "iv-hp" for iv_hp.
    static std::string option(RecordField field);
};

} // namespace quendle
