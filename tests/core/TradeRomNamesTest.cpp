// ours
#include "CartridgeImage.h"
#include "FaultyFileSystem.h"
#include "MessageArchiveFixture.h"
#include "ScratchDir.h"
#include "TradeRom.h"
#include "TradeRomLayouts.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    using Form = MessageArchiveFixture::Names;

    // The names found through the ROM's file table and written in place: the
    // message file keeps its size and place, nothing outside it moves.
    class TradeRomNamesTest : public ::testing::Test {
    protected:
        // Builds the shipped layout plus a message archive in the given form, writes it to `rom`
        // and returns the in-memory image. Tests keep that image as the baseline for
        // firstDifference after a save. A failed write is only an EXPECT, because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        CartridgeImage make(Form form)
        {
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            MessageArchiveFixture::addTo(builder, form);
            CartridgeImage image = builder.build();
            EXPECT_TRUE(image.write(rom));
            return image;
        }
        // Member 326's span in the image.
        FileSpan namesSpan()
        {
            // The read handle belongs to this pointer and is released on return, before a test
            // goes on to save. Both calls on it return something that tests false on success,
            // hence EXPECT_FALSE.
            std::unique_ptr<RomFile> file;
            EXPECT_FALSE(files.open(rom, FileSystem::Mode::Read, file));
            std::int64_t size = 0;
            EXPECT_FALSE(file->size(size));
            const SpanLookup where = TradeRom::locateNames(*file, size);
            EXPECT_EQ(where.kind, SpanLookup::Kind::Found) << where.reason;
            return where.span;
        }

        // Must stay above `rom`: members are initialised in declaration order, and `rom` calls
        // dir.path().
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        // Gtest builds a new fixture for each test, so call counts and hooks start afresh.
        FaultyFileSystem files;
    };

    TEST_F(TradeRomNamesTest, TheShippedNamesReadBack)
    {
        make(Form::WithSpareRoom);
        const auto reading = TradeRom::readNames(files, rom);
        ASSERT_TRUE(reading.names.has_value()) << reading.problem;
        EXPECT_EQ(*reading.names, MessageArchiveFixture::shippedNames());
    }

    TEST_F(TradeRomNamesTest, ShorterAndLongerNamesChangeOnlyTheMessageFile)
    {
        // The image goes to disk without passing through `files`, so the write and flush counts
        // checked below come from TradeRom alone.
        const CartridgeImage image = make(Form::WithSpareRoom);
        // Looked up before the save, so it describes where the message file stood originally.
        const FileSpan span = namesSpan();
        TradeNames::Names names = MessageArchiveFixture::shippedNames();
        names[1] = "Ch"; // shorter
        names[4] = "Hilarie"; // longer, at the trainer-name limit
        const auto saved = TradeRom::saveNames(files, rom, names);
        ASSERT_EQ(saved.status, TradeRom::NamesSaved::Status::Saved) << saved.message;
        // The span is handed over as the one region allowed to differ; nullopt means that no byte
        // outside it changed.
        EXPECT_EQ(image.firstDifference(rom, { span }), std::nullopt);
        const auto reading = TradeRom::readNames(files, rom);
        ASSERT_TRUE(reading.names.has_value()) << reading.problem;
        EXPECT_EQ(*reading.names, names);
        // Two changed names still make one write and one flush, so the names are not written one
        // at a time.
        EXPECT_EQ(files.calls(FileOp::Write), 1);
        EXPECT_EQ(files.calls(FileOp::Flush), 1);
    }

    TEST_F(TradeRomNamesTest, ANameThatDoesNotFitWritesNothing)
    {
        const CartridgeImage image = make(Form::NoSpareRoom);
        TradeNames::Names names = MessageArchiveFixture::shippedNames();
        names[0] = "Kazzaa"; // one character more than the file has room for
        const auto saved = TradeRom::saveNames(files, rom, names);
        EXPECT_EQ(saved.status, TradeRom::NamesSaved::Status::Refused);
        EXPECT_NE(saved.message.find("1 character too long"), std::string::npos) << saved.message;
        // No span is exempted here, so the whole ROM has to match the baseline.
        EXPECT_EQ(image.firstDifference(rom), std::nullopt);
    }

    TEST_F(TradeRomNamesTest, ADamagedMessageFileMakesTheNamesUnavailableAndLeavesTheTrades)
    {
        // Each pass overwrites the same ROM path with a differently damaged archive, and takes a
        // new baseline for it.
        for (Form form : { Form::LengthPastSpan, Form::OffsetIntoTable }) {
            const CartridgeImage image = make(form);
            const auto reading = TradeRom::readNames(files, rom);
            EXPECT_FALSE(reading.names.has_value());
            EXPECT_FALSE(reading.problem.empty());
            // Even the unchanged shipped names are refused, so the refusal comes from the archive
            // and not from the names.
            const auto saved
                = TradeRom::saveNames(files, rom, MessageArchiveFixture::shippedNames());
            EXPECT_EQ(saved.status, TradeRom::NamesSaved::Status::Refused);
            EXPECT_EQ(image.firstDifference(rom), std::nullopt);

            // The trades are reached without the message archive: the same damaged ROM is still
            // accepted and trade 1 reads without an error.
            const auto opened = TradeRom::open(files, rom);
            ASSERT_EQ(opened.status, TradeRom::Opened::Status::Accepted);
            const auto trade = TradeRom::read(files, rom, opened.location, 1);
            EXPECT_FALSE(trade.error.has_value());
        }
    }

    TEST_F(TradeRomNamesTest, AMessageArchiveMovedBeforeTheLockGetsNothing)
    {
        make(Form::WithSpareRoom);
        CartridgeBuilder rebuilt = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
        // The extra 0x1000-byte file is added ahead of the archive, so the archive ends up at
        // another place than in the first ROM.
        rebuilt.addFile("a/pad.bin", CartridgeBuilder::pattern(0x1000, 7));
        MessageArchiveFixture::addTo(rebuilt);
        // Built up front because the hook captures it by reference and writes it in the middle of
        // saveNames.
        const CartridgeImage moved = rebuilt.build();
        // Another tool rebuilds the ROM after the names were found, before
        // they are locked.
        files.hookBefore(FileOp::Lock, 1, [&] { ASSERT_TRUE(moved.write(rom)); });
        TradeNames::Names names = MessageArchiveFixture::shippedNames();
        names[2] = "Gaspard";
        const auto saved = TradeRom::saveNames(files, rom, names);
        EXPECT_EQ(saved.status, TradeRom::NamesSaved::Status::Refused);
        EXPECT_EQ(saved.message, TradeRom::kNamesMoved);
        // The baseline is the rebuilt image, since the hook has replaced the file by now. A match
        // proves that nothing was written at the stale position.
        EXPECT_EQ(moved.firstDifference(rom), std::nullopt);
    }

    TEST_F(TradeRomNamesTest, ARomWithoutAMessageArchiveSaysSo)
    {
        // The shipped layout is used as it is, without MessageArchiveFixture::addTo, so the file
        // table has no message archive to find.
        TradeRomLayouts::make(TradeRomLayouts::Layout::Shipped).image.write(rom);
        const auto reading = TradeRom::readNames(files, rom);
        EXPECT_FALSE(reading.names.has_value());
        EXPECT_NE(reading.problem.find("msgdata/msg.narc"), std::string::npos) << reading.problem;
    }

} // namespace
} // namespace quendle
