#pragma once

// ours
#include "CartridgeHeader.h"
#include "CartridgeImage.h"

// std
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// Lays out a ROM with a real file system: the header's game code and table
// fields where CartridgeHeader puts them, a file name table with the directories the
// files' paths name, a file allocation table, and each file's bytes at the
// offset chosen for it. The overlays' ids come first, as in the games, so a
// reader that takes the first file id for 0 finds the wrong file.
//
//   CartridgeBuilder rom("ADAE");
//   rom.addFile("fielddata/pokemon_trade/fld_trade.narc", NarcBuilder::build(records), 0x3860E00);
//   rom.build().write(path);
//
// Lying tables for tests come from redirectDirectory and setAllocation, or
// from CartridgeImage::put over the built image.
//
// By default the header holds only the game code, the title, the version
// byte and the table fields. setHeaderLayout gives it the rest of what a
// ROM uses, for readers of the whole layout.
class CartridgeBuilder {
public:
    static constexpr std::int64_t kDefaultRomSize = 64LL * 1024 * 1024;
    static constexpr std::int64_t kNextFree = -1;
    static constexpr std::int64_t kAlignment = 0x20;

    // The header's other pieces, each laid as bytes of its own where it
    // says (files placed with kNextFree go round them), and the header's
    // used size, capacity and checksum. Pieces of size 0 are left out.
    struct HeaderLayout {
        FileSpan arm9;
        FileSpan arm7;
        FileSpan arm9Overlays; // a whole number of 32-byte entries
        FileSpan arm7Overlays;
        std::int64_t banner = 0; // 0 for none
        std::uint16_t bannerVersion = 1; // 1, 2, 3 or 0x0103
        // The used ROM size; by default the end of the last piece laid.
        std::optional<std::uint32_t> usedSize;
        // The signature area's bytes of their own right after the used size.
        bool signature = false;
        // The capacity code; by default the smallest chip that holds the ROM.
        std::optional<std::uint8_t> capacity;
        // Fills everything after the last piece (and the signature) to the end.
        std::optional<std::uint8_t> tailPadding;
    };

    explicit CartridgeBuilder(
        std::string_view gameCode = "ADAE", std::int64_t romSize = kDefaultRomSize);

    // Where the tables go; by default the FNT right after the header
    // and the FAT right after it.
    CartridgeBuilder& setTableOffsets(std::int64_t nameTable, std::int64_t allocationTable);
    // Files with ids before the named ones (default 2), each a few bytes of its own.
    CartridgeBuilder& setOverlayCount(int count);
    // The header's title, NUL-padded to 12 bytes (by default the letters a
    // to l), and its version byte (by default 0).
    CartridgeBuilder& setTitle(std::string_view title);
    CartridgeBuilder& setVersionByte(std::uint8_t version);
    CartridgeBuilder& setHeaderLayout(const HeaderLayout& layout);
    // The banner's size for its version, or 0 for a version no banner has.
    static std::int64_t bannerSize(std::uint16_t version);

    // Adds a file; its directories are made as its path first names them.
    // kNextFree places it after everything laid out so far.
    CartridgeBuilder& addFile(
        const std::string& path, std::vector<std::uint8_t> bytes, std::int64_t offset = kNextFree);

    // The entry naming directory `path` in its parent's sub-table carries the
    // id of directory `target` ("" for the root) instead of its own.
    CartridgeBuilder& redirectDirectory(const std::string& path, const std::string& target);
    // The allocation table gives file `path` this span instead of its own.
    CartridgeBuilder& setAllocation(
        const std::string& path, std::uint32_t start, std::uint32_t end);

    // Lays everything out. Throws std::logic_error when pieces overlap or do
    // not fit, so a fixture cannot lie about what it built.
    CartridgeImage build() const;

    // Bytes of their own for a file: no two seeds give the same run.
    static std::vector<std::uint8_t> pattern(std::size_t count, std::uint32_t seed);

private:
    struct Entry {
        bool directory;
        std::string name;
        int index; // into directories_ or files_
    };
    struct Directory {
        std::string path;
        int parent;
        std::vector<Entry> entries;
    };
    struct File {
        std::string path;
        std::vector<std::uint8_t> bytes;
        std::int64_t offset;
    };

    int directory(const std::string& path);
    void finishHeader(CartridgeImage& image, std::vector<std::uint8_t>& header,
        const std::vector<FileSpan>& taken) const;

    std::string gameCode_;
    std::string title_ = "abcdefghijkl";
    std::uint8_t versionByte_ = 0;
    std::int64_t romSize_;
    std::int64_t nameTableOffset_ = CartridgeHeader::kSize;
    std::int64_t allocationTableOffset_ = kNextFree;
    int overlays_ = 2;
    std::vector<Directory> directories_;
    std::vector<File> files_;
    std::map<std::string, std::string> redirects_;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> allocations_;
    std::optional<HeaderLayout> headerLayout_;
};

} // namespace quendle
