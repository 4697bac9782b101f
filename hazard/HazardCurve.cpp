#include "hazard/HazardCurve.h"

#include "hazard/HttpClient.h"
#include "hazard/MeshInfoRequest.h"
#include "hazard/WireNumber.h"
#include "rtl/DecimalText.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace Hazard {

namespace {

// The reply's names: the only place they are spelled.
const QLatin1String StatusKey("status");
const QLatin1String SuccessWord("Success");
const QLatin1String MeshCodeKey("meshcode");
const QLatin1String CurveKey("hazardcurve");
const QLatin1String IntensityKey("intensity");
const QLatin1String ProbabilityKey("probability");

constexpr std::size_t MaxPathPartBytes = 32;
constexpr std::size_t MaxMeshCodeDigits = 16;

// The JMA scale runs from 0 to 7.
constexpr long double MaxIntensity = 7;

// A value in the program's grammar with "." as the separator, without blanks or a sign (the
// text goes on to files and pages as it came), within [0, high].
bool ReadValue(const QJsonValue& json, long double high, std::string& text, long double& value) {
    if (!json.isString())
        return false;
    text = json.toString().toStdString();
    if (text.empty() || text.size() > MaxCurveNumberBytes)
        return false;
    if (!((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return false;
    if (text.find(' ') != std::string::npos || text.back() < '0' || text.back() > '9')
        return false;
    return SysUtils::ReadDecimal(text, '.', value) && value >= 0 && value <= high;
}

bool AllDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

CurveFault ReadPoints(const QJsonArray& points, HazardCurve& curve, long& at) {
    for (qsizetype i = 0; i < points.size(); ++i) {
        at = static_cast<long>(i);
        if (!points[i].isObject())
            return CurveFault::BadPoint;
        const QJsonObject point = points[i].toObject();
        const QJsonValue intensity = point.value(IntensityKey);
        const QJsonValue probability = point.value(ProbabilityKey);
        if (!intensity.isString() || !probability.isString())
            return CurveFault::BadPoint;
        CurvePoint read;
        if (!ReadValue(intensity, MaxIntensity, read.IntensityText, read.Intensity) ||
            !ReadValue(probability, 1, read.ProbabilityText, read.Probability))
            return CurveFault::BadNumber;
        if (!curve.Points.empty() && (read.Intensity <= curve.Points.back().Intensity ||
                                      read.Probability > curve.Points.back().Probability))
            return CurveFault::NotMonotone;
        curve.Points.push_back(std::move(read));
    }
    at = -1;
    return CurveFault::None;
}

CurveFault Parse(std::string_view body, HazardCurve& curve, long& at) {
    if (body.size() > MaxCurveReplyBytes)
        return CurveFault::TooLarge;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return CurveFault::Malformed;
    const QJsonObject root = document.object();
    if (root.value(StatusKey).toString() != SuccessWord)
        return CurveFault::NotSuccess;
    const QJsonValue points = root.value(CurveKey);
    if (!points.isArray() || points.toArray().isEmpty())
        return CurveFault::NoCurve;
    if (static_cast<std::size_t>(points.toArray().size()) > MaxCurvePoints)
        return CurveFault::TooManyPoints;
    const std::string mesh = root.value(MeshCodeKey).toString().toStdString();
    if (mesh.size() <= MaxMeshCodeDigits && AllDigits(mesh))
        curve.MeshCode = mesh;
    return ReadPoints(points.toArray(), curve, at);
}

// Puts the client's body cap back however the request ends.
class BodyCap {
public:
    BodyCap(HttpClient& client, std::size_t cap)
        : FClient(client), FSaved(client.Settings().maxBodyBytes) {
        client.Settings().maxBodyBytes = std::min(cap, FSaved);
    }
    ~BodyCap() { FClient.Settings().maxBodyBytes = FSaved; }
    BodyCap(const BodyCap&) = delete;
    BodyCap& operator=(const BodyCap&) = delete;

private:
    HttpClient& FClient;
    std::size_t FSaved;
};

} // namespace

std::vector<CurveRequest> DefaultCurveRequests() {
    CurveRequest fifty;
    fifty.Period = "T50";
    return {CurveRequest{}, fifty};
}

bool IsCurvePathPart(std::string_view part) {
    if (part.empty() || part.size() > MaxPathPartBytes)
        return false;
    for (const char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string CurveTarget(const CurveRequest& request, float latitude, float longitude) {
    for (const std::string* part :
         {&request.Version, &request.Case, &request.EqCode, &request.Period})
        if (!IsCurvePathPart(*part))
            throw Exception(QCoreApplication::translate(
                                "Hazard",
                                "\"%1\" is no part of a hazard-curve request: 1 to 32 capital "
                                "letters, digits and underscores")
                                .arg(QString::fromStdString(part->substr(0, MaxPathPartBytes))));
    return "/map/api/pshm/" + request.Version + "/" + request.Case + "/" + request.EqCode + "/" +
           request.Period + "/hzcv.json?position=" + FloatToWireText(longitude) + "," +
           FloatToWireText(latitude) + "&epsg=4326";
}

CurveFault ParseHazardCurve(std::string_view body, HazardCurve& curve, long* point) {
    curve = {};
    long at = -1;
    const CurveFault fault = Parse(body, curve, at);
    if (fault != CurveFault::None)
        curve = {};
    if (point)
        *point = fault == CurveFault::None ? -1 : at;
    return fault;
}

QString CurveFaultText(CurveFault fault, long point) {
    const QString at = QString::number(point + 1);
    switch (fault) {
    case CurveFault::None:
        break;
    case CurveFault::TooLarge:
        return QCoreApplication::translate("Hazard",
                                           "the hazard-curve reply is longer than %1 bytes")
            .arg(MaxCurveReplyBytes);
    case CurveFault::Malformed:
        return QCoreApplication::translate("Hazard", "the hazard-curve reply is no JSON object");
    case CurveFault::NotSuccess:
        return QCoreApplication::translate("Hazard",
                                           "the hazard-curve reply's status is not Success");
    case CurveFault::NoCurve:
        return QCoreApplication::translate("Hazard", "the hazard-curve reply holds no curve");
    case CurveFault::TooManyPoints:
        return QCoreApplication::translate("Hazard", "the hazard curve has more than %1 points")
            .arg(MaxCurvePoints);
    case CurveFault::BadPoint:
        return QCoreApplication::translate(
                   "Hazard", "point %1 of the hazard curve lacks its intensity or probability text")
            .arg(at);
    case CurveFault::BadNumber:
        return QCoreApplication::translate(
                   "Hazard",
                   "point %1 of the hazard curve holds no intensity from 0 to 7 or no probability "
                   "from 0 to 1")
            .arg(at);
    case CurveFault::NotMonotone:
        return QCoreApplication::translate(
                   "Hazard",
                   "point %1 of the hazard curve does not follow the one before: intensities must "
                   "increase and probabilities must not")
            .arg(at);
    }
    return QString();
}

HazardCurve GetHazardCurve(HttpClient& client, const QString& baseUrl, const CurveRequest& request,
                           float latitude, float longitude) {
    const std::string url = MeshInfoUrl(baseUrl, CurveTarget(request, latitude, longitude));
    std::string body;
    {
        const BodyCap cap(client, MaxCurveReplyBytes);
        body = client.Get(url);
    }
    HazardCurve curve;
    long point = -1;
    const CurveFault fault = ParseHazardCurve(body, curve, &point);
    if (fault != CurveFault::None)
        throw Exception(CurveFaultText(fault, point));
    return curve;
}

} // namespace Hazard
