// ours
#include "Journal.h"
#include "ByteReader.h"
#include "Checksum.h"
#include "LittleEndian.h"

// std
#include <cstring>

namespace quendle {

namespace {

    constexpr char kMagic[8] = { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '1' };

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

std::vector<std::uint8_t> Journal::encode() const
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put(out, static_cast<std::uint64_t>(romSize), 8);
    put(out, runs.size(), 4);
    for (const Run& run : runs) {
        put(out, static_cast<std::uint64_t>(run.offset), 8);
        put(out, run.bytes.size(), 4);
        out.insert(out.end(), run.bytes.begin(), run.bytes.end());
    }
    put(out, Checksum::crc32(out.data(), out.size()), 4);
    return out;
}

std::optional<Journal> Journal::decode(const std::vector<std::uint8_t>& bytes, std::string& problem)
{
    const ByteReader in(bytes.data(), bytes.size());
    if (!in.has(0, sizeof kMagic + 16) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        problem = "it is not a journal of this program";
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - 4;
    if (Checksum::crc32(bytes.data(), body) != LittleEndian::u32(bytes.data() + body)) {
        problem = "its checksum does not match, so it was not written to the end";
        return std::nullopt;
    }
    Journal journal;
    std::uint64_t at = sizeof kMagic;
    journal.romSize = static_cast<std::int64_t>(*u64(in, at));
    const std::uint32_t count = *in.u32(at + 8);
    at += 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto offset = u64(in, at);
        const auto length = in.u32(at + 8);
        if (!offset || !length || *offset > INT64_MAX / 2 || !in.has(at + 12, *length)
            || at + 12 + *length > body) {
            problem = "its runs do not fit in it";
            return std::nullopt;
        }
        Run run;
        run.offset = static_cast<std::int64_t>(*offset);
        run.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 12),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + 12 + *length));
        journal.runs.push_back(std::move(run));
        at += 12 + *length;
    }
    if (at != body) {
        problem = "it holds more than its runs";
        return std::nullopt;
    }
    return journal;
}

} // namespace quendle
