#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The patch fuzz target: any bytes as a BPS patch applied to a small source,
// its CRCs set right when the first byte asks (so the actions themselves are
// tried, not only the checks that guard them). No read or write may go
// outside the source, the patch or the target, and what the decoder makes
// must be what the encoder's own patch of it makes again. Gives a report of
// what went wrong, empty when nothing did.
//
//   input = mode(1), source length(2) % 4096, source seed(1), patch(rest)
class PatchTarget {
public:
    static std::string run(const std::uint8_t* data, std::size_t size);
};

} // namespace quendle
