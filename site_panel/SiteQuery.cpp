/*
 * Reads a page address into a TSiteQuery. Scheme and host are checked first, then the path selects
 * the question, then both coordinates must read as numbers; the first failure sets the reason and
 * returns false.
 */
#include "site_panel/SiteQuery.h"

#include "rtl/PageNumber.h"
#include "rtl/SysUtils.h"

#include <QUrlQuery>

namespace TolveraUnit {

namespace {

// Reads at extended precision first, then fails if the number cannot be stored as a float.
bool ReadHeld(const QString& text, float& value) {
    long double extended = 0;
    return SysUtils::ReadPageNumber(text, extended) && SysUtils::TryStoreFloat32(extended, value);
}

} // namespace

bool ParseSiteQuery(const QUrl& url, TSiteQuery& query, QString& reason) {
    // Clears what an earlier question left. After a failure the query may be partly filled, so use
    // it only on true.
    query = {};
    const QString path = url.path();
    if (url.scheme() != QLatin1String(ProgramSchemeName) || url.host() != QLatin1String("map")) {
        reason = QStringLiteral("不明な問い合わせです");
        return false;
    }
    if (path == QLatin1String("/ground"))
        query.What = TSiteQuery::TWhat::Ground;
    else if (path == QLatin1String("/hazard"))
        query.What = TSiteQuery::TWhat::Hazard;
    else if (path == QLatin1String("/halfsquare"))
        query.What = TSiteQuery::TWhat::HalfSquare;
    else if (path == QLatin1String("/curve"))
        query.What = TSiteQuery::TWhat::Curve;
    else {
        reason = QStringLiteral("不明な問い合わせです");
        return false;
    }
    const QUrlQuery items(url);
    // Full decoding resolves percent escapes: "35%2E5" is read as "35.5". A missing item gives an
    // empty text.
    query.LatText = items.queryItemValue(QStringLiteral("lat"), QUrl::FullyDecoded);
    query.LonText = items.queryItemValue(QStringLiteral("lon"), QUrl::FullyDecoded);
    if (!ReadHeld(query.LatText, query.Lat) || !ReadHeld(query.LonText, query.Lon)) {
        reason = QStringLiteral("位置を数値として読めません");
        return false;
    }
    return true;
}

} // namespace TolveraUnit
