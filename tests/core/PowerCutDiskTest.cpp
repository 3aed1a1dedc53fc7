// ours
#include "PowerCutDisk.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The disk model the power-cut tests stand on: it must lose what was
    // never flushed, or those tests could pass on a disk that keeps all.
    class PowerCutDiskTest : public ::testing::Test {
    protected:
        std::unique_ptr<RomFile> open(const std::string& path)
        {
            std::unique_ptr<RomFile> file;
            EXPECT_FALSE(disk.open(path, FileSystem::Mode::ReadWrite, file));
            return file;
        }
        static Bytes bytesOf(const PowerCutDisk& on, const std::string& path)
        {
            const auto content = on.content(path);
            return content ? content->bytes() : Bytes {};
        }
        const PowerCutDisk::Loss& loss(const std::string& name) const
        {
            for (const auto& each : losses)
                if (each.name == name)
                    return each;
            ADD_FAILURE() << "no loss named " << name;
            return losses.front();
        }

        PowerCutDisk disk;
        std::vector<PowerCutDisk::Loss> losses;
        const Bytes zeros = Bytes(2048, 0);
    };

    TEST_F(PowerCutDiskTest, AWriteLastsOnlyOnceItsFileIsFlushed)
    {
        disk.put("/d/rom", zeros);
        auto file = open("/d/rom");
        const Bytes one(100, 1);
        const Bytes two(100, 2);
        ASSERT_FALSE(file->write(0, one.data(), one.size()));
        ASSERT_FALSE(file->flush());
        ASSERT_FALSE(file->write(1000, two.data(), two.size()));
        // Reads see it at once, as a page cache serves them.
        Bytes seen(100);
        ASSERT_FALSE(file->read(1000, seen.data(), seen.size()));
        EXPECT_EQ(seen, two);
        ASSERT_EQ(disk.pending(), 1u);

        Bytes flushed = zeros;
        std::fill(flushed.begin(), flushed.begin() + 100, 1);
        Bytes both = flushed;
        std::fill(both.begin() + 1000, both.begin() + 1100, 2);
        losses = disk.losses();
        EXPECT_EQ(bytesOf(disk.reboot(loss("nothing pending kept")), "/d/rom"), flushed);
        EXPECT_EQ(bytesOf(disk.reboot(loss("everything kept")), "/d/rom"), both);
        for (const auto& each : losses) {
            if (each.tear)
                continue;
            const Bytes now = bytesOf(disk.reboot(each), "/d/rom");
            EXPECT_TRUE(now == flushed || now == both) << each.name;
        }
    }

    // A torn write keeps whole sectors of the file's own offsets, from the
    // front or from the back, never a part of one.
    TEST_F(PowerCutDiskTest, ATornWriteKeepsWholeSectorsFromEitherEnd)
    {
        disk.put("/d/rom", zeros);
        auto file = open("/d/rom");
        const Bytes ones(1100, 1); // 100 to 1200: three sector pieces
        ASSERT_FALSE(file->write(100, ones.data(), ones.size()));
        losses = disk.losses();
        int torn = 0;
        for (const auto& each : losses) {
            if (!each.tear)
                continue;
            ++torn;
            const Bytes now = bytesOf(disk.reboot(each), "/d/rom");
            const bool head = each.name.find("head") != std::string::npos;
            const std::int64_t at = each.tear->from == 100 ? each.tear->to : each.tear->from;
            EXPECT_TRUE(at == 512 || at == 1024) << each.name;
            for (std::int64_t i = 0; i < 2048; ++i) {
                const bool written = i >= 100 && i < 1200 && (head ? i < at : i >= at);
                ASSERT_EQ(now[static_cast<std::size_t>(i)], written ? 1 : 0)
                    << each.name << " at " << i;
            }
        }
        EXPECT_EQ(torn, 4);
    }

    // A new file's bytes are flushed by its making, its name only by the
    // folder's; a removal and a rename likewise.
    TEST_F(PowerCutDiskTest, NamesLastOnlyOnceTheirFolderIsFlushed)
    {
        disk.put("/d/old", Bytes { 7 });
        ASSERT_FALSE(disk.createFile("/d/new.part", Bytes { 1, 2, 3 }));
        ASSERT_FALSE(disk.renameFile("/d/new.part", "/d/new"));
        ASSERT_FALSE(disk.removeFile("/d/old"));
        EXPECT_EQ(disk.names("/d"), std::vector<std::string> { "new" });
        losses = disk.losses();
        const PowerCutDisk none = disk.reboot(loss("nothing pending kept"));
        EXPECT_EQ(none.names("/d"), std::vector<std::string> { "old" });
        EXPECT_EQ(
            disk.reboot(loss("everything kept")).names("/d"), std::vector<std::string> { "new" });
        // The rename without the name it moves moves nothing.
        EXPECT_EQ(disk.reboot(loss("all but the name /d/new.part")).names("/d"),
            std::vector<std::string> {});
        EXPECT_EQ(disk.reboot(loss("only up to the name /d/new.part")).names("/d"),
            (std::vector<std::string> { "new.part", "old" }));

        ASSERT_FALSE(disk.syncFolder("/d/new"));
        EXPECT_EQ(disk.pending(), 0u);
        for (const auto& each : disk.losses()) {
            PowerCutDisk after = disk.reboot(each);
            EXPECT_EQ(after.names("/d"), std::vector<std::string> { "new" });
            EXPECT_EQ(bytesOf(after, "/d/new"), (Bytes { 1, 2, 3 }));
        }
    }

    // A growth that is lost takes with it what was written past the old end.
    TEST_F(PowerCutDiskTest, ALostGrowthLosesWhatWasWrittenPastTheOldEnd)
    {
        disk.put("/d/rom", zeros);
        auto file = open("/d/rom");
        ASSERT_FALSE(file->resize(4096));
        const Bytes ones(1024, 1); // 1536 to 2560, over the old end
        ASSERT_FALSE(file->write(1536, ones.data(), ones.size()));
        losses = disk.losses();
        const Bytes now
            = bytesOf(disk.reboot(loss("all but the resize of file 1 to 4096")), "/d/rom");
        ASSERT_EQ(now.size(), 2048u);
        EXPECT_EQ(Bytes(now.begin() + 1536, now.end()), Bytes(512, 1));
        EXPECT_EQ(bytesOf(disk.reboot(loss("only up to the resize of file 1 to 4096")), "/d/rom"),
            Bytes(4096, 0));
    }

    // From the cut on nothing reaches the disk, and the call counted is the
    // one asked for, whichever operation it is.
    TEST_F(PowerCutDiskTest, ACutStopsEveryCallFromTheChosenOne)
    {
        disk.put("/d/rom", zeros);
        auto file = open("/d/rom");
        disk.cutBefore(3);
        const Bytes one(10, 1);
        EXPECT_FALSE(file->write(0, one.data(), one.size()));
        std::int64_t size = 0;
        EXPECT_FALSE(file->size(size));
        EXPECT_FALSE(disk.cut());
        EXPECT_TRUE(file->flush());
        EXPECT_TRUE(disk.cut());
        EXPECT_TRUE(file->write(20, one.data(), one.size()));
        EXPECT_TRUE(disk.createFile("/d/j", one));
        EXPECT_TRUE(disk.syncFolder("/d/j"));
        EXPECT_EQ(disk.pending(), 1u);
        EXPECT_EQ(disk.names("/d"), std::vector<std::string> { "rom" });
        EXPECT_EQ(bytesOf(disk.reboot(disk.losses().front()), "/d/rom"), zeros);
    }

} // namespace
} // namespace quendle
