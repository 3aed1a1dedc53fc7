// ours
#include "Journal.h"
#include "Checksum.h"

// std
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
        // Magic, size, count, two runs of 12 + bytes, CRC.
        EXPECT_EQ(bytes.size(), 8u + 8 + 4 + (12 + 2) + (12 + 3) + 4);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QNDLJRN1");
        std::string problem;
        const auto back = Journal::decode(bytes, problem);
        ASSERT_TRUE(back) << problem;
        EXPECT_EQ(back->romSize, journal.romSize);
        ASSERT_EQ(back->runs.size(), 2u);
        EXPECT_EQ(back->runs[0].offset, 0x3860E74);
        EXPECT_EQ(back->runs[1].bytes, (Bytes { 1, 2, 3 }));
    }

    TEST(JournalTest, AJournalCutShortOrChangedIsNeverTakenForOne)
    {
        Journal journal;
        journal.romSize = 1000;
        journal.runs = { { 10, Bytes(40, 7) }, { 500, Bytes(40, 9) } };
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
