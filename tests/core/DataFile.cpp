// ours
#include "DataFile.h"

// std
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace quendle {

namespace {

    // The source directory is built in as a macro, so paths don't depend on where the test was
    // started, provided the macro is absolute.
    std::string pathOf(const std::string& relative)
    {
        return std::string(QUENDLE_SOURCE_DIR) + "/" + relative;
    }

} // namespace

// Throws when the file can't be opened, so a missing file isn't taken for an empty table.
std::vector<DataFile::Row> DataFile::rows(const std::string& relative)
{
    std::ifstream in(pathOf(relative));
    if (!in)
        throw std::runtime_error("cannot read " + pathOf(relative));
    std::vector<Row> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Row row;
        std::stringstream cells(line);
        std::string cell;
        // Empty cells between tabs are kept, but one after a final tab is not: "a\t\tb" gives
        // three cells, "a\t" gives one.
        while (std::getline(cells, cell, '\t'))
            row.push_back(cell);
        out.push_back(row);
    }
    return out;
}

std::vector<std::uint8_t> DataFile::bytes(const std::string& relative)
{
    // Binary mode keeps line ends and other control bytes as they are on disk.
    std::ifstream in(pathOf(relative), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + pathOf(relative));
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace quendle
