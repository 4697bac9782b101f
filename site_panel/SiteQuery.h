#pragma once
// What the map page asks the program through the program's own URL scheme, as addresses:
//
//   tolvera://map/ground?lat=35.689500&lon=139.691700      the 2020 ground model at a position
//   tolvera://map/hazard?lat=...&lon=...                   the 2024 probabilities at a position
//   tolvera://map/halfsquare?lat=...&lon=...               the half square 取得 finds there
//   tolvera://map/curve?lat=...&lon=...                    the 2024 hazard curves at a position
//
// Each also carries "&key=" and the key the program gave the map page (ProgramScheme.h); it is
// not part of the question.
//
// The position texts are the page's numbers (rtl/PageNumber.h: the strict number grammar with "."
// whatever the locale), the same texts the page reports to the position boxes; read to the same
// value as 取得 reads those boxes, then held as float32, so the half square is the one whose code
// 取得 shows, and the service is asked the same position that 取得 asks it.

#include "browser/ProgramSchemeAnswers.h"

#include <QString>
#include <QUrl>

namespace TolveraUnit {

struct TSiteQuery {
    enum class TWhat { Ground, Hazard, HalfSquare, Curve };
    TWhat What = TWhat::Ground;
    QString LatText, LonText;
    float Lat = 0, Lon = 0;
};

// Reads a request address. On failure returns false and sets `reason` to a short text for the
// user (the address names nothing, or a position text is no number).
bool ParseSiteQuery(const QUrl& url, TSiteQuery& query, QString& reason);

} // namespace TolveraUnit
