#pragma once

// ours
#include "BpsReader.h"
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// Applies a BPS patch to a source file, writing the target into another
// file. Everything is checked before a byte is written: the patch's own
// CRC-32, the source's size and CRC-32. The target's CRC-32 is checked as it
// is written, so a caller renames the result into place only when apply()
// says it is whole. Memory stays flat: every file is streamed.
class BpsDecoder {
public:
    enum class Status { Ok, Refused, Failed };

    BpsDecoder(RomFile& source, std::uint64_t sourceSize, RomFile& patch, std::uint64_t patchSize);

    // Reads the patch's header and checks the patch and the source. Nothing
    // is written.
    Status check();
    std::uint64_t targetSize() const { return reader_.targetSize(); }

    // Writes the target into `target`, which must hold targetSize() bytes,
    // then checks its CRC-32. Only after check() gave Ok. When `holdsSource`,
    // the target already holds the source's bytes where both have them (a
    // copy of it): what the patch reads from the source at the same place is
    // then only read back from the target for its CRC-32, not written again.
    Status apply(RomFile& target, bool holdsSource = false);

    // Why not: a problem with the patch or the source (Refused), or the
    // failed read or write (Failed).
    const std::string& problem() const { return problem_; }
    const std::optional<FileError>& error() const { return error_; }
    // The CRC-32s found and the ones the patch holds, for the words of a
    // refusal: the source's after check(), the target's after apply().
    std::uint32_t sourceCrc() const { return sourceCrc_; }
    std::uint32_t targetCrc() const { return targetCrc_; }
    BpsReader::Footer expected() const { return reader_.footer(); }

private:
    Status refuse(std::string problem);
    Status failure(FileError error);
    Status fromReader();
    // The CRC-32 of `size` bytes of `file` from 0.
    std::optional<FileError> crcOf(RomFile& file, std::uint64_t size, std::uint32_t& crc);
    std::optional<FileError> copy(
        RomFile& from, std::uint64_t at, RomFile& target, std::uint64_t to, std::uint64_t length);
    std::optional<FileError> crcFrom(RomFile& file, std::uint64_t at, std::uint64_t length);
    std::optional<FileError> repeat(
        RomFile& target, std::uint64_t from, std::uint64_t to, std::uint64_t length);

    RomFile& source_;
    std::uint64_t sourceSize_;
    RomFile& patch_;
    std::uint64_t patchSize_;
    BpsReader reader_;
    bool checked_ = false;
    std::uint32_t sourceCrc_ = 0;
    std::uint32_t targetCrc_ = 0;
    std::string problem_;
    std::optional<FileError> error_;
};

} // namespace quendle
