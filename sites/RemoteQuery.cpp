/*
 * Turns one question about a place into a blocking GET, and the reply or the failure into a
 * ServiceAnswer the batch can act on. AskService builds the request target, fetches the body and
 * picks its reader by the interface asked; a reader gives either the values in full or a Failed
 * answer, never a part of them. HTTP faults go through FailedGet instead, the one place that tells
 * asking again, waiting, stopping and giving up apart. Nothing is kept between calls, so counting
 * tries and sitting out waits fall to the caller.
 */
#include "sites/RemoteQuery.h"

#include "hazard/GroundModelTarget.h"
#include "hazard/HazardCurve.h"
#include "hazard/HttpClient.h"
#include "hazard/MeshInfoGeoJson.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/ReplyText.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

namespace {

using Kind = ServiceAnswer::Kind;
using Interface = ServiceRequest::Interface;

std::string Target(const ServiceRequest& request, float latitude, float longitude) {
    switch (request.Asks) {
    case Interface::ModelGml:
        return Hazard::MeshInfoTarget(request.Version, latitude, longitude);
    case Interface::ModelGeoJson:
        return Hazard::GroundModelTarget(request.Version, latitude, longitude);
    case Interface::HazardCurve:
        return Hazard::CurveTarget(request.Curve, latitude, longitude);
    case Interface::HazardGeoJson:
        // Leaves the switch for the return below it, which so also covers a value outside the
        // enumeration.
        break;
    }
    return Hazard::SiteInfoTarget(Hazard::SiteInfoKind::Hazard, latitude, longitude);
}

ServiceAnswer Failure(const QString& reason) {
    return {Kind::Failed, {}, reason, 0};
}

// Why a GeoJSON reply gives no values; empty for a good one.
QString FeatureFault(Hazard::MeshInfoFault fault) {
    switch (fault) {
    case Hazard::MeshInfoFault::None:
        break;
    case Hazard::MeshInfoFault::Malformed:
        return QCoreApplication::translate("tolvera-lookup",
                                           "the reply is no GeoJSON FeatureCollection");
    case Hazard::MeshInfoFault::NotSuccess:
        return QCoreApplication::translate("tolvera-lookup", "the reply's status is not Success");
    case Hazard::MeshInfoFault::NoFeature:
        return QCoreApplication::translate("tolvera-lookup", "the reply holds no feature");
    }
    return QString();
}

// The request's properties from a GeoJSON reply. A reply that is no good feature, or a feature
// that lacks a property asked, fails as a whole: no value of it is taken.
ServiceAnswer FromGeoJson(const std::string& body, const ServiceRequest& request) {
    Hazard::TMeshInfoFeature feature;
    // An empty text is the sign of success here, so every fault other than None needs its own text
    // in FeatureFault: one without would pass as a good feature.
    const QString fault = FeatureFault(Hazard::ParseMeshInfoGeoJson(body, feature));
    if (!fault.isEmpty())
        return Failure(fault);
    ServiceAnswer answer{Kind::Value, {}, {}, 0};
    // The texts follow the order of the request's properties, not that of the reply, which is what
    // lines them up with the columns.
    for (const std::string& property : request.Properties) {
        const auto found = feature.Properties.find(property);
        if (found == feature.Properties.end())
            return Failure(
                QCoreApplication::translate("tolvera-lookup", "the reply's feature has no %1")
                    .arg(QString::fromStdString(property)));
        answer.Texts.push_back(found->second == "-" ? std::string() : found->second);
    }
    // The code is read before the outline is moved out, as a braced list is evaluated left to
    // right; the feature is not used afterwards.
    answer.Cell = {MeshInfoCellCode(feature), std::move(feature.Outline)};
    return answer;
}

// The curve's texts: the mesh code, then each point's level and probability.
ServiceAnswer FromCurve(const std::string& body) {
    Hazard::HazardCurve curve;
    // No valid index to begin with; the parser may set it, and the fault's text is made with it.
    long point = -1;
    const Hazard::CurveFault fault = Hazard::ParseHazardCurve(body, curve, &point);
    if (fault != Hazard::CurveFault::None)
        return Failure(Hazard::CurveFaultText(fault, point));
    // A curve of three points gives seven texts: the mesh code, then three pairs.
    ServiceAnswer answer{Kind::Value, {curve.MeshCode}, {}, 0};
    for (Hazard::CurvePoint& p : curve.Points) {
        answer.Texts.push_back(std::move(p.LevelText));
        answer.Texts.push_back(std::move(p.ProbabilityText));
    }
    return answer;
}

} // namespace

// A property that is there but holds no code does not end the search: a "meshcode" of "-" beside a
// ten-digit "CODE" gives the latter.
std::string MeshInfoCellCode(const Hazard::TMeshInfoFeature& feature) {
    for (const char* property : {"meshcode", "CODE"}) {
        const auto found = feature.Properties.find(property);
        if (found != feature.Properties.end() && IsCellCode(found->second))
            return found->second;
    }
    return {};
}

// Compares with '0' and '9' directly, so neither the locale nor bytes above 127 matter; the length
// is counted in bytes.
bool IsCellCode(std::string_view code) {
    return code.size() >= 8 && code.size() <= 12 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsServiceVersion(int version) {
    return version >= 1 && version <= MaxServiceVersion;
}

ServiceAnswer FailedGet(const Hazard::EHttpError& fault) {
    const long status = fault.Status();
    // No reason is given, since this counts as an answer without values and not as an error.
    if (status == 404)
        return {Kind::NotFound, {}, {}, 0};
    if (status == 403)
        return {Kind::Refused, {}, fault.Message(), 0};
    // A 429 asking for 30 seconds gives Wait with 30; a wait of zero falls through to Retry, so
    // that the caller's own pause applies. A 500 matches neither test and ends as Failed.
    if ((status == 429 || status == 503) && fault.RetryAfter() > 0)
        return {Kind::Wait, {}, fault.Message(), fault.RetryAfter()};
    // Status 0 is a transport failure: refused, reset, timed out, name not resolved.
    const bool again = status == 0 || status == 429 || status == 503;
    return {again ? Kind::Retry : Kind::Failed, {}, fault.Message(), 0};
}

ServiceAnswer AskService(Hazard::HttpClient& client, const std::string& baseUrl,
                         const ServiceRequest& request, float latitude, float longitude) noexcept {
    try {
        const std::string body = client.Get(Hazard::MeshInfoUrl(
            QString::fromStdString(baseUrl), Target(request, latitude, longitude)));
        // The curve has to be tested first: the next test takes everything that is not GML for a
        // GeoJSON feature.
        if (request.Asks == Interface::HazardCurve)
            return FromCurve(body);
        if (request.Asks != Interface::ModelGml)
            return FromGeoJson(body, request);
        // An empty factor is still a Value, with one empty text for its column.
        return {Kind::Value, {Hazard::ArvFromReply(body).toStdString()}, {}, 0};
    } catch (const Hazard::EHttpError& fault) {
        // Handled apart from other exceptions because FailedGet needs the status and the
        // Retry-After this type carries.
        return FailedGet(fault);
    } catch (const Exception& fault) {
        return Failure(fault.Message());
    } catch (...) {
        // The function is noexcept, so an exception of an unforeseen type would end the whole
        // process if it were not caught here.
        return Failure(QCoreApplication::translate("tolvera-lookup", "the request failed"));
    }
}

} // namespace Sites
