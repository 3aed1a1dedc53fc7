#pragma once

// ours
#include "CartridgeHeader.h"
#include "ChangeSet.h"
#include "CommitResult.h"
#include "FileSpan.h"
#include "FileSystem.h"
#include "SpanLookup.h"
#include "TradeLocation.h"
#include "TradeNames.h"
#include "TradeRecord.h"
#include "TradeTable.h"

// std
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

class RomLookup;

struct RomHandleOptions {
    // How long a commit waits for another program's lock.
    std::chrono::milliseconds lockWait { 5000 };
    // Read every trade and the names at open, under a shared hold of the
    // commit lock, for a command that plans its changes from what it read.
    bool readEverything = false;
    // For a command that applies its fields and names to the bytes it finds
    // under the lock and shows nothing that must still be there: a trade file
    // or message archive that another program has moved since the open is
    // written where it lies now, instead of the commit being refused.
    bool followMoves = false;
    // For a command that opens to save once: the commit lock is taken before
    // the first look-up and held until the commit ends, so that the tables,
    // the archive's heads, the records and the names are read once, under
    // it, and the commit plans from them. Read-write handles only.
    bool holdCommitLock = false;
};

// One ROM, opened once for one command: read-only for a command that only
// reads, read-write for one that saves. Everything the command shows is read
// through this one descriptor, the file name table once, and everything it
// changes goes through commit(). Both programs use it; neither keeps a model
// of the file of its own.
class RomHandle {
public:
    enum class Access { Read, ReadWrite };

    using Options = RomHandleOptions;

    struct Opening {
        enum class Status {
            Opened, // the game code is accepted; the trades may still be missing
            Refused, // not a ROM of an accepted game (or no regular file)
            Failed, // the file layer failed, or a journal could not be rolled back
        };
        Status status = Status::Failed;
        std::string gameCode; // as read; empty when the file holds none
        std::optional<FileError> error;
        std::string message; // for Failed without a file error of its own
        // What the open did on its way: a journal rolled back.
        std::vector<std::string> notices;
        // What the user should know of: a journal that was not applied and
        // was set aside, or a leftover that could not be removed.
        std::vector<std::string> warnings;
    };

    static std::unique_ptr<RomHandle> open(FileSystem& files, const std::string& path,
        Access access, Opening& out, Options options = {});
    ~RomHandle();
    RomHandle(const RomHandle&) = delete;
    RomHandle& operator=(const RomHandle&) = delete;

    const std::string& path() const { return path_; }
    const std::string& journalPath() const { return journalPath_; }
    const std::string& gameCode() const { return gameCode_; }
    const std::string& gameName() const { return gameName_; }
    // The game's row: where its trades and names are, how many, which lists.
    const GameInfo& game() const { return *game_; }
    // The region the header's version byte names, or empty.
    const std::string& region() const { return region_; }
    int tradeCount() const { return game_->tradeCount; }
    // Where trade 1 to tradeCount() happens, as the game names the place.
    std::string placeName(int trade) const;
    // The game's rules for its names.
    const TradeNames& nameRules() const { return nameRules_; }
    std::int64_t size() const { return size_; }
    // Where the trades are, found at open.
    const TradeLocation& location() const { return location_; }
    // Where the names' message file is, found at open (Found, or why not).
    const SpanLookup& namesPlace() const { return namesAt_; }

    struct TradeRead {
        TradeRecord record;
        // Bytes of the record inside the file; a field is known when it lies
        // wholly within them.
        std::size_t available = 0;
        // A failed read (nothing known), or InputPastEnd for a record the
        // file cuts short.
        std::optional<FileError> error;

        bool known(RecordField field) const;
    };
    // Trade 1 to tradeCount() of a found location, read on first ask.
    const TradeRead& trade(int trade);

    // The trades' names, read on first ask; without them `problem` says why.
    const TradeNames::Reading& names();

    // Streams `count` bytes from `offset` to `sink` in chunks, so that memory
    // stays flat whatever the count; a false from the sink stops it.
    std::optional<FileError> readRaw(std::int64_t offset, std::int64_t count,
        const std::function<bool(const std::uint8_t*, std::size_t)>& sink);

    // Applies the change set as one transaction, or with `dryRun` works out
    // what it would write and writes nothing.
    CommitResult commit(const ChangeSet& changes, bool dryRun = false);

    // Closes the descriptor; a failure means written bytes may not be on disk.
    std::optional<FileError> close();

    // Every commit of either program holds this lock from before its first
    // write until its journal is gone, and so does a rollback: one commit at
    // a time writes a ROM, and a journal found by the holder belongs to a
    // commit that was cut short, never to one still running. A reader that
    // must see no commit halfway (an open, a copy) holds it shared.
    static constexpr FileSpan kCommitLock { CartridgeHeader::kGameCodeOffset,
        CartridgeHeader::kGameCodeLength };

private:
    friend class RomCommit;

    RomHandle(FileSystem& files, std::string path, std::string journalPath, Access access,
        Options options, const GameInfo& game);
    // Takes the look-up's places, or the error that stopped it.
    std::optional<FileError> take(RomLookup& lookup);

    FileSystem& files_;
    std::string path_;
    // Beside the file itself, whatever name it was opened by.
    std::string journalPath_;
    Access access_;
    Options options_;
    std::unique_ptr<RomFile> file_;
    std::int64_t size_ = 0;
    std::string gameCode_;
    std::string gameName_;
    std::string region_;
    const GameInfo* game_;
    TradeNames nameRules_;
    TradeLocation location_;
    SpanLookup namesAt_;
    std::array<std::optional<TradeRead>, GameInfo::kMaxTrades> trades_;
    std::optional<TradeNames::Reading> names_;
    // The look-up made under the commit lock this handle still holds.
    std::unique_ptr<RomLookup> held_;
};

} // namespace quendle
