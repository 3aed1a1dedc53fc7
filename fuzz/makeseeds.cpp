// ours
#include "BpsEncoder.h"
#include "CartridgeBuilder.h"
#include "CartridgeHeader.h"
#include "FaultyFileSystem.h"
#include "FreeSpaceTarget.h"
#include "GameRomFixture.h"
#include "GameTable.h"
#include "Journal.h"
#include "LayoutRomFixture.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "MemorySink.h"
#include "MessageFile.h"
#include "MessageTarget.h"
#include "NarcBuilder.h"
#include "RomFixture.h"
#include "RomLayout.h"
#include "SessionScript.h"
#include "TextCodec.h"
#include "TradeTable.h"

// std
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Writes the seed corpus of every fuzz target: makeseeds FOLDER (fuzz/corpus).
// Each seed is one thing the user does or one kind of file, so that the
// fuzzer starts from every command and every file shape.

namespace {

using quendle::FileOp;
using quendle::SessionScript;
using quendle::TradeList;
using Bytes = std::vector<std::uint8_t>;

// Sets only the code and the values, so the shape and length stay at the defaults of
// SessionScript::File. Called with no argument it describes a Diamond ROM with the shipped values.
SessionScript::File rom(SessionScript::Code code = SessionScript::Diamond,
    SessionScript::Values values = SessionScript::Shipped)
{
    SessionScript::File file;
    file.code = code;
    file.values = values;
    return file;
}

// The counterpart of rom for files where the shape and the exact length matter. The values stay at
// their default, so a seed that needs both has to set the fields itself, as stored-values does
// with `raw`.
SessionScript::File shaped(SessionScript::Shape shape, std::uint16_t length,
    SessionScript::Code code = SessionScript::Diamond)
{
    SessionScript::File file;
    file.shape = shape;
    file.length = length;
    file.code = code;
    return file;
}

// Lengths of a NearTable file: 40 + n ends n bytes into the table.
constexpr std::uint16_t kWholeTable = 40 + 320;
// 40 + 80 + 48 = 168 bytes, so the file ends 128 bytes into the table: trade 1 with its 80 bytes
// is whole and trade 2 is cut after 48.
constexpr std::uint16_t kInsideTrade2 = 40 + 80 + 0x30;

// Appends one whole edit to the end of the script. The select has to come first, since the rows
// and the id carry no trade number of their own. The caller must already have added the open.
void edit(SessionScript& s, int trade, int requested, int offered, int item, const std::string& id)
{
    s.select(trade)
        .row(TradeList::RequestedSpecies, requested)
        .row(TradeList::OfferedSpecies, offered)
        .row(TradeList::HeldItem, item)
        .id(id)
        .save();
}

std::vector<std::pair<std::string, Bytes>> sessionSeeds()
{
    // The first of each pair becomes the seed's file name in writeAll, so names must differ within
    // one list.
    std::vector<std::pair<std::string, Bytes>> seeds;

    // The number given to open, setCode, rewrite and replace is an index into the list of files
    // the script is built with; trades count from 1.
    SessionScript editSave({ rom() });
    editSave.open(0);
    edit(editSave, 1, 25, 150, 1, "12345");
    // Trade 2 is saved without an edit, right after a save that had one.
    editSave.select(2).save();
    seeds.emplace_back("edit-and-save", editSave.bytes());

    // The ids run along the edges of 16 bits: 0, 1, 32768 with only the top bit set, and 65535.
    // The rows include 0 and -1, one before the first.
    SessionScript everyTrade({ rom(SessionScript::Pearl) });
    everyTrade.open(0);
    edit(everyTrade, 1, 493, 0, 464, "0");
    edit(everyTrade, 2, -1, 1, 0, "65535");
    edit(everyTrade, 3, 0, 493, 112, "32768");
    edit(everyTrade, 4, 7, 8, 9, "1");
    seeds.emplace_back("every-trade", everyTrade.bytes());

    SessionScript ids({ shaped(SessionScript::NearTable, kWholeTable) });
    ids.open(0).select(3);
    // 65535 is the last number that fits 16 bits and 65536 the first that does not. Each text gets
    // its own save, so that a later text cannot hide what an earlier one did.
    for (const char* text : { "65535", "65536", "-1", "12.5", "", "1e3", " 7 ", "+5", "x" })
        ids.id(text).save();
    seeds.emplace_back("id-texts", ids.bytes());

    SessionScript shortFiles({ shaped(SessionScript::Small, 4096),
        shaped(SessionScript::NearTable, kInsideTrade2, SessionScript::Pearl),
        shaped(SessionScript::Stub, 15) });
    // The bound is the number of files listed above. Trades 1 and 2 are edited in each file
    // because kInsideTrade2 ends between them: the first is there in full, the second only in
    // part.
    for (int file = 0; file < 3; ++file) {
        shortFiles.open(file);
        edit(shortFiles, 1, 1, 2, 3, "4");
        edit(shortFiles, 2, 1, 2, 3, "4");
    }
    seeds.emplace_back("short-files", shortFiles.bytes());

    SessionScript notRoms({ rom() });
    // A real ROM is opened first, so each special file is tried while another is in use. The
    // select and save after it show which state the attempt left behind.
    notRoms.open(0).select(3);
    for (auto special : { SessionScript::Missing, SessionScript::Folder, SessionScript::Fifo,
             SessionScript::Cancelled })
        notRoms.openSpecial(special).select(4).save();
    seeds.emplace_back("not-roms", notRoms.bytes());

    SessionScript refusedFirst({ rom(SessionScript::Lowercase), rom(SessionScript::NulEnd) });
    // No select follows open(1), so the last save runs with whatever selection the second open
    // leaves.
    refusedFirst.open(0).select(1).id("5").save().open(1).save();
    seeds.emplace_back("refused-codes", refusedFirst.bytes());

    SessionScript codeChange({ rom() });
    // The file is never opened again after this line: each save below meets a file whose code or
    // whole content changed since the editor read it, at the end a stub of 12 bytes.
    codeChange.open(0).select(1).id("1").save();
    codeChange.setCode(0, SessionScript::LastLetter).save();
    codeChange.setCode(0, SessionScript::Pearl).save();
    codeChange.rewrite(0, shaped(SessionScript::Stub, 12)).save();
    seeds.emplace_back("code-changes-on-disk", codeChange.bytes());

    SessionScript oddValues({ rom(SessionScript::Pearl, SessionScript::NoRow) });
    oddValues.open(0).select(1).save();
    // Two choices in a row with no save between them, so the save sees the offered species after
    // it went to row 4 and then to -1.
    oddValues.row(TradeList::OfferedSpecies, 4).row(TradeList::OfferedSpecies, -1).save();
    oddValues.select(2).save().select(4).save();
    seeds.emplace_back("values-without-rows", oddValues.bytes());

    SessionScript::File raw = rom(SessionScript::Diamond, SessionScript::RawValues);
    // One group of four 16-bit values for each trade saved below. 0x01ED is 493, the highest
    // species row that every-trade picks, and 0x01EE is the next number; 0x7FFF, 0x8000 and 0xFFFF
    // are the edges of signed and unsigned 16 bits.
    raw.raw = { { { 0x0123, 0x8A01, 0x00FF, 0x3039 }, { 0xFFFF, 0x0000, 0x01D0, 0x8000 },
        { 0x01ED, 0x01EE, 0x7FFF, 0xFFFF }, { 1, 2, 3, 4 } } };
    SessionScript rawValues({ raw });
    rawValues.open(0);
    // Saving with no edit shows whether odd stored values get through the editor unharmed.
    for (int trade = 1; trade <= 4; ++trade)
        rawValues.select(trade).save();
    seeds.emplace_back("stored-values", rawValues.bytes());

    SessionScript faults({ rom() });
    // A fault is scripted ahead of the commands meant to run into it, so the order of these calls
    // is the test: the write fault is in place before the open and the edit, the close fault just
    // before a save.
    faults.fault(FileOp::Write, 2, 0).open(0);
    edit(faults, 1, 10, 20, 30, "40");
    faults.fault(FileOp::Close, 3, 1).save();
    faults.fault(FileOp::Read, 1, 2).select(2).save();
    faults.fault(FileOp::ResetAttributes, 1, 0).open(0);
    faults.fault(FileOp::Open, 1, 3).open(0).save();
    seeds.emplace_back("faults", faults.bytes());

    SessionScript secondRom({ rom(SessionScript::Diamond, SessionScript::NoRow),
        shaped(SessionScript::NearTable, kWholeTable, SessionScript::Pearl) });
    // The save comes straight after the second open, with trade 1 selected in the first ROM only.
    // The two ROMs differ in code and in values, so anything carried over from the first would
    // show.
    secondRom.open(0).select(1).open(1).save().select(1);
    seeds.emplace_back("second-rom", secondRom.bytes());

    SessionScript replaced({ rom(), rom(SessionScript::Pearl) });
    replaced.open(0).select(1).replace(0, SessionScript::ByFifo).select(2).save();
    replaced.replace(0, SessionScript::ByFolder).save().open(0);
    // File 0 becomes a ROM again and is reopened here, so that the two replacements below also
    // strike a file in use and not the folder left by the line above.
    replaced.rewrite(0, rom()).open(0).select(1).save();
    replaced.replace(0, SessionScript::Removed).select(3).save();
    replaced.replace(0, SessionScript::LinkToItself).open(0).save();
    seeds.emplace_back("replaced-under-the-editor", replaced.bytes());

    // The ROM in use is opened through a link and refused by its own name.
    SessionScript linked({ rom(), rom(SessionScript::Pearl) });
    // With two files in the list, the file after 1 is file 0 again, so opening file 1 really reads
    // file 0, whose code the next line changes.
    linked.replace(1, SessionScript::LinkToNext).open(1).select(2).id("777").save();
    linked.setCode(0, SessionScript::LastLetter).open(0).select(1).save();
    seeds.emplace_back("linked-rom", linked.bytes());

    // Open ROM refuses the file in use after its code changed: the trade
    // commands must not read it as a ROM any more.
    SessionScript reopen({ rom() });
    reopen.open(0).select(1).setCode(0, SessionScript::RawCode, "XXXX").open(0).select(2).save();
    seeds.emplace_back("regression-refused-reopen", reopen.bytes());

    return seeds;
}

std::vector<std::pair<std::string, Bytes>> hexSeeds()
{
    // Copies the characters alone, with no terminating zero, so the input is exactly as long as
    // the text.
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    // The digits go in pairs: 0G12 has its bad digit in the first pair and 120G in the second,
    // after a good one. The long run is 128 digits, or 64 bytes.
    return {
        { "field", text("018A") },
        { "odd-text", text("1") },
        { "bad-first-group", text("0G12") },
        { "bad-second-group", text("120G") },
        { "empty-text", {} },
        { "lowercase", text("abcdef") },
        { "long-run", text(std::string(128, 'F')) },
    };
}

// The results keep the order of the texts, so an index into the list is also the index of the name
// in the file. The problem text is dropped and value() taken directly, so every text passed in
// must be one the codec can encode.
std::vector<quendle::MessageFile::Codes> names(std::vector<std::string> texts)
{
    std::vector<quendle::MessageFile::Codes> codes;
    for (const std::string& text : texts) {
        std::string problem;
        codes.push_back(quendle::TextCodec::encode(text, problem).value());
    }
    return codes;
}

// The seeds of the message target are Diamond's names file (row of ADAE).
const int kDiamondRow
    = static_cast<int>(quendle::GameTable::find("ADAE") - quendle::GameTable::begin());

std::vector<std::pair<std::string, Bytes>> messageSeeds()
{
    using quendle::MessageFile;
    using quendle::MessageTarget;
    const std::vector<std::string> shipped { "Kazza", "Charap", "Gaspar", "Foppa", "Hilary",
        "Norton", "Mindy", "Meister" };
    const Bytes roomy = MessageFile::encode(names(shipped), 0x1234, 4);
    // Encoded without the third argument that `roomy` gets. The no-room seed and the gapped file
    // below both need this tighter form.
    const Bytes tight = MessageFile::encode(names(shipped), 0xBEEF);

    // A short first name leaves a gap that only packing can give back.
    std::string problem;
    // Only entry 0 changes, from the five letters of Kazza to one. The decode below reads bytes
    // that encode has just made, so its result is used without a check.
    auto gapped = names(shipped);
    gapped[0] = names({ "K" })[0];
    std::size_t overflow = 0;
    const Bytes gaps = MessageFile::decode(tight.data(), tight.size(), problem)
                           ->relaid(gapped, overflow)
                           .value();

    Bytes cut(tight.begin(), tight.end() - 2);
    Bytes hugeCount = tight;
    // With both bytes of the count at 0xFF the file claims 65535 texts in whichever order the
    // bytes are read.
    hugeCount[0] = hugeCount[1] = 0xFF;
    Bytes intoTable = tight;
    // An exclusive or changes the byte whatever it held before; writing a fixed value might leave
    // it the same.
    intoTable[7] ^= 0x01; // the first entry's offset, far past the span
    // A well-formed file with one name fewer than the shipped eight.
    auto seven = names(shipped);
    seven.pop_back();

    // Alphabet indexes: 0 A, 1 z, 2 space, 3 9, 4 é, 5 ♂, 6 …, 7 [, 8 a lone lead byte, 9 newline.
    const int none = 8;
    // Each input is a file, the index of the name to change, its new text as alphabet indexes, and
    // the game's row. longer-name turns the five letters of Kazza into the six of AzAzAz. The
    // names have indexes 0 to 7, so `none`, 8, picks no name. The two limit seeds use different
    // lengths: 11 letters for name 1 and 8 for name 5.
    return {
        { "unchanged", MessageTarget::input(roomy, none, {}, kDiamondRow) },
        { "one-letter", MessageTarget::input(roomy, 0, { 0 }, kDiamondRow) },
        { "longer-name", MessageTarget::input(roomy, 0, { 0, 1, 0, 1, 0, 1 }, kDiamondRow) },
        { "shorter-name", MessageTarget::input(roomy, 7, { 4 }, kDiamondRow) },
        { "no-room", MessageTarget::input(tight, 4, { 0, 1, 2, 3, 4, 5, 6 }, kDiamondRow) },
        { "over-the-limit",
            MessageTarget::input(roomy, 1, std::vector<std::uint8_t>(11, 1), kDiamondRow) },
        { "trainer-limit",
            MessageTarget::input(roomy, 5, std::vector<std::uint8_t>(8, 0), kDiamondRow) },
        { "unknown-character", MessageTarget::input(roomy, 2, { 0, 7 }, kDiamondRow) },
        { "not-utf8", MessageTarget::input(roomy, 3, { 8, 0 }, kDiamondRow) },
        { "newline", MessageTarget::input(roomy, 6, { 9 }, kDiamondRow) },
        { "empty-name", MessageTarget::input(roomy, 2, {}, kDiamondRow) },
        { "gaps", MessageTarget::input(gaps, 1, { 0, 1, 0, 1, 0, 1, 0, 1, 0, 1 }, kDiamondRow) },
        { "seven-texts",
            MessageTarget::input(MessageFile::encode(seven, 7, 2), 0, { 0 }, kDiamondRow) },
        { "cut-short", MessageTarget::input(cut, 0, { 0 }, kDiamondRow) },
        { "huge-count", MessageTarget::input(hugeCount, none, {}, kDiamondRow) },
        { "entry-past-span", MessageTarget::input(intoTable, none, {}, kDiamondRow) },
        { "no-file", MessageTarget::input({}, 0, { 0 }, kDiamondRow) },
    };
}

// A small ROM with a file table, as the filetable target reads it: a few
// directories, the trade archive, and one fault or none.
enum class TableFault {
    None,
    Moved,
    NoTradeFile,
    // The entry for the trade directory leads back to its own parent, so a walk that follows it
    // without a check never ends.
    DirectoryLoop,
    ThreeTrades,
    ShortRecord,
    FatPastEnd,
    ArchiveCut
};

// Builds the ROM around the one fault asked for. Faults in the files or directories go in before
// the build; the two allocation faults need the archive's address and so are made in a second
// build.
Bytes tableRom(TableFault fault)
{
    constexpr std::int64_t kSize = 0xA00;
    const std::string trades(quendle::TradeTable::kTradeFilePath);
    quendle::CartridgeBuilder rom("ADAE", kSize);
    rom.addFile("system/config.bin", quendle::CartridgeBuilder::pattern(0x20, 1));
    std::vector<Bytes> records;
    const auto shipped = quendle::RomFixture::shippedTrades();
    // Trades count from 1 but the shipped list from 0, hence the `trade - 1` below.
    for (int trade = 1; trade <= (fault == TableFault::ThreeTrades ? 3 : 4); ++trade) {
        records.push_back(
            quendle::RomFixture::record(trade, shipped[static_cast<std::size_t>(trade - 1)]));
        if (fault == TableFault::ShortRecord && trade == 2)
            records.back().resize(60);
    }
    // An extra file of 0x100 bytes goes in ahead of the trade archive, so the archive no longer
    // sits where the ROM without faults has it.
    if (fault == TableFault::Moved)
        rom.addFile(
            "fielddata/eventdata/zone_event.narc", quendle::CartridgeBuilder::pattern(0x100, 2));
    // Another file takes the archive's place in the same directory: the directory is still found
    // and only the last step of the path fails.
    if (fault == TableFault::NoTradeFile)
        rom.addFile(
            "fielddata/pokemon_trade/other.bin", quendle::CartridgeBuilder::pattern(0x30, 3));
    else
        rom.addFile(trades, quendle::NarcBuilder::build(records));
    rom.addFile("msgdata/msg.narc",
        quendle::NarcBuilder::build({ Bytes(6, 1), Bytes(10, 2), Bytes(3, 3) }));
    if (fault == TableFault::DirectoryLoop)
        rom.redirectDirectory("fielddata/pokemon_trade", "fielddata");
    const auto image = rom.build();
    // Without the trade file there is no entry for its path and at() would throw, so the span
    // stays empty. Neither fault that uses `start` leaves the file out.
    const auto span
        = image.files.count(trades) ? image.files.at(trades).span : quendle::FileSpan {};
    const auto start = static_cast<std::uint32_t>(span.offset);
    // Both faults keep the true start and move only the end: to 0xA04 in a ROM of 0xA00 bytes, or
    // to 0x30 bytes after the start, inside the archive.
    if (fault == TableFault::FatPastEnd || fault == TableFault::ArchiveCut) {
        quendle::CartridgeBuilder changed = rom;
        changed.setAllocation(trades, start,
            fault == TableFault::FatPastEnd ? static_cast<std::uint32_t>(kSize + 4) : start + 0x30);
        return changed.build().toBytes();
    }
    return image.toBytes();
}

std::vector<std::pair<std::string, Bytes>> fileTableSeeds()
{
    Bytes noTable = tableRom(TableFault::None);
    // Clears the header from the name table's field up to, but not including, kFileTableEnd, so
    // the ROM names no tables while their bytes are still in it.
    std::fill(noTable.begin() + quendle::CartridgeHeader::kNameTableField,
        noTable.begin() + quendle::CartridgeHeader::kFileTableEnd, 0);
    // The last seed ends one byte before kFileTableEnd, so the final byte of the table fields is
    // missing.
    return {
        { "trades", tableRom(TableFault::None) },
        { "moved-trades", tableRom(TableFault::Moved) },
        { "no-trade-file", tableRom(TableFault::NoTradeFile) },
        { "directory-loop", tableRom(TableFault::DirectoryLoop) },
        { "three-trades", tableRom(TableFault::ThreeTrades) },
        { "short-record", tableRom(TableFault::ShortRecord) },
        { "fat-past-end", tableRom(TableFault::FatPastEnd) },
        { "archive-cut", tableRom(TableFault::ArchiveCut) },
        { "no-table", noTable },
        { "shorter-than-a-header",
            Bytes(noTable.begin(), noTable.begin() + quendle::CartridgeHeader::kFileTableEnd - 1) },
    };
}

// A small ROM with every piece a cartridge header names, as the freespace
// target reads it: the binaries, their overlay table, the tables, the
// banner, two files, the signature area and a tail of padding.
quendle::CartridgeBuilder spaceRom(std::optional<std::uint8_t> padding = 0xFF,
    bool signature = true, std::optional<std::uint8_t> capacity = std::nullopt)
{
    quendle::CartridgeBuilder rom("ADAE", 0x3000);
    // The first table starts at 0x500, exactly where the ARM7 binary laid out below ends.
    rom.setTableOffsets(0x500, quendle::CartridgeBuilder::kNextFree);
    quendle::CartridgeBuilder::HeaderLayout header;
    // Each pair is an offset and a size, and the pieces must not overlap: the ARM9 binary ends at
    // 0x200 + 0x180 = 0x380, where its overlay table starts. That table's 0x40 bytes are two
    // entries of 32, which take the first two file ids.
    header.arm9 = { 0x200, 0x180 };
    header.arm9Overlays = { 0x380, 0x40 };
    header.arm7 = { 0x400, 0x100 };
    header.banner = 0x800;
    header.signature = signature;
    header.capacity = capacity;
    // Without a value the tail is not filled, which gives the zero-padded seed.
    header.tailPadding = padding;
    rom.setHeaderLayout(header);
    rom.addFile("data/config.bin", quendle::CartridgeBuilder::pattern(0x100, 1));
    // The lengths 0x23 and 0x81 are not multiples of four, so the archive also has members that
    // need padding.
    rom.addFile("msgdata/msg.narc",
        quendle::NarcBuilder::build({ Bytes(0x40, 1), Bytes(0x23, 2), Bytes(0x81, 3) }));
    return rom;
}

// The id of the message archive in spaceRom: the two overlays, config.bin, then it.
constexpr std::uint8_t kSpaceMessages = 3;

// Takes its own copy, so the caller's ROM stays whole for the other seeds. A size above the
// present one would add zeros instead of cutting.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<std::pair<std::string, Bytes>> freeSpaceSeeds()
{
    using quendle::FreeSpaceTarget;
    using quendle::LittleEndian;
    // The image is kept beside its bytes because its allocationTable offset is needed to find the
    // entry changed below.
    const auto padded = spaceRom().build();
    const Bytes rom = padded.toBytes();
    // Read back from the header of the built ROM, so the edits below follow any change to
    // spaceRom. The seeds that cut a ROM built with other options use the same number, so neither
    // the signature nor the capacity may shift the used size.
    const std::size_t used
        = LittleEndian::u32(rom.data() + quendle::CartridgeHeader::kUsedSizeField);
    const std::size_t usedEnd = used + quendle::RomLayout::kSignatureSize;

    Bytes dataInRoom = rom;
    // Rounds usedEnd up to a multiple of 0x200 and goes 0x10 further. An end of 0x1288 would give
    // 0x1400 and put the byte at 0x1410.
    dataInRoom[(usedEnd + 0x1FF) / 0x200 * 0x200 + 0x10] = 0x42;
    Bytes dataBeforeTheRoom = rom;
    // One byte past the signature area, so it falls short of the rounded address above unless
    // usedEnd lies on or just below a multiple of 0x200.
    dataBeforeTheRoom[usedEnd + 1] = 0x42;
    Bytes mixed = rom;
    // Only the first 0x100 bytes after the signature area become zero; the rest of the tail keeps
    // its 0xFF.
    std::fill(mixed.begin() + static_cast<std::ptrdiff_t>(usedEnd),
        mixed.begin() + static_cast<std::ptrdiff_t>(usedEnd + 0x100), 0);
    Bytes lyingBanner = rom;
    // 0x800 is the banner offset set in spaceRom and has to change with it.
    LittleEndian::put16(lyingBanner.data() + 0x800, 7);
    Bytes partEntries = rom;
    // The true size is 0x40. 0x30 is 48 bytes, one overlay entry of 32 and half of the next.
    LittleEndian::put32(partEntries.data() + quendle::CartridgeHeader::kArm9OverlaySizeField, 0x30);
    Bytes fatPastEnd = rom;
    // An allocation entry is 8 bytes, the start and then the end, so 3 * 8 + 4 = 28 is the end
    // field of file 3. The new end is one byte past the ROM's 0x3000.
    LittleEndian::put32(
        fatPastEnd.data() + padded.allocationTable.offset + kSpaceMessages * 8 + 4, 0x3001);
    Bytes noTable = rom;
    std::fill(noTable.begin() + quendle::CartridgeHeader::kNameTableField,
        noTable.begin() + quendle::CartridgeHeader::kFileTableEnd, 0);
    // Flag 1 adds 4 GiB - 64 KiB: the first ends within the tables' reach, the second past it.
    Bytes nearFourGiB = FreeSpaceTarget::input(kSpaceMessages, 0x1000, rom);
    // The flag byte is set by hand after the input is made. 0xFFFF0000 + 0x1000 leaves 0xF000
    // bytes below 4 GiB for whatever lies before the file; with 0xF000 only 0x1000 are left.
    nearFourGiB[6] = 1;
    Bytes pastFourGiB = FreeSpaceTarget::input(kSpaceMessages, 0xF000, rom);
    pastFourGiB[6] = 1;

    auto gameRom = quendle::LayoutRomFixture::builder(
        quendle::GameRomFixture::game("ADAE"), quendle::LayoutRomFixture::Options())
                       .build()
                       .toBytes();
    gameRom.resize(0x12000);

    // Each input is a file id, a wanted size and the ROM. The ROM's ids are 0 to 3, so 12 in
    // no-such-file is past the last.
    return {
        { "padded", FreeSpaceTarget::input(kSpaceMessages, 0x300, rom) },
        { "zero-padded",
            FreeSpaceTarget::input(
                kSpaceMessages, 0x300, spaceRom(std::nullopt).build().toBytes()) },
        { "trimmed", FreeSpaceTarget::input(kSpaceMessages, 0x300, cut(rom, usedEnd)) },
        { "trimmed-at-used-size",
            FreeSpaceTarget::input(
                kSpaceMessages, 0x281, cut(spaceRom(0xFF, false).build().toBytes(), used)) },
        { "capacity-outgrown",
            FreeSpaceTarget::input(
                kSpaceMessages, 0x20000, cut(spaceRom(0xFF, true, 0).build().toBytes(), usedEnd)) },
        { "data-in-the-room", FreeSpaceTarget::input(kSpaceMessages, 0x300, dataInRoom) },
        { "data-before-the-room",
            FreeSpaceTarget::input(kSpaceMessages, 0x300, dataBeforeTheRoom) },
        { "zeros-then-ff", FreeSpaceTarget::input(kSpaceMessages, 0x300, mixed) },
        { "near-four-gib", nearFourGiB },
        { "past-four-gib", pastFourGiB },
        { "lying-banner", FreeSpaceTarget::input(kSpaceMessages, 0x300, lyingBanner) },
        { "overlay-part-entries", FreeSpaceTarget::input(kSpaceMessages, 0x300, partEntries) },
        { "fat-past-end", FreeSpaceTarget::input(kSpaceMessages, 0x300, fatPastEnd) },
        { "no-table", FreeSpaceTarget::input(kSpaceMessages, 0x300, noTable) },
        { "no-such-file", FreeSpaceTarget::input(12, 0x300, rom) },
        { "game-rom", FreeSpaceTarget::input(7, 0x4E21, gameRom) },
    };
}

bool writeAll(
    const std::filesystem::path& folder, const std::vector<std::pair<std::string, Bytes>>& seeds)
{
    // Folders that exist are kept, and so are files in them that no seed names any more. This form
    // of the call throws when the folder cannot be made, so that failure does not come back as
    // false.
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        // Truncating matters on a second run: a seed that became shorter would otherwise keep the
        // tail of its old file.
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return true;
}

// The journal target: commits of every shape (one run, several, a growth,
// torn and foreign states) and journals as a commit writes them, to forge from.
std::vector<std::pair<std::string, Bytes>> journalSeeds()
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (int n = 0; n < 12; ++n) {
        // The leading byte tells the two kinds of input apart: 0 for a commit, 1 for the forged
        // journal at the end. With the 96 bytes below, a commit is 97 long.
        Bytes commit { 0 };
        for (int i = 0; i < 96; ++i)
            commit.push_back(static_cast<std::uint8_t>((n * 37 + i * 11) ^ (i >> 2)));
        // Byte 3 is overwritten after the fill, so even n gives 0 and odd n gives 1, six seeds of
        // each.
        commit[3] = static_cast<std::uint8_t>(n & 1); // with and without growth
        out.emplace_back("commit-" + std::to_string(n), commit);
    }
    quendle::Journal journal;
    journal.file = { 3, 7, 1 };
    journal.sizeBefore = 8192;
    journal.sizeAfter = 8192 + 512;
    // Two runs lie inside the old 8192 bytes and the third starts exactly at the old end, where
    // its 512 bytes make up the whole growth to 8704.
    for (std::int64_t offset : { 100, 1000, 8192 }) {
        quendle::Journal::Run run;
        run.offset = offset;
        const Bytes after(offset == 8192 ? 512 : 40, 0x5A);
        // Only runs inside the old file have former bytes to put back; the run in the grown part
        // keeps `bytes` empty.
        if (offset < 8192)
            run.bytes.assign(40, 0xFF);
        run.describeWrite(after.data(), after.size());
        journal.runs.push_back(run);
    }
    Bytes forged { 1 };
    const Bytes encoded = journal.encode();
    forged.insert(forged.end(), encoded.begin(), encoded.end());
    out.emplace_back("journal-grown", forged);
    return out;
}

} // namespace

// The patch target: patches as the encoder makes them, of a source as the
// target builds it from its length and seed, to every kind of target.
std::vector<std::pair<std::string, Bytes>> patchSeeds()
{
    const std::uint16_t length = 3000;
    const std::uint8_t seed = 9;
    Bytes source(length);
    // This has to stay the same formula as the target's own, or the patches would no longer fit
    // their source. For i = 100: 700 + 9 = 709, or 0x2C5, and with 100 >> 5 = 3 the low byte
    // becomes 0xC6.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>((i * 7 + seed) ^ (i >> 5));
    Bytes edited = source;
    edited[100] ^= 0xFF;
    Bytes grown = source;
    // The 1024 bytes from 512 on are added at the end, at 3000, and their old place is then filled
    // with 0xFF. They are taken from `source` because a vector may not insert a range of itself.
    grown.insert(grown.end(), source.begin() + 512, source.begin() + 1536);
    std::fill(grown.begin() + 512, grown.begin() + 1536, 0xFF);
    const Bytes shorter(source.begin(), source.begin() + 700);
    struct Made {
        const char* name;
        Bytes target;
        std::vector<quendle::BpsEncoder::Copy> moved;
    };
    // The copy in moved-and-padded tells the encoder what was moved: to 3000, from 512, 1024
    // bytes.
    const Made all[] = {
        { "same", source, {} },
        { "one-byte", edited, {} },
        { "moved-and-padded", grown, { { length, 512, 1024 } } },
        { "shorter", shorter, {} },
        { "empty", {}, {} },
    };
    std::vector<std::pair<std::string, Bytes>> out;
    for (const Made& m : all) {
        quendle::MemoryRomFile from(source);
        quendle::MemoryRomFile to(m.target);
        quendle::MemorySink sink;
        quendle::BpsEncoder(from, source.size(), to, m.target.size(), sink).encode(m.moved);
        // Four bytes go before the patch: a zero, the length with its low byte first, and the
        // seed. 3000 is 0x0BB8, stored as B8 0B.
        Bytes input { 0, static_cast<std::uint8_t>(length & 0xFF),
            static_cast<std::uint8_t>(length >> 8), seed };
        input.insert(input.end(), sink.bytes.begin(), sink.bytes.end());
        out.emplace_back(m.name, input);
    }
    return out;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The first list that fails ends the chain, so the folders after it are not written on that
    // run.
    if (!writeAll(root / "session", sessionSeeds()) || !writeAll(root / "hex", hexSeeds())
        || !writeAll(root / "message", messageSeeds())
        || !writeAll(root / "filetable", fileTableSeeds())
        || !writeAll(root / "freespace", freeSpaceSeeds())
        || !writeAll(root / "journal", journalSeeds()) || !writeAll(root / "patch", patchSeeds())) {
        std::fprintf(stderr, "could not write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
