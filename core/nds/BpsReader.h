#pragma once

// ours
#include "FileError.h"
#include "RomFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// A BPS patch (the beat format, version 1), read an action at a time from a
// file of any size. Every number it reads is bounded before it is used: a
// size past what a file can hold, a length past the target, or a copy from
// outside the source or the target written so far ends the reading with a
// problem, so what follows never reads or writes out of bounds.
class BpsReader {
public:
    enum class Kind : std::uint8_t {
        SourceRead = 0,
        TargetRead = 1,
        SourceCopy = 2,
        TargetCopy = 3
    };
    struct Action {
        Kind kind = Kind::SourceRead;
        std::uint64_t length = 0;
        // SourceCopy and TargetCopy: where the copy is read, absolute.
        // TargetRead: where its bytes lie in the patch.
        std::uint64_t from = 0;
        std::uint64_t to = 0; // where in the target it is written
    };
    struct Footer {
        std::uint32_t source = 0;
        std::uint32_t target = 0;
        std::uint32_t patch = 0;
    };

    static constexpr char kMagic[4] = { 'B', 'P', 'S', '1' };
    static constexpr std::uint64_t kFooterSize = 12;
    // No ROM comes near this: a size past it is a damaged patch, not a big one.
    static constexpr std::uint64_t kLargestFile = std::uint64_t { 1 } << 40;
    static constexpr std::uint64_t kLargestMetadata = 1 << 20;

    // `patch` holds `size` bytes.
    BpsReader(RomFile& patch, std::uint64_t size);

    // The header: magic, sizes, metadata. False with problem() or error().
    bool open();
    std::uint64_t sourceSize() const { return sourceSize_; }
    std::uint64_t targetSize() const { return targetSize_; }
    const std::string& metadata() const { return metadata_; }
    Footer footer() const { return footer_; }

    // The next action, checked against both files. False at the end (done()
    // then holds) or on a problem or a failed read.
    bool next(Action& action);
    // Every action was read and the target is whole.
    bool done() const { return done_; }

    const std::string& problem() const { return problem_; }
    const std::optional<FileError>& error() const { return error_; }

private:
    bool byte(std::uint8_t& out);
    bool number(std::uint64_t& out);
    bool fail(std::string problem);

    RomFile& patch_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
    std::uint64_t actionsEnd_ = 0;
    std::uint64_t sourceSize_ = 0;
    std::uint64_t targetSize_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t sourceRelative_ = 0;
    std::uint64_t targetRelative_ = 0;
    std::string metadata_;
    Footer footer_;
    bool done_ = false;
    std::string problem_;
    std::optional<FileError> error_;
    // Reads through a small window, so a patch of any size costs no more.
    std::vector<std::uint8_t> window_;
    std::uint64_t windowAt_ = 0;
};

} // namespace quendle
