// The datum conversion and the half-mesh code: the documented examples, the square edges, the
// negative indices, DivRem and ZeroPad, and the faults that reach the plain message dialog.

#include "mesh/MeshCode.h"

#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"

#include <QLocale>
#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace TolveraUnit;

namespace {

// Sees what the plain message dialog would show, instead of showing it.
class MessageRecorder {
public:
    MessageRecorder() {
        Dialogs::SetApplicationTitle(QStringLiteral("地盤増幅率の検索"));
        FPrevious = Dialogs::SetMessagePresenter(
            [this](const TMessageRequest& request) { Shown.push_back(request); });
        // As the window reports the mesh routines' faults.
        FPreviousReporter =
            SetFaultReporter([](const QString& message) { Dialogs::ShowMessage(message); });
    }
    ~MessageRecorder() {
        SetFaultReporter(FPreviousReporter);
        Dialogs::SetMessagePresenter(FPrevious);
    }
    std::vector<TMessageRequest> Shown;

private:
    TMessagePresenter FPrevious;
    TFaultReporter FPreviousReporter;
};

const QString Overflow = QStringLiteral("浮動小数点数のオーバーフロー");
const QString InvalidOp = QStringLiteral("不正な浮動小数点数演算命令");

// A typed number as the window reads it: extended precision, then narrowed to float32.
float Typed(const char* text) {
    return SysUtils::StoreFloat32(SysUtils::StrToFloat(QString::fromLatin1(text)));
}

class MeshCode : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    MessageRecorder messages;
};

struct TypedExample {
    const char* Lat;
    const char* Lon;
    float SourceLat, SourceLon; // float32 values written with nine significant digits
    float TokyoLat, TokyoLon;
    const char* Code;
};

TEST_F(MeshCode, TypedPositionsGiveTheDocumentedTokyoPositionAndCode) {
    const TypedExample examples[] = {
        {"35.6895", "139.6917", 35.6894989f, 139.691696f, 35.6862755f, 139.694901f, "533945252"},
        {"27.469591", "136.266201", 27.4695911f, 136.266205f, 27.4655476f, 136.268753f,
         "413612514"},
    };
    for (const TypedExample& e : examples) {
        SCOPED_TRACE(e.Code);
        const TLatLon source{Typed(e.Lat), Typed(e.Lon)};
        EXPECT_EQ(source.Lat, e.SourceLat);
        EXPECT_EQ(source.Lon, e.SourceLon);
        TLatLon tokyo{};
        WgsToTokyo(source, tokyo);
        EXPECT_EQ(tokyo.Lat, e.TokyoLat);
        EXPECT_EQ(tokyo.Lon, e.TokyoLon);
        EXPECT_EQ(HalfMeshCode(tokyo.Lat, tokyo.Lon), QLatin1String(e.Code));
    }
    EXPECT_TRUE(messages.Shown.empty());
}

// The float32 Tokyo longitude of 27.469591, 136.266201 lies 22.511" into its tertiary square
// (eastern half, code ending in 4); kept in extended precision it would lie 22.484" in (western
// half, ending in 3). Storing the converted longitude as float32 is what decides.
TEST_F(MeshCode, TheConvertedLongitudeIsHeldAsFloat32) {
    const TLatLon source{Typed("27.469591"), Typed("136.266201")};
    TLatLon tokyo{};
    WgsToTokyo(source, tokyo);
    const long double extended =
        ((0.000046047L * source.Lat + source.Lon) + 0.000083049L * source.Lon) - 0.010041L;
    auto secondsIntoTertiary = [](long double lon) {
        return std::fmod((lon - 136.0L) * 3600.0L, 45.0L);
    };
    EXPECT_NEAR(double(secondsIntoTertiary(tokyo.Lon)), 22.511, 0.001);
    EXPECT_NEAR(double(secondsIntoTertiary(extended)), 22.484, 0.001);
    EXPECT_TRUE(HalfMeshCode(tokyo.Lat, tokyo.Lon).endsWith(QLatin1Char('4')));
}

struct CodeCase {
    float Lat, Lon; // Tokyo Datum
    const char* Code;
};

TEST_F(MeshCode, SquareEdgesAndNegativeIndices) {
    const CodeCase cases[] = {
        // Exactly on a 40' line: the square to the north, secondary 0, tertiary 0, south half.
        {36.0f, 139.0f, "543900001"},
        {34.0f, 135.0f, "513500001"},
        // 70 degrees: primary latitude index 105, of which the code keeps 05.
        {70.0f, 139.0f, "053900001"},
        // -0.1: minutes -6 -> primary 0 rest -6 -> secondary -1 rest -1 -> seconds -60 ->
        // tertiary -2; 95: primary -5 ("-5" in two characters), the rest 0; half 0 + 0 + 1.
        {-0.1f, 95.0f, "00-510201"},
        // -1: minutes -60 -> primary -1 ("-1") rest -20 -> secondary -4 ("4"); 139.5: 39,
        // 30 minutes -> secondary 4.
        {-1.0f, 139.5f, "-13944001"},
        // -0.005: seconds -18 -> tertiary 0 rest -18 -> latitude half -1; longitude half 0, so
        // the half index is -1, shown as "1"; with 139.01 (36" in, eastern half) it is 0.
        {-0.005f, 139.0f, "003900001"},
        {-0.005f, 139.01f, "003900000"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(HalfMeshCode(c.Lat, c.Lon), QLatin1String(c.Code));
    }
    EXPECT_TRUE(messages.Shown.empty());
}

TEST(ZeroPad, KeepsTheLastWidthCharacters) {
    struct Case {
        int Value, Width;
        const char* Text;
    };
    const Case cases[] = {
        {7, 2, "07"},
        {53, 2, "53"},
        {123, 2, "23"},
        {-4, 2, "-4"},
        {-4, 1, "4"},
        {-12, 2, "12"},
        {-12, 4, "0-12"},
        {0, 1, "0"},
        {5, 0, ""},
        {5, -3, ""},
        {INT_MIN, 11, "-2147483648"},
        {INT_MIN, 12, "0-2147483648"},
        {INT_MAX, 3, "647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ZeroPad(c.Value, c.Width), QLatin1String(c.Text));
    }
}

TEST(DivRem, QuotientTruncatedTowardZeroAndRemainder) {
    struct Case {
        float Dividend, Divisor;
        int Quotient;
        float Remainder;
    };
    const Case cases[] = {
        {2100.0f, 40.0f, 52, 20.0f},
        {-7.0f, 5.0f, -1, -2.0f},
        // The documented chain of 35.6895, 139.6917.
        {2141.17651f, 40.0f, 53, 21.1765137f},
        {21.1765137f, 5.0f, 4, 1.17651367f},
        {70.5908203f, 30.0f, 2, 10.5908203f},
        {10.5908203f, 15.0f, 0, 10.5908203f},
        {41.6940308f, 7.5f, 5, 4.19403076f},
        {251.641846f, 45.0f, 5, 26.6418457f},
        {26.6418457f, 22.5f, 1, 26.6418457f - 22.5f}, // exact in float32
        // The quotient is the low 32 bits of the 64-bit one, read as signed.
        {0x1p31f, 1.0f, INT_MIN, 0x1p32f},
        {0x1p40f, 1.0f, 0, 0x1p40f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dividend << " / " << c.Divisor);
        int quotient = 12345;
        float remainder = 678.0f;
        EXPECT_TRUE(DivRem(c.Dividend, c.Divisor, quotient, remainder));
        EXPECT_EQ(quotient, c.Quotient);
        EXPECT_EQ(remainder, c.Remainder);
    }
}

TEST(DivRem, AFaultLeavesTheOutputsOfTheFailingStepAndLater) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float Dividend, Divisor;
        bool QuotientWritten;
        int Quotient;
    };
    const Case cases[] = {
        {5.0f, 0.0f, false, 0},  // division by zero
        {0.0f, 0.0f, false, 0},  // 0 / 0
        {1e30f, 1.0f, false, 0}, // quotient beyond the 64-bit range
        {nan, 5.0f, false, 0},   {inf, 5.0f, false, 0},
        {5.0f, inf, true, 0}, // quotient 0, then 5 - 0 * inf is an invalid operation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dividend << " / " << c.Divisor);
        int quotient = 12345;
        float remainder = 678.0f;
        EXPECT_FALSE(DivRem(c.Dividend, c.Divisor, quotient, remainder));
        EXPECT_EQ(quotient, c.QuotientWritten ? c.Quotient : 12345);
        EXPECT_EQ(remainder, 678.0f);
    }
}

TEST_F(MeshCode, FaultsOfItsOwnStepsAreShownAndEmptyTheCode) {
    struct Case {
        float Lat, Lon;
        const QString& Message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1e37f, 139.0f, Overflow}, // latitude x 60 beyond float32
        {-1e37f, 139.0f, Overflow},
        {35.0f, 1e19f, InvalidOp}, // longitude - 100 beyond the 64-bit range
        {35.0f, -1e19f, InvalidOp},
        {35.0f, nan, InvalidOp},
        {1e37f, 1e19f, Overflow}, // the latitude's fault comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Lat << ", " << c.Lon);
        messages.Shown.clear();
        EXPECT_EQ(HalfMeshCode(c.Lat, c.Lon), QString());
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Text, c.Message);
        EXPECT_EQ(messages.Shown[0].Caption, QStringLiteral("地盤増幅率の検索"));
        EXPECT_EQ(messages.Shown[0].Type, TMsgDlgType::mtPlain);

        char digits[HalfMeshCodeLength];
        QString error;
        EXPECT_FALSE(HalfMeshCodeDigits(c.Lat, c.Lon, digits, &error));
        EXPECT_EQ(error, c.Message);
    }
}

// A latitude whose first division fails (quotient beyond 64 bits) goes on with the holders'
// values: 0 before the first division, so the latitude fields are all 0; nothing is shown.
TEST_F(MeshCode, AFailedDivisionGoesOnWithThePreviousOutputs) {
    EXPECT_EQ(HalfMeshCode(1e30f, 139.0f), QStringLiteral("003900001"));
    EXPECT_EQ(HalfMeshCode(std::numeric_limits<float>::quiet_NaN(), 139.0f),
              QStringLiteral("003900001"));
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(MeshCode, ConversionFaultShowsAndKeepsWhatWasStored) {
    // The latitude formula overflows after the longitude was stored.
    const TLatLon latOverflow{3.4027e38f, 139.0f};
    TLatLon dest{1.0f, 2.0f};
    WgsToTokyo(latOverflow, dest);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, Overflow);
    EXPECT_EQ(dest.Lat, latOverflow.Lat);
    EXPECT_NE(dest.Lon, latOverflow.Lon);
    EXPECT_TRUE(std::isfinite(dest.Lon));

    // The longitude formula overflows first: the destination is the unconverted source.
    const TLatLon lonOverflow{35.0f, 3.4027e38f};
    dest = {1.0f, 2.0f};
    WgsToTokyo(lonOverflow, dest);
    ASSERT_EQ(messages.Shown.size(), 2u);
    EXPECT_EQ(messages.Shown[1].Text, Overflow);
    EXPECT_EQ(dest.Lat, lonOverflow.Lat);
    EXPECT_EQ(dest.Lon, lonOverflow.Lon);

    QString error;
    EXPECT_FALSE(TryWgsToTokyo(lonOverflow, dest, &error));
    EXPECT_EQ(error, Overflow);
    EXPECT_EQ(messages.Shown.size(), 2u);
}

// The batch form runs positions side by side; every one must come out as on its own, faults
// included, wherever it falls among its neighbours.
TEST_F(MeshCode, BatchAgreesWithSinglePositions) {
    std::vector<TLatLon> tokyo;
    for (int i = 0; i < 37; ++i)
        tokyo.push_back({20.0f + 0.731f * i, 122.0f + 0.917f * i});
    tokyo[3] = {1e37f, 139.0f};
    tokyo[8] = {35.0f, 1e19f};
    tokyo[17] = {1e30f, 139.0f};
    tokyo[36] = {-0.005f, 139.01f};
    std::vector<char> codes(tokyo.size() * HalfMeshCodeLength);
    auto ok = std::make_unique<bool[]>(tokyo.size());
    HalfMeshCodes(tokyo.data(), tokyo.size(), codes.data(), ok.get());
    for (std::size_t i = 0; i < tokyo.size(); ++i) {
        SCOPED_TRACE(i);
        char single[HalfMeshCodeLength];
        const bool singleOk = HalfMeshCodeDigits(tokyo[i].Lat, tokyo[i].Lon, single, nullptr);
        EXPECT_EQ(ok[i], singleOk);
        EXPECT_EQ(ok[i], i != 3 && i != 8);
        if (singleOk) {
            EXPECT_EQ(std::string(codes.data() + i * HalfMeshCodeLength, HalfMeshCodeLength),
                      std::string(single, HalfMeshCodeLength));
        }
    }
    EXPECT_TRUE(messages.Shown.empty());
}

} // namespace
