#pragma once
// The hazard curves of a site as an inline SVG plot: the probability of reaching each JMA
// seismic intensity (the service's instrumental intensity, 4.5 = 震度5弱) against the intensity,
// the probability on a log axis with a tick at each decade, one line a period with a legend,
// the axis labels in Japanese. A curve that could not be had is "—" with its reason in the plot
// box; every text is written as text, never as markup. Vector, so that printing keeps it crisp.

#include <QString>
#include <vector>

namespace Report {

struct TPlotPoint {
    double Intensity = 0;
    double Probability = 0; // 0..1
};

struct TPlotCurve {
    QString Label;                  // the legend's "今後30年"
    std::vector<TPlotPoint> Points; // in order of intensity
    QString Error;                  // why there are no points; empty for a curve that has some
};

// The plot's width in the page's CSS pixels (96 to the inch); its height is the axes', or the
// reasons' when no curve can be drawn.
inline constexpr double PlotWidth = 640;
// The lowest decade the axis reaches: a probability below it (or 0) is drawn on the axis's floor.
inline constexpr int LowestDecade = -8;

QString CurvePlotSvg(const std::vector<TPlotCurve>& curves);

} // namespace Report
