#pragma once

// std
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// A NARC archive laid out anew in memory with some of its members replaced:
// every member keeps its index and its bytes unless replaced, in index order,
// each starting on a 4-byte boundary as the games lay them; the header (its
// byte-order form included) and the name section are kept as they were, and
// the sizes follow. For an archive that must grow: the caller writes the
// result wherever it has room for it.
class NarcRewrite {
public:
    using Bytes = std::vector<std::uint8_t>;

    // None with `problem` set when `archive` is no sound NARC archive or a
    // member index is outside it.
    static std::optional<Bytes> replaceMembers(
        const Bytes& archive, const std::map<int, Bytes>& members, std::string& problem);
};

} // namespace quendle
