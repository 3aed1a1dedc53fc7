// ours
#include "Journal.h"
#include "Checksum.h"

// std
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    TEST(ChecksumTest, MatchesTheKnownCheckValues)
    {
        // The standard check input "123456789".
        const std::string check = "123456789";
        const auto* data = reinterpret_cast<const std::uint8_t*>(check.data());
        EXPECT_EQ(Checksum::crc32(data, check.size()), 0xCBF43926u);
        EXPECT_EQ(Checksum::crc16(data, check.size()), 0x4B37);
    }

    Journal::Run run(std::int64_t offset, Bytes before, const Bytes& after)
    {
        Journal::Run out;
        out.offset = offset;
        out.bytes = std::move(before);
        out.describeWrite(after.data(), after.size());
        return out;
    }

    TEST(JournalTest, RoundTripsItsRunsAndItsLayoutIsFixed)
    {
        Journal journal;
        journal.file = { 0x801, 123456, 1 };
        journal.sizeBefore = 0x4000000;
        journal.sizeAfter = 0x4000000;
        // The second run crosses a sector boundary: one CRC for each side.
        journal.runs
            = { run(0x1000, { 1, 2, 3 }, { 4, 5, 6 }), run(0x3860FFF, { 0x2B, 0x64 }, { 7, 8 }) };
        const Bytes bytes = journal.encode();
        // Magic, device, inode, two sizes, count; each run: offset, length,
        // one literal piece of 5 + bytes, the written length, the CRCs; CRC.
        EXPECT_EQ(bytes.size(), 8u + 32 + 4 + (12 + 5 + 3 + 4 + 8) + (12 + 5 + 2 + 4 + 16) + 4);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QNDLJRN3");
        std::string problem;
        const auto back = Journal::decode(bytes, problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->file.device, 0x801u);
        EXPECT_EQ(back->file.inode, 123456u);
        EXPECT_EQ(back->sizeBefore, journal.sizeBefore);
        ASSERT_EQ(back->runs.size(), 2u);
        EXPECT_EQ(back->runs[0].bytes, (Bytes { 1, 2, 3 }));
        EXPECT_EQ(back->runs[1].offset, 0x3860FFF);
        EXPECT_EQ(back->runs[1].written, 2u);
        const std::uint8_t seven = 7;
        const std::uint8_t eight = 8;
        EXPECT_EQ(back->runs[1].sectors,
            (std::vector<std::uint64_t> {
                Journal::digest(&seven, 1), Journal::digest(&eight, 1) }));
    }

    // The padding a moved archive goes over is kept as its byte and count,
    // however long, and comes back byte for byte with what lies around it.
    TEST(JournalTest, PaddingIsKeptAsAFillAndComesBackWhole)
    {
        Bytes padding(1u << 20, 0xFF);
        std::fill(padding.begin() + 300000, padding.end(), 0x00);
        padding[5] = 0x12; // a few other bytes among it, and at its ends
        padding.front() = 0x34;
        padding.back() = 0x56;
        Journal journal;
        journal.sizeBefore = 0x8000000;
        journal.sizeAfter = 0x8000000;
        journal.runs = { run(0x200, Bytes(20, 0xFF), Bytes(20, 1)),
            run(0x4000000, padding, Bytes(1000, 2)), run(0x7000000, {}, {}) };
        const Bytes bytes = journal.encode();
        EXPECT_LT(bytes.size(), 300u);
        std::string problem;
        const auto back = Journal::decode(bytes, problem);
        ASSERT_TRUE(back) << problem;
        ASSERT_EQ(back->runs.size(), 3u);
        EXPECT_EQ(back->runs[0].bytes, Bytes(20, 0xFF));
        EXPECT_EQ(back->runs[1].bytes, padding);
        EXPECT_EQ(back->runs[1].sectors.size(), 2u);
        EXPECT_TRUE(back->runs[2].bytes.empty());
    }

    // The journals of older builds say neither whose they are nor what
    // their commit wrote, so nothing can show they are safe to apply.
    TEST(JournalTest, AJournalOfAnOlderFormIsNamedAndNeverTaken)
    {
        for (const char* magic : { "QNDLJRN1", "QNDLJRN2" }) {
            Bytes old(magic, magic + 8);
            old.resize(40, 0);
            const std::uint32_t crc = Checksum::crc32(old.data(), old.size());
            for (int i = 0; i < 4; ++i)
                old.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
            std::string problem;
            EXPECT_FALSE(Journal::decode(old, problem));
            EXPECT_NE(problem.find("earlier version"), std::string::npos) << problem;
        }
    }

    TEST(JournalTest, AJournalCutShortOrChangedIsNeverTakenForOne)
    {
        Journal journal;
        journal.sizeBefore = 1000;
        journal.sizeAfter = 1200;
        Bytes mixed(100, 0xFF);
        mixed[50] = 1;
        journal.runs = { run(10, Bytes(40, 7), Bytes(40, 8)), run(500, Bytes(40, 9), Bytes(40, 1)),
            run(900, mixed, Bytes(300, 3)) };
        const Bytes good = journal.encode();
        std::string problem;
        // Every cut: a journal written part of the way.
        for (std::size_t size = 0; size < good.size(); ++size) {
            EXPECT_FALSE(Journal::decode(
                Bytes(good.begin(), good.begin() + static_cast<long>(size)), problem))
                << size;
        }
        // Every single byte flipped.
        for (std::size_t i = 0; i < good.size(); ++i) {
            Bytes bad = good;
            bad[i] ^= 0x40;
            EXPECT_FALSE(Journal::decode(bad, problem)) << i;
        }
        EXPECT_FALSE(Journal::decode(Bytes(100, 0), problem));
        EXPECT_FALSE(problem.empty());
    }

} // namespace
} // namespace quendle
