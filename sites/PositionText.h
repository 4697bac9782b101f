#pragma once
// Positions as clients type them, beyond the plain decimal number that the fast path reads:
//  - full-width digits, signs, points and commas, and the minus signs of word processors
//    (－ − ‐), read as their ASCII forms;
//  - degrees, minutes and seconds: 35°41'22.2"N, 35°41′22.2″, 35度41分22.2秒, N35°41'22.2",
//    北緯35度41分22.2秒, 35:41:22.2 (blanks anywhere, the last mark optional); only the last part
//    may have decimals, minutes and seconds are below 60;
//  - a hemisphere letter (N, E; 北緯, 東経) before or after a number. A southern latitude or a
//    western longitude is outside Japan: refused as such, never turned into a negative number;
//  - both in one cell: "35.6895, 139.6917", "35.6895 139.6917", "35°41'22.2"N 139°41'30.1"E".

#include <QString>

namespace Sites {

enum class Axis { Latitude, Longitude };

enum class PositionVerdict {
    Read,
    NotNumber,      // no position in a form above
    OtherHemisphere // S for a latitude, W for a longitude: outside Japan
};

PositionVerdict ReadCoordinateText(const QString& text, Axis axis, long double& value);

// A cell holding both coordinates, cut into the latitude's text and the longitude's; false when
// it does not hold two parts.
bool SplitPositionPair(const QString& text, QString& latitude, QString& longitude);

} // namespace Sites
