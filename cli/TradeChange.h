#pragma once

// ours
#include "TradeRecord.h"
#include "TradeSnapshot.h"

// std
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quendle {

// What one command asks of one trade, against the trade as read: a field
// counts as changed only when it differs from what the ROM holds, so a run
// that asks for the values already there writes nothing.
class TradeChange {
public:
    TradeChange(const TradeSnapshot& snapshot, int trade);

    int trade() const { return trade_; }
    // The record as it would be written.
    const TradeRecord& values() const { return values_; }
    const std::set<RecordField>& changed() const { return changed_; }
    // Whether the ROM's value of a field could be read at all.
    bool known(RecordField field) const;
    std::uint32_t current(RecordField field) const { return before_.value(field); }

    // The value must have passed FieldInput's checks.
    void set(RecordField field, std::uint32_t value);
    // Empty when taken, else why not: the game could not show the name, or
    // the ROM has no names.
    std::string setNickname(const std::string& name);
    std::string setTrainerName(const std::string& name);

    const std::optional<std::string>& nickname() const { return nickname_; }
    const std::optional<std::string>& trainerName() const { return trainer_; }
    bool namesChanged() const { return nickname_ || trainer_; }
    bool empty() const { return changed_.empty() && !namesChanged(); }

    // One line a change: "trade 2: offered_species 441 (Chatot) -> 25 (Pikachu)".
    std::vector<std::string> describe() const;

private:
    std::string setName(
        std::size_t index, const std::string& name, std::optional<std::string>& out);

    const TradeSnapshot& snapshot_;
    int trade_;
    TradeRecord before_;
    TradeRecord values_;
    std::set<RecordField> changed_;
    std::optional<std::string> nickname_;
    std::optional<std::string> trainer_;
};

} // namespace quendle
