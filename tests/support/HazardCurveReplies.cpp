/*
 * Writes hazard-curve replies as JSON text by hand and makes sample curves to fill them; level and
 * probability stay paired by their index in two parallel arrays.
 */
#include "tests/support/HazardCurveReplies.h"

#include <cstdio>

namespace TestSupport {

std::string HazardCurveJson(const std::string& meshCode, const CurveTexts& points) {
    std::string levels, probabilities;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char* comma = i > 0 ? "," : "";
        // Texts go in unescaped, so a quote or backslash in one changes the JSON.
        levels += comma + ("\"" + points[i].first + "\"");
        probabilities += comma + ("\"" + points[i].second + "\"");
    }
    return R"({"status":"Success","metaData":{"meshcode":")" + meshCode +
           R"("},"sim":{"type":"bv","unit":"cm/s","value":[)" + levels + R"(]},"prob":{"value":[)" +
           probabilities + "]}}";
}

CurveTexts FallingCurve(double first) {
    CurveTexts points;
    double probability = first;
    for (const char* level : {"5", "10", "20", "40", "80"}) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", probability);
        points.emplace_back(level, text);
        // Halves the unrounded value: 0.3 gives 0.300000, 0.150000, 0.075000, 0.037500, 0.018750.
        probability /= 2;
    }
    return points;
}

} // namespace TestSupport
