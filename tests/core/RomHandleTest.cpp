// ours
#include "RomHandle.h"
#include "CartridgeHeader.h"
#include "CartridgeImage.h"
#include "Checksum.h"
#include "FaultyFileSystem.h"
#include "Journal.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "MessageArchiveFixture.h"
#include "MessageFile.h"
#include "NarcArchive.h"
#include "NarcBuilder.h"
#include "Personality.h"
#include "PosixFileSystem.h"
#include "ScratchDir.h"
#include "TradeRomLayouts.h"

// std
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

// POSIX
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Form = MessageArchiveFixture::Names;
    using Status = CommitResult::Status;
    using Reason = CommitResult::Reason;

    // A generated ROM with its names, opened through the handle the programs
    // use, and its bytes checked after each commit.
    class RomHandleTest : public ::testing::Test {
    protected:
        // Replaces the ROM on disk and returns the same image from memory. Tests keep the image as
        // the reference for what the file held. Changing the image later does nothing to the file
        // until it is written again.
        CartridgeImage make(Form form = Form::WithSpareRoom)
        {
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            MessageArchiveFixture::addTo(builder, form);
            CartridgeImage image = builder.build();
            EXPECT_TRUE(image.write(rom));
            return image;
        }
        // Clears opening first, so the notices a test reads afterwards belong to this open and not
        // to an earlier one. A failed open marks the test as failed but still returns the null
        // handle, because a function with a return value can't use ASSERT_TRUE.
        std::unique_ptr<RomHandle> open(FileSystem& through,
            RomHandle::Access access = RomHandle::Access::ReadWrite,
            RomHandle::Options options = {})
        {
            opening = {};
            auto handle = RomHandle::open(through, rom, access, opening, options);
            EXPECT_TRUE(handle) << opening.message << " "
                                << (opening.error ? opening.error->description : "");
            return handle;
        }
        // The short form goes through files, so its calls are counted and faults armed there apply
        // to it.
        std::unique_ptr<RomHandle> open() { return open(files); }
        // This and the two helpers below open the ROM afresh through the real file system, so they
        // see what is on disk and leave the counts and faults in files alone. An open also settles
        // a journal left behind, so a test that wants to see the journal must look before calling
        // them.
        FileSpan namesSpan()
        {
            auto handle = open(PosixFileSystem::instance(), RomHandle::Access::Read);
            return handle->namesPlace().span;
        }
        TradeNames::Names namesNow()
        {
            auto handle = open(PosixFileSystem::instance(), RomHandle::Access::Read);
            // Names that can't be read become a default value, so the caller's comparison fails
            // instead of the test reading an empty optional.
            return handle->names().names.value_or(TradeNames::Names {});
        }
        TradeRecord recordNow(int trade)
        {
            auto handle = open(PosixFileSystem::instance(), RomHandle::Access::Read);
            return handle->trade(trade).record;
        }
        // Works from the fixed offsets and never looks at the ROM's file table, taking the offered
        // species as the start of the record. It is right only while the trades lie at those
        // offsets; a test that moves them has to ask the handle's location() instead.
        FileSpan record(int trade)
        {
            return { TradeTable::fieldOffset(trade, TradeField::OfferedSpecies),
                TradeTable::kRecordSize };
        }
        // Asks the system directly, so looking for the journal neither adds to the counts in files
        // nor trips a fault armed there.
        bool journalLeft() { return ::access(Journal::pathFor(rom).c_str(), F_OK) == 0; }

        // Names and two trades: three runs, so a journal.
        static ChangeSet threeRuns()
        {
            // Trade 2's untouched record lies between the two changed ones, so they can't join
            // into one run. The set is the same on each call, which lets a test compare the
            // outcome of one commit with that of another.
            ChangeSet changes;
            changes.setName(0, "Alakazam");
            changes.setField(1, RecordField::Id, 77);
            changes.setField(3, RecordField::HeldItem, 1);
            return changes;
        }

        // Must stay ahead of rom, which is built from it. It is also destroyed after files and
        // opening.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        FaultyFileSystem files;
        RomHandle::Opening opening;
    };

    TEST_F(RomHandleTest, ShowReadsTheFileTableOnceThroughOneOpen)
    {
        make();
        auto handle = open(files, RomHandle::Access::Read);
        for (int trade = 1; trade <= 4; ++trade)
            EXPECT_FALSE(handle->trade(trade).error);
        ASSERT_TRUE(handle->names().names) << handle->names().problem;
        EXPECT_EQ(*handle->names().names, MessageArchiveFixture::shippedNames());
        EXPECT_EQ(files.calls(FileOp::Open), 1);
        EXPECT_EQ(files.calls(FileOp::Write), 0);
        // The header, the file name table and the archives' heads in small
        // blocks, then one read per record and one for the names' file.
        EXPECT_LE(files.calls(FileOp::Read), 17);
    }

    TEST_F(RomHandleTest, NamesAreLaidBackToBackAndNothingOutsideTheirFileChanges)
    {
        const CartridgeImage image = make(Form::WithSpareRoom);
        const FileSpan span = namesSpan();
        ChangeSet changes;
        changes.setName(1, "Ch"); // shorter
        changes.setName(4, "Hilarie"); // longer, at the trainer-name limit
        auto handle = open();
        const CommitResult result = handle->commit(changes);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        EXPECT_EQ(result.runs, 1);
        // One run needs a journal only where it crosses a sector, which a
        // torn write could split.
        const bool crosses = span.offset / Journal::kSector != (span.end() - 1) / Journal::kSector;
        EXPECT_EQ(result.journalled, crosses);
        EXPECT_EQ(files.calls(FileOp::Write), 1);
        EXPECT_EQ(files.calls(FileOp::CreateFile), crosses ? 1 : 0);
        handle.reset();
        EXPECT_EQ(image.firstDifference(rom, { span }), std::nullopt);

        TradeNames::Names expected = MessageArchiveFixture::shippedNames();
        expected[1] = "Ch";
        expected[4] = "Hilarie";
        EXPECT_EQ(namesNow(), expected);
        // Each text right where the one before it ends, as the games lay them.
        const Bytes bytes = RomFixture::readBytes(rom, span.offset, span.size);
        std::string problem;
        const auto file = MessageFile::decode(bytes.data(), bytes.size(), problem);
        ASSERT_TRUE(file) << problem;
        std::uint32_t at = MessageFile::kHeaderSize + 8 * MessageFile::kEntrySize;
        for (const auto& entry : file->entries()) {
            EXPECT_EQ(entry.offset, at);
            at += 2 * entry.length;
        }
        // The room left is zeros at the end.
        EXPECT_EQ(Bytes(bytes.begin() + at, bytes.end()), Bytes(bytes.size() - at, 0));
    }

    // Names at the game's full length need more room than their file has:
    // the message archive is laid out anew in the free space after the last
    // used byte, its allocation entry and the header follow, and every other
    // byte, the old copy's included, stays as it was.
    TEST_F(RomHandleTest, AFullLengthNameMovesTheMessageArchiveIntoFreeSpace)
    {
        const CartridgeImage image = make(Form::NoSpareRoom);
        const auto& archive = image.files.at(std::string(TradeTable::kMessageArchivePath));
        const std::int64_t lastUsed = image.lastUsed();
        const Bytes oldArchive
            = image.bytes(archive.span.offset, static_cast<std::size_t>(archive.span.size));

        ChangeSet changes;
        changes.setName(0, "Alakazamzz"); // ten: the game's limit
        changes.setName(4, "Hilarie");
        changes.setField(1, RecordField::Id, 9);
        auto handle = open();
        const CommitResult result = handle->commit(changes);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        ASSERT_TRUE(result.archiveMoved);
        EXPECT_EQ(result.grownBy, 0); // a padded ROM keeps its size
        EXPECT_TRUE(result.journalled);
        handle.reset();

        const FileSpan to = result.archiveTo;
        EXPECT_EQ(to.offset % 0x200, 0);
        EXPECT_GE(to.offset, lastUsed);
        const FileSpan fat { image.allocationTable.offset + 8 * archive.id, 8 };
        const FileSpan id { record(1).offset + 0x20, 2 };
        const Bytes usedField = RomFixture::readBytes(rom, CartridgeHeader::kUsedSizeField, 4);
        const FileSpan signature { LittleEndian::u32(usedField.data()), 0x88 };
        EXPECT_EQ(
            image.firstDifference(rom,
                { to, archive.span, fat, id, signature, { CartridgeHeader::kCapacityField, 1 },
                    { CartridgeHeader::kUsedSizeField, 4 },
                    { CartridgeHeader::kChecksumField, 2 } }),
            std::nullopt);
        EXPECT_EQ(RomFixture::fileSize(rom), image.size());
        // The table points at the new copy, and the old one is padding again.
        EXPECT_TRUE(result.archiveReclaimed);
        EXPECT_NE(oldArchive, Bytes(oldArchive.size(), result.archivePadding));
        EXPECT_EQ(RomFixture::readBytes(rom, archive.span.offset, oldArchive.size()),
            Bytes(oldArchive.size(), result.archivePadding));
        EXPECT_EQ(namesSpan().offset > to.offset, true);
        const Bytes header = RomFixture::readBytes(rom, 0, CartridgeHeader::kChecksumField + 2);
        EXPECT_EQ(Checksum::crc16(header.data(), CartridgeHeader::kChecksumField),
            LittleEndian::u16(header.data() + CartridgeHeader::kChecksumField));
        TradeNames::Names expected = MessageArchiveFixture::shippedNames();
        expected[0] = "Alakazamzz";
        expected[4] = "Hilarie";
        EXPECT_EQ(namesNow(), expected);
        // Every other member of the moved archive is as it was.
        MemoryRomFile before(image.toBytes());
        MemoryRomFile after(RomFixture::readBytes(rom, 0, RomFixture::kRomSize));
        NarcArchive oldNarc(before, archive.span);
        NarcArchive newNarc(after, to);
        ASSERT_EQ(oldNarc.open().kind, SpanLookup::Kind::Found);
        ASSERT_EQ(newNarc.open().kind, SpanLookup::Kind::Found);
        ASSERT_EQ(oldNarc.memberCount(), newNarc.memberCount());
        for (int member = 0; member < oldNarc.memberCount(); member += 37) {
            if (member == TradeTable::kTradeNamesMember)
                continue;
            const FileSpan a = oldNarc.member(member).span;
            const FileSpan b = newNarc.member(member).span;
            EXPECT_EQ(before.bytes().size() >= static_cast<std::size_t>(a.end()), true);
            EXPECT_EQ(Bytes(before.bytes().begin() + a.offset, before.bytes().begin() + a.end()),
                Bytes(after.bytes().begin() + b.offset, after.bytes().begin() + b.end()))
                << member;
        }
    }

    // A trimmed dump ends right after its last file: the one case where a
    // commit changes the ROM's size, by exactly the aligned archive.
    TEST_F(RomHandleTest, OnATrimmedRomTheSizeGrowsByExactlyTheAlignedArchive)
    {
        make(Form::NoSpareRoom);
        const CartridgeImage image = make(Form::NoSpareRoom);
        const std::int64_t lastUsed = image.lastUsed();
        const std::int64_t trimmed = (lastUsed + 0x1FF) / 0x200 * 0x200;
        ASSERT_EQ(::truncate(rom.c_str(), trimmed), 0);
        const Bytes before = RomFixture::readBytes(rom, 0, static_cast<std::size_t>(trimmed));
        ChangeSet changes;
        changes.setName(0, "Alakazamzz");
        auto handle = open();
        const CommitResult result = handle->commit(changes);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        ASSERT_TRUE(result.archiveMoved);
        // The aligned archive, and the 0x88 bytes after the used size where
        // they follow it past the archive's room.
        const std::int64_t aligned = (result.archiveTo.size + 0x1FF) / 0x200 * 0x200;
        EXPECT_GE(result.grownBy, aligned);
        EXPECT_LE(result.grownBy, aligned + 0x88);
        EXPECT_EQ(RomFixture::fileSize(rom), trimmed + result.grownBy);
        EXPECT_EQ(result.archiveTo.offset, trimmed);
        handle.reset();
        EXPECT_EQ(namesNow()[0], "Alakazamzz");
        // Every old byte but the table entry, the header fields and the old
        // copy (padding again) is as it was.
        const Bytes after = RomFixture::readBytes(rom, 0, static_cast<std::size_t>(trimmed));
        const auto& archive = image.files.at(std::string(TradeTable::kMessageArchivePath));
        const std::int64_t fat = image.allocationTable.offset + 8 * archive.id;
        EXPECT_TRUE(result.archiveReclaimed);
        for (std::int64_t at = archive.span.offset; at < archive.span.end(); ++at)
            ASSERT_EQ(after[static_cast<std::size_t>(at)], result.archivePadding) << at;
        for (std::int64_t at = 0; at < trimmed; ++at) {
            const bool allowed = (at >= fat && at < fat + 8)
                || (at >= archive.span.offset && at < archive.span.end())
                || at == CartridgeHeader::kCapacityField
                || (at >= CartridgeHeader::kUsedSizeField
                    && at < CartridgeHeader::kUsedSizeField + 4)
                || at == CartridgeHeader::kChecksumField
                || at == CartridgeHeader::kChecksumField + 1;
            if (!allowed
                && before[static_cast<std::size_t>(at)] != after[static_cast<std::size_t>(at)]) {
                ADD_FAILURE() << "byte " << at << " changed";
                break;
            }
        }
    }

    // Names that grow again and again: the first growth moves the archive
    // past the last file, and from then on it stands last and grows where it
    // is. A trimmed ROM takes no more than the first move and one archive,
    // a padded one keeps its size; every other file stays byte for byte and
    // the header's checksum holds.
    TEST_F(RomHandleTest, TenGrowingNameEditsTakeNoMoreRoomThanTheFirstMoveAndOneArchive)
    {
        for (const bool trimmed : { true, false }) {
            SCOPED_TRACE(trimmed ? "trimmed" : "padded");
            const CartridgeImage image = make(Form::NoSpareRoom);
            const std::int64_t lastUsed = image.lastUsed();
            if (trimmed) {
                ASSERT_EQ(::truncate(rom.c_str(), (lastUsed + 0x1FF) / 0x200 * 0x200), 0);
            }
            const std::int64_t start = RomFixture::fileSize(rom);
            const std::vector<std::pair<std::size_t, std::string>> edits { { 0, "Kazzaa" },
                { 0, "Kazzaaa" }, { 0, "Kazzaaaa" }, { 0, "Kazzaaaaa" }, { 0, "Kazzaaaaaa" },
                { 1, "Charapp" }, { 1, "Charappp" }, { 1, "Charapppp" }, { 1, "Charappppp" },
                { 2, "Gasparr" } };
            std::int64_t afterFirst = 0;
            std::int64_t archive = 0;
            for (std::size_t i = 0; i < edits.size(); ++i) {
                ChangeSet changes;
                changes.setName(edits[i].first, edits[i].second);
                auto handle = open();
                const CommitResult result = handle->commit(changes);
                ASSERT_EQ(result.status, Status::Saved) << i << ": " << result.message;
                ASSERT_TRUE(result.archiveMoved) << i;
                if (i == 0) {
                    afterFirst = RomFixture::fileSize(rom);
                } else {
                    EXPECT_EQ(result.archiveTo.offset, result.archiveFrom.offset) << i;
                }
                archive = result.archiveTo.size;
            }
            const std::int64_t size = RomFixture::fileSize(rom);
            if (trimmed) {
                EXPECT_LE(size, afterFirst + (archive + 0x1FF) / 0x200 * 0x200);
            } else {
                EXPECT_EQ(size, start);
            }
            auto names = namesNow();
            EXPECT_EQ(names[0], "Kazzaaaaaa");
            EXPECT_EQ(names[1], "Charappppp");
            EXPECT_EQ(names[2], "Gasparr");
            const Bytes now = RomFixture::readBytes(rom, 0, static_cast<std::size_t>(size));
            for (const auto& [path, file] : image.files) {
                if (path == TradeTable::kMessageArchivePath)
                    continue;
                const Bytes was
                    = image.bytes(file.span.offset, static_cast<std::size_t>(file.span.size));
                EXPECT_TRUE(std::equal(was.begin(), was.end(), now.begin() + file.span.offset))
                    << path;
            }
            EXPECT_EQ(Checksum::crc16(now.data(), CartridgeHeader::kChecksumField),
                LittleEndian::u16(now.data() + CartridgeHeader::kChecksumField));
        }
    }

    // A kill at any step of a commit that moves the archive: the next open
    // leaves the ROM as before (its size too) or as after.
    // On a trimmed ROM the archive goes past the old end; on a padded one
    // over padding, which the journal keeps as its byte and count.
    TEST_F(RomHandleTest, AKillWhileTheArchiveMovesLeavesTheRomAsBeforeOrAsAfter)
    {
        const CartridgeImage image = make(Form::NoSpareRoom);
        std::int64_t lastUsed = 0;
        for (const auto& [path, file] : image.files)
            lastUsed = std::max(lastUsed, file.span.end());
        const std::int64_t padded = RomFixture::fileSize(rom);
        for (const bool trim : { true, false }) {
            SCOPED_TRACE(trim ? "trimmed" : "padded");
            // The trimmed round comes first. In the second, truncate() makes the file longer again
            // and fills the added part with zeros, so those zeros are the padding the archive goes
            // over.
            const std::int64_t length = trim ? (lastUsed + 0x1FF) / 0x200 * 0x200 : padded;
            ASSERT_EQ(::truncate(rom.c_str(), length), 0);
            const Bytes before = RomFixture::readBytes(rom, 0, static_cast<std::size_t>(length));
            ChangeSet changes;
            changes.setName(0, "Alakazamzz");
            changes.setField(2, RecordField::Id, 5);
            // Each pair names a call and which one of its kind is the first not to happen.
            for (const auto& [op, nth] : std::vector<std::pair<FileOp, int>> {
                     { FileOp::CreateFile, 1 }, { FileOp::RenameFile, 1 }, { FileOp::Write, 1 },
                     { FileOp::Write, 2 }, { FileOp::Write, 3 }, { FileOp::Write, 4 },
                     { FileOp::Flush, 1 }, { FileOp::RemoveFile, 2 } }) {
                SCOPED_TRACE(std::string(fileOpName(op)) + " " + std::to_string(nth));
                // Emptied before it is refilled, because the round before may have left the file
                // longer, and writing the old bytes over it would not shorten it.
                ASSERT_EQ(::truncate(rom.c_str(), 0), 0);
                ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
                files.reset();
                auto handle = open();
                // Set after the open, so that the kill falls inside the commit and not in the
                // opening.
                files.crashBefore(op, nth);
                EXPECT_NE(handle->commit(changes).status, Status::Saved);
                handle.reset();
                // The handle is dropped at once. This open matters for what it does on the way: it
                // finds the journal and puts the old bytes back.
                open(PosixFileSystem::instance(), RomHandle::Access::Read);
                const std::int64_t size = RomFixture::fileSize(rom);
                if (!trim) {
                    EXPECT_EQ(size, length);
                }
                // Any difference from before means the commit must have taken effect whole: both
                // the name and the ID have to be the new ones. One without the other would be the
                // half-written state that the journal exists to prevent.
                if (size != length
                    || RomFixture::readBytes(rom, 0, static_cast<std::size_t>(length)) != before) {
                    EXPECT_EQ(namesNow()[0], "Alakazamzz");
                    EXPECT_EQ(recordNow(2).value(RecordField::Id), 5u);
                }
                EXPECT_FALSE(journalLeft());
            }
            // A flush that fails without a kill, after every run was written:
            // the commit puts them back itself, the padding too.
            ASSERT_EQ(::truncate(rom.c_str(), 0), 0);
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
            files.reset();
            auto handle = open();
            // EIO is returned once and the file system works on, so the commit is still able to
            // undo its writes.
            files.arm(FileOp::Flush, 1, EIO);
            EXPECT_NE(handle->commit(changes).status, Status::Saved);
            handle.reset();
            // Read without opening a handle first. An open could roll back a journal and so hide a
            // commit that had left the work undone.
            EXPECT_EQ(RomFixture::fileSize(rom), length);
            EXPECT_EQ(RomFixture::readBytes(rom, 0, static_cast<std::size_t>(length)), before);
            EXPECT_FALSE(journalLeft());
        }
        ASSERT_EQ(::truncate(rom.c_str(), padded), 0);
    }

    TEST_F(RomHandleTest, ANameThatCannotMoveAndADamagedFileWriteNothing)
    {
        CartridgeImage image = make(Form::NoSpareRoom);
        std::int64_t lastUsed = 0;
        for (const auto& [path, file] : image.files)
            lastUsed = std::max(lastUsed, file.span.end());
        // One byte that is not padding, 0x10 past the last file, is enough: the archive would have
        // to be laid over data that belongs to nobody known.
        image.put(lastUsed + 0x10, { 0xA5 }); // no padding after the last file
        ASSERT_TRUE(image.write(rom));
        ChangeSet changes;
        changes.setName(0, "Kazzaa");
        changes.setField(1, RecordField::Id, 9);
        const CommitResult result = open()->commit(changes);
        // The ID of trade 1 would have fitted, yet it is not written either. A commit is refused
        // whole, never in part.
        EXPECT_EQ(result.status, Status::Refused);
        EXPECT_EQ(result.reason, Reason::NoRoom);
        EXPECT_NE(result.message.find("cannot move"), std::string::npos) << result.message;
        EXPECT_EQ(image.firstDifference(rom), std::nullopt);

        // In both forms the names can't be read while the trades still can. The handle opens and
        // shows the trades, but a commit that includes a name is refused for its names and leaves
        // the ID unwritten too.
        for (Form form : { Form::LengthPastSpan, Form::OffsetIntoTable }) {
            const CartridgeImage damaged = make(form);
            auto handle = open();
            EXPECT_FALSE(handle->names().names);
            EXPECT_FALSE(handle->names().problem.empty());
            EXPECT_FALSE(handle->trade(1).error);
            const CommitResult refused = handle->commit(changes);
            EXPECT_EQ(refused.status, Status::Refused);
            EXPECT_EQ(refused.reason, Reason::NoNames);
            EXPECT_EQ(damaged.firstDifference(rom), std::nullopt);
        }
    }

    // Another tool rebuilds the ROM after it was opened, before the lock. A
    // commit that must find what was shown writes nothing; one that only sets
    // fields and names writes them where the files lie now, and nothing else.
    TEST_F(RomHandleTest, FilesMovedBeforeTheLockAreFollowedOnlyWhenNothingWasShown)
    {
        enum class End { Refused, Saved, InUse };
        struct Case {
            const char* name;
            bool follow;
            bool shown;
            bool newPlaceHeld; // by a reader elsewhere
            End end;
        };
        for (const Case& c : { Case { "the window", false, true, false, End::Refused },
                 Case { "a commit without follow", false, false, false, End::Refused },
                 Case { "follow, but a name was shown", true, true, false, End::Refused },
                 Case { "a command", true, false, false, End::Saved },
                 Case { "a command, the new place held", true, false, true, End::InUse } }) {
            SCOPED_TRACE(c.name);
            make();
            CartridgeBuilder rebuilt = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            rebuilt.addFile("a/pad.bin", CartridgeBuilder::pattern(0x1000, 7));
            MessageArchiveFixture::addTo(rebuilt);
            const CartridgeImage moved = rebuilt.build();
            RomHandle::Options options;
            options.followMoves = c.follow;
            options.lockWait = std::chrono::milliseconds(50);
            files.reset();
            auto handle = open(files, RomHandle::Access::ReadWrite, options);
            const FileSpan oldNames = handle->namesPlace().span;
            ChangeSet changes;
            changes.setName(2, "Gaspard");
            changes.setField(2, RecordField::Id, 5);
            if (c.shown)
                changes.expectName(2, (*handle->names().names)[2]);
            const int reader = ::open(rom.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(reader, 0);
            files.hookBefore(FileOp::Lock, 1, [&] {
                ASSERT_TRUE(moved.write(rom));
                if (!c.newPlaceHeld)
                    return;
                struct flock range { };
                range.l_type = F_RDLCK;
                range.l_whence = SEEK_SET;
                range.l_start = namesSpan().offset;
                range.l_len = 8;
                ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &range), 0);
            });
            const CommitResult result = handle->commit(changes);
            handle.reset();
            ::close(reader);
            if (c.end != End::Saved) {
                if (c.end == End::InUse) {
                    EXPECT_EQ(result.status, Status::Failed);
                    ASSERT_TRUE(result.error);
                    EXPECT_EQ(result.error->number, FileError::FileInUse);
                } else {
                    EXPECT_EQ(result.status, Status::Refused);
                    EXPECT_EQ(result.reason, Reason::NamesMoved);
                }
                EXPECT_FALSE(result.wrote());
                EXPECT_EQ(moved.firstDifference(rom), std::nullopt);
                continue;
            }
            ASSERT_EQ(result.status, Status::Saved) << result.message;
            const FileSpan names = namesSpan();
            ASSERT_NE(names.offset, oldNames.offset);
            EXPECT_EQ(namesNow()[2], "Gaspard");
            EXPECT_EQ(recordNow(2).value(RecordField::Id), 5u);
            const TradeLocation now
                = open(PosixFileSystem::instance(), RomHandle::Access::Read)->location();
            const FileSpan record2 { now.recordOffset(2),
                static_cast<std::int64_t>(now.recordSize) };
            EXPECT_EQ(moved.firstDifference(rom, { names, record2 }), std::nullopt);
        }
    }

    // Two commands planned on the same names; the first moves the archive to
    // make room, the second then sets its name in the moved copy.
    TEST_F(RomHandleTest, ANameSetAfterAnotherMovedTheArchiveKeepsBoth)
    {
        make(Form::NoSpareRoom);
        RomHandle::Options options;
        options.followMoves = true;
        // Opened before the first commit, so this handle has read the old layout and the old
        // names. It gets no expectName(), which is what allows it to follow the move later.
        auto second = open(files, RomHandle::Access::ReadWrite, options);
        ASSERT_TRUE(second->names().names);
        {
            auto first = open(PosixFileSystem::instance(), RomHandle::Access::ReadWrite, options);
            ChangeSet changes;
            changes.setName(0, "Alakazamzz");
            const CommitResult moved = first->commit(changes);
            ASSERT_EQ(moved.status, Status::Saved) << moved.message;
            ASSERT_TRUE(moved.archiveMoved);
        }
        ChangeSet changes;
        changes.setName(4, "Hilarie");
        // Must find the names through the table as it is now. Writing the names it read at the
        // start would undo "Alakazamzz", and writing to the old place would change a copy that
        // nothing points at any more.
        const CommitResult result = second->commit(changes);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        second.reset();
        TradeNames::Names expected = MessageArchiveFixture::shippedNames();
        expected[0] = "Alakazamzz";
        expected[4] = "Hilarie";
        EXPECT_EQ(namesNow(), expected);
    }

    // Two growing name sets on a trimmed ROM: the first moves the archive
    // past the old end while the second waits for its shared hold at open.
    // The second must find the archive where the first put it, in a ROM of
    // the size it has by then, and move it again.
    TEST_F(RomHandleTest, AnOpenWaitingForAGrowingCommitReadsTheSizeAndTablesItLeaves)
    {
        const CartridgeImage image = make(Form::NoSpareRoom);
        const std::int64_t lastUsed = image.lastUsed();
        const std::int64_t trimmed = (lastUsed + 0x1FF) / 0x200 * 0x200;
        ASSERT_EQ(::truncate(rom.c_str(), trimmed), 0);
        RomHandle::Options options;
        options.followMoves = true;
        CommitResult first;
        // The first lock of the open is its shared hold of the commit lock.
        files.hookBefore(FileOp::Lock, 1, [&] {
            RomHandle::Opening opened;
            auto other = RomHandle::open(
                PosixFileSystem::instance(), rom, RomHandle::Access::ReadWrite, opened, options);
            ASSERT_TRUE(other);
            ChangeSet changes;
            changes.setName(0, "Alakazamzz");
            first = other->commit(changes);
        });
        auto second = open(files, RomHandle::Access::ReadWrite, options);
        ASSERT_EQ(first.status, Status::Saved) << first.message;
        ASSERT_GT(first.grownBy, 0);
        ASSERT_TRUE(second->names().names) << second->names().problem;
        EXPECT_EQ(second->size(), trimmed + first.grownBy);
        ChangeSet changes;
        changes.setName(1, "Chatotchat");
        const CommitResult result = second->commit(changes);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        EXPECT_TRUE(result.archiveMoved);
        second.reset();
        TradeNames::Names expected = MessageArchiveFixture::shippedNames();
        expected[0] = "Alakazamzz";
        expected[1] = "Chatotchat";
        EXPECT_EQ(namesNow(), expected);
        EXPECT_EQ(RomFixture::fileSize(rom), trimmed + first.grownBy + result.grownBy);
    }

    // A handle whose reading is out of date still commits correctly, because only the requested
    // fields are laid over the record as it is once the lock is held.
    TEST_F(RomHandleTest, OnlyTheAskedFieldsAreAppliedToTheBytesUnderTheLock)
    {
        make();
        auto handle = open();
        // Read before another program sets trade 1's ID and secret ID.
        EXPECT_EQ(handle->trade(1).record.value(RecordField::Id), 25643u);
        {
            // Commits while the first handle stays open, so what that handle has read is now
            // stale.
            auto other = open(PosixFileSystem::instance());
            ChangeSet theirs;
            theirs.setField(1, RecordField::Id, 1234);
            theirs.setField(1, RecordField::SecretId, 4321);
            ASSERT_EQ(other->commit(theirs).status, Status::Saved);
        }
        ChangeSet mine;
        mine.setField(1, RecordField::HeldItem, 2);
        mine.setNature(1, 3);
        const CommitResult result = handle->commit(mine);
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        // Had the commit written back the record it read at the start, the ID would be 25643
        // again. 1234 shows that it began from the bytes on disk.
        const TradeRecord now = recordNow(1);
        EXPECT_EQ(now.value(RecordField::Id), 1234u);
        EXPECT_EQ(now.value(RecordField::SecretId), 4321u);
        EXPECT_EQ(now.value(RecordField::HeldItem), 2u);
        EXPECT_EQ(Personality::nature(now.value(RecordField::Personality)), 3);
        // The result names what changed, no more.
        std::set<RecordField> named;
        for (const auto& field : result.fields)
            named.insert(field.field);
        // The nature is not a field of its own but follows from the personality, so setNature() is
        // reported as a change of Personality. Sets are compared so that the order of the reported
        // fields doesn't matter.
        EXPECT_EQ(
            named, (std::set<RecordField> { RecordField::HeldItem, RecordField::Personality }));
    }

    // expectRecord() turns what was shown into a condition. If a field has changed since, the
    // commit reports the difference and writes nothing, until the caller drops the condition and
    // commits again.
    TEST_F(RomHandleTest, WhatTheWindowShowedMustStillBeThereOrNothingIsWritten)
    {
        const CartridgeImage image = make();
        auto handle = open();
        const RomHandle::TradeRead shown = handle->trade(2);
        {
            auto other = open(PosixFileSystem::instance());
            ChangeSet theirs;
            theirs.setField(2, RecordField::Id, 777);
            ASSERT_EQ(other->commit(theirs).status, Status::Saved);
        }
        // Includes the other program's change, so the comparison after the conflict shows that 777
        // was kept.
        const Bytes after = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
        ChangeSet mine;
        mine.setField(2, RecordField::OfferedSpecies, 25);
        // Sets the ID to the value that was shown, as if the user had left it alone. Without the
        // expectation this would quietly overwrite the 777.
        mine.setField(2, RecordField::Id, shown.record.value(RecordField::Id));
        mine.expectRecord(2, shown.record, shown.available);
        const CommitResult result = handle->commit(mine);
        ASSERT_EQ(result.status, Status::Conflict);
        // One difference, although two fields are set. The species is new in the request, but on
        // disk it is still what was shown, so it is no conflict.
        ASSERT_EQ(result.differences.size(), 1u);
        EXPECT_EQ(result.differences[0].field, RecordField::Id);
        EXPECT_EQ(result.differences[0].now, 777u);
        EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), after);
        mine.dropExpectations();
        // The same changes now go through, and the ID is 44142 again, the value set from the first
        // reading.
        ASSERT_EQ(handle->commit(mine).status, Status::Saved);
        EXPECT_EQ(recordNow(2).value(RecordField::Id), 44142u);
        (void)image;
    }

    // The window's names save after quendle-trades set the same name: asked,
    // never put back silently.
    TEST_F(RomHandleTest, ANameChangedElsewhereSinceItWasShownIsNotPutBack)
    {
        make();
        auto handle = open();
        const std::string shown = (*handle->names().names)[0];
        {
            auto other = open(PosixFileSystem::instance());
            ChangeSet theirs;
            theirs.setName(0, "Abby");
            ASSERT_EQ(other->commit(theirs).status, Status::Saved);
        }
        const Bytes after = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
        ChangeSet mine;
        mine.setName(0, "Kazzie");
        // The condition is on the old name, not the new one: "Abby" is on disk where the first
        // name was shown, so the commit stops and reports "Abby" as the current name.
        mine.expectName(0, shown);
        const CommitResult result = handle->commit(mine);
        ASSERT_EQ(result.status, Status::Conflict);
        ASSERT_EQ(result.differences.size(), 1u);
        EXPECT_EQ(result.differences[0].nowName, "Abby");
        EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), after);
    }

    TEST_F(RomHandleTest, ACommitOfSeveralRunsKeepsAJournalOnlyWhileItWrites)
    {
        const CartridgeImage image = make();
        bool journalDuringWrites = false;
        // By the second write the first run is already in the ROM, so this is a moment at which
        // the old bytes must be kept somewhere. The hook notes whether the journal was there.
        files.hookBefore(FileOp::Write, 2, [&] { journalDuringWrites = journalLeft(); });
        auto handle = open();
        const CommitResult result = handle->commit(threeRuns());
        ASSERT_EQ(result.status, Status::Saved) << result.message;
        EXPECT_EQ(result.runs, 3);
        EXPECT_TRUE(result.journalled);
        EXPECT_TRUE(journalDuringWrites);
        EXPECT_FALSE(journalLeft());
        // One write for each run. Writing and flushing the journal itself isn't counted under
        // these operations; it appears as the one created file.
        EXPECT_EQ(files.calls(FileOp::Write), 3);
        EXPECT_EQ(files.calls(FileOp::Flush), 1);
        EXPECT_EQ(files.calls(FileOp::CreateFile), 1);
        // The shared hold at open, the commit lock, then the three spans, each once.
        EXPECT_EQ(files.calls(FileOp::Lock), 5);
        handle.reset();
        EXPECT_EQ(image.firstDifference(rom, { namesSpan(), record(1), record(3) }), std::nullopt);
    }

    // Ctrl+C, a terminating signal or a closed pipe, sent to the process
    // between two writes of a commit (by itself, from a hook, so at that
    // exact point): the commit still ends, journal gone, and only then does
    // the signal end the process as it always does.
    TEST_F(RomHandleTest, ASignalBetweenTwoWritesLandsOnlyAfterTheCommit)
    {
        const CartridgeImage image = make();
        {
            FaultyFileSystem plain;
            auto handle = open(plain);
            ASSERT_EQ(handle->commit(threeRuns()).status, Status::Saved);
        }
        const Bytes after = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
        for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGPIPE }) {
            SCOPED_TRACE(strsignal(signal));
            ASSERT_TRUE(image.write(rom));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The default action, whatever the test runner set up.
                std::signal(signal, SIG_DFL);
                sigset_t none;
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                FaultyFileSystem own;
                RomHandle::Opening opened;
                auto handle = RomHandle::open(own, rom, RomHandle::Access::ReadWrite, opened);
                if (!handle)
                    ::_exit(12);
                bool sent = false;
                own.hookBefore(FileOp::Write, 2, [&] { sent = ::kill(::getpid(), signal) == 0; });
                const CommitResult result = handle->commit(threeRuns());
                // Reached only when the signal did not end the process.
                ::_exit(sent && result.status == Status::Saved ? 10 : 11);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_FALSE(journalLeft());
            EXPECT_TRUE(RomFixture::readBytes(rom, 0, RomFixture::kRomSize) == after);
        }
    }

    // A kill at any point of a commit, stood for by a file system on which
    // nothing more happens from that call on: the next open rolls back, and
    // the ROM is as before or, once the journal is gone, as after.
    TEST_F(RomHandleTest, AKillAtAnyStepLeavesTheRomAsBeforeOrAsAfter)
    {
        const CartridgeImage image = make();
        const Bytes before = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
        {
            // An undisturbed commit of the same changes gives the bytes that count as "after". The
            // block closes its handle before they are read.
            FaultyFileSystem plain;
            auto handle = open(plain);
            ASSERT_EQ(handle->commit(threeRuns()).status, Status::Saved);
        }
        const Bytes after = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
        struct Step {
            FileOp op;
            int nth;
        };
        // A kill is tried at the steps around the writes as well as at each of the three writes,
        // since the journal has to hold from the first changed byte to the last.
        const Step steps[] = { { FileOp::Reserve, 1 }, { FileOp::CreateFile, 1 },
            { FileOp::RenameFile, 1 }, { FileOp::SyncFolder, 1 }, { FileOp::Write, 1 },
            { FileOp::Write, 2 }, { FileOp::Write, 3 }, { FileOp::Flush, 1 },
            { FileOp::RemoveFile, 1 }, { FileOp::SyncFolder, 2 }, { FileOp::Size, 2 } };
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(fileOpName(step.op)) + " " + std::to_string(step.nth));
            // These names fit into their file, so the size never changes, and writing the old
            // bytes over the ROM is enough to restore it.
            ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
            files.reset();
            auto handle = open();
            files.crashBefore(step.op, step.nth);
            const CommitResult result = handle->commit(threeRuns());
            // Even when all the new bytes are in place, a commit that was cut short must not
            // report success.
            EXPECT_NE(result.status, Status::Saved);
            handle.reset();

            auto reopened = open(PosixFileSystem::instance(), RomHandle::Access::Read);
            const Bytes now = RomFixture::readBytes(rom, 0, RomFixture::kRomSize);
            // Whole contents are compared, so a mixture of old and new runs fails, wherever in the
            // ROM it is.
            EXPECT_TRUE(now == before || now == after);
            if (now == after) {
                // With the new bytes in place nothing was rolled back, so the user must not be
                // told that something was.
                EXPECT_TRUE(opening.notices.empty());
            }
            EXPECT_FALSE(journalLeft());
        }
        // Once the writes have started, the next open says what it did.
        ASSERT_TRUE(RomFixture::writeBytes(rom, 0, before));
        files.reset();
        auto handle = open();
        files.crashBefore(FileOp::Write, 2);
        handle->commit(threeRuns());
        handle.reset();
        // Checked before the next open, which settles the journal. The line below makes sure that
        // the first run really had been written, so that there is something to roll back.
        EXPECT_TRUE(journalLeft());
        EXPECT_NE(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), before);
        open(PosixFileSystem::instance(), RomHandle::Access::Read);
        ASSERT_EQ(opening.notices.size(), 1u);
        EXPECT_NE(opening.notices[0].find("rolled back"), std::string::npos);
        // The notice alone would not do: the old bytes must be back as well.
        EXPECT_EQ(RomFixture::readBytes(rom, 0, RomFixture::kRomSize), before);
        (void)image;
    }

    TEST_F(RomHandleTest, AFullDiskOrNoRoomForAJournalWritesNothing)
    {
        const CartridgeImage image = make();
        const struct {
            FileOp op;
            int error;
            Status status;
        } cases[] = {
            { FileOp::Reserve, ENOSPC, Status::Failed },
            { FileOp::CreateFile, ENOSPC, Status::Refused },
            { FileOp::CreateFile, EROFS, Status::Refused },
            { FileOp::SyncFolder, EIO, Status::Refused },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(fileOpName(c.op));
            auto handle = open();
            files.arm(c.op, 1, c.error);
            const CommitResult result = handle->commit(threeRuns());
            EXPECT_EQ(result.status, c.status);
            EXPECT_FALSE(result.wrote());
            // A failure says how it left the ROM; a refusal's detail leaves
            // that to the programs, which say it once.
            EXPECT_EQ(result.message.find("Nothing was written") != std::string::npos,
                c.status == Status::Failed)
                << result.message;
            EXPECT_EQ(files.calls(FileOp::Write), 0);
            EXPECT_FALSE(journalLeft());
            EXPECT_EQ(image.firstDifference(rom), std::nullopt);
        }
        // One run needs no journal, so it still saves where none can be made.
        auto handle = open();
        files.arm(FileOp::CreateFile, 1, EROFS);
        ChangeSet one;
        one.setField(4, RecordField::Id, 1);
        EXPECT_EQ(handle->commit(one).status, Status::Saved);
    }

    TEST_F(RomHandleTest, ALockHeldElsewhereIsWaitedForABoundedTime)
    {
        const CartridgeImage image = make();
        // A second open file in the same process stands for another program; with F_OFD locks the
        // two block each other as separate processes would.
        const int reader = ::open(rom.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        struct flock range { };
        range.l_type = F_RDLCK;
        range.l_whence = SEEK_SET;
        // Eight bytes at the start of trade 2's record. The lock needs only to overlap the span
        // the commit wants, not to cover it.
        range.l_start = record(2).offset;
        range.l_len = 8;
        ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &range), 0);
        RomHandle::Options quick;
        quick.lockWait = std::chrono::milliseconds(50);
        auto handle = open(files, RomHandle::Access::ReadWrite, quick);
        ChangeSet changes;
        changes.setField(2, RecordField::Id, 3);
        // The reader holds its lock until after this call, so the commit can't succeed. It has to
        // come back with FileInUse once the 50 ms are over, and without having written.
        const CommitResult result = handle->commit(changes);
        ::close(reader);
        EXPECT_EQ(result.status, Status::Failed);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->number, FileError::FileInUse);
        EXPECT_FALSE(result.wrote());
        EXPECT_EQ(image.firstDifference(rom), std::nullopt);
    }

    // Two programs at once, each with its own open file: every pair of
    // commits ends as one after the other would, never with one undone.
    TEST_F(RomHandleTest, ConcurrentCommitsEndInASerialOrder)
    {
        make();
        // One as a command opens to save, holding the commit lock from its
        // look-up, the other as the window saves.
        auto runner = [&](std::size_t index, const char* prefix, bool hold) {
            RomHandle::Options options;
            options.holdCommitLock = hold;
            for (int i = 0; i < 25; ++i) {
                FaultyFileSystem own;
                RomHandle::Opening opened;
                auto handle
                    = RomHandle::open(own, rom, RomHandle::Access::ReadWrite, opened, options);
                ASSERT_TRUE(handle);
                // Read first, as a command does, then commit.
                ASSERT_TRUE(handle->names().names);
                ChangeSet changes;
                changes.setName(index, prefix + std::to_string(i % 10));
                ASSERT_EQ(handle->commit(changes).status, Status::Saved);
            }
        };
        std::thread first(runner, 0, "Aa", true);
        std::thread second(runner, 5, "Bb", false);
        first.join();
        second.join();
        const TradeNames::Names names = namesNow();
        EXPECT_EQ(names[0], "Aa4");
        EXPECT_EQ(names[5], "Bb4");

        // A nature and a shininess picked at once: both hold at the end.
        const auto commitOwn = [&](const ChangeSet& changes) {
            RomHandle::Opening opened;
            auto handle = RomHandle::open(
                PosixFileSystem::instance(), rom, RomHandle::Access::ReadWrite, opened);
            ASSERT_TRUE(handle) << opened.message;
            const CommitResult result = handle->commit(changes);
            EXPECT_EQ(result.status, Status::Saved) << result.message;
        };
        std::thread nature([&] {
            ChangeSet changes;
            changes.setNature(3, 7);
            commitOwn(changes);
        });
        std::thread shiny([&] {
            ChangeSet changes;
            changes.setShiny(3, true);
            commitOwn(changes);
        });
        nature.join();
        shiny.join();
        const TradeRecord now = recordNow(3);
        const std::uint32_t personality = now.value(RecordField::Personality);
        EXPECT_EQ(Personality::nature(personality), 7);
        EXPECT_TRUE(Personality::isShiny(personality,
            static_cast<std::uint16_t>(now.value(RecordField::Id)),
            static_cast<std::uint16_t>(now.value(RecordField::SecretId))));
    }

    // A command plans from what it read under the commit lock it has held
    // since its look-up: no other program commits in between, and the lock
    // goes with its commit, whatever the commit ends with.
    TEST_F(RomHandleTest, AHandleHoldingTheCommitLockShutsOutOthersUntilItsCommitEnds)
    {
        make();
        RomHandle::Options hold;
        hold.holdCommitLock = true;
        RomHandle::Options quick;
        quick.lockWait = std::chrono::milliseconds(50);
        std::uint32_t id = 4320;
        const auto otherOpens = [&] {
            RomHandle::Opening opened;
            auto other = RomHandle::open(
                PosixFileSystem::instance(), rom, RomHandle::Access::ReadWrite, opened, quick);
            if (!other)
                return opened.error && opened.error->number == FileError::FileInUse ? 0 : -1;
            ChangeSet changes;
            changes.setField(1, RecordField::Id, ++id);
            return other->commit(changes).status == Status::Saved ? 1 : -1;
        };
        auto held = open(files, RomHandle::Access::ReadWrite, hold);
        ASSERT_TRUE(held->names().names);
        EXPECT_EQ(otherOpens(), 0);
        ChangeSet name;
        name.setName(2, "Held");
        ASSERT_EQ(held->commit(name).status, Status::Saved);
        EXPECT_EQ(otherOpens(), 1);
        EXPECT_EQ(namesNow()[2], "Held");
        EXPECT_EQ(recordNow(1).value(RecordField::Id), 4321u);

        // A refused commit lets go of the lock as well.
        held = open(files, RomHandle::Access::ReadWrite, hold);
        EXPECT_EQ(otherOpens(), 0);
        ChangeSet none;
        none.setName(99, "None");
        EXPECT_EQ(held->commit(none).status, Status::Refused);
        EXPECT_EQ(otherOpens(), 1);
    }

    TEST_F(RomHandleTest, ARomEndingInsideARecordTakesNoPartOfACommit)
    {
        // A file without a table keeps the trades at their fixed offsets; this
        // one ends inside trade 4's record.
        ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
        // 40 bytes into trade 4's record, so trades 1 to 3 are whole and the fourth is there only
        // in part.
        const std::int64_t cut = record(4).offset + 40;
        ASSERT_EQ(::truncate(rom.c_str(), cut), 0);
        const Bytes before = RomFixture::readBytes(rom, 0, cut);
        ChangeSet changes;
        changes.setField(1, RecordField::Id, 1);
        changes.setField(4, RecordField::Id, 1);
        auto handle = open();
        // A dry run must give the same refusal as the real commit, or a preview would promise
        // something that can't be saved. Trade 1 lies well inside the file, but its change is held
        // back with the other.
        for (bool dryRun : { true, false }) {
            const CommitResult result = handle->commit(changes, dryRun);
            EXPECT_EQ(result.status, Status::Refused) << dryRun;
            EXPECT_EQ(result.reason, Reason::PastEnd);
            EXPECT_NE(result.message.find("trade 4"), std::string::npos) << result.message;
        }
        EXPECT_EQ(RomFixture::readBytes(rom, 0, cut), before);
        EXPECT_EQ(RomFixture::fileSize(rom), cut);
    }

    TEST_F(RomHandleTest, ATruncationDuringACommitIsNeverCalledSaved)
    {
        make();
        for (FileOp at : { FileOp::Write, FileOp::Flush }) {
            SCOPED_TRACE(fileOpName(at));
            make();
            files.reset();
            auto handle = open();
            const std::int64_t cut = record(1).offset;
            // Another program cuts the file in the middle of the commit, once just before the
            // write and once between the write and the flush. Flushing a shortened file is no
            // error in itself, so the commit has to notice the changed size.
            files.hookBefore(at, 1, [&] { ASSERT_EQ(::truncate(rom.c_str(), cut), 0); });
            ChangeSet changes;
            changes.setName(0, "Kaz");
            const CommitResult result = handle->commit(changes);
            EXPECT_EQ(result.status, Status::Failed);
            EXPECT_EQ(result.reason, Reason::SizeChanged);
        }
    }

    // Tables whose numbers can't be true: refused whole, with nothing written,
    // never taken for a file without a table.
    TEST_F(RomHandleTest, HostileTablesAreRefusedAndNothingIsWritten)
    {
        struct Case {
            const char* what;
            std::function<void(CartridgeImage&)> change;
            bool tradesRefused;
            bool namesRefused;
        };
        const auto putFat = [](CartridgeImage& image, const std::string& path, FileSpan span) {
            Bytes entry(8);
            LittleEndian::put32(entry.data(), static_cast<std::uint32_t>(span.offset));
            LittleEndian::put32(entry.data() + 4, static_cast<std::uint32_t>(span.end()));
            image.put(image.allocationTable.offset + 8 * image.files.at(path).id, entry);
        };
        const std::string trades(TradeTable::kTradeFilePath);
        const std::string messages(TradeTable::kMessageArchivePath);
        const std::vector<Case> cases {
            { "FNT outside the file",
                [](CartridgeImage& image) {
                    Bytes size(4);
                    LittleEndian::put32(size.data(), 0x7FFFFFF0);
                    image.put(CartridgeHeader::kNameTableSizeField, size);
                },
                true, true },
            { "trade records inside the header",
                [&](CartridgeImage& image) {
                    image.put(0xB4, image.bytes(TradeRomLayouts::kShippedArchiveOffset, 0x140));
                    putFat(image, trades, { 0xB4, 0x140 });
                },
                true, false },
            { "message archive over the trade archive",
                [&](CartridgeImage& image) {
                    putFat(image, messages, image.files.at(trades).span);
                },
                false, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CartridgeImage image = make();
            c.change(image);
            ASSERT_TRUE(image.write(rom));
            auto handle = open();
            EXPECT_EQ(handle->location().found(), !c.tradesRefused) << handle->location().reason;
            EXPECT_NE(handle->location().kind, TradeLocation::Kind::FixedOffsets);
            EXPECT_EQ(handle->namesPlace().kind == SpanLookup::Kind::Found, !c.namesRefused);
            ChangeSet changes;
            changes.setField(3, RecordField::Id, 1);
            changes.setName(2, "Gasp");
            const CommitResult result = handle->commit(changes);
            EXPECT_EQ(result.status, Status::Refused);
            EXPECT_FALSE(result.wrote());
            handle.reset();
            EXPECT_EQ(image.firstDifference(rom), std::nullopt);
        }

        // An archive of five trades is no trade file of these games.
        std::vector<Bytes> records;
        for (int trade = 1; trade <= 5; ++trade)
            records.push_back(RomFixture::record(trade == 5 ? 1 : trade, {}));
        CartridgeBuilder builder("ADAE", 0x10000);
        builder.addFile(trades, NarcBuilder::build(records), 0x8000);
        ASSERT_TRUE(builder.build().write(rom));
        auto five = open();
        EXPECT_EQ(five->location().kind, TradeLocation::Kind::Damaged);
        EXPECT_NE(five->location().reason.find("5 trades"), std::string::npos)
            << five->location().reason;
    }

} // namespace
} // namespace quendle
