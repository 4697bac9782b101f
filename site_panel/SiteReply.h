#pragma once
// The program's answers to the map page's site questions (SiteQuery.h), as JSON texts.
//
// The page shows what it gets and judges nothing, so every value is checked here: a value is
// shown only when it is what it claims to be, and anything else is "—" with a short reason.
// Texts are plain text for the page (it never reads them as HTML), without controls that would
// turn the text around (U+202E and its kind are taken out). The reply itself is at most
// TLatestFetch::MaxReplyBytes, each value at most its kind's length (MaxShownNumber,
// MaxLandformName, MaxProbabilityText) before it is read.
//
//   {"values": {"ARV": {"text": "1.23"}, "AVS": {"reason": "値なし"}, ...},
//    "cell": [[lat, lon], ...]}                          a site's values and the service's cell
//   {"values": ..., "cellReason": "..."}                 the same, the cell left out, and why
//   {"code": "533945252", "corners": [[lat, lon] x 4]}   a half square (SW, SE, NE, NW)
//   {"error": "この地点のデータはありません（海域など）"}   no answer, and why

#include "hazard/MeshInfoGeoJson.h"
#include "site_panel/LatestFetch.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

namespace TolveraUnit {

// The values the page shows for each kind of site question, in the page's order.
// Ground: ARV (factor), AVS (AVS30, m/s), JNAME (landform). Hazard: T30_I45_PS, T30_I50_PS,
// T30_I55_PS, T30_I60_PS (30-year probabilities of intensity 5-, 5+, 6- and 6+ or more).
// The cell is given only when it holds or touches the position asked (latitude, longitude as the
// query held them): a reply's polygon anywhere else describes some other place.
QByteArray SiteInfoReply(Hazard::SiteInfoKind kind, const TFetchOutcome& outcome, float latitude,
                         float longitude);

// The longest factor or AVS30 text shown ("1.23", "345.6"), the longest landform name, and the
// longest probability text read (the exact reading takes any notation, however long, that the
// reply can hold).
inline constexpr qsizetype MaxShownNumber = 32;
inline constexpr qsizetype MaxLandformName = 100;
inline constexpr qsizetype MaxProbabilityText = 2 * 1024 * 1024;

// The half square of a position held as 取得 holds it, with its WGS 84 outline.
QByteArray HalfSquareReply(float latitude, float longitude);

QByteArray ErrorReply(const QString& reason);

// Why a fetch that gave no good reply gave none, in words for the user
// ("サービスに接続できません"); empty for a 2xx reply.
QString FetchFaultReason(const TFetchOutcome& outcome);

// A probability (a decimal text from 0 to 1, exponent allowed) as a percentage with one
// decimal, rounded half up on the decimal digits themselves: "0.0515" -> "5.2%". A probability
// above 0 that would round to "0.0%" is "0.1%未満", one below 1 that would round to "100.0%" is
// "99.9%超". Nothing for any other text. The value is read exactly whatever the number of
// digits or the size of the exponent ("0." + a million zeros + "1e1000000" is 0.1, "10.0%").
std::optional<QString> ProbabilityPercent(const std::string& text);

} // namespace TolveraUnit
