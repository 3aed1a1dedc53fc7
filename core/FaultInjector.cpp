// ours
#include "FaultInjector.h"

namespace quendle {

// Counts the calls of each file operation and picks the ones that must fail. The state is static,
// so one armed fault serves the whole program, and arm() clears the counters first so that `nth`
// counts from there.
std::array<int, FaultInjector::kOps> FaultInjector::counts_ {};
FileOp FaultInjector::armedOp_ = FileOp::Open;
int FaultInjector::armedNth_ = 0;
int FaultInjector::armedError_ = 0;
int FaultInjector::armedTimes_ = 1;
bool FaultInjector::fired_ = false;

void FaultInjector::arm(FileOp op, int nth, int error, int times)
{
    reset();
    armedOp_ = op;
    armedNth_ = nth;
    armedError_ = error;
    armedTimes_ = times;
}

void FaultInjector::reset()
{
    counts_.fill(0);
    armedNth_ = 0;
    armedError_ = 0;
    armedTimes_ = 1;
    fired_ = false;
}

int FaultInjector::calls(FileOp op) { return counts_[static_cast<std::size_t>(op)]; }

bool FaultInjector::fired() { return fired_; }

int FaultInjector::take(FileOp op)
{
    const int n = ++counts_[static_cast<std::size_t>(op)];
    // With `nth` 3 and `times` 2, calls 3 and 4 fail and call 5 passes.
    if (armedNth_ > 0 && op == armedOp_ && n >= armedNth_ && n < armedNth_ + armedTimes_) {
        fired_ = true;
        return armedError_;
    }
    return 0;
}

} // namespace quendle
