#include "tests/support/HazardCurveReplies.h"

#include <cstdio>

namespace TestSupport {

std::string HazardCurveJson(const std::string& meshCode, const CurveTexts& points) {
    std::string body = R"({"status":"Success","meshcode":")" + meshCode + R"(","hazardcurve":[)";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            body += ",";
        body += R"({"intensity":")" + points[i].first + R"(","probability":")" + points[i].second +
                R"("})";
    }
    return body + "]}";
}

CurveTexts FallingCurve(double first) {
    CurveTexts points;
    double probability = first;
    for (const char* intensity : {"4.5", "5.0", "5.5", "6.0", "6.5"}) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", probability);
        points.emplace_back(intensity, text);
        probability /= 2;
    }
    return points;
}

} // namespace TestSupport
