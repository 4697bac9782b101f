#include "mesh/TokyoToWgs.h"

#include <cmath>

namespace Mesh {

void WgsToTokyoExtended(long double lat, long double lon, long double& tokyoLat,
                        long double& tokyoLon) {
    // The grouping and order of the window's conversion, without its final float32 rounding.
    tokyoLon = ((0.000046047L * lat + lon) + 0.000083049L * lon) - 0.010041L;
    tokyoLat = ((0.00010696L * lat + lat) - 0.000017467L * lon) - 0.004602L;
}

void TokyoToWgs(long double tokyoLat, long double tokyoLon, long double& lat, long double& lon,
                long double* residual) {
    // The formula is affine, so its Jacobian is constant and Newton's method converges in one or
    // two steps; the loop stops once a step no longer shrinks the error.
    constexpr long double a = 1.0L + 0.00010696L; // d tokyoLat / d lat
    constexpr long double b = -0.000017467L;      // d tokyoLat / d lon
    constexpr long double c = 0.000046047L;       // d tokyoLon / d lat
    constexpr long double d = 1.0L + 0.000083049L;
    constexpr long double det = a * d - b * c;
    lat = tokyoLat;
    lon = tokyoLon;
    long double bestLat = lat, bestLon = lon, best = INFINITY;
    for (int step = 0; step < 8; ++step) {
        long double fLat, fLon;
        WgsToTokyoExtended(lat, lon, fLat, fLon);
        const long double eLat = fLat - tokyoLat;
        const long double eLon = fLon - tokyoLon;
        const long double error = std::fmax(std::fabs(eLat), std::fabs(eLon));
        if (!(error < best))
            break;
        best = error;
        bestLat = lat;
        bestLon = lon;
        if (error == 0)
            break;
        lat -= (d * eLat - b * eLon) / det;
        lon -= (a * eLon - c * eLat) / det;
    }
    lat = bestLat;
    lon = bestLon;
    if (residual) {
        long double fLat, fLon;
        WgsToTokyoExtended(lat, lon, fLat, fLon);
        *residual = std::fmax(std::fabs(fLat - tokyoLat), std::fabs(fLon - tokyoLon));
    }
}

} // namespace Mesh
