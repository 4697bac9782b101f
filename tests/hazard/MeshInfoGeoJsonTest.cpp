#include "hazard/MeshInfoGeoJson.h"
#include "tests/support/GeoJsonReplies.h"

#include <gtest/gtest.h>

namespace {

using Hazard::MeshInfoFault;
using Hazard::ParseMeshInfoGeoJson;
using Hazard::SiteInfoKind;
using Hazard::TMeshInfoFeature;

TEST(SiteInfoTarget, AsksTheFloat32PositionLongitudeFirst) {
    EXPECT_EQ(Hazard::SiteInfoTarget(SiteInfoKind::Ground, 35.6895f, 139.6917f),
              "/map/api/sstrct/V4/meshinfo.geojson?position=139.691696166992,"
              "35.6894989013672&epsg=4326");
    EXPECT_EQ(Hazard::SiteInfoTarget(SiteInfoKind::Hazard, 35.6f, 139.7f),
              "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson?position=139.699996948242,"
              "35.5999984741211&epsg=4326");
}

TEST(MeshInfoGeoJson, TakesEveryStringPropertyAndTheCellsOutline) {
    std::string body = TestSupport::MeshInfoGeoJson(
        {{"ARV", "1.23"}, {"AVS", "345"}, {"JNAME", "台地"}, {"JCODE", "-"}},
        {35.6875, 139.6875, 35.6895833, 139.6910156});
    // A value that is no string is not taken: "AVS":"345" becomes "AVS":345.
    body.replace(body.find("\"AVS\""), 11, "\"AVS\":345  ");
    TMeshInfoFeature feature;
    ASSERT_EQ(ParseMeshInfoGeoJson(body, feature), MeshInfoFault::None) << body;
    const std::map<std::string, std::string> expected{
        {"ARV", "1.23"}, {"JNAME", "台地"}, {"JCODE", "-"}};
    EXPECT_EQ(feature.Properties, expected);
    ASSERT_EQ(feature.Outline.size(), 5u);
    EXPECT_DOUBLE_EQ(feature.Outline[0].Lat, 35.6875);
    EXPECT_DOUBLE_EQ(feature.Outline[0].Lon, 139.6875);
    EXPECT_DOUBLE_EQ(feature.Outline[2].Lat, 35.6895833);
    EXPECT_DOUBLE_EQ(feature.Outline[2].Lon, 139.6910156);
}

struct ReplyCase {
    const char* name;
    std::string body;
    MeshInfoFault fault;
    std::size_t outlinePoints;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class MeshInfoReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(MeshInfoReplies, FaultAndOutline) {
    TMeshInfoFeature feature;
    EXPECT_EQ(ParseMeshInfoGeoJson(GetParam().body, feature), GetParam().fault);
    EXPECT_EQ(feature.Outline.size(), GetParam().outlinePoints);
    if (GetParam().fault != MeshInfoFault::None) {
        EXPECT_TRUE(feature.Properties.empty());
    }
}

const std::string Success = R"({"type":"FeatureCollection","status":"Success","features":[)";
const std::string Props = R"("properties":{"ARV":"1.5"})";

INSTANTIATE_TEST_SUITE_P(
    Bodies, MeshInfoReplies,
    ::testing::Values(
        ReplyCase{"empty", "", MeshInfoFault::Malformed, 0},
        ReplyCase{"html", "<html>Service Unavailable</html>", MeshInfoFault::Malformed, 0},
        ReplyCase{"cut_short", Success + R"({"type":"Feature",)", MeshInfoFault::Malformed, 0},
        ReplyCase{"array", "[]", MeshInfoFault::Malformed, 0},
        ReplyCase{"not_a_collection", R"({"type":"Feature","status":"Success"})",
                  MeshInfoFault::Malformed, 0},
        ReplyCase{"error_status",
                  R"({"type":"FeatureCollection","status":"Error","features":[{)" + Props + "}]}",
                  MeshInfoFault::NotSuccess, 0},
        ReplyCase{"no_status", R"({"type":"FeatureCollection","features":[{)" + Props + "}]}",
                  MeshInfoFault::NotSuccess, 0},
        ReplyCase{"no_features", Success + "]}", MeshInfoFault::NoFeature, 0},
        ReplyCase{"features_not_an_array",
                  R"({"type":"FeatureCollection","status":"Success",)"
                  R"("features":{"properties":{"ARV":"1"}}})",
                  MeshInfoFault::NoFeature, 0},
        ReplyCase{"no_properties", Success + R"({"type":"Feature"}]})", MeshInfoFault::NoFeature,
                  0},
        ReplyCase{"no_geometry", Success + "{" + Props + "}]}", MeshInfoFault::None, 0},
        ReplyCase{"point_geometry",
                  Success + "{" + Props +
                      R"(,"geometry":{"type":"Point","coordinates":[139,35]}}]})",
                  MeshInfoFault::None, 0},
        ReplyCase{"multipolygon",
                  Success + "{" + Props +
                      R"(,"geometry":{"type":"MultiPolygon","coordinates":)"
                      R"([[[[139,35],[139.1,35],[139.1,35.1],[139,35]]]]}}]})",
                  MeshInfoFault::None, 4},
        ReplyCase{"coordinate_not_a_number",
                  Success + "{" + Props +
                      R"(,"geometry":{"type":"Polygon","coordinates":)"
                      R"([[[139,35],[139.1,"35"],[139.1,35.1],[139,35]]]}}]})",
                  MeshInfoFault::None, 0},
        ReplyCase{"latitude_beyond_the_pole",
                  Success + "{" + Props +
                      R"(,"geometry":{"type":"Polygon","coordinates":)"
                      R"([[[139,35],[139.1,95],[139.1,35.1],[139,35]]]}}]})",
                  MeshInfoFault::None, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
