// ours
#include "NarcArchive.h"
#include "CartridgeBuilder.h"
#include "FailingRomFile.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "NarcBuilder.h"

// std
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = SpanLookup::Kind;
    using Bytes = std::vector<std::uint8_t>;

    // The archive sits inside a larger file, so a reader that takes its
    // offsets from the file's start instead of the archive's shows.
    constexpr std::int64_t kAt = 0x100;
    // Bytes that follow the archive in its file. A reader that runs past the archive's end gets
    // these instead of hitting the end of the file, so the mistake shows as wrong contents.
    constexpr std::int64_t kTail = 0x80;

    // The sizes cover a member that fills its alignment exactly, one that needs a byte of padding,
    // an empty one, and a last one of odd length. Later tests depend on the layout that follows
    // from them, so a change here shifts their numbers.
    const std::vector<Bytes> kMembers { CartridgeBuilder::pattern(80, 1),
        CartridgeBuilder::pattern(3, 2), {}, CartridgeBuilder::pattern(81, 3) };

    // Puts kAt bytes of pattern before the archive and kTail bytes after it, so offset n in the
    // archive is offset kAt + n in the file.
    Bytes inFile(const Bytes& archive)
    {
        Bytes file = CartridgeBuilder::pattern(static_cast<std::size_t>(kAt), 9);
        file.insert(file.end(), archive.begin(), archive.end());
        const Bytes tail = CartridgeBuilder::pattern(kTail, 8);
        file.insert(file.end(), tail.begin(), tail.end());
        return file;
    }

    TEST(NarcArchiveTest, GivesEachMembersSpanInsideTheFile)
    {
        const Bytes archive = NarcBuilder::build(kMembers);
        MemoryRomFile file(inFile(archive));
        NarcArchive narc(file, { kAt, static_cast<std::int64_t>(archive.size()) });
        const SpanLookup opened = narc.open();
        ASSERT_EQ(opened.kind, Kind::Found) << opened.reason;
        // The span that open() gives starts at the members' data, behind the headers and the four
        // table entries, and not at the archive's first byte.
        const auto data = static_cast<std::int64_t>(NarcBuilder::dataOffset(4));
        EXPECT_EQ(opened.span.offset, kAt + data);
        ASSERT_EQ(narc.memberCount(), 4);
        // Members start on multiples of four. Member 1 takes bytes 80 to 82, so the next starts at
        // 84, and since member 2 is empty, member 3 starts there as well.
        const std::int64_t starts[] = { 0, 80, 84, 84 };
        for (int k = 0; k < 4; ++k) {
            const SpanLookup member = narc.member(k);
            ASSERT_EQ(member.kind, Kind::Found) << k;
            EXPECT_EQ(member.span.offset, kAt + data + starts[k]) << k;
            const auto& bytes = kMembers[static_cast<std::size_t>(k)];
            // The size is the member's own length, without the padding that follows it.
            ASSERT_EQ(member.span.size, static_cast<std::int64_t>(bytes.size())) << k;
            const Bytes got(file.bytes().begin() + member.span.offset,
                file.bytes().begin() + member.span.end());
            EXPECT_EQ(got, bytes) << k;
        }
        // An index outside 0 to 3 is an absent member, not a damaged archive, so callers can tell
        // the two apart.
        EXPECT_EQ(narc.member(4).kind, Kind::NotFound);
        EXPECT_EQ(narc.member(-1).kind, Kind::NotFound);
    }

    // The games write FE FF 00 01 after the magic, some repacking tools FF FE
    // 01 00; both open to the same members, and the form is told.
    TEST(NarcArchiveTest, BothHeaderFormsGiveTheSameMembers)
    {
        using Form = NarcArchive::HeaderForm;
        const struct {
            Form form;
            std::uint8_t bytes[4];
        } forms[] = { { Form::Games, { 0xFE, 0xFF, 0x00, 0x01 } },
            { Form::Swapped, { 0xFF, 0xFE, 0x01, 0x00 } } };
        for (const auto& f : forms) {
            const Bytes archive = NarcBuilder::build(kMembers, f.form);
            // Checks the builder first: if it wrote the same mark for both forms, the rest of the
            // loop would test one form twice.
            ASSERT_TRUE(std::equal(f.bytes, f.bytes + 4, archive.begin() + 4));
            MemoryRomFile file(inFile(archive));
            NarcArchive narc(file, { kAt, static_cast<std::int64_t>(archive.size()) });
            const SpanLookup opened = narc.open();
            ASSERT_EQ(opened.kind, Kind::Found) << opened.reason;
            EXPECT_EQ(narc.headerForm(), f.form);
            ASSERT_EQ(narc.memberCount(), 4);
            for (int k = 0; k < 4; ++k) {
                const SpanLookup member = narc.member(k);
                ASSERT_EQ(member.kind, Kind::Found) << k;
                const Bytes got(file.bytes().begin() + member.span.offset,
                    file.bytes().begin() + member.span.end());
                EXPECT_EQ(got, kMembers[static_cast<std::size_t>(k)]) << k;
            }
        }
    }

    TEST(NarcArchiveTest, OpeningReadsOnlyTheHeaders)
    {
        const Bytes archive = NarcBuilder::build({ Bytes(5000, 7) });
        MemoryRomFile file(inFile(archive));
        NarcArchive narc(file, { kAt, static_cast<std::int64_t>(archive.size()) });
        ASSERT_EQ(narc.open().kind, Kind::Found);
        ASSERT_EQ(narc.member(0).kind, Kind::Found);
        // The bounds cover open() and the lookup of a member together. The member alone has 5000
        // bytes, so reading any large part of its data would break the limit of 64. They are upper
        // limits, so a reader that needs less still passes.
        EXPECT_LE(file.reads(), 6);
        EXPECT_LE(file.bytesRead(), 64u);
    }

    // Offsets in an archive of kMembers: BTAF at 16, its count at 24 and its
    // entries from 28; BTNF at 60, GMIF at 76.
    TEST(NarcArchiveTest, EveryLyingNumberGivesDamaged)
    {
        const Bytes good = NarcBuilder::build(kMembers);
        const auto size = static_cast<std::uint32_t>(good.size());
        // A case damages the archive through change, or hands over a shorter span, or both. Member
        // says where the damage has to show: at open(), or not until that member is asked for.
        struct Case {
            const char* what;
            std::function<void(Bytes&)> change;
            std::int64_t span = 0; // 0: the archive's own size
            int member = -1; // -1: open() fails
        };
        // The values sit just beyond what the layout allows. BTAF is 12 bytes and 8 for each
        // entry, 44 here, so a count of 6 would need 60. Member k has its start at 28 + 8k and its
        // end 4 later. The span of 0x40 stops 4 bytes into BTNF, which begins at 60.
        const std::vector<Case> cases {
            { "not NARC", [](Bytes& b) { b[0] = 'M'; } },
            { "byte order mark neither way round",
                [](Bytes& b) { LittleEndian::put16(b.data() + 4, 0xFFFF); } },
            { "header size", [](Bytes& b) { LittleEndian::put16(b.data() + 12, 0x20); } },
            { "section count", [](Bytes& b) { LittleEndian::put16(b.data() + 14, 2); } },
            { "larger than its file",
                [&](Bytes& b) { LittleEndian::put32(b.data() + 8, size + 1); } },
            { "smaller than its header", [](Bytes& b) { LittleEndian::put32(b.data() + 8, 15); } },
            { "span shorter than a header", [](Bytes&) {}, 15 },
            { "span cut inside the sections", [](Bytes&) {}, 0x40 },
            { "no BTAF", [](Bytes& b) { b[16] = 'X'; } },
            { "BTAF past the archive",
                [&](Bytes& b) { LittleEndian::put32(b.data() + 20, size); } },
            { "BTAF too short for its count",
                [](Bytes& b) { LittleEndian::put16(b.data() + 24, 6); } },
            { "BTAF header cut", [](Bytes& b) { LittleEndian::put32(b.data() + 20, 8); } },
            { "no BTNF", [](Bytes& b) { b[60] = 'X'; } },
            { "BTNF past the archive",
                [&](Bytes& b) { LittleEndian::put32(b.data() + 64, size); } },
            { "BTNF shorter than its header",
                [](Bytes& b) { LittleEndian::put32(b.data() + 64, 4); } },
            { "no GMIF", [](Bytes& b) { b[76] = 'X'; } },
            { "GMIF past the archive",
                [&](Bytes& b) { LittleEndian::put32(b.data() + 80, size); } },
            { "member ends before it starts",
                [](Bytes& b) { LittleEndian::put32(b.data() + 28 + 8 * 3 + 4, 0); }, 0, 3 },
            { "member past GMIF", [&](Bytes& b) { LittleEndian::put32(b.data() + 28 + 4, size); },
                0, 0 },
            { "member start past GMIF",
                [&](Bytes& b) { LittleEndian::put32(b.data() + 28 + 8, size); }, 0, 1 },
        };
        for (const Case& c : cases) {
            // Each case changes its own copy, so the damage of one does not carry over into the
            // next.
            Bytes archive = good;
            c.change(archive);
            MemoryRomFile file(inFile(archive));
            NarcArchive narc(file, { kAt, c.span ? c.span : static_cast<std::int64_t>(size) });
            const SpanLookup opened = narc.open();
            if (c.member < 0) {
                EXPECT_EQ(opened.kind, Kind::Damaged) << c.what;
                EXPECT_FALSE(opened.reason.empty()) << c.what;
                // After a failed open() the count is 0, so a loop over the members does nothing.
                EXPECT_EQ(narc.memberCount(), 0) << c.what;
                continue;
            }
            // open() does not judge the table's entries. A bad start or end has to come up when
            // its member is looked up, and the archive still opens.
            ASSERT_EQ(opened.kind, Kind::Found) << c.what;
            EXPECT_EQ(narc.member(c.member).kind, Kind::Damaged) << c.what;
        }
    }

    // A member is read through its own entry alone, but written only when
    // no other shares a byte with it: a write into one would change both.
    TEST(NarcArchiveTest, MembersThatShareBytesAreReadButNotWritable)
    {
        const Bytes good = NarcBuilder::build(kMembers);
        // Rewrites one entry of the table. Start and end count from the beginning of the members'
        // data, and the end is the first byte after the member.
        const auto entry = [](Bytes& b, int member, std::uint32_t start, std::uint32_t end) {
            LittleEndian::put32(b.data() + 28 + 8 * member, start);
            LittleEndian::put32(b.data() + 28 + 8 * member + 4, end);
        };
        struct Case {
            const char* what;
            std::function<void(Bytes&)> change;
            const char* problem; // nullptr: writable
        };
        // As built, the members take 0 to 80, 80 to 83, 84 to 84 and 84 to 165, ends not included.
        // Ending member 0 at 82 therefore shares bytes 80 and 81 with member 1, while ending
        // member 1 at 84 only touches member 3. An empty member shares no byte wherever it lies
        // inside the data, but one at 0x1000 is refused for its place.
        const std::vector<Case> cases {
            { "as built", [](Bytes&) {}, nullptr },
            { "ends inside the next", [&](Bytes& b) { entry(b, 0, 0, 82); }, "members 0 and 1" },
            { "the same span twice", [&](Bytes& b) { entry(b, 3, 0, 80); }, "members 0 and 3" },
            { "one inside another, listed first", [&](Bytes& b) { entry(b, 1, 10, 13); },
                "members 0 and 1" },
            { "an empty member inside another", [&](Bytes& b) { entry(b, 2, 40, 40); }, nullptr },
            { "apart, out of order",
                [&](Bytes& b) {
                    // Members 0 and 3 trade places, so the table's order is no longer the order of
                    // the data. A check that compares only neighbours in the table, or takes
                    // falling offsets for overlap, fails here.
                    entry(b, 0, 84, 164);
                    entry(b, 3, 0, 80);
                },
                nullptr },
            { "end to end", [&](Bytes& b) { entry(b, 1, 80, 84); }, nullptr },
            { "outside the data", [&](Bytes& b) { entry(b, 2, 0x1000, 0x1000); },
                "member 2 of the archive lies outside" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Bytes archive = good;
            c.change(archive);
            MemoryRomFile file(inFile(archive));
            NarcArchive narc(file, { kAt, static_cast<std::int64_t>(archive.size()) });
            // Opening succeeds in all cases, shared bytes or not. Whoever means to write has to
            // ask writable() as well.
            ASSERT_EQ(narc.open().kind, Kind::Found);
            const SpanLookup writable = narc.writable();
            if (!c.problem) {
                EXPECT_EQ(writable.kind, Kind::Found) << writable.reason;
                continue;
            }
            EXPECT_EQ(writable.kind, Kind::Damaged);
            // The reason names the members by their table index, the lower one first.
            EXPECT_NE(writable.reason.find(c.problem), std::string::npos) << writable.reason;
            // A refusal to write leaves reading alone: member 0 can still be looked up afterwards.
            EXPECT_EQ(narc.member(0).kind, Kind::Found);
        }
    }

    TEST(NarcArchiveTest, AFailedReadIsHandedOn)
    {
        const Bytes archive = NarcBuilder::build(kMembers);
        const FileSpan span { kAt, static_cast<std::int64_t>(archive.size()) };
        // Counts the reads of a run without failures, so that the loop below can fail them one by
        // one, however many the reader needs.
        int reads = 0;
        {
            MemoryRomFile file(inFile(archive));
            NarcArchive narc(file, span);
            ASSERT_EQ(narc.open().kind, Kind::Found);
            ASSERT_EQ(narc.member(3).kind, Kind::Found);
            reads = file.reads();
        }
        // Reads are counted from 1. File and archive are made anew for each round, so the count
        // starts over and exactly the chosen read is hit.
        for (int failing = 1; failing <= reads; ++failing) {
            FailingRomFile file(inFile(archive), failing);
            NarcArchive narc(file, span);
            SpanLookup result = narc.open();
            // If open() came through, the failing read belongs to the member's lookup. With reads
            // taken from the same two calls, one of them has to meet it.
            if (result.kind == Kind::Found)
                result = narc.member(3);
            // A failed read must not be reported as Damaged: the archive may be sound although the
            // device is not. The error is looked at after this check, since a result of another
            // kind need not carry one.
            ASSERT_EQ(result.kind, Kind::ReadFailed) << "read " << failing;
            EXPECT_EQ(result.error->number, FileError::DeviceIoError);
        }
    }

    // Laying out anew, as a commit does when a member grows: the archive
    // sits at kAt inside a larger file, as in a ROM.
    SpanLookup laidOut(const Bytes& archive, const std::map<int, Bytes>& replaced, Bytes& out)
    {
        MemoryRomFile file(inFile(archive));
        NarcArchive narc(file, { kAt, static_cast<std::int64_t>(archive.size()) });
        // A failed open() is handed back as it is, and out is then left as the caller passed it.
        if (SpanLookup opened = narc.open(); opened.kind != Kind::Found)
            return opened;
        return narc.laidOut(replaced, out);
    }

    // Here the archive is the whole file and starts at 0, so a member's span can index the
    // archive's bytes directly.
    Bytes memberOf(const Bytes& archive, int index)
    {
        MemoryRomFile file(archive);
        NarcArchive narc(file, { 0, static_cast<std::int64_t>(archive.size()) });
        EXPECT_EQ(narc.open().kind, Kind::Found);
        const SpanLookup member = narc.member(index);
        EXPECT_EQ(member.kind, Kind::Found);
        return Bytes(archive.begin() + member.span.offset, archive.begin() + member.span.end());
    }

    TEST(NarcArchiveTest, AGrownMemberMovesTheOnesAfterItAndKeepsEveryOtherByte)
    {
        for (auto form : { NarcArchive::HeaderForm::Games, NarcArchive::HeaderForm::Swapped }) {
            // With alignment the members take 12, 8 and 16 bytes. When member 1 grows from 6 to 40
            // bytes it stays at 12, and member 2 moves from 20 to 52.
            const std::vector<Bytes> members { Bytes(10, 1), Bytes(6, 2), Bytes(13, 3) };
            const Bytes archive = NarcBuilder::build(members, form);
            const Bytes grown(40, 9);
            Bytes rewritten;
            const SpanLookup laid = laidOut(archive, { { 1, grown } }, rewritten);
            ASSERT_EQ(laid.kind, Kind::Found) << laid.reason;
            EXPECT_EQ(memberOf(rewritten, 0), members[0]);
            EXPECT_EQ(memberOf(rewritten, 1), grown);
            EXPECT_EQ(memberOf(rewritten, 2), members[2]);
            // The header as it was found, but for the size.
            EXPECT_EQ(Bytes(rewritten.begin(), rewritten.begin() + 8),
                Bytes(archive.begin(), archive.begin() + 8));
            // Six bytes took eight with their alignment; forty take forty.
            EXPECT_EQ(rewritten.size(), archive.size() + 32);
            // The result is opened again as an archive of its own, which shows that its sizes and
            // table agree with the moved data.
            MemoryRomFile file(rewritten);
            NarcArchive narc(file, { 0, static_cast<std::int64_t>(rewritten.size()) });
            ASSERT_EQ(narc.open().kind, Kind::Found);
            EXPECT_EQ(narc.headerForm(), form);
            // Nothing replaced: the same bytes.
            Bytes same;
            ASSERT_EQ(laidOut(archive, {}, same).kind, Kind::Found);
            EXPECT_EQ(same, archive);
        }
    }

    TEST(NarcArchiveTest, LayingOutADamagedArchiveOrAMemberOutsideItIsRefused)
    {
        const Bytes archive = NarcBuilder::build({ Bytes(4, 1) });
        Bytes out;
        // The archive has the single member 0, so 1 and -1 lie just outside on either side. A
        // replacement cannot add a member.
        SpanLookup laid = laidOut(archive, { { 1, Bytes(2) } }, out);
        EXPECT_EQ(laid.kind, Kind::Damaged);
        EXPECT_NE(laid.reason.find("no member 1"), std::string::npos) << laid.reason;
        EXPECT_EQ(laidOut(archive, { { -1, Bytes(2) } }, out).kind, Kind::Damaged);
        // Twenty bytes keep the header and only the first four of BTAF, so it is open() that
        // refuses, before anything is laid out.
        const Bytes cut(archive.begin(), archive.begin() + 20);
        EXPECT_EQ(laidOut(cut, {}, out).kind, Kind::Damaged);
        Bytes lying = archive;
        lying[16 + 12 + 4] = 0x7F; // member 0 ends far past the data
        laid = laidOut(lying, {}, out);
        EXPECT_EQ(laid.kind, Kind::Damaged);
        EXPECT_NE(laid.reason.find("lies outside"), std::string::npos) << laid.reason;
        // The same out went through all the refusals above, so this shows that none of them left a
        // partial archive in it.
        EXPECT_TRUE(out.empty());
        // Laying out needs an archive that was opened and found sound.
        MemoryRomFile file(inFile(archive));
        NarcArchive unopened(file, { kAt, static_cast<std::int64_t>(archive.size()) });
        EXPECT_EQ(unopened.laidOut({}, out).kind, Kind::Damaged);
    }

    // Members that share bytes are a damaged table, whichever one is replaced.
    TEST(NarcArchiveTest, MembersThatOverlapAreNotLaidOut)
    {
        Bytes archive = NarcBuilder::build({ Bytes(8, 1), Bytes(8, 2), Bytes(8, 3) });
        // The members lie at 0 to 8, 8 to 16 and 16 to 24. Moving the end of member 1 to 20 makes
        // it share bytes 16 to 19 with member 2.
        LittleEndian::put32(archive.data() + 16 + 12 + 8 * 1 + 4, 20); // member 1 runs into 2
        // Replacing member 1 or 2 would give it bytes of its own and could seem to settle the
        // overlap. The table is judged as it was found, so the answer is the same for all three.
        for (int replaced : { 0, 1, 2 }) {
            Bytes out;
            const SpanLookup laid = laidOut(archive, { { replaced, Bytes(40, 9) } }, out);
            EXPECT_EQ(laid.kind, Kind::Damaged) << replaced;
            EXPECT_NE(laid.reason.find("members 1 and 2 of the archive overlap"), std::string::npos)
                << laid.reason;
        }
    }

    // An archive is megabytes: laying it out reads it once, whole, and a
    // failure of that read is handed on.
    TEST(NarcArchiveTest, LayingOutReadsTheArchiveOnce)
    {
        const Bytes archive = NarcBuilder::build(kMembers);
        const FileSpan span { kAt, static_cast<std::int64_t>(archive.size()) };
        MemoryRomFile file(inFile(archive));
        NarcArchive narc(file, span);
        ASSERT_EQ(narc.open().kind, Kind::Found);
        // What open() has read so far is set aside, so that the figures below count laidOut()
        // alone.
        const int opening = file.reads();
        const std::uint64_t opened = file.bytesRead();
        Bytes out;
        ASSERT_EQ(narc.laidOut({ { 1, Bytes(7, 4) } }, out).kind, Kind::Found);
        EXPECT_EQ(file.reads(), opening + 1);
        // Exactly the archive's length: neither the bytes around it in the file nor any part of it
        // a second time.
        EXPECT_EQ(file.bytesRead() - opened, archive.size());

        // The first reads, as many as open() needs, succeed, and the next is the single read of
        // laidOut(). If open() came to need more reads, the number taken above would follow it.
        FailingRomFile failing(inFile(archive), opening + 1);
        NarcArchive again(failing, span);
        ASSERT_EQ(again.open().kind, Kind::Found);
        const SpanLookup laid = again.laidOut({ { 1, Bytes(7, 4) } }, out);
        ASSERT_EQ(laid.kind, Kind::ReadFailed);
        EXPECT_EQ(laid.error->number, FileError::DeviceIoError);
    }

} // namespace
} // namespace quendle
