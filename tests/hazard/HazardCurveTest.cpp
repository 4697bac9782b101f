#include "hazard/HazardCurve.h"
#include "tests/support/HazardCurveReplies.h"

#include <gtest/gtest.h>

namespace {

using Hazard::CurveFault;
using Hazard::CurveRequest;
using Hazard::HazardCurve;
using Hazard::ParseHazardCurve;
using TestSupport::CurveTexts;
using TestSupport::HazardCurveJson;

TEST(CurveTarget, DefaultsAreTheThirtyAndFiftyYearCurvesOf2024) {
    const auto requests = Hazard::DefaultCurveRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Hazard::CurveTarget(requests[0], 35.6f, 139.7f),
              "/map/api/pshm/Y2024/AVR/TTL_MTTL/T30/hzcv.json?position=139.699996948242,"
              "35.5999984741211&epsg=4326");
    EXPECT_EQ(Hazard::CurveTarget(requests[1], 36, 140),
              "/map/api/pshm/Y2024/AVR/TTL_MTTL/T50/hzcv.json?position=140,36&epsg=4326");
}

TEST(CurveTarget, RefusesPartsThatWouldChangeThePath) {
    for (const char* part : {"", "../sstrct", "Y2024/AVR", "y2024", "T30?x=1", "T%2F30", "AVR ",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"}) {
        CurveRequest request;
        request.EqCode = part;
        EXPECT_FALSE(Hazard::IsCurvePathPart(part)) << part;
        EXPECT_THROW(Hazard::CurveTarget(request, 35, 139), Exception) << part;
    }
    EXPECT_TRUE(Hazard::IsCurvePathPart("Y2013_M2"));
}

TEST(HazardCurveReply, KeepsEveryPointAsWrittenWithItsExactValue) {
    HazardCurve curve;
    const std::string body = HazardCurveJson(
        "53394611", {{"0", "1"}, {"0.5", "0.923561"}, {"10", "0.5"}, {"200", "1.25e-3"}});
    ASSERT_EQ(ParseHazardCurve(body, curve), CurveFault::None) << body;
    EXPECT_EQ(curve.MeshCode, "53394611");
    ASSERT_EQ(curve.Points.size(), 4u);
    EXPECT_EQ(curve.Points[1].LevelText, "0.5");
    EXPECT_EQ(curve.Points[1].ProbabilityText, "0.923561");
    EXPECT_EQ(curve.Points[1].Probability, 0.923561L);
    EXPECT_EQ(curve.Points[3].Level, 200.0L);
    EXPECT_EQ(curve.Points[3].ProbabilityText, "1.25e-3");
    EXPECT_EQ(curve.Points[3].Probability, 1.25e-3L);
}

// The service may write its values as JSON numbers: each is kept as its shortest plain decimal,
// which reads back to the number sent.
TEST(HazardCurveReply, NumbersAreKeptAsTheirShortestDecimals) {
    HazardCurve curve;
    ASSERT_EQ(ParseHazardCurve(R"({"status":"Success","metaData":{"meshcode":"53394611"},)"
                               R"("sim":{"type":"bv","unit":"cm/s","value":[0,0.5,12.25,300]},)"
                               R"("prob":{"value":[1,0.99999,0.1,0.0000125]}})",
                               curve),
              CurveFault::None);
    ASSERT_EQ(curve.Points.size(), 4u);
    const char* levels[] = {"0", "0.5", "12.25", "300"};
    const char* probabilities[] = {"1", "0.99999", "0.1", "0.0000125"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.Points[i].LevelText, levels[i]);
        EXPECT_EQ(curve.Points[i].ProbabilityText, probabilities[i]);
    }
    EXPECT_EQ(curve.Points[3].Probability, 0.0000125L);
}

struct ReplyCase {
    const char* name;
    std::string body;
    CurveFault fault;
    long point;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class HazardCurveReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(HazardCurveReplies, FaultAndThePointAtFault) {
    HazardCurve curve;
    curve.MeshCode = "left over";
    long point = 99;
    EXPECT_EQ(ParseHazardCurve(GetParam().body, curve, &point), GetParam().fault);
    EXPECT_EQ(point, GetParam().point);
    if (GetParam().fault != CurveFault::None) {
        EXPECT_TRUE(curve.Points.empty());
        EXPECT_TRUE(curve.MeshCode.empty());
        EXPECT_FALSE(Hazard::CurveFaultText(GetParam().fault, point).isEmpty());
    }
}

std::string WithPoint(const std::string& level, const std::string& probability) {
    return HazardCurveJson("53394611", {{"4.5", "0.9"}, {level, probability}});
}

std::string Points(std::size_t count) {
    CurveTexts points;
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back("0." + std::to_string(1000 + i), "0.5");
    return HazardCurveJson("1", points);
}

// A reply with the levels' object and the probabilities' array as given.
std::string Reply(const std::string& sim, const std::string& prob) {
    return R"({"status":"Success","sim":)" + sim + R"(,"prob":{"value":)" + prob + "}}";
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HazardCurveReplies,
    ::testing::Values(
        ReplyCase{"good", WithPoint("5.0", "0.3"), CurveFault::None, -1},
        ReplyCase{"no_mesh_code_and_no_unit", Reply(R"({"value":["5"]})", R"(["0.1"])"),
                  CurveFault::None, -1},
        ReplyCase{"empty", "", CurveFault::Malformed, -1},
        ReplyCase{"html", "<html>Service Unavailable</html>", CurveFault::Malformed, -1},
        ReplyCase{"cut_short", R"({"status":"Success","sim":{"value":["5",)", CurveFault::Malformed,
                  -1},
        ReplyCase{"array", "[]", CurveFault::Malformed, -1},
        ReplyCase{"error_status", R"({"status":"Error","sim":{"value":[]}})",
                  CurveFault::NotSuccess, -1},
        ReplyCase{"no_status", R"({"sim":{"value":["5"]},"prob":{"value":["0.1"]}})",
                  CurveFault::NotSuccess, -1},
        ReplyCase{"no_curve", R"({"status":"Success"})", CurveFault::NoCurve, -1},
        ReplyCase{"no_levels", Reply(R"({"unit":"cm/s"})", R"(["0.1"])"), CurveFault::NoCurve, -1},
        ReplyCase{"empty_curve", Reply(R"({"value":[]})", "[]"), CurveFault::NoCurve, -1},
        ReplyCase{"levels_not_an_array", Reply(R"({"value":"5"})", R"(["0.1"])"),
                  CurveFault::NoCurve, -1},
        ReplyCase{"no_probabilities", R"({"status":"Success","sim":{"value":["5"]}})",
                  CurveFault::NoCurve, -1},
        ReplyCase{"fewer_probabilities", Reply(R"({"value":["5","10"]})", R"(["0.1"])"),
                  CurveFault::Unmatched, -1},
        ReplyCase{"more_probabilities", Reply(R"({"value":["5"]})", R"(["0.1","0.01"])"),
                  CurveFault::Unmatched, -1},
        ReplyCase{"levels_in_gal", Reply(R"({"unit":"gal","value":["5"]})", R"(["0.1"])"),
                  CurveFault::OtherUnit, -1},
        ReplyCase{"unit_not_a_text", Reply(R"({"unit":1,"value":["5"]})", R"(["0.1"])"),
                  CurveFault::OtherUnit, -1},
        ReplyCase{"level_an_object", Reply(R"({"value":[{"v":"5"}]})", R"(["0.1"])"),
                  CurveFault::BadPoint, 0},
        ReplyCase{"probability_null", Reply(R"({"value":["5","10"]})", R"(["0.1",null])"),
                  CurveFault::BadPoint, 1},
        ReplyCase{"probability_above_one", WithPoint("5.0", "1.0000001"), CurveFault::BadNumber, 1},
        ReplyCase{"negative_probability", WithPoint("5.0", "-0.1"), CurveFault::BadNumber, 1},
        ReplyCase{"negative_level", Reply(R"({"value":[-1]})", "[0.1]"), CurveFault::BadNumber, 0},
        ReplyCase{"level_beyond_any_ground_motion", WithPoint("10001", "0.1"),
                  CurveFault::BadNumber, 1},
        ReplyCase{"beyond_extended_range", WithPoint("5.0", "1e99999"), CurveFault::BadNumber, 1},
        ReplyCase{"hex", WithPoint("0x5", "0.1"), CurveFault::BadNumber, 1},
        ReplyCase{"nan", WithPoint("5.0", "NaN"), CurveFault::BadNumber, 1},
        ReplyCase{"blanks", WithPoint(" 5.0", "0.1"), CurveFault::BadNumber, 1},
        ReplyCase{"comma_separator", WithPoint("5,0", "0.1"), CurveFault::BadNumber, 1},
        ReplyCase{"formula", WithPoint("5.0", "=1-1"), CurveFault::BadNumber, 1},
        ReplyCase{"long_number", WithPoint("5." + std::string(40, '0'), "0.1"),
                  CurveFault::BadNumber, 1},
        ReplyCase{"level_falls", WithPoint("4.0", "0.1"), CurveFault::NotMonotone, 1},
        ReplyCase{"level_repeats", WithPoint("4.50", "0.1"), CurveFault::NotMonotone, 1},
        ReplyCase{"probability_rises", WithPoint("5.0", "0.95"), CurveFault::NotMonotone, 1},
        ReplyCase{"most_points", Points(Hazard::MaxCurvePoints), CurveFault::None, -1},
        ReplyCase{"too_many_points", Points(Hazard::MaxCurvePoints + 1), CurveFault::TooManyPoints,
                  -1},
        ReplyCase{"oversize",
                  WithPoint("5.0", "0.1") + std::string(Hazard::MaxCurveReplyBytes, ' '),
                  CurveFault::TooLarge, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HazardCurveReply, AMeshCodeThatIsNoCodeIsLeftOut) {
    for (const char* mesh : {"5339-4611", "<b>", "12345678901234567"}) {
        HazardCurve curve;
        ASSERT_EQ(ParseHazardCurve(HazardCurveJson(mesh, {{"5", "0.1"}}), curve), CurveFault::None);
        EXPECT_EQ(curve.MeshCode, "") << mesh;
        EXPECT_EQ(curve.Points.size(), 1u);
    }
}

} // namespace
