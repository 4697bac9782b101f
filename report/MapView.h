#pragma once
// Where a printed map's paper lies on the tile grid: the spherical (Web) Mercator of map tiles
// (256 pixels a tile, zoom z has 2^z tiles a side), the zoom whose tiles are fine enough for
// the print, and the place of a WGS 84 position on the map's paper, in millimetres from its
// top-left corner.

#include <QPointF>
#include <vector>

namespace Report {

inline constexpr int TilePixels = 256;
// The deepest zoom that map tile servers commonly give (GSI's standard map's too).
inline constexpr int DeepestZoom = 18;

struct TLatLon {
    double Lat = 0;
    double Lon = 0;
};

struct TTileKey {
    int Zoom = 0, X = 0, Y = 0;
    bool operator<(const TTileKey& other) const;
    bool operator==(const TTileKey& other) const = default;
};

// A position's place on the whole world's image at `zoom`, in tile pixels.
QPointF WorldPixel(const TLatLon& position, int zoom);
// Metres on the ground (along the parallel at `lat`) that one tile pixel covers at `zoom`.
double MetresPerPixel(double lat, int zoom);

struct TMapView {
    int Zoom = 0;
    QPointF TopLeft;    // of the paper, in world pixels at Zoom
    double WidthPx = 0; // the paper's extent in world pixels at Zoom
    double HeightPx = 0;
    double WidthMm = 0; // the paper
    double HeightMm = 0;
    double MetresPerMm = 0; // ground metres a millimetre of paper covers (at the centre)
    int ImageWidth = 0;     // the composed image: never finer than the tiles, nor than `dpi`
    int ImageHeight = 0;

    // A position on the paper, in millimetres from its top-left corner (outside the paper:
    // beyond 0..WidthMm or 0..HeightMm).
    QPointF ToPaper(const TLatLon& position) const;
    // The tiles the paper covers, row by row; none outside the world's rows.
    std::vector<TTileKey> Tiles() const;
};

// The paper around `centre` at 1:`scale` (e.g. 25000), printed at `dpi` at most.
TMapView ViewAtScale(const TLatLon& centre, double scale, double widthMm, double heightMm,
                     double dpi);

// The paper that shows every position with `marginMm` to spare on each side, at the deepest
// zoom up to `deepest`.
TMapView ViewAround(const std::vector<TLatLon>& positions, double widthMm, double heightMm,
                    double marginMm, double dpi, int deepest);

} // namespace Report
