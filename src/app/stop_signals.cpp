// The stop-signal handlers.
#include "app/stop_signals.h"

#include <csignal>

namespace stop_signals {
namespace {
// A signal handler may portably write only a few kinds of variable, this being one; OnStop
// therefore just stores the number.
volatile std::sig_atomic_t received = 0;

extern "C" void OnStop(int signal) {
    received = signal;
}
}  // namespace

void Install() {
    // ExitCodeFor compares with a plain 2.
    static_assert(SIGINT == 2);
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int Received() {
    return received;
}

}  // namespace stop_signals
