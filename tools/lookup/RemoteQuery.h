#pragma once
// One question to the hazard service for the batch, through the window's own request and reply
// rules (service area, request target, reply cut), with what the window does not need to know:
// whether a failure is worth asking again.

#include <string>

namespace Hazard {
class HttpClient;
}

namespace Lookup {

// The window asks for versions 1 and 2; the service also answers 3 and 4 (its 2014 and 2020
// models), which the batch may ask for.
inline constexpr int MaxServiceVersion = 4;
bool IsServiceVersion(int version);

struct TRemoteAnswer {
    enum class Kind {
        Value,    // the factor as the service wrote it (possibly empty, as in the window)
        NotAsked, // outside the service area: no request, an empty value
        NotFound, // 404, the service's answer over the sea: an empty value
        Retry,    // 503, a time-out or a failed connection: worth asking again later
        Failed,   // any other failure: asking again would give the same
    };
    Kind Result = Kind::Failed;
    std::string Text; // the value for Value; the reason for Retry and Failed
};

// One blocking GET of the mesh information; never raises.
TRemoteAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl, int version,
                         float latitude, float longitude) noexcept;

} // namespace Lookup
