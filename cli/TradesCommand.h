#pragma once

// ours
#include "FileSystem.h"
#include "TradeRecord.h"
#include "TradeRom.h"
#include "TradeSnapshot.h"

// std
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace quendle {

// quendle-trades: parses the command line and runs one command against one
// ROM. Data goes to `out`, messages to `err`; the result is the exit code.
class TradesCommand {
public:
    TradesCommand(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err);

    int run(int argc, const char* const* argv);

private:
    struct SetOptions {
        int trade = 0;
        std::map<RecordField, std::string> fields;
        std::string ivs;
        std::string nature;
        bool shiny = false;
        bool notShiny = false;
        std::optional<std::string> nickname;
        std::optional<std::string> trainer;
        bool dryRun = false;
    };

    void show(const std::string& rom, bool json);
    void exportTrades(const std::string& rom);
    void writeJson(const TradeSnapshot& snapshot);
    void set(const std::string& rom, const SetOptions& options);
    void import(const std::string& rom, const std::string& file, bool dryRun);
    void readBytes(const std::string& rom, const std::string& offset, const std::string& count);
    void writeBytes(
        const std::string& rom, const std::string& offset, const std::string& hex, bool force);

    void acceptedForRaw(const std::string& rom);

    void refuseUnlessAccepted(const std::string& rom, const TradeRom::Opened& opened);
    std::string readInput(const std::string& file);

    FileSystem& files_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};

} // namespace quendle
