#pragma once
// One question to the hazard service for the remote batch: the window's own request and reply
// rules (request target, reply cut) for the factor alone, the GeoJSON mesh information for more
// values at once; with what the window does not need to know: whether a failure is worth asking
// again, and whether the service asks the batch to wait or to stop.

#include "hazard/MeshInfoGeoJson.h"
#include "sites/OutputColumns.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace Hazard {
class EHttpError;
class HttpClient;
} // namespace Hazard

namespace Sites {

// The window asks for versions 1 and 2; the service also answers 3 and 4 (its 2014 and 2020
// models), which the batch may ask for.
inline constexpr int MaxServiceVersion = 4;
bool IsServiceVersion(int version);

// The hazard service's 250 m cell that a row's values describe, as the service's GeoJSON reply
// outlines it.
struct ServiceCell {
    std::string Code;                    // the cell's code as the reply names it
                                         // (MeshInfoCellCode); empty without
    std::vector<Hazard::TGeoPoint> Ring; // WGS 84, the outer ring as sent (closed or not); empty
                                         // when the reply outlined no cell
};

struct ServiceAnswer {
    enum class Kind {
        Value,    // the values as the service wrote them (possibly empty, as in the window)
        NotFound, // 404, the service's answer over the sea: empty values
        Retry,    // a time-out, a failed connection, 503 or 429 without Retry-After
        Wait,     // 503 or 429 with Retry-After: every connection waits WaitSeconds
        Refused,  // 403, "requests exceeded the upper limits": no further request
        Failed,   // any other failure, a GeoJSON reply that is no good feature among them:
                  // asking again at once would give the same
    };
    Kind Result = Kind::Failed;
    std::vector<std::string> Texts; // for Value: one per column of the request, UTF-8; a GeoJSON
                                    // "-" (no value) is empty; for a hazard curve its texts
                                    // (ServiceRequest::Interface::HazardCurve)
    QString Reason;                 // what went wrong, the service's status in full
    long long WaitSeconds = 0;      // for Wait
    // For a GeoJSON Value: the 250 m cell the reply's feature outlines.
    ServiceCell Cell = {};
};

// The code of the 250 m cell that a GeoJSON reply's feature names in its "meshcode" property
// (the name the service's other replies use for a mesh), else in its "CODE" property (the
// column's name in the service's data files): a JIS X 0410 quarter-square code is ten digits;
// anything but 8 to 12 digits is no code and gives the empty text, never a label made of what
// the reply sent.
std::string MeshInfoCellCode(const Hazard::TMeshInfoFeature& feature);
bool IsCellCode(std::string_view code);

// What a failed GET means for a batch: NotFound (404), Refused (403), Wait (503 or 429 with
// Retry-After), Retry (a transport failure, 503 or 429 without), or Failed.
ServiceAnswer FailedGet(const Hazard::EHttpError& fault);

// One blocking GET of the mesh information; never raises.
ServiceAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl,
                         const ServiceRequest& request, float latitude, float longitude) noexcept;

} // namespace Sites
