#pragma once

// std
#include <array>

namespace quendle {

enum class FileOp { Open, Read, Write, Close, ResetAttributes };

// Lets tests make the N-th call of one file operation fail with a chosen errno.
// Tests run as root, where permission bits prove nothing, so failures are
// injected here instead. Unarmed, it only counts.
class FaultInjector {
public:
    // From now on, the nth call (1-based) of `op` fails with `error`, and so
    // do the `times` - 1 calls of `op` after it.
    static void arm(FileOp op, int nth, int error, int times = 1);
    // Forgets the armed fault and clears every counter.
    static void reset();
    // Calls of `op` since the last arm or reset.
    static int calls(FileOp op);
    // Whether the armed fault has been delivered.
    static bool fired();

    // Used by the file layer before each operation: counts the call and
    // returns the errno to fail with, or 0.
    static int take(FileOp op);

private:
    static constexpr std::size_t kOps = 5;
    static std::array<int, kOps> counts_;
    static FileOp armedOp_;
    static int armedNth_;
    static int armedError_;
    static int armedTimes_;
    static bool fired_;
};

} // namespace quendle
