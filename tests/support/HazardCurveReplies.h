#pragma once
// Replies of the hazard service's hazard-curve interface, as tests need them.

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// (level in cm/s, probability) texts, written as given.
using CurveTexts = std::vector<std::pair<std::string, std::string>>;

// A good reply: "status": "Success", the mesh code, the levels (peak velocity on the
// engineering bedrock in cm/s) and their probabilities in order, each as a JSON string.
std::string HazardCurveJson(const std::string& meshCode, const CurveTexts& points);

// A plausible curve for a test: levels 5, 10, 20, 40 and 80 cm/s, probabilities falling from
// `first` by halves, each written with six decimals ("0.812345").
CurveTexts FallingCurve(double first);

} // namespace TestSupport
