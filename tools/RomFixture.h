#pragma once

// ours
#include "TradeTable.h"

// std
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

struct TradeValues {
    std::uint16_t requestedSpecies = 0;
    std::uint16_t offeredSpecies = 0;
    std::uint16_t heldItem = 0;
    std::uint16_t idNo = 0;
};

// Makes small stand-in ROM files for the tests, the benchmarks and the sample:
// a sparse file with a game code, the four trade records and a byte pattern
// around every field, so that a stray write shows.
class RomFixture {
public:
    static constexpr std::int64_t kRomSize = 64LL * 1024 * 1024;

    // The trades as the games ship them.
    static std::array<TradeValues, 4> shippedTrades();

    // The 80 bytes of trade 1 to 4's record: the four fields, and a pattern of
    // the trade's own in every other byte.
    static std::vector<std::uint8_t> record(int trade, const TradeValues& values);
    // Trade 1 to 4's whole record as a ROM that ships it would hold it, every
    // field a value the game takes, for the sample ROM.
    static std::vector<std::uint8_t> shippedRecord(int trade);

    // Writes the file anew. Trade records that do not fit in `size` are left
    // out; the game code is written only as far as the file reaches.
    static bool write(const std::string& path, std::string_view gameCode,
        const std::array<TradeValues, 4>& trades, std::int64_t size = kRomSize);

    static bool writeBytes(
        const std::string& path, std::int64_t offset, const std::vector<std::uint8_t>& bytes);
    // Bytes from `offset`; fewer when the file ends earlier.
    static std::vector<std::uint8_t> readBytes(
        const std::string& path, std::int64_t offset, std::size_t count);
    static std::uint16_t readField(const std::string& path, int trade, TradeField field);
    static std::int64_t fileSize(const std::string& path);
};

} // namespace quendle
