// ours
#include "CachedRomFile.h"
#include "MemoryRomFile.h"

// std
#include <gtest/gtest.h>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    // The tests measure offsets in the cache's own block size, so they keep hitting block edges if
    // that size changes.
    constexpr std::int64_t kBlock = CachedRomFile::kBlockSize;

    // A page index is added to i * 7 because i * 7 alone repeats after 256 bytes. Byte 0 is 0 and
    // byte 256 is 1792 + 1, which is 1 as a byte, so bytes taken from the wrong page show up in a
    // comparison.
    Bytes pattern(std::size_t size)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        return bytes;
    }

    // Whatever the run, the cache answers exactly as the file would: the same
    // bytes, or a failure of the same kind.
    TEST(CachedRomFileTest, AnswersEveryReadAsTheFileWould)
    {
        const std::size_t size = 3 * kBlock + 100;
        MemoryRomFile file(pattern(size));
        // The reference has its own copy of the bytes, so nothing the cache does to its file can
        // reach the expected answers.
        MemoryRomFile reference(pattern(size));
        CachedRomFile cached(file);
        struct Case {
            std::int64_t offset;
            std::size_t count;
        };
        // With size 3 * kBlock + 100, the reads cross one edge, then two edges around a whole
        // block, then end exactly at the file's end and one byte past it. The last case repeats
        // the first, after the failures, to see that they left the cache usable.
        const Case cases[] = { { 12, 4 }, { 0, 0x50 }, { kBlock - 2, 4 }, { kBlock, 8 },
            { 2 * kBlock - 1, kBlock + 2 }, { 0, 3 * kBlock }, { 3 * kBlock + 90, 10 },
            { 3 * kBlock + 90, 11 }, { static_cast<std::int64_t>(size), 1 }, { -1, 2 },
            { 5 * kBlock, 4 }, { 12, 4 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.offset << " +" << c.count);
            // Both buffers start with the same filler, so a byte the cache failed to deliver
            // differs from the reference unless it happens to be 0xEE.
            Bytes got(c.count, 0xEE);
            Bytes want(c.count, 0xEE);
            const auto gotFailure = cached.read(c.offset, got.data(), got.size());
            const auto wantFailure = reference.read(c.offset, want.data(), want.size());
            ASSERT_EQ(gotFailure.has_value(), wantFailure.has_value());
            if (wantFailure)
                EXPECT_EQ(gotFailure->number, wantFailure->number);
            else
                EXPECT_EQ(got, want);
        }
    }

    TEST(CachedRomFileTest, SmallReadsOfOneBlockCostOneReadOfTheFile)
    {
        MemoryRomFile file(pattern(2 * kBlock));
        CachedRomFile cached(file);
        std::uint8_t byte = 0;
        // The first and the last byte of block 0 are both among the offsets, so one fetch has to
        // cover the whole block.
        for (std::int64_t at : { std::int64_t { 0 }, std::int64_t { 12 }, kBlock / 2, kBlock - 1 })
            ASSERT_FALSE(cached.read(at, &byte, 1));
        EXPECT_EQ(file.reads(), 1);
        EXPECT_EQ(file.bytesRead(), static_cast<std::uint64_t>(kBlock));
    }

    TEST(CachedRomFileTest, AWriteIsSeenByTheReadsAfterIt)
    {
        MemoryRomFile file(pattern(2 * kBlock));
        CachedRomFile cached(file);
        std::uint8_t byte = 0;
        const std::int64_t at = kBlock + 3;
        // This read brings the block into the cache before the write; without it the last read
        // could come fresh from the file and would prove nothing.
        ASSERT_FALSE(cached.read(at, &byte, 1));
        // Adding one, with 255 wrapping to 0, gives a value that differs from the old byte
        // whatever that was.
        const std::uint8_t written = static_cast<std::uint8_t>(byte + 1);
        ASSERT_FALSE(cached.write(at, &written, 1));
        ASSERT_FALSE(cached.read(at, &byte, 1));
        EXPECT_EQ(byte, written);
        EXPECT_EQ(file.bytes()[static_cast<std::size_t>(at)], written);
    }

} // namespace
} // namespace quendle
