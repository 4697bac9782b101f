#pragma once
// The window's WGS 84 -> Tokyo Datum formula in extended precision, and its inverse.
//
// The window converts with a fixed affine formula (TolveraUnit::WgsToTokyo, which rounds its
// result to float32). Going back, from a Tokyo Datum position such as a half square's corner to
// the WGS 84 position that the window would take there, inverts that same formula rather than
// using a geodetic transformation, so that the two directions agree to the last digit.

namespace Mesh {

// The window's formula in extended precision: WGS 84 -> Tokyo Datum.
void WgsToTokyoExtended(long double lat, long double lon, long double& tokyoLat,
                        long double& tokyoLon);

// The WGS 84 position that the window's fixed conversion formula (evaluated in extended
// precision, before its float32 rounding) takes to the given Tokyo Datum position, found by
// Newton steps on that same formula. residual (when given) is the largest difference, in
// degrees, between the formula's value at the result and the target.
void TokyoToWgs(long double tokyoLat, long double tokyoLon, long double& lat, long double& lon,
                long double* residual = nullptr);

} // namespace Mesh
