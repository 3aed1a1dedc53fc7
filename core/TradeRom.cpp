// ours
#include "TradeRom.h"
#include "CachedRomFile.h"
#include "CartridgeFileSystem.h"
#include "NarcArchive.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <memory>

namespace quendle {

namespace {

    // Runs whole operations on a ROM's trades and trade names, most of them from opening the file
    // to closing it, and folds each failure into one result struct. The location that open finds
    // is handed back by the caller to read and save; save searches again under a lock and writes
    // only if the trades still lie where the caller saw them. The names are found afresh on each
    // call instead. A failed close makes an operation fail even when all before it went well, but
    // an earlier error is the one reported.
    std::optional<FileError> closeKeepingFirst(RomFile& file, std::optional<FileError> failure)
    {
        // The close comes before the choice, so the file is closed even when an earlier failure is
        // returned.
        auto closed = file.close();
        return failure ? failure : closed;
    }

} // namespace

bool TradeRom::Loaded::known(RecordField field) const
{
    const auto& info = TradeRecord::info(field);
    // InputPastEnd still leaves the leading bytes usable; after another error no field is known.
    // With 34 bytes available, a two-byte field at offset 32 ends at 34 and is known, one at
    // offset 60 is not.
    return (!error || error->number == FileError::InputPastEnd)
        && info.offset + info.width <= available;
}

TradeRom::Code TradeRom::checkGameCode(RomFile& file, Opened& out)
{
    out.gameCode.clear();
    // Tested before the read, so a file too short for a code is refused instead of reported as a
    // read failure. The code's 4 bytes at offset 12 end at 16, exactly the minimum size.
    if (file.sizeAtOpen() < TradeTable::kMinimumRomSize)
        return Code::Refused;
    std::uint8_t code[TradeTable::kGameCodeLength] {};
    if (auto failure = file.read(TradeTable::kGameCodeOffset, code, sizeof code)) {
        out.error = failure;
        return Code::Failed;
    }
    // Stored before the lookup, so the caller gets the code of a refused ROM too.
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
    CachedRomFile cached(*file);
    const Code code = checkGameCode(cached, out);
    if (code == Code::Accepted) {
        out.location = TradeLocator::locate(cached, file->sizeAtOpen());
        // Only a read failure becomes an error here. A ROM whose trades were not found for another
        // reason stays Accepted, so callers must look at the location as well as the status.
        if (out.location.kind == TradeLocation::Kind::ReadFailed)
            out.error = out.location.error;
    }
    out.error = closeKeepingFirst(*file, out.error);
    // An error overrides the verdict on the game code: a refused ROM whose close fails is Failed.
    out.status = statusOf(out.error ? Code::Failed : code);
    return out;
}

TradeRom::Opened::Status TradeRom::statusOf(Code code)
{
    switch (code) {
    case Code::Accepted:
        return Opened::Status::Accepted;
    case Code::Refused:
        return Opened::Status::Refused;
    case Code::Failed:
        break;
    }
    return Opened::Status::Failed;
}

// Leaves the file open; closing it, and checking that close, stays with the caller.
TradeRom::Opened TradeRom::identify(RomFile& file)
{
    Opened out;
    out.status = statusOf(checkGameCode(file, out));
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
    // A record the file cuts short gives the fields that lie before its end.
    const std::int64_t start = location.recordOffset(trade);
    // A start of 1000 in a file of 1030 bytes leaves 30 bytes of an 80-byte record. A start past
    // the end gives a negative difference, which must be clamped to 0 before the cast to an
    // unsigned type would make it huge.
    out.available = static_cast<std::size_t>(
        std::clamp<std::int64_t>(file->sizeAtOpen() - start, 0, TradeRecord::kSize));
    // Zeroed, so fields past a cut hold zeros; only known() tells them from real zeros.
    TradeRecord::Bytes bytes {};
    std::optional<FileError> failure;
    if (out.available > 0)
        failure = file->read(start, bytes.data(), out.available);
    failure = closeKeepingFirst(*file, failure);
    if (failure) {
        // The read itself may fail with InputPastEnd, which known() lets through; a count of 0
        // then keeps the fields unknown.
        out.available = 0;
        out.error = failure;
        return out;
    }
    out.record = TradeRecord(bytes);
    // A short record is returned together with this error, also when none of its bytes lie in the
    // file and no read was made.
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
    // saveOpen returns from many places; the one close below serves them all and also ends the
    // lock.
    out = saveOpen(*file, path, expected, trade, values, changed);
    if (auto failure = file->close(); failure && !out.error)
        out.error = failure;
    // A close that fails after the write turns Saved into Failed, although the bytes may already
    // be in the file.
    if (out.error)
        out.status = Saved::Status::Failed;
    return out;
}

TradeRom::Saved TradeRom::saveOpen(RomFile& file, const std::string& path,
    const TradeLocation& expected, int trade, const TradeRecord& values,
    const std::set<RecordField>& changed)
{
    Saved out;
    const std::int64_t start = expected.recordOffset(trade);
    // From the lock to the close no other save of this record runs: the checks,
    // the read and the write all see one state of the file.
    if ((out.error = file.lock(start, TradeRecord::kSize)))
        return out;
    Opened code;
    const std::int64_t size = file.sizeAtOpen();
    CachedRomFile cached(file);
    switch (checkGameCode(cached, code)) {
    case Code::Accepted:
        break;
    case Code::Refused:
        out.status = Saved::Status::NotAccepted;
        return out;
    case Code::Failed:
        out.error = code.error;
        return out;
    }
    // Rebuilt by another program since the trade was read: the record may now
    // lie elsewhere, and the bytes here belong to another file.
    out.location = TradeLocator::locate(cached, size);
    if (out.location.kind == TradeLocation::Kind::ReadFailed) {
        out.error = out.location.error;
        return out;
    }
    // The offsets of all the trades are compared, so a shift of another record stops the save too.
    if (!out.location.found() || out.location.recordOffsets != expected.recordOffsets) {
        out.status = Saved::Status::Moved;
        return out;
    }
    // This span serves for its place and length only: the bytes between its changed fields come
    // from `values`, not from the file, and are never written. Changed two-byte fields at offsets
    // 32 and 60 need one run from 32 to 62.
    const auto wanted = TradeRecord::changedSpan(values, values, changed);
    if (!wanted) {
        out.status = Saved::Status::NothingChanged;
        return out;
    }
    // A file that ends inside the record keeps every byte and its length.
    const std::int64_t at = start + static_cast<std::int64_t>(wanted->begin);
    // Only the span must fit, not the whole record: an end at 1062 passes in a file of 1062 bytes
    // and is refused in one of 1061.
    if (start + static_cast<std::int64_t>(wanted->end()) > size) {
        out.error = FileError::make(FileError::WritePastEnd, path);
        return out;
    }
    // The bytes between the changed fields are what the file holds now.
    TradeRecord::Bytes now {};
    // The bytes land at their own offsets within the record, where changedSpan looks for them; the
    // rest of `now` stays zero and lies outside the span.
    if ((out.error = file.read(at, now.data() + wanted->begin, wanted->bytes.size())))
        return out;
    // The write below reuses `at` and takes a span for granted, so this call must get the same
    // `changed` set as the first.
    const auto span = TradeRecord::changedSpan(TradeRecord(now), values, changed);
    if ((out.error = file.write(at, span->bytes.data(), span->bytes.size())))
        return out;
    if ((out.error = file.flush()))
        return out;
    std::int64_t after = 0;
    if ((out.error = file.size(after)))
        return out;
    // SizeChanged is found out after the write, so the new bytes are already in the file.
    out.status = after == size ? Saved::Status::Saved : Saved::Status::SizeChanged;
    return out;
}

// Narrows the search in two steps, from the ROM's file table to the archive and from there to the
// member. The first step that fails returns its own lookup, so callers see its kind and reason.
SpanLookup TradeRom::locateNames(RomFile& file, std::int64_t size)
{
    CartridgeFileSystem table(file, size);
    SpanLookup archive = table.find(TradeTable::kMessageArchivePath);
    if (archive.kind != SpanLookup::Kind::Found)
        return archive;
    NarcArchive narc(file, archive.span);
    if (SpanLookup opened = narc.open(); opened.kind != SpanLookup::Kind::Found)
        return opened;
    return narc.member(TradeTable::kTradeNamesMember);
}

namespace {

    // Callers must handle ReadFailed first, since the default branch would call it damage.
    std::string namesUnavailable(const SpanLookup& where)
    {
        std::string why = where.reason.empty() ? std::string() : " (" + where.reason + ")";
        switch (where.kind) {
        case SpanLookup::Kind::NoFileTable:
        case SpanLookup::Kind::NotFound:
            return "This ROM has no trade names to edit: its message archive "
                + std::string(TradeTable::kMessageArchivePath) + " was not found" + why + ".";
        default:
            return "The trade names of this ROM cannot be edited: its message archive "
                + std::string(TradeTable::kMessageArchivePath) + " is damaged" + why + ".";
        }
    }

} // namespace

TradeNames::Reading TradeRom::readNames(FileSystem& files, const std::string& path)
{
    TradeNames::Reading out;
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, FileSystem::Mode::Read, file)) {
        out.error = failure;
        return out;
    }
    std::optional<FileError> failure;
    CachedRomFile cached(*file);
    const SpanLookup where = locateNames(cached, file->sizeAtOpen());
    // A read failure is an error, while an absent or damaged archive only gives a text in
    // `problem`.
    if (where.kind == SpanLookup::Kind::ReadFailed)
        failure = where.error;
    else if (where.kind != SpanLookup::Kind::Found)
        out.problem = namesUnavailable(where);
    else
        out = TradeNames::read(*file, where.span.offset, where.span.size);
    failure = closeKeepingFirst(*file, failure ? failure : out.error);
    if (failure) {
        // Names already read are dropped if the close fails, so an error never comes with names.
        out.names.reset();
        out.error = failure;
    }
    return out;
}

TradeRom::NamesSaved TradeRom::saveNames(
    FileSystem& files, const std::string& path, const TradeNames::Names& names)
{
    NamesSaved out;
    std::unique_ptr<RomFile> file;
    if (auto failure = files.open(path, FileSystem::Mode::ReadWrite, file)) {
        out.error = failure;
        return out;
    }
    Opened code;
    const std::int64_t size = file->sizeAtOpen();
    std::optional<FileError> failure;
    CachedRomFile cached(*file);
    switch (checkGameCode(cached, code)) {
    case Code::Accepted: {
        SpanLookup where = locateNames(cached, size);
        // Found before it could be locked: under the lock it must still be
        // there, or another program has rebuilt the ROM in between.
        bool moved = false;
        if (where.kind == SpanLookup::Kind::Found) {
            // A failed lock is recast as ReadFailed, so the chain below reports it and nothing is
            // written.
            if ((failure = file->lock(where.span.offset, where.span.size))) {
                where.kind = SpanLookup::Kind::ReadFailed;
                where.error = failure;
            } else {
                // A new wrapper keeps this search from resting on what the first one read before
                // the lock.
                CachedRomFile again(*file);
                const SpanLookup now = locateNames(again, size);
                moved = now.kind != SpanLookup::Kind::Found || !(now.span == where.span);
            }
        }
        // Must be tested first, because `where` still says Found after a move.
        if (moved) {
            out.status = NamesSaved::Status::Refused;
            out.message = kNamesMoved;
        } else if (where.kind == SpanLookup::Kind::ReadFailed) {
            failure = where.error;
        } else if (where.kind != SpanLookup::Kind::Found) {
            out.status = NamesSaved::Status::Refused;
            out.message = namesUnavailable(where);
        } else {
            const TradeNames::Saving saving
                = TradeNames::save(*file, where.span.offset, where.span.size, names);
            out.message = saving.message;
            failure = saving.error;
            switch (saving.status) {
            case TradeNames::Saving::Saved:
                out.status = NamesSaved::Status::Saved;
                break;
            case TradeNames::Saving::Unchanged:
                out.status = NamesSaved::Status::Unchanged;
                break;
            case TradeNames::Saving::Refused:
                out.status = NamesSaved::Status::Refused;
                break;
            // The status keeps its initial Failed.
            case TradeNames::Saving::Failed:
                break;
            }
        }
        break;
    }
    case Code::Refused:
        out.status = NamesSaved::Status::NotAccepted;
        break;
    case Code::Failed:
        failure = code.error;
        break;
    }
    failure = closeKeepingFirst(*file, failure);
    // Replaces whatever status was set above, Saved included, if the close fails.
    if (failure) {
        out.status = NamesSaved::Status::Failed;
        out.error = failure;
    }
    return out;
}

} // namespace quendle
