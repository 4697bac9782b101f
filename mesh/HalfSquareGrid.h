#pragma once
// The grid of 500 m half squares (JIS X 0410, read in the Tokyo Datum): a square's digits, its
// code, its edges and centre, and its outline on a WGS 84 map.
//
// A half square is a rectangle of 15" x 22.5" in the Tokyo Datum. The grid's forward step, a
// position to its square's code, is the window's HalfMeshCode (MeshCode.h), whose fixed float32
// arithmetic decides every edge; this unit is its inverse, a code back to the square's edges,
// which the site panel's outline and the table builder both stand on. On a WGS 84 map a square is
// the quadrilateral whose corners the window's conversion takes to the rectangle's corners
// (TokyoToWgs.h).

#include <array>
#include <cstddef>
#include <string_view>

namespace Mesh {

struct TPoint {
    long double Lat = 0;
    long double Lon = 0;
};

// A half square by the digits of its 9-digit code: primary (2 + 2 digits: whole 40' steps of
// latitude, whole degrees above 100 E), secondary 0-7, tertiary 0-9, half 1-4 numbered 1 SW,
// 2 SE, 3 NW, 4 NE.
struct THalfSquare {
    int PrimaryLat, PrimaryLon, SecondaryLat, SecondaryLon, TertiaryLat, TertiaryLon, Half;
    int Code() const;
};

// The digits of a grid-square code of exactly `count` decimal digits (a 9-digit half square, the
// open data's 10-digit 250 m cell); false for any other text.
bool ReadCodeDigits(std::string_view text, int* digits, std::size_t count);

// Reads a 9-digit code into its digits. False for any other text.
bool ParseHalfSquare(std::string_view code, THalfSquare& square);

// The Tokyo Datum edges of a half square (15" of latitude by 22.5" of longitude).
struct THalfSquareEdges {
    long double South = 0, North = 0, West = 0, East = 0;
};
THalfSquareEdges HalfSquareEdges(const THalfSquare& square);
// The edges of the half square a code names; false for a text that is no code.
bool HalfSquareEdges(std::string_view code, THalfSquareEdges& edges);

// The Tokyo Datum centre of a half square.
void HalfSquareCentre(const THalfSquare& square, long double& lat, long double& lon);

// The WGS 84 corners of a half square: south-west, south-east, north-east, north-west.
std::array<TPoint, 4> HalfSquareCorners(const THalfSquareEdges& edges);

} // namespace Mesh
