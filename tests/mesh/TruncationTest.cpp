// The two conversions every step of the half-mesh code goes through: the store into a float32
// holder and the truncation toward zero. Both must give the x87 results whatever the rounding
// direction in force, and raise where the hardware faults.

#include "rtl/SysUtils.h"

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Opaque to the optimiser, so that nothing is folded at compile time under the default mode.
long double Opaque(long double v) {
    volatile long double held = v;
    return held;
}

class UnderEachRounding : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(std::fesetround(GetParam()), 0); }
    void TearDown() override { std::fesetround(FE_TONEAREST); }
};

TEST_P(UnderEachRounding, TruncToInt64TruncatesTowardZero) {
    struct Case {
        long double Value;
        long long Result;
    };
    const long double justBelow3 = std::nextafter(3.0L, 0.0L);
    const Case cases[] = {
        {0.0L, 0},
        {-0.0L, 0},
        {0.75L, 0},
        {-0.75L, 0},
        {std::numeric_limits<long double>::denorm_min(), 0},
        {justBelow3, 2},
        {-justBelow3, -2},
        {3.0L, 3},
        {-3.0L, -3},
        {0x1p52L - 0.5L, (1LL << 52) - 1},
        {0x1p52L + 0.5L, 1LL << 52},
        {-(0x1p52L + 0.5L), -(1LL << 52)},
        {0x1p62L + 0.5L, (1LL << 62)},
        {0x1p63L - 1.0L, LLONG_MAX},
        {-0x1p63L, LLONG_MIN},
        {-0x1p63L + 0.5L, LLONG_MIN + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.Value));
        EXPECT_EQ(SysUtils::TruncToInt64(Opaque(c.Value)), c.Result);
    }
}

TEST_P(UnderEachRounding, TruncToInt64RaisesInvalidOpOutsideTheRange) {
    const long double cases[] = {0x1p63L,
                                 -0x1p63L - 1.0L,
                                 1e30L,
                                 -1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN()};
    for (const long double value : cases) {
        SCOPED_TRACE(static_cast<double>(value));
        EXPECT_THROW(SysUtils::TruncToInt64(Opaque(value)), EInvalidOp);
    }
}

INSTANTIATE_TEST_SUITE_P(RoundingDirections, UnderEachRounding,
                         testing::Values(FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO));

TEST(StoreFloat32, RoundsToNearestAndRaisesOverflowBeyondTheRange) {
    // Halfway between FLT_MAX and 2^128 rounds (to even) up, out of the range.
    const long double halfway = 0x1.ffffffp+127L;
    EXPECT_EQ(SysUtils::StoreFloat32(Opaque(FLT_MAX)), FLT_MAX);
    EXPECT_EQ(SysUtils::StoreFloat32(Opaque(std::nextafter(halfway, 0.0L))), FLT_MAX);
    EXPECT_EQ(SysUtils::StoreFloat32(Opaque(-std::nextafter(halfway, 0.0L))), -FLT_MAX);
    EXPECT_THROW(SysUtils::StoreFloat32(Opaque(halfway)), EOverflow);
    EXPECT_THROW(SysUtils::StoreFloat32(Opaque(-halfway)), EOverflow);
    EXPECT_THROW(SysUtils::StoreFloat32(Opaque(1e39L)), EOverflow);
    // Already infinite or not a number: nothing overflows.
    EXPECT_TRUE(
        std::isinf(SysUtils::StoreFloat32(Opaque(std::numeric_limits<long double>::infinity()))));
    EXPECT_TRUE(
        std::isnan(SysUtils::StoreFloat32(Opaque(std::numeric_limits<long double>::quiet_NaN()))));
    // One rounding, from the extended value straight to float32.
    EXPECT_EQ(SysUtils::StoreFloat32(Opaque(1.0L + 0x1p-24L + 0x1p-60L)), 1.0f + 0x1p-23f);
}

} // namespace
