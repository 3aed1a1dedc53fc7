// ours
#include "NarcArchive.h"
#include "ByteReader.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace quendle {

namespace {

    // The games write FE FF 00 01 after the magic; some repacking tools write
    // both numbers the other way round, FF FE 01 00, and leave everything after
    // them little-endian. Either way the archive reads the same.
    constexpr std::uint16_t kByteOrderMark = 0xFFFE;
    constexpr std::uint16_t kSwappedByteOrderMark = 0xFEFF;
    constexpr std::uint16_t kSectionCount = 3;
    constexpr std::uint8_t kPadding = 0xFF;

    // Rounds up to a multiple of 4 by integer division: 5 gives 8, while 0 and 8 stay as they are.
    std::size_t aligned(std::size_t size) { return (size + 3) / 4 * 4; }

    std::string unread() { return "the archive was not read"; }

} // namespace

NarcArchive::NarcArchive(RomFile& file, FileSpan archive)
    : file_(file)
    , archive_(archive)
{
}

// Checks the section expected at the absolute offset `at`; `limit` is one past the archive's last
// byte. `section` is assigned only on success and then covers the section with its 8-byte header,
// so its end is where the next one must start.
SpanLookup NarcArchive::readSection(std::int64_t at, const char* magic, std::int64_t limit,
    std::int64_t minimumSize, FileSpan& section)
{
    const std::string name(magic, 4);
    // Tested before the read, and by subtraction from `limit`. Each call in open() passes a
    // minimum of at least 8, so the header read below stays inside the archive.
    if (at > limit || limit - at < minimumSize)
        return SpanLookup::damaged("the archive ends before its " + name + " section");
    std::array<std::uint8_t, kSectionHeaderSize> head {};
    if (auto failure = file_.read(at, head.data(), head.size()))
        return SpanLookup::readFailed(*failure);
    if (std::memcmp(head.data(), magic, 4) != 0)
        return SpanLookup::damaged("the archive has no " + name + " section where it belongs");
    const std::int64_t size = *ByteReader(head.data(), head.size()).u32(4);
    // The stored size counts the section header too. The lower bound lets open() read the member
    // count and take 8 off the GMIF size without going below zero; the upper one keeps the next
    // section's start within `limit`.
    if (size < minimumSize || size > limit - at)
        return SpanLookup::damaged("the archive's " + name + " section does not fit in it");
    section = { at, size };
    return SpanLookup::found(section);
}

SpanLookup NarcArchive::open()
{
    // Reset first, so that a failed second open() leaves the archive closed instead of answering
    // from the earlier spans. The new spans are stored only after all three sections have passed.
    open_ = false;
    count_ = 0;
    headerForm_ = HeaderForm::Games;
    if (archive_.offset < 0 || archive_.size < kHeaderSize)
        return SpanLookup::damaged("the archive is shorter than its header");
    std::array<std::uint8_t, kHeaderSize> bytes {};
    if (auto failure = file_.read(archive_.offset, bytes.data(), bytes.size()))
        return SpanLookup::readFailed(*failure);
    const ByteReader header(bytes.data(), bytes.size());
    const std::uint16_t mark = *header.u16(4);
    if (std::memcmp(bytes.data(), "NARC", 4) != 0
        || (mark != kByteOrderMark && mark != kSwappedByteOrderMark))
        return SpanLookup::damaged("the file is not a NARC archive");
    const std::int64_t claimedSize = *header.u32(8);
    if (*header.u16(12) != kHeaderSize || *header.u16(14) != kSectionCount)
        return SpanLookup::damaged("the archive's header is not the one of a NARC archive");
    if (claimedSize < kHeaderSize || claimedSize > archive_.size)
        return SpanLookup::damaged("the archive claims to be larger than its file");
    const std::int64_t limit = archive_.offset + claimedSize;

    FileSpan members;
    SpanLookup step = readSection(
        archive_.offset + kHeaderSize, "BTAF", limit, kMemberTableHeaderSize, members);
    if (step.kind != SpanLookup::Kind::Found)
        return step;
    std::array<std::uint8_t, 4> countBytes {};
    if (auto failure = file_.read(members.offset + kSectionHeaderSize, countBytes.data(), 4))
        return SpanLookup::readFailed(*failure);
    const int count = *ByteReader(countBytes.data(), countBytes.size()).u16(0);
    if (kMemberTableHeaderSize + count * kMemberEntrySize > members.size)
        return SpanLookup::damaged("the archive's member table is too short for its "
            + std::to_string(count) + " members");

    FileSpan names;
    step = readSection(members.end(), "BTNF", limit, kSectionHeaderSize, names);
    if (step.kind != SpanLookup::Kind::Found)
        return step;
    FileSpan image;
    step = readSection(names.end(), "GMIF", limit, kSectionHeaderSize, image);
    if (step.kind != SpanLookup::Kind::Found)
        return step;

    count_ = count;
    headerForm_ = mark == kByteOrderMark ? HeaderForm::Games : HeaderForm::Swapped;
    members_ = members;
    names_ = names;
    // Members' offsets count from after the GMIF header, so it is cut off here. A section of
    // exactly 8 bytes leaves empty data, in which only empty members fit.
    data_ = { image.offset + kSectionHeaderSize, image.size - kSectionHeaderSize };
    open_ = true;
    return SpanLookup::found(data_);
}

SpanLookup NarcArchive::member(int index)
{
    if (!open_)
        return SpanLookup::damaged(unread());
    if (index < 0 || index >= count_)
        return SpanLookup::notFound("the archive has no member " + std::to_string(index));
    std::array<std::uint8_t, kMemberEntrySize> bytes {};
    if (auto failure
        = file_.read(members_.offset + kMemberTableHeaderSize + index * kMemberEntrySize,
            bytes.data(), bytes.size()))
        return SpanLookup::readFailed(*failure);
    const ByteReader entry(bytes.data(), bytes.size());
    const std::int64_t start = *entry.u32(0);
    const std::int64_t end = *entry.u32(4);
    // Equal start and end make an empty member, which is Found with size 0. Overlap with other
    // members is not looked for here, as only this one entry was read.
    if (end < start || end > data_.size)
        return SpanLookup::damaged(
            "member " + std::to_string(index) + " of the archive lies outside its data");
    // With the data at 0x1000, an entry of 0x20 to 0x34 becomes offset 0x1020 and size 0x14.
    return SpanLookup::found({ data_.offset + start, end - start });
}

std::string NarcArchive::unwritable(const std::uint8_t* table) const
{
    struct Member {
        std::uint32_t start;
        std::uint32_t end;
        int index;
    };
    const auto count = static_cast<std::size_t>(count_);
    const ByteReader entries(table, count * kMemberEntrySize);
    std::vector<Member> members;
    members.reserve(count);
    for (int i = 0; i < count_; ++i) {
        const std::uint32_t start = *entries.u32(static_cast<std::uint64_t>(i) * kMemberEntrySize);
        const std::uint32_t end
            = *entries.u32(static_cast<std::uint64_t>(i) * kMemberEntrySize + 4);
        if (end < start || end > data_.size)
            return "member " + std::to_string(i) + " of the archive lies outside its data";
        // An empty member holds no byte another could share.
        if (end > start)
            members.push_back({ start, end, i });
    }
    // Sorted by start, a member overlaps another exactly when it starts
    // before the furthest end of those before it.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return a.start != b.start ? a.start < b.start : a.index < b.index;
    });
    const Member* furthest = nullptr;
    for (const Member& member : members) {
        // Members that only touch are fine: 0 to 16 and 16 to 24 pass, while 0 to 16 and 12 to 24
        // overlap. The message names the lower index first, whichever member starts earlier in the
        // data.
        if (furthest && member.start < furthest->end) {
            const auto [first, second] = std::minmax(furthest->index, member.index);
            return "members " + std::to_string(first) + " and " + std::to_string(second)
                + " of the archive overlap";
        }
        if (!furthest || member.end > furthest->end)
            furthest = &member;
    }
    return {};
}

SpanLookup NarcArchive::writable()
{
    if (!open_)
        return SpanLookup::damaged(unread());
    Bytes table(static_cast<std::size_t>(count_ * kMemberEntrySize));
    if (!table.empty()) {
        if (auto failure
            = file_.read(members_.offset + kMemberTableHeaderSize, table.data(), table.size()))
            return SpanLookup::readFailed(*failure);
    }
    if (std::string problem = unwritable(table.data()); !problem.empty())
        return SpanLookup::damaged(problem);
    return SpanLookup::found(data_);
}

// Works in two passes over the members: the first adds up the padded length, the second copies the
// bytes and rewrites the table. Each failure returns before `out` is filled, so it is empty then.
// The object's own spans still describe the old archive afterwards.
SpanLookup NarcArchive::laidOut(const std::map<int, Bytes>& replaced, Bytes& out)
{
    out.clear();
    if (!open_)
        return SpanLookup::damaged(unread());
    // An unknown index has to be refused here, because the passes below ask only for indexes under
    // `count_` and would drop it silently.
    for (const auto& [index, bytes] : replaced) {
        if (index < 0 || index >= count_)
            return SpanLookup::damaged("the archive has no member " + std::to_string(index));
    }
    // Everything up to the end of the data, in one read: an archive is
    // megabytes, and each copy of it costs.
    Bytes whole(static_cast<std::size_t>(data_.end() - archive_.offset));
    if (auto failure = file_.read(archive_.offset, whole.data(), whole.size()))
        return SpanLookup::readFailed(*failure);
    const auto at
        = [&](std::int64_t offset) { return static_cast<std::size_t>(offset - archive_.offset); };
    const std::size_t table = at(members_.offset + kMemberTableHeaderSize);
    // Must pass before `member` is used: that subtracts start from end as u32, which would wrap
    // for a reversed entry, and points straight into `whole`.
    if (std::string problem = unwritable(whole.data() + table); !problem.empty())
        return SpanLookup::damaged(problem);

    // Member `i` as it will be: its replacement, or its own bytes.
    const ByteReader in(whole.data(), whole.size());
    // Old entries are read from `whole`, not from `out`, whose table changes during the second
    // pass. The pointers stay good because neither `whole` nor `replaced` is modified.
    const auto member = [&](int i) -> std::pair<const std::uint8_t*, std::size_t> {
        if (const auto found = replaced.find(i); found != replaced.end())
            return { found->second.data(), found->second.size() };
        const std::size_t entry = table + static_cast<std::size_t>(i) * kMemberEntrySize;
        const std::uint32_t start = *in.u32(entry);
        return { in.bytes(at(data_.offset) + start, *in.u32(entry + 4) - start),
            *in.u32(entry + 4) - start };
    };
    std::size_t dataLength = 0;
    // Sizes 5 and 6 give 5, then 8 + 6 = 14, and the last rounding makes 16.
    for (int i = 0; i < count_; ++i)
        dataLength = aligned(dataLength) + member(i).second;
    dataLength = aligned(dataLength);

    // The header, the member table and the names as they were, then the data.
    const std::size_t gmif = at(names_.end());
    out.reserve(gmif + kSectionHeaderSize + dataLength);
    out.assign(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(gmif));
    out.insert(out.end(), { 'G', 'M', 'I', 'F', 0, 0, 0, 0 });
    const std::size_t newData = out.size();
    for (int i = 0; i < count_; ++i) {
        const auto [from, size] = member(i);
        // Padding is measured from the start of the data, as the entries are. With sizes 5 and 6,
        // three FF bytes go before the second member and the entries become 0 to 5 and 8 to 14.
        out.resize(newData + aligned(out.size() - newData), kPadding);
        const auto start = static_cast<std::uint32_t>(out.size() - newData);
        out.insert(out.end(), from, from + size);
        // The bytes up to GMIF were copied unchanged, so the table sits at the same offset in
        // `out` as in `whole`.
        std::uint8_t* entry = out.data() + table + static_cast<std::size_t>(i) * kMemberEntrySize;
        LittleEndian::put32(entry, start);
        LittleEndian::put32(entry + 4, static_cast<std::uint32_t>(out.size() - newData));
    }
    // The closing padding counts in the GMIF size but not in the last member's end.
    out.resize(newData + dataLength, kPadding);
    LittleEndian::put32(
        out.data() + gmif + 4, static_cast<std::uint32_t>(kSectionHeaderSize + dataLength));
    LittleEndian::put32(out.data() + 8, static_cast<std::uint32_t>(out.size()));
    // This span is the archive's old place and size; the new length is out.size().
    return SpanLookup::found(archive_);
}

} // namespace quendle
