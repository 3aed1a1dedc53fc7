#pragma once

// ours
#include "FileError.h"
#include "FileIdentity.h"

// std
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// One open ROM file, addressed by 0-based byte offsets. It never creates,
// extends or truncates the file: a read or write that would reach past the
// end known to it is refused before any byte moves. The real one is
// PosixRomFile; tests pass in files that fail or pause on a chosen call.
class RomFile {
public:
    using Result = std::optional<FileError>; // empty on success

    virtual ~RomFile() = default;

    // The size the file had when it was opened, asked of the descriptor then:
    // a command needs no second look before its first read or write.
    virtual std::int64_t sizeAtOpen() const = 0;

    // The file's size as it is now, asked of the open descriptor; it also
    // becomes the end that later reads and writes are checked against.
    virtual Result size(std::int64_t& out) = 0;

    // The whole run or a failure (InputPastEnd when it reaches past the end).
    virtual Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) = 0;

    // The whole run or a failure (WritePastEnd, before any byte is written,
    // when it would reach past the end).
    virtual Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) = 0;

    // Takes an exclusive lock on a run of bytes, held by this open file until
    // it is closed, so that two saves never interleave. Waits at most `wait`
    // for another program's lock to go, then fails with FileInUse.
    virtual Result lock(std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait)
        = 0;

    // A shared lock on a run, for a reader that must see no commit halfway:
    // held with others' shared locks, never with an exclusive one. Waits at
    // most `wait`, then fails with FileInUse. Files that cannot be shared by
    // other programs need none and succeed.
    virtual Result lockShared(
        std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait)
    {
        (void)offset;
        (void)length;
        (void)wait;
        return std::nullopt;
    }
    // Lets go of this file's locks on a run.
    virtual Result unlock(std::int64_t offset, std::int64_t length)
    {
        (void)offset;
        (void)length;
        return std::nullopt;
    }

    // Changes the file's size: the one step that may, for a commit that moves
    // a grown file past the end of a trimmed ROM, and for the rollback of
    // one. Later reads and writes are checked against the new end.
    virtual Result resize(std::int64_t size)
    {
        (void)size;
        return FileError::make(FileError::PathFileAccessError, "this file cannot change its size");
    }

    // Makes sure the disk holds room for the run without changing the size,
    // so that a full disk fails here rather than halfway through a save.
    virtual Result reserve(std::int64_t offset, std::int64_t length) = 0;

    // Puts what was written on the disk.
    virtual Result flush() = 0;

    // Closes; a failure means the bytes may not have reached the disk.
    virtual Result close() = 0;

    // Which file this is, and how many names it has. Files that no other
    // program can reach have none of their own and give the zero identity.
    virtual Result identity(FileIdentity& out)
    {
        out = {};
        return std::nullopt;
    }

    // Where the file itself lies when it was opened through a symlink (the
    // link resolved); empty when the name it was opened by is its own.
    virtual std::string realPath() const { return {}; }

    // Little-endian numbers.
    Result readU16(std::int64_t offset, std::uint16_t& out);
    Result readU32(std::int64_t offset, std::uint32_t& out);
};

} // namespace quendle
