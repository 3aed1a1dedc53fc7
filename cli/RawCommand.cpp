// ours
#include "RawCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "FieldInput.h"
#include "HexNumber.h"

// std
#include <climits>

namespace quendle {

namespace {

    // Prints or overwrites raw bytes of a ROM as hex. rom() has to run before run(): it checks the
    // typed arguments, stores the offset and count as numbers and says what access is needed.
    // read() then puts hex on the output chunk by chunk, while write() decodes all of its hex,
    // checks that it fits and commits it as a single change. Failures leave as CommandFailure,
    // with file errors sorted into refusals and I/O failures on the way.
    CommandFailure fileFailure(const FileError& error, const std::string& what)
    {
        // Requests outside the file or bad hex are the input's fault; the rest
        // is the system's.
        const bool input = error.number == FileError::TypeMismatch
            || error.number == FileError::InputPastEnd || error.number == FileError::BadFilePosition
            || error.number == FileError::WritePastEnd;
        return CommandFailure(input ? kRefused : kIoFailure,
            "Error " + std::to_string(error.number) + ": " + error.description
                + (what.empty() ? "" : ". " + what));
    }

    // Text that is no integer gives an empty value, which is tested before it is dereferenced.
    // 2147483647 passes and 2147483648 is a usage error; `what` names the argument in the message.
    std::int32_t rawNumber(const std::string& text, const char* what)
    {
        const auto value = FieldInput::integer(text);
        if (!value || *value < 0 || *value > INT32_MAX)
            throw CommandFailure(kUsage,
                std::string(what)
                    + " must be a number from 0 to 2147483647 (decimal or 0x...), not \"" + text
                    + "\"");
        return static_cast<std::int32_t>(*value);
    }

} // namespace

const char* RawCommand::name() const { return direction_ == Direction::Read ? "read" : "write"; }

std::string RawCommand::summary() const
{
    return direction_ == Direction::Read ? "Print COUNT bytes from OFFSET as hex"
                                         : "Write hex bytes at OFFSET, first pair lowest";
}

void RawCommand::declare(Declarations& command)
{
    declareRom(command, rom_);
    // Taken as text so that rom() can parse it with rawNumber(), which accepts 0x... and quotes
    // the text when it is wrong.
    command.value("OFFSET", offsetText_, "0-based offset, decimal or 0x...").required();
    if (direction_ == Direction::Read) {
        command.value("COUNT", countText_, "Number of bytes").required();
        return;
    }
    command.value("HEX", hex_, "The bytes as hex digits, two a byte").required();
    command.flag("--force", force_, "Allow writing into the header (bytes 0x0000 to 0x3FFF)");
}

Command::Rom RawCommand::rom()
{
    offset_ = rawNumber(offsetText_, "OFFSET");
    if (direction_ == Direction::Read) {
        count_ = rawNumber(countText_, "COUNT");
        return { Use::ReadBytes, rom_, true, {}, false, {} };
    }
    if (hex_.empty())
        throw CommandFailure(kUsage, "HEX must hold at least one hex digit");
    // Checking the start is enough, because the bytes run upward from it: a write at 0x4000 can't
    // reach the header, while one at 0x3FFF needs --force.
    if (offset_ < kProtectedEnd && !force_)
        throw CommandFailure(kRefused,
            "bytes 0x0000 to 0x3FFF hold the ROM's header and are not written without "
            "--force. Nothing was written.");
    return { Use::WriteBytes, rom_, true, {}, false, {} };
}

void RawCommand::run(CommandContext& context)
{
    if (direction_ == Direction::Read)
        read(context, offset_, count_);
    else
        write(context, offset_, hex_);
}

void RawCommand::read(CommandContext& context, std::int64_t offset, std::int64_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    std::size_t written = 0;
    const auto failure
        = context.rom.readRaw(offset, count, [&](const std::uint8_t* data, std::size_t n) {
              // Clearing keeps the string's capacity, so later chunks can reuse it.
              text.clear();
              text.reserve(2 * n);
              for (std::size_t i = 0; i < n; ++i) {
                  // The high half comes first: 0x3F becomes "3F".
                  text.push_back(digits[data[i] >> 4]);
                  text.push_back(digits[data[i] & 15]);
              }
              context.out << text;
              written += n;
              // Tells readRaw() whether the output stream still accepts data.
              return static_cast<bool>(context.out);
          });
    // Earlier chunks may already be printed, so the message depends on whether any bytes went out.
    if (failure)
        throw fileFailure(*failure, written ? "The output ends early." : "Nothing was read.");
    context.out << '\n';
}

void RawCommand::write(CommandContext& context, std::int64_t offset, const std::string& hex)
{
    const auto bytes = HexNumber::bytes(hex);
    if (!bytes)
        throw fileFailure(FileError::make(FileError::TypeMismatch, hex), "Nothing was written.");
    // The sum is 64-bit, and the offset is at most 2147483647, so it doesn't wrap. A write that
    // ends exactly at the ROM's size is allowed: 4 bytes at size - 4 fit.
    if (offset + static_cast<std::int64_t>(bytes->size()) > context.rom.size())
        throw fileFailure(FileError::make(FileError::WritePastEnd, context.rom.path()), {});
    ChangeSet changes;
    changes.setRaw(offset, *bytes);
    const CommitResult result = context.rom.commit(changes);
    ChangeReport::notices(result, context.rom.path(), context.err);
    // commit() can report the end of the ROM as well; it gives the same error as the check above.
    if (result.status == CommitResult::Status::Refused
        && result.reason == CommitResult::Reason::PastEnd)
        throw fileFailure(FileError::make(FileError::WritePastEnd, context.rom.path()), {});
    if (result.status == CommitResult::Status::Failed && result.error)
        throw fileFailure(*result.error, result.message);
    // Unchanged counts as success and gets the same message as Saved.
    if (result.status == CommitResult::Status::Saved
        || result.status == CommitResult::Status::Unchanged) {
        if (!context.quiet)
            context.err << "quendle-trades: wrote " << bytes->size()
                        << (bytes->size() == 1 ? " byte" : " bytes") << " at " << offset << " of "
                        << context.rom.path() << ".\n";
        return;
    }
    // What is left, such as a refusal for another reason or a failure without an error object,
    // gets its code and text from ChangeReport.
    throw CommandFailure(static_cast<ExitCode>(ChangeReport::exitCode(result)),
        ChangeReport::failure(result, context.rom.path()));
}

} // namespace quendle
