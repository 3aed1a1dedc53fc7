#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The journal fuzz target: the journal reader and the rollback decision.
//
//   input = mode(1), then
//   mode even: a commit on a small ROM, made from the input (the ROM's size
//       and bytes, up to six runs with their new bytes, a growth), its
//       journal as the commit writes it, and a state of the ROM made sector
//       piece by sector piece from the old bytes, the new ones, a tear
//       inside a sector or another program's byte, and perhaps a size
//       changed. The decision is held against a plain model: a state made
//       only of whole old and new pieces, at the size before or after, is
//       rolled back to exactly the bytes before the commit; any other state
//       writes nothing. Every byte put back was the run's old or new value.
//   mode odd: the rest is a journal's bytes, decoded and, when it decodes,
//       decided on a ROM of 8 KiB made from them; nothing may be put back
//       outside the runs' old bytes, below the old size, in a sector piece
//       whose bytes do not match the journal's digest.
// Gives a report of what went wrong, empty when nothing did.
class JournalTarget {
public:
    static std::string run(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
