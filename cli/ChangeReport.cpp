// ours
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "FieldText.h"

// std
#include <cstdio>
#include <cstdlib>

namespace quendle {

namespace {

    // Divides as a double to keep one decimal: 1536 becomes "1.5 KiB". The unit is chosen before
    // rounding, so 1048575 bytes, one short of a MiB, reads "1024.0 KiB".
    std::string sizeText(std::int64_t bytes)
    {
        char text[32];
        if (bytes >= (1 << 20))
            std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
        else if (bytes >= 1024)
            std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024);
        else
            std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
        return text;
    }

} // namespace

// Texts are added to the change set as they are read, so when a later one is malformed the earlier
// ones are already in it when the exception leaves.
void ChangeReport::includeTexts(const std::vector<std::string>& texts, ChangeSet& changes)
{
    for (const std::string& text : texts) {
        const auto colon = text.find(':');
        char* end = nullptr;
        // strtol leaves end at the first character it did not take. For "12:3" that is the colon;
        // for "12x:3" it is the x, and the comparison below refuses the text.
        const long bank = colon == std::string::npos ? -1 : std::strtol(text.c_str(), &end, 10);
        const long entry
            = colon == std::string::npos ? -1 : std::strtol(text.c_str() + colon + 1, nullptr, 10);
        // The order matters: without a colon both numbers are -1, so the test stops before it adds
        // npos to the pointer.
        if (bank < 0 || entry < 0 || end != text.c_str() + colon)
            throw CommandFailure(kUsage,
                "--include-text takes BANK:ENTRY as a dry run lists them, not \"" + text + "\"");
        changes.includeText(static_cast<int>(bank), static_cast<std::size_t>(entry));
    }
}

// Prints names, then fields, then dialogue, then what became of the message archive. The ROM
// handle is needed beside the result because the result holds indexes and raw values, which the
// game and its name rules turn into words.
void ChangeReport::lines(const CommitResult& result, const RomHandle& rom, std::ostream& out)
{
    const GameInfo& game = rom.game();
    for (const auto& name : result.names) {
        // A name is known by its index alone; the rules tell which trade it belongs to and whether
        // it is the nickname or the trainer's name.
        const bool nickname = rom.nameRules().isNickname(name.index);
        out << "trade " << rom.nameRules().tradeOf(name.index) << ": "
            << (nickname ? "nickname" : "trainer_name") << " \"" << name.before << "\" -> \""
            << name.after << "\"\n";
    }
    for (const auto& field : result.fields) {
        // When the old value is not known, field.before is not read and a question mark stands in
        // its place.
        const std::string was
            = field.known ? FieldText::full(game, field.field, field.before) : "?";
        out << "trade " << field.trade << ": " << TradeRecord::info(field.field).name << " " << was
            << " -> " << FieldText::full(game, field.field, field.after) << '\n';
    }
    for (const auto& text : result.dialogue) {
        const std::string which = "trade " + std::to_string(text.trade) + ": dialogue text "
            + std::to_string(text.bank) + ":" + std::to_string(text.entry);
        // A text left alone is listed with its BANK:ENTRY, in the form includeTexts() parses, so
        // that it can be copied into the next command.
        if (text.written)
            out << which << "\n  before: " << text.before << "\n  after:  " << text.after << '\n';
        else
            out << which << " names the species but is not this trade's"
                << (text.note.empty() ? std::string() : " (" + text.note + ")")
                << "; left as it is (--include-text " << text.bank << ":" << text.entry
                << " changes it)\n  now:    " << text.before << '\n';
    }
    // Equal offsets mean that the archive only got longer; the branch below handles a real move.
    if (result.archiveMoved && result.archiveFrom.offset == result.archiveTo.offset) {
        // It stood last: it grew where it was.
        out << "message archive " << game.namesArchive << " grows in place at 0x" << std::hex
            << result.archiveTo.offset << std::dec << " (" << result.archiveTo.size << " bytes)";
        if (result.grownBy > 0)
            out << "; the ROM grows by " << sizeText(result.grownBy);
        out << '\n';
    } else if (result.archiveMoved) {
        out << "message archive " << game.namesArchive << " grows and moves from 0x" << std::hex
            << result.archiveFrom.offset << " to 0x" << result.archiveTo.offset << std::dec << " ("
            << result.archiveTo.size << " bytes; "
            << (result.archiveReclaimed ? "its old place is padding again"
                       : result.status == CommitResult::Status::Planned
                       ? "its old place becomes padding"
                       : "the old copy stays")
            << ")";
        if (result.grownBy > 0)
            out << "; the ROM grows by " << sizeText(result.grownBy);
        out << '\n';
    }
}

// Meant for a commit that did not end well: a save or a dry run would also get the I/O code here.
// A refusal for want of a journal counts as an I/O failure, as do a conflict and a failed save.
int ChangeReport::exitCode(const CommitResult& result)
{
    if (result.status == CommitResult::Status::Refused
        && result.reason != CommitResult::Reason::NoJournal)
        return kRefused;
    return kIoFailure;
}

std::string ChangeReport::failure(const CommitResult& result, const std::string& path)
{
    // The core's message is the detail of a refusal; what it came to is said
    // here, from the values alone.
    const auto detail = [&](const std::string& outcome) {
        // Puts the core's message, when there is one, in front of the outcome, so an empty message
        // leaves no stray space.
        return result.message.empty() ? outcome : result.message + " " + outcome;
    };
    switch (result.status) {
    case CommitResult::Status::Refused:
        switch (result.reason) {
        case CommitResult::Reason::NotAccepted:
            return path + " no longer holds the game code it was opened with. Nothing was written.";
        case CommitResult::Reason::TradesMoved:
            return "Another program has rebuilt this ROM since it was read: its trade file has "
                   "moved. Nothing was written; run the command again.";
        case CommitResult::Reason::NamesMoved:
            return "Another program has rebuilt this ROM since it was read: its message archive "
                   "has moved. Nothing was written; run the command again.";
        case CommitResult::Reason::NamesTooLong:
            return "The names do not fit: " + detail("Nothing was written.");
        case CommitResult::Reason::Dialogue:
            return detail("Nothing was written; to change the trade and leave what its trader "
                          "says as it is, run the command again with --no-dialogue.");
        // Leaves only the inner switch. The remaining reasons, NoJournal among them, share the
        // general sentence after it.
        default:
            break;
        }
        return detail("Nothing was written.");
    case CommitResult::Status::Conflict:
        return "the ROM changed while the command ran. Nothing was written.";
    case CommitResult::Status::Failed:
        break;
    default:
        // Statuses that are no failure have no message.
        return {};
    }
    // Only a failed save gets here. The error's description comes first, or a general phrase
    // without one, and the core's message follows after a full stop.
    std::string text = result.error ? result.error->description : std::string("the save failed");
    if (!result.message.empty())
        text += ". " + result.message;
    return text;
}

void ChangeReport::notices(const CommitResult& result, const std::string& path, std::ostream& err)
{
    for (const std::string& notice : result.notices)
        err << "quendle-trades: " << path << ": " << notice << '\n';
}

// Quiet drops the closing remark on err, but neither the notices nor the change lines. The caller
// must be ready for a CommandFailure, thrown after the notices are out.
void ChangeReport::tell(const CommitResult& result, const RomHandle& rom, Streams streams)
{
    const std::string& path = rom.path();
    notices(result, path, streams.err);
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
    // The same code and message that apply puts in a ROM's line, so both ways of committing tell a
    // failure alike.
    throw CommandFailure(static_cast<ExitCode>(exitCode(result)), failure(result, path));
}

} // namespace quendle
