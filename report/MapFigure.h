#pragma once
// A map on a report page: the tiles composed into one image, and over it, as vector (inline
// SVG: text and lines stay crisp in the PDF), the site's marker or the numbered markers of a
// list, the outlines of the cells with their codes in a legend, a scale bar, and the tiles'
// attribution. A map that could not be had is a box that says why; a map that lacks some
// tiles says which are missing.

#include "report/MapView.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace Report {

struct TMapOutline {
    QString Colour;            // "#dc0000"
    QString Label;             // the legend's text: what the outline is, with its code
    std::vector<TLatLon> Ring; // empty: nothing drawn, the label alone says why
};

struct TMapMarker {
    TLatLon Position;
    QString Number; // a list's site number; empty for a page's one site
};

struct TMapFigure {
    QString Title; // above the map: "縮尺 約1:25,000"
    TMapView View;
    QByteArray Image;    // the composed tiles (JPEG); empty when there is no map
    QString Note;        // why there is no map, or what it lacks; empty when whole
    QString Attribution; // the tiles' source
    std::vector<TMapOutline> Outlines;
    std::vector<TMapMarker> Markers;
};

// The outline colours.
inline constexpr char HalfSquareColour[] = "#dc0000";
inline constexpr char CellColour[] = "#0046e6";
// A page's one site.
inline constexpr char MarkerColour[] = "#ffc800";

// The figure as HTML (a box of the view's size in millimetres); every text written as text.
QString MapFigureHtml(const TMapFigure& figure);

// The scale bar's length: the longest 1, 2 or 5 times a power of ten metres that is at most
// `longestMm` on the paper.
double ScaleBarMetres(double metresPerMm, double longestMm);

} // namespace Report
