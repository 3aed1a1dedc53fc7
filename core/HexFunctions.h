#pragma once

// ours
#include "FileError.h"
#include "FileSystem.h"
#include "MessageSink.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// Moves runs of bytes between a file and hex text, opening and closing the
// file for every call. Failures are shown to the user as "Error: <number>"
// boxes (numbers in FileError.h) and are not passed on, except that WriteHex
// says whether every byte reached the disk.
class HexFunctions {
public:
    explicit HexFunctions(MessageSink& sink);
    HexFunctions(MessageSink& sink, FileSystem& files);

    // Hex text of `count` bytes from 0-based `offset`, two uppercase digits a
    // byte in file order; empty text after a failure. A run that reaches past
    // the end of the file is a failure: no partial text.
    std::string ReadHex(const std::string& path, std::int32_t offset, std::int32_t count);

    // Reverses the order of the 2-digit groups; odd text gets a leading "0".
    static std::string SwapEndian(std::string_view text);

    // Writes the bytes of `text` from 0-based `offset`, first group lowest.
    // The whole text is checked first: a bad group writes nothing at all.
    // Returns true only when every byte was written and flushed.
    bool WriteHex(const std::string& path, std::int32_t offset, std::string_view text);
    // The same on a file the caller has open, checked and locked, so that the
    // bytes go to that file or nowhere; flushed, not closed.
    bool WriteHex(RomFile& file, std::int32_t offset, std::string_view text);

    // The bytes of hex text (odd text gets a leading "0"), or nothing when a
    // group is not a hexadecimal number.
    static std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text);

private:
    void report(const FileError& error);

    MessageSink& sink_;
    FileSystem& files_;
};

} // namespace quendle
