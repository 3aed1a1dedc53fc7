#pragma once

// ours
// (none)

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendle {

// The four fields of a trade record that the editor reads and writes, in the
// order the commands visit them.
enum class TradeField { RequestedSpecies, OfferedSpecies, HeldItem, IdNo };

inline constexpr std::array<TradeField, 4> kTradeFields { TradeField::RequestedSpecies,
    TradeField::OfferedSpecies, TradeField::HeldItem, TradeField::IdNo };

// What the editor knows of a ROM's layout. Everything is a constant; where a
// ROM with a file table keeps the records is TradeLocator's to find.
class TradeTable {
public:
    static constexpr std::int64_t kTableOffset = 0x3860E54;
    static constexpr std::int64_t kRecordSize = 80;
    static constexpr int kTradeCount = 4;
    static constexpr int kFieldWidth = 2;

    // In a ROM with a file table, the archive whose members 0 to 3 are the
    // records of trades 1 to 4.
    static constexpr std::string_view kTradeFilePath = "fielddata/pokemon_trade/fld_trade.narc";
    // The message archive, whose member kTradeNamesMember holds the nicknames
    // and trainer names of the four trades.
    static constexpr std::string_view kMessageArchivePath = "msgdata/msg.narc";
    static constexpr int kTradeNamesMember = 326;

    static constexpr std::int64_t fieldOffsetInRecord(TradeField field)
    {
        switch (field) {
        case TradeField::OfferedSpecies:
            return 0x00;
        case TradeField::IdNo:
            return 0x20;
        case TradeField::HeldItem:
            return 0x3C;
        case TradeField::RequestedSpecies:
            return 0x4C;
        }
        return 0;
    }

    // Absolute 0-based offset of a field; trade is 1 to 4.
    static constexpr std::int64_t fieldOffset(int trade, TradeField field)
    {
        return kTableOffset + kRecordSize * (trade - 1) + fieldOffsetInRecord(field);
    }

    static constexpr bool isValidTrade(int trade) { return trade >= 1 && trade <= kTradeCount; }

    // The name of the game a code belongs to ("Pokémon Diamond"), or nothing
    // for a code that is not in the game table. The comparison is exact over
    // all four bytes.
    static std::optional<std::string> gameName(std::string_view gameCode);

    // Place of a Diamond and Pearl trade, "" for a trade number outside 1 to 4.
    static std::string placeName(int trade);
    static std::string placeName(std::string_view tradeNumber);
};

} // namespace quendle
