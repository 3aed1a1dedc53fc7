// ours
#include "TradeChange.h"
#include "FieldText.h"

namespace quendle {

// Holds one trade's record twice: before_ stays as read and values_ takes the edits, so each
// setter can compare a request with the ROM. The snapshot is kept by reference and must outlive
// this object.
TradeChange::TradeChange(const TradeSnapshot& snapshot, int trade)
    : snapshot_(snapshot)
    , trade_(trade)
    , before_(snapshot.trade(trade).record)
    , values_(before_)
{
}

bool TradeChange::known(RecordField field) const { return snapshot_.trade(trade_).known(field); }

// Setting a field back to what the ROM holds takes it out of changed_ again: with 441 in the ROM,
// setting 25 and then 441 leaves no change.
void TradeChange::set(RecordField field, std::uint32_t value)
{
    values_.setValue(field, value);
    // A value that could not be read may differ from anything asked for.
    if (value != before_.value(field) || !known(field))
        changed_.insert(field);
    else
        changed_.erase(field);
}

// Stores the name in `out` only once the check passes; a refused name leaves an earlier accepted
// one in place.
std::string TradeChange::setName(
    std::size_t index, const std::string& name, std::optional<std::string>& out)
{
    if (!snapshot_.hasNames())
        return snapshot_.namesProblem();
    // The ROM's own name cancels an earlier request and is not checked.
    if (name == snapshot_.names()[index]) {
        out.reset();
        return {};
    }
    std::string problem = TradeNames::check(index, name);
    if (problem.empty())
        out = name;
    return problem;
}

std::string TradeChange::setNickname(const std::string& name)
{
    return setName(TradeNames::nicknameIndex(trade_), name, nickname_);
}

std::string TradeChange::setTrainerName(const std::string& name)
{
    return setName(TradeNames::trainerIndex(trade_), name, trainer_);
}

std::vector<std::string> TradeChange::describe() const
{
    std::vector<std::string> lines;
    const std::string prefix = "trade " + std::to_string(trade_) + ": ";
    if (nickname_) {
        lines.push_back(prefix + "nickname \""
            + snapshot_.names()[TradeNames::nicknameIndex(trade_)] + "\" -> \"" + *nickname_
            + "\"");
    }
    if (trainer_) {
        lines.push_back(prefix + "trainer_name \""
            + snapshot_.names()[TradeNames::trainerIndex(trade_)] + "\" -> \"" + *trainer_ + "\"");
    }
    // The fields come in the set's order, not the order they were set in.
    for (RecordField field : changed_) {
        const std::string was = known(field) ? FieldText::full(field, before_.value(field)) : "?";
        lines.push_back(prefix + std::string(TradeRecord::info(field).name) + " " + was + " -> "
            + FieldText::full(field, values_.value(field)));
    }
    return lines;
}

} // namespace quendle
