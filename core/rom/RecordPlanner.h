#pragma once

// ours
#include "ChangeSet.h"
#include "CommitResult.h"
#include "GameTable.h"
#include "TradeLocation.h"
#include "TradeRecord.h"
#include "WritePlan.h"

// std
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendle {

// Plans the trades' part of a commit: each record as the file holds it now
// with only the asked fields set, the personality picked from the value it
// holds, what differs from what was shown, and the one run each record needs.
class RecordPlanner {
public:
    // The bytes of a trade's record as the file holds them now.
    using Source = std::function<std::optional<FileError>(int trade, TradeRecord::Bytes& bytes)>;
    // A trade's record before and after, where a species changes.
    using SpeciesChanges = std::map<int, std::pair<TradeRecord, TradeRecord>>;

    RecordPlanner(const GameInfo& game, const TradeLocation& location);

    // Plans every trade the change set touches into `out` and `plan`; a
    // result that ends the commit when a record cannot be read or a value is
    // refused.
    std::optional<CommitResult> plan(
        const ChangeSet& changes, const Source& read, CommitResult& out, WritePlan& plan);

    const SpeciesChanges& speciesChanges() const { return speciesChanges_; }

private:
    std::optional<CommitResult> planTrade(const ChangeSet& changes, int trade,
        const TradeRecord& before, CommitResult& out, WritePlan& plan);
    std::optional<CommitResult> setFields(
        const ChangeSet& changes, int trade, TradeRecord& after) const;
    std::optional<CommitResult> pickPersonality(
        const ChangeSet::Personality& pick, int trade, TradeRecord& after) const;
    void compare(
        const ChangeSet& changes, int trade, const TradeRecord& now, CommitResult& out) const;

    const GameInfo& game_;
    const TradeLocation& location_;
    // The game's fields, listed once for every record of the commit.
    const std::vector<TradeRecord::FieldInfo> fields_;
    SpeciesChanges speciesChanges_;
};

} // namespace quendle
