// ours
#include "NarcArchive.h"
#include "LittleEndian.h"
#include "NarcMemberTable.h"

// std
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace quendle {

namespace {

    // The games write FE FF 00 01 after the magic; some repacking tools write
    // both numbers the other way round, FF FE 01 00, and leave everything after
    // them little-endian. Either way the archive reads the same.
    constexpr std::uint16_t kByteOrderMark = 0xFFFE;
    constexpr std::uint16_t kSwappedByteOrderMark = 0xFEFF;
    constexpr std::uint16_t kSectionCount = 3;

} // namespace

NarcArchive::NarcArchive(RomFile& file, FileSpan archive)
    : file_(file)
    , archive_(archive)
{
}

SpanLookup NarcArchive::readSection(std::int64_t at, const char* magic, std::int64_t limit,
    std::int64_t minimumSize, FileSpan& section)
{
    const std::string name(magic, 4);
    if (at > limit || limit - at < minimumSize)
        return SpanLookup::damaged("the archive ends before its " + name + " section");
    std::array<std::uint8_t, 8> head {};
    if (auto failure = file_.read(at, head.data(), head.size()))
        return SpanLookup::readFailed(*failure);
    if (std::memcmp(head.data(), magic, 4) != 0)
        return SpanLookup::damaged("the archive has no " + name + " section where it belongs");
    const std::int64_t size = LittleEndian::u32(&head[4]);
    if (size < minimumSize || size > limit - at)
        return SpanLookup::damaged("the archive's " + name + " section does not fit in it");
    section = { at, size };
    return SpanLookup::found(section);
}

SpanLookup NarcArchive::open()
{
    open_ = false;
    count_ = 0;
    headerForm_ = HeaderForm::Games;
    if (archive_.offset < 0 || archive_.size < kHeaderSize)
        return SpanLookup::damaged("the archive is shorter than its header");
    std::array<std::uint8_t, kHeaderSize> header {};
    if (auto failure = file_.read(archive_.offset, header.data(), header.size()))
        return SpanLookup::readFailed(*failure);
    if (std::memcmp(header.data(), "NARC", 4) != 0)
        return SpanLookup::damaged("the file is not a NARC archive");
    const std::uint16_t mark = LittleEndian::u16(&header[4]);
    if (mark != kByteOrderMark && mark != kSwappedByteOrderMark)
        return SpanLookup::damaged("the file is not a NARC archive");
    const std::int64_t claimedSize = LittleEndian::u32(&header[8]);
    if (LittleEndian::u16(&header[12]) != kHeaderSize
        || LittleEndian::u16(&header[14]) != kSectionCount)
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
    const int count = LittleEndian::u16(&countBytes[0]);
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
    entries_ = members.offset + kMemberTableHeaderSize;
    data_ = { image.offset + kSectionHeaderSize, image.size - kSectionHeaderSize };
    open_ = true;
    return SpanLookup::found(data_);
}

SpanLookup NarcArchive::member(int index)
{
    if (!open_)
        return SpanLookup::damaged("the archive was not read");
    if (index < 0 || index >= count_)
        return SpanLookup::notFound("the archive has no member " + std::to_string(index));
    std::array<std::uint8_t, kMemberEntrySize> entry {};
    if (auto failure = file_.read(entries_ + index * kMemberEntrySize, entry.data(), entry.size()))
        return SpanLookup::readFailed(*failure);
    const std::int64_t start = LittleEndian::u32(&entry[0]);
    const std::int64_t end = LittleEndian::u32(&entry[4]);
    if (end < start || end > data_.size)
        return SpanLookup::damaged(
            "member " + std::to_string(index) + " of the archive lies outside its data");
    return SpanLookup::found({ data_.offset + start, end - start });
}

SpanLookup NarcArchive::writable()
{
    if (!open_)
        return SpanLookup::damaged("the archive was not read");
    std::vector<std::uint8_t> table(static_cast<std::size_t>(count_ * kMemberEntrySize));
    if (!table.empty()) {
        if (auto failure = file_.read(entries_, table.data(), table.size()))
            return SpanLookup::readFailed(*failure);
    }
    const std::string problem = NarcMemberTable::unwritable(
        table.data(), static_cast<std::size_t>(count_), static_cast<std::uint64_t>(data_.size));
    if (!problem.empty())
        return SpanLookup::damaged(problem);
    return SpanLookup::found(data_);
}

} // namespace quendle
