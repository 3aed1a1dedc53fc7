#pragma once

// ours
#include "CartridgeBuilder.h"
#include "CartridgeImage.h"
#include "GameTable.h"
#include "NarcArchive.h"

// std
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// A ROM of any game of the table, with a real file table and its files where
// the row says: the header's game code, title and version byte; the trade
// archive at the row's path, as the family ships it; and the message archive
// at the row's path, whose member numbers are the game's own: the names bank
// at the row's bank, the trade dialogue banks at theirs, every other member
// an empty message file. Files of their own stand beside both archives, so a
// stray write or a look-up by the wrong id shows.
//
// English rows hold the shipped names bank and dialogue banks. Other
// languages hold a names bank of stand-in names in their own script (kana,
// Hangul, Western letters with accents), and the family's English dialogue
// banks stand in at the row's dialogue bank numbers.
//
//   auto rom = GameRomFixture::make("IPKE");
//   rom.image.write(path);
class GameRomFixture {
public:
    static constexpr std::uint16_t kNamesKey = 0x12E7; // the shipped banks' key
    static constexpr std::size_t kStandInSpareBytes = 16;

    struct Options {
        std::int64_t romSize = CartridgeBuilder::kDefaultRomSize;
        // The header's version byte; by default the row's first known value.
        std::optional<std::uint8_t> versionByte;
        // Where the trade archive goes; empty for the row's path. Without
        // it, the file table has no trade archive at all.
        std::string tradeArchivePath;
        bool withTradeArchive = true;
        bool withMessageArchive = true;
        NarcArchive::HeaderForm tradeHeader = NarcArchive::HeaderForm::Games;
        NarcArchive::HeaderForm messageHeader = NarcArchive::HeaderForm::Games;
        // Whether the message archive holds the species' names; the layout
        // fixtures leave them out, to keep the places their tests count on.
        bool withSpeciesNames = true;
        // Members of the message archive put in place of the fixture's own.
        std::map<int, std::vector<std::uint8_t>> messageMembers;
    };

    struct Rom {
        const GameInfo* game = nullptr;
        CartridgeImage image;
        // Where record 0 to tradeCount - 1 lies; empty without a trade archive.
        std::vector<std::int64_t> records;
        // The names bank's span; size 0 without a message archive.
        FileSpan namesFile;
        std::vector<FileSpan> recordSpans() const;
    };

    // The row of a code in the table; throws std::logic_error for another.
    static const GameInfo& game(std::string_view gameCode);
    // The version byte the row's dumps of a region hold ("EU": 10 for
    // Platinum); throws std::logic_error when the row names no such region.
    static std::uint8_t versionByte(const GameInfo& game, std::string_view region);

    static CartridgeBuilder builder(const GameInfo& game, const Options& options);
    static CartridgeBuilder builder(const GameInfo& game);
    static Rom make(const GameInfo& game, const Options& options);
    static Rom make(const GameInfo& game);
    static Rom make(std::string_view gameCode, const Options& options);
    static Rom make(std::string_view gameCode);

    // The names the fixture's names bank holds, every record's nickname and
    // then every trainer name: the shipped ones in English, else stand-ins
    // within the row's limits.
    static std::vector<std::string> names(const GameInfo& game);
    static std::vector<std::uint8_t> namesBank(const GameInfo& game);
    // The message archive: the names bank, the species' names (the family's
    // English bank, for every language) and the dialogue banks as the
    // family ships them in English, with `members` in place of any of them.
    static std::vector<std::uint8_t> messageArchive(const GameInfo& game,
        NarcArchive::HeaderForm form = NarcArchive::HeaderForm::Games,
        const std::map<int, std::vector<std::uint8_t>>& members = {}, bool speciesNames = true);
    // The trade archive as the family ships it, with the header in `form`.
    static std::vector<std::uint8_t> tradeArchive(
        const GameInfo& game, NarcArchive::HeaderForm form = NarcArchive::HeaderForm::Games);
};

} // namespace quendle
