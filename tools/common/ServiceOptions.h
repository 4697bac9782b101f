#pragma once
// The options that say which hazard service a tool asks and how politely, read alike by every
// tool that asks it (tolvera-lookup --remote, tolvera-report): --service, --gap, --jobs, --tries
// and --backoff, and the remote batch's settings they make.

#include "sites/RemoteBatch.h"
#include "tools/common/ListOptions.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ToolCommon {

struct TServiceOptions {
    std::optional<std::string> Service; // the base address, checked by the window's rule
    int GapMs = 100;                    // the least time between the starts of two requests
    int Jobs = 1;                       // connections at once
    int Tries = 4;                      // tries a request on time-outs, 503 and 429
    int BackoffMs = 500;                // the wait before the second try, doubled after
};

// Reads args[i] when it is one of these options, and its value (i then names the value);
// false, with nothing read, for any other argument. Throws UsageRefusal for a value the option
// does not take.
bool TakeServiceOption(const std::vector<std::string>& args, std::size_t& i,
                       TServiceOptions& service);

// Whether `arg` is one of these options.
bool IsServiceOption(const std::string& arg);

// The service's address and pace in `settings` as the options say: without --service, the
// window's setting by the window's rule (a value it cannot use is said through `say`, and the
// default asked instead).
void ApplyServiceOptions(const TServiceOptions& service, Sites::RemoteSettings& settings,
                         const std::function<void(const QString&)>& say);

// The address search asked at the pace these options set (never faster than --gap), with their
// retries, stopped by StopRequested (tools/common/StopSignal.h) from its first request on.
TPlaceAsking PlaceAskingFor(const TServiceOptions& service,
                            const std::function<void(const QString&)>& say);

} // namespace ToolCommon
