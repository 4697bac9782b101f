#pragma once
// The program's answer to the map page's question for the hazard curves at a position
// (SiteQuery.h), as a JSON text: a curve a period asked, in the order asked, each with its
// points or with the reason it has none.
//
//   {"curves": [{"period": "T30", "label": "30年",
//                "points": [[5, 0.923561], [10, 0.61], ...]},   level (cm/s), probability
//               {"period": "T50", "label": "50年", "reason": "サービスに接続できません"}]}
//
// The points are what the hazard-curve reader accepted (hazard/HazardCurve.h): levels of the
// peak velocity on the engineering bedrock in cm/s, rising, probabilities from 0 to 1 never rising;
// a reply it refuses is a reason in the user's words, naming the point at fault. Every text is
// plain text for the page.

#include "hazard/HazardCurve.h"
#include "site_panel/LatestFetch.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace TolveraUnit {

// `outcomes` holds one fetch a request, in the order of `requests`.
QByteArray CurveReply(const std::vector<Hazard::CurveRequest>& requests,
                      const std::vector<TFetchOutcome>& outcomes);

// What the legend calls a period: "T30" is "30年"; a period of another form is its own name.
QString CurvePeriodLabel(const std::string& period);

} // namespace TolveraUnit
