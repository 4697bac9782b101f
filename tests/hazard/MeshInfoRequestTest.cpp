#include "hazard/MeshInfoRequest.h"

#include "hazard/GroundModelTarget.h"
#include "hazard/MeshInfoGeoJson.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

struct AreaCase {
    int version;
    float latitude;
    float longitude;
    bool asked;
};

class ServiceAreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(ServiceAreaTest, AsksOnlyInsideTheAreaForVersionsOneAndTwo) {
    const AreaCase& c = GetParam();
    EXPECT_EQ(Hazard::InServiceArea(c.version, c.latitude, c.longitude), c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ServiceAreaTest,
    ::testing::Values(AreaCase{1, 35.6f, 139.7f, true}, AreaCase{2, 35.6f, 139.7f, true},
                      AreaCase{1, 20.0f, 139.7f, true}, AreaCase{1, 46.0f, 139.7f, true},
                      AreaCase{1, 35.6f, 122.0f, true}, AreaCase{1, 35.6f, 154.0f, true},
                      AreaCase{1, static_cast<float>(46.000001L), 139.7f, true},
                      AreaCase{1, static_cast<float>(46.000002L), 139.7f, false},
                      AreaCase{1, 19.99f, 139.7f, false}, AreaCase{1, 35.6f, 154.01f, false},
                      AreaCase{1, 35.6f, 121.99f, false}, AreaCase{1, 50.0f, 139.7f, false},
                      AreaCase{0, 35.6f, 139.7f, false}, AreaCase{3, 35.6f, 139.7f, false},
                      AreaCase{-1, 35.6f, 139.7f, false}, AreaCase{1, NaN, 139.7f, false},
                      AreaCase{1, 35.6f, NaN, false}, AreaCase{1, Inf, 139.7f, false},
                      AreaCase{1, 35.6f, -Inf, false}, AreaCase{1, -35.6f, 139.7f, false}));

TEST(MeshInfoTargetTest, PutsTheLongitudeFirst) {
    EXPECT_EQ(Hazard::MeshInfoTarget(1, 35.6f, 139.7f),
              "/map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,35.5999984741211"
              "&epsg=4326");
    EXPECT_EQ(Hazard::MeshInfoTarget(2, 20.0f, 154.0f),
              "/map/api/sstrct/V2/meshinfo.gml?position=154,20&epsg=4326");
}

// The batch's GeoJSON target for any version is the map page's for the 2020 model (V4).
TEST(GroundModelTargetTest, AsksTheVersionLongitudeFirst) {
    EXPECT_EQ(Hazard::GroundModelTarget(1, 35.6f, 139.7f),
              "/map/api/sstrct/V1/meshinfo.geojson?position=139.699996948242,35.5999984741211"
              "&epsg=4326");
    EXPECT_EQ(Hazard::GroundModelTarget(3, 30.0f, 139.5f),
              "/map/api/sstrct/V3/meshinfo.geojson?position=139.5,30&epsg=4326");
    EXPECT_EQ(Hazard::GroundModelTarget(4, 35.6895f, 139.6917f),
              Hazard::SiteInfoTarget(Hazard::SiteInfoKind::Ground, 35.6895f, 139.6917f));
}

TEST(MeshInfoUrlTest, JoinsBaseAndTargetWithOneSlash) {
    const std::string target = "/map/api/sstrct/V1/meshinfo.gml?position=154,20&epsg=4326";
    for (const char* base : {"http://127.0.0.1:8080", "http://127.0.0.1:8080/",
                             "http://127.0.0.1:8080//", " http://127.0.0.1:8080 "})
        EXPECT_EQ(Hazard::MeshInfoUrl(QString::fromLatin1(base), target),
                  "http://127.0.0.1:8080" + target)
            << base;
    EXPECT_EQ(Hazard::MeshInfoUrl(QStringLiteral("127.0.0.1:8080"), target),
              "http://127.0.0.1:8080" + target);
    EXPECT_EQ(Hazard::MeshInfoUrl(QStringLiteral("https://www.j-shis.bosai.go.jp"), target),
              "https://www.j-shis.bosai.go.jp" + target);
}

} // namespace
