#pragma once

// ours
#include "ChangeSet.h"
#include "RomHandle.h"

// std
#include <string>
#include <vector>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

// The trades as one JSON document, and such a document read back as changes.
// Every field of the record appears under its TradeRecord name; list fields
// and the language carry their number and name, the nature and shininess
// are derived, and the fields the game does not read are raw numbers that
// an import must leave as they are.
class TradeJson {
public:
    // The version of the document's form; see quendle-trades(1) for what it keeps.
    static constexpr int kFormat = 1;

    static nlohmann::ordered_json document(RomHandle& rom);

    // The changes a document asks for, every value checked; throws
    // CommandFailure (kRefused) listing every problem when any value is bad.
    // Trades the document leaves out are not changed, nor are fields it
    // leaves out, gives as null or gives as the ROM held them when read: a
    // field counts as changed only when the document says otherwise.
    // For one ROM; a batch keeps a DocumentPlan for all of them.
    static ChangeSet plan(
        const nlohmann::ordered_json& document, RomHandle& rom, const std::string& source);

    // Whether the field is given as {"value", "name"}.
    static bool hasNames(RecordField field);

private:
    static nlohmann::ordered_json trade(RomHandle& rom, int trade);
};

} // namespace quendle
