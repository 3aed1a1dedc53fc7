// ours
#include "RomHandle.h"
#include "CachedRomFile.h"
#include "CartridgeHeader.h"
#include "CommitOutcome.h"
#include "Journal.h"
#include "JournalRecovery.h"
#include "PlaceTable.h"
#include "RomCommit.h"
#include "RomLookup.h"
#include "RomWords.h"

// std
#include <algorithm>
#include <utility>

namespace quendle {

namespace {

    const char* const kBusy = "Another program is saving this ROM; try again when it is done.";

    // A save cut short is undone before anything is read, so that no command
    // ever shows or builds on half of one: under the commit lock on `file`,
    // or, for a handle that only reads, on a descriptor of its own.
    bool recover(FileSystem& files, RomFile& file, const std::string& real,
        JournalRecovery& recovery, bool readOnly, RomHandle::Opening& out,
        std::chrono::milliseconds lockWait)
    {
        std::unique_ptr<RomFile> writable;
        RomFile* target = &file;
        if (readOnly) {
            if (auto failure = files.open(real, FileSystem::Mode::ReadWrite, writable)) {
                out.error = failure;
                out.message = "An interrupted save left a journal beside this ROM ("
                    + Journal::pathFor(real)
                    + "), and the ROM can't be opened for writing to roll it back.";
                return false;
            }
            target = writable.get();
        }
        const FileSpan lock = RomHandle::kCommitLock;
        if (auto failure = target->lock(lock.offset, lock.size, lockWait)) {
            out.error = failure;
            out.message = kBusy;
            return false;
        }
        std::optional<FileError> failure;
        if (!recovery.rollBack(*target, out.notices, out.warnings, failure, out.message)) {
            out.error = failure;
            return false;
        }
        if (writable)
            writable->close();
        return true;
    }

    // The game code and the version byte, or a failure.
    std::optional<FileError> readCode(
        RomFile& file, std::int64_t size, std::string& code, std::uint8_t& version)
    {
        version = 0;
        if (size < CartridgeHeader::kMinimumRomSize)
            return std::nullopt;
        CachedRomFile cached(file);
        CartridgeHeader header;
        if (auto failure = CartridgeHeader::read(cached, size, CartridgeHeader::kGameCodeOffset,
                CartridgeHeader::kVersionOffset + 1, header))
            return failure;
        code = header.gameCode().value_or(std::string());
        version = header.version().value_or(0);
        return std::nullopt;
    }

} // namespace

bool RomHandle::TradeRead::known(RecordField field) const
{
    const auto& info = TradeRecord::info(field);
    return (!error || error->number == FileError::InputPastEnd)
        && info.offset + info.width <= available;
}

RomHandle::RomHandle(FileSystem& files, std::string path, std::string journalPath, Access access,
    Options options, const GameInfo& game)
    : files_(files)
    , path_(std::move(path))
    , journalPath_(std::move(journalPath))
    , access_(access)
    , options_(options)
    , game_(&game)
    , nameRules_(game)
{
}

RomHandle::~RomHandle()
{
    if (file_)
        file_->close();
}

std::unique_ptr<RomHandle> RomHandle::open(
    FileSystem& files, const std::string& path, Access access, Opening& out, Options options)
{
    out = {};
    const auto mode = access == Access::Read ? FileSystem::Mode::Read : FileSystem::Mode::ReadWrite;
    // The file itself, not the name: its journal lies beside it, so that a
    // save cut short through one name is found through every other.
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, mode, file)) {
        // A folder, a pipe or a device is no ROM, not a failure to read one.
        if (failure->number == FileError::NotARegularFile)
            out.status = Opening::Status::Refused;
        out.error = failure;
        return nullptr;
    }
    std::string real = file->realPath();
    if (real.empty())
        real = path;
    const std::string journalPath = Journal::pathFor(real);
    JournalRecovery recovery(files, journalPath);
    const bool hold = options.holdCommitLock && access == Access::ReadWrite;
    std::int64_t size = file->sizeAtOpen();
    if (hold) {
        // Taken before anything is read and kept for the commit: a journal
        // found under it belongs to a commit that was cut short.
        if (!recover(files, *file, real, recovery, false, out, options.lockWait))
            return nullptr;
        if (auto failure = file->size(size)) {
            out.error = failure;
            return nullptr;
        }
    } else {
        bool journal = false;
        if (auto failure = recovery.exists(journal)) {
            out.error = failure;
            out.message = "Whether an interrupted save left a journal beside this ROM could not "
                          "be checked.";
            return nullptr;
        }
        if (journal
            && !recover(files, *file, real, recovery, mode == FileSystem::Mode::Read, out,
                options.lockWait))
            return nullptr;
    }
    std::uint8_t version = 0;
    if (auto failure = readCode(*file, size, out.gameCode, version)) {
        out.error = failure;
        return nullptr;
    }
    const GameInfo* game = GameTable::find(out.gameCode);
    if (!game) {
        out.status = Opening::Status::Refused;
        return nullptr;
    }
    std::unique_ptr<RomHandle> handle(
        new RomHandle(files, path, journalPath, access, options, *game));
    handle->gameCode_ = out.gameCode;
    handle->gameName_ = std::string(game->displayName);
    if (const auto region = game->region(version))
        handle->region_ = std::string(*region);
    handle->size_ = size;
    // The tables (and, when asked, everything else) are read under a shared
    // hold of the commit lock, or under the lock itself: no half of another
    // program's commit is ever planned from.
    if (!hold) {
        if (auto failure
            = file->lockShared(kCommitLock.offset, kCommitLock.size, options.lockWait)) {
            out.error = failure;
            out.message = kBusy;
            return nullptr;
        }
    }
    // No commit runs while the hold is shared, so a journal still being
    // written is one whose writer was killed: never applied, and no one's.
    if (auto failure = files.removeFile(journalPath + Journal::kPartSuffix))
        out.warnings.push_back("The unfinished journal " + journalPath + Journal::kPartSuffix
            + " of a save that was killed could not be removed (" + failure->description
            + "); it is never applied.");
    // The size as the hold finds it: a commit that grew a trimmed ROM may
    // have ended since the size above was read.
    if (!hold) {
        if (auto failure = file->size(handle->size_)) {
            out.error = failure;
            return nullptr;
        }
    }
    handle->file_ = std::move(file);
    auto lookup = std::make_unique<RomLookup>(*handle->file_, handle->size_, *game);
    if (auto failure = handle->take(*lookup)) {
        out.error = failure;
        return nullptr;
    }
    if (options.readEverything) {
        if (handle->location_.found()) {
            for (int trade = 1; trade <= handle->location_.count; ++trade)
                handle->trade(trade);
        }
        handle->names();
    }
    if (hold)
        handle->held_ = std::move(lookup);
    else
        handle->file_->unlock(kCommitLock.offset, kCommitLock.size);
    out.status = Opening::Status::Opened;
    return handle;
}

std::optional<FileError> RomHandle::take(RomLookup& lookup)
{
    if (auto failure = lookup.failure())
        return failure;
    location_ = lookup.trades();
    namesAt_ = lookup.names();
    return std::nullopt;
}

std::string RomHandle::placeName(int trade) const
{
    return PlaceTable::shown(game_->family, trade - 1);
}

const RomHandle::TradeRead& RomHandle::trade(int trade)
{
    auto& slot = trades_[static_cast<std::size_t>(trade - 1)];
    if (slot)
        return *slot;
    slot = TradeRead {};
    TradeRead& out = *slot;
    // A record the file cuts short gives the fields that lie before its end.
    const std::int64_t start = location_.recordOffset(trade);
    const auto recordSize = static_cast<std::int64_t>(location_.recordSize);
    out.available
        = static_cast<std::size_t>(std::clamp<std::int64_t>(size_ - start, 0, recordSize));
    TradeRecord::Bytes bytes {};
    if (out.available > 0) {
        if (auto failure = file_->read(start, bytes.data(), out.available)) {
            out.available = 0;
            out.error = failure;
            return out;
        }
    }
    out.record = TradeRecord(bytes, location_.recordSize);
    if (out.available < location_.recordSize)
        out.error = FileError::make(FileError::InputPastEnd, path_);
    return out;
}

const TradeNames::Reading& RomHandle::names()
{
    if (names_)
        return *names_;
    names_ = TradeNames::Reading {};
    if (namesAt_.kind != SpanLookup::Kind::Found)
        names_->problem = RomWords::names(*game_, namesAt_);
    else
        *names_ = nameRules_.read(*file_, namesAt_.span.offset, namesAt_.span.size);
    return *names_;
}

std::optional<FileError> RomHandle::readRaw(std::int64_t offset, std::int64_t count,
    const std::function<bool(const std::uint8_t*, std::size_t)>& sink)
{
    if (offset < 0)
        return FileError::make(FileError::BadFilePosition, path_);
    if (count < 0 || offset > size_ || count > size_ - offset)
        return FileError::make(FileError::InputPastEnd, path_);
    constexpr std::int64_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
    for (std::int64_t done = 0; done < count;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, count - done));
        if (auto failure = file_->read(offset + done, chunk.data(), n))
            return failure;
        if (!sink(chunk.data(), n))
            break;
        done += static_cast<std::int64_t>(n);
    }
    return std::nullopt;
}

std::optional<FileError> RomHandle::close()
{
    if (!file_)
        return std::nullopt;
    held_.reset();
    auto failure = file_->close();
    file_.reset();
    return failure;
}

CommitResult RomHandle::commit(const ChangeSet& changes, bool dryRun)
{
    return RomCommit(*this, changes, dryRun).run();
}

} // namespace quendle
