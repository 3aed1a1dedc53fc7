// ours
#include "FileTableTarget.h"
#include "CartridgeFileSystem.h"
#include "CartridgeHeader.h"
#include "GameTable.h"
#include "LittleEndian.h"
#include "NarcArchive.h"
#include "TradeLocator.h"
#include "TradeTable.h"
#include "WatchedRomFile.h"

// std
#include <algorithm>
#include <map>
#include <vector>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::int64_t at)
    {
        return LittleEndian::u32(bytes.data() + at);
    }

    // The plain model of "the header names a file table inside the file".
    // A header names no table at all only when it is too short for one or
    // all four numbers are 0; any other is a table, sound or damaged.
    bool namesATable(const std::vector<std::uint8_t>& bytes)
    {
        using H = CartridgeHeader;
        if (bytes.size() < static_cast<std::size_t>(H::kFileTableEnd))
            return false;
        return le32(bytes, H::kNameTableField) != 0 || le32(bytes, H::kNameTableSizeField) != 0
            || le32(bytes, H::kAllocationTableField) != 0
            || le32(bytes, H::kAllocationTableSizeField) != 0;
    }

    // Laying out anew judges the archive as a write in place does; what it
    // lays out is an archive again, with every member kept but the replaced
    // one, and the header's form kept.
    std::string checkLaidOut(NarcArchive& archive, const Bytes& bytes)
    {
        const SpanLookup writable = archive.writable();
        const Bytes replacement(3, 0xA5);
        std::map<int, Bytes> replaced;
        if (archive.memberCount() > 0)
            replaced[0] = replacement;
        Bytes laid;
        const SpanLookup result = archive.laidOut(replaced, laid);
        if ((result.kind == SpanLookup::Kind::Found) != (writable.kind == SpanLookup::Kind::Found))
            return "laying out and writing in place judge an archive differently\n";
        if (result.kind != SpanLookup::Kind::Found)
            return {};
        WatchedRomFile file(laid);
        NarcArchive again(file, { 0, static_cast<std::int64_t>(laid.size()) });
        if (again.open().kind != SpanLookup::Kind::Found)
            return "an archive laid out anew does not open\n";
        if (again.memberCount() != archive.memberCount()
            || again.headerForm() != archive.headerForm())
            return "an archive laid out anew has other members or another header\n";
        const auto of = [](const Bytes& in, FileSpan span) {
            return Bytes(in.begin() + span.offset, in.begin() + span.end());
        };
        for (int k = 0; k < std::min(archive.memberCount(), 8); ++k) {
            const SpanLookup before = archive.member(k);
            const SpanLookup after = again.member(k);
            if (before.kind != SpanLookup::Kind::Found || after.kind != SpanLookup::Kind::Found)
                return "a member of a sound archive cannot be read\n";
            if (of(laid, after.span) != (k == 0 ? replacement : of(bytes, before.span)))
                return "member " + std::to_string(k) + " changed when the archive was laid out\n";
        }
        return file.outside ? "a read of the laid out archive left it\n" : std::string();
    }

} // namespace

std::string FileTableTarget::run(const std::uint8_t* data, std::size_t size)
{
    size = std::min(size, kMaxSize);
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto fileSize = static_cast<std::int64_t>(size);

    std::string report;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok)
            report += what + "\n";
    };

    // The game is part of the input: the one its code names, or else one
    // picked by the code's first byte, so every row's paths and counts are
    // tried against lying tables.
    using H = CartridgeHeader;
    const GameInfo* game = size >= static_cast<std::size_t>(H::kMinimumRomSize)
        ? GameTable::find(std::string_view(
            reinterpret_cast<const char*>(data) + H::kGameCodeOffset, H::kGameCodeLength))
        : nullptr;
    if (!game)
        game = GameTable::begin()
            + (size > static_cast<std::size_t>(H::kGameCodeOffset) ? data[H::kGameCodeOffset] : 0)
                % GameTable::count();

    WatchedRomFile file(bytes);
    const TradeLocation location = TradeLocator::locate(file, fileSize, *game);
    expect(!file.outside, "the locator read outside the file");
    expect(location.kind != TradeLocation::Kind::ReadFailed,
        "the locator failed a read of a file that cannot fail");
    // The header, the name table, one FAT entry, the archive's four section
    // headers and one entry per member.
    expect(file.reads() <= 8 + game->tradeCount,
        "the locator made " + std::to_string(file.reads()) + " reads");
    expect(file.bytesRead() <= static_cast<std::uint64_t>(size) + 128,
        "the locator read more bytes than the file holds");

    // The fixed offsets are for a file without any table, of a game that
    // has them; such a file of another game is refused.
    const bool table = namesATable(bytes);
    const bool fixed = !table && game->fixedTableOffset != 0;
    expect((location.kind == TradeLocation::Kind::FixedOffsets) == fixed,
        fixed ? "a file naming no table did not get its game's fixed offsets"
              : "a file with a table, or of a game without fixed offsets, got fixed offsets");
    if (!table && !fixed)
        expect(location.kind == TradeLocation::Kind::Damaged,
            "a file without a table of a game without fixed offsets was not refused");
    if (location.kind == TradeLocation::Kind::FixedOffsets) {
        for (int trade = 1; trade <= location.count; ++trade)
            expect(location.recordOffset(trade)
                    == game->fixedTableOffset
                        + static_cast<std::int64_t>(game->recordSize) * (trade - 1),
                "the fixed offsets are not the game's");
    }
    if (location.kind == TradeLocation::Kind::FileTable) {
        for (int trade = 1; trade <= location.count; ++trade) {
            const std::int64_t at = location.recordOffset(trade);
            expect(at >= CartridgeHeader::kSize && at + TradeTable::kRecordSize <= fileSize,
                "trade " + std::to_string(trade)
                    + "'s record lies outside the file or in its header");
            for (int other = 1; other < trade; ++other) {
                const std::int64_t gap = at - location.recordOffset(other);
                const auto recordSize = static_cast<std::int64_t>(location.recordSize);
                expect(gap >= recordSize || gap <= -recordSize, "two records share bytes");
            }
        }
    }
    if (location.kind == TradeLocation::Kind::NotFound
        || location.kind == TradeLocation::Kind::Damaged)
        expect(!location.reason.empty(), "no reason given for a refused table");

    // The reader and the archive on their own, on other paths and on any
    // span the table gives: same bounds.
    WatchedRomFile again(bytes);
    CartridgeFileSystem files(again, fileSize);
    for (const std::string& path :
        { std::string("a"), std::string("a/b"), std::string("fielddata/pokemon_trade"),
            std::string(game->namesArchive), std::string(game->tradeArchive) }) {
        const SpanLookup found = files.find(path);
        expect(found.kind != SpanLookup::Kind::ReadFailed, "a look-up failed a read");
        if (found.kind != SpanLookup::Kind::Found)
            continue;
        expect(found.span.offset >= 0 && found.span.size >= 0 && found.span.end() <= fileSize,
            "the span of " + path + " is outside the file");
        NarcArchive archive(again, found.span);
        if (archive.open().kind != SpanLookup::Kind::Found)
            continue;
        for (int k = 0; k < std::min(archive.memberCount(), 8); ++k) {
            const SpanLookup member = archive.member(k);
            if (member.kind == SpanLookup::Kind::Found)
                expect(found.span.contains(member.span), "a member lies outside its archive");
        }
        report += checkLaidOut(archive, bytes);
    }
    expect(!again.outside, "a look-up read outside the file");
    // Per archive: its four headers, up to eight members, the member table
    // once for writable() and the whole archive once to lay it out.
    expect(again.reads() <= 2 + 5 * (1 + 5 + 8 + 2), "the look-ups made too many reads");
    return report;
}

} // namespace quendle
