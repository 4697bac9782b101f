#include "site_panel/SiteReply.h"

#include "mesh/HalfSquareGrid.h"
#include "mesh/MeshCode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cctype>

namespace TolveraUnit {

namespace {

using Hazard::SiteInfoKind;

QByteArray Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString FaultReason(const TFetchOutcome& outcome) {
    switch (outcome.Kind) {
    case TFetchOutcome::TKind::Body:
        break;
    case TFetchOutcome::TKind::Status:
        if (outcome.Status == 404)
            return QStringLiteral("この地点のデータはありません（海域など）");
        return QStringLiteral("サービスの応答が異常です（HTTP %1）").arg(outcome.Status);
    case TFetchOutcome::TKind::TimedOut:
        return QStringLiteral("サービスが時間内に応答しません");
    case TFetchOutcome::TKind::Failed:
        return QStringLiteral("サービスに接続できません");
    case TFetchOutcome::TKind::Superseded:
        return QStringLiteral("新しい地点の問い合わせに替わりました");
    }
    return {};
}

bool IsDigits(const std::string& text, std::size_t from, std::size_t to) {
    return from < to && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                                    text.begin() + static_cast<std::ptrdiff_t>(to),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Digits, optionally a point and more digits: "1.23", "345". No sign, no exponent.
bool IsPlainDecimal(const std::string& text) {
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
    const std::string& raw = found->second;
    const QString text = QString::fromStdString(raw).trimmed();
    if (text == QLatin1String("-") || text.isEmpty())
        return NotShown(QStringLiteral("値なし"));
    if (name == "JNAME") {
        for (const QChar c : text)
            if (c.category() == QChar::Other_Control)
                return NotShown(QStringLiteral("値を読めません"));
        return Shown(text);
    }
    if (name.rfind("T30_", 0) == 0) {
        const std::optional<QString> percent = ProbabilityPercent(text.toStdString());
        return percent ? Shown(*percent) : NotShown(QStringLiteral("値を読めません"));
    }
    return IsPlainDecimal(text.toStdString()) ? Shown(text)
                                              : NotShown(QStringLiteral("値を読めません"));
}

QJsonArray LatLon(long double lat, long double lon) {
    return QJsonArray{static_cast<double>(lat), static_cast<double>(lon)};
}

} // namespace

QByteArray ErrorReply(const QString& reason) {
    return Json(QJsonObject{{"error", reason}});
}

QByteArray SiteInfoReply(SiteInfoKind kind, const TFetchOutcome& outcome) {
    if (outcome.Kind != TFetchOutcome::TKind::Body)
        return ErrorReply(FaultReason(outcome));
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
    QJsonArray cell;
    for (const Hazard::TGeoPoint& point : feature.Outline)
        cell.append(LatLon(point.Lat, point.Lon));
    return Json(QJsonObject{{"values", values}, {"cell", cell}});
}

QByteArray HalfSquareReply(float latitude, float longitude) {
    TLatLon tokyo{};
    QString fault;
    char digits[HalfMeshCodeLength];
    if (!TryWgsToTokyo({latitude, longitude}, tokyo, &fault) ||
        !HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, digits, &fault))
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
    if (e != std::string::npos) {
        std::size_t at = e + 1;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            ++at;
        if (!IsDigits(text, at, text.size()))
            return std::nullopt;
        // Beyond this the value is 0 or far above 1 anyway.
        for (; at < text.size() && exponent < 100000; ++at)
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
