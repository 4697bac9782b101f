// How a half square takes its value from the 250 m cells it overlaps: the overlap geometry on
// hand-built polygons, max and mean on hand-built weights, and real half squares against an
// estimate made by sampling the window's own formula.

#include "tablebuild/Rule.h"
#include "tablebuild/Overlap.h"
#include "tests/tablebuild/SampledOverlap.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <utility>

using namespace TableBuild;

namespace {

// Row and column of a cell over the whole grid.
std::pair<int, int> Place(const TCell& cell) {
    return {cell.PrimaryLat * CellsPerSide + cell.Row, cell.PrimaryLon * CellsPerSide + cell.Col};
}

TCell CellOf(const std::string& code) {
    TCell cell;
    EXPECT_TRUE(ParseCellCode(code, cell)) << code;
    return cell;
}

} // namespace

TEST(Overlap, HandBuiltPolygonsGiveTheAreaInEachCell) {
    // Polygons in grid units near the equator (ground weights within 1e-8 of plain areas), with
    // their areas per cell (row, column) worked out by hand.
    struct Case {
        const char* Name;
        std::vector<TGridPoint> Corners;
        std::map<std::pair<int, int>, double> Areas;
    };
    const Case cases[] = {
        {"two by two cells, half a cell off the grid",
         {{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}},
         {{{0, 0}, 0.25},
          {{0, 1}, 0.5},
          {{0, 2}, 0.25},
          {{1, 0}, 0.5},
          {{1, 1}, 1.0},
          {{1, 2}, 0.5},
          {{2, 0}, 0.25},
          {{2, 1}, 0.5},
          {{2, 2}, 0.25}}},
        // Edges on the grid's lines: exactly four cells, no sliver of a neighbour.
        {"on the grid lines",
         {{1, 1}, {3, 1}, {3, 3}, {1, 3}},
         {{{1, 1}, 1.0}, {{1, 2}, 1.0}, {{2, 1}, 1.0}, {{2, 2}, 1.0}}},
        // Sheared: the south and north edges climb a quarter of a row per column.
        {"sheared",
         {{0.5, 0.25}, {2.5, 0.75}, {2.5, 2.75}, {0.5, 2.25}},
         {{{0, 0}, 0.34375},
          {{0, 1}, 0.5},
          {{0, 2}, 0.15625},
          {{1, 0}, 0.5},
          {{1, 1}, 1.0},
          {{1, 2}, 0.5},
          {{2, 0}, 0.15625},
          {{2, 1}, 0.5},
          {{2, 2}, 0.34375}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCellShare shares[MaxShares];
        const int count = PolygonShares(c.Corners.data(), int(c.Corners.size()), shares);
        std::map<std::pair<int, int>, double> found;
        for (int i = 0; i < count; ++i)
            found[Place(shares[i].Cell)] = shares[i].Weight;
        ASSERT_EQ(found.size(), c.Areas.size());
        for (const auto& [place, area] : c.Areas) {
            ASSERT_EQ(found.count(place), 1u) << place.first << "," << place.second;
            EXPECT_NEAR(found[place], area, 1e-7) << place.first << "," << place.second;
        }
    }

    // Ground, not degrees: at 60 N a cell's row further north holds less ground.
    const TGridPoint tall[] = {{0, 28800}, {1, 28800}, {1, 28802}, {0, 28802}};
    TCellShare shares[MaxShares];
    ASSERT_EQ(PolygonShares(tall, 4, shares), 2);
    EXPECT_NEAR(shares[0].Weight, 0.5, 1e-3); // cos 60
    EXPECT_GT(shares[0].Weight, shares[1].Weight);
}

TEST(Rule, MaxAndMeanOfHandBuiltShares) {
    TCellValues values;
    const TCell a{53, 39, 100, 100}, b{53, 39, 100, 101}, sea{53, 39, 101, 100},
        c{53, 39, 101, 101};
    values.Set(a, 10000);
    values.Set(b, 30000);
    values.Set(c, 10003);
    struct Case {
        const char* Name;
        std::vector<TCellShare> Shares;
        int Max, Mean;
    };
    const Case cases[] = {
        // A plain mean of the cells would give 20000; the weights give 25000.
        {"weighted", {{a, 0.25}, {b, 0.75}}, 30000, 25000},
        // A cell without data takes no part, however much of the square lies in it.
        {"beside the sea", {{a, 0.25}, {sea, 3.0}, {b, 0.75}}, 30000, 25000},
        {"half way rounds up", {{a, 0.5}, {c, 0.5}}, 10003, 10002},
        {"just below half way", {{a, 0.51}, {c, 0.49}}, 10003, 10001},
        {"only sea", {{sea, 4.0}}, 0, 0},
        {"nothing", {}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const int count = int(k.Shares.size());
        EXPECT_EQ(CombineShares(values, k.Shares.data(), count, TRule::Max), k.Max);
        EXPECT_EQ(CombineShares(values, k.Shares.data(), count, TRule::Mean), k.Mean);
    }
}

TEST(Rule, RealHalfSquaresOverlapTheCellsThatSamplingFinds) {
    // Tokyo, Sapporo, Naha, and the first square of the table's range.
    for (const int code : {533945252, 644142004, 392725373, 302200001}) {
        SCOPED_TRACE(code);
        const THalfSquare square{code / 10000000,  code / 100000 % 100, code / 10000 % 10,
                                 code / 1000 % 10, code / 100 % 10,     code / 10 % 10,
                                 code % 10};
        ASSERT_EQ(square.Code(), code);
        TCellShare shares[MaxShares];
        long double residual = 1;
        const int count = HalfSquareShares(square, shares, residual);
        EXPECT_LT(residual, 1e-15L);
        double total = 0;
        for (int i = 0; i < count; ++i)
            total += shares[i].Weight;
        std::map<std::string, double> computed;
        for (int i = 0; i < count; ++i) {
            const TCell& cell = shares[i].Cell;
            char text[64];
            std::snprintf(text, sizeof text, "%02d%02d%d%d%d%d%d%d", cell.PrimaryLat,
                          cell.PrimaryLon, cell.Row / 40, cell.Col / 40, cell.Row % 40 / 4,
                          cell.Col % 40 / 4, (cell.Row % 4 / 2) * 2 + cell.Col % 4 / 2 + 1,
                          (cell.Row % 2) * 2 + cell.Col % 2 + 1);
            computed[text] = shares[i].Weight / total;
        }
        const std::map<std::string, double> sampled = TableBuildTest::SampledShares(code, 1200);
        // The datum shift is not a whole number of cells: the square straddles more than four.
        EXPECT_GT(computed.size(), 4u);
        for (const auto& [cell, share] : sampled)
            EXPECT_NEAR(computed.count(cell) ? computed[cell] : 0.0, share, 2e-3) << cell;
        for (const auto& [cell, share] : computed)
            EXPECT_TRUE(sampled.count(cell) || share < 2e-3) << cell << " " << share;
    }
}

TEST(Rule, EachRuleOnARealHalfSquare) {
    // The Tokyo half square 533945252: its cells by sampling; values chosen so that every rule
    // gives another answer, with a larger value just outside the square that none may take.
    const int code = 533945252;
    const std::map<std::string, double> sampled = TableBuildTest::SampledShares(code, 1200);
    long double tokyoLat, tokyoLon, lat, lon;
    HalfSquareCentre(THalfSquare{53, 39, 4, 5, 2, 5, 2}, tokyoLat, tokyoLon);
    TableBuildTest::TokyoToWgsDirect(tokyoLat, tokyoLon, lat, lon);
    const std::string centre = TableBuildTest::CellCodeAt(lat, lon);
    const std::string outside = TableBuildTest::CellCodeAt(lat + 3 * 7.5L / 3600, lon);
    ASSERT_EQ(sampled.count(centre), 1u);
    ASSERT_EQ(sampled.count(outside), 0u);

    TCellValues values;
    values.Set(CellOf(outside), 60000);
    std::string largest;
    double mean = 0, covered = 0;
    int k = 0;
    for (const auto& [cell, share] : sampled) {
        // The smallest pieces keep no data: the mean is then over the rest.
        if (share < 0.02)
            continue;
        const std::uint16_t value = cell == centre ? 12345 : std::uint16_t(20000 + 1000 * k++);
        values.Set(CellOf(cell), value);
        if (cell != centre)
            largest = cell;
        mean += share * value;
        covered += share;
    }
    ASSERT_FALSE(largest.empty());
    long double residual;
    const THalfSquare square{53, 39, 4, 5, 2, 5, 2};
    EXPECT_EQ(HalfSquareValue(values, square, TRule::Centre, residual), 12345);
    EXPECT_EQ(HalfSquareValue(values, square, TRule::Max, residual), values.At(CellOf(largest)));
    // The sampled shares are good to about 1e-3: a few units of the values' spread of 1e4.
    EXPECT_NEAR(HalfSquareValue(values, square, TRule::Mean, residual), mean / covered, 10);
}
