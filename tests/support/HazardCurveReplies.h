#pragma once
// Replies of the hazard service's hazard-curve interface, as tests need them.

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// (intensity, probability) texts, written as given.
using CurveTexts = std::vector<std::pair<std::string, std::string>>;

// A good reply: "status": "Success", the mesh code and the points in order.
std::string HazardCurveJson(const std::string& meshCode, const CurveTexts& points);

// A plausible curve for a test: intensities 4.5 to 6.5 by 0.5, probabilities falling from
// `first` by halves, each written with six decimals ("0.812345").
CurveTexts FallingCurve(double first);

} // namespace TestSupport
