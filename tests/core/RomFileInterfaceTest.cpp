// ours
#include "CachedRomFile.h"
#include "FaultyFileSystem.h"
#include "MemoryRomFile.h"
#include "PosixFileSystem.h"
#include "ScratchDir.h"

// std
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // One ROM file of the given bytes from one implementation, and its bytes
    // as they are afterwards.
    class Subject {
    public:
        virtual ~Subject() = default;
        virtual RomFile& file() = 0;
        virtual Bytes bytes() = 0;
    };

    // Reads through a stream of its own instead of the RomFile under test, so a byte that was only
    // cached there and never reached the disk shows up as a difference. A file that can't be
    // opened gives empty bytes.
    Bytes slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    class OnDisk : public Subject {
    public:
        OnDisk(const Bytes& bytes, FileSystem& files, bool cached)
        {
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes it, so the bytes are on disk before open() looks at the file.
            std::ofstream(path_, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
            EXPECT_FALSE(files.open(path_, FileSystem::Mode::ReadWrite, file_));
            if (cached)
                cached_ = std::make_unique<CachedRomFile>(*file_);
        }
        RomFile& file() override { return cached_ ? *cached_ : *file_; }
        Bytes bytes() override { return slurp(path_); }

    private:
        // Order matters here: path_ is built from dir_, and cached_ is built over *file_.
        // Destruction runs backwards, so the cache goes first, then the file under it, and the
        // folder last.
        ScratchDir dir_;
        std::string path_ = dir_.path("rom.nds");
        std::unique_ptr<RomFile> file_;
        std::unique_ptr<CachedRomFile> cached_;
    };

    class InMemory : public Subject {
    public:
        explicit InMemory(const Bytes& bytes)
            : file_(bytes)
        {
        }
        RomFile& file() override { return file_; }
        Bytes bytes() override { return file_.bytes(); }

    private:
        MemoryRomFile file_;
    };

    struct Implementation {
        const char* name;
        std::function<std::unique_ptr<Subject>(const Bytes&)> make;
    };
    // GoogleTest finds this by its name and prints the parameter with it, so a failure shows
    // "Cached" and not the raw bytes of the struct.
    void PrintTo(const Implementation& i, std::ostream* os) { *os << i.name; }

    // Shared by all the "Faulty" subjects. Nothing in these tests arms a fault on it, so it has to
    // behave like the plain file system.
    FaultyFileSystem unarmed;

    const Implementation kImplementations[] = {
        { "Posix",
            [](const Bytes& b) {
                return std::make_unique<OnDisk>(b, PosixFileSystem::instance(), false);
            } },
        { "Cached",
            [](const Bytes& b) {
                return std::make_unique<OnDisk>(b, PosixFileSystem::instance(), true);
            } },
        { "Faulty", [](const Bytes& b) { return std::make_unique<OnDisk>(b, unarmed, false); } },
        { "Memory", [](const Bytes& b) { return std::make_unique<InMemory>(b); } },
    };

    // The promises every ROM file keeps, whatever stands behind it: whole runs
    // or a failure, never a byte past the end, never a change of size.
    class RomFileInterfaceTest : public ::testing::TestWithParam<Implementation> {
    protected:
        Bytes pattern(std::size_t size)
        {
            Bytes bytes(size);
            // Two positions less than 256 apart never hold the same byte, because 7 and 256 share
            // no factor, so a run read a few bytes off can't match. Index 36 gives 255, and index
            // 37 gives 262, stored as 6.
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
            return bytes;
        }
    };

    TEST_P(RomFileInterfaceTest, ReadsWholeRunsAndRefusesRunsPastTheEnd)
    {
        const Bytes bytes = pattern(10000);
        auto subject = GetParam().make(bytes);
        RomFile& file = subject->file();
        EXPECT_EQ(file.sizeAtOpen(), 10000);
        std::int64_t size = 0;
        ASSERT_FALSE(file.size(size));
        EXPECT_EQ(size, 10000);
        // Across the cache's blocks, at the start and at the very end.
        for (const auto& [at, count] : std::vector<std::pair<std::int64_t, std::size_t>> {
                 { 0, 16 }, { 4090, 20 }, { 8190, 1810 }, { 9999, 1 }, { 10000, 0 } }) {
            Bytes out(count);
            // The run at 4090 crosses 4096, the one at 8190 crosses 8192 and ends exactly at
            // 10000. Zero bytes at 10000 must succeed, since nothing past the end is touched.
            ASSERT_FALSE(file.read(at, out.data(), count)) << at;
            EXPECT_EQ(out, Bytes(bytes.begin() + at, bytes.begin() + at + static_cast<long>(count)))
                << at;
        }
        Bytes out(8);
        // 9996 + 8 is 10004. Four of the bytes exist, but the run is refused whole instead of
        // coming back short. A negative position has an error number of its own.
        const auto past = file.read(9996, out.data(), 8);
        ASSERT_TRUE(past);
        EXPECT_EQ(past->number, FileError::InputPastEnd);
        const auto before = file.read(-1, out.data(), 1);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->number, FileError::BadFilePosition);
    }

    TEST_P(RomFileInterfaceTest, WritesInsideAndNeverGrowsTheFile)
    {
        const Bytes bytes = pattern(5000);
        auto subject = GetParam().make(bytes);
        RomFile& file = subject->file();
        const Bytes run { 0xDE, 0xAD, 0xBE, 0xEF };
        // Bytes 4094 to 4097, two on each side of 4096.
        ASSERT_FALSE(file.write(4096 - 2, run.data(), run.size()));
        // A read after the write sees it, cached or not.
        Bytes back(4);
        ASSERT_FALSE(file.read(4096 - 2, back.data(), 4));
        EXPECT_EQ(back, run);
        // 4998 + 4 is 5002, two past the end. The comparison at the end of the test also shows
        // that the two bytes which would have fitted were not written.
        const auto past = file.write(4998, run.data(), run.size());
        ASSERT_TRUE(past);
        EXPECT_EQ(past->number, FileError::WritePastEnd);
        // These three need only succeed here. The comparison below proves that locking, reserving
        // and flushing change neither content nor size.
        ASSERT_FALSE(file.lock(0, 16, std::chrono::milliseconds(10)));
        ASSERT_FALSE(file.reserve(100, 200));
        ASSERT_FALSE(file.flush());
        Bytes expected = bytes;
        std::copy(run.begin(), run.end(), expected.begin() + 4094);
        EXPECT_EQ(subject->bytes(), expected);
        EXPECT_FALSE(file.close());
    }

    // The name becomes the end of each test's name, so it must be unique and made of letters and
    // digits.
    INSTANTIATE_TEST_SUITE_P(EveryImplementation, RomFileInterfaceTest,
        ::testing::ValuesIn(kImplementations),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quendle
