// ours
#include "RawCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "HexNumber.h"

namespace quendle {

namespace {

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

} // namespace

void RawCommand::read(CommandContext& context, std::int64_t offset, std::int64_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    std::size_t written = 0;
    const auto failure
        = context.rom.readRaw(offset, count, [&](const std::uint8_t* data, std::size_t n) {
              text.clear();
              text.reserve(2 * n);
              for (std::size_t i = 0; i < n; ++i) {
                  text.push_back(digits[data[i] >> 4]);
                  text.push_back(digits[data[i] & 15]);
              }
              context.out << text;
              written += n;
              return static_cast<bool>(context.out);
          });
    if (failure)
        throw fileFailure(*failure, written ? "The output ends early." : "Nothing was read.");
    context.out << '\n';
}

void RawCommand::write(CommandContext& context, std::int64_t offset, const std::string& hex)
{
    const auto bytes = HexNumber::bytes(hex);
    if (!bytes)
        throw fileFailure(FileError::make(FileError::TypeMismatch, hex), "Nothing was written.");
    if (offset + static_cast<std::int64_t>(bytes->size()) > context.rom.size())
        throw fileFailure(FileError::make(FileError::WritePastEnd, context.rom.path()), {});
    ChangeSet changes;
    changes.setRaw(offset, *bytes);
    const CommitResult result = context.rom.commit(changes);
    ChangeReport::notices(result, context.rom.path(), context.err);
    if (result.status == CommitResult::Status::Refused
        && result.reason == CommitResult::Reason::PastEnd)
        throw fileFailure(FileError::make(FileError::WritePastEnd, context.rom.path()), {});
    if (result.status == CommitResult::Status::Failed && result.error)
        throw fileFailure(*result.error, result.message);
    if (result.status == CommitResult::Status::Saved
        || result.status == CommitResult::Status::Unchanged) {
        if (!context.quiet)
            context.err << "quendle-trades: wrote " << bytes->size()
                        << (bytes->size() == 1 ? " byte" : " bytes") << " at " << offset << " of "
                        << context.rom.path() << ".\n";
        return;
    }
    throw CommandFailure(static_cast<ExitCode>(ChangeReport::exitCode(result)),
        ChangeReport::failure(result, context.rom.path()));
}

} // namespace quendle
