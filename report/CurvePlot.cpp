#include "report/CurvePlot.h"

#include "hazard/ReplyText.h"
#include "report/PageText.h"

#include <algorithm>
#include <cmath>

namespace Report {

namespace {

// Where the axes are, in the plot's pixels.
constexpr double Left = 60, Right = PlotWidth - 190, Top = 18, Bottom = 118;
constexpr double AxesHeight = Bottom + 34;
// The legend, right of the axes: a line a curve, and under a curve that could not be had its
// reason in lines of at most ReasonWidth (a narrow character counts 1, a wide one 2), at most
// MostReasonLines of them: SVG text does not wrap by itself.
constexpr double LegendLeft = Right + 16, LegendLine = 13;
constexpr int ReasonWidth = 34;
constexpr int MostReasonLines = 5;

const char* const Colours[] = {"#c0392b", "#1f5fa8", "#2e7d32", "#6a1b9a"};
const char* const Dashes[] = {"", "6 3", "2 2", "8 2 2 2"};

QString Number(double value) {
    return QString::number(value, 'f', 2);
}

double PowerOfTen(int decade) {
    return std::pow(10.0, decade);
}

// The decade at or below a positive value, exact at the powers of ten as a reply writes them
// ("0.1" is the double nearest a tenth, which std::log10 need not give back as -1).
int DecadeAtOrBelow(double value) {
    int decade = static_cast<int>(std::floor(std::log10(value)));
    if (PowerOfTen(decade + 1) <= value)
        ++decade;
    if (PowerOfTen(decade) > value)
        --decade;
    return decade;
}

int DecadeAtOrAbove(double value) {
    const int decade = DecadeAtOrBelow(value);
    return PowerOfTen(decade) < value ? decade + 1 : decade;
}

// A level the log axis can hold (a level of 0, the service's first, has no place on it) and a
// probability that is a number (0 is drawn on the floor).
bool Drawable(const TPlotPoint& point) {
    return std::isfinite(point.Level) && point.Level >= PowerOfTen(LowestLevelDecade) &&
           point.Level <= PowerOfTen(HighestLevelDecade) && std::isfinite(point.Probability);
}

std::vector<TPlotPoint> DrawablePoints(const TPlotCurve& curve) {
    std::vector<TPlotPoint> points;
    for (const TPlotPoint& point : curve.Points)
        if (Drawable(point))
            points.push_back(point);
    return points;
}

// The axes' ranges: whole decades around the levels (at least one); whole decades from the
// lowest probability's to 1.
struct TAxes {
    int FromLevelDecade = 0, ToLevelDecade = 1;
    int LowDecade = -1;

    double X(double level) const {
        return Left + (std::log10(level) - FromLevelDecade) / (ToLevelDecade - FromLevelDecade) *
                          (Right - Left);
    }
    double Y(double probability) const {
        const double floor = PowerOfTen(LowDecade);
        const double p = std::clamp(probability, floor, 1.0);
        return Top + std::log10(p) / LowDecade * (Bottom - Top);
    }
};

TAxes AxesFor(const std::vector<std::vector<TPlotPoint>>& curves) {
    double low = PowerOfTen(HighestLevelDecade), high = PowerOfTen(LowestLevelDecade), lowest = 1;
    for (const auto& points : curves)
        for (const TPlotPoint& point : points) {
            low = std::min(low, point.Level);
            high = std::max(high, point.Level);
            if (point.Probability > 0)
                lowest = std::min(lowest, point.Probability);
        }
    TAxes axes;
    axes.FromLevelDecade = DecadeAtOrBelow(low);
    axes.ToLevelDecade = std::max(DecadeAtOrAbove(high), axes.FromLevelDecade + 1);
    axes.LowDecade = std::clamp(DecadeAtOrBelow(lowest), LowestDecade, -1);
    return axes;
}

QString DecadeLabel(int decade) {
    if (decade == 0)
        return QStringLiteral("1");
    return QStringLiteral("10<tspan dy=\"-4\" font-size=\"8\">%1</tspan>")
        .arg(QString::number(decade).replace(QLatin1Char('-'), QChar(0x2212)));
}

// A power of ten as a plain number: "0.01", "1", "1000".
QString PlainPowerOfTen(int decade) {
    if (decade >= 0)
        return QLatin1Char('1') + QString(decade, QLatin1Char('0'));
    return QStringLiteral("0.") + QString(-decade - 1, QLatin1Char('0')) + QLatin1Char('1');
}

QString AxesSvg(const TAxes& axes) {
    QString svg = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                                 "stroke=\"#555\" stroke-width=\"0.8\"/>\n")
                      .arg(Number(Left), Number(Top), Number(Right - Left), Number(Bottom - Top));
    for (int decade = 0; decade >= axes.LowDecade; --decade) {
        const double y = axes.Y(PowerOfTen(decade));
        svg += QStringLiteral("<g class=\"decade\" data-decade=\"%1\"><line x1=\"%2\" y1=\"%3\" "
                              "x2=\"%4\" y2=\"%3\" stroke=\"#ccc\" stroke-width=\"0.5\"/>"
                              "<text x=\"%5\" y=\"%6\" text-anchor=\"end\">%7</text></g>\n")
                   .arg(decade)
                   .arg(Number(Left), Number(y), Number(Right), Number(Left - 4), Number(y + 4),
                        DecadeLabel(decade));
    }
    for (int decade = axes.FromLevelDecade; decade <= axes.ToLevelDecade; ++decade) {
        const double x = axes.X(PowerOfTen(decade));
        svg += QStringLiteral("<g class=\"level\" data-level-decade=\"%1\"><line x1=\"%2\" "
                              "y1=\"%3\" x2=\"%2\" y2=\"%4\" stroke=\"#ccc\" "
                              "stroke-width=\"0.5\"/><text x=\"%2\" y=\"%5\" "
                              "text-anchor=\"middle\">%6</text></g>\n")
                   .arg(decade)
                   .arg(Number(x), Number(Top), Number(Bottom), Number(Bottom + 13),
                        PlainPowerOfTen(decade));
        // 2 to 9 times the decade, fainter and unlabelled: where a level between ticks lies.
        for (int times = 2; decade < axes.ToLevelDecade && times <= 9; ++times) {
            const double level = times * PowerOfTen(decade);
            svg += QStringLiteral("<line class=\"minor\" data-level=\"%1\" x1=\"%2\" y1=\"%3\" "
                                  "x2=\"%2\" y2=\"%4\" stroke=\"#e4e4e4\" "
                                  "stroke-width=\"0.4\"/>\n")
                       .arg(QString::number(level, 'g', 12), Number(axes.X(level)), Number(Top),
                            Number(Bottom));
        }
    }
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">工学的基盤の最大速度"
                          "（cm/s）</text>\n")
               .arg(Number((Left + Right) / 2), Number(Bottom + 28));
    // Written flat, above the axis: a turned label would read backwards in the PDF's text.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">超過確率</text>\n")
               .arg(Number(Left + 24), Number(Top - 8));
    return svg;
}

QString CurveSvg(const TAxes& axes, const std::vector<TPlotPoint>& points, std::size_t index) {
    const QString colour = QString::fromLatin1(Colours[index % std::size(Colours)]);
    const QString dash = QString::fromLatin1(Dashes[index % std::size(Dashes)]);
    QStringList xy;
    QString marks;
    for (const TPlotPoint& point : points) {
        const QString x = Number(axes.X(point.Level)), y = Number(axes.Y(point.Probability));
        xy << x + QLatin1Char(',') + y;
        marks += QStringLiteral("<circle class=\"point\" cx=\"%1\" cy=\"%2\" r=\"2\" "
                                "fill=\"%3\"/>")
                     .arg(x, y, colour);
    }
    return QStringLiteral("<g class=\"curve\"><polyline points=\"%1\" fill=\"none\" stroke=\"%2\" "
                          "stroke-width=\"1.4\" stroke-dasharray=\"%3\"/>%4</g>\n")
        .arg(xy.join(QLatin1Char(' ')), colour, dash, marks);
}

// The reason in lines that fit the legend; the last is cut with "…" when it does not end.
QStringList ReasonLines(const TPlotCurve& curve) {
    QString reason = curve.Error;
    if (reason.isEmpty())
        reason = curve.Points.empty()
                     ? QStringLiteral("点がありません")
                     : QStringLiteral("対数目盛りに描ける点がありません（速度が 0 以下か範囲外）");
    reason = Hazard::WithoutBidiControls(reason).simplified();
    QStringList lines{QStringLiteral("— ")};
    int width = 2;
    for (const QChar c : reason) {
        const int w = c.unicode() >= 0x1100 ? 2 : 1;
        if (width + w > ReasonWidth) {
            if (lines.size() == MostReasonLines) {
                lines.back().chop(1);
                lines.back() += QChar(0x2026);
                break;
            }
            // At the line's last blank when it has one: words stay whole.
            const qsizetype blank = lines.back().lastIndexOf(QLatin1Char(' '));
            QString carried;
            if (blank > 2) {
                carried = lines.back().mid(blank + 1);
                lines.back().truncate(blank);
            }
            lines << carried;
            width = 0;
            for (const QChar d : carried)
                width += d.unicode() >= 0x1100 ? 2 : 1;
        }
        lines.back() += c;
        width += w;
    }
    return lines;
}

// A curve's legend entry from `y` on; gives the y of the next entry.
double LegendSvg(const TPlotCurve& curve, bool drawn, std::size_t index, double x, double y,
                 QString& svg) {
    const QString colour = QString::fromLatin1(Colours[index % std::size(Colours)]);
    const QString dash = QString::fromLatin1(Dashes[index % std::size(Dashes)]);
    if (drawn)
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\" "
                              "stroke-width=\"1.4\" stroke-dasharray=\"%5\"/>")
                   .arg(Number(x), Number(y - 4), Number(x + 22), colour, dash);
    svg += QStringLiteral("<text class=\"legend\" x=\"%1\" y=\"%2\">%3%4</text>\n")
               .arg(Number(x + 28), Number(y), PageText(curve.Label),
                    drawn ? QString() : QStringLiteral("："));
    y += LegendLine;
    if (drawn)
        return y;
    for (const QString& line : ReasonLines(curve)) {
        svg += QStringLiteral("<text class=\"missing\" x=\"%1\" y=\"%2\" font-size=\"8\" "
                              "fill=\"#a00\">%3</text>\n")
                   .arg(Number(x), Number(y), line.toHtmlEscaped());
        y += LegendLine - 2;
    }
    return y;
}

} // namespace

QString CurvePlotSvg(const std::vector<TPlotCurve>& curves) {
    std::vector<std::vector<TPlotPoint>> points;
    std::vector<std::vector<TPlotPoint>> drawn;
    for (const TPlotCurve& curve : curves) {
        points.push_back(curve.Error.isEmpty() ? DrawablePoints(curve) : std::vector<TPlotPoint>{});
        if (!points.back().empty())
            drawn.push_back(points.back());
    }
    QString body;
    // Without a curve to draw, the box holds the reasons alone.
    const double x = drawn.empty() ? 4 : LegendLeft;
    double y = drawn.empty() ? 14 : Top + 4;
    if (!drawn.empty()) {
        const TAxes axes = AxesFor(drawn);
        body += AxesSvg(axes);
        for (std::size_t i = 0; i < curves.size(); ++i)
            if (!points[i].empty())
                body += CurveSvg(axes, points[i], i);
    }
    if (curves.empty()) {
        body += QStringLiteral("<text class=\"missing\" x=\"%1\" y=\"%2\" fill=\"#a00\">— "
                               "ハザードカーブは問い合わせていません</text>\n")
                    .arg(Number(x + 28), Number(y));
        y += LegendLine;
    }
    for (std::size_t i = 0; i < curves.size(); ++i)
        y = LegendSvg(curves[i], !points[i].empty(), i, x, y, body);
    const double height = std::max(drawn.empty() ? 0.0 : AxesHeight, y);
    return QStringLiteral("<svg class=\"curve-plot\" xmlns=\"http://www.w3.org/2000/svg\" "
                          "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                          "font-size=\"10\" font-family=\"Noto Sans CJK JP, sans-serif\">\n"
                          "%3</svg>\n")
        .arg(Number(PlotWidth), Number(height), body);
}

} // namespace Report
