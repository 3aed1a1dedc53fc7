// ours
#include "TradeRom.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <memory>

namespace quendle {

namespace {

    std::optional<FileError> closeKeepingFirst(RomFile& file, std::optional<FileError> failure)
    {
        auto closed = file.close();
        return failure ? failure : closed;
    }

} // namespace

bool TradeRom::Loaded::known(RecordField field) const
{
    const auto& info = TradeRecord::info(field);
    return (!error || error->number == FileError::InputPastEnd)
        && info.offset + info.width <= available;
}

TradeRom::Code TradeRom::checkGameCode(RomFile& file, std::int64_t& size, Opened& out)
{
    out.gameCode.clear();
    if (auto failure = file.size(size)) {
        out.error = failure;
        return Code::Failed;
    }
    if (size < TradeTable::kMinimumRomSize)
        return Code::Refused;
    std::uint8_t code[TradeTable::kGameCodeLength] {};
    if (auto failure = file.read(TradeTable::kGameCodeOffset, code, sizeof code)) {
        out.error = failure;
        return Code::Failed;
    }
    out.gameCode.assign(code, code + sizeof code);
    const auto game = TradeTable::gameName(out.gameCode);
    if (!game)
        return Code::Refused;
    out.gameName = *game;
    return Code::Accepted;
}

TradeRom::Opened TradeRom::open(FileSystem& files, const std::string& path)
{
    Opened out;
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, FileSystem::Mode::Read, file)) {
        // A folder, a pipe or a device is no ROM, not a failure to read one.
        if (failure->number == FileError::NotARegularFile)
            out.status = Opened::Status::Refused;
        else
            out.error = failure;
        return out;
    }
    std::int64_t size = 0;
    const Code code = checkGameCode(*file, size, out);
    if (code == Code::Accepted) {
        out.location = TradeLocator::locate(*file, size);
        if (out.location.kind == TradeLocation::Kind::ReadFailed)
            out.error = out.location.error;
    }
    out.error = closeKeepingFirst(*file, out.error);
    if (out.error)
        out.status = Opened::Status::Failed;
    else
        out.status = code == Code::Accepted ? Opened::Status::Accepted : Opened::Status::Refused;
    return out;
}

TradeRom::Loaded TradeRom::read(
    FileSystem& files, const std::string& path, const TradeLocation& location, int trade)
{
    Loaded out;
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, FileSystem::Mode::Read, file)) {
        out.error = failure;
        return out;
    }
    std::int64_t size = 0;
    auto failure = file->size(size);
    TradeRecord::Bytes bytes {};
    if (!failure) {
        // A record the file cuts short gives the fields that lie before its end.
        const std::int64_t start = location.recordOffsets[static_cast<std::size_t>(trade - 1)];
        out.available = static_cast<std::size_t>(
            std::clamp<std::int64_t>(size - start, 0, TradeRecord::kSize));
        if (out.available > 0)
            failure = file->read(start, bytes.data(), out.available);
    }
    failure = closeKeepingFirst(*file, failure);
    if (failure) {
        out.available = 0;
        out.error = failure;
        return out;
    }
    out.record = TradeRecord(bytes);
    if (out.available < TradeRecord::kSize)
        out.error = FileError::make(FileError::InputPastEnd, path);
    return out;
}

TradeRom::Saved TradeRom::save(FileSystem& files, const std::string& path,
    const TradeLocation& expected, int trade, const TradeRecord& values,
    const std::set<RecordField>& changed)
{
    Saved out;
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, FileSystem::Mode::ReadWrite, file)) {
        out.error = failure;
        return out;
    }
    const std::int64_t start = expected.recordOffsets[static_cast<std::size_t>(trade - 1)];
    // From the lock to the close no other save of this record runs: the checks,
    // the read and the write all see one state of the file.
    auto failure = file->lock(start, TradeRecord::kSize);
    Opened code;
    std::int64_t size = 0;
    bool go = !failure;
    if (go) {
        switch (checkGameCode(*file, size, code)) {
        case Code::Accepted:
            break;
        case Code::Refused:
            out.status = Saved::Status::NotAccepted;
            go = false;
            break;
        case Code::Failed:
            failure = code.error;
            go = false;
            break;
        }
    }
    if (go) {
        // Rebuilt by another program since the trade was read: the record
        // may now lie elsewhere, and the bytes here belong to another file.
        out.location = TradeLocator::locate(*file, size);
        if (out.location.kind == TradeLocation::Kind::ReadFailed) {
            failure = out.location.error;
            go = false;
        } else if (!out.location.found() || out.location.recordOffsets != expected.recordOffsets) {
            out.status = Saved::Status::Moved;
            go = false;
        }
    }
    std::optional<TradeRecord::Span> span;
    if (go) {
        span = TradeRecord::changedSpan(values, values, changed);
        if (!span) {
            out.status = Saved::Status::NothingChanged;
            go = false;
        } else if (start + static_cast<std::int64_t>(span->end()) > size) {
            // A file that ends inside the record keeps every byte and its length.
            failure = FileError::make(FileError::WritePastEnd, path);
            go = false;
        }
    }
    if (go) {
        TradeRecord::Bytes bytes {};
        failure = file->read(start + static_cast<std::int64_t>(span->begin),
            bytes.data() + span->begin, span->bytes.size());
        if (!failure) {
            span = TradeRecord::changedSpan(TradeRecord(bytes), values, changed);
            failure = file->write(start + static_cast<std::int64_t>(span->begin),
                span->bytes.data(), span->bytes.size());
        }
        if (!failure)
            failure = file->flush();
        std::int64_t after = 0;
        if (!failure)
            failure = file->size(after);
        if (!failure)
            out.status = after == size ? Saved::Status::Saved : Saved::Status::SizeChanged;
    }
    failure = closeKeepingFirst(*file, failure);
    if (failure) {
        out.status = Saved::Status::Failed;
        out.error = failure;
        return out;
    }
    return out;
}

} // namespace quendle
