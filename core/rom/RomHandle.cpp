// ours
#include "RomHandle.h"
#include "CachedRomFile.h"
#include "CartridgeFileSystem.h"
#include "CartridgeHeader.h"
#include "FileMovePlan.h"
#include "FreeSpace.h"
#include "GameList.h"
#include "Journal.h"
#include "NarcArchive.h"
#include "Personality.h"
#include "PlaceTable.h"
#include "RollbackCheck.h"
#include "RomWords.h"
#include "SignalHold.h"
#include "SpeciesWords.h"
#include "TextCodec.h"
#include "TradeDialogue.h"
#include "TradeLocator.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace quendle {

namespace {

    std::string plural(std::size_t n, const char* one, const char* many)
    {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    }

    // Gives a journal that is not to be applied a name that says so, so that
    // no later open applies it and nothing of it is lost; the new name, or
    // empty when it could not be renamed.
    std::string setAside(FileSystem& files, const std::string& journalPath)
    {
        for (int n = 1; n <= 20; ++n) {
            std::string aside = journalPath + Journal::kSetAsideSuffix;
            if (n > 1)
                aside += "-" + std::to_string(n);
            if (!files.renameFile(journalPath, aside)) {
                files.syncFolder(aside);
                return aside;
            }
        }
        return {};
    }

    std::string asideNote(const std::string& aside)
    {
        return aside.empty() ? std::string(" It could not be renamed and was left as it is.")
                             : " It was set aside as " + aside + ".";
    }

    // Puts a journal's runs back into the ROM open on `file`, under the
    // commit lock, when RollbackCheck finds the ROM as a cut-short commit
    // leaves it; else sets the journal aside and leaves the ROM alone. True
    // when that was done or there was nothing to do; `failure` and
    // `message` say why not.
    bool rollBack(FileSystem& files, RomFile& file, const std::string& journalPath,
        std::vector<std::string>& notices, std::vector<std::string>& warnings,
        std::optional<FileError>& failure, std::string& message)
    {
        std::vector<std::uint8_t> bytes;
        bool found = false;
        std::string problem;
        failure = files.readFile(journalPath, Journal::kLargest, bytes, found);
        if (failure && !found) {
            message = "The rollback journal " + journalPath + " could not be read.";
            return false;
        }
        if (!found)
            return true;
        std::optional<Journal> journal;
        if (failure) {
            // A symlink, a folder, a device or a file far too large: never
            // one this program wrote.
            problem = failure->number == FileError::NotARegularFile ? "it is no regular file"
                                                                    : failure->description;
            failure.reset();
        } else {
            journal = Journal::decode(bytes, problem);
        }
        if (!journal) {
            warnings.push_back("The file " + journalPath + " beside this ROM is no usable journal ("
                + problem + "). It was not applied." + asideNote(setAside(files, journalPath)));
            return true;
        }
        FileIdentity identity;
        if ((failure = file.identity(identity))) {
            message = "An interrupted save left a journal beside this ROM (" + journalPath
                + "), and the ROM could not be checked against it.";
            return false;
        }
        const RollbackCheck check = RollbackCheck::decide(*journal, identity, file);
        switch (check.verdict) {
        case RollbackCheck::Verdict::ReadFailed:
            failure = check.error;
            message = "An interrupted save left a journal beside this ROM (" + journalPath
                + "), and the ROM could not be checked against it.";
            return false;
        case RollbackCheck::Verdict::OtherFile:
            warnings.push_back("The journal " + journalPath + " beside this ROM was not applied: "
                + check.reason + "." + asideNote(setAside(files, journalPath)));
            return true;
        case RollbackCheck::Verdict::Changed:
            warnings.push_back("An interrupted save of this ROM was found (" + journalPath
                + "), but the ROM has been changed since (" + check.reason
                + "), so it was left as it is." + asideNote(setAside(files, journalPath)));
            return true;
        case RollbackCheck::Verdict::Apply:
            break;
        }
        for (const FileSpan& span : check.restore) {
            const auto old = RollbackCheck::oldBytes(*journal, span);
            if ((failure = file.write(span.offset, old.data(), old.size())))
                break;
        }
        // A commit that grew the ROM is undone to the size it had.
        if (!failure && check.truncateTo)
            failure = file.resize(*check.truncateTo);
        if (!failure)
            failure = file.flush();
        if (!failure)
            failure = files.removeFile(journalPath);
        if (failure) {
            message = "An interrupted save left a journal beside this ROM (" + journalPath
                + "), and rolling it back failed; it is kept for the next try.";
            return false;
        }
        files.syncFolder(journalPath);
        notices.push_back("A save of this ROM was interrupted before it ended. It was rolled back: "
            + plural(journal->runs.size(), "run", "runs")
            + " of bytes are as they were before it, from " + journalPath + ".");
        return true;
    }

    // Whether a journal lies beside the ROM; a failure to tell is a failure,
    // since reading on could show half of an interrupted save.
    std::optional<FileError> journalExists(
        FileSystem& files, const std::string& journalPath, bool& found)
    {
        std::vector<std::uint8_t> bytes;
        found = false;
        auto failure = files.readFile(journalPath, 0, bytes, found);
        if (found)
            return std::nullopt; // a journal too large to read here, or no file, is found all the
                                 // same
        return failure;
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

    // A save cut short is undone before anything is read, so that no command
    // ever shows or builds on half of one.
    bool journal = false;
    if (auto failure = journalExists(files, journalPath, journal)) {
        out.error = failure;
        out.message = "Whether an interrupted save left a journal beside this ROM could not be "
                      "checked.";
        return nullptr;
    }
    if (journal) {
        std::unique_ptr<RomFile> writable;
        RomFile* target = file.get();
        if (mode == FileSystem::Mode::Read) {
            if (auto failure = files.open(real, FileSystem::Mode::ReadWrite, writable)) {
                out.error = failure;
                out.message = "An interrupted save left a journal beside this ROM (" + journalPath
                    + "), and the ROM can't be opened for writing to roll it back.";
                return nullptr;
            }
            target = writable.get();
        }
        if (auto failure = target->lock(kCommitLock.offset, kCommitLock.size, options.lockWait)) {
            out.error = failure;
            out.message = "Another program is saving this ROM; try again when it is done.";
            return nullptr;
        }
        std::optional<FileError> failure;
        if (!rollBack(
                files, *target, journalPath, out.notices, out.warnings, failure, out.message)) {
            out.error = failure;
            return nullptr;
        }
        if (writable)
            writable->close();
    }

    const std::int64_t size = file->sizeAtOpen();
    CachedRomFile cached(*file);
    std::uint8_t version = 0;
    if (size >= CartridgeHeader::kMinimumRomSize) {
        CartridgeHeader header;
        if (auto failure = CartridgeHeader::read(cached, size, CartridgeHeader::kGameCodeOffset,
                CartridgeHeader::kVersionOffset + 1, header)) {
            out.error = failure;
            return nullptr;
        }
        out.gameCode = header.gameCode().value_or(std::string());
        version = header.version().value_or(0);
    }
    const GameInfo* game = GameTable::find(out.gameCode);
    if (!game) {
        out.status = Opening::Status::Refused;
        return nullptr;
    }
    std::unique_ptr<RomHandle> handle(
        new RomHandle(files, path, journalPath, access, options, *game));
    // The tables (and, when asked, everything else) are read under a shared
    // hold of the commit lock: no half of another program's commit is ever
    // planned from.
    if (auto failure = file->lockShared(kCommitLock.offset, kCommitLock.size, options.lockWait)) {
        out.error = failure;
        out.message = "Another program is saving this ROM; try again when it is done.";
        return nullptr;
    }
    // No commit runs while the hold is shared, so a journal still being
    // written is one whose writer was killed: never applied, and no one's.
    if (auto failure = files.removeFile(journalPath + Journal::kPartSuffix))
        out.warnings.push_back("The unfinished journal " + journalPath + Journal::kPartSuffix
            + " of a save that was killed could not be removed (" + failure->description
            + "); it is never applied.");
    // The size and the tables as the hold finds them: a commit that grew a
    // trimmed ROM may have ended since the size above was read.
    if (auto failure = file->size(handle->size_)) {
        out.error = failure;
        return nullptr;
    }
    handle->gameCode_ = out.gameCode;
    handle->gameName_ = std::string(game->displayName);
    if (const auto region = game->region(version))
        handle->region_ = std::string(*region);
    CachedRomFile held(*file);
    Places places = handle->locate(held, handle->size_);
    if (places.trades.kind == TradeLocation::Kind::ReadFailed) {
        out.error = places.trades.error;
        return nullptr;
    }
    if (places.names.kind == SpanLookup::Kind::ReadFailed) {
        out.error = places.names.error;
        return nullptr;
    }
    handle->location_ = std::move(places.trades);
    handle->namesAt_ = std::move(places.names);
    handle->file_ = std::move(file);
    if (options.readEverything) {
        if (handle->location_.found()) {
            for (int trade = 1; trade <= handle->location_.count; ++trade)
                handle->trade(trade);
        }
        handle->names();
    }
    handle->file_->unlock(kCommitLock.offset, kCommitLock.size);
    out.status = Opening::Status::Opened;
    return handle;
}

RomHandle::Places RomHandle::locate(RomFile& file, std::int64_t size) const
{
    CartridgeFileSystem table(file, size);
    Places places;
    places.trades = TradeLocator::locate(file, table, *game_);
    if (places.trades.kind == TradeLocation::Kind::ReadFailed)
        return places;
    places.names = locateNames(file, table, places.trades, *game_);
    return places;
}

SpanLookup RomHandle::locateArchive(CartridgeFileSystem& table, const TradeLocation& trades,
    const GameInfo& game, std::uint32_t& fileId)
{
    SpanLookup archive = table.find(game.namesArchive, fileId);
    if (archive.kind != SpanLookup::Kind::Found)
        return archive;
    // The names and the dialogue are written inside this file: it must not
    // share a byte with the header, the tables or the trades.
    const FileSpan header { 0, CartridgeHeader::kSize };
    if (archive.span.overlaps(header) || archive.span.overlaps(table.nameTable())
        || archive.span.overlaps(table.allocationTable()))
        return SpanLookup::damaged("it lies over the ROM's header or file table");
    if (trades.found() && archive.span.overlaps(trades.archive))
        return SpanLookup::damaged("it lies over the trade file");
    return archive;
}

SpanLookup RomHandle::locateNames(
    RomFile& file, CartridgeFileSystem& table, const TradeLocation& trades, const GameInfo& game)
{
    std::uint32_t fileId = 0;
    const SpanLookup archive = locateArchive(table, trades, game, fileId);
    if (archive.kind != SpanLookup::Kind::Found)
        return archive;
    NarcArchive narc(file, archive.span);
    if (SpanLookup opened = narc.open(); opened.kind != SpanLookup::Kind::Found)
        return opened;
    return narc.member(game.namesBank);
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
    auto failure = file_->close();
    file_.reset();
    return failure;
}

namespace {

    CommitResult refused(CommitResult::Reason reason, std::string message)
    {
        CommitResult out;
        out.status = CommitResult::Status::Refused;
        out.reason = reason;
        out.message = std::move(message);
        return out;
    }

    CommitResult failed(std::optional<FileError> error, std::string message = {})
    {
        CommitResult out;
        out.status = CommitResult::Status::Failed;
        out.error = std::move(error);
        out.message = std::move(message);
        return out;
    }

    // What the trader of `trade` says, in `bank` of the message archive,
    // cannot be kept in step with its species; the programs each add how
    // to save the trade without it.
    CommitResult dialogueRefused(int trade, int bank, const std::string& why)
    {
        CommitResult out = refused(CommitResult::Reason::Dialogue,
            "What the trader of trade " + std::to_string(trade)
                + " says cannot be kept in step with its species: " + why);
        out.dialogueBank = bank;
        return out;
    }

    // The one run between the first and the last byte that differ, or none.
    std::optional<std::pair<std::size_t, std::size_t>> differing(
        const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after)
    {
        const auto first = std::mismatch(before.begin(), before.end(), after.begin()).first;
        if (first == before.end())
            return std::nullopt;
        const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first;
        return std::make_pair(static_cast<std::size_t>(first - before.begin()),
            static_cast<std::size_t>(before.rend() - last));
    }

} // namespace

CommitResult RomHandle::commit(const ChangeSet& changes, bool dryRun)
{
    notices_.clear();
    CommitResult result = transact(changes, dryRun);
    result.notices = std::move(notices_);
    notices_.clear();
    return result;
}

CommitResult RomHandle::transact(const ChangeSet& changes, bool dryRun)
{
    if (!file_)
        return failed(FileError::make(FileError::BadFileName, path_));
    if (changes.empty()) {
        CommitResult out;
        out.status = CommitResult::Status::Unchanged;
        return out;
    }
    if (!dryRun && access_ != Access::ReadWrite)
        return failed(FileError::make(FileError::PermissionDenied, path_));

    // Every value is judged before any lock is taken or byte written.
    const std::vector<int> trades = changes.trades();
    if (!trades.empty() && !location_.found())
        return refused(CommitResult::Reason::NoTrades,
            RomWords::sentence(RomWords::tradeFile(*game_, location_)));
    for (const auto& [key, value] : changes.fields()) {
        (void)value;
        if (!location_.hasTrade(key.first))
            return refused(CommitResult::Reason::Value,
                "There is no trade " + std::to_string(key.first) + ".");
    }
    for (const auto& [trade, pick] : changes.personality()) {
        if (!location_.hasTrade(trade))
            return refused(
                CommitResult::Reason::Value, "There is no trade " + std::to_string(trade) + ".");
        if (pick.nature && (*pick.nature < 0 || *pick.nature >= Personality::kNatureCount))
            return refused(CommitResult::Reason::Value, "A nature is a number from 0 to 24.");
    }
    if (!changes.names().empty() && namesAt_.kind != SpanLookup::Kind::Found)
        return refused(CommitResult::Reason::NoNames, RomWords::names(*game_, namesAt_));
    for (const auto& [index, text] : changes.names()) {
        if (index >= nameRules_.count())
            return refused(
                CommitResult::Reason::Value, "There is no name " + std::to_string(index) + ".");
    }
    if (const auto& raw = changes.raw(); raw && (raw->offset < 0 || raw->bytes.empty()))
        return refused(CommitResult::Reason::Value, "A raw write needs an offset and bytes.");

    // The spans this commit may write, each locked whole before the first
    // write, in the order of their offsets.
    const auto spansToWrite = [&] {
        std::vector<FileSpan> out;
        for (int trade : trades)
            out.push_back(
                { location_.recordOffset(trade), static_cast<std::int64_t>(location_.recordSize) });
        if (!changes.names().empty())
            out.push_back(namesAt_.span);
        if (const auto& raw = changes.raw())
            out.push_back({ raw->offset, static_cast<std::int64_t>(raw->bytes.size()) });
        std::sort(out.begin(), out.end(),
            [](const FileSpan& a, const FileSpan& b) { return a.offset < b.offset; });
        return out;
    };
    std::vector<FileSpan> spans = spansToWrite();
    // Whatever the end, the locks go with the commit, not with the handle:
    // a handle kept open afterwards holds nobody up.
    struct Release {
        RomFile* file;
        std::vector<FileSpan> spans;
        ~Release()
        {
            for (const FileSpan& span : spans)
                file->unlock(span.offset, span.size);
        }
    } release { file_.get(), {} };
    if (!dryRun) {
        release.spans = spans;
        release.spans.push_back(kCommitLock);
        if (auto failure = file_->lock(kCommitLock.offset, kCommitLock.size, options_.lockWait))
            return failed(failure, "Nothing was written.");
        for (const FileSpan& span : spans) {
            if (auto failure = file_->lock(span.offset, span.size, options_.lockWait))
                return failed(failure, "Nothing was written.");
        }
        // Under the commit lock a journal is one that nobody is writing.
        std::optional<FileError> failure;
        std::string message;
        if (!rollBack(files_, *file_, journalPath_, notices_, notices_, failure, message))
            return failed(failure, message + " Nothing was written.");
    }

    // From here on the file is judged as it is now, on this descriptor.
    std::int64_t sizeNow = 0;
    if (auto failure = file_->size(sizeNow))
        return failed(failure, "Nothing was written.");
    {
        CartridgeHeader header;
        if (sizeNow < CartridgeHeader::kMinimumRomSize)
            return refused(CommitResult::Reason::NotAccepted, RomWords::noLongerHolds(*game_));
        if (auto failure = CartridgeHeader::read(*file_, sizeNow, CartridgeHeader::kGameCodeOffset,
                CartridgeHeader::kMinimumRomSize, header))
            return failed(failure, "Nothing was written.");
        if (header.gameCode() != gameCode_)
            return refused(CommitResult::Reason::NotAccepted, RomWords::noLongerHolds(*game_));
    }
    if (!trades.empty() || !changes.names().empty()) {
        CachedRomFile fresh(*file_);
        Places now = locate(fresh, sizeNow);
        if (now.trades.kind == TradeLocation::Kind::ReadFailed)
            return failed(now.trades.error, "Nothing was written.");
        if (now.names.kind == SpanLookup::Kind::ReadFailed)
            return failed(now.names.error, "Nothing was written.");
        const bool tradesMoved = !trades.empty()
            && (!now.trades.found() || now.trades.recordOffsets != location_.recordOffsets);
        const bool namesMoved = !changes.names().empty()
            && (now.names.kind != SpanLookup::Kind::Found || !(now.names.span == namesAt_.span));
        // What the window showed was read where the files were; a command
        // that showed nothing applies its changes to the bytes read here, so
        // it may as well find them where they lie now.
        const bool follow = options_.followMoves && !changes.expectsAnything()
            && (!tradesMoved || now.trades.found())
            && (!namesMoved || now.names.kind == SpanLookup::Kind::Found);
        if (tradesMoved && !follow)
            return refused(CommitResult::Reason::TradesMoved, {});
        if (namesMoved && !follow)
            return refused(CommitResult::Reason::NamesMoved, {});
        if (tradesMoved)
            location_ = std::move(now.trades);
        if (namesMoved)
            namesAt_ = std::move(now.names);
        if (tradesMoved || namesMoved) {
            trades_ = {};
            names_.reset();
            spans = spansToWrite();
            for (const FileSpan& span : spans) {
                const bool locked = std::find(release.spans.begin(), release.spans.end(), span)
                    != release.spans.end();
                if (dryRun || locked)
                    continue;
                if (auto failure = file_->lock(span.offset, span.size, options_.lockWait))
                    return failed(failure, "Nothing was written.");
                release.spans.push_back(span);
            }
        }
    }
    for (const FileSpan& span : spans) {
        if (span.end() > sizeNow) {
            const bool raw = changes.raw() && changes.raw()->offset == span.offset;
            std::string what = raw ? std::string("The bytes to write reach")
                                   : std::string("A record or the names' file to write reaches");
            for (int trade : trades) {
                if (location_.recordOffset(trade) == span.offset)
                    what = "The record of trade " + std::to_string(trade) + " reaches";
            }
            return refused(CommitResult::Reason::PastEnd,
                what + " past the end of the file, which is " + std::to_string(sizeNow)
                    + " bytes long.");
        }
    }

    CommitResult out;
    std::vector<Run> runs;
    std::map<int, std::pair<TradeRecord, TradeRecord>> speciesChanges;

    // The trades: the bytes as they are now, with only the asked fields set.
    for (int trade : trades) {
        const std::int64_t start = location_.recordOffset(trade);
        TradeRecord::Bytes bytes {};
        if (auto failure = file_->read(start, bytes.data(), location_.recordSize))
            return failed(failure, "Nothing was written.");
        const TradeRecord before(bytes, location_.recordSize);
        const TradeRecord::Format format = game_->recordFormat();
        if (auto expected = changes.expectedRecords().find(trade);
            expected != changes.expectedRecords().end()) {
            for (const auto& info : TradeRecord::fields(format)) {
                if (info.offset + info.width > expected->second.second)
                    continue;
                const std::uint32_t shown = expected->second.first.value(info.field);
                if (shown != before.value(info.field)) {
                    CommitResult::Difference difference;
                    difference.trade = trade;
                    difference.field = info.field;
                    difference.shown = shown;
                    difference.now = before.value(info.field);
                    out.differences.push_back(difference);
                }
            }
        }
        TradeRecord after = before;
        for (const auto& [key, value] : changes.fields()) {
            if (key.first != trade)
                continue;
            // The callers judge values by their own rules (the window's four
            // fields take any 16-bit value); the record takes none wider than
            // its field.
            if (!TradeRecord::has(key.second, format) || !after.setValue(key.second, value))
                return refused(CommitResult::Reason::Value,
                    "Trade " + std::to_string(trade) + " of " + gameName_ + " has no "
                        + std::string(TradeRecord::info(key.second).name) + " field that holds "
                        + std::to_string(value) + ".");
        }
        if (auto pick = changes.personality().find(trade); pick != changes.personality().end()) {
            const auto id = static_cast<std::uint16_t>(after.value(RecordField::Id));
            const auto secret = static_cast<std::uint16_t>(after.value(RecordField::SecretId));
            std::uint32_t value = after.value(RecordField::Personality);
            if (pick->second.nature) {
                const auto picked
                    = Personality::withNature(value, id, secret, *pick->second.nature);
                if (!picked)
                    return refused(CommitResult::Reason::Value,
                        "Trade " + std::to_string(trade)
                            + ": no personality value at or above the current one has that "
                              "nature and the same shininess.");
                value = *picked;
            }
            if (pick->second.shiny) {
                const auto picked
                    = Personality::withShininess(value, id, secret, *pick->second.shiny);
                if (!picked)
                    return refused(CommitResult::Reason::Value,
                        "Trade " + std::to_string(trade)
                            + ": no personality value at or above the current one has that "
                              "shininess and the same nature.");
                value = *picked;
            }
            after.setValue(RecordField::Personality, value);
        }
        for (const auto& info : TradeRecord::fields(format)) {
            if (before.value(info.field) != after.value(info.field))
                out.fields.push_back(
                    { trade, info.field, before.value(info.field), after.value(info.field), true });
        }
        if (before.value(RecordField::OfferedSpecies) != after.value(RecordField::OfferedSpecies)
            || before.value(RecordField::RequestedSpecies)
                != after.value(RecordField::RequestedSpecies))
            speciesChanges[trade] = { before, after };
        const std::vector<std::uint8_t> old(before.bytes().begin(), before.bytes().end());
        const std::vector<std::uint8_t> now(after.bytes().begin(), after.bytes().end());
        if (const auto run = differing(old, now)) {
            runs.push_back({ start + static_cast<std::int64_t>(run->first),
                { old.begin() + static_cast<std::ptrdiff_t>(run->first),
                    old.begin() + static_cast<std::ptrdiff_t>(run->second) },
                { now.begin() + static_cast<std::ptrdiff_t>(run->first),
                    now.begin() + static_cast<std::ptrdiff_t>(run->second) } });
        }
    }

    // The message archive: the names asked for and, when species change,
    // what the traders say; in place while everything fits, else the whole
    // archive laid out anew where the ROM has room for it.
    std::int64_t sizeAfter = sizeNow;
    if (auto stop = planMessages(changes, speciesChanges, sizeNow, out, runs, sizeAfter))
        return *stop;
    if (const auto& raw = changes.raw()) {
        std::vector<std::uint8_t> old(raw->bytes.size());
        if (auto failure = file_->read(raw->offset, old.data(), old.size()))
            return failed(failure, "Nothing was written.");
        out.rawOffset = raw->offset;
        if (const auto run = differing(old, raw->bytes)) {
            out.rawCount = run->second - run->first;
            runs.push_back({ raw->offset + static_cast<std::int64_t>(run->first),
                { old.begin() + static_cast<std::ptrdiff_t>(run->first),
                    old.begin() + static_cast<std::ptrdiff_t>(run->second) },
                { raw->bytes.begin() + static_cast<std::ptrdiff_t>(run->first),
                    raw->bytes.begin() + static_cast<std::ptrdiff_t>(run->second) } });
        }
    }

    if (!out.differences.empty()) {
        out.status = CommitResult::Status::Conflict;
        out.fields.clear();
        out.names.clear();
        return out;
    }
    std::sort(
        runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.offset < b.offset; });
    out.runs = static_cast<int>(runs.size());
    // One run inside one sector lands whole or not at all, through a kill or
    // a power cut; anything else may land in part, and needs a journal.
    out.journalled = runs.size() > 1
        || (runs.size() == 1
            && Journal::pieceCount(runs.front().offset, runs.front().after.size()) > 1);
    if (runs.empty()) {
        out.status = CommitResult::Status::Unchanged;
        return out;
    }
    if (dryRun) {
        out.status = CommitResult::Status::Planned;
        return out;
    }
    CommitResult result = writeRuns(std::move(runs), sizeNow, sizeAfter, std::move(out));
    // What this handle read before is not what the file holds now.
    trades_ = {};
    names_.reset();
    if (result.status == CommitResult::Status::Saved && result.archiveMoved) {
        size_ = sizeAfter;
        CachedRomFile fresh(*file_);
        Places places = locate(fresh, size_);
        if (places.trades.kind != TradeLocation::Kind::ReadFailed)
            location_ = std::move(places.trades);
        if (places.names.kind != SpanLookup::Kind::ReadFailed)
            namesAt_ = std::move(places.names);
    }
    return result;
}

std::optional<CommitResult> RomHandle::planMessages(const ChangeSet& changes,
    const std::map<int, std::pair<TradeRecord, TradeRecord>>& speciesChanges, std::int64_t sizeNow,
    CommitResult& out, std::vector<Run>& runs, std::int64_t& sizeAfter)
{
    // The trades whose traders name a species that changes. Their words
    // are the ROM's own, read below from its species-name bank.
    struct Spoken {
        int trade;
        const std::pair<TradeRecord, TradeRecord>* records;
        TradeDialogue::Species before;
        TradeDialogue::Species after;
    };
    std::vector<Spoken> spoken;
    for (const auto& [trade, records] : speciesChanges) {
        if (!changes.dialogue())
            break;
        // A species outside the list (row 0, a number past it) is not
        // named in dialogue, so there is nothing to keep in step.
        const auto listed = [](const TradeRecord& record, RecordField field) {
            const auto species = static_cast<int>(record.value(field));
            return species > 0 && GameList::species().hasRow(species);
        };
        bool named = game_->dialogueOf(trade - 1).count > 0;
        for (const TradeRecord* record : { &records.first, &records.second }) {
            named = named && listed(*record, RecordField::OfferedSpecies)
                && listed(*record, RecordField::RequestedSpecies);
        }
        if (named)
            spoken.push_back({ trade, &records, {}, {} });
    }
    if (changes.names().empty() && spoken.empty())
        return std::nullopt;
    if (!changes.names().empty() && namesAt_.kind != SpanLookup::Kind::Found)
        return refused(CommitResult::Reason::NoNames, RomWords::names(*game_, namesAt_));
    // An archive that cannot be written: the names say so when they were
    // asked for, else the first bank of the dialogue.
    const auto unwritable = [&](const SpanLookup& why) {
        if (!changes.names().empty() || spoken.empty())
            return refused(CommitResult::Reason::NoNames, RomWords::names(*game_, why));
        const int bank = game_->dialogueOf(spoken.front().trade - 1).banks[0];
        return dialogueRefused(spoken.front().trade, bank,
            "bank " + std::to_string(bank) + " of its message archive "
                + std::string(game_->namesArchive)
                + " cannot be written, as the archive is damaged (" + why.reason + ").");
    };
    // The archive as it is now, under the commit lock.
    CachedRomFile fresh(*file_);
    CartridgeFileSystem table(fresh, sizeNow);
    std::uint32_t fileId = 0;
    const SpanLookup archive = locateArchive(table, location_, *game_, fileId);
    if (archive.kind == SpanLookup::Kind::ReadFailed)
        return failed(archive.error, "Nothing was written.");
    if (archive.kind != SpanLookup::Kind::Found) {
        if (!changes.names().empty())
            return refused(CommitResult::Reason::NamesMoved, {});
        if (archive.kind != SpanLookup::Kind::Damaged)
            return std::nullopt; // no archive: no dialogue to keep in step
        return unwritable(archive);
    }
    NarcArchive narc(fresh, archive.span);
    SpanLookup opened = narc.open();
    if (opened.kind == SpanLookup::Kind::Found)
        opened = narc.writable();
    if (opened.kind == SpanLookup::Kind::ReadFailed)
        return failed(opened.error, "Nothing was written.");
    if (opened.kind != SpanLookup::Kind::Found)
        return unwritable(opened);
    // Member `index`, for the names or for what the trader of `trade` says.
    const auto readMember = [&](int index, int trade, FileSpan& span,
                                std::vector<std::uint8_t>& bytes) -> std::optional<CommitResult> {
        const SpanLookup member = narc.member(index);
        if (member.kind == SpanLookup::Kind::ReadFailed)
            return failed(member.error, "Nothing was written.");
        if (member.kind != SpanLookup::Kind::Found || member.span.size > TradeNames::kLargestFile) {
            const std::string why
                = "member " + std::to_string(index) + " of its message archive cannot be read";
            if (trade == 0)
                return refused(CommitResult::Reason::NoNames,
                    RomWords::names(*game_, SpanLookup::damaged(why)));
            return dialogueRefused(trade, index,
                "bank " + std::to_string(index) + " of its message archive "
                    + std::string(game_->namesArchive) + " is damaged ("
                    + (member.reason.empty() ? why : member.reason) + ").");
        }
        span = member.span;
        bytes.assign(static_cast<std::size_t>(span.size), 0);
        if (auto failure = file_->read(span.offset, bytes.data(), bytes.size()))
            return failed(failure, "Nothing was written.");
        return std::nullopt;
    };

    if (!spoken.empty()) {
        FileSpan span;
        std::vector<std::uint8_t> bank;
        if (auto stop = readMember(game_->speciesBank, spoken.front().trade, span, bank))
            return stop;
        std::string problem;
        const auto words = SpeciesWords::read(bank, problem);
        const auto word = [&](const TradeRecord& record, RecordField field) {
            return words->word(static_cast<int>(record.value(field)));
        };
        for (Spoken& s : spoken) {
            if (!words)
                break;
            s.before = { word(s.records->first, RecordField::OfferedSpecies),
                word(s.records->first, RecordField::RequestedSpecies) };
            s.after = { word(s.records->second, RecordField::OfferedSpecies),
                word(s.records->second, RecordField::RequestedSpecies) };
            if (s.before.offered.empty() || s.before.requested.empty() || s.after.offered.empty()
                || s.after.requested.empty())
                problem = "it names fewer species than the trades hold";
        }
        if (!problem.empty())
            return dialogueRefused(spoken.front().trade, game_->speciesBank,
                "bank " + std::to_string(game_->speciesBank) + " of its message archive "
                    + std::string(game_->namesArchive)
                    + ", which holds the species' names, cannot be read (" + problem + ").");
    }

    // Each member that changes: where it is, its bytes now, its new bytes.
    struct Member {
        FileSpan span;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    std::map<int, Member> members;

    if (!changes.names().empty()) {
        Member names;
        if (auto stop = readMember(game_->namesBank, 0, names.span, names.before))
            return stop;
        if (!(names.span == namesAt_.span))
            return refused(CommitResult::Reason::NamesMoved, {});
        std::string problem;
        const auto current = nameRules_.decodeNames(names.before, problem);
        if (!current)
            return refused(CommitResult::Reason::NoNames,
                RomWords::names(*game_, SpanLookup::damaged(problem)));
        for (const auto& [index, shown] : changes.expectedNames()) {
            if ((*current)[index] != shown) {
                CommitResult::Difference difference;
                difference.trade = nameRules_.tradeOf(index);
                difference.nameIndex = index;
                difference.shownName = shown;
                difference.nowName = (*current)[index];
                out.differences.push_back(difference);
            }
        }
        TradeNames::Names wanted = *current;
        for (const auto& [index, text] : changes.names())
            wanted[index] = text;
        std::string refusal;
        bool tooLong = false;
        auto bytes = nameRules_.rewrite(names.before, wanted, refusal, &tooLong);
        // Names at the game's full length: the file grows, and the archive
        // with it.
        if (!bytes && tooLong)
            bytes = nameRules_.rewrite(names.before, wanted, refusal, nullptr, true);
        if (!bytes)
            return refused(CommitResult::Reason::Value, refusal);
        for (const auto& [index, text] : changes.names()) {
            if ((*current)[index] != wanted[index])
                out.names.push_back({ index, (*current)[index], wanted[index] });
        }
        names.after = std::move(*bytes);
        if (names.after != names.before)
            members[game_->namesBank] = std::move(names);
    }

    for (const Spoken& words : spoken) {
        const int trade = words.trade;
        const DialogueBanks banks = game_->dialogueOf(trade - 1);
        for (int slot = 0; slot < banks.count; ++slot) {
            const int bank = banks.banks[static_cast<std::size_t>(slot)];
            auto found = members.find(bank);
            Member member;
            if (found != members.end())
                member = found->second;
            else if (auto stop = readMember(bank, trade, member.span, member.before))
                return stop;
            const std::vector<std::uint8_t>& current
                = member.after.empty() ? member.before : member.after;
            std::string problem;
            const auto plan = TradeDialogue::plan(
                *game_, trade - 1, bank, current, words.before, words.after, problem);
            if (!plan)
                return dialogueRefused(trade, bank, problem);
            std::vector<std::size_t> chosen = plan->ownEntries();
            for (const auto& text : plan->texts()) {
                if (!text.own && changes.includesText(bank, text.entry))
                    chosen.push_back(text.entry);
            }
            for (const auto& text : plan->texts()) {
                const bool written
                    = std::find(chosen.begin(), chosen.end(), text.entry) != chosen.end();
                out.dialogue.push_back({ trade, bank, text.entry, text.own, written, text.note,
                    text.shownBefore, text.shownAfter });
            }
            std::vector<std::uint8_t> rewritten = plan->rewritten(chosen);
            if (rewritten != member.before) {
                member.after = std::move(rewritten);
                members[bank] = std::move(member);
            }
        }
    }
    if (members.empty())
        return std::nullopt;

    bool fits = true;
    for (const auto& [index, member] : members)
        fits = fits && member.after.size() == member.before.size();
    if (fits) {
        for (const auto& [index, member] : members) {
            if (const auto run = differing(member.before, member.after)) {
                runs.push_back({ member.span.offset + static_cast<std::int64_t>(run->first),
                    { member.before.begin() + static_cast<std::ptrdiff_t>(run->first),
                        member.before.begin() + static_cast<std::ptrdiff_t>(run->second) },
                    { member.after.begin() + static_cast<std::ptrdiff_t>(run->first),
                        member.after.begin() + static_cast<std::ptrdiff_t>(run->second) } });
            }
        }
        return std::nullopt;
    }

    // Something grew: the archive is laid out anew with every changed member.
    if (archive.span.size > kLargestArchive)
        return refused(CommitResult::Reason::NoRoom,
            "The message archive " + std::string(game_->namesArchive)
                + " is far larger than any game's; it was not moved.");
    std::map<int, std::vector<std::uint8_t>> replaced;
    for (const auto& [index, member] : members)
        replaced[index] = member.after;
    std::vector<std::uint8_t> grown;
    const SpanLookup laid = narc.laidOut(replaced, grown);
    if (laid.kind == SpanLookup::Kind::ReadFailed)
        return failed(laid.error, "Nothing was written.");
    if (laid.kind != SpanLookup::Kind::Found)
        return unwritable(laid);
    const FileMovePlan plan
        = FileMovePlan::make(*file_, sizeNow, fileId, static_cast<std::int64_t>(grown.size()));
    if (plan.status == FileMovePlan::Status::ReadFailed)
        return failed(plan.error, "Nothing was written.");
    if (!plan.ok())
        return refused(CommitResult::Reason::NoRoom,
            "The message archive " + std::string(game_->namesArchive) + " must grow to "
                + std::to_string(grown.size())
                + " bytes for this, and it cannot move: " + plan.reason + ".");
    // The new copy goes over padding (or past the old end); the old copy
    // stays where it was. The plan read that padding under the commit lock,
    // so it is known without a second read.
    Run moved;
    moved.offset = plan.newSpan.offset;
    moved.after = std::move(grown);
    moved.padded = std::clamp<std::int64_t>(sizeNow - plan.newSpan.offset, 0, plan.newSpan.size);
    moved.padding = plan.padding;
    runs.push_back(std::move(moved));
    for (const FileMovePlan::Write& write : plan.writes)
        runs.push_back({ write.offset, write.before, write.bytes });
    sizeAfter = plan.sizeAfter;
    out.archiveMoved = true;
    out.archiveFrom = plan.oldSpan;
    out.archiveTo = plan.newSpan;
    out.grownBy = plan.growth();
    return std::nullopt;
}

bool RomHandle::putBack(const std::vector<Run>& runs, std::size_t written)
{
    for (std::size_t i = written; i-- > 0;) {
        const Run& run = runs[i];
        if (file_->write(run.offset, run.before.data(), run.before.size()))
            return false;
        const std::vector<std::uint8_t> padding(
            static_cast<std::size_t>(std::min(run.padded, FreeSpace::kChunk)), run.padding);
        for (std::int64_t done = 0; done < run.padded;) {
            const auto n = std::min(run.padded - done, FreeSpace::kChunk);
            if (file_->write(run.offset + static_cast<std::int64_t>(run.before.size()) + done,
                    padding.data(), static_cast<std::size_t>(n)))
                return false;
            done += n;
        }
    }
    return !file_->flush();
}

CommitResult RomHandle::writeRuns(
    std::vector<Run> runs, std::int64_t sizeBefore, std::int64_t sizeAfter, CommitResult out)
{
    // Room first: a full disk fails here, before the journal or the ROM
    // holds a byte of this commit.
    for (const Run& run : runs) {
        // Past the end of a ROM that is to grow there is nothing to reserve
        // without growing it; the resize below fails first on a full disk.
        if (run.offset + static_cast<std::int64_t>(run.after.size()) > sizeBefore)
            continue;
        if (auto failure = file_->reserve(run.offset, static_cast<std::int64_t>(run.after.size())))
            return failed(failure, "Nothing was written.");
    }
    const std::string& journalPath = journalPath_;
    if (out.journalled) {
        Journal journal;
        if (auto failure = file_->identity(journal.file))
            return failed(failure, "Nothing was written.");
        // A journal beside one name is not found by an open through another,
        // which would then show, and build on, half of this save.
        if (journal.file.links > 1)
            return refused(CommitResult::Reason::NoJournal,
                "This save changes " + plural(runs.size(), "place", "places")
                    + " of the ROM, and it needs a rollback journal beside the ROM to be all or "
                      "nothing, but the ROM has "
                    + std::to_string(journal.file.links)
                    + " names (hard links), and a journal beside one of them is not found "
                      "through the others. Save into a copy with one name.");
        journal.sizeBefore = sizeBefore;
        journal.sizeAfter = sizeAfter;
        for (const Run& run : runs) {
            Journal::Run kept;
            kept.offset = run.offset;
            kept.bytes = run.before;
            kept.fill = static_cast<std::uint64_t>(run.padded);
            kept.fillByte = run.padding;
            kept.describeWrite(run.after.data(), run.after.size());
            journal.runs.push_back(std::move(kept));
        }
        // Written whole under another name, then given the journal's name in
        // one step: a kill while it is written leaves no journal at all, only
        // a part file that the next commit clears.
        const std::string part = journalPath + Journal::kPartSuffix;
        files_.removeFile(part);
        bool named = false;
        auto failure = files_.createFile(part, journal.encode());
        if (!failure) {
            failure = files_.renameFile(part, journalPath);
            named = !failure;
        }
        if (!failure)
            failure = files_.syncFolder(journalPath);
        if (failure) {
            files_.removeFile(part);
            // Ours and unused: nothing of the ROM was written yet. A journal
            // that was there before is not ours to remove.
            if (named)
                files_.removeFile(journalPath);
            CommitResult refusal = refused(CommitResult::Reason::NoJournal,
                "This save changes " + plural(runs.size(), "place", "places")
                    + " of the ROM, and it needs a rollback journal beside the ROM to be all or "
                      "nothing, but "
                    + journalPath + " could not be written: " + failure->description + ".");
            refusal.error = failure;
            return refusal;
        }
    }

    SignalHold hold;
    std::optional<FileError> failure;
    std::size_t written = 0;
    // The one change of size a commit makes: a trimmed ROM grows for a file
    // moved past its end. The journal holds the size to go back to.
    const bool grows = sizeAfter > sizeBefore;
    if (grows)
        failure = file_->resize(sizeAfter);
    for (; written < runs.size() && !failure; ++written) {
        failure = file_->write(
            runs[written].offset, runs[written].after.data(), runs[written].after.size());
        if (failure && failure->number == FileError::WritePastEnd)
            break; // refused before a byte of it moved
    }
    if (!failure)
        failure = file_->flush();
    if (failure) {
        CommitResult out2 = failed(failure);
        if (putBack(runs, written) && (!grows || !file_->resize(sizeBefore))) {
            if (out.journalled)
                files_.removeFile(journalPath);
            out2.message = "Nothing was saved: the ROM was put back as it was.";
        } else {
            out2.romChanged = true;
            out2.message = out.journalled
                ? "The ROM may hold part of this save; it is put back from its journal ("
                    + journalPath + ") when it is next opened."
                : "The ROM may hold part of this save.";
        }
        return out2;
    }
    if (out.journalled) {
        // The commit point: once the journal is gone, the save stands.
        if (auto removed = files_.removeFile(journalPath)) {
            CommitResult out2 = failed(removed);
            if (putBack(runs, runs.size()) && (!grows || !file_->resize(sizeBefore))) {
                out2.message = "The rollback journal " + journalPath
                    + " could not be removed, so the save was undone: nothing was saved.";
            } else {
                out2.romChanged = true;
                out2.message = "The rollback journal " + journalPath
                    + " could not be removed; the ROM is put back from it when it is next opened.";
            }
            return out2;
        }
        // Until the folder holds the removal, a power cut could bring the
        // journal back and the next open would undo this save.
        if (auto unsynced = files_.syncFolder(journalPath)) {
            CommitResult out2 = failed(unsynced,
                "The save was written, but its folder could not be flushed after the rollback "
                "journal "
                    + journalPath
                    + " was removed: after a power cut the ROM may be put back as it was.");
            out2.romChanged = true;
            return out2;
        }
    }
    std::int64_t after = 0;
    if (auto sized = file_->size(after)) {
        CommitResult out2
            = failed(sized, "The save was written, but the file's size could not be checked.");
        out2.romChanged = true;
        return out2;
    }
    if (after != sizeAfter) {
        CommitResult out2 = failed(std::nullopt,
            "The save was written, but the file changed size while saving (from "
                + std::to_string(sizeAfter) + " to " + std::to_string(after)
                + " bytes): another program is using it, and it may not hold what was saved.");
        out2.reason = CommitResult::Reason::SizeChanged;
        out2.romChanged = true;
        return out2;
    }
    out.status = CommitResult::Status::Saved;
    return out;
}

} // namespace quendle
