// ours
#include "BpsModel.h"

// std
#include <string>

// zlib
#include <zlib.h>

namespace quendle {

namespace {

    // The inner call with a null pointer returns zlib's starting value. crc32_z takes the length
    // as a size_t, so a large buffer needs no splitting.
    std::uint32_t crcOf(const std::uint8_t* data, std::size_t size)
    {
        return static_cast<std::uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), data, size));
    }

} // namespace

// A decoder written from the format's description alone, on bytes in
// memory, to hold the program's patches against: none when the patch
// breaks a rule of the format or a CRC does not match.
std::optional<BpsModel::Bytes> BpsModel::applied(const Bytes& patch, const Bytes& source)
{
    // The shortest patch is 19 bytes: the magic, three one-byte numbers and 12 bytes of CRCs. The
    // size is tested first, which keeps begin() + 4 in range.
    if (patch.size() < 4 + 3 + 12 || std::string(patch.begin(), patch.begin() + 4) != "BPS1")
        return std::nullopt;
    std::size_t at = 4;
    const std::size_t end = patch.size() - 12;
    bool bad = false;
    // Each byte carries seven bits, lowest group first, and a set high bit ends the number. Adding
    // shift after a continuing byte gives every value a single encoding: 0x80 is 0, 0xFF is 127,
    // and 0x00 0x80 is 128. Running into the CRCs sets bad and returns 0, so callers must test
    // bad.
    const auto decode = [&]() -> std::uint64_t {
        std::uint64_t data = 0, shift = 1;
        while (true) {
            if (at >= end) {
                bad = true;
                return 0;
            }
            const std::uint8_t x = patch[at++];
            data += (x & 0x7F) * shift;
            if (x & 0x80)
                return data;
            shift <<= 7;
            data += shift;
        }
    };
    const std::uint64_t sourceSize = decode();
    const std::uint64_t targetSize = decode();
    const std::uint64_t metadata = decode();
    at += metadata;
    // The target size comes from the patch, so it is capped at 1 GiB before anything is allocated
    // from it.
    if (bad || sourceSize != source.size() || targetSize > (1u << 30) || at > end)
        return std::nullopt;
    Bytes target(targetSize);
    std::uint64_t output = 0, sourceRelative = 0, targetRelative = 0;
    while (at < end) {
        const std::uint64_t data = decode();
        // The low two bits pick the command and the rest is the length minus one: 13 gives command
        // 1 and length 4.
        const std::uint64_t command = data & 3, length = (data >> 2) + 1;
        if (bad || output + length > targetSize)
            return std::nullopt;
        if (command == 0) {
            if (output + length > source.size())
                return std::nullopt;
            for (std::uint64_t k = 0; k < length; ++k, ++output)
                target[output] = source[output];
        } else if (command == 1) {
            if (at + length > end)
                return std::nullopt;
            for (std::uint64_t k = 0; k < length; ++k)
                target[output++] = patch[at++];
        } else {
            const std::uint64_t raw = decode();
            // The lowest bit is the sign: 4 means +2 and 5 means -2.
            const auto offset = static_cast<std::int64_t>(raw >> 1) * ((raw & 1) ? -1 : 1);
            // Each kind of copy has its own cursor, which stays where the last such copy ended;
            // the offset moves it from there.
            std::uint64_t& relative = command == 2 ? sourceRelative : targetRelative;
            relative = static_cast<std::uint64_t>(static_cast<std::int64_t>(relative) + offset);
            for (std::uint64_t k = 0; k < length; ++k) {
                // A cursor moved below zero wraps to a huge unsigned value and fails here too. A
                // target copy may overlap its own output: with output 1 and cursor 0, length 4
                // repeats the first byte four times, so the bytes must go one by one.
                if (command == 2 ? relative >= source.size() : relative >= output)
                    return std::nullopt;
                target[output++] = command == 2 ? source[relative++] : target[relative++];
            }
        }
    }
    const auto u32 = [&](std::size_t o) {
        return static_cast<std::uint32_t>(patch[o] | patch[o + 1] << 8 | patch[o + 2] << 16
            | static_cast<std::uint32_t>(patch[o + 3]) << 24);
    };
    // A number cut short in a copy's offset leaves the loop with bad set, so bad is tested again.
    // The last CRC covers the whole patch except its own four bytes.
    if (bad || output != targetSize || u32(end) != crcOf(source.data(), source.size())
        || u32(end + 4) != crcOf(target.data(), target.size())
        || u32(end + 8) != crcOf(patch.data(), patch.size() - 4))
        return std::nullopt;
    return target;
}

} // namespace quendle
