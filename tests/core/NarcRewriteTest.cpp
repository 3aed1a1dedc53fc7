// ours
#include "NarcRewrite.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "NarcArchive.h"
#include "NarcBuilder.h"

// std
#include <gtest/gtest.h>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The archive is opened as a file of its own with its span starting at 0, so the member
    // offsets the reader returns index straight into the byte vector, and the bytes are copied out
    // before the file goes away.
    Bytes memberOf(const Bytes& archive, int index)
    {
        MemoryRomFile file(archive);
        NarcArchive narc(file, { 0, static_cast<std::int64_t>(archive.size()) });
        EXPECT_EQ(narc.open().kind, SpanLookup::Kind::Found);
        const SpanLookup member = narc.member(index);
        EXPECT_EQ(member.kind, SpanLookup::Kind::Found);
        return Bytes(archive.begin() + member.span.offset, archive.begin() + member.span.end());
    }

    TEST(NarcRewriteTest, AGrownMemberMovesTheOnesAfterItAndKeepsEveryOtherByte)
    {
        for (auto form : { NarcArchive::HeaderForm::Games, NarcArchive::HeaderForm::Swapped }) {
            // The middle member is the one to grow, so there is a neighbour that must stay where
            // it is and one that has to shift.
            const std::vector<Bytes> members { Bytes(10, 1), Bytes(6, 2), Bytes(13, 3) };
            const Bytes archive = NarcBuilder::build(members, form);
            const Bytes grown(40, 9);
            std::string problem;
            const auto rewritten = NarcRewrite::replaceMembers(archive, { { 1, grown } }, problem);
            ASSERT_TRUE(rewritten) << problem;
            EXPECT_EQ(memberOf(*rewritten, 0), members[0]);
            EXPECT_EQ(memberOf(*rewritten, 1), grown);
            EXPECT_EQ(memberOf(*rewritten, 2), members[2]);
            // The header as it was found, but for the size.
            EXPECT_EQ(Bytes(rewritten->begin(), rewritten->begin() + 8),
                Bytes(archive.begin(), archive.begin() + 8));
            // Six bytes took eight with their alignment; forty take forty.
            EXPECT_EQ(rewritten->size(), archive.size() + 32);
            // Reading the result afresh shows that the form survives as a reader sees it, and not
            // just as equal bytes at the front.
            MemoryRomFile file(*rewritten);
            NarcArchive narc(file, { 0, static_cast<std::int64_t>(rewritten->size()) });
            ASSERT_EQ(narc.open().kind, SpanLookup::Kind::Found);
            EXPECT_EQ(narc.headerForm(), form);
            // Nothing replaced: the same bytes.
            EXPECT_EQ(*NarcRewrite::replaceMembers(archive, {}, problem), archive);
        }
    }

    TEST(NarcRewriteTest, ADamagedArchiveOrAMemberOutsideItIsRefused)
    {
        const Bytes archive = NarcBuilder::build({ Bytes(4, 1) });
        std::string problem;
        // The archive holds one member, number 0, so 1 is the first number past its end. The
        // problem text must name it.
        EXPECT_FALSE(NarcRewrite::replaceMembers(archive, { { 1, Bytes(2) } }, problem));
        EXPECT_NE(problem.find("no member 1"), std::string::npos);
        // Twenty bytes end inside the member table's head, which runs from 16 to 28. With nothing
        // to replace it is still refused: the archive is checked before it is handed back.
        Bytes cut(archive.begin(), archive.begin() + 20);
        EXPECT_FALSE(NarcRewrite::replaceMembers(cut, {}, problem));
        Bytes lying = archive;
        // Entry 0 follows 16 bytes of header and 12 of table head. Its first four bytes are the
        // start, so byte 32 is the low byte of the end: 4 becomes 127.
        lying[16 + 12 + 4] = 0x7F; // member 0 ends far past the data
        EXPECT_FALSE(NarcRewrite::replaceMembers(lying, {}, problem));
    }

    // Members that share bytes are a damaged table, whichever one is replaced.
    TEST(NarcRewriteTest, MembersThatOverlapAreRefused)
    {
        Bytes archive = NarcBuilder::build({ Bytes(8, 1), Bytes(8, 2), Bytes(8, 3) });
        // Byte 40 begins the end of entry 1. It goes from 16 to 20 while member 2 still starts at
        // 16, so four bytes belong to both.
        LittleEndian::put32(archive.data() + 16 + 12 + 8 * 1 + 4, 20); // member 1 runs into 2
        for (int replaced : { 0, 1, 2 }) {
            std::string problem;
            EXPECT_FALSE(
                NarcRewrite::replaceMembers(archive, { { replaced, Bytes(40, 9) } }, problem))
                << replaced;
            // The message names the pair that overlaps, not the member being replaced: with 0
            // replaced, which shares no bytes, it still speaks of 1 and 2.
            EXPECT_NE(problem.find("members 1 and 2 of the archive overlap"), std::string::npos)
                << problem;
        }
    }

} // namespace
} // namespace quendle
