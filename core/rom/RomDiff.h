#pragma once

// ours
#include "FileError.h"
#include "RomHandle.h"
#include "TradeRecord.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// What differs between two ROMs of one game, trade by trade: each field of
// the record, the trader's nickname and name, and each text of the trade's
// dialogue banks. Values, never words: each front end says them its way.
class RomDiff {
public:
    struct Difference {
        enum class Kind { Field, Nickname, TrainerName, Text };
        Kind kind = Kind::Field;
        int trade = 0;
        RecordField field {}; // Field
        std::uint32_t from = 0; // Field
        std::uint32_t to = 0;
        int bank = 0; // Text
        std::size_t entry = 0; // Text
        std::string fromText; // names, and texts as TradeDialogue::shown() writes them
        std::string toText;
    };
    struct Result {
        std::vector<Difference> differences;
        // A part of either ROM that cannot be read: none of it is compared.
        std::vector<std::string> unreadable;
        std::optional<FileError> error;
    };

    // `a` and `b` must be of the same game.
    static Result between(FileSystem& files, RomHandle& a, RomHandle& b);
};

} // namespace quendle
