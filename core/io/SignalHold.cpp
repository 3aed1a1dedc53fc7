// ours
#include "SignalHold.h"

// std
#include <initializer_list>

// POSIX
#include <pthread.h>

namespace quendle {

// Blocks the four signals in the calling thread's mask and puts the saved mask back on
// destruction, so holds can nest.
SignalHold::SignalHold()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : { SIGPIPE, SIGINT, SIGTERM, SIGHUP })
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalHold::~SignalHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

} // namespace quendle
