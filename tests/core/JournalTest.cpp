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

    TEST(JournalTest, RoundTripsItsRunsAndItsLayoutIsFixed)
    {
        Journal journal;
        journal.romSize = 0x4000000;
        journal.runs = { { 0x3860E74, { 0x2B, 0x64 } }, { 0x1000, { 1, 2, 3 } } };
        const Bytes bytes = journal.encode();
        // Magic, size, count, two runs of 12 + one literal piece of 5 + bytes, CRC.
        EXPECT_EQ(bytes.size(), 8u + 8 + 4 + (12 + 5 + 2) + (12 + 5 + 3) + 4);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QNDLJRN2");
        std::string problem;
        const auto back = Journal::decode(bytes, problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->romSize, journal.romSize);
        ASSERT_EQ(back->runs.size(), 2u);
        EXPECT_EQ(back->runs[0].offset, 0x3860E74);
        EXPECT_EQ(back->runs[1].bytes, (Bytes { 1, 2, 3 }));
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
        journal.romSize = 0x8000000;
        journal.runs = { { 0x200, Bytes(20, 0xFF) }, { 0x4000000, padding }, { 0x7000000, {} } };
        const Bytes bytes = journal.encode();
        EXPECT_LT(bytes.size(), 200u);
        std::string problem;
        const auto back = Journal::decode(bytes, problem);
        ASSERT_TRUE(back) << problem;
        ASSERT_EQ(back->runs.size(), 3u);
        EXPECT_EQ(back->runs[0].bytes, Bytes(20, 0xFF));
        EXPECT_EQ(back->runs[1].bytes, padding);
        EXPECT_TRUE(back->runs[2].bytes.empty());
    }

    // A journal that an older build left behind, byte for byte as it wrote
    // it, still rolls back.
    TEST(JournalTest, AJournalOfTheFirstFormIsRead)
    {
        Bytes old { 'Q', 'N', 'D', 'L', 'J', 'R', 'N', '1', 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0, //
            0x02, 0x00, 0x00, 0x00, //
            0x74, 0x0E, 0x86, 0x03, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00, 0x2B, 0x64, //
            0x00, 0x10, 0x00, 0x00, 0, 0, 0, 0, 0x03, 0x00, 0x00, 0x00, 1, 2, 3 };
        const std::uint32_t crc = Checksum::crc32(old.data(), old.size());
        for (int i = 0; i < 4; ++i)
            old.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
        std::string problem;
        const auto back = Journal::decode(old, problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->romSize, 0x4000000);
        ASSERT_EQ(back->runs.size(), 2u);
        EXPECT_EQ(back->runs[0].offset, 0x3860E74);
        EXPECT_EQ(back->runs[0].bytes, (Bytes { 0x2B, 0x64 }));
        EXPECT_EQ(back->runs[1].offset, 0x1000);
        EXPECT_EQ(back->runs[1].bytes, (Bytes { 1, 2, 3 }));
    }

    TEST(JournalTest, AJournalCutShortOrChangedIsNeverTakenForOne)
    {
        Journal journal;
        journal.romSize = 1000;
        Bytes mixed(100, 0xFF);
        mixed[50] = 1;
        journal.runs = { { 10, Bytes(40, 7) }, { 500, Bytes(40, 9) }, { 900, mixed } };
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
