// A brute-force cross-check against a plain restatement of the conversion and the code: x87
// extended arithmetic through std::trunc and plain casts, one step per line, none of the
// production code's shortcuts (the truncation through double, the positions run side by side).
// The positions are typed-looking decimals and float32 values a few units from square edges,
// where the precision of each intermediate decides. The steps are also run in double without the
// float32 holders (the obvious way to write them), to show that these positions tell the two
// apart.

#include "mesh/MeshCode.h"

#include "rtl/SysUtils.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace TolveraUnit;

namespace {

template <typename Real, typename Holder> struct Restatement {
    struct Position {
        Holder Lat, Lon;
    };
    static Holder Hold(Real v) { return static_cast<Holder>(v); }
    static int Low32(long long v) { return static_cast<int>(static_cast<unsigned>(v)); }
    static int Trunc(Real v) { return Low32(static_cast<long long>(std::trunc(v))); }

    static void DivRem(Holder a, Holder d, int& q, Holder& r) {
        q = Trunc(Real(a) / Real(d));
        r = Hold(Real(a) - Real(q) * Real(d));
    }
    static std::string Pad(int v, int width) {
        const std::string text = std::string(width, '0') + std::to_string(v);
        return text.substr(text.size() - width);
    }
    static Position Tokyo(TLatLon s) {
        Position d{s.Lat, s.Lon};
        d.Lon = Hold(((Real(0.000046047L) * s.Lat + s.Lon) + Real(0.000083049L) * s.Lon) -
                     Real(0.010041L));
        d.Lat = Hold(((Real(0.00010696L) * s.Lat + s.Lat) - Real(0.000017467L) * s.Lon) -
                     Real(0.004602L));
        return d;
    }
    static std::string Code(Holder lat, Holder lon) {
        int q = 0;
        Holder r = 0;
        DivRem(Hold(Real(lat) * 60), 40, q, r);
        const int lat1 = q;
        DivRem(r, 5, q, r);
        const int lat2 = q;
        DivRem(Hold(Real(r) * 60), 30, q, r);
        const int lat3 = q;
        DivRem(r, 15, q, r);
        const int latHalf = q;
        const int lon1 = Trunc(Real(lon) - 100);
        DivRem(Hold(Real(Hold(Real(lon) - Real(lon1 + 100))) * 60), 7.5f, q, r);
        const int lon2 = q;
        DivRem(Hold(Real(r) * 60), 45, q, r);
        const int lon3 = q;
        DivRem(r, 22.5f, q, r);
        const int lonHalf = q;
        return Pad(lat1, 2) + Pad(lon1, 2) + Pad(lat2, 1) + Pad(lon2, 1) + Pad(lat3, 1) +
               Pad(lon3, 1) + Pad(2 * latHalf + lonHalf + 1, 1);
    }
};

using Extended = Restatement<long double, float>;
using Naive = Restatement<double, double>;

std::string Ours(float lat, float lon) {
    char digits[HalfMeshCodeLength];
    EXPECT_TRUE(HalfMeshCodeDigits(lat, lon, digits, nullptr));
    return std::string(digits, HalfMeshCodeLength);
}

// Typed positions over Japan with six decimals, read as the window reads them.
TEST(MeshCodeCrossCheck, TypedPositionsAgreeWithTheRestatement) {
    QLocale::setDefault(QLocale::c());
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> lat(20000000, 46000000), lon(122000000, 154000000);
    int naiveDiffers = 0;
    const int count = 200000;
    for (int i = 0; i < count; ++i) {
        char latText[32], lonText[32];
        const int a = lat(random), b = lon(random);
        std::snprintf(latText, sizeof latText, "%d.%06d", a / 1000000, a % 1000000);
        std::snprintf(lonText, sizeof lonText, "%d.%06d", b / 1000000, b % 1000000);
        const TLatLon source{
            SysUtils::StoreFloat32(SysUtils::StrToFloat(QString::fromLatin1(latText))),
            SysUtils::StoreFloat32(SysUtils::StrToFloat(QString::fromLatin1(lonText)))};

        TLatLon tokyo{};
        ASSERT_TRUE(TryWgsToTokyo(source, tokyo, nullptr));
        const auto expected = Extended::Tokyo(source);
        ASSERT_EQ(tokyo.Lat, expected.Lat) << latText << "," << lonText;
        ASSERT_EQ(tokyo.Lon, expected.Lon) << latText << "," << lonText;
        const std::string code = Extended::Code(expected.Lat, expected.Lon);
        ASSERT_EQ(Ours(tokyo.Lat, tokyo.Lon), code) << latText << "," << lonText;

        const auto naive = Naive::Tokyo(source);
        naiveDiffers += Naive::Code(naive.Lat, naive.Lon) != code;
    }
    // About one typed position in a thousand comes out differently the obvious way.
    EXPECT_GT(naiveDiffers, count / 5000);
}

// Float32 positions within a few units in the last place of a square's edge, in both datums'
// ranges and on both sides of zero.
TEST(MeshCodeCrossCheck, PositionsAtSquareEdgesAgreeWithTheRestatement) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> latStep(-2400, 70 * 240), lonStep(-1600, 60 * 160);
    std::uniform_int_distribution<int> nudge(-4, 4);
    auto near = [&](long double edge) {
        float f = static_cast<float>(edge);
        const int n = nudge(random);
        for (int k = 0; k < std::abs(n); ++k)
            f = std::nextafter(f, n > 0 ? INFINITY : -INFINITY);
        return f;
    };
    for (int i = 0; i < 300000; ++i) {
        // Edges every 15" of latitude and 22.5" of longitude (the half squares).
        const float lat = near(latStep(random) * (15.0L / 3600.0L));
        const float lon = near(100.0L + lonStep(random) * (22.5L / 3600.0L));
        ASSERT_EQ(Ours(lat, lon), Extended::Code(lat, lon)) << lat << "," << lon;
    }
}

} // namespace
