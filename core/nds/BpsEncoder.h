#pragma once

// ours
#include "BpsReader.h"
#include "ByteSink.h"
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <vector>

namespace quendle {

// Makes a BPS patch that turns a source file into a target file, streaming
// both once in chunks, so memory stays flat whatever their size. Bytes equal
// at the same place are read from the source, runs of one byte are repeated
// from the target, and a file that moved (given as a copy from its old
// place) is copied from the source, so a moved archive costs a few bytes.
class BpsEncoder {
public:
    using Result = std::optional<FileError>;
    // Target bytes [target, target + length) that should equal the source's
    // from `source`: checked byte for byte, never trusted.
    struct Copy {
        std::uint64_t target = 0;
        std::uint64_t source = 0;
        std::uint64_t length = 0;
    };

    BpsEncoder(RomFile& source, std::uint64_t sourceSize, RomFile& target, std::uint64_t targetSize,
        ByteSink& out);

    Result encode(std::vector<Copy> moved = {});

    // The patch's size and its three CRC-32s, once encode() is done.
    std::uint64_t patchSize() const { return written_; }
    BpsReader::Footer footer() const { return footer_; }

private:
    enum class Pending { None, SourceRead, TargetRead, SourceCopy };

    void number(std::uint64_t value);
    void action(BpsReader::Kind kind, std::uint64_t length);
    void relative(std::uint64_t offset, std::uint64_t& relativeTo);
    Result emit(std::vector<std::uint8_t>& bytes);
    Result flush(bool all = false);
    Result settle();
    Result sourceRead(std::uint64_t length);
    Result literal(const std::uint8_t* data, std::size_t count);
    Result sourceCopy(std::uint64_t from, std::uint64_t length);
    Result targetCopy(std::uint64_t from, std::uint64_t length);
    Result plain(const std::uint8_t* target, const std::uint8_t* source, std::size_t sourceCount,
        std::size_t count);

    RomFile& source_;
    std::uint64_t sourceSize_;
    RomFile& target_;
    std::uint64_t targetSize_;
    ByteSink& out_;

    std::vector<std::uint8_t> buffer_; // patch bytes not yet given to the sink
    std::uint64_t written_ = 0;
    std::uint32_t patchCrc_ = 0;
    BpsReader::Footer footer_;

    Pending pending_ = Pending::None;
    std::uint64_t pendingLength_ = 0;
    std::uint64_t pendingFrom_ = 0;
    std::vector<std::uint8_t> literal_;
    std::uint64_t at_ = 0; // target bytes the actions so far make
    std::uint64_t sourceRelative_ = 0;
    std::uint64_t targetRelative_ = 0;
};

} // namespace quendle
