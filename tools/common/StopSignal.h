#pragma once
// Ctrl-C (or SIGTERM, SIGHUP) while a tool asks a service: no further request starts, and the
// run ends as it does when the service stops answering, its output whole.

#include <atomic>

namespace ToolCommon {

// Set once a stop signal has come; what the batches' Stop settings point at.
extern std::atomic<bool> StopRequested;

// From now on the stop signals set StopRequested instead of ending the program.
void StopAskingOnSignal();

} // namespace ToolCommon
