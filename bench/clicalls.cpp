// What each command of quendle-trades asks of the system, beside its floor,
// as a Markdown table: every call on the ROM, the journal and the folder,
// counted through strace on one run of each on a 64 MiB ROM with a file
// table: the Diamond ROM of the timed runs, then a HeartGold one with its
// thirteen trades. Counts, not times.
//
//   quendle-cli-calls [TABLE.md]

// ours
#include "BenchRom.h"
#include "CartridgeHeader.h"
#include "ChildProcess.h"
#include "LittleEndian.h"
#include "SystemCallTrace.h"

// std
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// nlohmann
#include <nlohmann/json.hpp>

namespace {

using quendle::SystemCallTrace;

struct Row {
    std::string command;
    std::string side;
    SystemCallTrace::Result result;
};

// The 4 KiB pages of the file that the reads touched: what the page cache
// serves, whatever the size of each read.
std::size_t pagesRead(const SystemCallTrace::FileCalls& calls)
{
    std::set<std::int64_t> pages;
    for (const auto& read : calls.reads) {
        for (std::int64_t at = read.offset; read.offset >= 0 && at < read.offset + read.length;
             at = (at / 4096 + 1) * 4096)
            pages.insert(at / 4096);
    }
    return pages.size();
}

std::uint32_t le32(const std::string& path, std::int64_t at)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(at);
    unsigned char b[4] {};
    file.read(reinterpret_cast<char*>(b), 4);
    return quendle::LittleEndian::u32(b);
}

// An exported document with a new ID for every trade, as a build script
// writes one.
std::string importDocument(const std::string& rom, int trades)
{
    const auto exported = quendle::ChildProcess::run({ QUENDLE_TRADES_PROGRAM, "export", rom });
    if (exported.exitStatus != 0)
        throw std::runtime_error("quendle-trades export failed");
    std::string text;
    for (const auto& line : exported.lines)
        text += line.text + "\n";
    auto document = nlohmann::ordered_json::parse(text);
    if (static_cast<int>(document["trades"].size()) != trades)
        throw std::runtime_error("the exported document has another count of trades");
    for (int trade = 0; trade < trades; ++trade)
        document["trades"][trade]["id"] = 5000 + trade;
    const std::string path = rom + ".import.json";
    std::ofstream(path) << document.dump(2) << '\n';
    return path;
}

// Every command and its floor on one ROM, as a Markdown table with the ratio
// of the bytes read beneath it.
std::string countCalls(const std::string& rom, const std::string& document, int trades)
{
    const std::string journal = rom + ".quendle-journal";
    const std::string folder = rom.substr(0, rom.rfind('/'));
    const std::string bench = quendle::ChildProcess::besideSelf("");
    const std::int64_t fnt = le32(rom, quendle::CartridgeHeader::kNameTableField);
    const std::int64_t fntSize = le32(rom, quendle::CartridgeHeader::kNameTableSizeField);

    std::vector<Row> rows;
    const auto add
        = [&](const std::string& command, const char* side, std::vector<std::string> argv) {
              rows.push_back({ command, side, SystemCallTrace::run(argv) });
              if (!rows.back().result.traced || rows.back().result.exitCode != 0)
                  std::cerr << "quendle-cli-calls: " << argv[0] << " failed\n";
          };
    const std::string program = QUENDLE_TRADES_PROGRAM;
    const std::string every = trades == 4 ? "four" : std::to_string(trades);
    std::vector<std::string> importFloor { bench + "quendle-import-floor", rom, document };
    for (int trade = 0; trade < trades; ++trade)
        importFloor.push_back(std::to_string(trade + 1));
    add("show", "quendle-trades", { program, "show", rom });
    add("show", "C floor", { bench + "quendle-show-floor", rom });
    add("set, one field", "quendle-trades", { program, "set", rom, "1", "--id", "77" });
    add("set, one field", "C floor", { bench + "quendle-set-floor", rom, "1", "78" });
    add("import, " + every + " trades", "quendle-trades", { program, "import", rom, document });
    add("import, " + every + " trades", "C floor", importFloor);
    // After the import, whose document holds the names as exported.
    add("set, a nickname", "quendle-trades", { program, "set", rom, "1", "--nickname", "Pip" });
    add("set, a nickname", "C floor", { bench + "quendle-nickname-floor", rom });

    std::ostringstream out;
    out << "| Command | Run | Opens of the ROM | Reads of the name table | Reads of the ROM | ROM "
           "bytes read | 4 KiB pages read | Locks | Writes | Flushes of the ROM | Journal: "
           "created, flushed, "
           "removed | Folder flushes |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Row& row : rows) {
        const auto& r = row.result.of(rom);
        const auto& j = row.result.of(journal);
        out << "| " << row.command << " | " << row.side << " | " << r.opens << " | "
            << r.readsOf(fnt, fntSize) << " | " << r.reads.size() << " | " << r.bytesRead() << " | "
            << pagesRead(r) << " | " << r.locks.size() << " | " << r.writes.size() << " | "
            << r.flushes << " | " << j.creations << ", " << j.flushes << ", " << j.removals << " | "
            << row.result.of(folder).flushes << " |\n";
    }
    out << "\nROM bytes read, quendle-trades to its floor:";
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        const double program = static_cast<double>(rows[i].result.of(rom).bytesRead());
        const double floor = static_cast<double>(rows[i + 1].result.of(rom).bytesRead());
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2f", floor > 0 ? program / floor : 0.0);
        out << (i == 0 ? " " : "; ") << rows[i].command << " " << ratio << "×";
    }
    out << " (the name table here is " << fntSize << " bytes).\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (!SystemCallTrace::available()) {
        std::cerr << "quendle-cli-calls: strace cannot trace here; no counts\n";
        return 1;
    }
    quendle::BenchRom files;
    std::string out;
    try {
        const std::string diamond = files.dense64MiB();
        out += "Diamond (US), 4 trades of 80 bytes:\n\n"
            + countCalls(diamond, importDocument(diamond, 4), 4);
        const std::string heartGold = files.heartGoldDense64MiB();
        out += "\nHeartGold (US), 13 trades of 84 bytes:\n\n"
            + countCalls(heartGold, importDocument(heartGold, 13), 13);
    } catch (const std::exception& e) {
        // Returning, not throwing on, removes the ROM's folder.
        std::cerr << "quendle-cli-calls: " << e.what() << '\n';
        return 1;
    }
    std::cout << out;
    if (argc > 1) {
        std::ofstream table(argv[1], std::ios::app);
        table << "\n" << out;
    }
    return 0;
}
