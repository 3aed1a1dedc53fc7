#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quendle {

// The message fuzz target: any bytes as the trade names' message file,
// inside a ROM of guard bytes. MessageFile must refuse or read them without
// touching anything outside the span, laying its own texts out again must
// give the same bytes, and a save of one changed name must write only
// inside the span, be refused exactly when the game's limits or the room
// forbid it, and read back as saved. Gives a report of what went wrong,
// empty when nothing did.
//
//   input = game row(1) % rows, name(1) % (names + 1) (the last: change
//           none), length(1) % 13, `length` characters(1 each), the message
//           file (rest)
class MessageTarget {
public:
    static std::string run(const std::uint8_t* data, std::size_t size);

    // The input that gives `file` with name `name` changed to `characters`
    // (bytes indexing the target's small alphabet), for the seeds.
    static std::vector<std::uint8_t> input(const std::vector<std::uint8_t>& file, int name,
        const std::vector<std::uint8_t>& characters, int gameRow);
};

} // namespace quendle
