#pragma once

// POSIX
#include <signal.h>

namespace quendle {

// Holds off SIGPIPE, SIGINT, SIGTERM and SIGHUP while it lives, so that a
// closed pipe or a Ctrl+C lands after a commit's writes rather than between
// them. Signals that arrive meanwhile are delivered when it ends.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t previous_;
};

} // namespace quendle
