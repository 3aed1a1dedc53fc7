// ours
#include "Journal.h"
#include "ByteReader.h"
#include "Checksum.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <cstring>

// xxHash, inlined: no library of its own to load
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quendle {

namespace {

    // Version 1 kept every old byte, version 2 runs of one byte as fills;
    // neither says whose it is or what the commit wrote, so neither is applied.
    constexpr char kMagic[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '3' };
    constexpr char kMagicV1[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '1' };
    constexpr char kMagicV2[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '2' };
    constexpr std::uint8_t kLiteral = 0;
    constexpr std::uint8_t kFill = 1;
    // Shorter stretches cost more as a piece of their own than as bytes.
    constexpr std::size_t kShortestFill = 32;
    // The magic, four 64-bit fields (device, inode, both sizes) and the 32-bit run count: 8 + 32 +
    // 4 = 44 bytes.
    constexpr std::size_t kHead = sizeof kMagic + 8 * 4 + 4;

    // Writes the low `width` bytes of the value, lowest first, whatever the machine's own byte
    // order: 0x0200 at width 4 gives 00 02 00 00. Higher bits are dropped.
    void put(std::vector<std::uint8_t>& out, std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    // The size is tested first, so that memcmp never reads past a short file.
    bool startsWith(const std::vector<std::uint8_t>& bytes, const char (&magic)[8])
    {
        return bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) == 0;
    }

    // Offsets and sizes far past any ROM, so that no sum of them overflows.
    constexpr std::uint64_t kLargestOffset = std::uint64_t { 1 } << 40;

} // namespace

std::uint64_t Journal::pieceCount(std::int64_t offset, std::uint64_t count)
{
    // Without this, `count - 1` would wrap for an empty write at offset 0.
    if (count == 0)
        return 0;
    // Counts from the sector of the first byte to that of the last: 20 bytes from offset 500 end
    // at 519, so they touch sectors 0 and 1 and make 2 pieces.
    const auto first = static_cast<std::uint64_t>(offset) / kSector;
    const auto last = (static_cast<std::uint64_t>(offset) + count - 1) / kSector;
    return last - first + 1;
}

// Journals store these values, so with another hash here the digests in a journal already on the
// disk would match nothing.
std::uint64_t Journal::digest(const std::uint8_t* data, std::size_t size)
{
    return XXH3_64bits(data, size);
}

// `offset` must be set before this is called, because the pieces are cut at sector boundaries of
// the ROM, not of the buffer. The new bytes themselves are not kept, only their digests.
void Journal::Run::describeWrite(const std::uint8_t* after, std::size_t count)
{
    written = count;
    sectors.clear();
    sectors.reserve(pieceCount(offset, count));
    std::size_t at = 0;
    while (at < count) {
        const auto absolute = static_cast<std::uint64_t>(offset) + at;
        // The first piece runs up to the next boundary and the last may be short: 600 bytes from
        // offset 500 give pieces of 12, 512 and 76, the three that pieceCount() expects.
        const std::size_t piece = std::min<std::size_t>(
            count - at, static_cast<std::size_t>(kSector - absolute % kSector));
        sectors.push_back(digest(after + at, piece));
        at += piece;
    }
}

// The order and widths here must match what decode() reads. Each run is its offset and old size,
// its old bytes as literal and fill pieces, then the written size and the digests, whose number is
// not stored because decode() works it out with pieceCount().
std::vector<std::uint8_t> Journal::encode() const
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, file.device, 8);
    put(out, file.inode, 8);
    put(out, static_cast<std::uint64_t>(sizeBefore), 8);
    put(out, static_cast<std::uint64_t>(sizeAfter), 8);
    put(out, runs.size(), 4);
    for (const Run& run : runs) {
        put(out, static_cast<std::uint64_t>(run.offset), 8);
        put(out, run.beforeSize(), 4);
        const auto end = run.bytes.end();
        auto literal = run.bytes.begin();
        auto at = literal;
        // Writes the bytes waiting since `literal`. An empty stretch writes nothing, since
        // decode() refuses a piece of length 0.
        const auto flushLiteral = [&](std::vector<std::uint8_t>::const_iterator upTo) {
            if (upTo == literal)
                return;
            out.push_back(kLiteral);
            put(out, static_cast<std::uint64_t>(upTo - literal), 4);
            out.insert(out.end(), literal, upTo);
        };
        while (at != end) {
            // `same` ends the stretch of equal bytes starting at `at`. A short stretch leaves
            // `literal` where it was and so joins the next literal piece: 10 mixed bytes, 40 of
            // 0xFF and 3 mixed ones become a literal of 10, a fill of 40 and a literal of 3.
            const auto same = std::find_if(at, end, [&](std::uint8_t b) { return b != *at; });
            if (static_cast<std::size_t>(same - at) >= kShortestFill) {
                flushLiteral(at);
                out.push_back(kFill);
                put(out, static_cast<std::uint64_t>(same - at), 4);
                out.push_back(*at);
                literal = same;
            }
            at = same;
        }
        flushLiteral(end);
        // The run's own fill follows `bytes` as a piece of any length. The old size written above
        // already counts it, so decode() reads on until it is laid out too.
        if (run.fill > 0) {
            out.push_back(kFill);
            put(out, run.fill, 4);
            out.push_back(run.fillByte);
        }
        put(out, run.written, 4);
        for (std::uint64_t sector : run.sectors)
            put(out, sector, 8);
    }
    // This has to come last, as it covers every byte before it.
    put(out, Checksum::crc32(out.data(), out.size()), 4);
    return out;
}

std::optional<Journal> Journal::decode(const std::vector<std::uint8_t>& bytes, std::string& problem)
{
    // Tested before the current magic, so that an older journal gets its own message and not the
    // general one below.
    if (startsWith(bytes, kMagicV1) || startsWith(bytes, kMagicV2)) {
        problem = "it was written by an earlier version of this program and holds no way to "
                  "check the ROM against it";
        return std::nullopt;
    }
    // Past this test the whole head and the checksum are present, which is why the fixed fields
    // below are read without a check of each.
    if (bytes.size() < kHead + 4 || !startsWith(bytes, kMagic)) {
        problem = "it is not a journal of this program";
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - 4;
    if (Checksum::crc32(bytes.data(), body) != LittleEndian::u32(bytes.data() + body)) {
        problem = "its checksum does not match, so it was not written to the end";
        return std::nullopt;
    }
    const ByteReader content(bytes.data(), body);
    const auto broken = [&problem] {
        problem = "its runs do not fit in it";
        return std::nullopt;
    };
    Journal journal;
    std::uint64_t at = sizeof kMagic;
    journal.file.device = *content.u64(at);
    journal.file.inode = *content.u64(at + 8);
    const std::uint64_t sizeBefore = *content.u64(at + 16);
    const std::uint64_t sizeAfter = *content.u64(at + 24);
    const std::uint32_t count = *content.u32(at + 32);
    at += 36;
    // The order matters: once `sizeAfter` is known not to be smaller, the subtraction cannot wrap.
    // The upper limit also keeps both sizes within the signed type they are cast to.
    if (sizeBefore > kLargestOffset || sizeAfter > kLargestOffset || sizeAfter < sizeBefore
        || sizeAfter - sizeBefore > kLargestRuns) {
        problem = "the sizes it gives for the ROM are not those of one save";
        return std::nullopt;
    }
    journal.sizeBefore = static_cast<std::int64_t>(sizeBefore);
    journal.sizeAfter = static_cast<std::int64_t>(sizeAfter);
    std::uint64_t before = 0;
    std::uint64_t written = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto offset = content.u64(at);
        const auto length = content.u32(at + 8);
        // `before` adds up the old sizes of all runs and is held to the limit before any byte is
        // laid out. A fill takes 6 bytes in the journal but can stand for gigabytes, so the
        // journal's own size is no bound on memory.
        if (!offset || !length || *offset > kLargestOffset || (before += *length) > kLargestRuns)
            return broken();
        at += 12;
        Run run;
        run.offset = static_cast<std::int64_t>(*offset);
        while (run.bytes.size() < *length) {
            const std::uint64_t left = *length - run.bytes.size();
            const auto kind = content.u8(at);
            const auto piece = content.u32(at + 1);
            // A piece may not pass the end of its run, so the loop ends at exactly `length` bytes;
            // one of length 0 would add nothing.
            if (!kind || !piece || *piece == 0 || *piece > left
                || (*kind != kLiteral && *kind != kFill))
                return broken();
            at += 5;
            if (*kind == kFill) {
                const auto value = content.u8(at);
                if (!value)
                    return broken();
                run.bytes.insert(run.bytes.end(), *piece, *value);
                at += 1;
            } else {
                const std::uint8_t* from = content.bytes(at, *piece);
                if (!from)
                    return broken();
                run.bytes.insert(run.bytes.end(), from, from + *piece);
                at += *piece;
            }
        }
        const auto wrote = content.u32(at);
        // The new sizes have a total of their own, checked before the number of digests is derived
        // from it.
        if (!wrote || (written += *wrote) > kLargestRuns)
            return broken();
        at += 4;
        run.written = *wrote;
        const std::uint64_t pieces = pieceCount(run.offset, run.written);
        // One check covers all the digests of the run, so the loop below can read each without
        // testing it, and the reserve is never larger than the journal bears out.
        if (!content.has(at, pieces * 8))
            return broken();
        run.sectors.reserve(pieces);
        for (std::uint64_t k = 0; k < pieces; ++k, at += 8)
            run.sectors.push_back(*content.u64(at));
        journal.runs.push_back(std::move(run));
    }
    // The runs must end right where the checksum starts; bytes left over mean that the run count
    // and the content disagree.
    if (at != body) {
        problem = "it holds more than its runs";
        return std::nullopt;
    }
    return journal;
}

} // namespace quendle
