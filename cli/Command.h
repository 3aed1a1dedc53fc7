#pragma once

// ours
#include "CommandContext.h"
#include "Declarations.h"
#include "FileSystem.h"

// std
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

// One command of quendle-trades. It declares its own arguments and options on
// the subcommand it is given, says how its ROM is to be opened, and runs on
// the ROM the dispatcher opened for it.
class Command {
public:
    // How the dispatcher opens the ROM for run().
    enum class Use {
        List, // read, the trade file needed, everything read before a line is written
        ReadBytes, // read; any ROM of the games, with or without its trade file
        WriteBytes, // read-write; likewise
        Change, // a commit: in place, into a copy (`output`), or a dry run
        OwnRoms, // the command opens its ROMs itself: runAlone()
    };
    struct Rom {
        Use use = Use::OwnRoms;
        std::string path;
        // Every trade and the names read at once, for a command that plans from them.
        bool readEverything = true;
        std::string output;
        bool dryRun = false;
        // The change written as a BPS patch of the ROM instead; the ROM is left as it is.
        std::string patch;
    };

    // What a shell's completion offers for a value or an argument.
    enum class Values { Anything, RomFile, JsonFile, PatchFile, Words };
    struct Offer {
        const CLI::Option* option;
        Values values = Values::Anything;
        std::vector<std::string> words;
    };

    virtual ~Command() = default;

    virtual const char* name() const = 0;
    // The line the program's help gives it.
    virtual std::string summary() const = 0;
    // Adds the arguments and options to `command`, what the subcommand of name() takes.
    virtual void declare(Declarations& command) = 0;
    // A command with many options that a run seldom gives may leave those
    // out of declare(), which costs less: declareNamed() then adds the ones
    // that `words` (what a parse could not place) name, and declareRest()
    // every one still left out.
    virtual bool declaresOnDemand() const { return false; }
    virtual void declareNamed(Declarations& command, const std::vector<std::string>& words);
    virtual void declareRest(Declarations& command);
    // Checks what the parsed command line gave and says which ROM to open
    // and how; throws CommandFailure for a usage error found only now. A
    // command that opens its ROMs itself keeps these, and has runAlone().
    virtual Rom rom() { return {}; }
    virtual void run(CommandContext& context) { (void)context; }
    // For Use::OwnRoms: the whole command, its exit code.
    virtual int runAlone(
        FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err, bool quiet);

    // What declare() said the completions offer, beyond the option's own names.
    const std::vector<Offer>& offers() const { return offers_; }

protected:
    // What every command that writes takes.
    struct WriteOptions {
        bool dryRun = false;
        bool dialogue = true;
        std::vector<std::string> includeTexts; // BANK:ENTRY
        std::string output;
        std::string patch;
    };
    enum WriteExtras { kPlainWrite = 0, kIncludeTexts = 1, kCopy = 2 };

    // Those that `wanted` takes ("--output,-o") and are not declared yet.
    void declareWriteOptions(Declarations& command, WriteOptions& options, int extras,
        const std::function<bool(const std::string&)>& wanted = {});
    // The write options, left to declareNamed() and declareRest().
    void writeOptionsOnDemand(WriteOptions& options, int extras);
    // Whether one of `names` ("--output,-o", "--dialogue,!--no-dialogue") is
    // among `words` as CLI11 leaves them: "--name", "--name=VALUE" or "-o".
    static bool named(const std::string& names, const std::vector<std::string>& words);
    // The ROM argument most commands take first.
    Declarations::Item declareRom(Declarations& command, std::string& path);
    Declarations::Item offer(
        Declarations::Item item, Values values, std::vector<std::string> words = {});

private:
    std::vector<Offer> offers_;
    WriteOptions* onDemand_ = nullptr;
    int onDemandExtras_ = 0;
};

} // namespace quendle
