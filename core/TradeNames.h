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
// to 4 first, and the game's rules for them. Reading is given the file's
// absolute span in the ROM; writing is the commit's, through rewrite().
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

    static Reading read(RomFile& file, std::int64_t offset, std::int64_t size);

    // The eight names a message file holds, or none with the reason.
    static std::optional<Names> decodeNames(
        const std::vector<std::uint8_t>& bytes, std::string& problem);

    // The bytes of the message file `old` with `names` in it, the texts back
    // to back, or none with the reason in `refusal` (and `tooLong` set when
    // the reason is the room). Names equal to the ones already stored keep
    // their stored codes, even ones the table lacks; changed ones must meet
    // the game's limits.
    static std::optional<std::vector<std::uint8_t>> rewrite(const std::vector<std::uint8_t>& old,
        const Names& names, std::string& refusal, bool* tooLong = nullptr);

    // Where trade 1 to 4's names stand among the eight: the nicknames first,
    // then the trainer names.
    static std::size_t nicknameIndex(int trade) { return static_cast<std::size_t>(trade - 1); }
    static std::size_t trainerIndex(int trade) { return static_cast<std::size_t>(trade + 3); }

    // "Nickname of trade 1" ... "Trainer name of trade 4".
    static std::string label(std::size_t index);
    static std::size_t limit(std::size_t index);
    // Why the game could not show this as name `index`; empty when it can.
    static std::string check(std::size_t index, const std::string& name);

    // A name's length in the game's codes. Decoding shows a code without a
    // character as [HHHH], which stays one code as long as the name is kept.
    static std::size_t length(const std::string& name);

    // How many more characters name `index` can take as the user types it:
    // its own limit, and for a changed name also the room the file has left
    // once every changed name of the trade is counted (`grownBy`, in codes;
    // negative when they shrank). A name left as stored is never short of
    // room that another name took. Negative: that many too long.
    static long long charactersLeft(std::size_t index, const std::string& name,
        const std::string& stored, std::size_t freeCharacters, long long grownBy);

private:
    static std::optional<MessageFile> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem);
};

} // namespace quendle
