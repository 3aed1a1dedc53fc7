// ours
#include "PeakMemory.h"

// std
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quendle {

// Scans /proc/self/status for the VmHWM line and parses the number after its six-character label;
// a failed open or an absent line gives -1.
long PeakMemory::kib()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            value = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

} // namespace quendle
