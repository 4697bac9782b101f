#include "hazard/WireNumber.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct FloatCase {
    float value;
    const char* text;
};

class FloatToWireTextTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToWireTextTest, WritesFifteenSignificantDigitsWithoutExponent) {
    EXPECT_EQ(Hazard::FloatToWireText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatToWireTextTest,
    ::testing::Values(
        // The typed positions of the lookup, narrowed to 32 bits.
        FloatCase{35.6f, "35.5999984741211"}, FloatCase{139.7f, "139.699996948242"},
        FloatCase{139.745433f, "139.74543762207"}, FloatCase{36.0f, "36"}, FloatCase{35.5f, "35.5"},
        // The service area's bounds.
        FloatCase{20.0f, "20"}, FloatCase{46.0f, "46"}, FloatCase{122.0f, "122"},
        FloatCase{154.0f, "154"},
        // 46.000001 narrows to exactly 46; 46.000002 to the next float above it.
        FloatCase{static_cast<float>(46.000001L), "46"},
        FloatCase{static_cast<float>(46.000002L), "46.0000038146973"},
        // Exactly ...5 in the 16th digit: away from zero, not to even.
        FloatCase{20.00006103515625f, "20.0000610351563"}, FloatCase{-35.6f, "-35.5999984741211"},
        FloatCase{0.1f, "0.100000001490116"}, FloatCase{0.0f, "0"}, FloatCase{-0.0f, "0"},
        FloatCase{123456.7f, "123456.703125"}, FloatCase{1e10f, "10000000000"},
        // The extremes are written out in full.
        FloatCase{1e-30f, "0.00000000000000000000000000000100000000317108"},
        FloatCase{std::numeric_limits<float>::max(), "340282346638529000000000000000000000000"},
        FloatCase{-std::numeric_limits<float>::max(), "-340282346638529000000000000000000000000"},
        FloatCase{std::numeric_limits<float>::denorm_min(),
                  "0.00000000000000000000000000000000000000000000140129846432482"},
        FloatCase{std::numeric_limits<float>::infinity(), "INF"},
        FloatCase{-std::numeric_limits<float>::infinity(), "-INF"},
        FloatCase{std::numeric_limits<float>::quiet_NaN(), "NAN"}));

struct ExtendedCase {
    long double value;
    const char* text;
};

class ExtendedToWireTextTest : public ::testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedToWireTextTest, RoundsToEighteenDigitsThenToFifteen) {
    EXPECT_EQ(Hazard::ExtendedToWireText(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ExtendedToWireTextTest,
    ::testing::Values(
        // 1.23456789012345499|6...: 18 digits give ...45500, and that rounds up to ...46,
        // although the exact value is below the half.
        ExtendedCase{0x9e06521462cf9af4p-63L, "1.23456789012346"},
        // 1.23456789012345499|3...: 18 digits give ...45499, which rounds down.
        ExtendedCase{0x9e06521462cf9ae1p-63L, "1.23456789012345"},
        // A carry through every digit adds one in front.
        ExtendedCase{999999999999999.5L, "1000000000000000"},
        ExtendedCase{-999999999999999.5L, "-1000000000000000"},
        ExtendedCase{0.9999999999999995L, "1"}, ExtendedCase{9.9999999999999996L, "10"},
        ExtendedCase{123456789012345678.0L, "123456789012346000"}, ExtendedCase{0.5L, "0.5"},
        ExtendedCase{-0.0L, "0"}));

// A comma locale must not reach the wire, neither through Qt nor through the C library.
TEST(WireNumberTest, IgnoresQtsLocaleSeparator) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Hazard::FloatToWireText(35.6f), "35.5999984741211");
    EXPECT_EQ(Hazard::FloatToWireText(-0.5f), "-0.5");
    QLocale::setDefault(previous);
}

TEST(WireNumberTest, IgnoresTheCLibrarysLocaleSeparator) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed here (scripts/install-deps.sh "
                        "generates it), so the C library's comma separator cannot be tried";
    EXPECT_EQ(Hazard::FloatToWireText(35.6f), "35.5999984741211");
    EXPECT_EQ(Hazard::FloatToWireText(-0.5f), "-0.5");
    EXPECT_EQ(Hazard::ExtendedToWireText(0.5L), "0.5");
    std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
