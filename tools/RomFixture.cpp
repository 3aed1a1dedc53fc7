// ours
#include "RomFixture.h"

// std
#include <algorithm>
#include <utility>

// POSIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

std::array<TradeValues, 4> RomFixture::shippedTrades()
{
    return { { { 66, 63, 155, 25643 }, { 418, 441, 154, 44142 }, { 308, 93, 229, 19248 },
        { 456, 129, 157, 53277 } } };
}

std::vector<std::uint8_t> RomFixture::record(int trade, const TradeValues& v)
{
    std::vector<std::uint8_t> record(TradeTable::kRecordSize);
    // Trade 1 repeats 0xB0 to 0xBF and trade 4 repeats 0xE0 to 0xEF, so a byte's high half tells
    // whose record it came from. The pattern must go in before the fields, which overwrite parts
    // of it.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<std::uint8_t>(0xA0 + trade * 16 + (i % 16));
    const std::pair<TradeField, std::uint16_t> fields[]
        = { { TradeField::RequestedSpecies, v.requestedSpecies },
              { TradeField::OfferedSpecies, v.offeredSpecies },
              { TradeField::HeldItem, v.heldItem }, { TradeField::IdNo, v.idNo } };
    for (const auto& [field, value] : fields) {
        const auto at = static_cast<std::size_t>(TradeTable::fieldOffsetInRecord(field));
        // Low byte first: 25643 is 0x642B and is stored as 2B 64. Just two bytes are set, so the
        // bytes after them keep the pattern.
        record[at] = static_cast<std::uint8_t>(value & 0xFF);
        record[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return record;
}

std::vector<std::uint8_t> RomFixture::shippedRecord(int trade)
{
    // Twenty 32-bit numbers in record order: offered species, six individual
    // values, the unread ability number, trainer ID (public | secret << 16),
    // five contest values, personality, held item, trainer gender, a second
    // unread number, language, requested species.
    struct Shipped {
        std::uint32_t ivs[6];
        std::uint32_t ability;
        std::uint32_t contest;
        std::uint32_t personality;
        std::uint32_t gender;
        std::uint32_t unread44;
        std::uint32_t language;
    };
    static const Shipped kShipped[4] = {
        { { 15, 15, 15, 20, 25, 25 }, 28, 0, 142, 1, 0, 1 },
        { { 20, 20, 20, 20, 20, 20 }, 77, 20, 2151, 0, 50, 2 },
        { { 20, 20, 20, 20, 20, 20 }, 26, 0, 136, 1, 0, 2 },
        { { 20, 20, 20, 20, 20, 20 }, 33, 0, 1116, 0, 0, 5 },
    };
    // Trades count from 1, so the caller must pass 1 to 4.
    const Shipped& s = kShipped[trade - 1];
    const TradeValues v = shippedTrades()[static_cast<std::size_t>(trade - 1)];
    // The order here is the record's layout. The trainer ID comes from a 16-bit value, which
    // leaves its secret half 0, and one contest number fills all five places.
    const std::uint32_t numbers[20]
        = { v.offeredSpecies, s.ivs[0], s.ivs[1], s.ivs[2], s.ivs[3], s.ivs[4], s.ivs[5], s.ability,
              v.idNo, s.contest, s.contest, s.contest, s.contest, s.contest, s.personality,
              v.heldItem, s.gender, s.unread44, s.language, v.requestedSpecies };
    std::vector<std::uint8_t> record;
    // Twenty numbers of four bytes, low byte first, make the 80 bytes.
    for (std::uint32_t n : numbers) {
        for (int b = 0; b < 4; ++b)
            record.push_back(static_cast<std::uint8_t>(n >> (8 * b)));
    }
    return record;
}

bool RomFixture::write(const std::string& path, std::string_view gameCode,
    const std::array<TradeValues, 4>& trades, std::int64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Growing the emptied file leaves a hole that reads as zeros, so a large ROM costs little disk
    // space where the file system keeps sparse files.
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;

    // Bytes 0 to 11 hold the letters a to l. The game code goes to 12 to 15: a longer one is cut
    // after four characters, a shorter one leaves letters behind it.
    std::vector<std::uint8_t> header(16);
    for (std::size_t i = 0; i < header.size(); ++i)
        header[i] = static_cast<std::uint8_t>('a' + i);
    for (std::size_t i = 0; i < gameCode.size() && 12 + i < header.size(); ++i)
        header[12 + i] = static_cast<std::uint8_t>(gameCode[i]);
    // A file of 10 bytes gets 10 bytes of header; writing all 16 would make it grow past the size
    // asked for.
    const auto headerBytes = static_cast<std::size_t>(std::min<std::int64_t>(size, 16));
    ok = ok && ::pwrite(fd, header.data(), headerBytes, 0) == static_cast<ssize_t>(headerBytes);

    for (int trade = 1; trade <= TradeTable::kTradeCount && ok; ++trade) {
        // The offered species is the record's first number, so its offset is where the record
        // starts.
        const std::int64_t start = TradeTable::fieldOffset(trade, TradeField::OfferedSpecies);
        // Writing a record past the end would lengthen the file.
        if (start + TradeTable::kRecordSize > size)
            break;
        const std::vector<std::uint8_t> record
            = RomFixture::record(trade, trades[static_cast<std::size_t>(trade - 1)]);
        ok = ::pwrite(fd, record.data(), record.size(), static_cast<off_t>(start))
            == static_cast<ssize_t>(record.size());
    }
    // close() stands first so that the descriptor is released even after a failed step, and its
    // own failure counts as well.
    return ::close(fd) == 0 && ok;
}

bool RomFixture::writeBytes(
    const std::string& path, std::int64_t offset, const std::vector<std::uint8_t>& bytes)
{
    // Without O_CREAT and O_TRUNC the file must exist already, and the bytes around the written
    // ones stay.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset))
        == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

std::vector<std::uint8_t> RomFixture::readBytes(
    const std::string& path, std::int64_t offset, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::pread(fd, bytes.data(), count, static_cast<off_t>(offset));
    ::close(fd);
    // A failed read (-1) and a read at the end of the file (0) both give an empty result, as a
    // failed open does.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

std::uint16_t RomFixture::readField(const std::string& path, int trade, TradeField field)
{
    const auto bytes = readBytes(path, TradeTable::fieldOffset(trade, field), 2);
    // A field that cannot be read in full gives 0, the same as a field that holds 0.
    if (bytes.size() != 2)
        return 0;
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int64_t RomFixture::fileSize(const std::string& path)
{
    struct stat st;
    // -1 tells a file that cannot be looked up from an empty one.
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

} // namespace quendle
