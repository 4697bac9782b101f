// The hazard-curve plot's SVG, read back as XML: each point lies where the axes' own ticks say
// its probability and level are (log axes both: a tenth of a decade is not a tenth of the way),
// a point a log axis cannot hold is left out, a curve that could not be had or has nothing to
// draw shows its reason, and no coordinate is ever NaN.
#include "report/CurvePlot.h"

#include <QXmlStreamReader>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using Report::CurvePlotSvg;
using Report::TPlotCurve;
using Report::TPlotPoint;

namespace {

// What Read recovers from one plot. The decade maps are ordered by exponent, so begin() is the
// lowest tick and rbegin() the highest, and the tests rely on that. Points carries no curve label,
// so its order is the only link back to the input curves.
struct TReadPlot {
    bool WellFormed = false;
    std::map<int, double> DecadeY;                 // data-decade -> the tick line's y
    std::map<int, double> LevelDecadeX;            // data-level-decade -> the tick line's x
    std::map<int, QString> LevelDecadeLabel;       // data-level-decade -> the tick's text
    std::map<double, double> MinorX;               // a minor tick's data-level -> its x
    std::vector<std::pair<double, double>> Points; // circles, in the order written
    QString Text;                                  // every text node, joined
    bool AnyNaN = false;
};

// Walks the XML tokens once, front to back. Tick lines carry no decade themselves, so the walk
// remembers the group it is in and files each line under that group's decade.
TReadPlot Read(const QString& svg) {
    TReadPlot plot;
    // A plain search of the whole SVG, ignoring case, so it catches infinities as well as NaN. It
    // also sees labels and reasons: a test text with a word such as "info" in it would set the
    // flag.
    plot.AnyNaN = svg.contains(QStringLiteral("nan"), Qt::CaseInsensitive) ||
                  svg.contains(QStringLiteral("inf"), Qt::CaseInsensitive);
    QXmlStreamReader xml(svg);
    int decade = 0;
    int levelDecade = 0;
    // The tick group the walk is inside. A line or text counts as a decade tick's only while this
    // is set.
    enum { None, Decade, LevelDecade } group = None;
    while (!xml.atEnd()) {
        xml.readNext();
        // Whitespace between elements is skipped, but real text nodes are joined with no
        // separator. The reader has already undone the escaping, so &lt;b&gt; in the SVG arrives
        // here as <b>.
        if (xml.isCharacters() && !xml.isWhitespace()) {
            plot.Text += xml.text();
            if (group == LevelDecade)
                plot.LevelDecadeLabel[levelDecade] += xml.text();
        } else if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QStringLiteral("g") &&
                a.hasAttribute(QStringLiteral("data-decade"))) {
                group = Decade;
                decade = a.value(QStringLiteral("data-decade")).toInt();
            } else if (xml.name() == QStringLiteral("g") &&
                       a.hasAttribute(QStringLiteral("data-level-decade"))) {
                group = LevelDecade;
                levelDecade = a.value(QStringLiteral("data-level-decade")).toInt();
            } else if (xml.name() == QStringLiteral("line") && group == Decade) {
                // Only y1 is kept, as a probability tick is taken to be horizontal; a second line
                // in the same group would overwrite the first.
                plot.DecadeY[decade] = a.value(QStringLiteral("y1")).toDouble();
            } else if (xml.name() == QStringLiteral("line") && group == LevelDecade) {
                plot.LevelDecadeX[levelDecade] = a.value(QStringLiteral("x1")).toDouble();
            } else if (xml.name() == QStringLiteral("line") &&
                       a.value(QStringLiteral("class")) == QStringLiteral("minor")) {
                // Reached only for lines outside both tick groups, because the branches above take
                // any line inside one. The key is the level as parsed from the attribute's text.
                plot.MinorX[a.value(QStringLiteral("data-level")).toDouble()] =
                    a.value(QStringLiteral("x1")).toDouble();
            } else if (xml.name() == QStringLiteral("circle")) {
                plot.Points.emplace_back(a.value(QStringLiteral("cx")).toDouble(),
                                         a.value(QStringLiteral("cy")).toDouble());
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("g")) {
            // Any closing g ends the tick group, so the reader expects tick groups with no g
            // nested in them.
            group = None;
        }
    }
    // Malformed XML also ends the loop, since atEnd() turns true on an error. The plot then holds
    // what came before it, so callers check WellFormed first.
    plot.WellFormed = !xml.hasError();
    return plot;
}

// Where a log axis's decade ticks put a value: between its decade's tick and the next, by the
// fraction of the decade its logarithm is past.
double OnDecades(const std::map<int, double>& ticks, double value) {
    const double logarithm = std::log10(value);
    // The small allowance keeps an exact power of ten in its own decade if its logarithm comes out
    // a hair low. Without it 0.0001 could floor to -5, and at() would throw where the lowest tick
    // is -4.
    const int below = static_cast<int>(std::floor(logarithm + 1e-12));
    const double at = ticks.at(below);
    // A value on a tick needs no tick above it. That matters at the top of an axis: probability 1
    // is decade 0, and there is no decade 1 to look up.
    if (logarithm - below < 1e-12)
        return at;
    // For level 20 the logarithm is 1.301, so the result lies 0.301 of the way from the tick of 10
    // to that of 100. It works for y too, where the next decade's coordinate is the smaller one.
    return at + (logarithm - below) * (ticks.at(below + 1) - at);
}

// A curve that was had: its reason stays empty. The failure cases below fill in the reason
// directly instead.
TPlotCurve Curve(const char* label, std::vector<TPlotPoint> points) {
    return {QString::fromUtf8(label), std::move(points), {}};
}

// Enough for the levels of the first test only. The plot also leaves out positive levels such as
// 1e-9 and 1e9, which this would accept. NaN compares false and so is not on the axis.
bool OnLevelAxis(const TPlotPoint& point) {
    return point.Level > 0;
}

TEST(CurvePlot, PointsLieOnTheLogAxesWhereTheirTicksSay) {
    const struct {
        const char* Name;
        std::vector<TPlotCurve> Curves;  // levels of 0 are to be left out, all others drawn
        // The smallest probability's logarithm rounded down: 0.00004 lies between the ticks -5 and
        // -4, so the axis starts at -5, while 0.1 is itself a tick and needs nothing below -1.
        int LowDecade;                   // the lowest probability tick the axis needs
        // From the decade at or below the lowest drawn level to the one at or above the highest: 5
        // to 80 gives 1, 10, 100. A single level at 10 still gets 100 as well, so that the axis
        // has a width.
        std::vector<QString> LevelTicks; // the level axis's decade labels, lowest first
        int FromLevelDecade;             // the first of them as a power of ten
    } cases[] = {
        {"the service's levels, from 0 cm/s",
         {Curve("今後30年", {{0, 0.99},
                             {0.5, 0.95},
                             {1, 0.9},
                             {2, 0.7},
                             {5, 0.4},
                             {10, 0.2},
                             {20, 0.08},
                             {50, 0.02},
                             {100, 0.006},
                             {200, 0.0011},
                             {500, 0.00004}})},
         -5,
         {"0.1", "1", "10", "100", "1000"},
         -1},
        {"two curves within two decades",
         {Curve("今後30年", {{5, 0.9}, {10, 0.5}, {20, 0.2}, {40, 0.11}, {80, 0.1}}),
          Curve("今後50年", {{5, 0.95}, {10, 0.7}, {20, 0.3}, {40, 0.15}, {80, 0.12}})},
         -1,
         {"1", "10", "100"},
         0},
        {"exact decades and a probability of 1",
         {Curve("T30", {{0.1, 1.0}, {1, 0.1}, {10, 0.01}, {100, 0.001}, {1000, 0.0001}})},
         -4,
         {"0.1", "1", "10", "100", "1000"},
         -1},
        {"one level still spans a decade", {Curve("T30", {{30, 0.05}})}, -2, {"10", "100"}, 1},
        {"one level at a decade", {Curve("T30", {{0, 0.5}, {10, 0.05}})}, -2, {"10", "100"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReadPlot plot = Read(CurvePlotSvg(c.Curves));
        ASSERT_TRUE(plot.WellFormed);
        EXPECT_FALSE(plot.AnyNaN);
        ASSERT_EQ(plot.DecadeY.begin()->first, c.LowDecade);
        ASSERT_EQ(plot.DecadeY.rbegin()->first, 0);
        // Probability decades evenly spaced, 1 at the top; level decades evenly spaced, rising
        // to the right, labelled as plain numbers.
        for (int d = c.LowDecade; d < 0; ++d)
            EXPECT_NEAR(plot.DecadeY.at(d) - plot.DecadeY.at(d + 1),
                        plot.DecadeY.at(-1) - plot.DecadeY.at(0), 0.02);
        // SVG's y grows downwards, so the least probable tick has the largest y.
        EXPECT_GT(plot.DecadeY.at(c.LowDecade), plot.DecadeY.at(0));
        ASSERT_EQ(plot.LevelDecadeX.size(), c.LevelTicks.size());
        ASSERT_EQ(plot.LevelDecadeX.begin()->first, c.FromLevelDecade);
        // The last label's decade: five labels from -1 end at 3, which is "1000".
        const int to = c.FromLevelDecade + static_cast<int>(c.LevelTicks.size()) - 1;
        // The first decade's width is the measure for the others; each case lists at least two
        // labels, so the second tick exists.
        const double decadeWidth =
            plot.LevelDecadeX.at(c.FromLevelDecade + 1) - plot.LevelDecadeX.at(c.FromLevelDecade);
        EXPECT_GT(decadeWidth, 0);
        for (int d = c.FromLevelDecade; d <= to; ++d) {
            EXPECT_EQ(plot.LevelDecadeLabel.at(d), c.LevelTicks[d - c.FromLevelDecade]);
            if (d < to) {
                EXPECT_NEAR(plot.LevelDecadeX.at(d + 1) - plot.LevelDecadeX.at(d), decadeWidth,
                            0.02);
            }
        }
        // The minor ticks, 2 to 9 times each decade, where their logarithms put them.
        EXPECT_EQ(plot.MinorX.size(), 8 * (c.LevelTicks.size() - 1));
        // These levels fall strictly between two major ticks, whose spacing was checked above: 30
        // is expected 0.477 of the way from 10 to 100.
        for (const auto& [level, x] : plot.MinorX)
            EXPECT_NEAR(x, OnDecades(plot.LevelDecadeX, level), 0.02) << level;
        // Runs on across all curves, so the plot must write its circles curve by curve in input
        // order. A point left out does not advance it; otherwise each later point would be
        // compared with the wrong circle.
        std::size_t next = 0;
        for (const TPlotCurve& curve : c.Curves) {
            EXPECT_TRUE(plot.Text.contains(curve.Label));
            for (const TPlotPoint& point : curve.Points) {
                if (!OnLevelAxis(point))
                    continue;
                // Stops the test before indexing past the circles if the plot drew too few.
                ASSERT_LT(next, plot.Points.size());
                EXPECT_NEAR(plot.Points[next].first, OnDecades(plot.LevelDecadeX, point.Level),
                            0.02)
                    << point.Level;
                EXPECT_NEAR(plot.Points[next].second, OnDecades(plot.DecadeY, point.Probability),
                            0.02)
                    << point.Probability;
                ++next;
            }
        }
        // The reverse check, that no circle is left over: the first case has 11 points, one of
        // them at level 0, and so 10 circles.
        EXPECT_EQ(next, plot.Points.size());
        EXPECT_TRUE(plot.Text.contains(QStringLiteral("超過確率")));
        EXPECT_TRUE(plot.Text.contains(QStringLiteral("工学的基盤の最大速度（cm/s）")));
    }
}

TEST(CurvePlot, ACurveThatCannotBeDrawnShowsWhyAndNothingIsNaN) {
    const double nan = std::nan("");
    const struct {
        const char* Name;
        std::vector<TPlotCurve> Curves;
        // Matched against the unescaped text, so markup in a reason is written here as a reader of
        // the plot would see it.
        std::vector<QString> Said;
        // Zero is treated differently on the two axes. A probability of 0 is still drawn, so 0.2,
        // 0.0, NaN and infinity give 2 circles, while a point at level 0 gives none.
        std::size_t Points; // circles drawn
    } cases[] = {
        {"both failed",
         {{QStringLiteral("今後30年"), {}, QStringLiteral("not found (404)")},
          {QStringLiteral("今後50年"), {}, QStringLiteral("<b>refused</b> & \"quoted\"")}},
         {QStringLiteral("— not found (404)"), QStringLiteral("<b>refused</b> & \"quoted\"")},
         0},
        {"one failed, one drawn",
         {Curve("今後30年", {{5, 0.3}, {10, 0.1}}),
          {QStringLiteral("今後50年"), {}, QStringLiteral("timed out")}},
         {QStringLiteral("今後30年"), QStringLiteral("今後50年：— timed out")},
         2},
        {"a reason too long for the box is cut",
         {{QStringLiteral("今後30年"), {}, QString(300, QLatin1Char('x')) + QStringLiteral("END")}},
         {QStringLiteral("xxx…")},
         0},
        {"an empty curve without a reason", {Curve("今後30年", {})}, {QStringLiteral("—")}, 0},
        {"no curve asked", {}, {QStringLiteral("—")}, 0},
        {"probabilities of zero, NaN and infinity",
         {Curve("今後30年", {{5, 0.2}, {10, 0.0}, {20, nan}, {40, INFINITY}})},
         {QStringLiteral("今後30年")},
         2},
        {"only probabilities of zero, on the floor",
         {Curve("今後30年", {{5, 0.0}, {10, 0.0}})},
         {QStringLiteral("今後30年")},
         2},
        {"levels a log axis cannot hold are left out",
         {Curve("今後30年", {{0, 0.9},
                             {-1, 0.8},
                             {nan, 0.7},
                             {1e-9, 0.6},
                             {5, 0.5},
                             {10, 0.2},
                             {1e9, 0.1},
                             {INFINITY, 0.01}})},
         {QStringLiteral("今後30年")},
         2},
        {"a curve of only level 0 beside a drawn one",
         {Curve("今後30年", {{5, 0.3}, {10, 0.1}}), Curve("今後50年", {{0, 0.9}, {0, 0.5}})},
         {QStringLiteral("今後30年"),
          QStringLiteral("今後50年：— 対数目盛りに描ける点がありません")},
         2},
        {"the only curve of level 0 alone",
         {Curve("今後30年", {{0, 0.9}, {0, 0.5}})},
         {QStringLiteral("今後30年：— 対数目盛りに描ける点がありません")},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Kept beside the parsed plot because the escaping can only be checked on the raw text.
        const QString svg = CurvePlotSvg(c.Curves);
        const TReadPlot plot = Read(svg);
        ASSERT_TRUE(plot.WellFormed) << svg.toStdString();
        EXPECT_FALSE(plot.AnyNaN) << svg.toStdString();
        // Raw markup from a reason would become an element here. The same <b> is expected in
        // plot.Text, so the two checks together show it was escaped rather than dropped.
        EXPECT_FALSE(svg.contains(QStringLiteral("<b>"))) << svg.toStdString();
        for (const QString& said : c.Said)
            EXPECT_TRUE(plot.Text.contains(said)) << said.toStdString() << "\n"
                                                  << plot.Text.toStdString();
        EXPECT_EQ(plot.Points.size(), c.Points);
        // END follows 300 x's in the long reason, so finding it would mean the text was not cut.
        EXPECT_FALSE(plot.Text.contains(QStringLiteral("END")));
        // A NaN coordinate would fail these comparisons too, as NaN is neither above nor below a
        // bound.
        for (const auto& [x, y] : plot.Points) {
            EXPECT_GE(x, 0);
            EXPECT_LE(x, Report::PlotWidth);
            EXPECT_GE(y, 0);
        }
    }
}

} // namespace
