// ours
#include "GameRomFixture.h"
#include "LittleEndian.h"
#include "MemoryRomFile.h"
#include "NarcArchive.h"
#include "Personality.h"
#include "PosixFileSystem.h"
#include "RomFixture.h"
#include "RomHandle.h"
#include "ScratchDir.h"

// std
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using F = RecordField;
    using Status = CommitResult::Status;

    constexpr std::int64_t kRomSize = 4 * 1024 * 1024;

    // Changes nothing but the size. Tests that need other options start from this copy and set
    // theirs on top.
    GameRomFixture::Options small()
    {
        GameRomFixture::Options options;
        options.romSize = kRomSize;
        return options;
    }

    // Generated ROMs of every family and of the languages that matter, opened
    // through the handle both programs use, their bytes checked afterwards.
    class GameFamiliesTest : public ::testing::TestWithParam<const char*> {
    protected:
        // Writes the ROM to `path`, over whatever an earlier call left there. The returned image
        // does not follow later commits, so it stays the "before" that firstDifference holds the
        // file against.
        GameRomFixture::Rom make(const GameRomFixture::Options& options = small())
        {
            GameRomFixture::Rom made = GameRomFixture::make(GetParam(), options);
            EXPECT_TRUE(made.image.write(path));
            return made;
        }
        // Opens `path` anew on each call, so values read through a second handle come from the
        // file and not from what the first one had in memory. On failure the expectation reports
        // the message but does not stop the test, and the result is null.
        std::unique_ptr<RomHandle> open(RomHandle::Access access = RomHandle::Access::ReadWrite)
        {
            RomHandle::Opening opening;
            auto rom = RomHandle::open(PosixFileSystem::instance(), path, access, opening);
            EXPECT_TRUE(rom) << GetParam() << ": " << opening.message;
            return rom;
        }
        // Member `bank` of the message archive, and where its table entry is.
        static FileSpan member(const GameRomFixture::Rom& made, int bank)
        {
            // Reads the image in memory, not the file at `path`, so the spans can be asked for
            // before anything has been written. They are offsets into the whole ROM, as `put`
            // takes them.
            const Bytes bytes = made.image.toBytes();
            MemoryRomFile file(bytes);
            NarcArchive narc(file, archive(made).span);
            EXPECT_EQ(narc.open().kind, SpanLookup::Kind::Found);
            return narc.member(bank).span;
        }
        // The reference points into `made` and lives no longer than it does. `at` throws if the
        // image has no file at the path the game's table gives.
        static const CartridgeImage::File& archive(const GameRomFixture::Rom& made)
        {
            return made.image.files.at(std::string(made.game->namesArchive));
        }
        static std::int64_t entry(const GameRomFixture::Rom& made, int bank)
        {
            // The archive's header takes 16 bytes and the head of its allocation block 12. Then
            // come eight bytes for each member, start and end, so the entry of bank 3 is 52 bytes
            // into the archive and its end field at 56.
            return archive(made).span.offset + 16 + 12 + 8 * bank;
        }
        // Member `bank` made to reach into the one after it, which holds
        // bytes of its own there.
        static void overlapNext(GameRomFixture::Rom& made, int bank)
        {
            // The stored end counts from the archive's data, not from the ROM, so it is moved by a
            // difference. With a gap of 2 bytes between the members it grows by 6, over the gap
            // and 4 bytes into the next member. Call this before the image is written to `path`,
            // as it changes only the image.
            const FileSpan own = member(made, bank);
            const FileSpan next = member(made, bank + 1);
            // Returns from this helper alone, not from the test. The next member needs at least
            // the 4 bytes that are about to be overwritten.
            ASSERT_GE(next.size, 4);
            made.image.put(next.offset, { 0x11, 0x22, 0x33, 0x44 });
            Bytes end = made.image.bytes(entry(made, bank) + 4, 4);
            LittleEndian::put32(end.data(),
                static_cast<std::uint32_t>(
                    LittleEndian::u32(end.data()) + next.offset + 4 - own.end()));
            made.image.put(entry(made, bank) + 4, end);
        }
        // Trades count from 1 and `records` from 0. Offset and width come from the game's own
        // record format, so the span is right for each family.
        FileSpan field(const GameRomFixture::Rom& made, int trade, F which)
        {
            const auto info = TradeRecord::info(which, made.game->recordFormat());
            return { made.records[static_cast<std::size_t>(trade - 1)]
                    + static_cast<std::int64_t>(info.offset),
                static_cast<std::int64_t>(info.width) };
        }

        ScratchDir dir;
        // Initialized from `dir`, so it has to stay declared after it: members are set up in the
        // order of their declaration.
        const std::string path = dir.path("rom.nds");
    };

    TEST_P(GameFamiliesTest, TheShippedValuesAndNamesReadBack)
    {
        const auto made = make();
        auto rom = open(RomHandle::Access::Read);
        ASSERT_TRUE(rom);
        EXPECT_EQ(rom->gameName(), made.game->displayName);
        EXPECT_EQ(rom->tradeCount(), made.game->tradeCount);
        ASSERT_TRUE(rom->location().found()) << rom->location().reason;
        for (int trade = 1; trade <= rom->tradeCount(); ++trade) {
            const auto& read = rom->trade(trade);
            ASSERT_FALSE(read.error) << trade;
            // The expected bytes are cut straight out of the image at the record's place, so this
            // also catches a handle that reads the right values from the wrong record or with the
            // wrong record size.
            const Bytes expected = made.image.bytes(
                made.records[static_cast<std::size_t>(trade - 1)], made.game->recordSize);
            EXPECT_EQ(Bytes(read.record.bytes().begin(), read.record.bytes().end()), expected)
                << trade;
        }
        ASSERT_TRUE(rom->names().names) << rom->names().problem;
        EXPECT_EQ(*rom->names().names, GameRomFixture::names(*made.game));
    }

    TEST_P(GameFamiliesTest, ASetOfEachKindOfFieldWritesOnlyItsBytes)
    {
        // Two values each: whichever the record does not hold already.
        struct Set {
            F field;
            std::uint32_t value;
            std::uint32_t other;
        };
        const Set sets[] = { { F::OfferedSpecies, 25, 26 }, { F::HeldItem, 1, 2 },
            { F::Id, 4321, 4322 }, { F::Cute, 17, 18 }, { F::TrainerGender, 1, 0 },
            { F::Language, 5, 3 }, { F::IvSpeed, 31, 30 } };
        // Taken by copy, as `value` may be replaced below.
        for (Set set : sets) {
            SCOPED_TRACE(TradeRecord::info(set.field).name);
            const auto made = make();
            const int trade = made.game->tradeCount; // the last record of the game
            // Setting a field to what it already holds would leave the file unchanged and make the
            // check for a difference fail. A record already offering species 25 is therefore set
            // to 26.
            if (open(RomHandle::Access::Read)->trade(trade).record.value(set.field) == set.value)
                set.value = set.other;
            ChangeSet changes;
            changes.setField(trade, set.field, set.value);
            changes.setDialogue(false); // what the trader says is a test of its own
            auto rom = open();
            const CommitResult result = rom->commit(changes);
            ASSERT_EQ(result.status, Status::Saved) << result.message;
            // The handle is closed before the file is compared, so the comparison sees what the
            // finished save left on disk.
            rom.reset();
            EXPECT_EQ(
                made.image.firstDifference(path, { field(made, trade, set.field) }), std::nullopt);
            // The check above passes for a commit that wrote nothing at all. This one, with no
            // span excepted, demands that something did change.
            EXPECT_NE(made.image.firstDifference(path), std::nullopt);
            EXPECT_EQ(
                open(RomHandle::Access::Read)->trade(trade).record.value(set.field), set.value);
        }
        // A name: only the names bank changes.
        const auto made = make();
        auto rom = open();
        // The stand-in without its last character: the same script, shorter.
        std::string name = GameRomFixture::names(*made.game)[0];
        // Drops one whole UTF-8 character: the loop takes off the continuation bytes, those of the
        // form 10xxxxxx, and the pop_back after it the lead byte. For the three bytes E3 83 94 the
        // loop removes 94 and 83, then E3 goes. For an ASCII letter the loop does nothing.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.pop_back();
        name.pop_back();
        ChangeSet changes;
        changes.setName(0, name);
        ASSERT_EQ(rom->commit(changes).status, Status::Saved);
        rom.reset();
        EXPECT_EQ(made.image.firstDifference(path, { made.namesFile }), std::nullopt);
        EXPECT_EQ((*open(RomHandle::Access::Read)->names().names)[0], name);
    }

    // The names' member reaches into the next member: a name written through
    // it, in place or with the archive laid out anew, would change that
    // member too. The names still read.
    TEST_P(GameFamiliesTest, NamesOverlappingTheNextMemberAreNeverWritten)
    {
        // Built by hand instead of through make(), because the overlap has to be in the image
        // before it is written and becomes the state to compare with.
        GameRomFixture::Rom made = GameRomFixture::make(GetParam(), small());
        overlapNext(made, made.game->namesBank);
        ASSERT_TRUE(made.image.write(path));
        auto rom = open();
        // Reading has to work in spite of the overlap: only the write is refused.
        ASSERT_TRUE(rom->names().names) << rom->names().problem;
        const std::string name = (*rom->names().names)[0];
        std::string shorter = name;
        while (!shorter.empty() && (static_cast<unsigned char>(shorter.back()) & 0xC0) == 0x80)
            shorter.pop_back();
        shorter.pop_back();
        // The size difference is the byte length of the last character, and as many bytes are
        // taken from the front of the name, one whole character when both have the same width.
        // Repeated up to the limit it gives the longest name the rules allow.
        std::string longest;
        for (std::size_t i = 0; i < rom->nameRules().limit(0); ++i)
            longest += name.substr(0, name.size() - shorter.size());
        for (const std::string& to : { shorter, longest }) {
            SCOPED_TRACE(to);
            ChangeSet changes;
            changes.setName(0, to);
            // A harmless change in the same set. It must not reach the file either, because a
            // commit is carried out whole or not at all.
            changes.setField(1, F::Id, 4321);
            const CommitResult result = rom->commit(changes);
            EXPECT_EQ(result.status, Status::Refused);
            EXPECT_EQ(result.reason, CommitResult::Reason::NoNames);
            EXPECT_NE(result.message.find("overlap"), std::string::npos) << result.message;
            EXPECT_EQ(made.image.firstDifference(path), std::nullopt);
        }
    }

    // What the trader of trade 1 says cannot be read or written safely: a
    // species change is refused whole, naming the bank, and goes through
    // with the dialogue left alone.
    TEST_P(GameFamiliesTest, ASpeciesChangeWithADamagedDialogueBankWritesNothing)
    {
        const GameInfo& game = GameRomFixture::game(GetParam());
        // dialogueOf counts trades from 0, so 0 here is the trade the change set calls 1.
        const int bank = game.dialogueOf(0).banks[0];
        ASSERT_GT(game.dialogueOf(0).count, 0);
        struct Damage {
            const char* what;
            std::function<void(GameRomFixture::Rom&)> apply;
        };
        // Sets the end of a member to 0x0FFFFFFF, little-endian, far beyond a 4 MiB ROM, while its
        // start stays valid.
        const auto pastData = [](GameRomFixture::Rom& made, int member) {
            made.image.put(entry(made, member) + 4, { 0xFF, 0xFF, 0xFF, 0x0F });
        };
        // The damage goes from the message itself outwards to the archive. The names bank's entry
        // is included although this trader's text is not in it: a bad entry elsewhere in the
        // archive is enough to refuse, and the refusal still names the trade's own bank.
        const std::vector<Damage> damages {
            { "its message file",
                [&](GameRomFixture::Rom& made) {
                    made.image.put(member(made, bank).offset, { 0xFF, 0xFF, 0xFF, 0xFF });
                } },
            { "its entry in the archive", [&](auto& made) { pastData(made, bank); } },
            { "reaching into the next member", [&](auto& made) { overlapNext(made, bank); } },
            { "another member's entry", [&](auto& made) { pastData(made, game.namesBank); } },
            { "the archive's header",
                [&](GameRomFixture::Rom& made) {
                    made.image.put(archive(made).span.offset, { 'X' });
                } },
        };
        for (const Damage& damage : damages) {
            SCOPED_TRACE(damage.what);
            // A fresh image for each damage, so they do not add up.
            GameRomFixture::Rom made = GameRomFixture::make(GetParam(), small());
            damage.apply(made);
            ASSERT_TRUE(made.image.write(path));
            // Picks a species the record does not offer yet. Without a real change of species
            // there would be no dialogue to rewrite and nothing to refuse.
            const std::uint32_t offered
                = open(RomHandle::Access::Read)->trade(1).record.value(F::OfferedSpecies) == 25
                ? 26
                : 25;
            ChangeSet changes;
            changes.setField(1, F::OfferedSpecies, offered);
            changes.setField(2, F::Id, 4321); // one command, one transaction
            // The handle is a temporary and is gone at the end of the statement, so the file is
            // closed again before it is compared and reopened.
            const CommitResult refused = open()->commit(changes);
            EXPECT_EQ(refused.status, Status::Refused);
            EXPECT_EQ(refused.reason, CommitResult::Reason::Dialogue);
            EXPECT_EQ(refused.dialogueBank, bank);
            EXPECT_NE(refused.message.find("bank " + std::to_string(bank)), std::string::npos)
                << refused.message;
            EXPECT_EQ(made.image.firstDifference(path), std::nullopt);

            // The same set once more, with only the dialogue switched off, which shows that the
            // dialogue alone stood in the way.
            changes.setDialogue(false);
            const CommitResult saved = open()->commit(changes);
            ASSERT_EQ(saved.status, Status::Saved) << saved.message;
            // Compared with the damaged image, so this also shows that the save left the damage as
            // it was and did not try to mend it.
            EXPECT_EQ(made.image.firstDifference(
                          path, { field(made, 1, F::OfferedSpecies), field(made, 2, F::Id) }),
                std::nullopt);
        }
    }

    // Every TEST_P above runs once for each of these game codes. The code also becomes the last
    // part of the test's name, so a failure shows which ROM it concerns.
    INSTANTIATE_TEST_SUITE_P(Games, GameFamiliesTest,
        ::testing::Values("ADAE", "APAE", "CPUE", "IPKE", "IPGE", "ADAD", "CPUJ", "IPGK"),
        [](const auto& info) { return std::string(info.param); });

    // For tests tied to one particular game, or looping over several themselves. They open the ROM
    // directly, as some of them need the Opening's status or expect no handle at all.
    class GameRefusalTest : public ::testing::Test {
    protected:
        ScratchDir dir;
        const std::string path = dir.path("rom.nds");
    };

    // HeartGold and SoulSilver keep the whole 32-bit ID: Shuckie's trainer
    // has secret ID 1, and an ID written leaves it.
    TEST_F(GameRefusalTest, TheHeartGoldIdKeepsItsSecretId)
    {
        const auto made = GameRomFixture::make("IPKE", small());
        ASSERT_TRUE(made.image.write(path));
        RomHandle::Opening opening;
        auto rom = RomHandle::open(
            PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
        ASSERT_TRUE(rom);
        ASSERT_EQ(rom->trade(7).record.value(F::SecretId), 1u);
        ChangeSet changes;
        changes.setField(7, F::Id, 999);
        ASSERT_EQ(rom->commit(changes).status, Status::Saved);
        rom.reset();
        // Trade 7 is records[6], and its ID lies 0x20 into the record. Only the two low bytes may
        // differ: 999 is stored as E7 03, and a write of all four bytes would put 0 over the
        // secret ID.
        const std::int64_t id = made.records[6] + 0x20;
        EXPECT_EQ(made.image.firstDifference(path, { { id, 2 } }), std::nullopt);
        // Opened afresh, so both IDs are read from the saved file.
        auto again
            = RomHandle::open(PosixFileSystem::instance(), path, RomHandle::Access::Read, opening);
        EXPECT_EQ(again->trade(7).record.value(F::SecretId), 1u);
        EXPECT_EQ(again->trade(7).record.value(F::Id), 999u);
    }

    TEST_F(GameRefusalTest, NamesInKanaAndHangulWriteAndReadBackWithinTheirLanguagesLimits)
    {
        struct Case {
            const char* code;
            const char* name;
            bool taken;
        };
        // The stand-in banks have no room to grow, so the names saved are
        // no longer than the ones they replace; the limits are the checks'.
        const Case cases[] = {
            { "CPUJ", "ピカチュウ", true }, // five: the Japanese limit
            { "CPUJ", "ピカチュウだ", false }, // six
            { "CPUJ", "Pika", false }, // half-width Latin is no Japanese name
            { "CPUJ", "ピカ", true },
            { "IPGK", "피카츄피카", true },
            { "IPGK", "피카츄피카츄", false },
            { "IPGK", "Pika", false },
            { "IPGK", "피카", true },
            { "CPUE", "ピカ", false }, // kana in an English ROM
            { "CPUE", "Kaz", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.code) + " " + c.name);
            GameRomFixture::Options options = small();
            const auto made = GameRomFixture::make(c.code, options);
            ASSERT_TRUE(made.image.write(path));
            RomHandle::Opening opening;
            auto rom = RomHandle::open(
                PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
            ASSERT_TRUE(rom);
            // The rules answer with the reason against a name, and an empty string means it is
            // taken. This runs for each case, including names that are not saved afterwards.
            const std::string why = rom->nameRules().check(0, c.name);
            EXPECT_EQ(why.empty(), c.taken) << why;
            // Lengths count characters here, not bytes. An allowed name longer than the present
            // one stops at the rule check, since saving it would need room the bank does not have.
            if (!c.taken
                || TradeNames::length(c.name) > TradeNames::length((*rom->names().names)[0]))
                continue;
            ChangeSet changes;
            changes.setName(0, c.name);
            const CommitResult result = rom->commit(changes);
            ASSERT_EQ(result.status, Status::Saved) << result.message;
            rom.reset();
            auto again = RomHandle::open(
                PosixFileSystem::instance(), path, RomHandle::Access::Read, opening);
            EXPECT_EQ((*again->names().names)[0], c.name);
            EXPECT_EQ(made.image.firstDifference(path, { made.namesFile }), std::nullopt);
        }
    }

    TEST_F(GameRefusalTest, UnknownCodesAndMissingOrMisplacedArchivesAreRefusedWithNothingWritten)
    {
        // A code outside the table.
        {
            CartridgeBuilder builder
                = GameRomFixture::builder(GameRomFixture::game("CPUE"), small());
            const CartridgeImage image = builder.build();
            ASSERT_TRUE(image.write(path));
            // The game code sits at offset 12 of the header. It is overwritten in the file after
            // the image has been written, so everything else is still a complete Platinum ROM.
            ASSERT_TRUE(RomFixture::writeBytes(path, 12, { 'C', 'P', 'U', 'X' }));
            RomHandle::Opening opening;
            // Here no handle comes back at all, unlike the cases below, where the ROM opens and
            // only its trades cannot be found.
            EXPECT_FALSE(RomHandle::open(
                PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening));
            EXPECT_EQ(opening.status, RomHandle::Opening::Status::Refused);
        }
        struct Case {
            const char* what;
            const char* code;
            GameRomFixture::Options options;
        };
        // Three ways for the trade archive not to be where the game's table expects it. In the
        // last two it does exist, at a path that would be right for another game, so a reader that
        // tried every known path would wrongly accept it.
        GameRomFixture::Options none = small();
        none.withTradeArchive = false;
        GameRomFixture::Options elsewhere = small();
        elsewhere.tradeArchivePath = "a/1/1/2"; // HeartGold's path in a Platinum ROM
        GameRomFixture::Options dpPath = small();
        dpPath.tradeArchivePath = "fielddata/pokemon_trade/fld_trade.narc"; // in a HeartGold ROM
        const Case cases[] = { { "no trade archive", "CPUE", none },
            { "at another game's path", "CPUE", elsewhere },
            { "at Diamond's path", "IPKE", dpPath } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto made = GameRomFixture::make(c.code, c.options);
            ASSERT_TRUE(made.image.write(path));
            RomHandle::Opening opening;
            auto rom = RomHandle::open(
                PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
            // Missing trades are no reason to refuse opening: the handle exists, reports that it
            // found no location, and leaves it to commit to turn the change down.
            ASSERT_TRUE(rom);
            EXPECT_FALSE(rom->location().found());
            ChangeSet changes;
            changes.setField(1, F::Id, 1);
            const CommitResult result = rom->commit(changes);
            EXPECT_EQ(result.status, Status::Refused);
            EXPECT_EQ(result.reason, CommitResult::Reason::NoTrades);
            rom.reset();
            EXPECT_EQ(made.image.firstDifference(path), std::nullopt);
        }
    }

    // Some repacking tools write an archive's header the other way round: it
    // is read all the same, and a save keeps it as it was found.
    TEST_F(GameRefusalTest, ArchivesWithTheOtherHeaderAreReadAndKeepTheirHeader)
    {
        // Both archives get the swapped header, the trades' and the messages', because the commit
        // below writes into each of them.
        GameRomFixture::Options options = small();
        options.tradeHeader = NarcArchive::HeaderForm::Swapped;
        options.messageHeader = NarcArchive::HeaderForm::Swapped;
        const auto made = GameRomFixture::make("ADAE", options);
        ASSERT_TRUE(made.image.write(path));
        RomHandle::Opening opening;
        auto rom = RomHandle::open(
            PosixFileSystem::instance(), path, RomHandle::Access::ReadWrite, opening);
        ASSERT_TRUE(rom);
        ASSERT_TRUE(rom->location().found()) << rom->location().reason;
        ASSERT_TRUE(rom->names().names) << rom->names().problem;
        ChangeSet changes;
        // Names count from 0 and trades from 1, so this is the second name and the ID of the
        // second record, records[1] below.
        changes.setName(1, "Char");
        changes.setField(2, F::Id, 2);
        ASSERT_EQ(rom->commit(changes).status, Status::Saved);
        rom.reset();
        // Neither archive's header lies in the allowed spans, so a save that rewrote one into the
        // usual form would show up here as a difference.
        EXPECT_EQ(
            made.image.firstDifference(path, { made.namesFile, { made.records[1] + 0x20, 2 } }),
            std::nullopt);
    }

} // namespace
} // namespace quendle
