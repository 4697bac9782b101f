// The service's hazard-curve reply. Beyond "never crashes":
//  - a reply beyond the size cap is refused before it is read;
//  - a curve taken has 1 to MaxCurvePoints points, each text within the number cap and reading
//    back to the value kept, levels within 0..MaxCurveLevel rising, probabilities within 0..1 not;
//  - a refused reply leaves no curve behind and says why in words.

#include "fuzz/Check.h"
#include "hazard/HazardCurve.h"
#include "rtl/DecimalText.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    Hazard::HazardCurve curve;
    long point = -1;
    const Hazard::CurveFault fault = Hazard::ParseHazardCurve(body, curve, &point);

    if (size > Hazard::MaxCurveReplyBytes)
        FUZZ_CHECK(fault == Hazard::CurveFault::TooLarge, "an oversize reply was read");
    if (fault != Hazard::CurveFault::None) {
        FUZZ_CHECK(curve.Points.empty() && curve.MeshCode.empty(), "a refused reply left a curve");
        FUZZ_CHECK(!Hazard::CurveFaultText(fault, point).isEmpty(), "a fault without words");
        return 0;
    }
    FUZZ_CHECK(point == -1, "a good curve names a point at fault");
    FUZZ_CHECK(!curve.Points.empty() && curve.Points.size() <= Hazard::MaxCurvePoints,
               "a curve of %zu points", curve.Points.size());
    for (std::size_t i = 0; i < curve.Points.size(); ++i) {
        const Hazard::CurvePoint& p = curve.Points[i];
        long double level = -1, probability = -1;
        FUZZ_CHECK(p.LevelText.size() <= Hazard::MaxCurveNumberBytes &&
                       p.ProbabilityText.size() <= Hazard::MaxCurveNumberBytes,
                   "a number text beyond the cap at point %zu", i);
        FUZZ_CHECK(SysUtils::ReadDecimal(p.LevelText, '.', level) && level == p.Level &&
                       SysUtils::ReadDecimal(p.ProbabilityText, '.', probability) &&
                       probability == p.Probability,
                   "point %zu keeps a value its text does not give", i);
        FUZZ_CHECK(p.Level >= 0 && p.Level <= Hazard::MaxCurveLevel && p.Probability >= 0 &&
                       p.Probability <= 1,
                   "point %zu out of range", i);
        if (i > 0)
            FUZZ_CHECK(p.Level > curve.Points[i - 1].Level &&
                           p.Probability <= curve.Points[i - 1].Probability,
                       "point %zu does not follow the one before", i);
    }
    for (const char c : curve.MeshCode)
        FUZZ_CHECK(c >= '0' && c <= '9', "a mesh code that is not digits");
    return 0;
}
