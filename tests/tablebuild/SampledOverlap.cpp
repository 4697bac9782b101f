/*
 * Tests use this code as a brute-force reference for how a half square divides among cells.
 * SampledShares turns the code's digits into Tokyo Datum bounds, sends the corners through
 * TokyoToWgsDirect to frame a WGS 84 box, then tests each grid point of that box through Forward.
 * Points inside the bounds add to a tally by cell, and CellCodeAt names the cells at the end.
 * Forward and TokyoToWgsDirect each hold the same coefficients, so a change to one needs the
 * other, or the box misses the half square.
 */
#include "tests/tablebuild/SampledOverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace TableBuildTest {

namespace {

// The window's formula, WGS 84 -> Tokyo Datum, with its coefficients.
void Forward(long double lat, long double lon, long double& tokyoLat, long double& tokyoLon) {
    tokyoLon = ((0.000046047L * lat + lon) + 0.000083049L * lon) - 0.010041L;
    tokyoLat = ((0.00010696L * lat + lat) - 0.000017467L * lon) - 0.004602L;
}

} // namespace

// Each level takes the floor and passes the remainder down. Latitude 35.69 is 128484", giving 53,
// 4, 2, then north half and north quarter; longitude 139.69 gives 39, 5, 5, then west and west:
// 5339452533.
std::string CellCodeAt(long double lat, long double lon) {
    long double s = lat * 3600;
    const int pLat = int(std::floor(s / 2400));
    s -= pLat * 2400.0L;
    const int sLat = int(std::floor(s / 300));
    s -= sLat * 300.0L;
    const int tLat = int(std::floor(s / 30));
    s -= tLat * 30.0L;
    const int hLat = int(std::floor(s / 15));
    const int qLat = int(std::floor((s - hLat * 15.0L) / 7.5L));
    long double t = (lon - 100) * 3600;
    const int pLon = int(std::floor(t / 3600));
    t -= pLon * 3600.0L;
    const int sLon = int(std::floor(t / 450));
    t -= sLon * 450.0L;
    const int tLon = int(std::floor(t / 45));
    t -= tLon * 45.0L;
    const int hLon = int(std::floor(t / 22.5L));
    const int qLon = int(std::floor((t - hLon * 22.5L) / 11.25L));
    char code[64];
    std::snprintf(code, sizeof code, "%02d%02d%d%d%d%d%d%d", pLat, pLon, sLat, sLon, tLat, tLon,
                  2 * hLat + hLon + 1, 2 * qLat + qLon + 1);
    return code;
}

void TokyoToWgsDirect(long double tokyoLat, long double tokyoLon, long double& lat,
                      long double& lon) {
    const long double a = 1 + 0.00010696L, b = -0.000017467L, c = 0.000046047L,
                      d = 1 + 0.000083049L;
    // Moving the constants across leaves a*lat + b*lon = u and c*lat + d*lon = v. The determinant
    // is about 1.00019, so the division is well conditioned.
    const long double u = tokyoLat + 0.004602L, v = tokyoLon + 0.010041L;
    const long double det = a * d - b * c;
    lat = (d * u - b * v) / det;
    lon = (a * v - c * u) / det;
}

std::map<std::string, double> SampledShares(int code, int steps) {
    const int digit[9] = {code / 100000000,   code / 10000000 % 10, code / 1000000 % 10,
                          code / 100000 % 10, code / 10000 % 10,    code / 1000 % 10,
                          code / 100 % 10,    code / 10 % 10,       code % 10};
    // Seconds of arc: primary 40' x 1 degree, secondary 5' x 7.5', tertiary 30" x 45", half
    // 15" x 22.5".
    const long double south = (digit[0] * 10 + digit[1]) * 2400.0L + digit[4] * 300.0L +
                              digit[6] * 30.0L + (digit[8] - 1) / 2 * 15.0L;
    // The last digit runs 1 to 4, south-west, south-east, north-west, north-east. For 533945252 it
    // is 2, so south is 128460" and west gains 22.5" to reach 142897.5".
    const long double west = (digit[2] * 10 + digit[3]) * 3600.0L + digit[5] * 450.0L +
                             digit[7] * 45.0L + (digit[8] - 1) % 2 * 22.5L;
    const long double tSouth = south / 3600, tNorth = (south + 15) / 3600;
    const long double tWest = 100 + west / 3600, tEast = 100 + (west + 22.5L) / 3600;

    // A box around the half square's WGS 84 image, a tenth of its size wider on every side.
    long double minLat = 1e9L, maxLat = -1e9L, minLon = 1e9L, maxLon = -1e9L;
    // An affine map turns the rectangle into a parallelogram, so its four corners are enough to
    // bound it.
    for (const long double tLat : {tSouth, tNorth})
        for (const long double tLon : {tWest, tEast}) {
            long double lat, lon;
            TokyoToWgsDirect(tLat, tLon, lat, lon);
            minLat = std::min(minLat, lat);
            maxLat = std::max(maxLat, lat);
            minLon = std::min(minLon, lon);
            maxLon = std::max(maxLon, lon);
        }
    const long double padLat = (maxLat - minLat) / 10, padLon = (maxLon - minLon) / 10;
    minLat -= padLat, maxLat += padLat, minLon -= padLon, maxLon += padLon;

    // Tallied by the cell's row and column (7.5" and 11.25" steps), named by code at the end.
    std::map<std::pair<long long, long long>, double> tally;
    double total = 0;
    for (int i = 0; i < steps; ++i) {
        // Points sit mid-step. The box is 1.2 times the image, so 1200 steps put about 1000 across
        // it.
        const long double lat = minLat + (i + 0.5L) * (maxLat - minLat) / steps;
        const double ground = std::cos(double(lat) * M_PI / 180);
        for (int j = 0; j < steps; ++j) {
            const long double lon = minLon + (j + 0.5L) * (maxLon - minLon) / steps;
            long double tLat, tLon;
            Forward(lat, lon, tLat, tLon);
            // Half-open bounds give a point on a shared edge to one half square only.
            if (tLat < tSouth || tLat >= tNorth || tLon < tWest || tLon >= tEast)
                continue;
            const auto row = static_cast<long long>(std::floor(lat * 3600 / 7.5L));
            const auto col = static_cast<long long>(std::floor((lon - 100) * 3600 / 11.25L));
            tally[{row, col}] += ground;
            total += ground;
        }
    }
    // Naming each cell at its centre keeps rounding from tipping a floor into the neighbour. With
    // no points tallied the map stays empty and nothing is divided by zero.
    std::map<std::string, double> shares;
    for (const auto& [place, weight] : tally)
        shares[CellCodeAt((place.first + 0.5L) * 7.5L / 3600,
                          100 + (place.second + 0.5L) * 11.25L / 3600)] = weight / total;
    return shares;
}

} // namespace TableBuildTest
