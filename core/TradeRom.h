#pragma once

// ours
#include "FileSystem.h"
#include "SpanLookup.h"
#include "TradeLocator.h"
#include "TradeNames.h"
#include "TradeRecord.h"

// std
#include <optional>
#include <set>
#include <string>

namespace quendle {

// What both programs do to a ROM's trades, each step through one open of the
// file and with one result. The rules about what may be written live here and
// in TradeRecord; the callers decide only how to tell the user.
class TradeRom {
public:
    struct Opened {
        enum class Status { Accepted, Refused, Failed };
        Status status = Status::Failed;
        std::string gameCode; // empty when none could be read
        std::string gameName;
        TradeLocation location;
        std::optional<FileError> error; // why it failed
    };
    // Reads the game code and finds the trades.
    static Opened open(FileSystem& files, const std::string& path);
    // The game code of a file the caller holds open, for a command that must
    // write through the very descriptor it checked; no location.
    static Opened identify(RomFile& file);

    struct Loaded {
        TradeRecord record;
        // Bytes of the record that lie inside the file: a field is known when
        // it lies wholly within them.
        std::size_t available = 0;
        // A failed read (nothing known), or InputPastEnd for a record the
        // file cuts short.
        std::optional<FileError> error;

        bool known(RecordField field) const;
    };
    static Loaded read(
        FileSystem& files, const std::string& path, const TradeLocation& location, int trade);

    struct Saved {
        enum class Status { Saved, NotAccepted, Moved, SizeChanged, NothingChanged, Failed };
        Status status = Status::Failed;
        std::optional<FileError> error; // for Failed
        TradeLocation location; // where the trades are now, for Moved
    };
    // Writes the `changed` fields of `values` into the trade, all in one
    // write: under a lock on the record, through one descriptor, the game code
    // and the place of the trades are checked again, the bytes between the
    // changed fields are read as they are now, and after one flush the size
    // must be what it was.
    static Saved save(FileSystem& files, const std::string& path, const TradeLocation& expected,
        int trade, const TradeRecord& values, const std::set<RecordField>& changed);

    // The nicknames and trainer names of the four trades. Without a message
    // archive, or with a damaged one, `names` is empty and `problem` says why;
    // the trades are not touched by it.
    static TradeNames::Reading readNames(FileSystem& files, const std::string& path);

    static constexpr const char* kNamesMoved
        = "Another program has rebuilt this ROM while the names were being saved: its message "
          "archive has moved. Nothing was written; read the names again.";

    struct NamesSaved {
        enum class Status { Saved, Unchanged, Refused, NotAccepted, Failed };
        Status status = Status::Failed;
        std::string message; // why it was refused
        std::optional<FileError> error; // for Failed
    };
    // Writes the names in place: the game code is checked again on the same
    // descriptor, then the message file is locked, read, laid out anew within
    // its own span, written in one run and flushed.
    static NamesSaved saveNames(
        FileSystem& files, const std::string& path, const TradeNames::Names& names);

    // The span of the names' message file.
    static SpanLookup locateNames(RomFile& file, std::int64_t size);

private:
    enum class Code { Accepted, Refused, Failed };
    static Saved saveOpen(RomFile& file, const std::string& path, const TradeLocation& expected,
        int trade, const TradeRecord& values, const std::set<RecordField>& changed);
    static Code checkGameCode(RomFile& file, Opened& out);
    static Opened::Status statusOf(Code code);
};

} // namespace quendle
