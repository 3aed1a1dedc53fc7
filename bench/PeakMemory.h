#pragma once

namespace quendle {

// The process's peak resident memory so far, in KiB (VmHWM), or -1 when the
// system does not tell.
class PeakMemory {
public:
    static long kib();
};

} // namespace quendle
