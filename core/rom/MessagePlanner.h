#pragma once

// ours
#include "ChangeSet.h"
#include "CommitResult.h"
#include "FileSpan.h"
#include "GameTable.h"
#include "RecordPlanner.h"
#include "RomFile.h"
#include "RomLookup.h"
#include "TradeDialogue.h"
#include "TradeNames.h"
#include "WritePlan.h"

// std
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Plans the message archive's part of a commit: the names asked for and,
// when species change, what the traders say. Every changed member is planned
// once; then, in one step, the archive is written in place while everything
// fits, else laid out anew whole where the ROM has room for it.
class MessagePlanner {
public:
    // No message archive is anywhere near this; a larger one is not read whole.
    static constexpr std::int64_t kLargestArchive = 64LL << 20;

    // `file` is the ROM under the commit's locks, `lookup` the look-up made
    // under them, `namesAt` where the names' file was when the change set was
    // made from it.
    MessagePlanner(RomFile& file, RomLookup& lookup, const GameInfo& game, const TradeNames& rules,
        const SpanLookup& namesAt);

    // `held`: the names as read under the same hold of the commit lock, so
    // that they are not read and decoded again; null when none were.
    std::optional<CommitResult> plan(const ChangeSet& changes,
        const RecordPlanner::SpeciesChanges& species, const TradeNames::Reading* held,
        CommitResult& out, WritePlan& plan);

private:
    // The trades whose traders name a species that changes. Their words are
    // the ROM's own, read from its species-name bank.
    struct Spoken {
        int trade;
        const std::pair<TradeRecord, TradeRecord>* records;
        TradeDialogue::Species before;
        TradeDialogue::Species after;
    };
    // Each member that changes: where it is, its bytes now, its new bytes.
    struct Member {
        FileSpan span;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };

    std::vector<Spoken> spokenOf(
        const ChangeSet& changes, const RecordPlanner::SpeciesChanges& species) const;
    // An archive that cannot be written: the names say so when they were
    // asked for, else the first bank of the dialogue.
    CommitResult unwritable(const SpanLookup& why) const;
    std::optional<CommitResult> openArchive();
    std::optional<CommitResult> readPokemonWords();
    // Member `index`, for the names (`trade` 0) or for what the trader of
    // `trade` says.
    std::optional<CommitResult> readMember(
        int index, int trade, FileSpan& span, std::vector<std::uint8_t>& bytes);
    std::optional<CommitResult> planNames(
        const ChangeSet& changes, const TradeNames::Reading* held, CommitResult& out);
    std::optional<CommitResult> planDialogue(const ChangeSet& changes, CommitResult& out);
    // In place, or the archive moved with every changed member in it.
    std::optional<CommitResult> layOut(CommitResult& out, WritePlan& plan);

    RomFile& file_;
    RomLookup& lookup_;
    const GameInfo& game_;
    const TradeNames& rules_;
    const SpanLookup& namesAt_;
    bool names_ = false; // names were asked for
    std::vector<Spoken> spoken_;
    std::map<int, Member> members_;
};

} // namespace quendle
