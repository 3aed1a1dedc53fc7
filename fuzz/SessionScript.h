#pragma once

// ours
#include "FaultyFileSystem.h"
#include "RomFixture.h"
#include "TradeView.h"

// std
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quendle {

// The byte language of the session fuzz target: which files exist and which
// commands the user gives. The seed generator writes it, SessionTarget reads
// it; any bytes at all are a valid script.
//
//   script  = count(1) file{1 + count % 3} command*
//   file    = shape(1) length(2) code(1) [raw code(4)] values(1) [raw values(32)]
//   command = op(1) arguments
class SessionScript {
public:
    // Lengths: Small 0 to 4096 bytes; NearTable within 40 bytes before to 360
    // after the table's start; FullRom 64 MiB; Stub under 20 bytes.
    enum Shape : std::uint8_t { Small, NearTable, FullRom, Stub, kShapes };
    enum Code : std::uint8_t {
        Diamond,
        Pearl,
        RawCode,
        Lowercase,
        LastLetter,
        NulEnd,
        BlankEnd,
        kCodes = 8 // the last one is Diamond again, so accepted files are common
    };
    enum Values : std::uint8_t { Shipped, AllOnes, RawValues, NoRow, kValueKinds };
    enum Op : std::uint8_t {
        Open, // target(1): a file, or missing, folder, fifo, cancelled
        OpenToo,
        Select, // trade(1) % 6: 0 and 5 are no trade
        SelectToo,
        Row, // list(1) row(2) % (rows + 1) - 1
        Id, // length(1) % 10, characters(1 each)
        Save,
        SaveToo,
        SetCode, // file(1) code(1) [raw(4)]: the game code changes on disk
        Rewrite, // file(1) file layout: the file is made anew, maybe at another length
        Fault, // op(1) % 5, nth(1) % 24 + 1, errno(1) % 8
        Replace, // file(1) kind(1): the path stops being a plain file
        kOps
    };
    // What Replace puts at a file's path.
    enum Replacement : std::uint8_t {
        Removed,
        ByFolder,
        ByFifo,
        LinkToNext,
        LinkToItself,
        kReplacements
    };
    // Open targets past the files.
    enum Special : std::uint8_t { Missing, Folder, Fifo, Cancelled, kSpecials };
    // Errors a fault can carry, by index.
    static const std::array<int, 8>& faultErrors();
    // Characters an ID byte below 0x20 stands for; bytes from 0x20 are taken raw.
    static constexpr const char* kIdAlphabet = "0123456789 .+-eE\t";

    struct File {
        Shape shape = FullRom;
        std::uint16_t length = 0;
        Code code = Diamond;
        std::string rawCode;
        Values values = Shipped;
        std::array<TradeValues, 4> raw {};
    };

    explicit SessionScript(const std::vector<File>& files);

    SessionScript& open(int target);
    SessionScript& openSpecial(Special special);
    SessionScript& select(int trade);
    SessionScript& row(TradeList list, int row);
    SessionScript& id(const std::string& text);
    SessionScript& save();
    SessionScript& setCode(int file, Code code, const std::string& raw = {});
    SessionScript& rewrite(int file, const File& layout);
    SessionScript& fault(FileOp op, int nth, int errorIndex);
    SessionScript& replace(int file, Replacement by);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void u8(unsigned value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void u16(unsigned value);
    void file(const File& layout);
    void code(Code code, const std::string& raw);

    std::size_t fileCount_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace quendle
