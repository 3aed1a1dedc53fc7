// ours
#include "PatchTarget.h"

// std
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A broken invariant is a crash to libFuzzer: it keeps the input and stops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string report = quendle::PatchTarget::run(data, size);
    if (!report.empty()) {
        std::fputs(report.c_str(), stderr);
        std::abort();
    }
    return 0;
}
