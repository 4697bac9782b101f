/*
 * Does the arithmetic between positions, world pixels and paper. ViewAtScale starts from a fixed
 * scale and finds the zoom; ViewAround starts from the positions and finds the zoom at which they
 * fit. Both hand a centre and an extent in world pixels to Paper, which fills the view that
 * ToPaper and Tiles later read. World pixels mean something only together with their zoom, so a
 * view's TopLeft must not be mixed with pixels of another.
 */
#include "report/MapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace Report {

namespace {

// The sphere of the tile grid (WGS 84's semi-major axis).
constexpr double EarthRadius = 6378137.0;
// Latitudes beyond this are off the square world of the tile grid.
constexpr double MercatorLimit = 85.0511287798;

double WorldPixels(int zoom) {
    return TilePixels * std::ldexp(1.0, zoom);
}

double MillimetresPerPixelAt(double dpi) {
    return 25.4 / dpi;
}

// The image gets the smaller of the tile pixels and the print pixels: 160 mm at 254 dpi is 1600
// print pixels, so 2000 tile pixels shrink to 1600, while 1200 stay 1200.
TMapView Paper(const QPointF& centre, int zoom, double widthPx, double heightPx, double widthMm,
               double heightMm, double metresPerMm, double dpi) {
    TMapView view;
    view.Zoom = zoom;
    view.WidthPx = widthPx;
    view.HeightPx = heightPx;
    view.TopLeft = centre - QPointF(widthPx / 2, heightPx / 2);
    view.WidthMm = widthMm;
    view.HeightMm = heightMm;
    view.MetresPerMm = metresPerMm;
    const double finest = MillimetresPerPixelAt(dpi);
    view.ImageWidth = static_cast<int>(std::ceil(std::min(widthPx, widthMm / finest)));
    view.ImageHeight = static_cast<int>(std::ceil(std::min(heightPx, heightMm / finest)));
    return view;
}

} // namespace

bool TTileKey::operator<(const TTileKey& other) const {
    return std::tie(Zoom, X, Y) < std::tie(other.Zoom, other.X, other.Y);
}

// Pixels count from the world's top-left corner, y downwards: latitude 0, longitude 0 is (128,
// 128) at zoom 0. The clamp keeps the logarithm finite near the poles; longitude is neither
// clamped nor wrapped.
QPointF WorldPixel(const TLatLon& position, int zoom) {
    const double lat =
        std::clamp(position.Lat, -MercatorLimit, MercatorLimit) * std::numbers::pi / 180.0;
    const double size = WorldPixels(zoom);
    const double x = (position.Lon + 180.0) / 360.0 * size;
    const double y =
        (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

double MetresPerPixel(double lat, int zoom) {
    return 2 * std::numbers::pi * EarthRadius * std::cos(lat * std::numbers::pi / 180.0) /
           WorldPixels(zoom);
}

QPointF TMapView::ToPaper(const TLatLon& position) const {
    const QPointF pixel = WorldPixel(position, Zoom) - TopLeft;
    return {pixel.x() * WidthMm / WidthPx, pixel.y() * HeightMm / HeightPx};
}

// With zoom 2, a top of 300 and a height of 724, the lower edge is 1024: rows 1 to 3, since 1024 /
// 256 is exactly 4 and row 4 is only touched. Columns outside the world are skipped, not wrapped
// round.
std::vector<TTileKey> TMapView::Tiles() const {
    const int last = static_cast<int>(std::ldexp(1.0, Zoom)) - 1;
    const int top = std::max(0, static_cast<int>(std::floor(TopLeft.y() / TilePixels)));
    // A tile that the paper's far edge only touches is not on it.
    const int bottom =
        std::min(last, static_cast<int>(std::ceil((TopLeft.y() + HeightPx) / TilePixels)) - 1);
    const int left = static_cast<int>(std::floor(TopLeft.x() / TilePixels));
    const int right = static_cast<int>(std::ceil((TopLeft.x() + WidthPx) / TilePixels)) - 1;
    std::vector<TTileKey> tiles;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (x >= 0 && x <= last)
                tiles.push_back({Zoom, x, y});
    return tiles;
}

// At 1:25000 and 254 dpi a print pixel covers 2.5 m. At latitude 35 zoom 15 gives about 3.9 m a
// pixel, too coarse, and zoom 16 about 1.96 m, so 16 is taken, with about 12.8 tile pixels a
// millimetre.
TMapView ViewAtScale(const TLatLon& centre, double scale, double widthMm, double heightMm,
                     double dpi) {
    const double metresPerMm = scale / 1000.0;
    // The coarsest zoom whose pixels are as fine as the print's, else the deepest.
    const double wanted = metresPerMm * MillimetresPerPixelAt(dpi);
    int zoom = 0;
    while (zoom < DeepestZoom && MetresPerPixel(centre.Lat, zoom) > wanted)
        ++zoom;
    const double pixelsPerMm = metresPerMm / MetresPerPixel(centre.Lat, zoom);
    return Paper(WorldPixel(centre, zoom), zoom, widthMm * pixelsPerMm, heightMm * pixelsPerMm,
                 widthMm, heightMm, metresPerMm, dpi);
}

TMapView ViewAround(const std::vector<TLatLon>& positions, double widthMm, double heightMm,
                    double marginMm, double dpi, int deepest) {
    TLatLon centre;
    int zoom = std::clamp(deepest, 0, DeepestZoom);
    QPointF low, high;
    // Zooms out until the bounding box fits, each step halving its span. The corners are computed
    // anew each time, as pixels of one zoom are wrong at the next.
    for (; zoom >= 0; --zoom) {
        low = high = positions.empty() ? QPointF() : WorldPixel(positions.front(), zoom);
        for (const TLatLon& position : positions) {
            const QPointF p = WorldPixel(position, zoom);
            low = {std::min(low.x(), p.x()), std::min(low.y(), p.y())};
            high = {std::max(high.x(), p.x()), std::max(high.y(), p.y())};
        }
        // At the tiles' own size: a pixel a print pixel at `dpi`.
        const double pixelsPerMm = 1.0 / MillimetresPerPixelAt(dpi);
        if (high.x() - low.x() <= (widthMm - 2 * marginMm) * pixelsPerMm &&
            high.y() - low.y() <= (heightMm - 2 * marginMm) * pixelsPerMm)
            break;
    }
    // If nothing fitted, the loop ended at -1 with the corners of zoom 0, which this matches.
    zoom = std::max(zoom, 0);
    const double pixelsPerMm = 1.0 / MillimetresPerPixelAt(dpi);
    const QPointF middle = (low + high) / 2;
    // The ground at the paper's centre.
    const double size = WorldPixels(zoom);
    // The inverse of WorldPixel's y: half the world's height gives n = 0, the equator. The
    // latitude is needed for the ground scale.
    const double n = std::numbers::pi * (1.0 - 2.0 * middle.y() / size);
    centre.Lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return Paper(middle, zoom, widthMm * pixelsPerMm, heightMm * pixelsPerMm, widthMm, heightMm,
                 MetresPerPixel(centre.Lat, zoom) * pixelsPerMm, dpi);
}

} // namespace Report
