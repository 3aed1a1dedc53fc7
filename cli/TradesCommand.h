#pragma once

// ours
#include "Command.h"
#include "FileSystem.h"
#include "RomHandle.h"

// std
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace quendle {

// quendle-trades: parses the command line and runs the command it names
// against the ROM opened for it. Data goes to `out`, messages to `err`; the
// result is the exit code.
class TradesCommand {
public:
    TradesCommand(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err);

    int run(int argc, const char* const* argv);

private:
    // Opens the ROM the way the command asks and runs it there.
    int dispatch(Command& command, bool quiet);
    // A failed write to standard output, said once.
    int finish(int result);
    // Opens the ROM once for the command, or throws CommandFailure saying why
    // not; with `needTrades`, a ROM without its trade file is refused too.
    // `readEverything`: every trade and the names are read at once, under a
    // shared hold of the commit lock, for a command that plans from them.
    std::unique_ptr<RomHandle> openRom(const std::string& path, RomHandle::Access access,
        bool needTrades, bool readEverything = true);
    // Runs a command that changes the ROM: in place, or with an output into
    // a copy that takes that name only once it is whole.
    void changeRom(
        const Command::Rom& use, bool quiet, const std::function<void(CommandContext&)>& command);
    static void loadAll(RomHandle& rom);
    static void closeRom(RomHandle& rom);

    FileSystem& files_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace quendle
