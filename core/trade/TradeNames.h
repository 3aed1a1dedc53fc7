#pragma once

// ours
#include "FileError.h"
#include "GameTable.h"
#include "MessageFile.h"
#include "NameRules.h"
#include "RomFile.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The nicknames and trainer names of one game's trades: the texts of one
// message file (the game's names bank), the nicknames of trades 1 to N first,
// then their trainer names, and the game's rules for them. Reading is given
// the file's absolute span in the ROM; writing is the commit's, through
// rewrite().
class TradeNames {
public:
    // No message file of a game's names comes near this; a larger span is a
    // wrong span, not something to read into memory.
    static constexpr std::int64_t kLargestFile = 64 * 1024;

    using Names = std::vector<std::string>;

    struct Reading {
        std::optional<Names> names; // none when they cannot be read
        std::string problem; // why not, for the user
        std::optional<FileError> error; // set when the file layer failed
        std::size_t freeCharacters = 0; // how far the names can grow in all
        // The file as read and decoded, for a commit that plans from this
        // reading without decoding it again.
        std::vector<std::uint8_t> bytes;
        std::optional<MessageFile> message;
    };

    explicit TradeNames(const GameInfo& game);

    int trades() const { return trades_; }
    std::size_t count() const { return 2 * static_cast<std::size_t>(trades_); }

    Reading read(RomFile& file, std::int64_t offset, std::int64_t size) const;

    // The names a message file holds, decoded once; without them `problem`
    // says why.
    Reading decoded(std::vector<std::uint8_t> bytes) const;

    // The names' file laid out anew, in the room it has when the names fit
    // (`grown` false), else just large enough for a commit that moves it.
    struct Rewrite {
        std::vector<std::uint8_t> bytes;
        bool grown = false;
        // Why the names do not fit in place, when `grown`.
        std::string tooLong;
    };
    // `reading` must hold the file (`names` and `message`). Names equal to
    // the ones stored keep their stored codes; changed ones must meet the
    // game's rules. None, with the reason, when they do not.
    std::optional<Rewrite> rewrite(
        const Reading& reading, const Names& names, std::string& refusal) const;

    // The bytes of the message file `old` with `names` in it, the texts back
    // to back, or none with the reason in `refusal` (and `tooLong` set when
    // the reason is the room). Names equal to the ones already stored keep
    // their stored codes, even ones the table lacks; changed ones must meet
    // the game's rules.
    // With `grow`, names that need more room than the file has are laid out
    // in a file just large enough instead, for a commit that moves it.
    std::optional<std::vector<std::uint8_t>> rewrite(const std::vector<std::uint8_t>& old,
        const Names& names, std::string& refusal, bool* tooLong = nullptr, bool grow = false) const;

    // Where trade 1 to N's names stand: the nicknames first, then the
    // trainer names.
    std::size_t nicknameIndex(int trade) const { return static_cast<std::size_t>(trade - 1); }
    std::size_t trainerIndex(int trade) const
    {
        return static_cast<std::size_t>(trade - 1 + trades_);
    }
    bool isNickname(std::size_t index) const { return index < static_cast<std::size_t>(trades_); }
    int tradeOf(std::size_t index) const
    {
        return static_cast<int>(index % static_cast<std::size_t>(trades_)) + 1;
    }

    // "Nickname of trade 1" ... "Trainer name of trade N".
    std::string label(std::size_t index) const;
    std::size_t limit(std::size_t index) const;
    // Why the game could not show this as name `index`; empty when it can.
    std::string check(std::size_t index, const std::string& name) const;

    // A name's length in the game's codes. Decoding shows a code without a
    // character as [HHHH], which stays one code as long as the name is kept.
    static std::size_t length(const std::string& name);

private:
    std::optional<MessageFile> decode(
        const std::vector<std::uint8_t>& bytes, std::string& problem) const;

    int trades_;
    NameRules rules_;
};

} // namespace quendle
