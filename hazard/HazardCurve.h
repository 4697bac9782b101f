#pragma once
// The hazard service's hazard curve at a position: the probability that the ground motion
// reaches each level within a period, for one map version, probability case and earthquake
// group. The service's curves are of the peak velocity on the engineering bedrock, in cm/s (its
// "sim" index); the site's own ground is not in them.
//
// The request is "/map/api/pshm/{version}/{case}/{eqcode}/{period}/hzcv.json?position=LON,LAT
// &epsg=4326", each part case-sensitive as the service's interface names them ("Y2024", "AVR",
// "TTL_MTTL", "T30"); a failure is the HTTP status the service sets (400, 403, 404, 500, 503).
//
// The reply read is the JSON body of a good answer in this shape: the levels and their
// probabilities as two arrays of the same length, each entry a number or a number's text:
//
//   {"status": "Success", "metaData": {"meshcode": "53394611", ...},
//    "sim": {"type": "bv", "unit": "cm/s", "value": [0.5, 1, 2, ...]},
//    "prob": {"value": [0.999, 0.98, 0.91, ...]}}
//
// The names are kept in one place (HazardCurve.cpp), so that a difference in the live reply is
// a change of one line.
//
// Every number is taken in the program's one grammar ("." as the separator) and kept with the
// text it came in (a JSON number as its shortest plain decimal): the value is exact or the reply
// is refused. Refused too: a reply beyond MaxCurveReplyBytes, a curve of more than
// MaxCurvePoints points, levels and probabilities that differ in number, levels in a unit other
// than cm/s, a level outside 0..MaxCurveLevel, a probability outside 0..1, levels that do not
// increase, and probabilities that rise with the level (an exceedance probability cannot).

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
// No ground velocity comes near 10,000 cm/s; a level beyond it is no level of a curve.
inline constexpr long double MaxCurveLevel = 10000;
// The unit the levels are in; a reply that names another is refused.
inline constexpr char CurveLevelUnit[] = "cm/s";

struct CurvePoint {
    std::string LevelText; // as the service wrote it
    std::string ProbabilityText;
    long double Level = 0; // cm/s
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
    Unmatched,     // levels and probabilities that differ in number
    OtherUnit,     // levels in a unit other than CurveLevelUnit
    BadPoint,      // a level or probability that is neither a number nor a text
    BadNumber,     // a value outside the grammar, too long, or out of its range
    NotMonotone,   // levels not increasing or probabilities rising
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
