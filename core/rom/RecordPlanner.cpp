// ours
#include "RecordPlanner.h"
#include "CommitOutcome.h"
#include "Personality.h"

namespace quendle {

// Turns a change set into planned record writes, one trade at a time. plan() fetches a trade's
// bytes through the caller's source, and planTrade() compares them with what was shown, builds an
// edited copy and hands the old and new bytes to the write plan. Nothing is written here.
// Differences from what was shown don't stop the planning; they gather in the result for the
// caller to judge, whereas a failed read or a refused value ends it at once. Species changes are
// kept in speciesChanges_, which is to be read after plan() has run.
RecordPlanner::RecordPlanner(const GameInfo& game, const TradeLocation& location)
    : game_(game)
    , location_(location)
    , fields_(TradeRecord::fields(game.recordFormat()))
{
}

std::optional<CommitResult> RecordPlanner::plan(
    const ChangeSet& changes, const Source& read, CommitResult& out, WritePlan& plan)
{
    for (int trade : changes.trades()) {
        TradeRecord::Bytes bytes {};
        if (auto failure = read(trade, bytes))
            return CommitOutcome::unwritten(failure);
        if (auto stop
            = planTrade(changes, trade, TradeRecord(bytes, location_.recordSize), out, plan))
            return stop;
    }
    return std::nullopt;
}

std::optional<CommitResult> RecordPlanner::planTrade(const ChangeSet& changes, int trade,
    const TradeRecord& before, CommitResult& out, WritePlan& plan)
{
    // Compared against the untouched record, before any edit, so that the asked changes themselves
    // are not taken for differences.
    compare(changes, trade, before, out);
    TradeRecord after = before;
    if (auto stop = setFields(changes, trade, after))
        return stop;
    // Runs after setFields() because the pick starts from the edited copy: an Id, SecretId or
    // Personality set in the same change set is the one the search uses.
    if (auto pick = changes.personality().find(trade); pick != changes.personality().end()) {
        if (auto stop = pickPersonality(pick->second, trade, after))
            return stop;
    }
    // Old and new are compared field by field, so a field set to the value it already holds is not
    // listed.
    for (const auto& info : fields_) {
        if (before.value(info.field) != after.value(info.field))
            out.fields.push_back(
                { trade, info.field, before.value(info.field), after.value(info.field), true });
    }
    if (before.value(RecordField::OfferedSpecies) != after.value(RecordField::OfferedSpecies)
        || before.value(RecordField::RequestedSpecies)
            != after.value(RecordField::RequestedSpecies))
        speciesChanges_[trade] = { before, after };
    plan.change(location_.recordOffset(trade),
        std::vector<std::uint8_t>(before.bytes().begin(), before.bytes().end()),
        std::vector<std::uint8_t>(after.bytes().begin(), after.bytes().end()));
    return std::nullopt;
}

void RecordPlanner::compare(
    const ChangeSet& changes, int trade, const TradeRecord& now, CommitResult& out) const
{
    const auto expected = changes.expectedRecords().find(trade);
    if (expected == changes.expectedRecords().end())
        return;
    for (const auto& info : fields_) {
        // second.second counts the bytes of the expected record that are known. A field not wholly
        // inside them has no shown value to compare: with 14 bytes, one at offset 12 of width 4
        // ends at 16 and is skipped.
        if (info.offset + info.width > expected->second.second)
            continue;
        const std::uint32_t shown = expected->second.first.value(info.field);
        if (shown != now.value(info.field)) {
            CommitResult::Difference difference;
            difference.trade = trade;
            difference.field = info.field;
            difference.shown = shown;
            difference.now = now.value(info.field);
            out.differences.push_back(difference);
        }
    }
}

std::optional<CommitResult> RecordPlanner::setFields(
    const ChangeSet& changes, int trade, TradeRecord& after) const
{
    const TradeRecord::Format format = game_.recordFormat();
    for (const auto& [key, value] : changes.fields()) {
        if (key.first != trade)
            continue;
        // The callers judge values by their own rules (the window's four
        // fields take any 16-bit value); the record takes none wider than its
        // field.
        if (!TradeRecord::has(key.second, format) || !after.setValue(key.second, value))
            return CommitOutcome::refused(CommitResult::Reason::Value,
                "Trade " + std::to_string(trade) + " of " + std::string(game_.displayName)
                    + " has no " + std::string(TradeRecord::info(key.second).name)
                    + " field that holds " + std::to_string(value) + ".");
    }
    return std::nullopt;
}

std::optional<CommitResult> RecordPlanner::pickPersonality(
    const ChangeSet::Personality& pick, int trade, TradeRecord& after) const
{
    const auto id = static_cast<std::uint16_t>(after.value(RecordField::Id));
    const auto secret = static_cast<std::uint16_t>(after.value(RecordField::SecretId));
    std::uint32_t value = after.value(RecordField::Personality);
    const auto none = [&](const char* what) {
        return CommitOutcome::refused(CommitResult::Reason::Value,
            "Trade " + std::to_string(trade)
                + ": no personality value at or above the current one has that " + what + ".");
    };
    // The nature comes first and the shininess second, each search starting from the value so far.
    // The second keeps the nature it finds, so when both are asked for the result has both.
    if (pick.nature) {
        const auto picked = Personality::withNature(value, id, secret, *pick.nature);
        if (!picked)
            return none("nature and the same shininess");
        value = *picked;
    }
    if (pick.shiny) {
        const auto picked = Personality::withShininess(value, id, secret, *pick.shiny);
        if (!picked)
            return none("shininess and the same nature");
        value = *picked;
    }
    after.setValue(RecordField::Personality, value);
    return std::nullopt;
}

} // namespace quendle
