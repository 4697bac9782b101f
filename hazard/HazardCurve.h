#pragma once
// The hazard service's hazard curve at a position: the probability that the JMA seismic
// intensity at the site reaches each level within a period, for one map version, probability
// case and earthquake group.
//
// The request is "/map/api/pshm/{version}/{case}/{eqcode}/{period}/hzcv.json?position=LON,LAT
// &epsg=4326", each part case-sensitive as the service's interface names them ("Y2024", "AVR",
// "TTL_MTTL", "T30"); a failure is the HTTP status the service sets (400, 403, 404, 500, 503).
//
// The reply read is the JSON body of a good answer in this shape, the one the rest of the
// service's JSON interfaces use (a "status" word, every value as a string):
//
//   {"status": "Success", "meshcode": "53394611",
//    "hazardcurve": [{"intensity": "4.5", "probability": "0.923561"}, ...]}
//
// The interface's public page lists a JSON section for the normal case whose text could not be
// consulted when this reader was written; the names above are kept in one place
// (HazardCurve.cpp) so that a difference in the live reply is a change of one line.
//
// Every number is taken in the program's one grammar ("." as the separator) and kept with the
// text it came in: the value is exact or the reply is refused. Refused too: a reply beyond
// MaxCurveReplyBytes, a curve of more than MaxCurvePoints points, an intensity outside 0..7, a
// probability outside 0..1, intensities that do not increase, and probabilities that rise with
// the intensity (an exceedance probability cannot).

#include "rtl/SysUtils.h"

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Hazard {

class HttpClient;

struct CurveRequest {
    std::string Version = "Y2024";
    std::string Case = "AVR";        // the average case
    std::string EqCode = "TTL_MTTL"; // every source of earthquakes together
    std::string Period = "T30";      // 30 years
};

// The default curves: the 2024 average case of every source, over 30 and over 50 years.
std::vector<CurveRequest> DefaultCurveRequests();

// A part of the path is 1 to 32 upper-case letters, digits and underscores: nothing that could
// change the path ("/", "..", "?", "%").
bool IsCurvePathPart(std::string_view part);

// The request target, the longitude first, each number as the mesh-information request writes
// it. Throws Exception for a request whose parts are not all IsCurvePathPart.
std::string CurveTarget(const CurveRequest& request, float latitude, float longitude);

// A real curve is some twenty points and a reply a few kilobytes; these bounds are far above
// that and far below what keeps a batch busy.
inline constexpr std::size_t MaxCurveReplyBytes = 256 * 1024;
inline constexpr std::size_t MaxCurvePoints = 200;
inline constexpr std::size_t MaxCurveNumberBytes = 32;

struct CurvePoint {
    std::string IntensityText; // as the service wrote it
    std::string ProbabilityText;
    long double Intensity = 0;
    long double Probability = 0;
};

struct HazardCurve {
    std::string MeshCode; // digits only, empty when the reply names no mesh
    std::vector<CurvePoint> Points;
};

enum class CurveFault {
    None,
    TooLarge,      // the reply is longer than MaxCurveReplyBytes
    Malformed,     // not a JSON object
    NotSuccess,    // "status" other than "Success"
    NoCurve,       // no curve, or an empty one
    TooManyPoints, // more than MaxCurvePoints
    BadPoint,      // a point that is no object with both values as strings
    BadNumber,     // a value outside the grammar, too long, or out of its range
    NotMonotone,   // intensities not increasing or probabilities rising
};

// Reads a reply; on a fault `curve` is left empty and `point` (when given) is the index of the
// point at fault, or -1.
CurveFault ParseHazardCurve(std::string_view body, HazardCurve& curve, long* point = nullptr);

// The fault said in words for the user ("the reply's curve has no points").
QString CurveFaultText(CurveFault fault, long point);

// One blocking GET through `client` of the curve at the position from the service at `baseUrl`
// (as the mesh-information request takes it). The client's body cap is lowered to
// MaxCurveReplyBytes for the request and put back after. Throws EHttpError for a failed GET and
// Exception, with CurveFaultText's words, for a reply that is no good curve.
HazardCurve GetHazardCurve(HttpClient& client, const QString& baseUrl, const CurveRequest& request,
                           float latitude, float longitude);

} // namespace Hazard
