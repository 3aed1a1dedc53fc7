// ours
#include "Journal.h"
#include "ByteReader.h"
#include "Checksum.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <cstring>

namespace quendle {

namespace {

    // Version 1 kept every byte; version 2 keeps runs of one byte as fills.
    // Both are read, so that a journal left by an older build still rolls back.
    constexpr char kMagic[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '2' };
    constexpr char kMagicV1[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '1' };
    // These bytes open each piece of a version 2 run. A 4-byte count follows, then that many bytes
    // for a literal or the single repeated byte for a fill.
    constexpr std::uint8_t kLiteral = 0;
    constexpr std::uint8_t kFill = 1;
    // Shorter stretches cost more as a piece of their own than as bytes.
    constexpr std::size_t kShortestFill = 32;

    // Appends the low `width` bytes of the value, lowest first, and drops any higher ones: 0x1234
    // with width 4 becomes 34 12 00 00.
    void put(std::vector<std::uint8_t>& out, std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::optional<std::uint64_t> u64(const ByteReader& in, std::uint64_t at)
    {
        const auto low = in.u32(at);
        const auto high = in.u32(at + 4);
        if (!low || !high)
            return std::nullopt;
        return static_cast<std::uint64_t>(*high) << 32 | *low;
    }

} // namespace

// The layout is magic, 8-byte ROM size, 4-byte run count, the runs, then the checksum. Each run is
// an 8-byte offset, a 4-byte length and its pieces; decode() must be kept in step with any change.
std::vector<std::uint8_t> Journal::encode() const
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, static_cast<std::uint64_t>(romSize), 8);
    put(out, runs.size(), 4);
    for (const Run& run : runs) {
        put(out, static_cast<std::uint64_t>(run.offset), 8);
        // The length with fills laid out, not the size of the pieces that follow. decode() reads
        // pieces until it has this many bytes.
        put(out, run.bytes.size() + run.fill, 4);
        const auto end = run.bytes.end();
        auto literal = run.bytes.begin();
        auto at = literal;
        // Writes the bytes pending since `literal` as one piece. An empty stretch is left out
        // because decode() refuses a piece of zero bytes.
        const auto flushLiteral = [&](std::vector<std::uint8_t>::const_iterator upTo) {
            if (upTo == literal)
                return;
            out.push_back(kLiteral);
            put(out, static_cast<std::uint64_t>(upTo - literal), 4);
            out.insert(out.end(), literal, upTo);
        };
        while (at != end) {
            // `same` is where the stretch of equal bytes starting at `at` ends. Ten mixed bytes,
            // forty of 0xFF and three others become a literal of 10, a fill of 40 and a literal of
            // 3: 15 + 6 + 8 = 29 bytes of pieces for 53 of content.
            const auto same = std::find_if(at, end, [&](std::uint8_t b) { return b != *at; });
            if (static_cast<std::size_t>(same - at) >= kShortestFill) {
                flushLiteral(at);
                out.push_back(kFill);
                put(out, static_cast<std::uint64_t>(same - at), 4);
                out.push_back(*at);
                literal = same;
            }
            // After a shorter stretch `literal` stays behind, so those bytes join the next literal
            // piece.
            at = same;
        }
        flushLiteral(end);
        // The run's own fill becomes a piece whatever its length, and is not merged with equal
        // bytes before it.
        if (run.fill > 0) {
            out.push_back(kFill);
            put(out, run.fill, 4);
            out.push_back(run.fillByte);
        }
    }
    put(out, Checksum::crc32(out.data(), out.size()), 4);
    return out;
}

std::optional<Journal> Journal::decode(const std::vector<std::uint8_t>& bytes, std::string& problem)
{
    const ByteReader in(bytes.data(), bytes.size());
    const bool v2
        = in.has(0, sizeof kMagic) && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
    const bool v1
        = in.has(0, sizeof kMagicV1) && std::memcmp(bytes.data(), kMagicV1, sizeof kMagicV1) == 0;
    // The 16 bytes are the ROM size, the run count and the checksum, so this is the size of a
    // journal without runs. It also makes the unchecked reads of size and count below valid.
    if (!in.has(0, sizeof kMagic + 16) || (!v1 && !v2)) {
        problem = "it is not a journal of this program";
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - 4;
    if (Checksum::crc32(bytes.data(), body) != LittleEndian::u32(bytes.data() + body)) {
        problem = "its checksum does not match, so it was not written to the end";
        return std::nullopt;
    }
    // This reader stops before the checksum, so no run can take those four bytes as its content.
    const ByteReader content(bytes.data(), body);
    Journal journal;
    std::uint64_t at = sizeof kMagic;
    journal.romSize = static_cast<std::int64_t>(*u64(content, at));
    const std::uint32_t count = *content.u32(at + 8);
    at += 12;
    const auto broken = [&problem] {
        problem = "its runs do not fit in it";
        return std::nullopt;
    };
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto offset = u64(content, at);
        // A fill of 6 bytes can stand for gigabytes, so the running total is held to kLargestRuns
        // before any byte of the run is laid out. The limit on the offset leaves room to add a
        // length without overflowing a signed 64-bit number.
        const auto length = content.u32(at + 8);
        if (!offset || !length || *offset > INT64_MAX / 2 || (total += *length) > kLargestRuns)
            return broken();
        at += 12;
        Run run;
        run.offset = static_cast<std::int64_t>(*offset);
        while (run.bytes.size() < *length) {
            const std::uint64_t left = *length - run.bytes.size();
            // A version 1 run has no piece headers, so it is treated as one literal of the full
            // length and the loop runs once.
            const auto kind = v1 ? std::optional<std::uint8_t>(kLiteral) : content.u8(at);
            const auto piece = v1 ? std::optional<std::uint32_t>(*length) : content.u32(at + 1);
            if (!kind || !piece || *piece == 0 || *piece > left
                || (*kind != kLiteral && *kind != kFill))
                return broken();
            if (!v1)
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
        journal.runs.push_back(std::move(run));
    }
    // The runs must end exactly where the checksum begins; leftover bytes mean the counts and the
    // content disagree.
    if (at != body) {
        problem = "it holds more than its runs";
        return std::nullopt;
    }
    return journal;
}

} // namespace quendle
