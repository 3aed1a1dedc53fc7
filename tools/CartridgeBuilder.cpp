// ours
#include "CartridgeBuilder.h"
#include "CartridgeHeader.h"
#include "Checksum.h"
#include "LittleEndian.h"
#include "RomLayout.h"

// std
#include <algorithm>
#include <stdexcept>

namespace quendle {

namespace {

    // Collects directories, files and deliberate table errors through chained setters, then turns
    // them into a ROM image in build(). That method numbers the files, writes the name table,
    // reserves the header and table positions, lays every piece and writes the allocation table
    // last, once all positions are known. With a header layout set, finishHeader() then completes
    // the size, capacity and checksum fields and the tail. The setters check little beyond title
    // and layout; clashes between pieces come out as exceptions in build(), which changes nothing
    // in the builder and so can run again.
    std::int64_t aligned(std::int64_t offset, std::int64_t alignment)
    {
        // Rounds up, leaving exact multiples alone: with alignment 0x20, 0x4321 becomes 0x4340 and
        // 0x4340 stays.
        return (offset + alignment - 1) / alignment * alignment;
    }

    std::string parentOf(const std::string& path)
    {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash);
    }

    std::string leafOf(const std::string& path)
    {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

} // namespace

CartridgeBuilder::CartridgeBuilder(std::string_view gameCode, std::int64_t romSize)
    : gameCode_(gameCode)
    , romSize_(romSize)
{
    // The root is there from the start as index 0. The recursion in directory() ends at it, and
    // build() treats row 0 as the root's.
    directories_.push_back({ "", 0, {} });
}

CartridgeBuilder& CartridgeBuilder::setTableOffsets(
    std::int64_t nameTable, std::int64_t allocationTable)
{
    nameTableOffset_ = nameTable;
    // This offset may be kNextFree, which build() resolves to the end of the name table. The name
    // table has no such choice: a negative offset there makes build() throw.
    allocationTableOffset_ = allocationTable;
    return *this;
}

CartridgeBuilder& CartridgeBuilder::setOverlayCount(int count)
{
    overlays_ = count;
    return *this;
}

CartridgeBuilder& CartridgeBuilder::setTitle(std::string_view title)
{
    // build() copies the title to the start of the header with no bound of its own, so a longer
    // one would run into the fields behind it.
    if (title.size() > 12)
        throw std::logic_error("a header title has at most 12 bytes");
    title_ = std::string(title);
    return *this;
}

CartridgeBuilder& CartridgeBuilder::setVersionByte(std::uint8_t version)
{
    versionByte_ = version;
    return *this;
}

CartridgeBuilder& CartridgeBuilder::setHeaderLayout(const HeaderLayout& layout)
{
    if (layout.arm9Overlays.size % 32 != 0 || layout.arm7Overlays.size % 32 != 0)
        throw std::logic_error("an overlay table holds whole 32-byte entries");
    // build() writes the version into the banner's first two bytes, so a version of size 0 must be
    // refused before it gets there. Without a banner the version is not looked at.
    if (layout.banner != 0 && bannerSize(layout.bannerVersion) == 0)
        throw std::logic_error("no banner has that version");
    headerLayout_ = layout;
    return *this;
}

std::int64_t CartridgeBuilder::bannerSize(std::uint16_t version)
{
    switch (version) {
    case 1:
        return 0x840;
    case 2:
        return 0x940;
    case 3:
        return 0xA40;
    case 0x0103:
        return 0x23C0;
    default:
        return 0;
    }
}

int CartridgeBuilder::directory(const std::string& path)
{
    for (std::size_t i = 0; i < directories_.size(); ++i) {
        if (directories_[i].path == path)
            return static_cast<int>(i);
    }
    // The parent is found or made before the index is taken, because the recursion may append
    // directories itself. On a fresh builder, "a/b" makes "a" as 1 and then "a/b" as 2, so a
    // parent's index is lower than its child's.
    const int parent = directory(parentOf(path));
    const int index = static_cast<int>(directories_.size());
    directories_.push_back({ path, parent, {} });
    // The parent is looked up by index only after push_back, which may have moved the elements.
    directories_[static_cast<std::size_t>(parent)].entries.push_back({ true, leafOf(path), index });
    return index;
}

CartridgeBuilder& CartridgeBuilder::addFile(
    const std::string& path, std::vector<std::uint8_t> bytes, std::int64_t offset)
{
    const int parent = directory(parentOf(path));
    const int index = static_cast<int>(files_.size());
    files_.push_back({ path, std::move(bytes), offset });
    directories_[static_cast<std::size_t>(parent)].entries.push_back(
        { false, leafOf(path), index });
    return *this;
}

CartridgeBuilder& CartridgeBuilder::redirectDirectory(
    const std::string& path, const std::string& target)
{
    // The target is resolved in build(), so its directory may be added after this call. An unknown
    // target throws there.
    redirects_[path] = target;
    return *this;
}

CartridgeBuilder& CartridgeBuilder::setAllocation(
    const std::string& path, std::uint32_t start, std::uint32_t end)
{
    // The path is checked in build(), and a later call for the same path replaces the earlier
    // range.
    allocations_[path] = { start, end };
    return *this;
}

std::vector<std::uint8_t> CartridgeBuilder::pattern(std::size_t count, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every platform.
    // The odd multiplier sends different seeds to different starting states.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte comes from bits
        // 16 to 23.
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

CartridgeImage CartridgeBuilder::build() const
{
    const auto directoryCount = directories_.size();
    auto directoryId = [&](const std::string& path) -> std::uint32_t {
        for (std::size_t i = 0; i < directoryCount; ++i) {
            if (directories_[i].path == path)
                return static_cast<std::uint32_t>(0xF000 + i);
        }
        throw std::logic_error("no directory " + path);
    };

    // File ids: the overlays, then each directory's files in table order.
    std::vector<std::uint32_t> fileIds(files_.size());
    std::vector<std::uint32_t> firstIds(directoryCount);
    // A directory's row stores only its first file id and readers count up from it, so ids must
    // run on within a directory, whatever the order of addFile calls. Adding a/x, b/y and a/z with
    // two overlays gives x id 2, z id 3 and y id 4.
    std::uint32_t nextId = static_cast<std::uint32_t>(overlays_);
    for (std::size_t d = 0; d < directoryCount; ++d) {
        firstIds[d] = nextId;
        for (const Entry& entry : directories_[d].entries) {
            if (!entry.directory)
                fileIds[static_cast<std::size_t>(entry.index)] = nextId++;
        }
    }

    // One 8-byte row per directory comes first and the sub-tables are appended behind. With three
    // directories the root's sub-table therefore starts at 24, counted from the start of the
    // table.
    std::vector<std::uint8_t> names(directoryCount * 8);
    for (std::size_t d = 0; d < directoryCount; ++d) {
        const Directory& dir = directories_[d];
        LittleEndian::put32(names.data() + d * 8, static_cast<std::uint32_t>(names.size()));
        LittleEndian::put16(names.data() + d * 8 + 4, firstIds[d]);
        // The root has no parent, so its row holds the number of directories in that place.
        LittleEndian::put16(names.data() + d * 8 + 6,
            d == 0 ? static_cast<std::uint32_t>(directoryCount)
                   : 0xF000 + static_cast<std::uint32_t>(dir.parent));
        for (const Entry& entry : dir.entries) {
            // The length shares its byte with the directory flag in the top bit: a directory
            // "data" gives 0x84, a file of that name 0x04. A longer name would spill into the
            // flag, and a length of 0 would end the sub-table.
            if (entry.name.empty() || entry.name.size() > 0x7F)
                throw std::logic_error("bad file name " + entry.name);
            names.push_back(
                static_cast<std::uint8_t>(entry.name.size() | (entry.directory ? 0x80 : 0)));
            names.insert(names.end(), entry.name.begin(), entry.name.end());
            if (entry.directory) {
                const std::string& path = directories_[static_cast<std::size_t>(entry.index)].path;
                const auto redirect = redirects_.find(path);
                // Only the id in the parent's entry changes; the directory keeps its own row and
                // sub-table.
                const std::uint32_t id = redirect == redirects_.end()
                    ? 0xF000 + static_cast<std::uint32_t>(entry.index)
                    : directoryId(redirect->second);
                names.push_back(static_cast<std::uint8_t>(id));
                names.push_back(static_cast<std::uint8_t>(id >> 8));
            }
        }
        // A zero length byte ends the sub-table.
        names.push_back(0);
    }

    CartridgeImage image(romSize_);
    std::vector<FileSpan> taken;
    // Checks a piece against the ROM's bounds and all pieces laid before, and records it only when
    // both tests pass. finishHeader() relies on that record to find the last end.
    auto lay = [&](std::int64_t offset, std::vector<std::uint8_t> bytes, const std::string& what) {
        const FileSpan span { offset, static_cast<std::int64_t>(bytes.size()) };
        if (offset < 0 || span.end() > romSize_)
            throw std::logic_error(what + " does not fit in the ROM");
        for (const FileSpan& other : taken) {
            if (span.overlaps(other))
                throw std::logic_error(what + " overlaps another piece");
        }
        taken.push_back(span);
        image.put(offset, std::move(bytes));
        return span;
    };

    const std::uint32_t idCount = nextId;
    image.nameTable = { nameTableOffset_, static_cast<std::int64_t>(names.size()) };
    const std::int64_t fatOffset = allocationTableOffset_ == kNextFree
        ? aligned(image.nameTable.end(), kAlignment)
        : allocationTableOffset_;
    // Each id takes 8 bytes, a start and an end. The size is thus known now, although the contents
    // must wait for the files' positions.
    image.allocationTable = { fatOffset, static_cast<std::int64_t>(idCount) * 8 };

    // Without a layout the header stops after the table fields, so the name table may begin
    // earlier.
    std::vector<std::uint8_t> header(static_cast<std::size_t>(
        headerLayout_ ? CartridgeHeader::kSize : CartridgeHeader::kFileTableEnd));
    std::copy(title_.begin(), title_.end(), header.begin());
    header[CartridgeHeader::kVersionOffset] = versionByte_;
    // A short code leaves zero bytes behind it, and a longer one is cut off.
    for (std::size_t i = 0; i < gameCode_.size() && i < CartridgeHeader::kGameCodeLength; ++i)
        header[CartridgeHeader::kGameCodeOffset + static_cast<std::int64_t>(i)]
            = static_cast<std::uint8_t>(gameCode_[i]);
    LittleEndian::put32(header.data() + CartridgeHeader::kNameTableField,
        static_cast<std::uint32_t>(image.nameTable.offset));
    LittleEndian::put32(header.data() + CartridgeHeader::kNameTableSizeField,
        static_cast<std::uint32_t>(image.nameTable.size));
    LittleEndian::put32(header.data() + CartridgeHeader::kAllocationTableField,
        static_cast<std::uint32_t>(image.allocationTable.offset));
    LittleEndian::put32(header.data() + CartridgeHeader::kAllocationTableSizeField,
        static_cast<std::uint32_t>(image.allocationTable.size));
    // Passed as a copy, since the layout's fields are still to be written into the local header.
    // Without a layout these bytes are final, so the table fields have to be filled in by now.
    lay(0, header, "the header");
    lay(image.nameTable.offset, std::move(names), "the file name table");
    std::int64_t cursor = image.allocationTable.end();

    // Files without an offset fill the gaps after the tables, around the
    // placed ones and the header's pieces.
    std::vector<FileSpan> spans(idCount);
    // Collected before anything is placed automatically, so that a file without an offset also
    // avoids fixed ones added after it.
    std::vector<FileSpan> placed;
    for (const File& file : files_) {
        if (file.offset != kNextFree)
            placed.push_back({ file.offset, static_cast<std::int64_t>(file.bytes.size()) });
    }
    if (headerLayout_) {
        const HeaderLayout& pieces = *headerLayout_;
        const struct {
            FileSpan span;
            std::int64_t offsetField;
            std::int64_t sizeField;
            const char* what;
        } binaries[] = {
            { pieces.arm9, CartridgeHeader::kArm9Field, CartridgeHeader::kArm9SizeField,
                "the ARM9 binary" },
            { pieces.arm7, CartridgeHeader::kArm7Field, CartridgeHeader::kArm7SizeField,
                "the ARM7 binary" },
            { pieces.arm9Overlays, CartridgeHeader::kArm9OverlayField,
                CartridgeHeader::kArm9OverlaySizeField, "the ARM9 overlay table" },
            { pieces.arm7Overlays, CartridgeHeader::kArm7OverlayField,
                CartridgeHeader::kArm7OverlaySizeField, "the ARM7 overlay table" },
        };
        std::uint32_t seed = 0xB1000;
        for (const auto& binary : binaries) {
            // The header fields of a piece left out stay zero.
            if (binary.span.size == 0)
                continue;
            LittleEndian::put32(
                header.data() + binary.offsetField, static_cast<std::uint32_t>(binary.span.offset));
            LittleEndian::put32(
                header.data() + binary.sizeField, static_cast<std::uint32_t>(binary.span.size));
            lay(binary.span.offset, pattern(static_cast<std::size_t>(binary.span.size), ++seed),
                binary.what);
            placed.push_back(binary.span);
        }
        if (pieces.banner != 0) {
            auto banner = pattern(static_cast<std::size_t>(bannerSize(pieces.bannerVersion)), 0xBA);
            LittleEndian::put16(banner.data(), pieces.bannerVersion);
            LittleEndian::put32(header.data() + CartridgeHeader::kBannerField,
                static_cast<std::uint32_t>(pieces.banner));
            placed.push_back(lay(pieces.banner, std::move(banner), "the banner"));
        }
    }
    // Returns a fixed offset unchanged and leaves the cursor alone. Otherwise it steps past each
    // placed piece in the way: with the cursor at 0x5010 and a piece from 0x5000 to 0x5090, a file
    // of 0x100 bytes first tries 0x5020 and then moves to 0x50A0.
    auto place = [&](std::int64_t offset, std::size_t size) {
        if (offset != kNextFree)
            return offset;
        FileSpan span { aligned(cursor, kAlignment), static_cast<std::int64_t>(size) };
        // The placed pieces are not sorted, so a move may land on one already passed over; the
        // scan repeats until a whole pass moves nothing.
        for (bool moved = true; moved;) {
            moved = false;
            for (const FileSpan& other : placed) {
                if (span.overlaps(other) || (size == 0 && span.offset == other.offset)) {
                    span.offset = aligned(other.end(), kAlignment);
                    moved = true;
                }
            }
        }
        // The cursor only goes forward, so gaps skipped for a large file are not filled by later
        // small ones.
        cursor = span.end();
        return span.offset;
    };
    for (std::uint32_t overlay = 0; overlay < static_cast<std::uint32_t>(overlays_); ++overlay) {
        auto bytes = pattern(0x40, 0x0E000 + overlay);
        const std::int64_t at = place(kNextFree, bytes.size());
        // Overlays hold the lowest ids, so their number is the index directly.
        spans[overlay] = lay(at, std::move(bytes), "an overlay");
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const File& file = files_[i];
        const std::int64_t at = place(file.offset, file.bytes.size());
        const FileSpan span = lay(at, file.bytes, file.path);
        // Indexed by file id, which can differ from the position in files_.
        spans[fileIds[i]] = span;
        image.files[file.path] = { static_cast<int>(fileIds[i]), span };
    }

    std::vector<std::uint8_t> allocation(static_cast<std::size_t>(image.allocationTable.size));
    for (std::uint32_t id = 0; id < idCount; ++id) {
        LittleEndian::put32(
            allocation.data() + id * 8, static_cast<std::uint32_t>(spans[id].offset));
        LittleEndian::put32(
            allocation.data() + id * 8 + 4, static_cast<std::uint32_t>(spans[id].end()));
    }
    // Applied over the true entries. The file's bytes stay where they were laid, while image.files
    // reports the false span too. A range from 0x100 to 0x80 gives a size of -0x80.
    for (const auto& [path, range] : allocations_) {
        const auto file = image.files.find(path);
        if (file == image.files.end())
            throw std::logic_error("no file " + path);
        const auto id = static_cast<std::size_t>(file->second.id);
        LittleEndian::put32(allocation.data() + id * 8, range.first);
        LittleEndian::put32(allocation.data() + id * 8 + 4, range.second);
        file->second.span = { range.first, static_cast<std::int64_t>(range.second) - range.first };
    }
    lay(image.allocationTable.offset, std::move(allocation), "the file allocation table");
    // Has to follow the last lay() call, because the default used size comes from the furthest end
    // among all pieces, the allocation table included.
    if (headerLayout_)
        finishHeader(image, header, taken);
    return image;
}

void CartridgeBuilder::finishHeader(CartridgeImage& image, std::vector<std::uint8_t>& header,
    const std::vector<FileSpan>& taken) const
{
    const HeaderLayout& pieces = *headerLayout_;
    std::int64_t lastEnd = 0;
    for (const FileSpan& span : taken)
        lastEnd = std::max(lastEnd, span.end());
    const std::int64_t used = pieces.usedSize ? *pieces.usedSize : lastEnd;
    if (used > romSize_)
        throw std::logic_error("the used size lies past the end of the ROM");
    LittleEndian::put32(
        header.data() + CartridgeHeader::kUsedSizeField, static_cast<std::uint32_t>(used));
    std::uint8_t capacity = 0;
    // Finds the smallest code whose size, 0x20000 shifted left by it, holds the ROM; an exact fit
    // is enough. For 64 MiB that is 9, and the search stops at 15.
    while (capacity < 15 && (std::int64_t { 0x20000 } << capacity) < romSize_)
        ++capacity;
    header[CartridgeHeader::kCapacityField] = pieces.capacity.value_or(capacity);
    // The checksum covers the bytes before its own field, so those must all be final by this
    // point.
    LittleEndian::put16(header.data() + CartridgeHeader::kChecksumField,
        Checksum::crc16(header.data(), CartridgeHeader::kChecksumField));
    // Written directly, because lay() would refuse it as overlapping the header laid earlier.
    image.put(0, header);

    std::int64_t tail = lastEnd;
    if (pieces.signature) {
        constexpr std::int64_t kSignature = RomLayout::kSignatureSize;
        if (used + kSignature > romSize_)
            throw std::logic_error("the signature does not fit in the ROM");
        // The signature starts at the used size, which a caller may have set below the last end,
        // so it can land on a piece already laid.
        for (const FileSpan& span : taken) {
            if (span.overlaps({ used, kSignature }))
                throw std::logic_error("the signature overlaps another piece");
        }
        image.put(used, pattern(static_cast<std::size_t>(kSignature), 0x516));
        // Without a signature the tail starts at the last piece, even when a larger used size was
        // given.
        tail = std::max(tail, used + kSignature);
    }
    // The optional is tested for presence, so a padding byte of 0 is written as well. A ROM filled
    // to its end has nothing to pad.
    if (pieces.tailPadding && tail < romSize_)
        image.put(tail,
            std::vector<std::uint8_t>(
                static_cast<std::size_t>(romSize_ - tail), *pieces.tailPadding));
}

} // namespace quendle
