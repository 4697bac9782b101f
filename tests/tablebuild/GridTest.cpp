// The 250 m cell codes, the half-square centres and the inverse of the window's conversion.

#include "tablebuild/Grid.h"
#include "mesh/MeshCode.h"
#include "tablebuild/TableWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace TableBuild;

TEST(CellCode, DigitsGiveRowAndColumn) {
    struct Case {
        const char* Text;
        int PrimaryLat, PrimaryLon, Row, Col;
    };
    const Case cases[] = {
        {"5339452511", 53, 39, 4 * 40 + 2 * 4, 5 * 40 + 5 * 4},
        {"5339452514", 53, 39, 4 * 40 + 2 * 4 + 1, 5 * 40 + 5 * 4 + 1},
        {"5339452542", 53, 39, 4 * 40 + 2 * 4 + 2, 5 * 40 + 5 * 4 + 3},
        {"3022000011", 30, 22, 0, 0},
        {"6954779944", 69, 54, 319, 319},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TCell cell;
        ASSERT_TRUE(ParseCellCode(c.Text, cell));
        EXPECT_EQ(cell.PrimaryLat, c.PrimaryLat);
        EXPECT_EQ(cell.PrimaryLon, c.PrimaryLon);
        EXPECT_EQ(cell.Row, c.Row);
        EXPECT_EQ(cell.Col, c.Col);
    }
}

TEST(CellCode, DigitsOutOfRangeAreRefused) {
    for (const char* text :
         {"", "533945251", "53394525111", "5339852511", "5339482511", "5339452501", "5339452551",
          "5339452510", "5339452515", "53394525a1", " 539452511", "-339452511"}) {
        SCOPED_TRACE(text);
        TCell cell;
        EXPECT_FALSE(ParseCellCode(text, cell));
    }
}

TEST(CellCode, EveryCellContainsItsCentreAndCorners) {
    // Walk the cells of one primary square: positions at the centre and just inside the corners
    // of a cell (a millionth of its size) must lie in the cell the code names.
    for (int row = 0; row < CellsPerSide; row += 7) {
        for (int col = 0; col < CellsPerSide; col += 3) {
            const int sLat = row / 40, sLon = col / 40, tLat = row % 40 / 4, tLon = col % 40 / 4;
            const int half = (row % 4 / 2) * 2 + col % 4 / 2 + 1;
            const int quarter = (row % 2) * 2 + col % 2 + 1;
            const std::string text = "4328" + std::to_string(sLat) + std::to_string(sLon) +
                                     std::to_string(tLat) + std::to_string(tLon) +
                                     std::to_string(half) + std::to_string(quarter);
            TCell named;
            ASSERT_TRUE(ParseCellCode(text, named));
            for (const long double inside : {0.5L, 1e-6L, 1 - 1e-6L}) {
                const long double lat = 43 / 1.5L + (row + inside) * 7.5L / 3600;
                const long double lon = 128 + (col + inside) * 11.25L / 3600;
                TCell found;
                ASSERT_TRUE(CellAt(lat, lon, found));
                EXPECT_EQ(found.Primary(), named.Primary()) << text;
                EXPECT_EQ(found.Index(), named.Index()) << text << " at " << double(inside);
            }
        }
    }
    TCell cell;
    EXPECT_FALSE(CellAt(-0.1L, 130.0L, cell));
    EXPECT_FALSE(CellAt(35.0L, 99.9L, cell));
}

TEST(InverseConversion, TheWindowsConversionTakesItBackToTheSameHalfSquare) {
    // For half squares across the table's whole range: the formula at the inverse gives the
    // centre within 1e-15 degrees, and the window's own float32 path gives the square's code.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        THalfSquare square{FirstPrimaryLat + int(random() % 40),
                           FirstPrimaryLon + int(random() % 33),
                           int(random() % 8),
                           int(random() % 8),
                           int(random() % 10),
                           int(random() % 10),
                           1 + int(random() % 4)};
        long double tokyoLat, tokyoLon, lat, lon, residual;
        HalfSquareCentre(square, tokyoLat, tokyoLon);
        TokyoToWgs(tokyoLat, tokyoLon, lat, lon, &residual);
        ASSERT_LT(residual, 1e-15L);
        // Independently: the formula is affine, so solve its 2 x 2 system directly.
        const long double a = 1 + 0.00010696L, b = -0.000017467L, c = 0.000046047L,
                          d = 1 + 0.000083049L;
        const long double u = tokyoLat + 0.004602L, v = tokyoLon + 0.010041L;
        const long double det = a * d - b * c;
        ASSERT_NEAR(double(lat), double((d * u - b * v) / det), 1e-12);
        ASSERT_NEAR(double(lon), double((a * v - c * u) / det), 1e-12);

        TolveraUnit::TLatLon wgs{float(lat), float(lon)}, tokyo{};
        ASSERT_TRUE(TolveraUnit::TryWgsToTokyo(wgs, tokyo, nullptr));
        char digits[TolveraUnit::HalfMeshCodeLength];
        ASSERT_TRUE(TolveraUnit::HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, digits, nullptr));
        ASSERT_EQ(std::string(digits, 9), std::to_string(square.Code()));
    }
}

TEST(PrimaryRecords, OnlyTheRangesCodesAndOnlyCellsWithData) {
    // Every cell of the primary squares around 6954 holds 1: the last primary square of the
    // range has one code in it (695400001); elsewhere every half square gets its cell's value.
    TCellValues values;
    for (int primaryLat = 68; primaryLat <= 70; ++primaryLat)
        for (int primaryLon = 52; primaryLon <= 55; ++primaryLon)
            for (int row = 0; row < CellsPerSide; ++row)
                for (int col = 0; col < CellsPerSide; ++col)
                    values.Set(TCell{primaryLat, primaryLon, row, col}, 1);
    std::vector<std::uint16_t> records(CodesPerPrimary, 7);
    TBuildTotals last;
    PrimaryRecords(values, TRule::Centre, 69, 54, records.data(), last);
    EXPECT_EQ(last.Squares, 1);
    EXPECT_EQ(last.Set, 1);
    for (int k = 0; k < CodesPerPrimary; ++k)
        ASSERT_EQ(records[k], k == 1 ? 1 : 0) << k;

    TBuildTotals inner;
    PrimaryRecords(values, TRule::Centre, 69, 53, records.data(), inner);
    EXPECT_EQ(inner.Squares, 25600);
    EXPECT_EQ(inner.Set, 25600);
    EXPECT_EQ(records[77994], 1);
    EXPECT_EQ(records[77995], 0); // no square's code
    EXPECT_EQ(records[0], 0);

    TBuildTotals empty;
    PrimaryRecords(values, TRule::Centre, 40, 30, records.data(), empty);
    EXPECT_EQ(empty.Set, 0);
}
