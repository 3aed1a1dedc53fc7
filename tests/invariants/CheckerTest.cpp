// ours
#include "InvariantChecker.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace quendle {
namespace {

    using Command = InvariantChecker::Command;

    // The checker is only worth its passes if it fails a faulty editor: each
    // case stands in one command with a fault and names what must be caught.
    class CheckerTest : public ::testing::Test {
    protected:
        // Starts from an accepted ROM with trade 1 loaded and requires a clean report, so that any
        // violation seen later comes from the test's own action. A failed assertion here keeps the
        // test body from running.
        void SetUp() override
        {
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
            checker.openRom(rom);
            checker.selectTrade(1);
            ASSERT_TRUE(checker.ok()) << checker.report();
        }

        // Changes one byte of the file behind the editor's back. It is static so that the fault
        // lambdas, which capture nothing, can call it. Poking the value already there would change
        // nothing, and so leave nothing to catch.
        static void poke(const std::string& path, std::int64_t offset, std::uint8_t value)
        {
            ASSERT_TRUE(RomFixture::writeBytes(path, offset, { value }));
        }

        // Members are initialised in the order they are declared, and `rom` is built from `dir`,
        // so `dir` has to stay first.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        InvariantChecker checker;
    };

    // `command` is what the checker is told is running, while `body` is what really happens.
    // `mustReport` is a fragment of the expected violation, so rewording the checker's messages
    // means updating it here.
    struct FaultCase {
        const char* name;
        Command command;
        const char* mustReport;
        std::function<void(const std::string& rom, TradeEditor&, RecordingView&, FaultyFileSystem&)>
            body;
    };

    // File offset of the first byte of trade 1's ID. Adding 2 gives a byte beside the field, as
    // one of the cases below needs.
    const std::int64_t kTrade1Id = TradeTable::fieldOffset(1, TradeField::IdNo);

    TEST_F(CheckerTest, CatchesEachKindOfFault)
    {
        // Bodies that skip saveRom() show the "saved" message themselves when the fault lies in
        // the file, so that silence is not what gets reported. Bodies that do call it add one
        // fault before or after a real save.
        const FaultCase cases[] = {
            { "a save that makes the file longer", Command::Save, "length changed",
                [](const std::string& path, TradeEditor&, RecordingView& view, FaultyFileSystem&) {
                    // Grows the file by a single byte, the smallest change of length there is.
                    const int fd = ::open(path.c_str(), O_WRONLY);
                    ASSERT_EQ(::ftruncate(fd, RomFixture::kRomSize + 1), 0);
                    ::close(fd);
                    view.showMessage(TradeEditor::kSaved, MessageIcon::Information, {});
                } },
            { "a save that touches the header", Command::Save, "outside the sixteen fields",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem&) {
                    poke(path, 0, 0x00);
                    editor.saveRom();
                } },
            { "a save that touches a byte beside a field", Command::Save,
                "outside the sixteen fields",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem&) {
                    poke(path, kTrade1Id + 2, 0x00);
                    editor.saveRom();
                } },
            { "a save that touches a byte far from the table", Command::Save,
                "far from the trade table",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem&) {
                    // The offset is 20 MiB plus 3, which is 20,971,523.
                    poke(path, 20 * 1024 * 1024 + 3, 0x5A);
                    editor.saveRom();
                } },
            { "a trade selection that writes", Command::Select, "not Save ROM",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem&) {
                    // The real selection comes first and the write second. The byte belongs to an
                    // ID field, where a save could rightly write, so it is the command that makes
                    // this wrong.
                    editor.selectTrade(1);
                    poke(path, kTrade1Id, 0x00);
                } },
            { "a save into a trade that is not selected", Command::Save, "selected trade",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem&) {
                    editor.saveRom();
                    // Trade 1 is the selected one. Trade 2's held item is a proper field too, so a
                    // check that merely asked whether a known field was hit would let this pass.
                    poke(path, TradeTable::fieldOffset(2, TradeField::HeldItem), 0x01);
                } },
            { "\"Trade Data Saved\" over a wrong value", Command::Save, "\"Trade Data Saved\" but",
                [](const std::string& path, TradeEditor&, RecordingView& view, FaultyFileSystem&) {
                    // Nothing is saved here: the file gets a wrong ID byte and the view is told
                    // that all went well.
                    poke(path, kTrade1Id, 0x00);
                    view.showMessage(TradeEditor::kSaved, MessageIcon::Information, {});
                } },
            { "\"Trade Data Saved\" beside an error box", Command::Save, "together with an error",
                [](const std::string&, TradeEditor& editor, RecordingView& view,
                    FaultyFileSystem&) {
                    editor.saveRom();
                    view.showMessage("Device I/O error", MessageIcon::None, "Error: 57");
                } },
            { "a save that says nothing", Command::Save, "without a word",
                [](const std::string&, TradeEditor&, RecordingView&, FaultyFileSystem&) {} },
            { "a swallowed file failure", Command::Save, "passed without an error box",
                [](const std::string& path, TradeEditor& editor, RecordingView&,
                    FaultyFileSystem& files) {
                    // Arms the next open to fail, and the open two lines below uses that failure
                    // up. The save after it therefore runs undisturbed and reports success,
                    // leaving the failure unmentioned.
                    files.arm(FileOp::Open, 1, EIO);
                    std::unique_ptr<RomFile> file;
                    EXPECT_TRUE(files.open(path, FileSystem::Mode::Read, file).has_value());
                    editor.saveRom(); // says "Trade Data Saved", not a word of the failure
                } },
            { "a stale row after a trade is loaded", Command::Select, "selects row",
                [](const std::string&, TradeEditor& editor, RecordingView& view,
                    FaultyFileSystem&) {
                    editor.selectTrade(1);
                    // Moves the list after the trade has filled it, so the row shown no longer
                    // matches the loaded record.
                    view.selectListRow(TradeList::HeldItem, 3);
                } },
            { "a good ROM refused in silence", Command::Open, "neither accepted",
                [](const std::string&, TradeEditor&, RecordingView&, FaultyFileSystem&) {} },
        };
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case gets its own checker and a rewritten ROM, because the bodies damage the
            // file and violations from one case would otherwise show up in the next.
            InvariantChecker fresh;
            ASSERT_TRUE(RomFixture::write(rom, "ADAE", RomFixture::shippedTrades()));
            fresh.openRom(rom);
            fresh.selectTrade(1);
            ASSERT_TRUE(fresh.ok()) << fresh.report();
            const std::string path = rom;
            // Runs the body in place of the editor's own command, but has it judged by the rules
            // for `c.command`.
            fresh.runAs(
                c.command,
                [&](TradeEditor& editor, RecordingView& view) {
                    c.body(path, editor, view, fresh.files());
                },
                rom, 1);
            // One fault may break several rules at once, so it is enough that some violation
            // contains the fragment.
            bool found = false;
            for (const std::string& v : fresh.violations())
                found = found || v.find(c.mustReport) != std::string::npos;
            EXPECT_TRUE(found) << "expected a violation containing \"" << c.mustReport << "\"\n"
                               << fresh.report();
        }
    }

    TEST_F(CheckerTest, CatchesAWriteIntoAFileWhoseCodeChangedUnderTheEditor)
    {
        // Done through changeOnDisk() so that the checker knows the change came from outside and
        // does not hold it against the editor. The 'X' replaces the first letter of the game code,
        // turning "ADAE" into "XDAE".
        checker.changeOnDisk(
            { rom }, [&] { ASSERT_TRUE(RomFixture::writeBytes(rom, 12, { 'X' })); });
        checker.runAs(Command::Save, [&](TradeEditor&, RecordingView& view) {
            poke(rom, kTrade1Id, 0x00);
            // The command does show a message, so the report can't be about a silent save.
            view.showMessage("x", MessageIcon::Warning, {});
        });
        // Has to be an assertion that stops the test: front() on an empty list is undefined.
        ASSERT_FALSE(checker.ok());
        EXPECT_NE(
            checker.violations().front().find("not accepted at that moment"), std::string::npos)
            << checker.report();
    }

    TEST_F(CheckerTest, ReadsTheIdTextAsAPlainDecimalNumber)
    {
        // An empty `value` means the text must be refused as not being a number.
        struct Case {
            const char* text;
            std::optional<double> value;
        };
        // Blanks and tabs around the number are accepted, but a newline is not, nor a blank inside
        // it. Hex, "inf" and "nan" are refused although strtod() would take them. "1e" lacks its
        // exponent digits, and 1e999 is too large for a double.
        const Case cases[] = { { "12", 12.0 }, { " 12.5\t", 12.5 }, { "+7", 7.0 }, { "-0", 0.0 },
            { "1e3", 1000.0 }, { ".5", 0.5 }, { "", std::nullopt }, { "  ", std::nullopt },
            { "0x10", std::nullopt }, { "inf", std::nullopt }, { "nan", std::nullopt },
            { "1e", std::nullopt }, { "1 2", std::nullopt }, { "\n5", std::nullopt },
            { "1e999", std::nullopt } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // Exact comparison is fine here, since the expected values such as 12.5 and 0.5 have
            // exact binary forms. "-0" matches 0.0 because the two zeros compare equal.
            EXPECT_EQ(InvariantChecker::idTextValue(c.text), c.value);
        }
    }

} // namespace
} // namespace quendle
