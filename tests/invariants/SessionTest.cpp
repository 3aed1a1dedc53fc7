// ours
#include "InvariantChecker.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// POSIX
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {
namespace {

    // Plays user sessions against real files in a scratch folder while an InvariantChecker stands
    // between the test and the editor and records what goes wrong. SetUp builds the files, a test
    // body sends commands through the checker, and TearDown turns its report into a failure, so a
    // body with no EXPECT can still fail. Where the outcome of a save matters, the test searches
    // the last messages for the saved text right after the command. Changes made behind the
    // editor's back run inside changeOnDisk, which is told the affected paths. The random walks
    // use checkers of their own and judge them on the spot.
    bool saw(const std::vector<RecordingView::Message>& messages, const std::string& text)
    {
        for (const auto& m : messages) {
            if (m.text == text)
                return true;
        }
        return false;
    }

    // Every kind of file the user can point the open-file dialog at, all
    // small or sparse.
    class SessionTest : public ::testing::Test {
    protected:
        // A failed ASSERT here ends SetUp and the test body is not run, so no test works on
        // half-built files.
        void SetUp() override
        {
            const auto shipped = RomFixture::shippedTrades();
            // First offset past the last record. Given as the size of the pearl file, it makes the
            // table's last byte the file's last byte.
            const std::int64_t tableEnd
                = TradeTable::kTableOffset + TradeTable::kRecordSize * TradeTable::kTradeCount;
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", shipped));
            ASSERT_TRUE(RomFixture::write(pearl, "APAE", shipped, tableEnd));
            ASSERT_TRUE(RomFixture::write(shortRom, "ADAE", shipped, 4096));
            // Ends after the first byte of trade 3's last field: trades 1 and 2
            // are whole, trade 3 is cut, trade 4 is missing.
            const std::int64_t cutStart = TradeTable::fieldOffset(3, TradeField::OfferedSpecies);
            // The field is two bytes wide, so the + 1 keeps its low byte and loses its high byte.
            const std::int64_t cutEnd
                = TradeTable::fieldOffset(3, TradeField::RequestedSpecies) + 1;
            ASSERT_TRUE(RomFixture::write(cutRom, "ADAE", shipped, cutEnd));
            // The fixture leaves out records that do not fit: fill the cut one by hand.
            ASSERT_TRUE(RomFixture::writeBytes(cutRom, cutStart,
                std::vector<std::uint8_t>(static_cast<std::size_t>(cutEnd - cutStart), 0x5C)));
            // One byte short of the 16 a ROM needs: the code starts at offset 12, so three letters
            // end at 15.
            ASSERT_TRUE(RomFixture::write(tiny, "ADA", shipped, 15));
            // Differs from an accepted ROM in the last letter of its code, not in its size.
            ASSERT_TRUE(RomFixture::write(refused, "ADAX", shipped));
            // Values that have no row: no species, an item past the end, a
            // negative 16-bit value.
            std::array<TradeValues, 4> odd = shipped;
            // Read as signed 16-bit numbers, 0xFFFF is -1 and 0x8000 is -32768.
            odd[0] = { 0xFFFF, 600, 0x8000, 0xFFFF };
            // 494 and 465 are one above 493 and 464, the highest rows the first test below
            // selects. Trades 3 and 4 keep their shipped values.
            odd[1] = { 494, 0, 465, 0 };
            ASSERT_TRUE(RomFixture::write(oddRom, "APAE", odd));
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            // Opening a FIFO to read normally waits for a writer, so code that opens this path
            // carelessly would hang the test.
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        }
        void TearDown() override { EXPECT_TRUE(checker.ok()) << checker.report(); }

        // The trade is chosen first because the edits that follow belong to it. A row of -1 means
        // no row is selected.
        void editAndSave(int trade, int requested, int offered, int item, const std::string& id)
        {
            checker.selectTrade(trade);
            checker.selectRow(TradeList::RequestedSpecies, requested);
            checker.selectRow(TradeList::OfferedSpecies, offered);
            checker.selectRow(TradeList::HeldItem, item);
            checker.typeId(id);
            checker.saveRom();
        }

        // Members are built in declaration order, so dir must stay above the paths made from it.
        // The checker, declared last, is destroyed first, while the folder still exists.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        const std::string pearl = dir.path("pearl.nds");
        const std::string shortRom = dir.path("short.nds");
        const std::string cutRom = dir.path("cut.nds");
        const std::string tiny = dir.path("tiny.nds");
        const std::string refused = dir.path("refused.nds");
        const std::string oddRom = dir.path("odd.nds");
        const std::string folder = dir.path("folder.nds");
        const std::string fifo = dir.path("fifo.nds");
        const std::string missing = dir.path("missing.nds");
        InvariantChecker checker;
    };

    TEST_F(SessionTest, EveryTradeEditedAndSaved)
    {
        checker.openRom(rom);
        // Requested row 25, offered row 150, item row 1 and ID 0 go into trade 1. The calls below
        // move each list between its ends.
        editAndSave(1, 25, 150, 1, "0");
        editAndSave(2, 493, 0, 464, "65535");
        // With no requested row chosen the save still has to count, or the total below would be 3.
        editAndSave(3, -1, 1, 0, "12345");
        // 32768 is 0x8000, the first ID that a signed 16-bit variable could not hold.
        editAndSave(4, 0, 493, 112, "32768");
        EXPECT_EQ(checker.savedCount(), 4);
        for (int trade = 1; trade <= 4; ++trade)
            checker.selectTrade(trade);
    }

    // The texts carry no expected result here: each is typed and saved at once, and the checker
    // judges the outcome.
    TEST_F(SessionTest, IdTextsAtAndBeyondTheEdges)
    {
        checker.openRom(pearl);
        checker.selectTrade(2);
        // 65535 is the last value that fits 16 bits and 65536 the first that does not. Rounded to
        // the nearest whole number, 65535.4 and 65534.6 both give 65535, while 12.5 is a tie.
        // 1e-400 is too small for a double, and the last entry is two bytes outside ASCII.
        const char* texts[] = { "0", "65535", "65536", "-1", "12.4", "12.6", "12.5", "", "abc",
            " 7 ", "1e3", "+5", "65535.4", "65534.6", "-0", "0x10", "1e-400", "\t9", "99999", "5-",
            ".", "1.5e1", "00042", "\xC3\xA9" };
        for (const char* text : texts) {
            checker.typeId(text);
            checker.saveRom();
        }
        checker.selectTrade(2);
    }

    TEST_F(SessionTest, ValuesWithoutARowSurviveUnlessTheUserChangesThem)
    {
        checker.openRom(oddRom);
        // These are the trades SetUp filled from odd[0] and odd[1].
        for (int trade : { 1, 2 }) {
            checker.selectTrade(trade);
            checker.saveRom(); // unchanged: the stored values go back as they were
            // Choosing row 4 and then none ends on the same empty selection as before, but now the
            // user has touched the list, unlike in the save above.
            checker.selectRow(TradeList::OfferedSpecies, 4);
            checker.selectRow(TradeList::OfferedSpecies, -1);
            checker.saveRom();
            checker.selectRow(TradeList::HeldItem, 0);
            checker.saveRom();
            checker.selectTrade(trade);
        }
        // Two trades with three saves each.
        EXPECT_EQ(checker.savedCount(), 6);
    }

    // Both files are long enough to hold a game code, so it is the missing table bytes that must
    // stop a save.
    TEST_F(SessionTest, FilesThatEndBeforeOrInsideTheTable)
    {
        checker.openRom(shortRom);
        checker.selectTrade(1);
        checker.saveRom();
        EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
        checker.openRom(cutRom);
        for (int trade = 1; trade <= 4; ++trade)
            editAndSave(trade, 7, 8, 9, "10");
        // The count covers both files: none from the short one, then trades 1 and 2 of the cut
        // one, whose records are whole.
        EXPECT_EQ(checker.savedCount(), 2);
    }

    TEST_F(SessionTest, OpeningWhatIsNoRomLeavesTheRomInUse)
    {
        checker.openRom(rom);
        checker.selectTrade(3);
        for (const std::string& path : { tiny, refused, folder, fifo, missing, std::string() }) {
            checker.openRom(path);
            // From the second pass on row 5 is already selected, so saving unchanged values has to
            // report success too.
            checker.selectRow(TradeList::HeldItem, 5);
            checker.saveRom();
            EXPECT_TRUE(saw(checker.lastMessages(), TradeEditor::kSaved)) << path;
            EXPECT_EQ(checker.editor().activeRomPath(), rom);
        }
    }

    TEST_F(SessionTest, NoRomAcceptedYet)
    {
        for (const std::string& path : { tiny, refused, folder, fifo, missing, std::string() }) {
            checker.openRom(path);
            checker.selectTrade(1);
            checker.typeId("1");
            checker.saveRom();
        }
        // The trade chosen during the refused openings must not carry over: after the good ROM
        // opens below, a save still finds no trade.
        EXPECT_FALSE(checker.view().editingEnabled());
        checker.openRom(rom);
        checker.typeId("5"); // before any trade is chosen
        checker.saveRom();
        EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
    }

    TEST_F(SessionTest, TheGameCodeIsCheckedAgainAtTheMomentOfSaving)
    {
        checker.openRom(rom);
        editAndSave(1, 1, 2, 3, "4");
        // The code sits at offset 12, so these four bytes turn ADAE into ADAX while the ROM stays
        // open in the editor.
        checker.changeOnDisk({ rom }, [&] {
            RomFixture::writeBytes(rom, 12, { 'A', 'D', 'A', 'X' });
        });
        checker.saveRom();
        EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
        // A different code from the one at opening, yet an accepted one: saving asks for a known
        // game, not for the same game.
        checker.changeOnDisk({ rom }, [&] {
            RomFixture::writeBytes(rom, 12, { 'A', 'P', 'A', 'E' });
        });
        checker.saveRom();
        EXPECT_TRUE(saw(checker.lastMessages(), TradeEditor::kSaved));
        // Twelve bytes end just before the code, leaving nothing to check.
        checker.changeOnDisk({ rom }, [&] { RomFixture::write(rom, "ADAE", {}, 12); });
        checker.saveRom();
        EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
    }

    TEST_F(SessionTest, ASecondRomTakesTheValuesStillShown)
    {
        checker.openRom(oddRom);
        checker.selectTrade(1);
        // The trade is not chosen again, so the save below writes values read from the first file
        // into this one.
        checker.openRom(pearl);
        checker.saveRom();
        EXPECT_TRUE(saw(checker.lastMessages(), TradeEditor::kSaved));
        checker.selectTrade(1);
    }

    // Open ROM refused the file in use, so the trade commands may no longer
    // read it as a ROM.
    TEST_F(SessionTest, ARefusedReopenOfTheRomInUseIsNotReadAsARom)
    {
        checker.openRom(rom);
        checker.selectTrade(1);
        checker.changeOnDisk({ rom }, [&] {
            RomFixture::writeBytes(rom, 12, { 'X', 'X', 'X', 'X' });
        });
        // Refusing some other file leaves the current ROM in use, as an earlier test shows, but
        // refusing this same file ends its use.
        checker.openRom(rom);
        checker.selectTrade(2);
        checker.saveRom();
    }

    TEST_F(SessionTest, ARomOpenedThroughALinkIsOneFileWithItsTarget)
    {
        const std::string link = dir.path("link.nds");
        ASSERT_EQ(::symlink(rom.c_str(), link.c_str()), 0);
        // The editor is given the link's path alone, so the checker has to be told about the
        // target.
        checker.watch(rom);
        checker.openRom(link);
        editAndSave(2, 3, 4, 5, "6");
        EXPECT_TRUE(saw(checker.lastMessages(), TradeEditor::kSaved));
        // One byte is enough to spoil the code: ADAE becomes XDAE under both names.
        checker.changeOnDisk({ rom, link }, [&] { RomFixture::writeBytes(rom, 12, { 'X' }); });
        checker.openRom(rom); // refused by its own name: the link's use ends too
        checker.selectTrade(2);
        checker.saveRom();
        EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
    }

    TEST_F(SessionTest, TheRomInUseReplacedByWhatIsNoFile)
    {
        checker.openRom(rom);
        checker.selectTrade(1);
        const auto replace = [&](const std::function<void()>& by) {
            checker.changeOnDisk({ rom }, [&] {
                // remove takes away a FIFO, an empty folder or a link itself, and merely returns
                // false when nothing is there, so the replacements can follow one another.
                std::filesystem::remove(rom);
                by();
            });
            checker.selectTrade(2);
            checker.saveRom();
            EXPECT_FALSE(saw(checker.lastMessages(), TradeEditor::kSaved));
        };
        // A failed ASSERT leaves just the lambda, which has to return void for the macro to
        // compile.
        replace([&] { ASSERT_EQ(::mkfifo(rom.c_str(), 0644), 0); });
        replace([&] { ASSERT_EQ(::mkdir(rom.c_str(), 0755), 0); });
        replace([] {});
        // A link to itself cannot be resolved, so opening it fails with ELOOP.
        replace([&] { ASSERT_EQ(::symlink(rom.c_str(), rom.c_str()), 0); });
    }

    // Seeded walks over every file and command; the fuzzer goes further, this
    // keeps the broad case in every test run.
    TEST_F(SessionTest, RandomSessions)
    {
        const std::vector<std::string> paths { rom, pearl, shortRom, cutRom, tiny, refused, oddRom,
            folder, fifo, missing, "" };
        const std::vector<std::string> ids { "0", "1", "65535", "65536", "-1", "12.5", "", "x",
            "  300", "1e4" };
        // The fixed seed repeats the same walks on each run. Taking a remainder keeps this so
        // across standard libraries, whose distributions may differ.
        std::mt19937 random(20240611);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int session = 0; session < 60 && checker.ok(); ++session) {
            // Editor state starts fresh, but the files carry over: a session sees what earlier
            // ones saved, so replaying it needs those before it.
            InvariantChecker walk;
            for (int step = 0; step < 30; ++step) {
                // 4 and 5 both fall to default, so about one step in three is a save.
                switch (pick(6)) {
                case 0:
                    walk.openRom(
                        paths[static_cast<std::size_t>(pick(static_cast<int>(paths.size())))]);
                    break;
                case 1:
                    // Gives 0 to 5, so numbers just outside trades 1 to 4 come up too.
                    walk.selectTrade(pick(6));
                    break;
                case 2: {
                    const auto list = static_cast<TradeList>(pick(3));
                    // With 494 rows this picks from -1 to 493, where -1 is no row.
                    walk.selectRow(list, pick(rowsOf(list).rowCount() + 1) - 1);
                    break;
                }
                case 3:
                    walk.typeId(ids[static_cast<std::size_t>(pick(static_cast<int>(ids.size())))]);
                    break;
                default:
                    walk.saveRom();
                    break;
                }
            }
            EXPECT_TRUE(walk.ok()) << "session " << session << "\n" << walk.report();
            // Stops at the first failure, since later sessions would run on the files it left
            // behind.
            if (!walk.ok())
                break;
        }
    }

} // namespace
} // namespace quendle
