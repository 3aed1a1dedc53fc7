#pragma once

// ours
#include "CommandContext.h"
#include "FileSystem.h"
#include "RomHandle.h"

// std
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace quendle {

// quendle-trades: parses the command line and runs one command against one
// ROM. Data goes to `out`, messages to `err`; the result is the exit code.
class TradesCommand {
public:
    TradesCommand(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err);

    int run(int argc, const char* const* argv);

private:
    // Opens the ROM once for the command, or throws CommandFailure saying why
    // not; with `needTrades`, a ROM without its trade file is refused too.
    // `readEverything`: every trade and the names are read at once, under a
    // shared hold of the commit lock, for a command that plans from them.
    std::unique_ptr<RomHandle> openRom(const std::string& path, RomHandle::Access access,
        bool needTrades, bool readEverything = true);
    // Runs a command that changes the ROM: in place, or with `output` into a
    // copy that takes that name only once it is whole.
    void changeRom(const std::string& rom, const std::string& output, bool dryRun,
        const std::function<void(CommandContext&)>& command, bool readEverything = true);
    static void loadAll(RomHandle& rom);
    static void closeRom(RomHandle& rom);
    // The message for a first word that names no command, or none.
    static std::optional<std::string> unknownCommand(int argc, const char* const* argv);
    // The command argv names, when building it alone parses and prints the
    // same as building them all; else empty.
    static std::string soleCommand(int argc, const char* const* argv);
    // Whether a word of argv may name one of `names` ("--a,-b,!--no-a").
    static bool namedOnCommandLine(const char* names, int argc, const char* const* argv);

    FileSystem& files_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool quiet_ = false;
};

} // namespace quendle
