// The batch half-mesh codes (double arithmetic after the datum conversion) against the window's
// x87 steps, position by position: the same success or fault and the same nine digits (and, for
// the numeric form, the number they read as, or none where a digit is a minus sign). Any
// difference fails. The positions are float32 values on and a few units in the last place around
// every kind of square edge, inside the table's range and well outside it, the coordinates where
// the batch has to leave its fast path (huge, tiny, zero, infinite, NaN, the bounds of the fast
// range), and random positions and random bit patterns. Every copy of the batch that this
// processor can run (baseline x86-64, AVX2, AVX-512) is compared, not only the one in use.

#include "mesh/MeshBatchVariants.h"
#include "mesh/MeshCode.h"
#include "mesh/MeshLanes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace TolveraUnit;

namespace {

using MeshBatchVariants::TInstructionSet;

// The copies of the batch this processor runs.
std::vector<TInstructionSet> InstructionSets() {
    std::vector<TInstructionSet> sets;
    for (TInstructionSet set :
         {TInstructionSet::Baseline, TInstructionSet::Avx2, TInstructionSet::Avx512}) {
        if (MeshBatchVariants::Supported(set))
            sets.push_back(set);
    }
    return sets;
}

std::string SetName(TInstructionSet set) {
    return set == TInstructionSet::Baseline ? "baseline"
           : set == TInstructionSet::Avx2   ? "AVX2"
                                            : "AVX-512";
}

// The number nine characters read as, or 0 when one is no digit (a minus sign).
std::uint32_t NumberOf(const char* digits, bool& isNumber) {
    std::uint32_t number = 0;
    isNumber = true;
    for (int i = 0; i < HalfMeshCodeLength; ++i) {
        isNumber = isNumber && digits[i] >= '0' && digits[i] <= '9';
        number = number * 10 + static_cast<std::uint32_t>(digits[i] - '0');
    }
    return isNumber ? number : 0;
}

// Both batch forms, the digits and the numbers, against HalfMeshCodeDigits.
void ExpectBatchMatchesSinglePositions(TInstructionSet set, const std::vector<TLatLon>& tokyo) {
    std::vector<char> codes(tokyo.size() * HalfMeshCodeLength);
    auto ok = std::make_unique<bool[]>(tokyo.size());
    MeshBatchVariants::HalfMeshCodes(set, tokyo.data(), tokyo.size(), codes.data(), ok.get());
    std::vector<std::uint32_t> numbers(tokyo.size());
    auto numbersOk = std::make_unique<bool[]>(tokyo.size());
    MeshBatchVariants::HalfMeshCodeNumbers(set, tokyo.data(), tokyo.size(), numbers.data(),
                                           numbersOk.get());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < tokyo.size(); ++i) {
        char single[HalfMeshCodeLength];
        const bool singleOk = HalfMeshCodeDigits(tokyo[i].Lat, tokyo[i].Lon, single, nullptr);
        bool isNumber = false;
        const std::uint32_t number = singleOk ? NumberOf(single, isNumber) : 0;
        const bool same = ok[i] == singleOk &&
                          (!singleOk || std::memcmp(single, codes.data() + i * HalfMeshCodeLength,
                                                    HalfMeshCodeLength) == 0) &&
                          numbersOk[i] == (singleOk && isNumber) && numbers[i] == number;
        if (!same && ++differences <= 10) {
            ADD_FAILURE() << "position " << i << " (" << tokyo[i].Lat << ", " << tokyo[i].Lon
                          << "): batch " << ok[i] << " "
                          << std::string(codes.data() + i * HalfMeshCodeLength, HalfMeshCodeLength)
                          << ", as a number " << numbersOk[i] << " " << numbers[i] << ", single "
                          << singleOk << " "
                          << std::string(single, singleOk ? HalfMeshCodeLength : 0);
        }
    }
    EXPECT_EQ(differences, 0u);
}

// Runs each copy of the batch over the positions (in one call, so that they share blocks in
// order) and compares each position with HalfMeshCodeDigits.
void ExpectBatchMatchesSinglePositions(const std::vector<TLatLon>& tokyo) {
    for (TInstructionSet set : InstructionSets()) {
        SCOPED_TRACE(SetName(set));
        ExpectBatchMatchesSinglePositions(set, tokyo);
    }
}

float Nudged(long double value, int units) {
    float f = static_cast<float>(value);
    for (int k = 0; k < std::abs(units); ++k)
        f = std::nextafter(f, units > 0 ? INFINITY : -INFINITY);
    return f;
}

// Edges of every latitude square (40', 5', 30", 15": all multiples of 15") and longitude square
// (1 degree, 7.5', 45", 22.5": all multiples of 22.5"), exactly and up to 4 units either side.
struct TEdgeRange {
    const char* Name;
    int LatFirst, LatLast; // in steps of 15"
    int LonFirst, LonLast; // in steps of 22.5", from 100 degrees
};

class MeshBatchEdges : public testing::TestWithParam<TEdgeRange> {};

TEST_P(MeshBatchEdges, AgreeWithTheWindowsSteps) {
    const TEdgeRange range = GetParam();
    std::mt19937 random(std::hash<std::string>()(range.Name));
    std::uniform_int_distribution<int> latStep(range.LatFirst, range.LatLast);
    std::uniform_int_distribution<int> lonStep(range.LonFirst, range.LonLast);
    std::uniform_int_distribution<int> nudge(-4, 4);
    std::vector<TLatLon> tokyo;
    for (int i = 0; i < 1000000; ++i) {
        tokyo.push_back({Nudged(latStep(random) * (15.0L / 3600.0L), nudge(random)),
                         Nudged(100.0L + lonStep(random) * (22.5L / 3600.0L), nudge(random))});
    }
    ExpectBatchMatchesSinglePositions(tokyo);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, MeshBatchEdges,
    testing::Values(
        // The table's range: 20-46 N in the codes' first two digits, 122-154 E.
        TEdgeRange{"Table", 20 * 240, 46 * 240, 22 * 160, 54 * 160},
        // Every two-digit primary square, and longitudes below 100 (90-99 included).
        TEdgeRange{"TwoDigits", 0, 67 * 240, -10 * 160, 100 * 160},
        // Negative latitudes and longitudes, beyond 66.67 N, and far east.
        TEdgeRange{"Outside", -200 * 240, 200 * 240, -400 * 160, 400 * 160}),
    [](const auto& info) { return std::string(info.param.Name); });

// Coordinates at and around where the batch changes paths, and those that fault, placed in every
// lane of a block among ordinary positions.
TEST(MeshBatch, SpecialCoordinatesAgreeInEveryLane) {
    std::vector<float> special = {0.0f,        -0.0f,      FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN,
                                  1e-30f,      1e-10f,     -1e-10f,      1e-15f,        -1e-15f,
                                  1e-16f,      1e-5f,      0.00390625f,  -0.00390625f,  1048576.0f,
                                  -1048576.0f, 1e7f,       -1e7f,        2147483648.0f, 1e19f,
                                  -1e19f,      1e30f,      1e37f,        FLT_MAX,       -FLT_MAX,
                                  INFINITY,    -INFINITY,  NAN,          -NAN,          66.6666667f,
                                  100.0f,      99.999992f, 90.0f};
    for (float base : {0.00390625f, 1048576.0f, 100.0f, 1e-5f}) {
        for (int units = -3; units <= 3; ++units) {
            special.push_back(Nudged(base, units));
            special.push_back(-Nudged(base, units));
        }
    }
    const TLatLon ordinary{35.6895f, 139.6917f};
    std::vector<TLatLon> tokyo;
    for (float a : special) {
        for (float b : special) {
            // Three blocks of 16 and a tail: the pair in lane (a + b) mod 19, first as
            // (latitude, longitude), then as (ordinary latitude, b) and (a, ordinary longitude).
            const TLatLon pairs[] = {{a, b}, {ordinary.Lat, b}, {a, ordinary.Lon}};
            for (const TLatLon& pair : pairs) {
                for (int lane = 0; lane < 19; ++lane)
                    tokyo.push_back(lane == int(tokyo.size() % 19) ? pair : ordinary);
            }
        }
    }
    ExpectBatchMatchesSinglePositions(tokyo);
    // Some of these must fault, so the comparison covers faults too.
    char digits[HalfMeshCodeLength];
    EXPECT_FALSE(HalfMeshCodeDigits(1e37f, 139.0f, digits, nullptr));
    EXPECT_FALSE(HalfMeshCodeDigits(35.0f, NAN, digits, nullptr));
}

TEST(MeshBatch, RandomPositionsAgree) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> japanLat(20.0f, 46.0f), japanLon(122.0f, 154.0f);
    std::uniform_real_distribution<float> wideLat(-1000.0f, 1000.0f), wideLon(-1000.0f, 1000.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::vector<TLatLon> tokyo;
    for (int i = 0; i < 500000; ++i) {
        tokyo.push_back({japanLat(random), japanLon(random)});
        tokyo.push_back({wideLat(random), wideLon(random)});
        if (i % 10 == 0) {
            // Any float32 at all: NaNs, infinities, denormals and huge values among them.
            const std::uint32_t latBits = bits(random), lonBits = bits(random);
            TLatLon any;
            std::memcpy(&any.Lat, &latBits, sizeof any.Lat);
            std::memcpy(&any.Lon, &lonBits, sizeof any.Lon);
            tokyo.push_back(any);
        }
    }
    ExpectBatchMatchesSinglePositions(tokyo);
}

} // namespace

namespace {

// Each copy of the batch conversion against TryWgsToTokyo, position by position: the same stored
// bits and the same success. Returns how many of the positions fault.
std::size_t ExpectConversionMatches(const std::vector<TLatLon>& wgs) {
    std::vector<TLatLon> single(wgs.size());
    std::vector<char> singleOk(wgs.size());
    std::size_t faults = 0;
    for (std::size_t i = 0; i < wgs.size(); ++i) {
        singleOk[i] = TryWgsToTokyo(wgs[i], single[i], nullptr);
        faults += !singleOk[i];
    }
    for (TInstructionSet set : InstructionSets()) {
        SCOPED_TRACE(SetName(set));
        std::vector<TLatLon> tokyo(wgs.size());
        auto ok = std::make_unique<bool[]>(wgs.size());
        MeshBatchVariants::WgsToTokyoBatch(set, wgs.data(), wgs.size(), tokyo.data(), ok.get());
        std::size_t differences = 0;
        for (std::size_t i = 0; i < wgs.size(); ++i) {
            const bool same = ok[i] == bool(singleOk[i]) &&
                              std::memcmp(&single[i].Lat, &tokyo[i].Lat, sizeof(float)) == 0 &&
                              std::memcmp(&single[i].Lon, &tokyo[i].Lon, sizeof(float)) == 0;
            if (!same && ++differences <= 10)
                ADD_FAILURE() << "position " << i << " (" << wgs[i].Lat << ", " << wgs[i].Lon
                              << ")";
        }
        EXPECT_EQ(differences, 0u);
    }
    return faults;
}

// The batch datum conversion against TryWgsToTokyo: the same stored bits and the same success,
// on ordinary positions, on random bit patterns and on coordinates whose conversion overflows in
// either store.
TEST(MeshBatch, DatumConversionAgrees) {
    std::mt19937 random(1215);
    std::uniform_real_distribution<float> lat(20.0f, 46.0f), lon(122.0f, 154.0f);
    std::uniform_int_distribution<std::uint32_t> bits;
    std::vector<TLatLon> wgs = {{FLT_MAX, 139.0f},  {35.0f, FLT_MAX}, {-FLT_MAX, FLT_MAX},
                                {FLT_MAX, FLT_MAX}, {NAN, 139.0f},    {35.0f, INFINITY}};
    for (int i = 0; i < 300000; ++i) {
        wgs.push_back({lat(random), lon(random)});
        const std::uint32_t latBits = bits(random), lonBits = bits(random);
        TLatLon any;
        std::memcpy(&any.Lat, &latBits, sizeof any.Lat);
        std::memcpy(&any.Lon, &lonBits, sizeof any.Lon);
        wgs.push_back(any);
    }
    EXPECT_GE(ExpectConversionMatches(wgs), 4u);
}

} // namespace

namespace {

// The conversion's two values in extended precision, before their float32 stores; here only to
// aim the search below, the comparison is with TryWgsToTokyo.
long double LonValue(float lat, float lon) {
    return MeshSteps::TokyoLonValue(TLatLon{lat, lon});
}
long double LatValue(float lat, float lon) {
    return MeshSteps::TokyoLatValue(TLatLon{lat, lon});
}

float StepsFrom(float value, long steps) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = static_cast<std::uint32_t>(static_cast<long>(bits) + steps);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Positions whose converted longitude (or latitude) lies a hair from a halfway point between two
// float32s, where a double evaluation cannot tell which way the x87 store rounds: walking one
// coordinate a unit at a time moves the value in tiny steps, so the step count that lands
// nearest the next halfway point is computed, for many values of the other coordinate.
TEST(MeshBatch, DatumConversionAgreesAHairFromHalfwayPoints) {
    std::vector<TLatLon> wgs;
    int closest = 0; // within 2^-40 of a halfway point, far inside the double path's doubt
    for (const bool longitude : {true, false}) {
        for (int j = 0; j < 200000; ++j) {
            // The coordinate that walks moves the value by (coefficient * its unit) per step.
            const float fixed = StepsFrom(longitude ? 139.5f : 35.5f, j);
            const float start = longitude ? 35.5f : 139.5f;
            auto value = [&](float walking) {
                return longitude ? LonValue(walking, fixed) : LatValue(fixed, walking);
            };
            const long double step = value(StepsFrom(start, 1)) - value(start);
            const long double v0 = value(start);
            const long double unit = longitude ? 0x1p-16L : 0x1p-18L; // float32 unit of the result
            const long double halfway = (std::floor(v0 / unit) + 0.5L) * unit;
            const long steps = std::lround((halfway - v0) / step);
            for (long k = steps - 1; k <= steps + 1; ++k) {
                const float walking = StepsFrom(start, k);
                const TLatLon p = longitude ? TLatLon{walking, fixed} : TLatLon{fixed, walking};
                const long double v = longitude ? LonValue(p.Lat, p.Lon) : LatValue(p.Lat, p.Lon);
                if (std::fabs(v - halfway) < 0x1p-40L) {
                    ++closest;
                    wgs.push_back(p);
                }
            }
        }
    }
    EXPECT_GT(closest, 100) << "the search no longer finds positions near halfway points";

    EXPECT_EQ(ExpectConversionMatches(wgs), 0u);
}

} // namespace
