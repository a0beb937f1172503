// SIGTERM and SIGINT as a request to stop: the run loop finishes its frame, closes the stores and
// exits (0 for TERM, 130 for INT, as a shell expects of Ctrl-C). Installed before the window so
// SDL keeps its hands off them, and checked every frame whether a window pumps events or not.
#pragma once

namespace stop_signals {

// Installs the handlers (once per process).
void Install();
// The signal that asked the run to stop, 0 while none did.
int Received();
// The process exit code for a stop by `signal`.
constexpr int ExitCodeFor(int signal) {
    return signal == 2 ? 130 : 0;  // 2 is SIGINT on every platform we build for
}

}  // namespace stop_signals
