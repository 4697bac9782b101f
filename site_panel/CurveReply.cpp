/*
 * Builds the page's JSON from the fetched curve replies. CurveReply pairs each request with the
 * outcome at the same index, and CurveOf gives that curve either points or a reason, never both.
 * The reason comes from FetchFaultReason when no body arrived, and from RefusalReason when the
 * reader refused the body.
 */
#include "site_panel/CurveReply.h"

#include "site_panel/SiteReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace TolveraUnit {

namespace {

// The reader's refusal in the panel's words (the reader's own texts are the tools', in English
// outside a Japanese locale; the panel speaks Japanese always).
QString RefusalReason(Hazard::CurveFault fault, long point) {
    // The reader counts points from 0 and the user from 1, so point 2 is shown as 3. The texts
    // that name no point ignore this value.
    const QString at = QString::number(point + 1);
    switch (fault) {
    case Hazard::CurveFault::None:
        break;
    case Hazard::CurveFault::TooLarge:
        return QStringLiteral("サービスの応答が長すぎます（%1 KiB 超）")
            .arg(Hazard::MaxCurveReplyBytes / 1024);
    case Hazard::CurveFault::Malformed:
        return QStringLiteral("サービスの応答を読めません");
    case Hazard::CurveFault::NotSuccess:
        return QStringLiteral("サービスがエラーを返しました");
    case Hazard::CurveFault::NoCurve:
        return QStringLiteral("応答にハザードカーブがありません");
    case Hazard::CurveFault::TooManyPoints:
        return QStringLiteral("ハザードカーブの点が多すぎます（%1 点超）")
            .arg(Hazard::MaxCurvePoints);
    case Hazard::CurveFault::Unmatched:
        return QStringLiteral("ハザードカーブの最大速度と確率の数が合いません");
    case Hazard::CurveFault::OtherUnit:
        return QStringLiteral("ハザードカーブの最大速度の単位が %1 ではありません")
            .arg(QLatin1String(Hazard::CurveLevelUnit));
    case Hazard::CurveFault::BadPoint:
        return QStringLiteral("ハザードカーブの %1 点目を読めません").arg(at);
    case Hazard::CurveFault::BadNumber:
        return QStringLiteral("ハザードカーブの %1 点目の値が読めないか範囲外です").arg(at);
    case Hazard::CurveFault::NotMonotone:
        return QStringLiteral("ハザードカーブの %1 点目が前の点と矛盾します"
                              "（最大速度が増えないか、確率が増えています）")
            .arg(at);
    }
    // None ends here; CurveOf asks for a reason only after a fault.
    return {};
}

QJsonObject CurveOf(const Hazard::CurveRequest& request, const TFetchOutcome& outcome) {
    // Period and label go in before anything can fail, so a curve without points can still be
    // named.
    QJsonObject curve{{"period", QString::fromStdString(request.Period)},
                      {"label", CurvePeriodLabel(request.Period)}};
    if (outcome.Kind != TFetchOutcome::TKind::Body) {
        curve.insert(QStringLiteral("reason"), FetchFaultReason(outcome));
        return curve;
    }
    Hazard::HazardCurve read;
    long point = -1;
    const Hazard::CurveFault fault = Hazard::ParseHazardCurve(outcome.Body, read, &point);
    if (fault != Hazard::CurveFault::None) {
        curve.insert(QStringLiteral("reason"), RefusalReason(fault, point));
        return curve;
    }
    QJsonArray points;
    for (const Hazard::CurvePoint& p : read.Points)
        points.append(QJsonArray{static_cast<double>(p.Level), static_cast<double>(p.Probability)});
    curve.insert(QStringLiteral("points"), points);
    return curve;
}

} // namespace

// A year period is a T followed by digits and nothing else. The size check is needed because
// all_of is true for an empty range: a bare "T" would otherwise become "年". "T3x" stays as it is.
QString CurvePeriodLabel(const std::string& period) {
    const bool years =
        period.size() > 1 && period[0] == 'T' &&
        std::all_of(period.begin() + 1, period.end(), [](char c) { return c >= '0' && c <= '9'; });
    const QString name = QString::fromStdString(period);
    return years ? name.mid(1) + QStringLiteral("年") : name;
}

QByteArray CurveReply(const std::vector<Hazard::CurveRequest>& requests,
                      const std::vector<TFetchOutcome>& outcomes) {
    QJsonArray curves;
    // The requests set the length of the answer: with three requests and two outcomes, the third
    // curve carries the reason of a failed fetch.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        TFetchOutcome missing; // no fetch for the request: as a failed one
        curves.append(CurveOf(requests[i], i < outcomes.size() ? outcomes[i] : missing));
    }
    return QJsonDocument(QJsonObject{{"curves", curves}}).toJson(QJsonDocument::Compact);
}

} // namespace TolveraUnit
