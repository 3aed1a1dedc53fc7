#pragma once

// ours
#include "ChangeSet.h"
#include "FieldInput.h"
#include "RomHandle.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

// A change document worked out once for every ROM it is applied to: its keys
// checked when it is made, and for each game it meets, its field names looked
// up and its values matched to the game's lists the first time that game's ROM
// comes. What is left for each ROM is what depends on the ROM: its values and
// names compared with the document's, the derived values checked.
class DocumentPlan {
public:
    // `document` is kept by reference: it must outlive the plan.
    DocumentPlan(const nlohmann::ordered_json& document, std::string source);

    // The changes the document asks of this ROM, every value checked; throws
    // CommandFailure (kRefused) listing every problem when any value is bad.
    // Trades the document leaves out are not changed, nor are fields it
    // leaves out, gives as null or gives as the ROM held them when read: a
    // field counts as changed only when the document says otherwise.
    ChangeSet changes(RomHandle& rom);

private:
    // One key of a trade's entry, as far as the game alone decides it.
    struct Step {
        enum class Kind { Refused, Name, Field };
        Kind kind = Kind::Refused;
        std::string key;
        std::string refusal; // Refused
        std::string name; // Name: the text asked for
        RecordField field = RecordField::OfferedSpecies; // Field
        // The number at which the item is what the ROM holds, so no change.
        std::optional<std::uint32_t> asHeld;
        bool editable = false;
        FieldInput::Result value; // when editable
    };

    struct Entry {
        std::string refusal; // the whole entry refused, instead of the rest
        int trade = 0;
        std::string prefix;
        std::vector<Step> steps;
        bool checksNature = false;
        std::optional<std::uint32_t> nature; // the one asked, if it names one
        const nlohmann::ordered_json* shiny = nullptr; // asked, not null
    };

    struct GamePlan {
        const GameInfo* game = nullptr;
        std::vector<Entry> entries;
    };

    const GamePlan& planFor(RomHandle& rom);
    static Entry planEntry(
        const nlohmann::ordered_json& entry, RomHandle& rom, std::vector<int>& seen);
    static Step planField(const std::string& key, const nlohmann::ordered_json& item,
        RecordField field, const GameInfo& game);
    static void applyEntry(
        const Entry& entry, RomHandle& rom, ChangeSet& changes, std::vector<std::string>& errors);

    const nlohmann::ordered_json& document_;
    std::string source_;
    std::vector<std::string> errors_; // of the document's own keys
    bool hasTrades_ = false;
    std::vector<GamePlan> games_;
};

} // namespace quendle
