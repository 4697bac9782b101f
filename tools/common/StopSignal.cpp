/*
 * Turns stop signals into a flag that running work can poll, once StopAskingOnSignal has installed
 * the handler.
 */
#include "tools/common/StopSignal.h"

#include <csignal>

namespace ToolCommon {

std::atomic<bool> StopRequested{false};

namespace {

extern "C" void OnStopSignal(int) {
    StopRequested.store(true);
}

} // namespace

void StopAskingOnSignal() {
    // Zeroed, so SA_RESTART is not set and a blocking system call can return early with EINTR.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace ToolCommon
