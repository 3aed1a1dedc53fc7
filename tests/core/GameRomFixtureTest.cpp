// ours
#include "GameRomFixture.h"
#include "CartridgeFileSystem.h"
#include "CartridgeHeader.h"
#include "DataFile.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "MessageFile.h"
#include "NameRules.h"
#include "TextCodec.h"
#include "TradeRecord.h"

// std
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Kind = SpanLookup::Kind;
    using Bytes = std::vector<std::uint8_t>;
    using F = RecordField;

    // Small enough to hold in memory for every row of the table.
    constexpr std::int64_t kRomSize = 2 * 1024 * 1024;

    // Sets the ROM size alone and leaves the other options at the fixture's defaults. The result
    // is a copy, so a test can change further fields, as the moved, bare and swapped cases do,
    // without touching other tests.
    GameRomFixture::Options small()
    {
        GameRomFixture::Options options;
        options.romSize = kRomSize;
        return options;
    }

    // Builds the file system afresh on each call and looks the path up in the image's own table,
    // so a hit shows that the table names the file and not merely that the fixture knows where it
    // put it.
    SpanLookup find(MemoryRomFile& file, std::string_view path)
    {
        CartridgeFileSystem files(file, file.sizeAtOpen());
        return files.find(path);
    }

    // Decodes straight from the image in memory. The span is not checked against the image here,
    // so it has to come from the fixture or from a successful lookup. If decoding fails, the test
    // is marked as failed and the list comes back empty.
    std::vector<std::string> namesIn(MemoryRomFile& file, FileSpan span)
    {
        std::string problem;
        const auto message = MessageFile::decode(
            file.bytes().data() + span.offset, static_cast<std::size_t>(span.size), problem);
        // ASSERT_TRUE would not compile in a function that returns a value, so the failure is
        // recorded here and the test of message below keeps a failed decode from being
        // dereferenced.
        EXPECT_TRUE(message) << problem;
        std::vector<std::string> names;
        if (message) {
            for (const auto& text : message->texts())
                names.push_back(TextCodec::decode(text));
        }
        return names;
    }

    // Takes an offset from the start of the ROM, the form in which the fixture's records are kept,
    // so callers need no archive lookup first. The result of parse is unwrapped at once, so a size
    // that does not suit a record ends the test here.
    TradeRecord recordAt(MemoryRomFile& file, std::int64_t at, std::size_t size)
    {
        return TradeRecord::parse(file.bytes().data() + at, size).value();
    }

    // Each row's fixture holds its header and its files where the row says,
    // found through the ROM's own file table.
    TEST(GameRomFixtureTest, EveryRowsFilesAreWhereItsRowSays)
    {
        for (const GameInfo* g = GameTable::begin(); g != GameTable::end(); ++g) {
            SCOPED_TRACE(std::string(g->gameCode));
            const auto rom = GameRomFixture::make(*g, small());
            MemoryRomFile file(rom.image.toBytes());
            const Bytes& b = file.bytes();
            // The game code is the four bytes 12 to 15, straight after the twelve bytes of the
            // title.
            EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), g->gameCode);
            std::string title(g->headerTitle);
            // The title field has a fixed width, so a shorter title is filled up with zeros before
            // the comparison. This way the padding in the image is checked too, not just the
            // letters.
            title.resize(12, '\0');
            EXPECT_EQ(std::string(b.begin(), b.begin() + 12), title);
            // small() asks for no version byte, so the fixture has to fall back on the first
            // version of the row.
            EXPECT_EQ(b[CartridgeHeader::kVersionOffset], g->versions[0].value);

            const SpanLookup trades = find(file, g->tradeArchive);
            // The span is used right below, so a failed lookup has to stop here. ASSERT leaves the
            // whole test, which means the rows after a failing one are not run.
            ASSERT_EQ(trades.kind, Kind::Found) << trades.reason;
            NarcArchive tradeNarc(file, trades.span);
            ASSERT_EQ(tradeNarc.open().kind, Kind::Found);
            ASSERT_EQ(tradeNarc.memberCount(), g->tradeCount);
            ASSERT_EQ(rom.records.size(), static_cast<std::size_t>(g->tradeCount));
            for (int r = 0; r < g->tradeCount; ++r) {
                const SpanLookup member = tradeNarc.member(r);
                // The fixture's records are offsets in the ROM, in member order, so entry r has to
                // equal the span that the archive gives for member r.
                EXPECT_EQ(member.span.offset, rom.records[static_cast<std::size_t>(r)]);
                EXPECT_EQ(member.span.size, static_cast<std::int64_t>(g->recordSize));
            }

            const SpanLookup messages = find(file, g->namesArchive);
            ASSERT_EQ(messages.kind, Kind::Found) << messages.reason;
            NarcArchive messageNarc(file, messages.span);
            ASSERT_EQ(messageNarc.open().kind, Kind::Found);
            const SpanLookup bank = messageNarc.member(g->namesBank);
            ASSERT_EQ(bank.kind, Kind::Found);
            // namesFile is the span of the one bank that holds the names, not of the archive
            // around it.
            EXPECT_EQ(bank.span.offset, rom.namesFile.offset);
            EXPECT_EQ(bank.span.size, rom.namesFile.size);
            const auto names = namesIn(file, bank.span);
            EXPECT_EQ(names, GameRomFixture::names(*g));
            // The bank holds two names for a trade: first the nicknames of all trades, then the
            // trainers' names in the same order. With 4 trades, names 0 to 3 are nicknames and 4
            // to 7 trainers, and record 1 owns names 1 and 5.
            ASSERT_EQ(names.size(), static_cast<std::size_t>(2 * g->tradeCount));
            const NameRules rules(*g);
            for (std::size_t i = 0; i < names.size(); ++i) {
                const auto kind
                    = i < names.size() / 2 ? NameRules::Kind::Nickname : NameRules::Kind::Trainer;
                // check() answers with the text of its complaint, so an empty string means the
                // name keeps the rules.
                EXPECT_EQ(rules.check(kind, names[i]), "") << names[i];
            }
            // The dialogue banks are message files at their own numbers.
            for (int r = 0; r < g->tradeCount; ++r) {
                const DialogueBanks d = g->dialogueOf(r);
                // Only the first d.count entries of banks are read, since records may differ in
                // how many they use.
                for (int j = 0; j < d.count; ++j) {
                    const SpanLookup m = messageNarc.member(d.banks[static_cast<std::size_t>(j)]);
                    ASSERT_EQ(m.kind, Kind::Found);
                    std::string problem;
                    const auto text = MessageFile::decode(
                        b.data() + m.span.offset, static_cast<std::size_t>(m.span.size), problem);
                    ASSERT_TRUE(text) << problem;
                    EXPECT_GT(text->texts().size(), 0u) << "record " << r;
                }
            }
        }
    }

    // trades-shipped.tsv, field by field, from the fixtures' archives.
    TEST(GameRomFixtureTest, TheShippedValuesReadBackThroughTradeRecord)
    {
        // The table names groups of games, while a fixture is made for one game code, so one code
        // stands in for each group.
        const std::map<std::string, std::string> codes { { "DP", "ADAE" }, { "PT", "CPUE" },
            { "HGSS", "IPKE" } };
        // The order has to follow the columns of the table from the fifth on: entry i is compared
        // with cell 4 + i, and these 21 fields with the four leading cells make the 25 checked
        // below. SecretId is left out because it is compared as the high half of Id.
        const F fields[] = { F::OfferedSpecies, F::IvHp, F::IvAttack, F::IvDefense, F::IvSpeed,
            F::IvSpAtk, F::IvSpDef, F::Unused1C, F::Id, F::Cool, F::Beauty, F::Cute, F::Smart,
            F::Tough, F::Personality, F::HeldItem, F::TrainerGender, F::Unused44, F::Language,
            F::RequestedSpecies, F::Unused50 };
        const auto rows = DataFile::rows("tools/data/trades-shipped.tsv");
        ASSERT_EQ(rows.size(), 4u + 4u + 13u);
        std::map<std::string, int> seen;
        for (const auto& c : rows) {
            ASSERT_EQ(c.size(), 25u);
            // at() throws on a label that is not in the map, where operator[] would quietly give
            // an empty game code.
            const std::string code = codes.at(c[0]);
            const auto rom = GameRomFixture::make(code, small());
            MemoryRomFile file(rom.image.toBytes());
            const int r = std::stoi(c[1]);
            SCOPED_TRACE(code + " record " + c[1]);
            const TradeRecord record
                = recordAt(file, rom.records.at(static_cast<std::size_t>(r)), rom.game->recordSize);
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                const std::string& cell = c[4 + i];
                // A dash stands for a field that the game's record format lacks. has() must agree,
                // and the value is then not asked for.
                if (cell == "-") {
                    EXPECT_FALSE(TradeRecord::has(fields[i], rom.game->recordFormat()));
                    continue;
                }
                // The 16-bit fields and their high halves, the ID and the
                // secret ID, make the game's 32-bit numbers.
                const auto& info = TradeRecord::info(fields[i]);
                std::uint64_t value = record.value(fields[i]);
                // Relies on the enumerator after a 16-bit field being its high half. For the ID
                // 69872 the low half is 4336 and the next field is 1, and 4336 | 1 << 16 gives
                // 69872 again. A new enumerator between the two would break this.
                if (info.width == 2)
                    value |= std::uint64_t {
                        record.value(static_cast<F>(static_cast<int>(fields[i]) + 1))
                    } << 16;
                EXPECT_EQ(value, std::stoull(cell)) << info.name;
            }
            const auto names = namesIn(file, rom.namesFile);
            const auto count = static_cast<std::size_t>(rom.game->tradeCount);
            // The nickname of record r is name r, and its trainer's name lies one whole tradeCount
            // further on.
            EXPECT_EQ(names.at(static_cast<std::size_t>(r)), c[2]);
            EXPECT_EQ(names.at(count + static_cast<std::size_t>(r)), c[3]);
            ++seen[c[0]];
        }
        // A label that no row carried reads as 0 here, so a missing group fails its count. The
        // total checked above could not tell a missing row of one group from an extra one of
        // another.
        EXPECT_EQ(seen["DP"], 4);
        EXPECT_EQ(seen["PT"], 4);
        EXPECT_EQ(seen["HGSS"], 13);
    }

    // Shuckie's trainer has secret ID 1: the ID No. is the low half of a
    // 32-bit number, and setting it writes those two bytes alone.
    TEST(GameRomFixtureTest, AHeartGoldIdWriteKeepsTheSecretId)
    {
        const auto rom = GameRomFixture::make("IPKE", small());
        MemoryRomFile file(rom.image.toBytes());
        const Bytes before = file.bytes();
        const std::int64_t at = rom.records.at(6);
        const TradeRecord shipped = recordAt(file, at, 84);
        EXPECT_EQ(shipped.value(F::Id), 69872u & 0xFFFF);
        EXPECT_EQ(shipped.value(F::SecretId), 1u);

        const TradeRecord::Format format = rom.game->recordFormat();
        // The edit goes into a copy, because changedSpan needs the record as it was to tell what
        // has to be written.
        TradeRecord edited = shipped;
        ASSERT_EQ(TradeRecord::check(F::Id, 12345, format), std::nullopt);
        ASSERT_TRUE(edited.setValue(F::Id, 12345));
        const auto span = TradeRecord::changedSpan(shipped, edited, { F::Id }, format);
        ASSERT_TRUE(span.has_value());
        // The span begins at an offset within the record, so the record's own offset is added to
        // get the place in the file. write() gives back an error, or nothing when it succeeded.
        ASSERT_EQ(file.write(at + static_cast<std::int64_t>(span->begin), span->bytes.data(),
                      span->bytes.size()),
            std::nullopt);

        // Parsed again from the file, so the checks below see what was written and not what the
        // edited copy holds.
        const TradeRecord now = recordAt(file, at, 84);
        EXPECT_EQ(now.value(F::Id), 12345u);
        EXPECT_EQ(now.value(F::SecretId), 1u);
        // Read as one little-endian number, the ID at 0x20 is the low half and the secret ID at
        // 0x22 the high half: 12345 + 65536 = 77881.
        EXPECT_EQ(LittleEndian::u32(file.bytes().data() + at + 0x20), 12345u | 1u << 16);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const auto offset = static_cast<std::int64_t>(i);
            if (offset == at + 0x20 || offset == at + 0x21)
                continue;
            // ASSERT stops at the first byte that differs. With an image of two million bytes,
            // EXPECT could print a message for a great many of them.
            ASSERT_EQ(file.bytes()[i], before[i]) << "byte " << offset;
        }
    }

    TEST(GameRomFixtureTest, TheLocalizedFixturesAreTheirLanguagesOwn)
    {
        // The two code bounds are inclusive and frame the characters a language's names may use,
        // so names taken from another language's row fall outside them.
        const struct {
            const char* code;
            const char* tradeArchive;
            int namesBank;
            std::uint16_t lowest; // of every name's codes
            std::uint16_t highest;
        } cases[] = {
            { "ADAD", "resource/ger/pokemon_trade/fld_trade.narc", 326, 0x0100, 0x01FF },
            { "CPUJ", "fielddata/pokemon_trade/fld_trade.narc", 369, 0x0001, 0x00FF },
            { "IPGK", "a/1/1/2", 199, 0x0401, 0x0D65 },
            { "CPUE", "fielddata/pokemon_trade/fld_trade.narc", 370, 0x0100, 0x01FF },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            const GameInfo& g = GameRomFixture::game(c.code);
            EXPECT_EQ(g.tradeArchive, c.tradeArchive);
            EXPECT_EQ(g.namesBank, c.namesBank);
            const auto rom = GameRomFixture::make(g, small());
            MemoryRomFile file(rom.image.toBytes());
            EXPECT_EQ(find(file, c.tradeArchive).kind, Kind::Found);
            std::string problem;
            const auto message = MessageFile::decode(file.bytes().data() + rom.namesFile.offset,
                static_cast<std::size_t>(rom.namesFile.size), problem);
            ASSERT_TRUE(message) << problem;
            for (const auto& text : message->texts()) {
                // An empty name would pass the loop below without a single comparison.
                ASSERT_FALSE(text.empty());
                // These are the codes as stored, before TextCodec turns them into text, so an
                // error in its tables cannot hide a wrong one.
                for (std::uint16_t code : text) {
                    EXPECT_GE(code, c.lowest);
                    EXPECT_LE(code, c.highest);
                }
            }
        }
        // The German trades are under resource/ger/ only.
        const auto german = GameRomFixture::make("ADAD", small());
        MemoryRomFile germanFile(german.image.toBytes());
        EXPECT_EQ(find(germanFile, "fielddata/pokemon_trade/fld_trade.narc").kind, Kind::NotFound);
        // European English Platinum: version byte 10.
        auto options = small();
        // Asks the CPUE row for the byte of its EU version. The game code stays CPUE, so the
        // version byte is what tells the two releases apart, and region() below goes the other
        // way, from byte to region.
        options.versionByte = GameRomFixture::versionByte(GameRomFixture::game("CPUE"), "EU");
        EXPECT_EQ(options.versionByte, 10);
        const auto european = GameRomFixture::make("CPUE", options);
        EXPECT_EQ(european.image.bytes(CartridgeHeader::kVersionOffset, 1).at(0), 10);
        EXPECT_EQ(european.game->region(10), std::string_view("EU"));
    }

    TEST(GameRomFixtureTest, OptionsMoveDropOrRepackTheArchives)
    {
        auto moved = small();
        moved.tradeArchivePath = "a/1/1/2"; // another game's path
        const auto elsewhere = GameRomFixture::make("CPUE", moved);
        MemoryRomFile file(elsewhere.image.toBytes());
        // The archive is moved, not copied: its usual path must be gone from the file table.
        EXPECT_EQ(find(file, "fielddata/pokemon_trade/fld_trade.narc").kind, Kind::NotFound);
        EXPECT_EQ(find(file, "a/1/1/2").kind, Kind::Found);

        auto none = small();
        none.withTradeArchive = false;
        const auto without = GameRomFixture::make("IPKE", none);
        MemoryRomFile bare(without.image.toBytes());
        EXPECT_EQ(find(bare, "a/1/1/2").kind, Kind::NotFound);
        // With no archive there are no record offsets either, so a caller cannot index into stale
        // ones.
        EXPECT_TRUE(without.records.empty());

        auto swapped = small();
        swapped.tradeHeader = NarcArchive::HeaderForm::Swapped;
        swapped.messageHeader = NarcArchive::HeaderForm::Swapped;
        const auto repacked = GameRomFixture::make("IPKE", swapped);
        const auto shipped = GameRomFixture::make("IPKE", small());
        MemoryRomFile a(repacked.image.toBytes());
        MemoryRomFile b(shipped.image.toBytes());
        for (const auto path : { std::string_view("a/1/1/2"), std::string_view("a/0/2/7") }) {
            NarcArchive narc(a, find(a, path).span);
            ASSERT_EQ(narc.open().kind, Kind::Found) << path;
            EXPECT_EQ(narc.headerForm(), NarcArchive::HeaderForm::Swapped);
            const std::int64_t at = find(a, path).span.offset;
            // Byte 4 of an archive is the first of its byte order mark, 0xFF in the swapped form
            // and 0xFE in the games' own. Looking at the raw byte shows that the builder wrote the
            // form, apart from what headerForm() reports.
            EXPECT_EQ(a.bytes()[static_cast<std::size_t>(at) + 4], 0xFF);
        }
        // The header form changes bytes in place and no size, so the records must lie at the same
        // offsets in both images.
        EXPECT_EQ(repacked.records, shipped.records);
        EXPECT_EQ(namesIn(a, repacked.namesFile), namesIn(b, shipped.namesFile));
    }

} // namespace
} // namespace quendle
