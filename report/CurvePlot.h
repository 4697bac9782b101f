#pragma once
// The hazard curves of a site as an inline SVG plot: the probability of reaching each peak
// velocity on the engineering bedrock (the service's levels, in cm/s) against the velocity, both
// on log axes with a tick at each decade, one line a period with a legend, the axis labels in
// Japanese. A curve that could not be had is "—" with its reason in the plot
// box; every text is written as text, never as markup. Vector, so that printing keeps it crisp.

#include <QString>
#include <vector>

namespace Report {

struct TPlotPoint {
    double Level = 0;       // peak velocity on the engineering bedrock, cm/s
    double Probability = 0; // 0..1
};

struct TPlotCurve {
    QString Label;                  // the legend's "今後30年"
    std::vector<TPlotPoint> Points; // in order of level
    QString Error;                  // why there are no points; empty for a curve that has some
};

// The plot's width in the page's CSS pixels (96 to the inch); its height is the axes', or the
// reasons' when no curve can be drawn.
inline constexpr double PlotWidth = 640;
// The lowest decade the probability axis reaches: a probability below it (or 0) is drawn on the
// axis's floor.
inline constexpr int LowestDecade = -8;
// The decades the level axis may span (0.001 to 10000 cm/s, far past any velocity the service
// gives): a level outside them, of 0 or below, or not finite has no place on it and is left out.
inline constexpr int LowestLevelDecade = -3;
inline constexpr int HighestLevelDecade = 4;

QString CurvePlotSvg(const std::vector<TPlotCurve>& curves);

} // namespace Report
