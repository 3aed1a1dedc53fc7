#pragma once

// ours
#include "FileSpan.h"
#include "RomFile.h"
#include "SpanLookup.h"

// std
#include <cstdint>
#include <map>
#include <vector>

namespace quendle {

// A NARC archive inside the ROM, read and laid out anew by this one class:
// the 16-byte header (its byte-order mark and version in the games' order or
// swapped, as some tools write them), then the sections BTAF (member table),
// BTNF (names, kept as they are) and GMIF (the members' bytes). Every section
// must lie inside the archive's span and every member inside GMIF. Opening
// reads four small headers; each member costs one 8-byte read, so nothing is
// allocated after the member count the archive claims.
class NarcArchive {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::int64_t kHeaderSize = 16;
    static constexpr std::int64_t kSectionHeaderSize = 8;
    static constexpr std::int64_t kMemberTableHeaderSize = 12; // BTAF: magic, size, count, reserved
    static constexpr std::int64_t kMemberEntrySize = 8; // start, end: u32 each, from GMIF's data

    // `archive` must lie inside the file, as CartridgeFileSystem gives it.
    NarcArchive(RomFile& file, FileSpan archive);

    // Found (its span is GMIF's data), Damaged or ReadFailed.
    SpanLookup open();

    // How the header wrote its byte-order mark and version: FE FF 00 01 as
    // the games do, or FF FE 01 00. Nothing is ever written over either.
    enum class HeaderForm { Games, Swapped };

    // The members the archive holds; 0 before a successful open().
    int memberCount() const { return count_; }
    // Games before a successful open().
    HeaderForm headerForm() const { return headerForm_; }

    // Member `index`'s absolute span: Found, NotFound for an index outside the
    // archive, Damaged or ReadFailed.
    SpanLookup member(int index);

    // Found (GMIF's data) when a member may be written: every member lies
    // inside the data and none shares a byte with another. Damaged, saying
    // which, or ReadFailed. Reads the whole member table, once; reading a
    // member needs none of it.
    SpanLookup writable();

    // The archive laid out anew with `replaced` members in place of its own:
    // every member keeps its index and its bytes unless replaced, in index
    // order, each starting on a 4-byte boundary as the games lay them; the
    // header (its byte-order form included) and the name section stay as they
    // were, and the sizes follow. Found with the bytes in `out`; Damaged when
    // the archive could not be written in place either (the same checks as
    // writable()) or an index lies outside it; ReadFailed. The archive is
    // read once, whole, after open(); the caller writes the result wherever it
    // has room for it.
    SpanLookup laidOut(const std::map<int, Bytes>& replaced, Bytes& out);

private:
    SpanLookup readSection(std::int64_t at, const char* magic, std::int64_t limit,
        std::int64_t minimumSize, FileSpan& section);
    // Why the member table at `table` cannot be written through, or empty.
    std::string unwritable(const std::uint8_t* table) const;

    RomFile& file_;
    FileSpan archive_;
    bool open_ = false;
    int count_ = 0;
    HeaderForm headerForm_ = HeaderForm::Games;
    FileSpan members_; // BTAF, whole
    FileSpan names_; // BTNF, whole
    FileSpan data_; // GMIF's data
};

} // namespace quendle
