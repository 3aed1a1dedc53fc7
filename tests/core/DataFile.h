#pragma once

// std
#include <cstdint>
#include <string>
#include <vector>

namespace quendle {

// The tab-separated data files of the repository, read the way the build's
// generator reads them, so a test can hold a compiled table against its file.
class DataFile {
public:
    using Row = std::vector<std::string>;

    // `relative` to the source tree, e.g. "core/data/games.tsv". Lines that
    // are empty or start with '#' are skipped; each other is split at tabs.
    static std::vector<Row> rows(const std::string& relative);
    static std::vector<std::uint8_t> bytes(const std::string& relative);
};

} // namespace quendle
