#pragma once
// One question to the hazard service for the remote batch, through the window's own request and
// reply rules (request target, reply cut), with what the window does not need to know: whether a
// failure is worth asking again, and whether the service asks the batch to wait or to stop.

#include <QString>
#include <string>

namespace Hazard {
class HttpClient;
}

namespace Sites {

// The window asks for versions 1 and 2; the service also answers 3 and 4 (its 2014 and 2020
// models), which the batch may ask for.
inline constexpr int MaxServiceVersion = 4;
bool IsServiceVersion(int version);

struct ServiceAnswer {
    enum class Kind {
        Value,    // the factor as the service wrote it (possibly empty, as in the window)
        NotFound, // 404, the service's answer over the sea: an empty value
        Retry,    // a time-out, a failed connection, 503 or 429 without Retry-After
        Wait,     // 503 or 429 with Retry-After: every connection waits WaitSeconds
        Refused,  // 403, "requests exceeded the upper limits": no further request
        Failed,   // any other failure: asking again would give the same
    };
    Kind Result = Kind::Failed;
    std::string Text;          // the value for Value
    QString Reason;            // what went wrong, the service's status in full
    long long WaitSeconds = 0; // for Wait
};

// One blocking GET of the mesh information; never raises.
ServiceAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl, int version,
                         float latitude, float longitude) noexcept;

} // namespace Sites
