// ours
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "FieldText.h"

namespace quendle {

void ChangeReport::lines(const CommitResult& result, const RomHandle& rom, std::ostream& out)
{
    const GameInfo& game = rom.game();
    for (const auto& name : result.names) {
        const bool nickname = rom.nameRules().isNickname(name.index);
        out << "trade " << rom.nameRules().tradeOf(name.index) << ": "
            << (nickname ? "nickname" : "trainer_name")
            << " \"" << name.before << "\" -> \"" << name.after << "\"\n";
    }
    for (const auto& field : result.fields) {
        const std::string was = field.known ? FieldText::full(game, field.field, field.before) : "?";
        out << "trade " << field.trade << ": " << TradeRecord::info(field.field).name << " " << was
            << " -> " << FieldText::full(game, field.field, field.after) << '\n';
    }
}

int ChangeReport::exitCode(const CommitResult& result)
{
    if (result.status == CommitResult::Status::Refused
        && result.reason != CommitResult::Reason::NoJournal)
        return kRefused;
    return kIoFailure;
}

std::string ChangeReport::failure(const CommitResult& result, const std::string& path)
{
    switch (result.status) {
    case CommitResult::Status::Refused:
        switch (result.reason) {
        case CommitResult::Reason::NotAccepted:
            return path + " no longer holds the game code it was opened with. Nothing was written.";
        case CommitResult::Reason::Moved:
            return result.message + " Nothing was written; run the command again.";
        case CommitResult::Reason::NamesTooLong:
            return "The names do not fit: " + result.message + " Nothing was written.";
        default:
            break;
        }
        return result.message
            + (result.message.find("Nothing was written") == std::string::npos
                    ? " Nothing was written."
                    : "");
    case CommitResult::Status::Conflict:
        return "the ROM changed while the command ran. Nothing was written.";
    case CommitResult::Status::Failed:
        break;
    default:
        return {};
    }
    std::string text = result.error ? result.error->description : std::string("the save failed");
    if (!result.message.empty())
        text += ". " + result.message;
    return text;
}

void ChangeReport::tell(const CommitResult& result, const RomHandle& rom, Streams streams)
{
    const std::string& path = rom.path();
    switch (result.status) {
    case CommitResult::Status::Saved:
        lines(result, rom, streams.out);
        if (!streams.quiet)
            streams.err << "quendle-trades: Saved.\n";
        return;
    case CommitResult::Status::Planned:
        lines(result, rom, streams.out);
        if (!streams.quiet)
            streams.err << "quendle-trades: Dry run: nothing was written.\n";
        return;
    case CommitResult::Status::Unchanged:
        if (!streams.quiet)
            streams.err << "quendle-trades: Nothing to change: the trades already hold these "
                           "values. Nothing was written.\n";
        return;
    default:
        break;
    }
    throw CommandFailure(static_cast<ExitCode>(exitCode(result)), failure(result, path));
}

} // namespace quendle
