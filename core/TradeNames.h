#pragma once

// ours
#include "FileError.h"
#include "MessageFile.h"
#include "RomFile.h"

// std
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The nicknames and trainer names of the four trades: the eight texts of
// one message file (member 326 of msgdata/msg.narc), nicknames of trades 1
// to 4 first. The file is given by its absolute span in the ROM; it is
// changed in place, never moved or resized, and nothing outside it is
// written.
class TradeNames {
public:
    static constexpr std::size_t kCount = 8;
    static constexpr std::size_t kNicknameLimit = 10;
    static constexpr std::size_t kTrainerLimit = 7;
    // No message file of eight names comes near this; a larger span is a
    // wrong span, not something to read into memory.
    static constexpr std::int64_t kLargestFile = 64 * 1024;

    using Names = std::array<std::string, kCount>;

    struct Reading {
        std::optional<Names> names; // none when they cannot be read
        std::string problem; // why not, for the user
        std::optional<FileError> error; // set when the file layer failed
        std::size_t freeCharacters = 0; // how far the names can grow in all
    };

    struct Saving {
        enum Status {
            Saved, // written and flushed
            Unchanged, // the names were already these: nothing written
            Refused, // a name or the file is not acceptable: nothing written
            Failed, // the file layer failed: see `error`
        };
        Status status = Refused;
        std::string message; // why it was refused
        std::optional<FileError> error;
    };

    static Reading read(RomFile& file, std::int64_t offset, std::int64_t size);

    // Locks the span, reads and checks it, checks the changed names, then
    // writes the changed bytes in one run and flushes. Success is told only
    // after the flush.
    static Saving save(RomFile& file, std::int64_t offset, std::int64_t size, const Names& names);

    // The bytes of the message file `old` with `names` in it, or none with
    // the reason in `refusal`. Names equal to the ones already stored keep
    // their stored codes, even ones the table lacks; changed ones must meet
    // the game's limits.
    static std::optional<std::vector<std::uint8_t>> rewrite(
        const std::vector<std::uint8_t>& old, const Names& names, std::string& refusal);

    // Where trade 1 to 4's names stand among the eight: the nicknames first,
    // then the trainer names.
    static std::size_t nicknameIndex(int trade) { return static_cast<std::size_t>(trade - 1); }
    static std::size_t trainerIndex(int trade) { return static_cast<std::size_t>(trade + 3); }

    // "Nickname of trade 1" ... "Trainer name of trade 4".
    static std::string label(std::size_t index);
    static std::size_t limit(std::size_t index);
    // Why the game could not show this as name `index`; empty when it can.
    static std::string check(std::size_t index, const std::string& name);

private:
    static std::optional<MessageFile> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem);
};

} // namespace quendle
