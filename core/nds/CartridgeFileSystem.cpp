// ours
#include "CartridgeFileSystem.h"
#include "ByteReader.h"
#include "CartridgeHeader.h"
#include "HexNumber.h"

// std
#include <algorithm>
#include <array>
#include <string>

namespace quendle {

namespace {

    // Resolves a path by walking the name table, one directory for each part of the path, until
    // the last part gives a file id, which the allocation table turns into a span. load() runs
    // ahead of each walk but does its work once, leaving the name table in names_ and its outcome
    // in loadResult_. Directories are handled as indices from 0, the root, while the table stores
    // them as ids from kFirstDirectoryId. Broken tables come back as Damaged, apart from a path
    // that simply isn't there.
    constexpr int kMaxNameLength = 0x7F;
    constexpr std::uint8_t kDirectoryBit = 0x80;
    constexpr std::uint32_t kMaxFileId = 0xEFFF;

    // Empty parts are kept, so "a//b", "a/" and an empty path each give one, which lookUp() then
    // refuses. The parts are views into `path` and last only as long as its characters do.
    std::vector<std::string_view> components(std::string_view path)
    {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            parts.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        return parts;
    }

} // namespace

CartridgeFileSystem::CartridgeFileSystem(RomFile& file, std::int64_t fileSize)
    : file_(file)
    , fileSize_(fileSize)
{
}

// Every caller has checked `at` against the table first; a number that still
// falls outside reads as one no walk accepts.
std::uint16_t CartridgeFileSystem::u16(std::size_t at) const
{
    return ByteReader(names_.data(), names_.size()).u16(at).value_or(0xFFFF);
}

std::uint32_t CartridgeFileSystem::u32(std::size_t at) const
{
    return ByteReader(names_.data(), names_.size()).u32(at).value_or(0xFFFFFFFF);
}

SpanLookup CartridgeFileSystem::load()
{
    if (loaded_)
        return loadResult_;
    // Set before the work, so a failure is remembered as well: after a failed read, later look-ups
    // get the same answer and the file isn't tried again.
    loaded_ = true;
    loadResult_ = [this]() -> SpanLookup {
        if (fileSize_ < CartridgeHeader::kFileTableEnd)
            return SpanLookup::noFileTable("the file is shorter than a ROM header");
        CartridgeHeader header;
        // Only the 16 bytes from 0x40 to 0x50 are read, which hold the offset and size of both
        // tables. The length check above means the read isn't cut short.
        if (auto failure = CartridgeHeader::read(file_, fileSize_, CartridgeHeader::kNameTableField,
                CartridgeHeader::kFileTableEnd, header))
            return SpanLookup::readFailed(*failure);
        const auto fnt = header.nameTable().value_or(CartridgeHeader::Place {});
        const auto fat = header.allocationTable().value_or(CartridgeHeader::Place {});
        const std::uint64_t fntOffset = fnt.offset;
        const std::uint64_t fntSize = fnt.size;
        const std::uint64_t fatOffset = fat.offset;
        const std::uint64_t fatSize = fat.size;
        if (fntOffset == 0 && fntSize == 0 && fatOffset == 0 && fatSize == 0)
            return SpanLookup::noFileTable("the header names no file table");
        // A table that the header names but that can't be where it says is a
        // damaged ROM: taking it for "no table" would write at fixed offsets
        // into whatever file lies there now.
        const auto size = static_cast<std::uint64_t>(fileSize_);
        if (fntSize == 0 || fatSize == 0)
            return SpanLookup::damaged("the header gives its file table a size of 0");
        // The fields are 32 bits wide and summed in 64, so the sums can't wrap round to a small
        // number that would pass.
        if (fntOffset + fntSize > size || fatOffset + fatSize > size)
            return SpanLookup::damaged("the header's file table lies outside the file");
        nameTable_ = { static_cast<std::int64_t>(fntOffset), static_cast<std::int64_t>(fntSize) };
        allocationTable_
            = { static_cast<std::int64_t>(fatOffset), static_cast<std::int64_t>(fatSize) };
        const FileSpan headerSpan { 0, CartridgeHeader::kSize };
        if (nameTable_.overlaps(headerSpan) || allocationTable_.overlaps(headerSpan))
            return SpanLookup::damaged("the header's file table lies over the header itself");
        if (nameTable_.overlaps(allocationTable_))
            return SpanLookup::damaged("the file name table and the file allocation table overlap");
        // Each entry is 8 bytes, a 32-bit start and a 32-bit end.
        if (fatSize % 8 != 0)
            return SpanLookup::damaged("the file allocation table is " + HexNumber::text(fatSize)
                + " bytes long, which is no whole number of entries");

        // The size is bounded before names_ is given that much memory.
        if (fntSize > static_cast<std::uint64_t>(kMaxNameTableSize))
            return SpanLookup::damaged("the file name table is " + HexNumber::text(fntSize)
                + " bytes long, more than a ROM has");
        // The root's entry takes 8 bytes, and the directory count is read from its last two.
        if (fntSize < 8)
            return SpanLookup::damaged("the file name table is too short for its root");
        names_.resize(static_cast<std::size_t>(fntSize));
        if (auto failure = file_.read(nameTable_.offset, names_.data(), names_.size())) {
            names_.clear();
            return SpanLookup::readFailed(*failure);
        }
        // The root has no parent, so its parent field holds the number of directories instead.
        // Once count * 8 is known to fit, the entry of any index below the count can be read: 3
        // directories need 24 bytes.
        directoryCount_ = u16(6);
        if (directoryCount_ == 0 || directoryCount_ > kMaxDirectories
            || static_cast<std::size_t>(directoryCount_) * 8 > names_.size())
            return SpanLookup::damaged("the file name table claims "
                + std::to_string(directoryCount_) + " directories, which it cannot hold");
        return SpanLookup::found(nameTable_);
    }();
    return loadResult_;
}

SpanLookup CartridgeFileSystem::find(std::string_view path) { return lookUp(path, nullptr); }

// `fileId` is written only when the result is Found and otherwise keeps the caller's value.
SpanLookup CartridgeFileSystem::find(std::string_view path, std::uint32_t& fileId)
{
    return lookUp(path, &fileId);
}

SpanLookup CartridgeFileSystem::lookUp(std::string_view path, std::uint32_t* foundId)
{
    const SpanLookup loaded = load();
    if (loaded.kind != SpanLookup::Kind::Found)
        return loaded;

    const std::vector<std::string_view> parts = components(path);
    for (std::string_view part : parts) {
        // A stored name has seven bits for its length, so a longer part could match nothing.
        if (part.empty() || part.size() > kMaxNameLength)
            return SpanLookup::notFound("\"" + std::string(path) + "\" is not a file's path");
    }

    // The directories walked so far: a sub-table that names one of them again
    // would lead round in a circle.
    std::vector<int> walked { 0 };
    int directory = 0;
    for (std::size_t depth = 0; depth < parts.size(); ++depth) {
        const bool last = depth + 1 == parts.size();
        const std::string_view wanted = parts[depth];
        const std::size_t entry = static_cast<std::size_t>(directory) * 8;
        // A directory's entry holds the offset of its sub-table, counted from the start of the
        // name table, then the id of its first file, then its parent's id.
        std::size_t at = u32(entry);
        std::uint32_t fileId = u16(entry + 4);
        const std::string which = "directory " + HexNumber::text(kFirstDirectoryId + directory);
        if (at >= names_.size())
            return SpanLookup::damaged(
                "the sub-table of " + which + " lies outside the file name table");

        int next = -1;
        // `at` grows with every entry, so the walk ends at the table's end.
        while (next < 0) {
            if (at >= names_.size())
                return SpanLookup::damaged(
                    "the sub-table of " + which + " runs past the end of the file name table");
            // A 0 ends the sub-table. Otherwise the top bit marks a directory and the low seven
            // bits give the name's length: 0x83 is a directory with a three-byte name, and its
            // entry takes 1 + 3 + 2 = 6 bytes.
            const std::uint8_t head = names_[at];
            if (head == 0)
                break;
            const bool isDirectory = (head & kDirectoryBit) != 0;
            const std::size_t length = head & kMaxNameLength;
            if (length == 0)
                return SpanLookup::damaged("the sub-table of " + which + " has a nameless entry");
            const std::size_t entrySize = 1 + length + (isDirectory ? 2 : 0);
            // `at` is below the table's size here, so the subtraction can't wrap. The check must
            // come before the name and the id behind it are read.
            if (entrySize > names_.size() - at)
                return SpanLookup::damaged(
                    "a name in the sub-table of " + which + " runs past the file name table");
            const std::string_view name(reinterpret_cast<const char*>(&names_[at + 1]), length);
            if (isDirectory) {
                const int id = u16(at + 1 + length);
                const int child = id - kFirstDirectoryId;
                // Checked for each directory entry passed, wanted or not. It also keeps the read
                // of the child's own entry inside the table.
                if (child < 0 || child >= directoryCount_)
                    return SpanLookup::damaged("the sub-table of " + which + " names directory "
                        + HexNumber::text(static_cast<std::uint64_t>(id))
                        + ", which does not exist");
                // A directory counts only before the last part and a file only as the last, so an
                // entry of the wrong sort is passed over even if its name matches. Names are
                // compared byte for byte, upper and lower case being different.
                if (!last && name == wanted) {
                    if (std::find(walked.begin(), walked.end(), child) != walked.end())
                        return SpanLookup::damaged(
                            "the sub-table of " + which + " names itself or a directory above it");
                    // Parents are stored as ids, so the current index is turned back into one to
                    // compare.
                    const int parent = u16(static_cast<std::size_t>(child) * 8 + 6);
                    if (parent != kFirstDirectoryId + directory)
                        return SpanLookup::damaged("directory "
                            + HexNumber::text(static_cast<std::uint64_t>(id))
                            + " names another parent than the directory holding it");
                    next = child;
                }
            } else {
                // Ids from 0xF000 on belong to directories, so a file can't be numbered that high.
                if (fileId > kMaxFileId)
                    return SpanLookup::damaged(
                        "the sub-table of " + which + " runs out of file ids");
                if (last && name == wanted) {
                    SpanLookup found = fileSpan(fileId);
                    if (foundId && found.kind == SpanLookup::Kind::Found)
                        *foundId = fileId;
                    return found;
                }
                // File ids aren't stored but counted, so each file before the wanted one has to be
                // walked. Directories take none: with a first id of 5, a file, a directory and a
                // file give the second file id 6.
                ++fileId;
            }
            at += entrySize;
        }
        // For the last part `next` is never set, so a sub-table that ends without a match always
        // comes here.
        if (next < 0)
            return SpanLookup::notFound("the ROM has no file " + std::string(path));
        directory = next;
        walked.push_back(directory);
    }
    return SpanLookup::notFound("the ROM has no file " + std::string(path));
}

SpanLookup CartridgeFileSystem::fileSpan(std::uint32_t fileId)
{
    // Checked against the count of whole entries, so the read below stays inside the allocation
    // table.
    if (static_cast<std::int64_t>(fileId) >= allocationTable_.size / 8)
        return SpanLookup::damaged(
            "file " + std::to_string(fileId) + " has no entry in the file allocation table");
    std::array<std::uint8_t, 8> entry {};
    if (auto failure = file_.read(allocationTable_.offset + static_cast<std::int64_t>(fileId) * 8,
            entry.data(), entry.size()))
        return SpanLookup::readFailed(*failure);
    const ByteReader in(entry.data(), entry.size());
    // The array holds exactly the 8 bytes both reads need, so they have values. Held in 64 bits,
    // the two can be subtracted without wrapping.
    const std::int64_t start = *in.u32(0);
    const std::int64_t end = *in.u32(4);
    if (end < start)
        return SpanLookup::damaged("file " + std::to_string(fileId) + " ends before it starts");
    if (end > fileSize_)
        return SpanLookup::damaged("file " + std::to_string(fileId) + " ends at "
            + HexNumber::text(end) + ", past the end of the ROM");
    // The end is exclusive: 0x4000 to 0x4A00 is 0xA00 bytes. Equal ends pass as a file of length
    // 0.
    return SpanLookup::found({ start, end - start });
}

} // namespace quendle
