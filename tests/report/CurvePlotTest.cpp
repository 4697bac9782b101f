// The hazard-curve plot's SVG, read back as XML: each point lies where the axis's own ticks say
// its probability and intensity are (a log axis: a tenth of a decade is not a tenth of the way),
// a curve that could not be had shows its reason, and no coordinate is ever NaN.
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

struct TReadPlot {
    bool WellFormed = false;
    std::map<int, double> DecadeY;                 // data-decade -> the tick line's y
    std::map<double, double> IntensityX;           // data-intensity -> the tick line's x
    std::vector<std::pair<double, double>> Points; // circles, in the order written
    QString Text;                                  // every text node, joined
    bool AnyNaN = false;
};

TReadPlot Read(const QString& svg) {
    TReadPlot plot;
    plot.AnyNaN = svg.contains(QStringLiteral("nan"), Qt::CaseInsensitive) ||
                  svg.contains(QStringLiteral("inf"), Qt::CaseInsensitive);
    QXmlStreamReader xml(svg);
    int decade = 0;
    double intensity = 0;
    enum { None, Decade, Intensity } group = None;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters() && !xml.isWhitespace()) {
            plot.Text += xml.text();
        } else if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QStringLiteral("g") &&
                a.hasAttribute(QStringLiteral("data-decade"))) {
                group = Decade;
                decade = a.value(QStringLiteral("data-decade")).toInt();
            } else if (xml.name() == QStringLiteral("g") &&
                       a.hasAttribute(QStringLiteral("data-intensity"))) {
                group = Intensity;
                intensity = a.value(QStringLiteral("data-intensity")).toDouble();
            } else if (xml.name() == QStringLiteral("line") && group == Decade) {
                plot.DecadeY[decade] = a.value(QStringLiteral("y1")).toDouble();
            } else if (xml.name() == QStringLiteral("line") && group == Intensity) {
                plot.IntensityX[intensity] = a.value(QStringLiteral("x1")).toDouble();
            } else if (xml.name() == QStringLiteral("circle")) {
                plot.Points.emplace_back(a.value(QStringLiteral("cx")).toDouble(),
                                         a.value(QStringLiteral("cy")).toDouble());
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("g")) {
            group = None;
        }
    }
    plot.WellFormed = !xml.hasError();
    return plot;
}

// Where the ticks put a probability: between its decade's tick and the next, by the fraction of
// the decade its logarithm is past.
double ExpectedY(const TReadPlot& plot, double probability) {
    const double logarithm = std::log10(probability);
    const int below = static_cast<int>(std::floor(logarithm));
    const double y0 = plot.DecadeY.at(below);
    if (below == 0)
        return y0;
    return y0 + (logarithm - below) * (plot.DecadeY.at(below + 1) - y0);
}

double ExpectedX(const TReadPlot& plot, double intensity) {
    auto after = plot.IntensityX.lower_bound(intensity);
    if (after->first == intensity)
        return after->second;
    auto before = std::prev(after);
    return before->second + (intensity - before->first) / (after->first - before->first) *
                                (after->second - before->second);
}

TPlotCurve Curve(const char* label, std::vector<TPlotPoint> points) {
    return {QString::fromUtf8(label), std::move(points), {}};
}

TEST(CurvePlot, PointsLieOnTheLogAxisWhereItsTicksSay) {
    const struct {
        const char* Name;
        std::vector<TPlotCurve> Curves;
        int LowDecade; // the lowest tick the axis needs
    } cases[] = {
        {"one curve within a decade",
         {Curve("今後30年", {{4.5, 0.9}, {5.0, 0.5}, {5.5, 0.2}, {6.0, 0.11}})},
         -1},
        {"two curves over several decades",
         {Curve("今後30年", {{4.5, 0.3}, {5.0, 0.03}, {5.5, 0.003}, {6.5, 0.00031}}),
          Curve("今後50年", {{4.5, 0.5}, {5.0, 0.07}, {5.5, 0.0042}, {6.5, 0.0005}})},
         -4},
        {"exact decades and a probability of 1",
         {Curve("T30", {{4.0, 1.0}, {5.0, 0.1}, {6.0, 0.01}, {7.0, 0.001}})},
         -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TReadPlot plot = Read(CurvePlotSvg(c.Curves));
        ASSERT_TRUE(plot.WellFormed);
        EXPECT_FALSE(plot.AnyNaN);
        ASSERT_EQ(plot.DecadeY.begin()->first, c.LowDecade);
        ASSERT_EQ(plot.DecadeY.rbegin()->first, 0);
        // Decades evenly spaced, 1 at the top.
        for (int d = c.LowDecade; d < 0; ++d)
            EXPECT_NEAR(plot.DecadeY.at(d) - plot.DecadeY.at(d + 1),
                        plot.DecadeY.at(-1) - plot.DecadeY.at(0), 0.02);
        EXPECT_GT(plot.DecadeY.at(c.LowDecade), plot.DecadeY.at(0));
        std::size_t next = 0;
        for (const TPlotCurve& curve : c.Curves) {
            EXPECT_TRUE(plot.Text.contains(curve.Label));
            for (const TPlotPoint& point : curve.Points) {
                ASSERT_LT(next, plot.Points.size());
                EXPECT_NEAR(plot.Points[next].first, ExpectedX(plot, point.Intensity), 0.02)
                    << point.Intensity;
                EXPECT_NEAR(plot.Points[next].second, ExpectedY(plot, point.Probability), 0.02)
                    << point.Probability;
                ++next;
            }
        }
        EXPECT_EQ(next, plot.Points.size());
        EXPECT_TRUE(plot.Text.contains(QStringLiteral("超過確率")));
        EXPECT_TRUE(plot.Text.contains(QStringLiteral("計測震度")));
    }
}

TEST(CurvePlot, ACurveThatCannotBeDrawnShowsWhyAndNothingIsNaN) {
    const double nan = std::nan("");
    const struct {
        const char* Name;
        std::vector<TPlotCurve> Curves;
        std::vector<QString> Said;
        std::size_t Points; // circles drawn
    } cases[] = {
        {"both failed",
         {{QStringLiteral("今後30年"), {}, QStringLiteral("not found (404)")},
          {QStringLiteral("今後50年"), {}, QStringLiteral("<b>refused</b> & \"quoted\"")}},
         {QStringLiteral("— not found (404)"), QStringLiteral("<b>refused</b> & \"quoted\"")},
         0},
        {"one failed, one drawn",
         {Curve("今後30年", {{4.5, 0.3}, {5.0, 0.1}}),
          {QStringLiteral("今後50年"), {}, QStringLiteral("timed out")}},
         {QStringLiteral("今後30年"), QStringLiteral("今後50年：— timed out")},
         2},
        {"a reason too long for the box is cut",
         {{QStringLiteral("今後30年"), {}, QString(300, QLatin1Char('x')) + QStringLiteral("END")}},
         {QStringLiteral("xxx…")},
         0},
        {"an empty curve without a reason", {Curve("今後30年", {})}, {QStringLiteral("—")}, 0},
        {"no curve asked", {}, {QStringLiteral("—")}, 0},
        {"zero, NaN and infinite values",
         {Curve("今後30年", {{4.5, 0.2}, {5.0, 0.0}, {nan, 0.1}, {5.5, nan}, {6.0, INFINITY}})},
         {QStringLiteral("今後30年")},
         2},
        {"only zeros",
         {Curve("今後30年", {{4.5, 0.0}, {5.0, 0.0}})},
         {QStringLiteral("今後30年")},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString svg = CurvePlotSvg(c.Curves);
        const TReadPlot plot = Read(svg);
        ASSERT_TRUE(plot.WellFormed) << svg.toStdString();
        EXPECT_FALSE(plot.AnyNaN) << svg.toStdString();
        EXPECT_FALSE(svg.contains(QStringLiteral("<b>"))) << svg.toStdString();
        for (const QString& said : c.Said)
            EXPECT_TRUE(plot.Text.contains(said)) << said.toStdString() << "\n"
                                                  << plot.Text.toStdString();
        EXPECT_EQ(plot.Points.size(), c.Points);
        EXPECT_FALSE(plot.Text.contains(QStringLiteral("END")));
        for (const auto& [x, y] : plot.Points) {
            EXPECT_GE(x, 0);
            EXPECT_LE(x, Report::PlotWidth);
            EXPECT_GE(y, 0);
        }
    }
}

} // namespace
