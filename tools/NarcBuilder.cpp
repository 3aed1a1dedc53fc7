// ours
#include "NarcBuilder.h"
#include "LittleEndian.h"

// std
#include <string_view>

namespace quendle {

namespace {

    // Packs members into a NARC archive. build lays out the member data first, because the total
    // size in the header and the table of starts and ends both depend on it, then appends the
    // header and the BTAF, BTNF and GMIF sections. The helpers only ever append, so the order of
    // calls is the order of bytes in the archive.
    void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        out.resize(out.size() + 2);
        LittleEndian::put16(out.data() + out.size() - 2, static_cast<std::uint16_t>(value));
    }

    void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        out.resize(out.size() + 4);
        LittleEndian::put32(out.data() + out.size() - 4, value);
    }

    void putMagic(std::vector<std::uint8_t>& out, std::string_view magic)
    {
        // Byte by byte: g++ 12's -O2 misreads a range insert into an empty
        // vector as an overflow.
        for (const char c : magic)
            out.push_back(static_cast<std::uint8_t>(c));
    }

} // namespace

std::vector<std::uint8_t> NarcBuilder::build(
    const std::vector<std::vector<std::uint8_t>>& members, NarcArchive::HeaderForm form)
{
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> starts;
    for (const auto& member : members) {
        // Padding goes in before the start is noted, so each member begins on a multiple of 4:
        // members of 5 and 3 bytes start at 0 and 8.
        while (data.size() % 4 != 0)
            data.push_back(0xFF);
        starts.push_back(static_cast<std::uint32_t>(data.size()));
        data.insert(data.end(), member.begin(), member.end());
    }
    while (data.size() % 4 != 0)
        data.push_back(0xFF);

    const auto count = static_cast<std::uint32_t>(members.size());
    std::vector<std::uint8_t> out;
    putMagic(out, "NARC");
    const bool swapped = form == NarcArchive::HeaderForm::Swapped;
    put16(out, swapped ? 0xFEFF : 0xFFFE);
    put16(out, swapped ? 0x0001 : 0x0100);
    // The total counts everything before the data through dataOffset, which has to agree with the
    // bytes put out below.
    put32(out, static_cast<std::uint32_t>(dataOffset(members.size()) + data.size()));
    put16(out, NarcArchive::kHeaderSize);
    put16(out, 3); // sections

    putMagic(out, "BTAF");
    put32(out, NarcArchive::kMemberTableHeaderSize + NarcArchive::kMemberEntrySize * count);
    put16(out, count);
    put16(out, 0);
    for (std::size_t i = 0; i < members.size(); ++i) {
        put32(out, starts[i]);
        // The end leaves out the padding, so a 5-byte member at 0 ends at 5 though the next starts
        // at 8, and readers get its exact length back.
        put32(out, starts[i] + static_cast<std::uint32_t>(members[i].size()));
    }

    // A name table with only its root: the members have no names.
    putMagic(out, "BTNF");
    put32(out, kNameSectionSize);
    put32(out, 4);
    put16(out, 0);
    put16(out, 1);

    putMagic(out, "GMIF");
    put32(out, static_cast<std::uint32_t>(NarcArchive::kSectionHeaderSize + data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace quendle
