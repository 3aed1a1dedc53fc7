#pragma once

// ours
#include "TradeRecord.h"

// std
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendle {

enum class Game { Diamond, Pearl, Platinum, HeartGold, SoulSilver };

// Games that share their trades' records, their places and their lists.
enum class GameFamily { DiamondPearl, Platinum, HeartGoldSoulSilver };

// A value of the header byte at 0x1E as known dumps hold it. Where the
// English dumps of two regions share a game code, it tells them apart.
struct VersionByte {
    std::uint8_t value;
    std::string_view region; // "US", "EU", or empty when the byte tells none
};

// The message banks that hold a trade's dialogue: none, one, or two.
struct DialogueBanks {
    std::array<int, 2> banks;
    int count;
};

// One game in one language: everything that sets its ROMs apart.
struct GameInfo {
    static constexpr std::size_t kMaxTrades = 13;
    static constexpr std::size_t kMaxVersions = 3;

    Game game;
    GameFamily family;
    std::uint32_t language; // as Language numbers it
    std::string_view languageCode; // "JPN", "ENG", "FRA", "ITA", "GER", "SPA", "KOR"
    std::string_view gameCode; // the four bytes at 0x0C
    std::array<VersionByte, kMaxVersions> versions;
    std::size_t versionCount;
    std::string_view headerTitle; // the title at 0x00, without its padding
    std::string_view displayName; // "Pokémon Diamond"
    std::string_view tradeArchive; // path in the file table
    int tradeCount;
    std::size_t recordSize; // 80 or 84
    std::string_view namesArchive; // path in the file table
    // Member of the names archive holding nickname i at i and trainer name i
    // at i + tradeCount.
    int namesBank;
    std::size_t nicknameLimit;
    std::size_t trainerLimit;
    std::array<DialogueBanks, kMaxTrades> dialogue; // by record, 0-based
    // The fields no source states, comma-separated, or empty.
    std::string_view inferred;
    // Where the records lie in a file of this game without a file table; 0
    // when no such place is known, and such a file is refused.
    std::int64_t fixedTableOffset;
    // Member of the names archive holding the species' names in the game's
    // language: entry n names species n.
    int speciesBank;

    // The region the version byte names for this game, or none: the byte is
    // unknown, or the game's known dumps do not differ by region.
    std::optional<std::string_view> region(std::uint8_t versionByte) const;
    // Record 0 to tradeCount - 1's dialogue banks; none outside.
    DialogueBanks dialogueOf(int record) const;
    // What the game's records hold: their size and its item list's last row.
    TradeRecord::Format recordFormat() const;
};

// Every game and language the editor takes, one row each.
class GameTable {
public:
    static const GameInfo* begin();
    static const GameInfo* end();
    static std::size_t count();

    // The row of a game code, compared exactly over four bytes (case
    // included); null for a code that is not in the table.
    static const GameInfo* find(std::string_view gameCode);

    static std::string_view familyName(GameFamily family); // "Diamond/Pearl"
};

} // namespace quendle
