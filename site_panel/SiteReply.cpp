#include "site_panel/SiteReply.h"

#include "hazard/ReplyText.h"
#include "mesh/HalfSquareGrid.h"
#include "mesh/MeshCode.h"
#include "mesh/TableArea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string_view>

namespace TolveraUnit {

namespace {

using Hazard::SiteInfoKind;

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool IsDigits(std::string_view text, std::size_t from, std::size_t to) {
    return from < to && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                    text.begin() + static_cast<std::ptrdiff_t>(to),
                                    [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Digits, optionally a point and more digits: "1.23", "345". No sign, no exponent.
bool IsPlainDecimal(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return IsDigits(text, 0, text.size());
    return IsDigits(text, 0, point) && IsDigits(text, point + 1, text.size());
}

QJsonObject Shown(const QString& text) {
    return QJsonObject{{"text", text}};
}

QJsonObject NotShown(const QString& reason) {
    return QJsonObject{{"reason", reason}};
}

// One property of the reply as the page shows it.
QJsonObject ValueOf(const Hazard::TMeshInfoFeature& feature, const std::string& name) {
    const auto found = feature.Properties.find(name);
    if (found == feature.Properties.end())
        return NotShown(QStringLiteral("応答にありません"));
    const bool landform = name == "JNAME";
    const bool probability = name.rfind("T30_", 0) == 0;
    const qsizetype longest = landform      ? MaxLandformName
                              : probability ? MaxProbabilityText
                                            : MaxShownNumber;
    // Measured before anything else reads the value (blanks around it included: a reply that pads
    // a value with megabytes is no real reply either).
    const std::string& raw = found->second;
    if (raw.size() > static_cast<std::size_t>(longest) * 3)
        return NotShown(QStringLiteral("値が長すぎます"));
    QString text = QString::fromStdString(raw).trimmed();
    if (landform)
        text = Hazard::WithoutBidiControls(text);
    if (text.size() > longest)
        return NotShown(QStringLiteral("値が長すぎます"));
    if (text == QLatin1String("-") || text.isEmpty())
        return NotShown(QStringLiteral("値なし"));
    if (landform) {
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control)
                return NotShown(QStringLiteral("値を読めません"));
        return Shown(text);
    }
    if (probability) {
        const std::optional<QString> percent = ProbabilityPercent(text.toStdString());
        return percent ? Shown(*percent) : NotShown(QStringLiteral("値を読めません"));
    }
    return IsPlainDecimal(text.toStdString()) ? Shown(text)
                                              : NotShown(QStringLiteral("値を読めません"));
}

// Whether the position lies inside the ring or on it: a position on a cell's edge belongs to it
// as much as to its neighbour, and the position asked is held as float32, whose steps are up to
// 1.5e-5 degrees at Japan's longitudes.
bool HoldsOrTouches(const std::vector<Hazard::TGeoPoint>& ring, double lat, double lon) {
    constexpr double touch = 1e-5; // degrees, about a metre
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Hazard::TGeoPoint& a = ring[i];
        const Hazard::TGeoPoint& b = ring[j];
        // On the side from a to b?
        const double dLat = b.Lat - a.Lat, dLon = b.Lon - a.Lon;
        const double length2 = dLat * dLat + dLon * dLon;
        const double t =
            length2 > 0
                ? std::clamp(((lat - a.Lat) * dLat + (lon - a.Lon) * dLon) / length2, 0.0, 1.0)
                : 0.0;
        const double offLat = lat - (a.Lat + t * dLat), offLon = lon - (a.Lon + t * dLon);
        if (offLat * offLat + offLon * offLon <= touch * touch)
            return true;
        // Crossings of a ray towards the east.
        if ((a.Lat > lat) != (b.Lat > lat) &&
            lon < a.Lon + (lat - a.Lat) * (b.Lon - a.Lon) / (b.Lat - a.Lat))
            inside = !inside;
    }
    return inside;
}

QJsonArray LatLon(long double lat, long double lon) {
    return QJsonArray{static_cast<double>(lat), static_cast<double>(lon)};
}

} // namespace

QString FetchFaultReason(const TFetchOutcome& outcome) {
    switch (outcome.Kind) {
    case TFetchOutcome::TKind::Body:
        break;
    case TFetchOutcome::TKind::Status:
        if (outcome.Status == 404)
            return QStringLiteral("この地点のデータはありません（海域など）");
        return QStringLiteral("サービスの応答が異常です（HTTP %1）").arg(outcome.Status);
    case TFetchOutcome::TKind::TimedOut:
        return QStringLiteral("サービスが時間内に応答しません");
    case TFetchOutcome::TKind::TooLong:
        return QStringLiteral("サービスの応答が長すぎます（%1 MiB 超）")
            .arg(TLatestFetch::MaxReplyBytes / (1024 * 1024));
    case TFetchOutcome::TKind::Failed:
        return QStringLiteral("サービスに接続できません");
    case TFetchOutcome::TKind::Superseded:
        return QStringLiteral("新しい地点の問い合わせに替わりました");
    }
    return {};
}

QByteArray ErrorReply(const QString& reason) {
    return Json(QJsonObject{{"error", reason}});
}

QByteArray SiteInfoReply(SiteInfoKind kind, const TFetchOutcome& outcome, float latitude,
                         float longitude) {
    if (outcome.Kind != TFetchOutcome::TKind::Body)
        return ErrorReply(FetchFaultReason(outcome));
    Hazard::TMeshInfoFeature feature;
    switch (Hazard::ParseMeshInfoGeoJson(outcome.Body, feature)) {
    case Hazard::MeshInfoFault::None:
        break;
    case Hazard::MeshInfoFault::Malformed:
        return ErrorReply(QStringLiteral("サービスの応答を読めません"));
    case Hazard::MeshInfoFault::NotSuccess:
        return ErrorReply(QStringLiteral("サービスがエラーを返しました"));
    case Hazard::MeshInfoFault::NoFeature:
        return ErrorReply(QStringLiteral("この地点のデータはありません"));
    }
    static const char* const ground[] = {"ARV", "AVS", "JNAME"};
    static const char* const hazard[] = {"T30_I45_PS", "T30_I50_PS", "T30_I55_PS", "T30_I60_PS"};
    QJsonObject values;
    if (kind == SiteInfoKind::Ground)
        for (const char* name : ground)
            values.insert(QLatin1String(name), ValueOf(feature, name));
    else
        for (const char* name : hazard)
            values.insert(QLatin1String(name), ValueOf(feature, name));
    QJsonObject reply{{"values", values}};
    // The outline is empty when the reply had none, or none of finite degrees with at most a
    // thousand points.
    if (feature.Outline.empty()) {
        reply.insert(QStringLiteral("cellReason"), QStringLiteral("応答のセルを読めません"));
    } else if (!HoldsOrTouches(feature.Outline, latitude, longitude)) {
        reply.insert(QStringLiteral("cellReason"),
                     QStringLiteral("応答のセルがこの地点を含みません"));
    } else {
        QJsonArray cell;
        for (const Hazard::TGeoPoint& point : feature.Outline)
            cell.append(LatLon(point.Lat, point.Lon));
        reply.insert(QStringLiteral("cell"), cell);
    }
    return Json(reply);
}

QByteArray HalfSquareReply(float latitude, float longitude) {
    TLatLon tokyo{};
    QString fault;
    char digits[HalfMeshCodeLength];
    if (!TryWgsToTokyo({latitude, longitude}, tokyo, &fault))
        return ErrorReply(fault);
    // No code outside the table's area, as 取得 shows none there, and for the same reason.
    if (!InTableArea(tokyo))
        return ErrorReply(EOutsideTableArea({latitude, longitude}).Message());
    if (!HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, digits, &fault))
        return ErrorReply(fault);
    const QString code = QString::fromLatin1(digits, HalfMeshCodeLength);
    QJsonObject reply{{"code", code}};
    Mesh::THalfSquareEdges edges;
    // Far outside the grid the code's digits wrap around and name some other square: then the
    // code stands alone, without an outline that would not surround the position.
    constexpr long double slack = 1e-4L;
    if (Mesh::HalfSquareEdges(code.toStdString(), edges) && tokyo.Lat >= edges.South - slack &&
        tokyo.Lat <= edges.North + slack && tokyo.Lon >= edges.West - slack &&
        tokyo.Lon <= edges.East + slack) {
        QJsonArray corners;
        for (const Mesh::TPoint& corner : Mesh::HalfSquareCorners(edges))
            corners.append(LatLon(corner.Lat, corner.Lon));
        reply.insert(QStringLiteral("corners"), corners);
    }
    return Json(reply);
}

std::optional<QString> ProbabilityPercent(const std::string& text) {
    // digits [. digits] [(e|E) [+|-] digits]
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    if (!IsPlainDecimal(mantissa))
        return std::nullopt;
    long long exponent = 0;
    // An exponent of more than 15 digits (leading zeros aside) is larger than the number of
    // digits any text can have, so it alone decides: the value is 0.1 % and less, or far above 1.
    int beyondDigits = 0;
    if (e != std::string::npos) {
        std::size_t at = e + 1;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        if (!IsDigits(text, at, text.size()))
            return std::nullopt;
        while (at + 1 < text.size() && text[at] == '0')
            ++at;
        if (text.size() - at > 15)
            beyondDigits = negative ? -1 : 1;
        else
            for (; at < text.size(); ++at)
                exponent = exponent * 10 + (text[at] - '0');
        if (negative)
            exponent = -exponent;
    }
    // value = 0.<digits> x 10^scale, digits without leading zeros.
    const std::size_t point = mantissa.find('.');
    std::string digits = mantissa;
    long long scale =
        exponent + static_cast<long long>(point == std::string::npos ? mantissa.size() : point);
    if (point != std::string::npos)
        digits.erase(point, 1);
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos)
        return QStringLiteral("0.0%");
    if (beyondDigits > 0)
        return std::nullopt;
    if (beyondDigits < 0)
        return QStringLiteral("0.1%未満");
    scale -= static_cast<long long>(firstNonZero);
    digits.erase(0, firstNonZero);
    digits.erase(digits.find_last_not_of('0') + 1);
    // Above 1 (0.1 x 10^1 is 1 itself, which has the digits "1").
    if (scale > 1 || (scale == 1 && digits != "1"))
        return std::nullopt;
    // Tenths of a percent: value x 1000 = 0.<digits> x 10^(scale + 3).
    const long long whole = scale + 3;
    if (whole < 0)
        return QStringLiteral("0.1%未満");
    std::string kept = digits.substr(0, static_cast<std::size_t>(whole));
    kept.append(static_cast<std::size_t>(whole) - kept.size(), '0');
    long long tenths = kept.empty() ? 0 : std::stoll(kept);
    const bool roundUp = static_cast<std::size_t>(whole) < digits.size() &&
                         digits[static_cast<std::size_t>(whole)] >= '5';
    const bool exact = static_cast<std::size_t>(whole) >= digits.size();
    if (roundUp)
        ++tenths;
    if (tenths == 0)
        return QStringLiteral("0.1%未満");
    if (tenths == 1000 && !(exact && digits == "1" && scale == 1))
        return QStringLiteral("99.9%超");
    return QStringLiteral("%1.%2%").arg(tenths / 10).arg(tenths % 10);
}

} // namespace TolveraUnit
