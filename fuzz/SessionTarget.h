#pragma once

// ours
#include "SessionScript.h"

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// The session fuzz target: makes the files a SessionScript describes, runs its
// commands through the editor and the real file layer under the invariant
// checker, and gives the checker's report, empty when every invariant held.
class SessionTarget {
public:
    // `trace`, when given, receives the commands and what they showed.
    static std::string run(
        const std::uint8_t* data, std::size_t size, std::string* trace = nullptr);
};

} // namespace quendle
