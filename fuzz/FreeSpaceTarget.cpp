// ours
#include "FreeSpaceTarget.h"
#include "CartridgeHeader.h"
#include "Checksum.h"
#include "FileMovePlan.h"
#include "FreeSpace.h"
#include "HexNumber.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "RomLayout.h"
#include "WatchedRomFile.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;
    constexpr std::uint64_t kFourGiB = std::uint64_t { 1 } << 32;
    constexpr std::uint64_t kAlignment = 0x200;

    using H = CartridgeHeader;

    // Reads a little-endian number of two bytes, or of four for a count other than 2, with no
    // check of its own: the caller makes sure that `at` plus the count stays within `bytes`. The
    // result is widened to 64 bits, so the sums made of offsets and sizes do not wrap at 4 GiB.
    std::uint64_t le(const Bytes& bytes, std::uint64_t at, int count)
    {
        const std::uint8_t* p = bytes.data() + at;
        return count == 2 ? LittleEndian::u16(p) : LittleEndian::u32(p);
    }

    // Gives the next multiple of `alignment`, or the value itself where it is one already: with
    // 0x200, 0x4D10 gives 0x4E00 and 0x4E00 stays. The alignment must not be zero, as it is
    // divided by.
    std::uint64_t roundUp(std::uint64_t value, std::uint64_t alignment)
    {
        return (value + alignment - 1) / alignment * alignment;
    }

    // What the ROM uses, from the bytes alone: every span the header and
    // the table name, wherever they point.
    struct Model {
        struct Span {
            std::uint64_t offset;
            std::uint64_t size;
            std::uint64_t end() const { return offset + size; }
        };
        std::vector<Span> spans;
        std::uint64_t usedEnd = 0;
        bool inside = true; // every span within the file

        // Gathers the spans without stopping at a bad one: a pointer out of the file clears
        // `inside` and the rest is still read. `usedEnd` can then lie past the file, so it is
        // compared with the layout's end only when the layout was accepted.
        explicit Model(const Bytes& rom)
        {
            const std::uint64_t size = rom.size();
            // Past this check every header field can be read without a bounds check of its own. A
            // shorter ROM keeps no spans and a `usedEnd` of 0.
            if (size < H::kSize) {
                inside = false;
                return;
            }
            add(0, H::kSize, size);
            for (const auto& [offsetAt, sizeAt] : { std::pair { H::kArm9Field, H::kArm9SizeField },
                     { H::kArm7Field, H::kArm7SizeField },
                     { H::kArm9OverlayField, H::kArm9OverlaySizeField },
                     { H::kArm7OverlayField, H::kArm7OverlaySizeField } }) {
                // A size of zero means the part is absent, whatever its offset says, so a stray
                // offset alone does not make the tables wrong.
                if (le(rom, sizeAt, 4) != 0)
                    add(le(rom, offsetAt, 4), le(rom, sizeAt, 4), size);
            }
            const std::uint64_t fat = le(rom, H::kAllocationTableField, 4);
            const std::uint64_t fatSize = le(rom, H::kAllocationTableSizeField, 4);
            const std::uint64_t fnt = le(rom, H::kNameTableField, 4);
            const std::uint64_t fntSize = le(rom, H::kNameTableSizeField, 4);
            if (fnt || fntSize || fat || fatSize) {
                add(fnt, fntSize, size);
                add(fat, fatSize, size);
            }
            if (const std::uint64_t banner = le(rom, H::kBannerField, 4); banner != 0) {
                // A banner whose version does not fit in the file counts as version 0, which has
                // no known size and so clears `inside` below.
                const std::uint64_t version = banner + 2 <= size ? le(rom, banner, 2) : 0;
                const std::uint64_t bannerSize = version == 1 ? 0x840
                    : version == 2                            ? 0x940
                    : version == 3                            ? 0xA40
                    : version == 0x103                        ? 0x23C0
                                                              : 0;
                if (bannerSize == 0)
                    inside = false;
                // With an unknown version the two version bytes still count as used. A known one
                // takes its full size: version 2 at 0x1000 gives the span 0x1000 to 0x1940.
                add(banner, std::max<std::uint64_t>(bannerSize, 2), size);
            }
            // The bytes right after the used size count as used too, cut at the file's end. A used
            // size equal to the file's adds no span, as nothing follows it.
            const std::uint64_t used = le(rom, H::kUsedSizeField, 4);
            if (used > size)
                inside = false;
            else if (used < size)
                add(used, std::min<std::uint64_t>(RomLayout::kSignatureSize, size - used), size);
            if (fat + fatSize <= size) {
                // Takes whole eight-byte entries only, so a table of 20 bytes gives two and its
                // last four bytes are ignored. An entry of two zeros names no file, and one that
                // ends before it starts makes the tables unsound.
                for (std::uint64_t at = fat; at + 8 <= fat + fatSize; at += 8) {
                    const std::uint64_t start = le(rom, at, 4);
                    const std::uint64_t end = le(rom, at + 4, 4);
                    if (start == 0 && end == 0)
                        continue;
                    if (end < start)
                        inside = false;
                    else
                        add(start, end - start, size);
                }
            }
        }

        // Leaves out empty spans, so that an entry with equal start and end neither moves
        // `usedEnd` nor counts as outside the file. A span that reaches past the file is still
        // kept.
        void add(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
        {
            if (size == 0)
                return;
            spans.push_back({ offset, size });
            usedEnd = std::max(usedEnd, offset + size);
            if (offset + size > fileSize)
                inside = false;
        }

        bool overlaps(std::uint64_t offset, std::uint64_t size) const
        {
            return std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
                // Spans are half open: one that ends at 0x4E00 does not overlap one that starts
                // there. An empty range overlaps nothing.
                return size > 0 && offset < span.end() && span.offset < offset + size;
            });
        }
    };

    // The bytes a capacity code stands for, doubling from 128 KiB at code 0 to 2 GiB at code 14.
    // Codes from 15 up are held at 4 GiB, which also keeps the shift defined for a fuzzed code as
    // large as 255.
    std::uint64_t capacity(std::uint8_t code)
    {
        return code >= 15 ? kFourGiB : std::uint64_t { 0x20000 } << code;
    }

} // namespace

// Lays out the seven prefix bytes as `run` takes them apart: id, shift 0, the size low byte first,
// flags 0, then the ROM. With shift and flags zero the size comes through unchanged, so 0x1234 is
// stored as 34 12 00 00 and read back as 0x1234. Since `run` takes the id modulo 16, ids from 16
// up would name another file.
std::vector<std::uint8_t> FreeSpaceTarget::input(
    std::uint8_t fileId, std::uint32_t newSize, const std::vector<std::uint8_t>& rom)
{
    Bytes bytes { fileId, 0 };
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(newSize >> shift));
    bytes.push_back(0);
    bytes.insert(bytes.end(), rom.begin(), rom.end());
    return bytes;
}

std::string FreeSpaceTarget::run(const std::uint8_t* data, std::size_t size)
{
    // Bytes missing from a short input read as zero, so an input without a whole prefix still
    // gives an id, a size and an empty ROM.
    auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
    const std::uint32_t fileId = at(0) % 16;
    const std::uint64_t raw = static_cast<std::uint64_t>(at(2))
        | static_cast<std::uint64_t>(at(3)) << 8 | static_cast<std::uint64_t>(at(4)) << 16
        | static_cast<std::uint64_t>(at(5)) << 24;
    // With the flag set the size runs from 4 GiB - 64 KiB up to almost 8 GiB, and a raw value of
    // 0x10000 gives exactly 4 GiB. Without it the shift brings large raw values down to sizes that
    // a small ROM can hold. Zero is possible and is tried too.
    const auto newSize = static_cast<std::int64_t>(
        (at(6) & 1) != 0 ? raw + kFourGiB - 0x10000 : raw >> (at(1) % 32));
    const std::size_t romSize = size > kPrefix ? std::min(size - kPrefix, kMaxSize) : 0;
    // For an input shorter than the prefix both pointers are `data + size`, which gives an empty
    // ROM without forming a pointer past the input.
    const Bytes rom(data + (size > kPrefix ? kPrefix : size),
        data + (size > kPrefix ? kPrefix : size) + romSize);
    const auto fileSize = static_cast<std::int64_t>(rom.size());

    std::string report;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok)
            report += what + "\n";
    };

    WatchedRomFile file(rom);
    const FileMovePlan plan = FileMovePlan::make(file, fileSize, fileId, newSize);
    expect(!file.outside, "the plan read outside the file");
    expect(plan.status != FileMovePlan::Status::ReadFailed,
        "a read of a file that cannot fail failed");
    // The header, the banner's version, the table and the tail, each in
    // chunks; the tail twice where a file that stands last cannot grow in
    // place and moves after all.
    const std::uint64_t chunks = 3 * (romSize / RomLayout::kChunk + 1);
    // And the signature area after the used size, read once an attempt.
    expect(file.reads() <= static_cast<int>(4 + chunks),
        "the plan made " + std::to_string(file.reads()) + " reads");
    expect(file.bytesRead() <= 3 * romSize + 0x202, "the plan read more bytes than it needs");
    expect(plan.sizeBefore == fileSize, "the plan has the wrong size before");

    MemoryRomFile again(rom);
    const RomLayout layout = RomLayout::read(again, fileSize);
    const Model model(rom);
    // The check goes one way. An accepted layout must agree with the model, but a layout refused
    // where the model finds nothing wrong only has to give its reason.
    if (layout.ok()) {
        expect(model.inside, "a layout was read from tables that point outside the file");
        expect(static_cast<std::uint64_t>(layout.usedEnd()) == model.usedEnd,
            "the layout ends at " + HexNumber::text(static_cast<std::uint64_t>(layout.usedEnd()))
                + ", the last used byte is at " + HexNumber::text(model.usedEnd));
    } else {
        expect(!layout.reason().empty(), "a layout was refused without a reason");
    }

    if (!plan.ok()) {
        expect(!plan.reason.empty(), "a plan was refused without a reason");
        expect(plan.writes.empty(), "a refused plan has writes");
        expect(plan.sizeAfter == plan.sizeBefore, "a refused plan changes the size");
        // With sound tables and the padding there, only the tables' 4 GiB
        // reach refuses a move.
        if (layout.ok() && fileId < layout.fileCount() && newSize > 0
            && static_cast<std::uint64_t>(newSize) <= kFourGiB) {
            // Works out anew where a move would go. With the last used byte ending at 0x4D10 the
            // file starts at 0x4E00, and a new size of 0x1001 takes a slot of 0x1200 bytes, up to
            // 0x6000.
            const std::uint64_t start = roundUp(model.usedEnd, kAlignment);
            const std::uint64_t slotEnd
                = start + roundUp(static_cast<std::uint64_t>(newSize), kAlignment);
            const std::uint64_t used = layout.usedRomSize();
            // `used & (~used + 1)` keeps the lowest set bit, which is the alignment the old used
            // size happens to have, here at most 0x200: 0x4C30 gives 0x10, and 0x8000 gives 0x200.
            // A used size of 0 has no such bit and would make `roundUp` divide by zero, so it
            // takes the full alignment.
            const std::uint64_t usedAlignment
                = used == 0 ? kAlignment : std::min<std::uint64_t>(used & (~used + 1), kAlignment);
            // The slot may end at 4 GiB exactly, but the new used size must stay below it, because
            // it is stored in a header field of four bytes.
            const bool addressable = slotEnd <= kFourGiB
                && roundUp(start + static_cast<std::uint64_t>(newSize), usedAlignment) < kFourGiB;
            // The bytes after the used size follow the new one, and need
            // padding there too, unless they are padding themselves.
            const std::uint64_t fileEnd = start + static_cast<std::uint64_t>(newSize);
            // The used size never goes down. A file that ends at 0x5E01 with an alignment of 0x10
            // gives 0x5E10, unless the old used size was larger.
            const std::uint64_t usedAfter
                = std::max<std::uint64_t>(roundUp(fileEnd, usedAlignment), used);
            std::uint64_t reach = slotEnd;
            if (usedAfter > used && used < rom.size()) {
                const std::uint64_t n
                    = std::min<std::uint64_t>(RomLayout::kSignatureSize, rom.size() - used);
                const bool blank = std::all_of(rom.begin() + static_cast<std::ptrdiff_t>(used),
                    rom.begin() + static_cast<std::ptrdiff_t>(used + n),
                    [](std::uint8_t b) { return b == 0x00 || b == 0xFF; });
                if (!blank)
                    reach = std::max(reach, usedAfter + n);
            }
            // Room past the ROM's end comes from growing it and needs no padding, so only the
            // bytes the ROM has are looked at. Where the used part ends at the ROM's end the loop
            // does not run and the room counts as padded.
            const std::size_t to
                = static_cast<std::size_t>(std::min<std::uint64_t>(reach, rom.size()));
            const auto from = static_cast<std::size_t>(model.usedEnd);
            // Padding is 0x00 and 0xFF in any mix, up to a bound on how often
            // the two take turns.
            std::size_t turns = 0;
            bool padded = true;
            for (std::size_t i = from; i < to && padded; ++i) {
                padded = rom[i] == 0x00 || rom[i] == 0xFF;
                // Counts the stretches of equal bytes: 00 00 FF FF 00 makes three. The first byte
                // opens a stretch by itself, so the byte before the room, which belongs to a used
                // span, is not compared.
                turns += i == from || rom[i] != rom[i - 1];
            }
            padded = padded && turns <= FreeSpace::kMostStretches;
            expect(!(addressable && padded), "a move with room for it was refused: " + plan.reason);
        }
        return report;
    }

    // A plan.
    expect(layout.ok() && model.inside, "a plan was made on tables that lie");
    const std::uint64_t usedEnd = model.usedEnd;
    const std::uint64_t start = static_cast<std::uint64_t>(plan.newSpan.offset);
    const std::uint64_t slotEnd = start + roundUp(static_cast<std::uint64_t>(newSize), kAlignment);
    const std::uint64_t oldEnd = rom.size();
    const auto sizeAfter = static_cast<std::uint64_t>(plan.sizeAfter);
    expect(plan.newSpan.size == newSize, "the new span is not the new size");
    // Where the file grows in place it stood last, after every other used
    // span but the signature area; else it goes after the last used byte.
    const std::uint64_t entry = le(rom, H::kAllocationTableField, 4) + std::uint64_t { fileId } * 8;
    const std::uint64_t ownStart = le(rom, entry, 4);
    const std::uint64_t ownEnd = le(rom, entry + 4, 4);
    const std::uint64_t signature = le(rom, H::kUsedSizeField, 4);
    std::uint64_t roomFrom = usedEnd;
    if (plan.inPlace) {
        roomFrom = ownEnd;
        expect(start == ownStart, "a file grown in place does not start where it stood");
        for (const auto& span : model.spans) {
            const bool own = span.offset == ownStart && span.end() == ownEnd;
            if (!own && span.offset != signature)
                expect(span.end() <= ownStart, "a file grown in place did not stand last");
        }
    } else {
        // Together these bounds leave one possible start, the first multiple of 0x200 at or after
        // the last used byte: for 0x4D10 only 0x4E00 passes.
        expect(start % kAlignment == 0, "the new file is not on the table's alignment");
        expect(start >= usedEnd, "the new file starts before the last used byte");
        expect(start < usedEnd + kAlignment, "the new file leaves unused room before it");
        expect(!model.overlaps(start, static_cast<std::uint64_t>(newSize)),
            "the new file lies over a used span");
    }
    expect(sizeAfter >= oldEnd && sizeAfter <= kFourGiB, "the size after is out of bounds");
    // A moved signature area, and the used size itself where the file does
    // not start on the alignment, may reach past the aligned file.
    std::uint64_t reach = std::max<std::uint64_t>(slotEnd, plan.usedSizeAfter);
    for (const auto& write : plan.writes) {
        if (write.kind == FileMovePlan::Write::Kind::Signature)
            reach = std::max<std::uint64_t>(
                reach, static_cast<std::uint64_t>(write.offset) + write.bytes.size());
    }
    // A ROM that grows must end exactly where the furthest of the slot, the used size and a moved
    // signature area ends. One that does not grow must have had room for all three.
    expect(plan.grows() ? sizeAfter == reach : reach <= oldEnd,
        "the ROM grows by other than what the aligned file reaches past the end");

    // Nothing but padding from the last used byte to the end of the aligned
    // new file, as far as the file reaches; what the new file goes over is
    // kept stretch by stretch, byte for byte.
    std::uint64_t kept = plan.inPlace ? ownEnd : start;
    for (const FreeSpace::Stretch& stretch : plan.under) {
        // Walks the ROM along with the stretches, so FF FF FF 00 00 matches a stretch of three
        // 0xFF and one of two 0x00. `kept` stays at the first byte that differs, and the check
        // after the loop then finds the cover too short as well.
        for (std::int64_t i = 0; i < stretch.length && kept < oldEnd; ++i, ++kept)
            if (rom[static_cast<std::size_t>(kept)] != stretch.byte) {
                expect(false, "the padding kept under the new file is not the ROM's");
                break;
            }
    }
    // The cover must end where the new file or the old ROM ends, whichever comes first. The outer
    // `max` is for a file with no old padding under it, such as one that starts past the old end:
    // there `kept` must not have moved.
    expect(kept
            == std::max(plan.inPlace ? ownEnd : start,
                std::min(oldEnd, start + static_cast<std::uint64_t>(newSize))),
        "the padding kept under the new file does not cover what the file has there");
    // Goes on to the end of the aligned slot, further than the stretches above, which stop where
    // the file itself does.
    for (std::uint64_t i = roomFrom; i < std::min(slotEnd, oldEnd); ++i) {
        const std::uint8_t b = rom[static_cast<std::size_t>(i)];
        if (b != 0x00 && b != 0xFF) {
            expect(false,
                "the new file's room holds " + HexNumber::text(rom[static_cast<std::size_t>(i)])
                    + " at " + HexNumber::text(i));
            break;
        }
    }
    if (usedEnd < std::min(slotEnd, oldEnd))
        expect(plan.padding == 0x00 || plan.padding == 0xFF, "the padding is no padding");

    // The header writes are applied to this copy, and the checksum, used size and capacity are
    // judged on the outcome after the loop. A field the plan leaves alone keeps its old value and
    // is checked all the same.
    Bytes header(rom.begin(), rom.begin() + H::kSize);
    int entries = 0;
    const std::uint64_t entryAt
        = le(rom, H::kAllocationTableField, 4) + std::uint64_t { fileId } * 8;
    for (const auto& write : plan.writes) {
        const auto offset = static_cast<std::uint64_t>(write.offset);
        const std::uint64_t count = write.bytes.size();
        switch (write.kind) {
        case FileMovePlan::Write::Kind::AllocationEntry:
            ++entries;
            expect(offset == entryAt && count == 8, "the table entry is written elsewhere");
            if (count == 8) {
                // Compared in 64 bits, so a start or end cut down to fit the entry's four bytes
                // shows up as a mismatch.
                expect(le(write.bytes, 0, 4) == start
                        && le(write.bytes, 4, 4) == start + static_cast<std::uint64_t>(newSize),
                    "the table entry is not the new span");
                expect(write.before
                        == Bytes(rom.begin() + static_cast<std::ptrdiff_t>(entryAt),
                            rom.begin() + static_cast<std::ptrdiff_t>(entryAt + 8)),
                    "the table entry's old bytes are not the file's");
            }
            break;
        case FileMovePlan::Write::Kind::Header:
            // Only these three fields may change, each at its full width. A write anywhere else in
            // the header is reported.
            expect((offset == H::kCapacityField && count == 1)
                    || (offset == H::kUsedSizeField && count == 4)
                    || (offset == H::kChecksumField && count == 2),
                "a header write at " + HexNumber::text(offset) + " of " + std::to_string(count)
                    + " bytes");
            if (offset + count <= header.size())
                std::copy(write.bytes.begin(), write.bytes.end(),
                    header.begin() + static_cast<std::ptrdiff_t>(offset));
            break;
        case FileMovePlan::Write::Kind::Signature: {
            // The bytes after the old used size, now after the new one.
            const std::uint64_t usedBefore = le(rom, H::kUsedSizeField, 4);
            const std::uint64_t usedNow = plan.usedSizeAfter;
            expect(offset == usedNow && offset >= start + static_cast<std::uint64_t>(newSize),
                "the signature area is moved elsewhere than after the new used size");
            // The bound on `usedBefore + count` has to come before `std::equal`, which would
            // otherwise read past the ROM.
            expect(count <= RomLayout::kSignatureSize && usedBefore + count <= oldEnd
                    && std::equal(write.bytes.begin(), write.bytes.end(),
                        rom.begin() + static_cast<std::ptrdiff_t>(usedBefore)),
                "the signature area moved is not the one after the old used size");
            for (std::uint64_t i = offset; i < std::min(offset + count, oldEnd); ++i) {
                const std::uint8_t b = rom[static_cast<std::size_t>(i)];
                if (b != 0x00 && b != 0xFF) {
                    expect(false, "the signature area is moved over bytes that are no padding");
                    break;
                }
            }
            expect(offset + count <= sizeAfter, "the signature area lies past the new end");
            // Only bytes the old ROM had can be kept. For 0x80 bytes moved to 0x5FC0 in a ROM that
            // ends at 0x6000, `before` holds 0x40 bytes, and for a place wholly past the end it is
            // empty.
            expect(write.before
                    == Bytes(rom.begin() + static_cast<std::ptrdiff_t>(std::min(offset, oldEnd)),
                        rom.begin()
                            + static_cast<std::ptrdiff_t>(std::min(offset + count, oldEnd))),
                "the bytes kept of the signature area's new place are not the ROM's");
            break;
        }
        case FileMovePlan::Write::Kind::Fill:
            expect(offset >= oldEnd && offset >= usedEnd && offset + count <= sizeAfter,
                "a fill at " + HexNumber::text(offset)
                    + " lies in the old file or past the new end");
            // A fill may lie on either side of the new file: in the gap between the old end and
            // the aligned start, or after the file.
            expect(offset >= start + static_cast<std::uint64_t>(newSize) || offset + count <= start,
                "a fill lies over the new file");
            expect(std::all_of(write.bytes.begin(), write.bytes.end(),
                       [&](std::uint8_t b) { return b == plan.padding; }),
                "a fill is not the padding");
            break;
        }
    }
    expect(entries == 1, "the plan writes " + std::to_string(entries) + " table entries");

    // The sum runs over the header bytes before the checksum field, with the plan's writes in
    // place. A ROM that came with a wrong checksum therefore passes only if the plan puts it
    // right.
    expect(Checksum::crc16(header.data(), H::kChecksumField) == le(header, H::kChecksumField, 2),
        "the header's checksum is not its CRC-16");
    const std::uint64_t usedAfter = le(header, H::kUsedSizeField, 4);
    expect(usedAfter >= start + static_cast<std::uint64_t>(newSize) && usedAfter <= sizeAfter,
        "the used size " + HexNumber::text(usedAfter)
            + " does not cover the new file within the ROM");
    // A ROM that keeps its size is measured by its used size, so a long unused tail does not call
    // for a larger capacity.
    const std::uint64_t needed = plan.grows() ? sizeAfter : usedAfter;
    const std::uint8_t before = rom[H::kCapacityField];
    const std::uint8_t after = header[H::kCapacityField];
    expect(capacity(after) >= needed, "the capacity does not hold the ROM");
    // A raised code must be the smallest that fits: for 0x90000 bytes code 2 holds 0x80000 and
    // code 3 holds 0x100000, so only 3 passes. Testing `after > before` first makes sure that
    // `after - 1` does not wrap below zero.
    expect(after == before
            || (after > before && capacity(static_cast<std::uint8_t>(after - 1)) < needed),
        "the capacity was raised when the ROM did not outgrow it, or by more than it needs");
    return report;
}

} // namespace quendle
