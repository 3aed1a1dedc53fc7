// ours
#include "BpsDecoder.h"
#include "BpsEncoder.h"
#include "BpsModel.h"
#include "BpsReader.h"
#include "MemoryRomFile.h"
#include "MemorySink.h"

// std
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

// zlib
#include <zlib.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The inner call with a null buffer gives zlib's starting value. crc32_z takes a size_t
    // length, so large buffers are not cut to 32 bits, and the cast drops only the unused upper
    // half where uLong is 64 bits wide.
    std::uint32_t crcOf(const std::uint8_t* data, std::size_t size)
    {
        return static_cast<std::uint32_t>(::crc32_z(::crc32_z(0, nullptr, 0), data, size));
    }

    // An empty result means that the model refuses the patch. The tests compare this answer with
    // the decoder's, so an error would have to be in both to go unnoticed.
    std::optional<Bytes> independentlyApplied(const Bytes& patch, const Bytes& source)
    {
        return BpsModel::applied(patch, source);
    }

    // The hints in moved go to the encoder as they are, true or not. EXPECT is used because
    // gtest's ASSERT can't return from a function that has a value to give back, so a failed
    // encode is recorded and the bytes written so far are still returned.
    Bytes made(const Bytes& source, const Bytes& target, std::vector<BpsEncoder::Copy> moved = {})
    {
        MemoryRomFile s(source);
        MemoryRomFile t(target);
        MemorySink sink;
        BpsEncoder encoder(s, source.size(), t, target.size(), sink);
        EXPECT_FALSE(encoder.encode(std::move(moved)));
        // The size the encoder reports must be what really reached the sink.
        EXPECT_EQ(encoder.patchSize(), sink.bytes.size());
        return sink.bytes;
    }

    struct Applied {
        BpsDecoder::Status status;
        std::string problem;
        Bytes target;
    };

    Applied applied(const Bytes& patch, const Bytes& source)
    {
        MemoryRomFile s(source);
        MemoryRomFile p(patch);
        BpsDecoder decoder(s, source.size(), p, patch.size());
        // Braces evaluate from left to right, so problem() is asked after check() has run.
        Applied out { decoder.check(), decoder.problem(), {} };
        if (out.status != BpsDecoder::Status::Ok)
            return out;
        // The target is allocated only once check() has accepted the patch. The 0xA5 fill makes a
        // byte that apply() leaves unwritten show up as a difference, where zeros could pass for
        // real padding.
        MemoryRomFile t(Bytes(decoder.targetSize(), 0xA5));
        out.status = decoder.apply(t);
        out.problem = decoder.problem();
        out.target = t.bytes();
        return out;
    }

    // The standard fixes the output of mt19937, so a seed gives the same bytes everywhere. A
    // longer run also begins with the shorter one: noise(4097, 3) is noise(4096, 3) and one byte
    // more.
    Bytes noise(std::size_t size, unsigned seed)
    {
        std::mt19937 random(seed);
        Bytes bytes(size);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return bytes;
    }

    // Every kind of difference two ROMs can have, each made into a patch
    // that an independent decoder and the program's own turn into the target.
    TEST(BpsTest, EveryKindOfChangeRoundTripsAndStaysSmall)
    {
        // Noise barely compresses or repeats, so a patch within a limit of 64 or 256 bytes must
        // copy from the source and can't carry the content itself.
        const Bytes rom = noise(3 << 20, 1);
        struct Case {
            const char* name;
            Bytes target;
            std::vector<BpsEncoder::Copy> moved;
            std::size_t most; // bytes the patch may take
        };
        std::vector<Case> cases;
        cases.push_back({ "the same", rom, {}, 64 });
        Bytes one = rom;
        one[0x1234] ^= 0x5A;
        cases.push_back({ "one byte", one, {}, 64 });
        Bytes grown = rom;
        // Of the 0x40000 new bytes the moved file fills 0x30000. The last 0x10000 stay zero, and
        // the limit of 256 has to cover them too.
        grown.resize(rom.size() + 0x40000, 0x00);
        std::copy(rom.begin() + 0x1000, rom.begin() + 0x31000, grown.begin() + rom.size());
        cases.push_back(
            { "a file moved past the end", grown, { { rom.size(), 0x1000, 0x30000 } }, 256 });
        Bytes filled = grown;
        // The moved content is now at its old offset in the source only, and 0x30000 bytes of 0xFF
        // in its place must be stored as a run.
        std::fill(filled.begin() + 0x1000, filled.begin() + 0x31000, 0xFF);
        cases.push_back({ "moved, and its old place padding", filled,
            { { rom.size(), 0x1000, 0x30000 } }, 256 });
        Bytes edited = filled;
        // The hinted range now differs from its source in one byte, so the hint can't be taken as
        // one unbroken copy.
        edited[rom.size() + 0x100] ^= 1; // the moved file edited too
        cases.push_back({ "moved and edited", edited, { { rom.size(), 0x1000, 0x30000 } }, 256 });
        // The second file comes from before the first: a copy that goes back.
        Bytes swapped = rom;
        // Both copies read from rom, not from swapped, so the first one can't spoil what the
        // second takes.
        std::copy(rom.begin() + 0x200000, rom.begin() + 0x210000, swapped.begin() + 0x1000);
        std::copy(rom.begin() + 0x1000, rom.begin() + 0x11000, swapped.begin() + 0x200000);
        cases.push_back({ "two files that changed places", swapped,
            { { 0x1000, 0x200000, 0x10000 }, { 0x200000, 0x1000, 0x10000 } }, 256 });
        // The target is the source unchanged, so a hint that offset 0 comes from 0x10 is false.
        // Following it without comparing bytes would give a wrong target.
        cases.push_back({ "a wrong hint is only a hint", rom, { { 0, 0x10, 0x1000 } }, 256 });
        Bytes shorter(rom.begin(), rom.begin() + (1 << 20));
        cases.push_back({ "shorter", shorter, {}, 64 });
        // Nothing can be copied here, so the 5000 bytes are stored whole, with 200 left for the
        // header, the action numbers and the CRCs.
        cases.push_back({ "nothing alike", noise(5000, 2), {}, 5200 });
        cases.push_back({ "empty", {}, {}, 64 });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Bytes patch = made(rom, c.target, c.moved);
            EXPECT_LE(patch.size(), c.most);
            EXPECT_EQ(independentlyApplied(patch, rom), c.target);
            const Applied result = applied(patch, rom);
            // ASSERT ends the test here because a refused patch leaves no target to compare.
            ASSERT_EQ(result.status, BpsDecoder::Status::Ok) << result.problem;
            EXPECT_EQ(result.target, c.target);
        }
    }

    // A patch written by hand, CRCs right, so that only its actions are wrong.
    Bytes patchOf(const Bytes& source, std::uint64_t targetSize, const Bytes& actions,
        std::uint32_t targetCrc = 0)
    {
        Bytes p { 'B', 'P', 'S', '1' };
        // Seven bits go out at a time, lowest first, and 0x80 marks the last byte. Taking 1 off
        // after each shift gives every value a single encoding: 128 leaves 0 and carries 1, which
        // drops to 0, so it becomes 00 80, and 4096 becomes 00 9F.
        const auto number = [&](std::uint64_t v) {
            for (;;) {
                const auto x = static_cast<std::uint8_t>(v & 0x7F);
                v >>= 7;
                if (v == 0) {
                    p.push_back(0x80 | x);
                    return;
                }
                p.push_back(x);
                --v;
            }
        };
        number(source.size());
        number(targetSize);
        // The metadata length is zero, so the actions follow at once.
        number(0);
        p.insert(p.end(), actions.begin(), actions.end());
        const auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                p.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        u32(crcOf(source.data(), source.size()));
        u32(targetCrc);
        // This must come last, as it covers everything before it, the other two CRCs included.
        u32(crcOf(p.data(), p.size()));
        return p;
    }

    TEST(BpsTest, APatchThatIsNotForThisSourceOrIsDamagedIsRefusedBeforeAnythingIsWritten)
    {
        const Bytes source = noise(4096, 3);
        Bytes target = source;
        target[100] = 7;
        const Bytes patch = made(source, target);
        Bytes other = source;
        other[5] ^= 1;
        Bytes badCrc = patch;
        // The three CRCs take the last 12 bytes, so the thirteenth from the end is the last byte
        // of the actions.
        badCrc[badCrc.size() - 13] ^= 1;
        // Five bytes less removes the patch's own CRC and one byte of the target's.
        const Bytes truncated(patch.begin(), patch.end() - 5);
        struct Case {
            const char* name;
            Bytes patch;
            Bytes source;
            const char* says;
        };
        // An action number holds the length less one above two bits of action. 0x9E is 30, which
        // is 7 * 4 + 2, a source copy of 8 bytes, and the offset 0x83 is 3, whose low bit is the
        // sign, so it starts at -1. 0x9F is 31, a target copy of 8 bytes, with nothing written yet
        // to copy. The eleven zero bytes never set the 0x80 that ends a number.
        const Case cases[] = {
            { "another source", patch, other, "CRC32" },
            { "a longer source", patch, noise(4097, 3), "4097 bytes" },
            { "a damaged patch", badCrc, source, "damaged" },
            { "a cut patch", truncated, source, "" },
            { "not a patch", Bytes(40, 'x'), source, "BPS1" },
            // Read past the source's end: 4096 + 1 bytes from 0.
            { "a read past the source", patchOf(source, 5000, { 0x80, 0x7F, 0x80 }), source, "" },
            // A copy from before the source's start.
            { "a copy before the source", patchOf(source, 8, { 0x9E, 0x83 }), source, "before" },
            // A copy from the target before anything is written.
            { "a copy of nothing", patchOf(source, 8, { 0x9F, 0x80 }), source, "not yet" },
            // A number of eleven bytes.
            { "a huge number", patchOf(source, 8, Bytes(11, 0x00)), source, "too large" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            MemoryRomFile s(c.source);
            MemoryRomFile p(c.patch);
            BpsDecoder decoder(s, c.source.size(), p, c.patch.size());
            BpsDecoder::Status status = decoder.check();
            const Bytes untouched(16, 0xA5);
            MemoryRomFile t(untouched);
            // Patches from patchOf carry right source and patch CRCs, so a bad action may only
            // come out in apply(). The size limit keeps a false target size from causing a huge
            // allocation, and a patch skipped for it stays Ok and fails the test below.
            if (status == BpsDecoder::Status::Ok && decoder.targetSize() < 1 << 20) {
                t.bytes().assign(decoder.targetSize(), 0xA5);
                status = decoder.apply(t);
            }
            EXPECT_EQ(status, BpsDecoder::Status::Refused);
            EXPECT_NE(decoder.problem().find(c.says), std::string::npos) << decoder.problem();
            // The model must refuse the same patch, so that both hold to the same rules.
            EXPECT_FALSE(independentlyApplied(c.patch, c.source).has_value());
        }
    }

    TEST(BpsTest, ARefusedSourceIsToldBothCrcs)
    {
        const Bytes source = noise(1000, 4);
        const Bytes patch = made(source, noise(10, 5));
        Bytes other = source;
        // The length stays the same, so only the CRC can tell the two sources apart.
        other[0] ^= 1;
        MemoryRomFile s(other);
        MemoryRomFile p(patch);
        BpsDecoder decoder(s, other.size(), p, patch.size());
        ASSERT_EQ(decoder.check(), BpsDecoder::Status::Refused);
        EXPECT_EQ(decoder.sourceCrc(), crcOf(other.data(), other.size()));
        EXPECT_EQ(decoder.expected().source, crcOf(source.data(), source.size()));
        // Eight hex digits and the terminator. The message must use the same form, upper case with
        // leading zeros.
        char want[9];
        std::snprintf(want, sizeof want, "%08X", decoder.expected().source);
        EXPECT_NE(decoder.problem().find(want), std::string::npos) << decoder.problem();
    }

} // namespace
} // namespace quendle
