// ours
#include "CartridgeImage.h"
#include "Journal.h"
#include "MessageArchiveFixture.h"
#include "PowerCutDisk.h"
#include "TradeRomLayouts.h"
#include "TradesCommand.h"

// std
#include <algorithm>
#include <sstream>
#include <string>

// GoogleTest
#include <gtest/gtest.h>

namespace quendle {

namespace {

    // The two paths below are built from this one, so it has to be defined before them. ROM and
    // copy share the folder.
    const std::string kFolder = "/roms";
    const std::string kRom = kFolder + "/diamond.nds";
    const std::string kCopy = kFolder + "/copy.nds";

    // Four trades and a name: one commit of five runs, so a journal.
    const char* const kFourTrades = R"({"trades": [
        {"trade": 1, "id": 11, "nickname": "Abbi"},
        {"trade": 2, "held_item": "Master Ball"},
        {"trade": 3, "id": 33},
        {"trade": 4, "cool": 10}]})";

    // One command line to be cut. The name becomes part of the test's name, so it must be unique
    // and made of letters and digits; input is what the command reads where its file argument is
    // "-".
    struct Command {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        bool intoCopy; // --output: the ROM is only read
    };

    // Test names in ctest's list, not bytes.
    void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

    // Runs the program's command class in this process, on the disk given, and returns its exit
    // code. The messages are handed back on request; standard output is dropped.
    int run(PowerCutDisk& disk, const std::vector<std::string>& args, const std::string& input,
        std::string* err = nullptr)
    {
        // Element 0 is the program's name, as in a real argv. The pointers belong to the strings
        // in args, which outlive the call.
        std::vector<const char*> argv { "quendle-trades" };
        for (const auto& arg : args)
            argv.push_back(arg.c_str());
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream messages;
        const int code = TradesCommand(disk, in, out, messages)
                             .run(static_cast<int>(argv.size()), argv.data());
        if (err)
            *err = messages.str();
        return code;
    }

    // The program's commands on the disk model, cut by a power failure
    // before any one of their calls: after the reboot the next command finds
    // the ROM (and a new file of --output) exactly as before or as after,
    // never anything between, and no journal of the ROM's left or set aside.
    class PowerCutCommandTest : public ::testing::TestWithParam<Command> { };

    TEST_P(PowerCutCommandTest, AfterAPowerCutAnywhereTheNextCommandFindsBeforeOrAfter)
    {
        const Command& c = GetParam();
        CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
        MessageArchiveFixture::addTo(builder, MessageArchiveFixture::Names::WithSpareRoom);
        PowerCutDisk start;
        start.put(kRom, builder.build().toBytes());
        const DiskContent before = *start.content(kRom);

        // A run without a cut, on a copy of the disk, gives the bytes that count as "after".
        PowerCutDisk whole = start;
        std::string err;
        ASSERT_EQ(run(whole, c.args, c.input, &err), 0) << err;
        const std::string changed = c.intoCopy ? kCopy : kRom;
        const DiskContent after = *whole.content(changed);
        // If the command changed nothing, the two states could not be told apart and the checks
        // below would prove nothing.
        ASSERT_NE(after, before);

        // Set by the first function given to sweep and read by the second, so it has to speak of
        // the same cut in both.
        bool said = false; // that the command under the cut finished
        std::vector<std::string> faults;
        int asBefore = 0;
        int asAfter = 0;
        const int checked = PowerCutDisk::sweep(
            start, [&](PowerCutDisk& disk) { said = run(disk, c.args, c.input) == 0; },
            [&](PowerCutDisk& disk, const std::string& where) {
                std::string fault;
                std::string shown;
                // This is the next command after the reboot. It runs before any bytes are
                // compared, as the ROM is judged by what that command leaves.
                if (run(disk, { "show", kRom }, {}, &shown) != 0)
                    fault += " show failed: " + shown;
                if (shown.find(Journal::kSetAsideSuffix) != std::string::npos)
                    fault += " a journal was set aside: " + shown;
                if (c.intoCopy && disk.content(kRom) != before)
                    fault += " the ROM itself changed;";
                const auto now = disk.content(changed);
                // A missing new file is the "before" of --output. That is right for a command that
                // was cut, but not for one that had returned 0: success once reported must outlast
                // the power failure.
                if (c.intoCopy && !now) {
                    if (said)
                        fault += " the command finished, and the new file is not there;";
                    else
                        ++asBefore;
                } else if (c.intoCopy && *now != after) {
                    fault += " the new file is not the whole new file;";
                } else if (!c.intoCopy && *now == before) {
                    // The same rule for a change in place: the old bytes are allowed only if the
                    // command had not finished.
                    if (said)
                        fault += " the command finished, and the ROM is as before;";
                    else
                        ++asBefore;
                } else if (*now != after) {
                    // Only the ROM changed in place gets this far with other bytes, as a wrong
                    // copy is caught above.
                    fault += " the ROM is neither as before nor as after;";
                } else {
                    // Counts cut commands too: the new bytes can be in place before the command
                    // has returned.
                    ++asAfter;
                }
                for (const std::string& name : disk.names(kFolder)) {
                    // The point at the end of the prefix leaves out the ROM itself and catches
                    // files named after it, such as a journal.
                    if (name.find("diamond.nds.") == 0)
                        fault += " " + name + " is left beside the ROM;";
                }
                if (!fault.empty())
                    faults.push_back(where + ":" + fault);
            });
        std::string shown;
        // Five faults at most are printed; the message gives the full number beside the cuts
        // checked.
        for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 5); ++i)
            shown += "\n  " + faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " of " << checked << " cuts:" << shown;
        // Both outcomes must have occurred, or the sweep did not reach from before the change to
        // after it.
        EXPECT_GT(asBefore, 0);
        EXPECT_GT(asAfter, 0);
    }

    INSTANTIATE_TEST_SUITE_P(Commands, PowerCutCommandTest,
        ::testing::Values(
            Command { "ImportOfFourTrades", { "import", kRom, "-" }, kFourTrades, false },
            Command {
                "SetIntoANewFile", { "set", kRom, "1", "--id", "5", "--output", kCopy }, {}, true },
            Command { "ImportIntoANewFile", { "import", kRom, "-", "--output", kCopy }, kFourTrades,
                true }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace

} // namespace quendle
