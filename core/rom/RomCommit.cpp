// ours
#include "RomCommit.h"
#include "CartridgeHeader.h"
#include "CommitOutcome.h"
#include "FreeSpace.h"
#include "JournalRecovery.h"
#include "JournalledWrite.h"
#include "MessagePlanner.h"
#include "Personality.h"
#include "RecordPlanner.h"
#include "RomLayout.h"
#include "RomWords.h"

// std
#include <algorithm>
#include <utility>

namespace quendle {

// Carries one change set into the ROM as a single transaction. run() goes through transact(),
// whose steps build on each other: values are judged, spans locked, the file read again, ends
// checked, every change gathered in one WritePlan, and then the plan is written. A step that
// returns a result ends the commit there. The object works on the handle's own state: it may move
// the handle's locations, and it drops cached reads once they no longer match the file. Locks
// taken on the way are noted in locked_ and released by the destructor, whichever way the commit
// ends.
RomCommit::RomCommit(RomHandle& rom, const ChangeSet& changes, bool dryRun)
    : rom_(rom)
    , changes_(changes)
    , dryRun_(dryRun)
    , held_(rom.held_ != nullptr)
    , trades_(changes.trades())
{
    // The commit lock a handle held since its look-up is this commit's to
    // release.
    if (held_)
        locked_.push_back(RomHandle::kCommitLock);
}

// Releases the commit lock and the span locks on every path, early returns included. The handle's
// held look-up goes with them, because what it read is known to match the file only while the
// commit lock is held.
RomCommit::~RomCommit()
{
    if (rom_.file_) {
        for (const FileSpan& span : locked_)
            rom_.file_->unlock(span.offset, span.size);
    }
    rom_.held_.reset();
}

CommitResult RomCommit::run()
{
    // Notices gathered while locking are attached here, so a refused or failed commit carries them
    // too.
    CommitResult result = transact();
    result.notices = std::move(notices_);
    return result;
}

CommitResult RomCommit::transact()
{
    if (!rom_.file_)
        return CommitOutcome::failed(FileError::make(FileError::BadFileName, rom_.path_));
    // Tested before the access check, so an empty change set gives Unchanged even on a handle
    // opened without write access.
    if (changes_.empty()) {
        CommitResult out;
        out.status = CommitResult::Status::Unchanged;
        return out;
    }
    if (!dryRun_ && rom_.access_ != RomHandle::Access::ReadWrite)
        return CommitOutcome::failed(FileError::make(FileError::PermissionDenied, rom_.path_));
    if (auto stop = judge())
        return *stop;
    spans_ = spansToWrite();
    if (auto stop = lock())
        return *stop;
    if (auto stop = reread())
        return *stop;
    // Has to follow reread(), which sets sizeNow_ and may move the spans.
    if (auto stop = checkEnds())
        return *stop;

    CommitResult out;
    WritePlan plan(sizeNow_);
    if (auto stop = planRecords(out, plan))
        return *stop;
    if (auto stop = planRaw(out, plan))
        return *stop;
    // Differences are known only after planning, since RecordPlanner finds them along the way.
    // Fields and names planned so far are cleared because none of them will be written.
    if (!out.differences.empty()) {
        out.status = CommitResult::Status::Conflict;
        out.fields.clear();
        out.names.clear();
        return out;
    }
    // Sorted before writing: RollbackCheck accepts a journal only when its runs are in order of
    // offset and apart.
    plan.sort();
    out.runs = static_cast<int>(plan.runs().size());
    out.journalled = plan.needsJournal();
    if (plan.empty()) {
        out.status = CommitResult::Status::Unchanged;
        return out;
    }
    // A dry run goes through the same planning and stops here, so its result lists the changes and
    // run count a real commit would plan from the same bytes.
    if (dryRun_) {
        out.status = CommitResult::Status::Planned;
        return out;
    }
    return write(std::move(plan), std::move(out));
}

std::optional<CommitResult> RomCommit::judge() const
{
    // Every value is judged before any lock is taken or byte written.
    const TradeLocation& location = rom_.location_;
    const GameInfo& game = *rom_.game_;
    const auto noTrade = [](int trade) {
        return CommitOutcome::refused(
            CommitResult::Reason::Value, "There is no trade " + std::to_string(trade) + ".");
    };
    if (!trades_.empty() && !location.found())
        return CommitOutcome::refused(CommitResult::Reason::NoTrades,
            RomWords::sentence(RomWords::tradeFile(game, location)));
    for (const auto& [key, value] : changes_.fields()) {
        (void)value;
        if (!location.hasTrade(key.first))
            return noTrade(key.first);
    }
    for (const auto& [trade, pick] : changes_.personality()) {
        if (!location.hasTrade(trade))
            return noTrade(trade);
        if (pick.nature && (*pick.nature < 0 || *pick.nature >= Personality::kNatureCount))
            return CommitOutcome::refused(
                CommitResult::Reason::Value, "A nature is a number from 0 to 24.");
    }
    if (!changes_.names().empty() && rom_.namesAt_.kind != SpanLookup::Kind::Found)
        return CommitOutcome::refused(
            CommitResult::Reason::NoNames, RomWords::names(game, rom_.namesAt_));
    for (const auto& [index, text] : changes_.names()) {
        if (index >= rom_.nameRules_.count())
            return CommitOutcome::refused(
                CommitResult::Reason::Value, "There is no name " + std::to_string(index) + ".");
    }
    if (const auto& raw = changes_.raw(); raw && (raw->offset < 0 || raw->bytes.empty()))
        return CommitOutcome::refused(
            CommitResult::Reason::Value, "A raw write needs an offset and bytes.");
    return std::nullopt;
}

std::vector<FileSpan> RomCommit::spansToWrite() const
{
    std::vector<FileSpan> out;
    const TradeLocation& location = rom_.location_;
    for (int trade : trades_)
        out.push_back(
            { location.recordOffset(trade), static_cast<std::int64_t>(location.recordSize) });
    if (!changes_.names().empty())
        out.push_back(rom_.namesAt_.span);
    if (const auto& raw = changes_.raw())
        out.push_back({ raw->offset, static_cast<std::int64_t>(raw->bytes.size()) });
    std::sort(out.begin(), out.end(),
        [](const FileSpan& a, const FileSpan& b) { return a.offset < b.offset; });
    return out;
}

std::optional<CommitResult> RomCommit::lockSpans()
{
    // Each span locked whole before the first write, in the order of their
    // offsets.
    for (const FileSpan& span : spans_) {
        // A dry run locks nothing. A second call, from follow(), locks just the spans that are
        // new; those already in locked_ are passed over, which also keeps each from being unlocked
        // twice.
        if (dryRun_ || std::find(locked_.begin(), locked_.end(), span) != locked_.end())
            continue;
        if (auto failure = rom_.file_->lock(span.offset, span.size, rom_.options_.lockWait))
            return CommitOutcome::unwritten(failure);
        locked_.push_back(span);
    }
    return std::nullopt;
}

std::optional<CommitResult> RomCommit::lock()
{
    // With the commit lock already held, only the spans are still to be locked; a dry run takes no
    // lock and so rolls no journal back.
    if (dryRun_ || held_)
        return lockSpans();
    RomFile& file = *rom_.file_;
    const FileSpan commit = RomHandle::kCommitLock;
    if (auto failure = file.lock(commit.offset, commit.size, rom_.options_.lockWait))
        return CommitOutcome::unwritten(failure);
    locked_.push_back(commit);
    if (auto stop = lockSpans())
        return stop;
    // Under the commit lock a journal is one that nobody is writing.
    std::optional<FileError> failure;
    std::string message;
    JournalRecovery recovery(rom_.files_, rom_.journalPath_);
    // A journal that cannot be rolled back ends the commit before anything of its own is written.
    if (!recovery.rollBack(file, notices_, notices_, failure, message))
        return CommitOutcome::failed(failure, message + " Nothing was written.");
    return std::nullopt;
}

std::optional<CommitResult> RomCommit::reread()
{
    // Held since the look-up: what the handle read is what the file holds.
    if (held_) {
        sizeNow_ = rom_.size_;
        return std::nullopt;
    }
    // From here on the file is judged as it is now, on this descriptor.
    RomFile& file = *rom_.file_;
    if (auto failure = file.size(sizeNow_))
        return CommitOutcome::unwritten(failure);
    const auto notAccepted = [&] {
        return CommitOutcome::refused(
            CommitResult::Reason::NotAccepted, RomWords::noLongerHolds(*rom_.game_));
    };
    if (sizeNow_ < CartridgeHeader::kMinimumRomSize)
        return notAccepted();
    CartridgeHeader header;
    if (auto failure = CartridgeHeader::read(file, sizeNow_, CartridgeHeader::kGameCodeOffset,
            CartridgeHeader::kMinimumRomSize, header))
        return CommitOutcome::unwritten(failure);
    if (header.gameCode() != rom_.gameCode_)
        return notAccepted();
    // A raw write alone needs no look-up, so fresh_ stays null. planRecords() returns before it
    // would use it, as there are then no names and no species changes.
    if (trades_.empty() && changes_.names().empty())
        return std::nullopt;
    fresh_ = std::make_unique<RomLookup>(file, sizeNow_, *rom_.game_);
    if (auto failure = fresh_->failure())
        return CommitOutcome::unwritten(failure);
    return follow(*fresh_);
}

std::optional<CommitResult> RomCommit::follow(RomLookup& now)
{
    // Files that can no longer be found count as moved, and `follow` stays false for them, so the
    // commit is refused.
    const bool tradesMoved = !trades_.empty()
        && (!now.trades().found() || now.trades().recordOffsets != rom_.location_.recordOffsets);
    const bool namesMoved = !changes_.names().empty()
        && (now.names().kind != SpanLookup::Kind::Found
            || !(now.names().span == rom_.namesAt_.span));
    // What the window showed was read where the files were; a command that
    // showed nothing applies its changes to the bytes read here, so it may as
    // well find them where they lie now.
    const bool follow = rom_.options_.followMoves && !changes_.expectsAnything()
        && (!tradesMoved || now.trades().found())
        && (!namesMoved || now.names().kind == SpanLookup::Kind::Found);
    if (tradesMoved && !follow)
        return CommitOutcome::refused(CommitResult::Reason::TradesMoved, {});
    if (namesMoved && !follow)
        return CommitOutcome::refused(CommitResult::Reason::NamesMoved, {});
    if (!tradesMoved && !namesMoved)
        return std::nullopt;
    if (tradesMoved)
        rom_.location_ = now.trades();
    if (namesMoved)
        rom_.namesAt_ = now.names();
    // Records and names cached by the handle came from the old places. Span locks on those places
    // stay until the destructor, and lockSpans() adds the new ones.
    rom_.trades_ = {};
    rom_.names_.reset();
    spans_ = spansToWrite();
    return lockSpans();
}

std::optional<CommitResult> RomCommit::checkEnds() const
{
    for (const FileSpan& span : spans_) {
        // end() is the offset just past the span: in a file of 1000 bytes, a span at 990 of size
        // 10 ends at 1000 and fits, while size 11 is refused.
        if (span.end() <= sizeNow_)
            continue;
        const bool raw = changes_.raw() && changes_.raw()->offset == span.offset;
        std::string what = raw ? std::string("The bytes to write reach")
                               : std::string("A record or the names' file to write reaches");
        for (int trade : trades_) {
            if (rom_.location_.recordOffset(trade) == span.offset)
                what = "The record of trade " + std::to_string(trade) + " reaches";
        }
        return CommitOutcome::refused(CommitResult::Reason::PastEnd,
            what + " past the end of the file, which is " + std::to_string(sizeNow_)
                + " bytes long.");
    }
    return std::nullopt;
}

std::optional<CommitResult> RomCommit::planRecords(CommitResult& out, WritePlan& plan)
{
    const TradeLocation& location = rom_.location_;
    // The records as the file holds them now: as the handle read them under
    // the commit lock it has held since, else read again here.
    const auto read = [&](int trade, TradeRecord::Bytes& bytes) -> std::optional<FileError> {
        // Trades are numbered from 1 and slots from 0. A cached record is used only under a held
        // lock, when it was read without error and in full; otherwise it is read again.
        const auto& slot = rom_.trades_[static_cast<std::size_t>(trade - 1)];
        if (held_ && slot && !slot->error && slot->available == location.recordSize) {
            bytes = slot->record.bytes();
            return std::nullopt;
        }
        return rom_.file_->read(location.recordOffset(trade), bytes.data(), location.recordSize);
    };
    RecordPlanner records(*rom_.game_, location);
    if (auto stop = records.plan(changes_, read, out, plan))
        return stop;
    if (changes_.names().empty() && records.speciesChanges().empty())
        return std::nullopt;
    // Without a held look-up reread() has filled fresh_, since a species change or a name means
    // that trades_ or the names were not empty.
    RomLookup& lookup = held_ ? *rom_.held_ : *fresh_;
    const TradeNames::Reading* names = held_ && rom_.names_ ? &*rom_.names_ : nullptr;
    MessagePlanner messages(*rom_.file_, lookup, *rom_.game_, rom_.nameRules_, rom_.namesAt_);
    return messages.plan(changes_, records.speciesChanges(), names, out, plan);
}

std::optional<CommitResult> RomCommit::planRaw(CommitResult& out, WritePlan& plan) const
{
    const auto& raw = changes_.raw();
    if (!raw)
        return std::nullopt;
    std::vector<std::uint8_t> old(raw->bytes.size());
    // checkEnds() has made sure these bytes lie inside the file as it is now. The old bytes go
    // into the plan along with the new ones, and change() gives the count to report.
    if (auto failure = rom_.file_->read(raw->offset, old.data(), old.size()))
        return CommitOutcome::unwritten(failure);
    out.rawOffset = raw->offset;
    out.rawCount = plan.change(raw->offset, old, raw->bytes);
    return std::nullopt;
}

CommitResult RomCommit::write(WritePlan plan, CommitResult out)
{
    JournalledWrite writer(rom_.files_, *rom_.file_, rom_.journalPath_);
    CommitResult result = writer.write(plan, std::move(out));
    // What this handle read before is not what the file holds now.
    rom_.trades_ = {};
    rom_.names_.reset();
    rom_.held_.reset();
    // Locations are looked up again only after a saved move of the archive. A look-up that could
    // not be read leaves the old one in place.
    if (result.status == CommitResult::Status::Saved && result.archiveMoved) {
        rom_.size_ = plan.sizeAfter();
        RomLookup places(*rom_.file_, rom_.size_, *rom_.game_);
        if (places.trades().kind != TradeLocation::Kind::ReadFailed)
            rom_.location_ = places.trades();
        if (places.names().kind != SpanLookup::Kind::ReadFailed)
            rom_.namesAt_ = places.names();
        reclaim(result);
    }
    return result;
}

void RomCommit::reclaim(CommitResult& result)
{
    const FileSpan old = result.archiveFrom;
    if (old.size <= 0 || old.offset == result.archiveTo.offset)
        return; // grown in place: there is no old copy
    // Only bytes that no file and no table of the ROM as it is now uses.
    const RomLayout layout = RomLayout::read(*rom_.file_, rom_.size_);
    // When the layout can't be read in full there is no proof that the old copy is unused, so it
    // is left as it is.
    if (!layout.ok() || old.end() > layout.fileSize())
        return;
    const auto overlaps = [&](const FileSpan& span) {
        // Both ranges exclude their end, so touching spans don't overlap: with an old copy from
        // 100 to 200, a file at 200 is clear of it and one at 199 is not.
        return span.size > 0 && span.offset < old.end() && old.offset < span.end();
    };
    for (const RomLayout::Piece& piece : layout.pieces()) {
        if (overlaps(piece.span))
            return;
    }
    for (std::uint32_t id = 0; id < layout.fileCount(); ++id) {
        if (overlaps(layout.fileSpan(id)))
            return;
    }
    // Stopped part way, the copy is only room not yet given back.
    const std::vector<std::uint8_t> padding(
        static_cast<std::size_t>(std::min(old.size, FreeSpace::kChunk)), result.archivePadding);
    // Written in chunks from one padding buffer, the last one cut to what is left: 2.5 chunks take
    // three writes, the third of half a chunk.
    for (std::int64_t done = 0; done < old.size;) {
        const std::int64_t n = std::min(old.size - done, FreeSpace::kChunk);
        // write() returns an error when it fails, so a true test leaves with archiveReclaimed not
        // set; the save itself stands.
        if (rom_.file_->write(old.offset + done, padding.data(), static_cast<std::size_t>(n)))
            return;
        done += n;
    }
    // flush() returns an error too, so the flag is set when there is none.
    result.archiveReclaimed = !rom_.file_->flush();
}

} // namespace quendle
