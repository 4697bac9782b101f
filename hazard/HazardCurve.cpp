/*
 * Builds the request target of a hazard curve, fetches it and turns the JSON reply into a checked
 * curve. GetHazardCurve joins the steps: CurveTarget checks and writes the path, the client does
 * the GET under a lowered body cap, and ParseHazardCurve hands the body to Parse, then ReadPoints,
 * then ReadValue. Below GetHazardCurve a bad reply travels as a CurveFault with the index of the
 * point at fault; only there does it become an exception, worded by CurveFaultText.
 */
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
#include <QLocale>
#include <algorithm>

namespace Hazard {

namespace {

// The reply's names: the only place they are spelled.
const QLatin1String StatusKey("status");
const QLatin1String SuccessWord("Success");
const QLatin1String MetaDataKey("metaData");
const QLatin1String MeshCodeKey("meshcode");
const QLatin1String LevelsKey("sim");
const QLatin1String ProbabilitiesKey("prob");
const QLatin1String ValuesKey("value");
const QLatin1String UnitKey("unit");

// CurveTarget's error message spells this limit out as "1 to 32", so the two change together.
constexpr std::size_t MaxPathPartBytes = 32;
constexpr std::size_t MaxMeshCodeDigits = 16;

// A value in the program's grammar with "." as the separator, without blanks or a sign (the
// text goes on to files and pages as it came), within [0, high]. A JSON number is taken as its
// shortest plain decimal, the text that reads back to the same double.
bool ReadValue(const QJsonValue& json, long double high, std::string& text, long double& value) {
    // The 'f' format writes no exponent: 1e-5 becomes "0.00001". A tiny number such as 1e-40 grows
    // to 42 characters and is refused by the length limit below. A value that is neither a number
    // nor a string gives an empty text, refused there as well.
    if (json.isDouble())
        text = QString::number(json.toDouble(), 'f', QLocale::FloatingPointShortest).toStdString();
    else
        text = json.toString().toStdString();
    if (text.empty() || text.size() > MaxCurveNumberBytes)
        return false;
    // The sign has to be stopped here, because "-0" equals zero and the range test at the end
    // would let it pass. A leading point is let through, as in ".5".
    if (!((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return false;
    // A text must end in a digit, so "5." is refused.
    if (text.find(' ') != std::string::npos || text.back() < '0' || text.back() > '9')
        return false;
    return SysUtils::ReadDecimal(text, '.', value) && value >= 0 && value <= high;
}

// True for an empty text as well, so a reply without a mesh code simply leaves the code empty.
bool AllDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Needs both arrays to have the same length, which Parse has checked. While a point is being read,
// `at` holds its index, so each early return leaves it on the point at fault.
CurveFault ReadPoints(const QJsonArray& levels, const QJsonArray& probabilities, HazardCurve& curve,
                      long& at) {
    for (qsizetype i = 0; i < levels.size(); ++i) {
        at = static_cast<long>(i);
        const QJsonValue level = levels[i], probability = probabilities[i];
        if (!(level.isString() || level.isDouble()) ||
            !(probability.isString() || probability.isDouble()))
            return CurveFault::BadPoint;
        CurvePoint read;
        if (!ReadValue(level, MaxCurveLevel, read.LevelText, read.Level) ||
            !ReadValue(probability, 1, read.ProbabilityText, read.Probability))
            return CurveFault::BadNumber;
        // Compared with the last point kept, so the first has nothing to follow. Levels must
        // strictly increase, while equal probabilities are allowed: levels 1, 1 fail at index 1,
        // but probabilities 0.98, 0.98 pass.
        if (!curve.Points.empty() && (read.Level <= curve.Points.back().Level ||
                                      read.Probability > curve.Points.back().Probability))
            return CurveFault::NotMonotone;
        curve.Points.push_back(std::move(read));
    }
    at = -1;
    return CurveFault::None;
}

CurveFault Parse(std::string_view body, HazardCurve& curve, long& at) {
    // Tested before the JSON parser runs, so an oversized body costs no parsing.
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
    // A missing or wrongly typed "sim" or "prob" turns into an empty object, whose "value" is then
    // no array, so it ends as NoCurve without a check of its own.
    const QJsonObject levelsObject = root.value(LevelsKey).toObject();
    const QJsonValue levels = levelsObject.value(ValuesKey);
    const QJsonValue probabilities = root.value(ProbabilitiesKey).toObject().value(ValuesKey);
    if (!levels.isArray() || levels.toArray().isEmpty() || !probabilities.isArray())
        return CurveFault::NoCurve;
    if (static_cast<std::size_t>(levels.toArray().size()) > MaxCurvePoints)
        return CurveFault::TooManyPoints;
    if (levels.toArray().size() != probabilities.toArray().size())
        return CurveFault::Unmatched;
    // A reply that names no unit is accepted. A unit that is present but not a string reads as an
    // empty text and is refused.
    if (const QJsonValue unit = levelsObject.value(UnitKey);
        !unit.isUndefined() && unit.toString() != QLatin1String(CurveLevelUnit))
        return CurveFault::OtherUnit;
    // The mesh code is optional information: one that is too long, not all digits or not a JSON
    // string is dropped, and the curve is still read.
    const QJsonValue meta = root.value(MetaDataKey);
    const std::string mesh = meta.toObject().value(MeshCodeKey).toString().toStdString();
    if (mesh.size() <= MaxMeshCodeDigits && AllDigits(mesh))
        curve.MeshCode = mesh;
    return ReadPoints(levels.toArray(), probabilities.toArray(), curve, at);
}

// Puts the client's body cap back however the request ends.
class BodyCap {
public:
    BodyCap(HttpClient& client, std::size_t cap)
        : FClient(client), FSaved(client.Settings().maxBodyBytes) {
        // The cap is only ever lowered: a client already limited to 100 KB keeps that limit.
        client.Settings().maxBodyBytes = std::min(cap, FSaved);
    }
    ~BodyCap() { FClient.Settings().maxBodyBytes = FSaved; }
    // A copy would put the old cap back when it died, while the original was still meant to hold
    // the lower one.
    BodyCap(const BodyCap&) = delete;
    BodyCap& operator=(const BodyCap&) = delete;

private:
    // Borrowed, so the client must outlive this object.
    HttpClient& FClient;
    std::size_t FSaved;
};

} // namespace

std::vector<CurveRequest> DefaultCurveRequests() {
    CurveRequest fifty;
    fifty.Period = "T50";
    return {CurveRequest{}, fifty};
}

// The fixed ASCII ranges keep the answer independent of the locale.
bool IsCurvePathPart(std::string_view part) {
    if (part.empty() || part.size() > MaxPathPartBytes)
        return false;
    for (const char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string CurveTarget(const CurveRequest& request, float latitude, float longitude) {
    // The parts go into the path unescaped, so each is checked first. The message quotes at most
    // the first 32 bytes of a refused part.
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
    // Parse may already have stored the mesh code and the points before the bad one, so a partial
    // curve is cleared here.
    if (fault != CurveFault::None)
        curve = {};
    if (point)
        *point = fault == CurveFault::None ? -1 : at;
    return fault;
}

QString CurveFaultText(CurveFault fault, long point) {
    // People count from 1: a fault at index 2 is reported as point 3. Faults of the whole reply
    // carry -1 and do not use this text.
    const QString at = QString::number(point + 1);
    // There is no default case, so a compiler can warn when a new CurveFault has no text.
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
    case CurveFault::Unmatched:
        return QCoreApplication::translate(
            "Hazard", "the hazard curve's levels and probabilities differ in number");
    case CurveFault::OtherUnit:
        return QCoreApplication::translate("Hazard", "the hazard curve's levels are not in %1")
            .arg(QLatin1String(CurveLevelUnit));
    case CurveFault::BadPoint:
        return QCoreApplication::translate(
                   "Hazard", "point %1 of the hazard curve lacks its level or probability")
            .arg(at);
    case CurveFault::BadNumber:
        // The cast is needed because QString::arg has no overload for long double.
        return QCoreApplication::translate(
                   "Hazard", "point %1 of the hazard curve holds no level from 0 to %2 cm/s or no "
                             "probability from 0 to 1")
            .arg(at)
            .arg(static_cast<double>(MaxCurveLevel));
    case CurveFault::NotMonotone:
        return QCoreApplication::translate(
                   "Hazard",
                   "point %1 of the hazard curve does not follow the one before: levels must "
                   "increase and probabilities must not")
            .arg(at);
    }
    return QString();
}

HazardCurve GetHazardCurve(HttpClient& client, const QString& baseUrl, const CurveRequest& request,
                           float latitude, float longitude) {
    // A bad request part throws here, before any network traffic.
    const std::string url = MeshInfoUrl(baseUrl, CurveTarget(request, latitude, longitude));
    std::string body;
    {
        // The inner block ends the cap's life right after the GET, so the client has its own limit
        // back before parsing starts, and also when Get throws.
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
