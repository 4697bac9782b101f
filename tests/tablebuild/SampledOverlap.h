#pragma once
// How much of a half square of the table lies in each 250 m cell, found without the tool's
// geometry: the points of a fine WGS 84 grid around the half square are taken forward by the
// window's conversion formula, and those that land inside the half square (Tokyo Datum) are
// counted in the cell that holds them, each weighted by the cosine of its latitude (ground area).

#include <map>
#include <string>

namespace TableBuildTest {

// The 250 m cell code holding a WGS 84 position, worked out in seconds of arc.
std::string CellCodeAt(long double lat, long double lon);

// The WGS 84 position that the window's conversion takes to a Tokyo Datum position, solved
// directly (the formula is affine: Cramer's rule).
void TokyoToWgsDirect(long double tokyoLat, long double tokyoLon, long double& lat,
                      long double& lon);

// Cell code -> share of the half square of the 9-digit code (the shares add up to 1), from
// steps x steps points. The error of a share is about one step's worth of its edges.
std::map<std::string, double> SampledShares(int halfSquareCode, int steps);

} // namespace TableBuildTest
