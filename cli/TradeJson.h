#pragma once

// ours
#include "TradeChange.h"
#include "TradeSnapshot.h"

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
    static nlohmann::ordered_json document(const TradeSnapshot& snapshot);

    // The changes a document asks for, every value checked; throws
    // CommandFailure (kRefused) listing every problem when any value is bad.
    // Trades the document leaves out are not changed, nor are fields it
    // leaves out or gives as null.
    static std::vector<TradeChange> plan(const nlohmann::ordered_json& document,
        const TradeSnapshot& snapshot, const std::string& source);

private:
    static nlohmann::ordered_json trade(const TradeSnapshot& snapshot, int trade);
    static void planTrade(const nlohmann::ordered_json& entry, const TradeSnapshot& snapshot,
        std::vector<TradeChange>& changes, std::vector<std::string>& errors);
};

} // namespace quendle
